// A link of the library to the simulated controller over loopback TCP, with
// the engine's routines called on it as an export would call them.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bytes.h"
#include "controller.h"
#include "core/req_core.h"
#include "link/conn_table.h"
#include "link_open.h"
#include "tcp_server.h"
#include "transfer/xfer.h"

namespace xfertest {

using testsupport::Bytes;
using testsupport::Le16;
using testsupport::Le32;

// Runs `fn(record)` on the open link of `h`; -1 when it is not open.
template <typename Fn>
int32_t OnLink(QMC_HANDLE h, Fn &&fn) {
  quelvo::ConnRef r = quelvo::Conn_UseOpen(h);
  return r ? fn(*r) : -1;
}

class XferLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(server_.Start("127.0.0.1", 0), "");
    h_ = testsupport::OpenLink(quelvo::CONN_ETH, "127.0.0.1:" + std::to_string(server_.Port()), 2000);
    ASSERT_NE(h_, nullptr);
  }
  void TearDown() override {
    testsupport::CloseLink(h_);
    server_.Stop();
  }
  template <typename Fn>
  int32_t On(Fn &&fn) {
    return OnLink(h_, fn);
  }
  // A round trip after which the simulator has logged every request sent
  // before it (it serves one request at a time): what was not sent by then
  // never was.
  void Sync() {
    uint8_t state = 0;
    On([&](quelvo::ConnRecord &r) { return quelvo::Req_GetByte(r, quelvo::kReqState, &state); });
  }
  float Progress() {
    quelvo::ConnRef r = quelvo::Conn_Use(h_);
    return r ? r->transfer_progress.load() : -1.0f;
  }
  // Command packets of one code as they arrived, and whether each was answered.
  struct Seen {
    Bytes bytes;
    bool answered;
  };
  std::vector<Seen> Sent(uint16_t code) const {
    std::vector<Seen> out;
    for (const auto &e : sim_.Log())
      if (e.function == 72 && e.code == code) out.push_back({e.bytes, e.replied.time_since_epoch().count() != 0});
    return out;
  }
  // The chunk number of a logged download chunk.
  static uint16_t ChunkNumber(const Bytes &b) { return static_cast<uint16_t>(b[6] | (b[7] << 8)); }
  void Propose(uint16_t chunk, uint16_t window) { sim_.Files().SetProposal({false, chunk, window}); }

  qmcsim::Controller sim_;
  qmcsim::TcpServer server_{sim_};
  QMC_HANDLE h_ = nullptr;
};

inline Bytes Pattern(size_t n, uint8_t seed = 7) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(seed + i * 31 + (i >> 8));
  return b;
}

}  // namespace xfertest
