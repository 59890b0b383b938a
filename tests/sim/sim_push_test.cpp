// Pushed data: periodic 400 packets after IFAUTOUP_PORT=1 and cycle-upload
// blocks (399) with their subscription (427) and forced read (428).
#include <gtest/gtest.h>

#include "families.h"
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

// The item list as the controller reads it: each list gets its status and,
// when taken, the reply's count, block length and item records.
TEST(SimPush, CycleListsReadAsTheControllerDoes) {
  Controller ctl;
  ctl.families().batch().SetGlobal("SPEED", 0.1);
  Peer p(ctl);
  std::string items33, long_name = "A" + std::string(47, 'B');
  for (int i = 0; i < 33; ++i) items33 += "TABLE(" + std::to_string(i) + ") ";
  struct Case {
    std::string list;
    uint32_t status;
    Bytes reply;
  };
  const Case cases[] = {
      {"TABLE(0,2)", 0, {1, 0, 8, 0, 0, 0, 2, 0, 0x80, 32}},
      {"table ( 1 , 3 , u8 )", 0, {1, 0, 3, 0, 1, 0, 3, 0, 0x40, 8}},
      {"TABLE(2.9,i16)", 0, {1, 0, 2, 0, 2, 0, 1, 0, 0x00, 16}},
      {"TABLE(0,12,bit)", 0, {1, 0, 2, 0, 0, 0, 12, 0, 0x00, 1}},
      {"speed", 0, {1, 0, 8, 0, 0, 0, 1, 0, 0x80, 64}},  // a named global
      {"TABLE(4) _\r\n  VR(5,u64),_\n_NAME_", 2033, {}},  // continued lines; _NAME_ is a name
      {"TABLE(4) _\r\n  VR(5,u64),_\nTABLE(6,i64),", 0,
       {3, 0, 20, 0, 4, 0, 1, 0, 0x80, 32, 5, 0, 1, 0, 0x40, 64, 6, 0, 1, 0, 0x00, 64}},
      {"TABLE(0)\nTABLE(1)", qmcsim::kStatusSyntax, {}},  // a line feed without "_"
      {"TABLE(0),,TABLE(1)", qmcsim::kStatusSyntax, {}},
      {",TABLE(1)", qmcsim::kStatusSyntax, {}},
      {"TABLE(0,0)", qmcsim::kStatusSyntax, {}},
      {"TABLE(0,2,f16)", qmcsim::kStatusSyntax, {}},
      {"TABLE(0,u8,2)", qmcsim::kStatusSyntax, {}},
      {"TABLE(0,1,2,3)", qmcsim::kStatusSyntax, {}},
      {"TABLE(x)", qmcsim::kStatusSyntax, {}},
      {long_name, qmcsim::kStatusSyntax, {}},
      {"TABLE(-1)", qmcsim::kStatusIndexOver, {}},
      {"TABLE(63999,2)", qmcsim::kStatusIndexOver, {}},
      {"TABLE(0,507)", 0, {1, 0, 0xEC, 7, 0, 0, 0xFB, 1, 0x80, 32}},  // 2028 bytes: a frame's worth
      {"TABLE(0,508)", qmcsim::kStatusParamOverMax, {}},
      {items33, qmcsim::kStatusParamOverMax, {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.list);
    auto r = p.Ask(427, Enable(1, 0, c.list));
    EXPECT_EQ(r.status, c.status);
    if (c.status == 0) {
      EXPECT_EQ(r.data, c.reply);
    }
  }
}

// Every element type in one block, as hand-computed little-endian bytes.
TEST(SimPush, CycleBlocksCarryEveryElementType) {
  Controller ctl;
  const float table[] = {-2.75f, 300, 0, 1, -1};
  for (size_t i = 0; i < 5; ++i) ctl.SetTable(i, table[i]);
  Peer p(ctl);
  ASSERT_EQ(p.Ask(427, Enable(3, 0,
                             "TABLE(0,2,f64) TABLE(0,i8) TABLE(4,u8) TABLE(1,i16) TABLE(4,u16) TABLE(4,i32) "
                             "TABLE(4,u32) TABLE(4,i64) TABLE(0,5,bit) TABLE(1,u64) TABLE(4)"))
                .status,
            0u);
  auto block = p.Ask(428, {3});
  ASSERT_EQ(block.status, 0u);
  const Bytes expected = {
      3,                                                                       // channel
      0, 0, 0, 0, 0, 0, 0x06, 0xC0, 0, 0, 0, 0, 0, 0xC0, 0x72, 0x40,           // -2.75, 300 as doubles
      0xFE,                                                                    // -2.75 as i8: -2
      0xFF,                                                                    // -1 as u8
      0x2C, 0x01,                                                              // 300 as i16
      0xFF, 0xFF,                                                              // -1 as u16
      0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,                          // -1 as i32, u32
      0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,                          // -1 as i64
      0x1B,                                                                    // bits of -2.75, 300, 0, 1, -1
      0x2C, 0x01, 0, 0, 0, 0, 0, 0,                                            // 300 as u64
      0x00, 0x00, 0x80, 0xBF,                                                  // -1 as f32
  };
  EXPECT_EQ(block.data, expected);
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
