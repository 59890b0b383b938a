// The fault plan: what each planned fault puts on the wire, how long it
// lasts, and which replies it picks.
#include <gtest/gtest.h>

#include <thread>

#include "eventually.h"
#include "peer.h"

namespace {

using qmcsim::Controller;
using qmcsim::Fault;
using qmcsim::FaultKind;
using qmcsim::Framing;
using simtest::Bytes;
using simtest::Peer;

// The clean reply to a state request with sequence 7, as TCP and as RTU.
const Bytes kTcpReply{0x00, 0x00, 0x00, 0x00, 0x00, 0x0E, 0xFE, 0x48, 0x0C, 0x00,
                      0x01, 0x00, 0x07, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
const Bytes kRtuRequest{0x01, 0x48, 0x06, 0x00, 0x01, 0x00, 0x07, 0x00, 0x4A, 0x69};

// Only the kind, value and delay are set here; callers that need a count or a code or function
// filter set those fields on the result themselves.
Fault Make(FaultKind kind, uint32_t value = 0, int delay_ms = 0) {
  Fault f;
  f.kind = kind;
  f.value = value;
  f.delay_ms = delay_ms;
  return f;
}

// Each case gets its own Controller and Peer, so no fault carries over into the next case, and
// every case sends the same request, Command(1, 7).
TEST(SimFault, WhatEachFaultSends) {
  struct Case {
    const char *what;
    Fault fault;
    Bytes expect;
    bool closed = false;
  };
  Bytes wrong_seq = kTcpReply, wrong_code = kTcpReply;
  wrong_seq[12] = 0x08;
  wrong_code[10] = 0x02;
  Bytes garbage{0x00, 0x13, 0x37};
  garbage.insert(garbage.end(), kTcpReply.begin(), kTcpReply.end());
  // The first five bytes of the clean reply, shared by the close and truncate cases, which differ
  // only in whether the connection ends.
  Bytes half(kTcpReply.begin(), kTcpReply.begin() + 5);
  const Case cases[] = {
      {"drop", Make(FaultKind::kDrop), {}},
      {"wrong sequence", Make(FaultKind::kWrongSequence), wrong_seq},
      {"wrong code", Make(FaultKind::kWrongCode), wrong_code},
      {"exception 2", Make(FaultKind::kException, 2), {0, 0, 0, 0, 0, 3, 0xFE, 0xC8, 0x02}},
      {"status 213", Make(FaultKind::kStatus, 213),
       {0, 0, 0, 0, 0, 0x0C, 0xFE, 0x48, 0x0A, 0x00, 0x01, 0x00, 0x07, 0x00, 0xD5, 0x00, 0x00, 0x00}},
      {"packet shorter than its head", Make(FaultKind::kShortPacket, 8),
       {0, 0, 0, 0, 0, 0x0A, 0xFE, 0x48, 0x08, 0x00, 0x01, 0x00, 0x07, 0x00, 0x00, 0x00}},
      {"oversize length", Make(FaultKind::kOversizeLength, 3000),
       {0, 0, 0, 0, 0, 0x0E, 0xFE, 0x48, 0xB8, 0x0B}},
      {"garbage first", Make(FaultKind::kGarbage), garbage},
      {"bad CRC means nothing on TCP", Make(FaultKind::kBadCrc), kTcpReply},
      {"close after five bytes", Make(FaultKind::kCloseMidRequest, 5), half, true},
      {"truncated to five bytes", Make(FaultKind::kTruncate, 5), half},
      {"truncated by its last byte", Make(FaultKind::kTruncate), Bytes(kTcpReply.begin(), kTcpReply.end() - 1)},
  };
  // One planned fault must be used up by exactly one request, leaving none pending, and the
  // request after it must get the clean reply, unless the connection was closed.
  for (const Case &c : cases) {
    Controller ctl;
    ctl.Faults().Add(c.fault);
    Peer p(ctl);
    EXPECT_EQ(p.Send(simtest::Command(1, 7)), c.expect) << c.what;
    EXPECT_EQ(p.closed, c.closed) << c.what;
    EXPECT_EQ(ctl.Faults().Pending(), 0u) << c.what;
    if (!c.closed) {
      EXPECT_EQ(p.Send(simtest::Command(1, 7)), kTcpReply) << c.what << ": the next reply is clean";
    }
  }
}

// On RTU the fault shows itself: the faulty 16-byte reply differs from the clean one, and only in
// its last byte.
TEST(SimFault, BadCrcOnRtu) {
  Controller ctl;
  ctl.Faults().Add(Make(FaultKind::kBadCrc));
  Peer p(ctl, Framing::kRtu);
  Bytes r = p.Send(kRtuRequest);
  ASSERT_EQ(r.size(), 16u);
  Bytes clean = p.Send(kRtuRequest);
  EXPECT_NE(r, clean);
  EXPECT_EQ(Bytes(r.begin(), r.end() - 1), Bytes(clean.begin(), clean.end() - 1));
}

TEST(SimFault, SplitWritesPiecesAndCoalesceWritesOnce) {
  Controller ctl;
  Peer p(ctl);
  ctl.Faults().Add(Make(FaultKind::kSplit, 1));
  EXPECT_EQ(p.Send(simtest::Command(1, 7)), kTcpReply);
  // With a split of 1 the reply goes out a byte per write, so the write count equals its 20 bytes.
  EXPECT_EQ(p.last_writes, kTcpReply.size());
  // With 8-byte pieces the 20 bytes go as 8, 8 and 4, which makes three writes.
  ctl.Faults().Add(Make(FaultKind::kSplit, 8));
  EXPECT_EQ(p.Send(simtest::Command(1, 7)), kTcpReply);
  EXPECT_EQ(p.last_writes, 3u);

  // Stale copy of the previous reply, a push, then the reply: one write.
  ctl.Faults().Add(Make(FaultKind::kCoalesce));
  Bytes all = p.Send(simtest::Command(1, 8));
  EXPECT_EQ(p.last_writes, 1u);
  // The single write holds three packets: a repeat of the reply to sequence 7, a push with
  // function 73 and code 400, then the reply to sequence 8.
  auto r = simtest::ParseTcp(all);
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0].seq, 7);
  EXPECT_EQ(r[1].function, 73);
  EXPECT_EQ(r[1].code, 400);
  EXPECT_EQ(r[2].seq, 8);
}

// The drop matches only code 1 and fires twice, while the status fault matches only function 3,
// which no request here uses.
TEST(SimFault, CountFiltersAndOrder) {
  Controller ctl;
  Peer p(ctl);
  Fault drop = Make(FaultKind::kDrop);
  drop.count = 2;
  drop.code = 1;
  ctl.Faults().Add(drop);
  Fault status = Make(FaultKind::kStatus, 99);
  status.function = 3;  // only standard register reads
  ctl.Faults().Add(status);
  EXPECT_EQ(p.Ask(109).status, 0u);            // another code: not dropped
  // A Command with code 0 matches no filter and does not count against the drop.
  EXPECT_TRUE(p.Send(simtest::Command(0, 1)).empty());  // keep-alive uses up nothing
  EXPECT_TRUE(p.Send(simtest::Command(1, 1)).empty());
  EXPECT_TRUE(p.Send(simtest::Command(1, 2)).empty());
  EXPECT_EQ(p.Ask(1).status, 0u);
  // The drop's two uses are spent, so the status fault is the one still pending.
  EXPECT_EQ(ctl.Faults().Pending(), 1u);

  Fault silent = Make(FaultKind::kDrop);
  silent.count = -1;  // until cleared
  // Clearing first removes the unused status fault, so only the endless drop applies to the loop
  // below.
  ctl.Faults().Clear();
  ctl.Faults().Add(silent);
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(p.Send(simtest::Command(1, 1)).empty());
  ctl.Faults().Clear();
  EXPECT_EQ(p.Ask(1).status, 0u);
}

TEST(SimFault, DelayedReplyDoesNotHoldUpTheNextRequest) {
  Controller ctl;
  Peer p(ctl);
  ctl.Faults().Add(Make(FaultKind::kDelay, 0, 50));
  auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(p.Send(simtest::Command(1, 7)).empty());
  EXPECT_TRUE(p.Send(simtest::Command(0, 8)).empty());  // read and logged at once
  auto other = simtest::ParseTcp(p.Send(simtest::Command(109, 9)));
  ASSERT_EQ(other.size(), 1u);
  EXPECT_EQ(other[0].seq, 9);
  // start was read before the request went out, so this tick always comes before the 50 ms delay
  // is up.
  p.session->Tick(start);  // a moment before it is due, however slow the machine
  EXPECT_TRUE(p.Take().empty());
  // Sleeping 60 ms leaves a margin past the 50 ms delay, so the next tick finds the reply due.
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  p.session->Tick(std::chrono::steady_clock::now());
  EXPECT_EQ(p.Take(), kTcpReply);  // the late reply to sequence 7
  auto log = ctl.Log();
  ASSERT_EQ(log.size(), 3u);
  // The log is in arrival order: the held reply went after the keep-alive was read and after the
  // code 109 reply.
  EXPECT_LT(log[1].time, log[0].replied);  // read before the held-back reply went
  EXPECT_GE(log[0].replied - log[0].time, std::chrono::milliseconds(50));
  EXPECT_EQ(log[1].replied, std::chrono::steady_clock::time_point{});  // keep-alive: no reply
  EXPECT_LT(log[2].replied, log[0].replied);
}

TEST(SimFault, StopCutsASlowReplyShort) {
  using Clock = std::chrono::steady_clock;
  Controller ctl;
  Peer p(ctl);
  // Bytes go one per write with a minute between them, so only Stop can end this Send in
  // reasonable time.
  ctl.Faults().Add(Make(FaultKind::kSplit, 1, 60000));  // a byte a minute
  std::atomic<Clock::rep> stopped{0};
  std::thread stopper([&] {
    testsupport::Eventually([&] {  // the first byte is out, the next a minute away
      std::lock_guard<std::mutex> lock(p.mu);
      return !p.writes.empty();
    });
    // The moment Stop is called, stored as clock ticks so the main thread can read it after join.
    stopped = Clock::now().time_since_epoch().count();
    p.session->Stop();
  });
  EXPECT_EQ(p.Send(simtest::Command(1, 7)).size(), 1u);
  stopper.join();
  // Send must return with its single byte within the patience limit after Stop, not a minute
  // later.
  EXPECT_LT(Clock::now() - Clock::time_point(Clock::duration(stopped.load())),
            std::chrono::milliseconds(testsupport::kPatienceMs));
}

}  // namespace
