// The open sequence against the simulator, over TCP and over a
// pseudo-terminal: what is asked in which order, and what each failure of
// the controller does to the open.
#include <gtest/gtest.h>

#include "open_support.h"
#include "pty_server.h"
#include "quelvo.h"

using namespace opentest;

namespace {

enum class Via { Tcp, Pty };

// Runs each test both over TCP and over a pseudo-terminal mapped to COM7; controller_ points at
// whichever simulator serves the link.
class OpenSequence : public ::testing::TestWithParam<Via> {
 protected:
  void SetUp() override {
    if (GetParam() == Via::Tcp) {
      tcp_ = std::make_unique<TcpSim>();
      controller_ = &tcp_->controller;
    } else {
      pty_controller_ = std::make_unique<qmcsim::Controller>();
      controller_ = pty_controller_.get();
      pty_ = std::make_unique<qmcsim::PtyServer>(*controller_);
      ASSERT_EQ(pty_->Start(), "");
      env_ = std::make_unique<ScopedEnv>("QUELVO_COM7", pty_->SlavePath());
    }
  }
  // Both open forms take the caller's time-out, and the later checks find it kept on the handle.
  int32_t Open(int32_t timeout_ms, QMC_HANDLE *h) {
    if (GetParam() == Via::Tcp) return QMC_FastOpen(QMC_CONN_ETH, tcp_->Address().c_str(), timeout_ms, h);
    return QMC_PeakCom(7, timeout_ms, h);
  }
  // The nonzero command codes of function 72, in the order the simulator received them.
  std::vector<uint16_t> Codes() const {
    std::vector<uint16_t> codes;
    for (const auto &e : controller_->Log())
      if (e.function == 72 && e.code != 0) codes.push_back(e.code);
    return codes;
  }

  std::unique_ptr<TcpSim> tcp_;
  std::unique_ptr<qmcsim::Controller> pty_controller_;
  std::unique_ptr<qmcsim::PtyServer> pty_;
  std::unique_ptr<ScopedEnv> env_;
  qmcsim::Controller *controller_ = nullptr;
};

TEST_P(OpenSequence, AsksSpecificationThenCycleUploadOffThenExtendedSpecification) {
  QMC_HANDLE h = nullptr;
  ASSERT_EQ(Open(2000, &h), 0);
  EXPECT_EQ(Codes(), (std::vector<uint16_t>{109, 427, 148}));
  // Request 109 carries a 32-bit zero behind its head; 148 is the bare head.
  for (const auto &e : controller_->Log()) {
    const uint8_t s0 = static_cast<uint8_t>(e.sequence), s1 = static_cast<uint8_t>(e.sequence >> 8);
    if (e.function == 72 && e.code == 109) {
      // Length, code and sequence are each two bytes little-endian; for 109, four zero bytes
      // follow, so the length is 6 + 4 = 10.
      EXPECT_EQ(e.bytes, (std::vector<uint8_t>{10, 0, 109, 0, s0, s1, 0, 0, 0, 0}));
    } else if (e.function == 72 && e.code == 148) {
      EXPECT_EQ(e.bytes, (std::vector<uint8_t>{6, 0, 148, 0, s0, s1}));
    }
  }
  EXPECT_EQ(QMC_GetAxises(h), controller_->Machine().axes);
  uint8_t state = 0xEE;
  EXPECT_EQ(QMC_GetState(h, &state), 0);
  EXPECT_EQ(state, controller_->State().first);
  int32_t timeout = 0;
  EXPECT_EQ(QMC_GetTimeOut(h, &timeout), 0);
  EXPECT_EQ(timeout, 2000);
  EXPECT_EQ(QMC_Close(h), 0);
  EXPECT_EQ(QMC_Close(h), 20009);
}

TEST_P(OpenSequence, ShortSpecificationFailsClosesAndLeavesTheHandleAlone) {
  // 58 data bytes: two short of the record.
  controller_->SetHandler(109, [](const qmcsim::CommandRequest &) {
    qmcsim::CommandReply r;
    r.data.assign(58, 1);
    return r;
  });
  QMC_HANDLE h = reinterpret_cast<QMC_HANDLE>(0x1234);
  // The open fails with 20021, leaves the preloaded handle value, and asks nothing after 109.
  EXPECT_EQ(Open(2000, &h), 20021);
  EXPECT_EQ(h, reinterpret_cast<QMC_HANDLE>(0x1234));
  EXPECT_EQ(Codes(), (std::vector<uint16_t>{109}));
  if (tcp_) {  // the link is gone: the simulator sees its connection end
    EXPECT_TRUE(Eventually([&] { return tcp_->server.Connections() == 0; }));
  } else {  // the port is free again
    QMC_HANDLE again = nullptr;
    // An empty handler restores the simulator's default, and a successful reopen shows that the
    // failed open released the port.
    controller_->SetHandler(109, {});
    EXPECT_EQ(Open(2000, &again), 0);
    QMC_Close(again);
  }
}

TEST_P(OpenSequence, ExtendedSpecificationErrorStillOpens) {
  qmcsim::Fault f;
  // An error status on request 148 is tolerated, and the open still succeeds.
  f.kind = qmcsim::FaultKind::kStatus;
  f.code = 148;
  f.value = 2043;
  controller_->Faults().Add(f);
  QMC_HANDLE h = nullptr;
  ASSERT_EQ(Open(2000, &h), 0);
  EXPECT_EQ(QMC_Close(h), 0);
}

TEST_P(OpenSequence, SilentSpecificationTimesOut) {
  qmcsim::Fault f;
  f.kind = qmcsim::FaultKind::kDrop;
  f.code = 109;
  controller_->Faults().Add(f);
  QMC_HANDLE h = nullptr;
  const auto t0 = Clock::now();
  // With request 109 dropped, the open ends with 3402 after the caller's 200 ms time-out and
  // stores no handle.
  EXPECT_EQ(Open(200, &h), 3402);
  EXPECT_EQ(h, nullptr);
  EXPECT_LT(MsSince(t0), 3000);  // the caller's time-out, not the default 5 s
}

// Names the two instances Tcp and Pty.
INSTANTIATE_TEST_SUITE_P(Links, OpenSequence, ::testing::Values(Via::Tcp, Via::Pty),
                         [](const auto &info) { return info.param == Via::Tcp ? "Tcp" : "Pty"; });

}  // namespace
