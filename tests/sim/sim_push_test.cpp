// Pushed data: periodic 400 packets after IFAUTOUP_PORT=1 and cycle-upload
// blocks (399) with their subscription (427) and forced read (428).
#include <gtest/gtest.h>

#include "peer.h"

namespace {

using qmcsim::Controller;
using simtest::Bytes;
using simtest::Peer;
using Clock = std::chrono::steady_clock;

Bytes Enable(uint8_t channel, int32_t period, const std::string &items) {
  Bytes a{channel, 1};
  for (int i = 0; i < 4; ++i) a.push_back(static_cast<uint8_t>(period >> (8 * i)));
  Bytes t = simtest::Text(items);
  a.insert(a.end(), t.begin(), t.end());
  return a;
}

TEST(SimPush, CycleUploadSubscribeForceAndPush) {
  Controller ctl;
  ctl.SetTable(7, 1.5f);
  ctl.SetVr(3, -2.0f);
  Peer p(ctl);
  auto r = p.Ask(427, Enable(2, 0, "table(7), VR(3)"));
  ASSERT_EQ(r.status, 0u);
  // Accepted items, block length, then per item: first index, count, type flags, width.
  EXPECT_EQ(r.data, (Bytes{2, 0, 8, 0, 7, 0, 1, 0, 0x80, 32, 3, 0, 1, 0, 0x80, 32}));

  auto block = p.Ask(428, {2});
  ASSERT_EQ(block.status, 0u);
  ASSERT_EQ(block.data.size(), 9u);
  EXPECT_EQ(block.data[0], 2);  // channel
  EXPECT_EQ(simtest::AsFloat(&block.data[1]), 1.5f);
  EXPECT_EQ(simtest::AsFloat(&block.data[5]), -2.0f);
  EXPECT_EQ(p.Ask(428, {3}).status, qmcsim::kStatusParamRange);  // not subscribed

  // Period 0: nothing pushed on ticks. Period 10 ms: one block per tick due.
  auto now = Clock::now();
  p.session->Tick(now + std::chrono::seconds(1));
  EXPECT_TRUE(p.Take().empty());
  ASSERT_EQ(p.Ask(427, Enable(2, 10, "TABLE(7)")).status, 0u);  // same number: the channel is reused
  p.session->Tick(now + std::chrono::milliseconds(5));
  EXPECT_TRUE(p.Take().empty());
  p.session->Tick(Clock::now() + std::chrono::milliseconds(20));
  auto pushes = simtest::ParseTcp(p.Take());
  ASSERT_EQ(pushes.size(), 1u);
  EXPECT_EQ(pushes[0].function, 73);
  EXPECT_EQ(pushes[0].code, 399);
  EXPECT_EQ(pushes[0].data, (Bytes{2, 0x00, 0x00, 0xC0, 0x3F}));

  // Four channels at most; an unknown name or a bad list is refused.
  for (uint8_t ch : {5, 6, 7}) EXPECT_EQ(p.Ask(427, Enable(ch, 0, "DPOS(0)")).status, 0u);
  EXPECT_EQ(p.Ask(427, Enable(8, 0, "DPOS(0)")).status, qmcsim::kStatusParamOverMax);
  EXPECT_EQ(p.Ask(427, Enable(5, 0, "NOSUCH(1)")).status, qmcsim::kStatusUnknownName);
  EXPECT_EQ(p.Ask(427, Enable(5, 0, "DPOS(1")).status, qmcsim::kStatusSyntax);
  EXPECT_EQ(p.Ask(427, Enable(5, 0, "DPOS(99)")).status, qmcsim::kStatusIndexOver);
  // Disable all: no more blocks.
  EXPECT_EQ(p.Ask(427, {0xFF, 0, 0, 0, 0, 0, 0}).status, 0u);
  EXPECT_EQ(p.Ask(428, {2}).status, qmcsim::kStatusParamRange);
  EXPECT_EQ(p.Ask(427, Enable(8, 0, "DPOS(0)")).status, 0u);  // a channel is free again
}

TEST(SimPush, PeriodicAutoUpload) {
  qmcsim::Config cfg;
  cfg.autoup_period_ms = 100;
  Controller ctl(cfg);
  Peer p(ctl);
  auto now = Clock::now();
  p.session->Tick(now);
  EXPECT_TRUE(p.Take().empty());  // not asked for
  p.Direct("IFAUTOUP_PORT=1");
  p.session->Tick(now);
  p.session->Tick(now + std::chrono::milliseconds(50));
  p.session->Tick(now + std::chrono::milliseconds(100));
  auto r = simtest::ParseTcp(p.Take());
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].code, 400);
  EXPECT_EQ(r[0].status, 1u);
  EXPECT_EQ(r[0].text(), "AUTOUP 1");
  EXPECT_EQ(r[1].status, 2u);
  EXPECT_EQ(r[1].seq, r[0].seq + 1);
  p.Direct("IFAUTOUP_PORT=0");
  p.session->Tick(now + std::chrono::seconds(1));
  EXPECT_TRUE(p.Take().empty());
}

}  // namespace
