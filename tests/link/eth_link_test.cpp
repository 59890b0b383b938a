// The Ethernet link against a loopback peer: wire bytes, transactions,
// auto-close, pushes, readers, keep-alive and closing.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "base/errors.h"
#include "base/mono_clock.h"
#include "core/req_core.h"
#include "eventually.h"
#include "exports/export_prologue.h"
#include "fake_clock.h"
#include "link/conn_hooks.h"
#include "link/conn_table.h"
#include "link/conn_transact.h"
#include "link/eth_transport.h"
#include "loopback_peer.h"
#include "quelvo.h"
#include "threads.h"

using namespace quelvo;
using namespace quelvo_test;
using Rec = quelvo::ConnRecord;
using Clock = std::chrono::steady_clock;
using testsupport::Eventually;
using testsupport::kPatienceMs;

namespace {

constexpr uint16_t kEcho = 50;  // test command: the reply's data are the request's arguments
// A reply time-out (and a keep-alive period) no test waits out when things
// work: what must end at once ends within kPatienceMs, far short of it.
constexpr uint32_t kLongMs = 2 * kPatienceMs;

// Sets the keep-alive period of the links opened meanwhile.
struct KeepAlivePeriod {
  explicit KeepAlivePeriod(uint32_t ms) : before(Eth_SetKeepAlivePeriod(ms)) {}
  ~KeepAlivePeriod() { Eth_SetKeepAlivePeriod(before); }
  const uint32_t before;
};

long MsSince(Clock::time_point t0) {
  return long(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t0).count());
}

// A controller that answers state and echo requests and ignores keep-alives.
Bytes Answer(const Request &r) {
  if (r.function() != 72) return {};
  switch (r.code()) {
    case 1: return ReplyFrame(1, r.seq(), 0, {3, 9});
    case kEcho: return ReplyFrame(kEcho, r.seq(), 0, r.args());
    default: return {};
  }
}

class EthLink : public ::testing::Test {
 protected:
  void SetUp() override { Conn_InitTable(); }
  void TearDown() override { Conn_FreeAll(); }
  ConnHandle Open(const std::string &address, uint32_t timeout_ms = 5000, int32_t *rc_out = nullptr) {
    Rec *rec = Conn_Alloc();
    const int32_t rc = Conn_Open(CONN_ETH, address.c_str(), rec, timeout_ms);
    if (rc_out) *rc_out = rc;
    if (rc != err::kOk) {
      Conn_Free(rec);
      return nullptr;
    }
    return Conn_HandleOf(rec);
  }
  static int32_t State(ConnHandle h) {
    uint8_t state = 0;
    return quelvo::OnOpenLink(h, [&](quelvo::ConnRecord &rec_) { return Req_GetByte(rec_, kReqState, &state); });
  }
  static void CloseHandle(ConnHandle h) {
    ConnRef r = Conn_Use(h);
    if (r) Conn_Close(r.get());
  }
  // Hands the link's autoupload pushes to `cb`; returns the port of the
  // link's UDP socket, where a controller's datagrams go.
  static uint16_t TakePushes(ConnHandle h, AutoUpCallback cb) {
    ConnRef r = Conn_UseOpen(h);
    r->autoup_callback.store(cb);
    sockaddr_in a{};
    socklen_t len = sizeof a;
    getsockname(Eth_View(*r).udp_fd, reinterpret_cast<sockaddr *>(&a), &len);
    return ntohs(a.sin_port);
  }
};

TEST_F(EthLink, StateRequestAndReplyOnTheWire) {
  LoopbackPeer peer(Answer);
  ConnHandle h = Open(peer.Address());
  ASSERT_NE(h, nullptr);
  g_MbSequence.store(0x1234);
  uint8_t state = 0;
  ASSERT_EQ(quelvo::OnOpenLink(h, [&](quelvo::ConnRecord &rec_) { return Req_GetByte(rec_, kReqState, &state); }), err::kOk);
  EXPECT_EQ(state, 3);
  int16_t word = 0;
  ASSERT_EQ(quelvo::OnOpenLink(h, [&](quelvo::ConnRecord &rec_) { return Req_GetWord(rec_, kReqState, &word); }), err::kOk);
  EXPECT_EQ(word, 0x0903);
  ASSERT_TRUE(peer.WaitFor(2));
  EXPECT_EQ(peer.Received()[0].frame, Mbap({0xFE, 0x48, 0x06, 0x00, 0x01, 0x00, 0x34, 0x12}));
  // The reply as a controller sends it, pinned by hand.
  EXPECT_EQ(ReplyFrame(1, 0x1234, 0, {3, 9}),
            (Bytes{0, 0, 0, 0, 0, 0x0E, 0xFE, 0x48, 0x0C, 0, 0x01, 0, 0x34, 0x12, 0, 0, 0, 0, 3, 9}));
}

TEST_F(EthLink, ConnectText) {
  struct {
    const char *text;
    int32_t rc;
  } cases[] = {{"127.0.0.1", err::kEth},  // port 502: nobody listens in the test's namespace
               {"127.0.0.1:", err::kEth},  {"127.0.0.1:0", err::kArgument}, {"127.0.0.1:65536", err::kArgument},
               {"127.0.0.1:5x", err::kArgument}, {"not-an-address:5000", err::kEth}};
  for (const auto &c : cases) {
    Rec *rec = Conn_Alloc();
    EXPECT_EQ(Conn_Open(CONN_ETH, c.text, rec, 500), c.rc) << c.text;
    if (c.rc == err::kEth && std::string(c.text).rfind("127.", 0) == 0) {
      EXPECT_EQ(Eth_View(*rec).port, 502) << c.text;
    }
    EXPECT_EQ(Eth_View(*rec).tcp_fd, -1) << c.text;  // nothing left open
    Conn_Free(rec);
  }
  LoopbackPeer peer(Answer);
  ConnHandle h = Open(peer.Address());
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(State(h), err::kOk);
}

// The auto-close table: a peer that answers only when told to.
TEST_F(EthLink, AutoClose) {
  std::atomic<bool> answer{true};
  LoopbackPeer peer([&](const Request &r) { return answer ? Answer(r) : Bytes{}; });
  struct Step {
    bool answered;
    int32_t rc;
    bool open_after;
  };
  struct Case {
    const char *name;
    uint32_t autoclose;
    bool in_job;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"time-out, time-out, success keeps it", 3, false,
       {{false, err::kModbusTimeout, true}, {false, err::kModbusTimeout, true}, {true, err::kOk, true},
        {false, err::kModbusTimeout, true}, {false, err::kModbusTimeout, true}}},
      {"three time-outs close it", 3, false,
       {{false, err::kModbusTimeout, true}, {false, err::kModbusTimeout, true}, {false, err::kModbusTimeout, false},
        {true, err::kHandle, false}}},
      {"count 0 never closes", 0, false,
       {{false, err::kModbusTimeout, true}, {false, err::kModbusTimeout, true}, {false, err::kModbusTimeout, true},
        {false, err::kModbusTimeout, true}, {true, err::kOk, true}}},
      {"inside a job the close waits for V", 3, true,
       {{false, err::kModbusTimeout, true}, {false, err::kModbusTimeout, true}, {false, err::kModbusTimeout, true},
        {true, err::kOk, true}}},
  };
  for (const Case &c : cases) {
    ConnHandle h = Open(peer.Address(), 300);
    ASSERT_NE(h, nullptr) << c.name;
    Conn_UseOpen(h)->autoclose_count.store(c.autoclose);
    if (c.in_job) {
      ASSERT_EQ(QMC_Signal_BasicP(h), err::kOk);
    }
    for (const Step &s : c.steps) {
      answer = s.answered;
      EXPECT_EQ(State(h), s.rc) << c.name;
      EXPECT_EQ(Conn_IsValid(h), s.open_after) << c.name;
    }
    if (c.in_job) {
      EXPECT_EQ(QMC_Signal_BasicV(h), err::kOk);
      EXPECT_FALSE(Conn_IsValid(h)) << c.name;
      EXPECT_EQ(QMC_Signal_BasicV(h), err::kOk);  // closing again is harmless
    }
    answer = true;
    CloseHandle(h);
  }
  // A controller error resets the run of time-outs.
  ConnHandle h = Open(peer.Address(), 300);
  ASSERT_NE(h, nullptr);
  peer.SetHandler([&](const Request &r) { return answer ? ReplyFrame(1, r.seq(), 213) : Bytes{}; });
  for (bool a : {false, false, true, false, false}) {
    answer = a;
    EXPECT_EQ(State(h), a ? 213 : err::kModbusTimeout);
  }
  EXPECT_TRUE(Conn_IsValid(h));
  EXPECT_EQ(QMC_Signal_BasicP(nullptr), err::kHandle);
  EXPECT_EQ(QMC_Signal_BasicV(reinterpret_cast<QMC_HANDLE>(&answer)), err::kHandle);
}

TEST_F(EthLink, PeerClosingMidRequestEndsItAtOnceAndTheLinkClosesItself) {
  LoopbackPeer peer([](const Request &) { return Bytes{}; });
  ConnHandle h = Open(peer.Address(), kLongMs);
  ASSERT_NE(h, nullptr);
  std::atomic<Clock::rep> dropped{0};
  std::thread dropper([&] {
    peer.WaitFor(1);
    Eventually(testsupport::OthersAsleep);  // the request waits for its reply
    dropped = Clock::now().time_since_epoch().count();
    peer.DropConnection();
  });
  EXPECT_EQ(State(h), err::kModbusTimeout);
  dropper.join();
  EXPECT_LT(MsSince(Clock::time_point(Clock::duration(dropped.load()))), kPatienceMs);
  // The reader recorded the fault before waking the request, so that failing
  // exchange already closed the link.
  EXPECT_FALSE(Conn_IsValid(h));
  EXPECT_EQ(State(h), err::kHandle);
  const auto t1 = Clock::now();
  CloseHandle(h);
  EXPECT_LT(MsSince(t1), kPatienceMs);
}

TEST_F(EthLink, PeerGoneWhileIdleFailsTheNextSendAndClosesTheLink) {
  LoopbackPeer peer(Answer);
  ConnHandle h = Open(peer.Address());
  ASSERT_NE(h, nullptr);
  ASSERT_EQ(State(h), err::kOk);
  peer.DropConnection();
  EXPECT_TRUE(Eventually([&] {
    ConnRef r = Conn_UseOpen(h);
    return !r || r->link_broken.load();
  }));
  EXPECT_EQ(State(h), err::kSend);
  EXPECT_FALSE(Conn_IsValid(h));
}

TEST_F(EthLink, CloseWithEveryThreadBlockedReturnsPromptly) {
  const KeepAlivePeriod period(kLongMs);
  LoopbackPeer peer(Answer);
  ConnHandle h = Open(peer.Address(), kLongMs);
  ASSERT_NE(h, nullptr);
  ASSERT_EQ(State(h), err::kOk);
  EXPECT_TRUE(Eventually(testsupport::OthersAsleep));  // readers in their waits, keep-alive asleep
  ConnRef r = Conn_UseOpen(h);
  const auto t0 = Clock::now();
  EXPECT_EQ(Conn_Close(r.get()), err::kOk);
  EXPECT_LT(MsSince(t0), kPatienceMs);  // nothing waited out
  const EthLinkView v = Eth_View(*r);
  EXPECT_FALSE(v.readers_running);
  EXPECT_EQ(v.tcp_fd, -1);
  EXPECT_EQ(v.udp_fd, -1);
  EXPECT_EQ(Conn_Close(r.get()), err::kOk);  // twice is harmless
}

TEST_F(EthLink, SixteenThreadsOnOneHandleEachGetTheirOwnReply) {
  LoopbackPeer peer(Answer);
  ConnHandle h = Open(peer.Address());
  ASSERT_NE(h, nullptr);
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 16; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 100; ++i) {
        const uint8_t mine[4] = {uint8_t(t), uint8_t(i), uint8_t(t ^ i), 0xA5};
        uint8_t got[8] = {};
        int16_t n = 0;
        if (quelvo::OnOpenLink(h, [&](quelvo::ConnRecord &rec_) { return Req_BlobGetData(rec_, kEcho, mine, 4, got, sizeof got, &n); }) != err::kOk || n != 4 ||
            std::memcmp(got, mine, 4) != 0)
          ++wrong;
      }
    });
  }
  for (auto &th : threads) th.join();
  EXPECT_EQ(wrong.load(), 0);
}

struct Pushed {
  std::mutex mu;
  std::vector<std::pair<int32_t, std::string>> autoup;
  std::vector<Bytes> cycle;
  int32_t reentry_rc = 0;
  int32_t reentry_p = 0;
};
Pushed *g_pushed = nullptr;

Bytes PushFrame(uint16_t kind, uint16_t seq, int32_t value, const std::string &text) {
  return ReplyFrame(kind, seq, value, Bytes(text.begin(), text.end()), 73);
}

TEST_F(EthLink, PushesReachTheirReceiversOnceAndCallbacksCannotReenter) {
  Pushed pushed;
  g_pushed = &pushed;
  Conn_SetCycleUpReceiver([](ConnRecord &, const uint8_t *p, uint32_t n) {
    std::lock_guard<std::mutex> lock(g_pushed->mu);
    g_pushed->cycle.emplace_back(p, p + n);
  });
  LoopbackPeer peer(Answer);
  ConnHandle h = Open(peer.Address(), 300);
  ASSERT_NE(h, nullptr);
  Conn_UseOpen(h)->autoup_callback.store([](ConnHandle cb_handle, int32_t value, int32_t len, uint8_t *data) {
    // Calling back into the same link from its reader must fail fast.
    uint8_t state;
    const int32_t rc = quelvo::OnOpenLink(cb_handle, [&](quelvo::ConnRecord &rec_) { return Req_GetByte(rec_, kReqState, &state); });
    const int32_t p = QMC_Signal_BasicP(cb_handle);
    std::lock_guard<std::mutex> lock(g_pushed->mu);
    g_pushed->reentry_rc = rc;
    g_pushed->reentry_p = p;
    g_pushed->autoup.emplace_back(value, std::string(reinterpret_cast<char *>(data)));
    EXPECT_EQ(int32_t(std::strlen(reinterpret_cast<char *>(data))), len);
  });
  // An old reply, the real reply and a push in one segment.
  peer.SetHandler([](const Request &r) {
    Bytes out = ReplyFrame(1, uint16_t(r.seq() - 1), 0, {7, 7});
    const Bytes real = ReplyFrame(1, r.seq(), 0, {3, 9});
    const Bytes push = PushFrame(400, 11, 42, "hello");
    out.insert(out.end(), real.begin(), real.end());
    out.insert(out.end(), push.begin(), push.end());
    return out;
  });
  uint8_t state = 0;
  ASSERT_EQ(quelvo::OnOpenLink(h, [&](quelvo::ConnRecord &rec_) { return Req_GetByte(rec_, kReqState, &state); }), err::kOk);
  EXPECT_EQ(state, 3);
  peer.Write(PushFrame(400, 11, 43, "again"));  // same sequence: a repeat, dropped
  peer.Write(PushFrame(399, 12, 1, "blk"));
  peer.Write(PushFrame(400, 13, 44, "bye"));
  ASSERT_TRUE(Eventually([&] {
    std::lock_guard<std::mutex> lock(pushed.mu);
    return pushed.autoup.size() >= 2 && pushed.cycle.size() >= 1;
  }));
  std::lock_guard<std::mutex> lock(pushed.mu);
  ASSERT_EQ(pushed.autoup.size(), 2u);
  EXPECT_EQ(pushed.autoup[0], std::make_pair(42, std::string("hello")));
  EXPECT_EQ(pushed.autoup[1], std::make_pair(44, std::string("bye")));
  ASSERT_EQ(pushed.cycle.size(), 1u);
  EXPECT_EQ(pushed.cycle[0].size(), 13u);
  EXPECT_EQ(pushed.reentry_rc, err::kReentered);
  EXPECT_EQ(pushed.reentry_p, err::kReentered);
  Conn_SetCycleUpReceiver(nullptr);
}

TEST_F(EthLink, UdpFeedsItsOwnFramesFromTheControllerOnly) {
  LoopbackPeer peer([](const Request &) { return Bytes{}; });
  ConnHandle h = Open(peer.Address(), kLongMs);
  ASSERT_NE(h, nullptr);
  // The values of the pushes taken, one bit each.
  static std::atomic<uint32_t> *taken;
  std::atomic<uint32_t> values{0};
  taken = &values;
  const uint16_t udp_port =
      TakePushes(h, [](ConnHandle, int32_t value, int32_t, uint8_t *) { *taken |= 1u << value; });
  // A TCP reply cut in two with datagrams arriving in between.
  std::thread requester([&] { EXPECT_EQ(State(h), err::kOk); });
  ASSERT_TRUE(peer.WaitFor(1));
  const Request req = peer.Received()[0];
  const Bytes reply = ReplyFrame(1, req.seq(), 0, {3, 9});
  peer.Write(Bytes(reply.begin(), reply.begin() + 9));
  EXPECT_TRUE(Eventually(testsupport::OthersAsleep));  // the requester holds the first part
  // Datagrams on loopback are queued by the time sendto returns, so the last
  // one taken means every earlier one was seen.
  peer.SendUdp(PushFrame(400, 1, 1, "x"), "127.0.0.2", udp_port);  // a stranger: dropped
  peer.SendUdp(PushFrame(400, 2, 2, "y"), "127.0.0.1", udp_port);
  peer.SendUdp(Bytes(reply.begin(), reply.begin() + 5), "127.0.0.1", udp_port);  // a broken datagram
  peer.SendUdp(PushFrame(400, 3, 3, "z"), "127.0.0.1", udp_port);  // whole again after it
  EXPECT_TRUE(Eventually([&] { return values.load() & (1u << 3); }));
  peer.Write(Bytes(reply.begin() + 9, reply.end()));
  requester.join();
  EXPECT_EQ(values.load(), (1u << 2) | (1u << 3));
  // A reply by datagram ends the wait of a requester reading the stream itself.
  std::atomic<Clock::rep> answered{0};
  std::thread second([&] { EXPECT_EQ(State(h), err::kOk); });
  ASSERT_TRUE(peer.WaitFor(2));
  answered = Clock::now().time_since_epoch().count();
  peer.SendUdp(ReplyFrame(1, peer.Received()[1].seq(), 0, {3, 9}), "127.0.0.1", udp_port);
  second.join();
  EXPECT_LT(MsSince(Clock::time_point(Clock::duration(answered.load()))), kPatienceMs);  // not its time-out
}

// Requests prove the controller alive: the keep-alive probes only a link that
// has been quiet for a whole period. The link's clock is the test's, and the
// keep-alive (the datagram reader) is made to look at it: a push from the
// controller wakes it, and once every thread sleeps again it has looked.
TEST_F(EthLink, KeepAliveProbesOnlyAQuietLink) {
  constexpr uint32_t kPeriod = 1000;
  quelvo_test::FakeClock clock(NowMs());
  const KeepAlivePeriod period(kPeriod);
  LoopbackPeer peer(Answer);
  ConnHandle h = Open(peer.Address(), kLongMs);
  ASSERT_NE(h, nullptr);
  static std::atomic<int> *last;
  std::atomic<int> pushed{0};
  last = &pushed;
  const uint16_t udp_port = TakePushes(h, [](ConnHandle, int32_t value, int32_t, uint8_t *) { *last = value; });
  int looks = 0;
  auto look = [&] {
    ++looks;
    peer.SendUdp(PushFrame(400, uint16_t(looks), looks, "look"), "127.0.0.1", udp_port);
    EXPECT_TRUE(Eventually([&] { return pushed.load() == looks; }));
    EXPECT_TRUE(Eventually(testsupport::OthersAsleep));
  };
  auto probes = [&] {
    std::vector<Request> out;
    for (const Request &r : peer.Received())
      if (r.code() == 0) out.push_back(r);
    return out;
  };
  for (int i = 0; i < 6; ++i) {  // three periods of requests half a period apart
    clock.Advance(kPeriod / 2);
    ASSERT_EQ(State(h), err::kOk);
    look();
  }
  EXPECT_EQ(probes().size(), 0u) << "a probe while requests flowed";
  clock.Advance(kPeriod);
  look();
  EXPECT_TRUE(Eventually([&] { return probes().size() == 1; }));
  clock.Advance(kPeriod / 2);
  look();
  EXPECT_EQ(probes().size(), 1u) << "a probe before a whole period";
  clock.Advance(kPeriod / 2);
  look();
  EXPECT_TRUE(Eventually([&] { return probes().size() == 2; }));
  for (const Request &r : probes()) EXPECT_EQ(r.frame, Mbap({0xFE, 0x48, 6, 0, 0, 0, r.frame[12], r.frame[13]}));
}

}  // namespace
