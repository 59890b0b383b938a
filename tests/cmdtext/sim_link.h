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

#include "controller.h"
#include "link/conn_table.h"
#include "quelvo.h"
#include "tcp_server.h"

namespace cmdtest {

using Bytes = std::vector<uint8_t>;

inline void Le16(Bytes &b, uint16_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
inline void Le32(Bytes &b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
template <typename T>
void Raw(Bytes &b, T v) {
  uint8_t p[sizeof v];
  std::memcpy(p, &v, sizeof v);
  b.insert(b.end(), p, p + sizeof v);
}

// Waits up to `ms` for `pred`.
inline bool Eventually(const std::function<bool()> &pred, int ms = 3000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!pred()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Opens a link to the simulator the way the connection exports will: a
// record from the table, opened as an Ethernet link.
inline QMC_HANDLE OpenLink(uint16_t port) {
  quelvo::ConnRecord *rec = quelvo::Conn_Alloc();
  if (!rec) return nullptr;
  const std::string where = "127.0.0.1:" + std::to_string(port);
  if (quelvo::Conn_Open(quelvo::CONN_ETH, where.c_str(), rec, 2000) != 0) {
    quelvo::Conn_Free(rec);
    return nullptr;
  }
  return quelvo::Conn_HandleOf(rec);
}

inline void CloseLink(QMC_HANDLE h) {
  quelvo::ConnRef r = quelvo::Conn_Use(h);
  if (r) quelvo::Conn_Close(r.get());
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
