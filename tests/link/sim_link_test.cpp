// End to end: the library's Ethernet link against the simulated controller
// over loopback, including every fault of the simulator's plan.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "base/errors.h"
#include "controller.h"
#include "core/req_core.h"
#include "eventually.h"
#include "link/conn_table.h"
#include "link/eth_transport.h"
#include "link_open.h"
#include "quelvo.h"
#include "pty_server.h"
#include "tcp_server.h"
#include "threads.h"
#include "exports/export_prologue.h"

using namespace quelvo;
using Rec = quelvo::ConnRecord;
using Clock = std::chrono::steady_clock;
using qmcsim::Fault;
using qmcsim::FaultKind;
using testsupport::Eventually;
using testsupport::kPatienceMs;

namespace {

long MsSince(Clock::time_point t0) {
  return long(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t0).count());
}

std::atomic<int> g_autoup{0};

class SimLink : public ::testing::Test {
 protected:
  void SetUp() override {
    Conn_InitTable();
    ASSERT_EQ(server_.Start("127.0.0.1", 0), "");
    sim_.SetState(7, 2);
    g_autoup = 0;
  }
  void TearDown() override {
    Conn_FreeAll();
    server_.Stop();
  }
  ConnHandle Open(uint32_t timeout_ms) {
    return testsupport::OpenLink(CONN_ETH, "127.0.0.1:" + std::to_string(server_.Port()), timeout_ms);
  }
  static int32_t State(ConnHandle h, uint8_t *state = nullptr) {
    uint8_t s = 0;
    const int32_t rc = quelvo::OnOpenLink(h, [&](quelvo::ConnRecord &rec_) { return Req_GetByte(rec_, kReqState, &s); });
    if (state) *state = s;
    return rc;
  }
  // Default configuration: the controller's own unit address is not the
  // library's, so replies and pushes must still reach it.
  qmcsim::Controller sim_;
  qmcsim::TcpServer server_{sim_};
};

TEST_F(SimLink, StateRequestAndReplyPinned) {
  ConnHandle h = Open(2000);
  ASSERT_NE(h, nullptr);
  g_MbSequence.store(0x0102);
  uint8_t state = 0;
  ASSERT_EQ(State(h, &state), err::kOk);
  EXPECT_EQ(state, 7);
  int16_t word = 0;
  ASSERT_EQ(quelvo::OnOpenLink(h, [&](quelvo::ConnRecord &rec_) { return Req_GetWord(rec_, kReqState, &word); }), err::kOk);
  EXPECT_EQ(word, 0x0207);  // state, then the task of the last stop
  const auto log = sim_.Log();
  ASSERT_GE(log.size(), 1u);
  EXPECT_EQ(log[0].function, 72);
  EXPECT_EQ(log[0].bytes, (std::vector<uint8_t>{0x06, 0x00, 0x01, 0x00, 0x02, 0x01}));
}

// Each planned fault and what the request sees.
TEST_F(SimLink, EveryFaultGivesItsResult) {
  struct Case {
    const char *name;
    Fault fault;
    int32_t rc;
  };
  auto f = [](FaultKind k, uint32_t value = 0, int delay = 0) {
    Fault x;
    x.kind = k;
    x.value = value;
    x.delay_ms = delay;
    x.code = kReqState;
    return x;
  };
  const Case cases[] = {
      {"drop", f(FaultKind::kDrop), err::kModbusTimeout},
      {"short delay", f(FaultKind::kDelay, 0, 20), err::kOk},
      {"delay past the time-out", f(FaultKind::kDelay, 0, 1500), err::kModbusTimeout},
      {"wrong sequence", f(FaultKind::kWrongSequence), err::kModbusTimeout},
      {"wrong code", f(FaultKind::kWrongCode), err::kModbusTimeout},
      {"exception", f(FaultKind::kException, 2), err::kModbusExceptionBase + 2},
      {"status", f(FaultKind::kStatus, 213), 213},
      {"short packet", f(FaultKind::kShortPacket, 8), err::kModbusTimeout},
      {"oversize length", f(FaultKind::kOversizeLength, 0xFFFF), err::kModbusTimeout},
      {"garbage before the reply", f(FaultKind::kGarbage), err::kOk},
      {"bad crc (none on TCP)", f(FaultKind::kBadCrc), err::kOk},
      {"split into single bytes", f(FaultKind::kSplit, 1, 1), err::kOk},
      {"split into 3-byte pieces", f(FaultKind::kSplit, 3, 0), err::kOk},
      {"stale reply, push and reply in one write", f(FaultKind::kCoalesce), err::kOk},
  };
  // A request that must time out waits 300 ms; any other, as long as it
  // takes on a busy machine.
  constexpr uint32_t kShortMs = 300, kLongMs = 2 * kPatienceMs;
  for (const Case &c : cases) {
    sim_.ClearLog();
    ConnHandle h = Open(c.rc == err::kModbusTimeout ? kShortMs : kLongMs);
    ASSERT_NE(h, nullptr) << c.name;
    if (c.fault.kind == FaultKind::kCoalesce) {
      ASSERT_EQ(State(h), err::kOk);  // a previous reply to be repeated stale
      Conn_UseOpen(h)->autoup_callback.store([](ConnHandle, int32_t, int32_t, uint8_t *) { ++g_autoup; });
    }
    sim_.Faults().Add(c.fault);
    uint8_t state = 0;
    EXPECT_EQ(State(h, &state), c.rc) << c.name;
    if (c.rc == err::kOk) {
      EXPECT_EQ(state, 7) << c.name;
    }
    ASSERT_EQ(QMC_SetTimeOut(h, kLongMs), err::kOk);
    if (c.fault.kind == FaultKind::kDelay) {  // the late reply has gone out and come in
      EXPECT_TRUE(Eventually([&] {
        for (const auto &e : sim_.Log())
          if (e.code == 1 && e.replied == Clock::time_point{}) return false;
        return true;
      })) << c.name;
      EXPECT_TRUE(Eventually(testsupport::OthersAsleep)) << c.name;
    }
    EXPECT_EQ(State(h), err::kOk) << c.name << ": the link goes on";
    if (c.fault.kind == FaultKind::kCoalesce) {  // the push goes to the reader thread
      EXPECT_TRUE(Eventually([] { return g_autoup.load() >= 1; }));
      EXPECT_EQ(g_autoup.load(), 1);
    }
    sim_.Faults().Clear();
    ConnRef r = Conn_UseOpen(h);
    ASSERT_TRUE(r) << c.name;
    Conn_Close(r.get());
  }
}

TEST_F(SimLink, AutoCloseAndTheCommandLock) {
  // Two time-outs and a success keep the link; three in a row close it.
  ConnHandle h = Open(100);
  ASSERT_NE(h, nullptr);
  Fault drop;
  drop.kind = FaultKind::kDrop;
  drop.count = 2;
  sim_.Faults().Add(drop);
  EXPECT_EQ(State(h), err::kModbusTimeout);
  EXPECT_EQ(State(h), err::kModbusTimeout);
  ASSERT_EQ(QMC_SetTimeOut(h, 2 * kPatienceMs), err::kOk);  // an answer is waited for as long as it takes
  EXPECT_EQ(State(h), err::kOk);
  ASSERT_EQ(QMC_SetTimeOut(h, 100), err::kOk);
  drop.count = 3;
  sim_.Faults().Add(drop);
  EXPECT_EQ(State(h), err::kModbusTimeout);
  EXPECT_EQ(State(h), err::kModbusTimeout);
  EXPECT_TRUE(Conn_IsValid(h));
  EXPECT_EQ(State(h), err::kModbusTimeout);
  EXPECT_FALSE(Conn_IsValid(h));
  EXPECT_EQ(State(h), err::kHandle);

  // Inside P ... V the third time-out defers the close to V.
  h = Open(100);
  ASSERT_NE(h, nullptr);
  sim_.Faults().Add(drop);
  ASSERT_EQ(QMC_Signal_BasicP(h), err::kOk);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(State(h), err::kModbusTimeout);
  EXPECT_TRUE(Conn_IsValid(h));
  std::atomic<bool> closed{false};
  std::thread closer([&] {  // a close from another thread waits for V as well
    ConnRef r = Conn_Use(h);
    Conn_Close(r.get());
    closed = true;
  });
  EXPECT_TRUE(Eventually([&] { return Conn_Use(h)->command_lock.Waiters() == 1; }));
  EXPECT_FALSE(closed.load());
  EXPECT_EQ(QMC_Signal_BasicV(h), err::kOk);
  closer.join();
  EXPECT_FALSE(Conn_IsValid(h));
}

TEST_F(SimLink, ControllerClosingMidRequestEndsItWellBeforeTheTimeOut) {
  ConnHandle h = Open(2 * kPatienceMs);
  ASSERT_NE(h, nullptr);
  Fault close;
  close.kind = FaultKind::kCloseMidRequest;
  close.value = 5;  // part of the reply, then the connection goes
  sim_.Faults().Add(close);
  const auto t0 = Clock::now();
  EXPECT_EQ(State(h), err::kModbusTimeout);
  EXPECT_LT(MsSince(t0), kPatienceMs);
  const auto t1 = Clock::now();
  ConnRef r = Conn_Use(h);
  EXPECT_EQ(Conn_Close(r.get()), err::kOk);
  EXPECT_LT(MsSince(t1), kPatienceMs);
  EXPECT_FALSE(Eth_View(*r).readers_running);
}

TEST_F(SimLink, AutoUploadPushesAfterTheDirectCommand) {
  ConnHandle h = Open(2000);
  ASSERT_NE(h, nullptr);
  Conn_UseOpen(h)->autoup_callback.store([](ConnHandle, int32_t, int32_t, uint8_t *) { ++g_autoup; });
  const char on[] = "IFAUTOUP_PORT=1";
  ASSERT_EQ(quelvo::OnOpenLink(h, [&](quelvo::ConnRecord &rec_) { return Req_Blob(rec_, 5, on, sizeof on); }), err::kOk);
  EXPECT_EQ(sim_.PushAuto(5, "text"), 1);
  EXPECT_TRUE(Eventually([] { return g_autoup.load() >= 1; }));
  EXPECT_EQ(g_autoup.load(), 1);
}

// A reply that comes late one byte at a time, or cut short, never answers
// the next read, over Modbus TCP (ids, MBAP framing) and RTU (the line is
// drained after a time-out): a read that succeeds gets its own registers.
// The first read surely times out (its 400 ms are short of the late reply's
// second and more, a cut one never ends), and sees the reply begin on a busy
// machine: on RTU, a whole late reply that only began after the next request
// went out could not be told from its answer. The reads after it wait long
// enough to be served on a busy machine. The next one may still lose its
// reply to old bytes that came after its request went out (a controller
// slower than the drain's quiet interval, on RTU, or a cut head that arrives
// late); every later one finds the line quiet and must succeed.
TEST(SimLinkReplies, LateAndTruncatedRepliesNeverReachTheNextRead) {
  struct Case {
    const char *name;
    FaultKind kind;
    uint32_t value;
    int delay_ms;
  } cases[] = {{"late, one byte at a time", FaultKind::kSplit, 1, 10},
               {"truncated by its last byte", FaultKind::kTruncate, 0, 0},
               {"truncated to its head", FaultKind::kTruncate, 5, 0}};
  for (int32_t kind : {CONN_ETH, CONN_COM}) {
    for (const Case &c : cases) {
      const std::string what = std::string(c.name) + (kind == CONN_ETH ? " tcp" : " rtu");
      constexpr uint16_t kCount = 64;  // a reply of over 130 bytes
      qmcsim::Controller sim;
      std::vector<uint16_t> want(kCount);
      for (uint16_t i = 0; i < kCount; ++i) {
        sim.SetRegister(100 + i, uint16_t(1000 + i));
        sim.SetRegister(200 + i, want[i] = uint16_t(2000 + i));
      }
      qmcsim::TcpServer tcp(sim);
      qmcsim::PtyServer pty(sim);
      ConnHandle h = nullptr;
      if (kind == CONN_ETH) {
        ASSERT_EQ(tcp.Start("127.0.0.1", 0), "");
        h = testsupport::OpenLink(CONN_ETH, "127.0.0.1:" + std::to_string(tcp.Port()));
      } else {
        ASSERT_EQ(pty.Start(), "");
        setenv("QUELVO_COM9", pty.SlavePath().c_str(), 1);
        h = testsupport::OpenLink(CONN_COM, "COM9");
      }
      ASSERT_NE(h, nullptr) << what;
      ASSERT_EQ(QMC_SetTimeOut(h, 400), err::kOk);
      Fault f;
      f.kind = c.kind;
      f.value = c.value;
      f.delay_ms = c.delay_ms;
      f.function = 3;
      sim.Faults().Add(f);
      std::vector<uint16_t> v(kCount);
      EXPECT_EQ(QMC_Modbus_Get4x(h, 100, kCount, v.data()), err::kModbusTimeout) << what;
      ASSERT_EQ(QMC_SetTimeOut(h, 3000), err::kOk);
      for (int round = 0; round < 4; ++round) {
        std::vector<uint16_t> w(kCount);
        const int32_t rc = QMC_Modbus_Get4x(h, 200, kCount, w.data());
        if (round == 0 && rc == err::kModbusTimeout) continue;
        ASSERT_EQ(rc, err::kOk) << what << " round " << round;
        EXPECT_EQ(w, want) << what;
      }
      testsupport::CloseLink(h);
    }
  }
}

}  // namespace
