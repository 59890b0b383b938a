// A link of the library to the simulated controller over loopback TCP (the
// tests run in a private network namespace), plus byte helpers that build
// what the controller sends without using the library's own code.
#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bytes.h"
#include "controller.h"
#include "eventually.h"
#include "link_open.h"
#include "quelvo.h"
#include "tcp_server.h"

namespace cmdtest {

using testsupport::Bytes;
using testsupport::CloseLink;
using testsupport::Le16;
using testsupport::Le32;

template <typename T>
void Raw(Bytes &b, T v) {
  uint8_t p[sizeof v];
  std::memcpy(p, &v, sizeof v);
  b.insert(b.end(), p, p + sizeof v);
}

using testsupport::Eventually;

// A link to the simulator on `port`, opened the way the connection exports
// open one.
inline QMC_HANDLE OpenLink(uint16_t port) {
  return testsupport::OpenLink(quelvo::CONN_ETH, "127.0.0.1:" + std::to_string(port), 2000);
}

// The simulator stamps pushes with its own unit address, and the library
// takes frames only from unit 254 until told otherwise.
inline qmcsim::Config PushingConfig() {
  qmcsim::Config cfg;
  cfg.unit = 254;
  return cfg;
}

class SimLinkTest : public ::testing::Test {
 protected:
  explicit SimLinkTest(qmcsim::Config cfg = PushingConfig()) : sim_(cfg), server_(sim_) {}
  void SetUp() override {
    ASSERT_EQ(server_.Start("127.0.0.1", 0), "");
    h_ = OpenLink(server_.Port());
    ASSERT_NE(h_, nullptr);
  }
  void TearDown() override {
    CloseLink(h_);
    server_.Stop();
  }
  std::shared_ptr<qmcsim::Session> Session() {
    auto all = sim_.Sessions();
    return all.empty() ? nullptr : all.front();
  }
  // Command packets of one code as they arrived at the controller.
  std::vector<Bytes> Sent(uint16_t code) const {
    std::vector<Bytes> out;
    for (const auto &e : sim_.Log())
      if (e.function == 72 && e.code == code) out.push_back(e.bytes);
    return out;
  }

  qmcsim::Controller sim_;
  qmcsim::TcpServer server_;
  QMC_HANDLE h_ = nullptr;
};

}  // namespace cmdtest
