// Command text end to end: the library against the simulated controller's
// command channel.
#include <atomic>
#include <cstring>
#include <functional>
#include <thread>

#include "base/mono_clock.h"
#include "fake_clock.h"
#include "sim_link.h"

namespace {

using cmdtest::Bytes;
using Clock = std::chrono::steady_clock;

class CommandTextTest : public cmdtest::SimLinkTest {
 protected:
  // The arguments of every request-2 slice, in order.
  std::vector<std::string> Slices() const {
    std::vector<std::string> out;
    for (const Bytes &p : Sent(2)) out.emplace_back(p.begin() + 6, p.end());
    return out;
  }
  std::string Execute(const std::string &text, int32_t *rc = nullptr, uint32_t size = 256) {
    std::vector<char> buf(size + 1, 'X');
    const int32_t r = QMC_Execute(h_, text.c_str(), 2000, buf.data(), size);
    if (rc) *rc = r;
    return std::string(buf.data(), strnlen(buf.data(), size));
  }
};

TEST_F(CommandTextTest, ShortCommandAndReply) {
  int32_t rc = -1;
  EXPECT_EQ(Execute("VR(4)=2.5", &rc), "");
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(sim_.Vr(4), 2.5f);
  EXPECT_EQ(Execute("?VR(4)*2", &rc), "5\n");
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(Execute("?1,2\n?3", &rc), "1 2\n3\n");
  EXPECT_EQ(rc, 0);
  // Discarding the reply: null buffer, size 0.
  EXPECT_EQ(QMC_Execute(h_, "?7", 2000, nullptr, 0), 0);
  EXPECT_EQ(QMC_Execute(h_, "?7", 2000, nullptr, 8), 20002);
}

TEST_F(CommandTextTest, LineFeedAndTerminatorBytes) {
  struct Case {
    std::string text, wire;
  };
  const Case cases[] = {
      {"VR(1)=23", std::string("VR(1)=23\0", 9)},  // 8 characters go out as 9 bytes
      {"VR(1)=2\n", "VR(1)=2\n"},                   // a final line feed replaces the zero
      {"", std::string(1, '\0')},                    // empty text: the zero byte alone
      {"VR(1)=1\nVR(2)=2", std::string("VR(1)=1\nVR(2)=2\0", 16)},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    sim_.ClearLog();
    ASSERT_EQ(QMC_Execute(h_, c.text.c_str(), 2000, nullptr, 0), 0);
    std::string wire;
    for (const std::string &s : Slices()) wire += s;
    EXPECT_EQ(wire, c.wire);
    sim_.ClearLog();
    ASSERT_EQ(QMC_ExecuteNoAck(h_, c.text.c_str(), 2000), 0);
    ASSERT_EQ(Slices().size(), 1u);
    EXPECT_EQ(Slices()[0], c.wire);
  }
  // Pinned request-2 packet: length 6 + 3, code 2, then the bytes.
  sim_.ClearLog();
  ASSERT_EQ(QMC_ExecuteNoAck(h_, "?1", 2000), 0);
  Bytes p = Sent(2).at(0);
  p[4] = p[5] = 0;
  EXPECT_EQ(p, (Bytes{9, 0, 2, 0, 0, 0, '?', '1', 0}));
}

TEST_F(CommandTextTest, LongProgramIsSlicedToTheControllersFreeSpace) {
  sim_.SetCommandCapacity(32);
  std::string program, expected;
  for (int i = 0; i < 60; ++i) {
    program += "VR(" + std::to_string(i) + ")=" + std::to_string(i * 3) + "\n";
    if (i % 10 == 9) {
      program += "?VR(" + std::to_string(i) + ")\n";
      expected += std::to_string(i * 3) + "\n";
    }
  }
  sim_.ClearLog();
  int32_t rc = -1;
  EXPECT_EQ(Execute(program, &rc), expected);
  EXPECT_EQ(rc, 0);
  for (int i = 0; i < 60; ++i) EXPECT_EQ(sim_.Vr(static_cast<size_t>(i)), static_cast<float>(i * 3)) << i;
  // Every slice fitted the buffer (the simulator refuses more than its free
  // space), and together they are the program.
  std::string wire;
  const auto slices = Slices();
  for (const std::string &s : slices) {
    EXPECT_LE(s.size(), 32u);
    wire += s;
  }
  EXPECT_EQ(wire, program);
  EXPECT_GT(slices.size(), program.size() / 32);
}

TEST_F(CommandTextTest, ReplyLongerThanTheBufferKeepsWhatFitted) {
  sim_.SetPieceMax(4);
  int32_t rc = -1;
  // Pieces "1 2 ", "3 4 ", "5 6 ": the third no longer fits 10 bytes.
  EXPECT_EQ(Execute("?1,2,3,4,5,6,7", &rc, 10), "1 2 3 4 ");
  EXPECT_EQ(rc, 20030);
  // The next exchange first waits out the rest of that reply.
  EXPECT_EQ(Execute("?8", &rc), "8\n");
  EXPECT_EQ(rc, 0);
  // A reply that fills the buffer exactly is not terminated.
  std::vector<char> buf(3, 'X');
  EXPECT_EQ(QMC_Execute(h_, "?9", 2000, buf.data(), 2), 0);
  EXPECT_EQ(std::string(buf.data(), 3), "9\nX");
}

TEST_F(CommandTextTest, NoRoomBeyondTheTimeOut) {
  for (int32_t report : {0, -5}) {  // zero or negative free space: no room
    SCOPED_TRACE(report);
    sim_.SetHandler(3, [report](const qmcsim::CommandRequest &) {
      qmcsim::CommandReply r;
      cmdtest::Le32(r.data, static_cast<uint32_t>(report));
      return r;
    });
    sim_.ClearLog();
    char buf[16];
    std::memset(buf, 'X', sizeof buf);
    const auto t0 = Clock::now();
    EXPECT_EQ(QMC_Execute(h_, "VR(1)=1", 100, buf, sizeof buf), 20003);
    EXPECT_GE(Clock::now() - t0, std::chrono::milliseconds(100));
    EXPECT_EQ(std::string(buf, sizeof buf), std::string(sizeof buf, 'X')) << "a failed call writes nothing";
    EXPECT_EQ(QMC_ExecuteNoAck(h_, "VR(1)=1", 50), 20003);
    EXPECT_EQ(sim_.CountLog(72, 2), 0u);
    EXPECT_EQ(QMC_ExecuteGetRemainBuffSpace(h_), 0);
  }
}

// A controller that keeps sending "more text follows" pieces holding text:
// every piece counts toward the caller's time-out, whatever the buffer. The
// link's clock moves only as pieces come, kStep ms each, so the number of
// pieces served tells when the call gave up, however slow the machine.
TEST_F(CommandTextTest, StreamingControllerEndsWithinTheTimeOut) {
  quelvo_test::FakeClock clock(quelvo::NowMs());
  constexpr uint32_t kStep = 10;
  constexpr int kEnough = 10000;  // a call that never gives up ends here, with success
  std::atomic<int> pieces{0};
  sim_.SetHandler(4, [&](const qmcsim::CommandRequest &) {
    qmcsim::CommandReply r;
    if (sim_.CountLog(72, 2) == 0) {  // no text yet: the channel is idle
      r.data = {2};
      return r;
    }
    clock.Advance(kStep);
    r.data = {uint8_t(++pieces < kEnough ? 0 : 2), 'x', 'y', 'z'};  // flag 0: more follows
    return r;
  });
  std::vector<char> big(100000, 'B');
  struct Case {
    const char *name;
    char *buffer;
    uint32_t size;
  } cases[] = {{"no buffer", nullptr, 0}, {"100000 bytes", big.data(), uint32_t(big.size())}};
  constexpr uint32_t kTimeOut = 300;
  for (const Case &c : cases) {
    sim_.ClearLog();
    pieces = 0;
    EXPECT_EQ(QMC_Execute(h_, "?1", kTimeOut, c.buffer, c.size), 20003) << c.name;
    EXPECT_GE(pieces.load(), int(kTimeOut / kStep)) << c.name;
    EXPECT_LE(pieces.load(), int(kTimeOut / kStep) + 1) << c.name;
  }
  EXPECT_EQ(std::string(big.begin(), big.end()), std::string(big.size(), 'B')) << "text that came is not handed out";
  // Reading what is left of a reply is bounded by the link's time-out, with
  // room for more text than can come in that time.
  constexpr uint32_t kLinkTimeOut = 200;
  ASSERT_EQ(QMC_SetTimeOut(h_, kLinkTimeOut), 0);
  std::vector<char> huge(8 << 20);
  uint32_t len = 0;
  pieces = 0;
  EXPECT_EQ(QMC_ExecuteGetReceive(h_, huge.data(), uint32_t(huge.size()), &len, nullptr), 20003);
  EXPECT_GE(pieces.load(), int(kLinkTimeOut / kStep));
  EXPECT_LE(pieces.load(), int(kLinkTimeOut / kStep) + 1);
}

TEST_F(CommandTextTest, BusyControllerAndPendingReplies) {
  EXPECT_EQ(QMC_ExecuteGetRemainBuffSpace(h_), 256);
  // A command still running when the time is up.
  EXPECT_EQ(QMC_Execute(h_, "DELAY(400)", 60, nullptr, 0), 20003);
  EXPECT_EQ(QMC_ExecuteWaitDown(h_, 30), 20003);
  EXPECT_EQ(QMC_ExecuteWaitDown(h_, 3000), 0);
  // Reply text of a NoAck command waits for the next reader.
  ASSERT_EQ(QMC_ExecuteNoAck(h_, "?11", 1000), 0);
  char buf[16];
  uint32_t len = 0;
  uint8_t finished = 9;
  ASSERT_EQ(QMC_ExecuteGetReceive(h_, buf, sizeof buf, &len, &finished), 0);
  EXPECT_EQ(std::string(buf, len), "11\n");
  EXPECT_EQ(buf[len], '\0');
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(QMC_ExecuteGetReceive(h_, buf, sizeof buf, nullptr, nullptr), 20002);
  ASSERT_EQ(QMC_ExecuteNoAck(h_, "?12", 1000), 0);
  int32_t rc = -1;
  EXPECT_EQ(Execute("?13", &rc), "13\n");  // "12" was dropped by the wait step
  EXPECT_EQ(rc, 0);
}

// Every time-out lasts at least what it asks, however short, whether the
// call waits for a command still running or for room in the buffer. Each
// case runs several times: a wait cut short by rounding ends early only
// when the call starts late enough in a millisecond.
TEST_F(CommandTextTest, ShortTimeOutsLastAtLeastWhatTheyAsk) {
  ASSERT_EQ(QMC_ExecuteNoAck(h_, "DELAY(600000)", 2000), 0);  // busy for the rest of the test
  sim_.SetCommandCapacity(0);
  struct Case {
    const char *name;
    std::function<int32_t(uint32_t)> call;
  };
  const Case cases[] = {
      {"execute, a command still running", [&](uint32_t ms) { return QMC_Execute(h_, "?1", ms, nullptr, 0); }},
      {"wait for the end", [&](uint32_t ms) { return QMC_ExecuteWaitDown(h_, ms); }},
      {"no room for the text", [&](uint32_t ms) { return QMC_ExecuteNoAck(h_, "?1", ms); }},
  };
  for (const Case &c : cases) {
    for (uint32_t ms : {1u, 2u, 3u, 5u, 8u}) {
      for (int i = 0; i < 8; ++i) {
        const auto t0 = Clock::now();
        EXPECT_EQ(c.call(ms), 20003) << c.name << ", " << ms << " ms";
        const double waited = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        EXPECT_GE(waited, ms) << c.name << ", ms waited";
      }
    }
  }
}

// A busy controller is polled until it is done, but after the first few
// polls about once a millisecond at most: a 300-ms wait costs a few hundred
// requests, not tens of thousands (a loaded machine only lengthens the
// pauses). Both waits: the end of a running command, and room in the buffer.
TEST_F(CommandTextTest, BusyControllerIsPolledAtAPacedRate) {
  sim_.ClearLog();
  auto t0 = Clock::now();
  ASSERT_EQ(QMC_Execute(h_, "DELAY(300)", 10000, nullptr, 0), 0);
  auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t0).count();
  EXPECT_GE(waited, 300);
  EXPECT_LE(sim_.CountLog(72, 4), static_cast<size_t>(waited) + 20);

  sim_.SetCommandCapacity(0);
  sim_.ClearLog();
  t0 = Clock::now();
  std::thread room([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    sim_.SetCommandCapacity(256);
  });
  char reply[16] = {};
  const int32_t rc = QMC_Execute(h_, "?1", 10000, reply, sizeof reply);
  waited = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t0).count();
  room.join();
  ASSERT_EQ(rc, 0);
  EXPECT_STREQ(reply, "1\n");
  EXPECT_LE(sim_.CountLog(72, 3), static_cast<size_t>(waited) + 20);
}

TEST_F(CommandTextTest, DirectCommand) {
  sim_.SetVr(2, 6.25f);
  char buf[32];
  std::memset(buf, 'X', sizeof buf);
  ASSERT_EQ(QMC_DirectCommand(h_, "?VR(2)", buf, sizeof buf), 0);
  EXPECT_STREQ(buf, "6.25\n");
  EXPECT_EQ(QMC_DirectCommand(h_, "VR(3)=1", nullptr, 0), 0);  // status only
  EXPECT_EQ(sim_.Vr(3), 1.0f);
  EXPECT_EQ(QMC_DirectCommand(h_, "?VR(2)", buf, 4), 20100);
  EXPECT_EQ(QMC_DirectCommand(h_, "?VR(2)", nullptr, 4), 20002);
  EXPECT_EQ(QMC_DirectCommand(h_, "?NOSUCH(1)", buf, sizeof buf), 2033);  // the controller's status
  EXPECT_EQ(QMC_DirectCommand(h_, std::string(2040, 'A').c_str(), buf, sizeof buf), 20002);
  EXPECT_EQ(QMC_DirectCommand(h_, nullptr, buf, sizeof buf), 20002);
  // Pinned request-5 packet: the text and its zero byte.
  sim_.ClearLog();
  ASSERT_EQ(QMC_DirectCommand(h_, "?1", nullptr, 0), 0);
  Bytes p = Sent(5).at(0);
  p[4] = p[5] = 0;
  EXPECT_EQ(p, (Bytes{9, 0, 5, 0, 0, 0, '?', '1', 0}));
}

TEST_F(CommandTextTest, ConcurrentCallersEachGetTheirOwnReply) {
  for (int t = 0; t < 4; ++t) sim_.SetVr(static_cast<size_t>(t), static_cast<float>(100 + t));
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      const std::string cmd = "?VR(" + std::to_string(t) + ")";
      const std::string want = std::to_string(100 + t) + "\n";
      for (int i = 0; i < 40; ++i) {
        char buf[32];
        if (QMC_Execute(h_, cmd.c_str(), 2000, buf, sizeof buf) != 0 || want != buf) ++wrong;
        if (t == 0 && QMC_DirectCommand(h_, "?1", buf, sizeof buf) != 0) ++wrong;
      }
    });
  }
  for (auto &th : threads) th.join();
  EXPECT_EQ(wrong.load(), 0);
}

TEST_F(CommandTextTest, BadHandles) {
  cmdtest::CloseLink(h_);
  char buf[8] = "abc";
  uint32_t len = 0;
  for (QMC_HANDLE h : {h_, static_cast<QMC_HANDLE>(nullptr)}) {
    EXPECT_EQ(QMC_Execute(h, "?1", 100, buf, sizeof buf), 20009);
    EXPECT_STREQ(buf, "abc") << "a refused call writes nothing";
    EXPECT_EQ(QMC_Execute(h, "?1", 100, nullptr, sizeof buf), 20009);  // the handle is judged first
    EXPECT_EQ(QMC_ExecuteNoAck(h, "?1", 100), 20009);
    EXPECT_EQ(QMC_ExecuteWaitDown(h, 100), 20009);
    EXPECT_EQ(QMC_ExecuteGetReceive(h, buf, sizeof buf, &len, nullptr), 20009);
    EXPECT_EQ(QMC_ExecuteGetRemainBuffSpace(h), 20009);
    EXPECT_EQ(QMC_DirectCommand(h, "?1", buf, sizeof buf), 20009);
  }
}

}  // namespace
