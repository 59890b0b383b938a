// Cycle upload end to end: the library against the simulated controller.
#include <atomic>
#include <cmath>
#include <limits>

#include "core/cycle_upload.h"
#include "families.h"
#include "link/conn_table.h"
#include "sim_link.h"

namespace {

using cmdtest::Bytes;
using cmdtest::Eventually;

// Reply data of request 427 for a list of (first, count, flags, width) items.
struct ItemSpec {
  uint16_t first, count;
  uint8_t flags, width;
};
Bytes EnableReply(const std::vector<ItemSpec> &items, uint16_t block_length) {
  Bytes d;
  cmdtest::Le16(d, static_cast<uint16_t>(items.size()));
  cmdtest::Le16(d, block_length);
  for (const ItemSpec &i : items) {
    cmdtest::Le16(d, i.first);
    cmdtest::Le16(d, i.count);
    d.push_back(i.flags);
    d.push_back(i.width);
  }
  return d;
}

class CycleUploadTest : public cmdtest::SimLinkTest {
 protected:
  double Read(int32_t channel, const char *name, int32_t index, int32_t *rc = nullptr) {
    double v = std::nan("");
    const int32_t r = QMC_CycleUpReadBuff(h_, channel, name, index, &v);
    if (rc) *rc = r;
    return v;
  }
  // Answers 427 with a fixed layout and 428 with `block` (channel byte first).
  void FixLayout(Bytes reply, uint32_t status = 0) {
    sim_.SetHandler(427, [reply, status](const qmcsim::CommandRequest &req) {
      qmcsim::CommandReply r;
      if (req.args.size() > 1 && req.args[1] == 0) return r;  // a disable
      r.status = status;
      r.data = reply;
      return r;
    });
  }
  // One element as both read exports give it.
  struct Element {
    const char *name;
    int32_t index;
    double real;
    int32_t integer;
  };
  template <size_t N>
  void ExpectElements(int32_t channel, const Element (&elements)[N]) {
    for (const Element &e : elements) {
      SCOPED_TRACE(std::string(e.name) + "(" + std::to_string(e.index) + ")");
      int32_t rc = -1;
      EXPECT_EQ(Read(channel, e.name, e.index, &rc), e.real);
      EXPECT_EQ(rc, 0);
      int32_t i = 0;
      EXPECT_EQ(QMC_CycleUpReadBuffInt(h_, channel, e.name, e.index, &i), 0);
      EXPECT_EQ(i, e.integer);
    }
  }
  void FixBlock(Bytes block) {
    sim_.SetHandler(428, [block](const qmcsim::CommandRequest &) {
      qmcsim::CommandReply r;
      r.data = block;
      return r;
    });
  }
};

TEST_F(CycleUploadTest, TwoChannelsFollowTheControllersValues) {
  sim_.SetTable(5, 1.5f);
  sim_.SetTable(6, -2.25f);
  sim_.SetVr(3, 42.0f);
  ASSERT_EQ(QMC_CycleUpEnable(h_, 1, 2, "table(5), table(6)"), 0);
  ASSERT_EQ(QMC_CycleUpEnable(h_, 7, 3, "VR(3)"), 0);
  ASSERT_TRUE(Eventually([&] { return QMC_CycleUpGetRecvTimes(h_, 1) > 3 && QMC_CycleUpGetRecvTimes(h_, 7) > 3; }));
  EXPECT_EQ(Read(1, "Table", 5), 1.5);
  EXPECT_EQ(Read(1, "TABLE", 6), -2.25);
  EXPECT_EQ(Read(-1, "vr", 3), 42.0);  // -1: whichever channel has it
  int32_t i = 0;
  EXPECT_EQ(QMC_CycleUpReadBuffInt(h_, 1, "table", 6, &i), 0);
  EXPECT_EQ(i, -2);
  sim_.SetTable(5, 8.0f);
  EXPECT_TRUE(Eventually([&] { return Read(1, "TABLE", 5) == 8.0; }));

  int32_t rc = 0;
  Read(1, "TABLE", 7, &rc);
  EXPECT_EQ(rc, 20039);  // outside the item's range
  Read(1, "VR", 3, &rc);
  EXPECT_EQ(rc, 20039);  // on the other channel
  Read(2, "VR", 3, &rc);
  EXPECT_EQ(rc, 20002);  // no such channel
  EXPECT_EQ(QMC_CycleUpGetRecvTimes(h_, 2), 0);

  // Disable all: no more blocks are taken, reads find no channel.
  ASSERT_EQ(QMC_CycleUpDisable(h_, -1), 0);
  Read(-1, "VR", 3, &rc);
  EXPECT_EQ(rc, 20002);
  EXPECT_EQ(QMC_CycleUpGetRecvTimes(h_, 1), 0);
  EXPECT_EQ(QMC_CycleUpForceOnce(h_, 1), 20002);
}

TEST_F(CycleUploadTest, ChannelsAreReusedByNumberAndLimitedToFour) {
  for (int32_t ch : {10, 11, 12, 13}) ASSERT_EQ(QMC_CycleUpEnable(h_, ch, 0, "VR(0)"), 0) << ch;
  EXPECT_EQ(QMC_CycleUpEnable(h_, 14, 0, "VR(0)"), 20005);
  sim_.SetVr(1, 9.0f);
  ASSERT_EQ(QMC_CycleUpEnable(h_, 12, 0, "VR(1)"), 0);  // same number: new list
  ASSERT_EQ(QMC_CycleUpForceOnce(h_, 12), 0);
  EXPECT_EQ(Read(12, "VR", 1), 9.0);
  EXPECT_EQ(QMC_CycleUpGetRecvTimes(h_, 12), 1);
  ASSERT_EQ(QMC_CycleUpDisable(h_, 10), 0);
  EXPECT_EQ(QMC_CycleUpEnable(h_, 14, 0, "VR(0)"), 0);
  // Numbers that do not fit the channel byte are refused before anything is sent.
  const size_t sent = sim_.CountLog(72, 427);
  EXPECT_EQ(QMC_CycleUpEnable(h_, 256, 0, "VR(0)"), 20002);
  EXPECT_EQ(QMC_CycleUpEnable(h_, -1, 0, "VR(0)"), 20002);
  EXPECT_EQ(QMC_CycleUpDisable(h_, -2), 20002);
  EXPECT_EQ(sim_.CountLog(72, 427), sent);
}

TEST_F(CycleUploadTest, RequestsCarryTheLaidOutBytes) {
  sim_.ClearLog();
  ASSERT_EQ(QMC_CycleUpEnable(h_, 3, 10, "vr(1)"), 0);
  ASSERT_EQ(QMC_CycleUpDisable(h_, -1), 0);
  ASSERT_EQ(QMC_CycleUpDisable(h_, 3), 0);
  ASSERT_EQ(QMC_CycleUpEnable(h_, 3, 0, "VR(1)"), 0);
  ASSERT_EQ(QMC_CycleUpForceOnce(h_, 3), 0);
  auto set = Sent(427), once = Sent(428);
  ASSERT_EQ(set.size(), 4u);
  ASSERT_EQ(once.size(), 1u);
  for (auto *p : {&set[0], &set[1], &set[2], &once[0]}) (*p)[4] = (*p)[5] = 0;  // sequence
  // length 18 = 5 + 13, code 427, channel 3, enable, parameter 10, list and zero.
  EXPECT_EQ(set[0], (Bytes{18, 0, 0xAB, 1, 0, 0, 3, 1, 10, 0, 0, 0, 'v', 'r', '(', '1', ')', 0}));
  EXPECT_EQ(set[1], (Bytes{13, 0, 0xAB, 1, 0, 0, 0xFF, 0, 0, 0, 0, 0, 0}));  // -1 goes as 0xFF
  EXPECT_EQ(set[2], (Bytes{13, 0, 0xAB, 1, 0, 0, 3, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(once[0], (Bytes{7, 0, 0xAC, 1, 0, 0, 3}));
}

TEST_F(CycleUploadTest, RefusesReplyLayoutsThatDoNotFitAndDisablesAgain) {
  struct Case {
    const char *what;
    Bytes reply;
    int32_t rc;
  };
  Bytes short_records = EnableReply({{0, 1, 0x80, 32}, {0, 1, 0x80, 32}}, 8);
  short_records.resize(short_records.size() - 1);
  const Case cases[] = {
      {"count differs", EnableReply({{0, 1, 0x80, 32}}, 4), 20038},
      {"records cut short", short_records, 20100},
      {"no head", Bytes{2}, 20100},
      {"items larger than the block", EnableReply({{0, 2, 0x80, 32}, {0, 1, 0x80, 32}}, 8), 20100},
      {"block larger than a frame", EnableReply({{0, 1, 0x80, 32}, {0, 1, 0x80, 32}}, 2030), 20100},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    FixLayout(c.reply);
    sim_.ClearLog();
    EXPECT_EQ(QMC_CycleUpEnable(h_, 5, 0, "A, B"), c.rc);
    auto set = Sent(427);
    ASSERT_EQ(set.size(), 2u);
    EXPECT_EQ(set[1][6], 5);  // the refused channel is disabled at the controller
    EXPECT_EQ(set[1][7], 0);
    int32_t rc = 0;
    Read(5, "A", 0, &rc);
    EXPECT_EQ(rc, 20002);
  }
  // The largest block a TCP frame carries is accepted; a controller error is passed on.
  FixLayout(EnableReply({{0, 1, 0x80, 32}, {0, 1, 0x80, 32}}, 2029));
  EXPECT_EQ(QMC_CycleUpEnable(h_, 5, 0, "A, B"), 0);
  FixLayout({}, 2033);
  EXPECT_EQ(QMC_CycleUpEnable(h_, 5, 0, "A"), 2033);
  int32_t rc = 0;
  Read(5, "A", 0, &rc);
  EXPECT_EQ(rc, 20002);  // the failed re-enable left the channel unused
}

TEST_F(CycleUploadTest, RefusesListsBeforeSending) {
  std::string items33, long_list(2026, 'A');
  for (int i = 0; i < 33; ++i) items33 += "V,";
  sim_.ClearLog();
  EXPECT_EQ(QMC_CycleUpEnable(h_, 1, 0, items33.c_str()), 20037);
  EXPECT_EQ(QMC_CycleUpEnable(h_, 1, 0, long_list.c_str()), 20035);
  EXPECT_EQ(QMC_CycleUpEnable(h_, 1, 0, "A(2"), 3203);
  EXPECT_EQ(QMC_CycleUpEnable(h_, 1, 0, nullptr), 3206);
  EXPECT_EQ(sim_.CountLog(72, 427), 0u);
  FixLayout(EnableReply({}, 0));
  EXPECT_EQ(QMC_CycleUpEnable(h_, 1, 0, ""), 0);  // an empty list, if the controller takes it
  int32_t rc = 0;
  Read(1, "A", 0, &rc);
  EXPECT_EQ(rc, 20039);
}

TEST_F(CycleUploadTest, ConvertsEveryElementType) {
  // Items: double, float, i32, u16, i8, i64, u64, 10 bits, float at index 70000.
  FixLayout(EnableReply({{0, 1, 0x80, 64},
                         {2, 3, 0x80, 32},
                         {0, 1, 0x00, 32},
                         {0, 1, 0x40, 16},
                         {0, 1, 0x00, 8},
                         {0, 1, 0x00, 64},
                         {0, 1, 0x40, 64},
                         {0, 10, 0x00, 1},
                         {70000 & 0xFFFF, 1, 0x80, 32}},
                        8 + 12 + 4 + 2 + 1 + 8 + 8 + 2 + 4));
  Bytes block{9};
  cmdtest::Raw(block, -1.25);
  cmdtest::Raw(block, 3e9f);
  cmdtest::Raw(block, -3e9f);
  cmdtest::Raw(block, std::numeric_limits<float>::quiet_NaN());
  cmdtest::Raw(block, int32_t{-7});
  cmdtest::Raw(block, uint16_t{65535});
  cmdtest::Raw(block, int8_t{-128});
  cmdtest::Raw(block, int64_t{-(int64_t{1} << 40) - 3});
  cmdtest::Raw(block, uint64_t{0xFFFFFFFF00000005ull});
  block.push_back(0x05);  // bits 0 and 2
  block.push_back(0x02);  // bit 9
  cmdtest::Raw(block, 6.5f);
  FixBlock(block);
  ASSERT_EQ(QMC_CycleUpEnable(h_, 9, 0, "D, F(2), I, U, C, L, Q, B, G(70000)"), 0);
  ASSERT_EQ(QMC_CycleUpForceOnce(h_, 9), 0);

  const Element cases[] = {
      {"d", 0, -1.25, -1},
      {"f", 2, 3e9, INT32_MAX},  // clamped, not undefined
      {"f", 3, -3e9, INT32_MIN},
      {"i", 0, -7, -7},
      {"u", 0, 65535, 65535},
      {"c", 0, -128, -128},
      {"l", 0, -1099511627779.0, -3},  // low 32 bits
      {"q", 0, 18446744069414584325.0, 5},
      {"b", 0, 1, 1},
      {"b", 1, 0, 0},
      {"b", 2, 1, 1},
      {"b", 9, 1, 1},
      {"g", 70000, 6.5, 6},  // an index past 16 bits keeps the caller's value
  };
  ExpectElements(9, cases);
  int32_t i = 99;
  EXPECT_EQ(QMC_CycleUpReadBuffInt(h_, 9, "F", 4, &i), 0);
  EXPECT_EQ(i, 0);  // NaN
  EXPECT_EQ(QMC_CycleUpReadBuffInt(h_, 9, "B", 10, &i), 20039);
  EXPECT_EQ(QMC_CycleUpReadBuff(h_, 9, nullptr, 0, nullptr), 20002);
}

// The controller's own layouts, end to end: a list continued over lines
// with "_", items of every element type and of several elements, each read
// back through both read exports.
TEST_F(CycleUploadTest, EveryItemTypeTheControllerServesReadsBack) {
  const std::pair<size_t, float> table[] = {{10, -2.75f}, {11, 300.5f}, {12, -2.75f}, {13, -1},     {14, -300},
                                            {15, -1},     {16, -70000}, {17, -1},     {18, -3e9f}, {19, 5e9f},
                                            {20, 1},      {21, 0},      {22, -1},     {23, 0},     {24, 2},
                                            {25, 1.5f}};
  for (const auto &[i, v] : table) sim_.SetTable(i, v);
  sim_.families().batch().SetGlobal("SPEED", 0.1);
  sim_.FreezeTime(2.5);
  ASSERT_EQ(QMC_CycleUpEnable(h_, 4, 0,
                              "TABLE(10,2,f64), TABLE(12,i8) _\r\n"
                              "  TABLE(13, u8), TABLE(14,i16),_\n"
                              "TABLE(15,u16) TABLE(16,i32) TABLE(17,u32) TABLE(18,i64) TABLE(19,u64) _\n"
                              "TABLE(20,5,bit), table(25), speed, DPOS(0,4)"),
            0);
  ASSERT_EQ(QMC_CycleUpForceOnce(h_, 4), 0);
  const Element cases[] = {
      {"TABLE", 10, -2.75, -2},
      {"TABLE", 11, 300.5, 300},
      {"TABLE", 12, -2, -2},
      {"TABLE", 13, 255, 255},
      {"TABLE", 14, -300, -300},
      {"TABLE", 15, 65535, 65535},
      {"TABLE", 16, -70000, -70000},
      {"TABLE", 17, 4294967295.0, -1},  // the low 32 bits
      {"TABLE", 18, -3e9, 1294967296},
      {"TABLE", 19, 5e9, 705032704},
      {"TABLE", 20, 1, 1},
      {"TABLE", 21, 0, 0},
      {"TABLE", 22, 1, 1},
      {"TABLE", 23, 0, 0},
      {"TABLE", 24, 1, 1},
      {"TABLE", 25, 1.5, 1},
      {"speed", 0, 0.1, 0},  // a global travels as a double: 0.1 exactly
  };
  ExpectElements(4, cases);
  for (int32_t axis = 0; axis < 4; ++axis) EXPECT_EQ(Read(4, "dpos", axis), static_cast<float>(sim_.Dpos(axis)));
  int32_t rc = 0;
  Read(4, "DPOS", 4, &rc);
  EXPECT_EQ(rc, 20039);  // past the item's four elements
  Read(4, "TABLE", 26, &rc);
  EXPECT_EQ(rc, 20039);
  // A list the controller cannot read is its error, not the library's.
  EXPECT_EQ(QMC_CycleUpEnable(h_, 4, 0, "TABLE(0,2,f16)"), 2060);
}

// Blocks pushed at a steady rate while four threads read: every element is
// written as one value k in both halves of a 64-bit integer, so a torn copy
// shows as two different halves; every distinct push is counted once.
TEST_F(CycleUploadTest, ReadersNeverSeeTornBlocksAndNoPushIsLost) {
  constexpr int kItems = 8;
  std::vector<ItemSpec> layout(kItems, ItemSpec{0, 1, 0x00, 64});
  FixLayout(EnableReply(layout, kItems * 8));
  std::string list;
  for (int i = 0; i < kItems; ++i) list += "V" + std::to_string(i) + ",";
  ASSERT_EQ(QMC_CycleUpEnable(h_, 2, 0, list.c_str()), 0);
  auto session = Session();
  ASSERT_TRUE(session);

  std::atomic<bool> stop{false};
  std::atomic<int> torn{0}, reads{0};
  std::vector<std::thread> readers;
  for (int t = 0; t < 4; ++t) {
    readers.emplace_back([&, t] {
      const std::string name = "v" + std::to_string(t * 2);
      while (!stop.load()) {
        double v = 0;
        if (QMC_CycleUpReadBuff(h_, 2, name.c_str(), 0, &v) != 0) ++torn;
        const auto x = static_cast<uint64_t>(v);
        if ((x >> 32) != (x & 0xFFFFFFFFu)) ++torn;
        ++reads;
      }
    });
  }
  constexpr int kPushes = 400;
  uint16_t seq = 1000;
  for (int k = 1; k <= kPushes; ++k) {
    Bytes block{2};
    for (int i = 0; i < kItems; ++i) cmdtest::Raw(block, (uint64_t{static_cast<uint32_t>(k)} << 32) | static_cast<uint32_t>(k));
    session->PushWithSequence(399, ++seq, 0, block);
    if (k % 50 == 0) {
      session->PushWithSequence(399, seq, 0, block);  // repeated sequence: dropped
      Bytes wrong = block;
      wrong.push_back(0);
      session->PushWithSequence(399, ++seq, 0, wrong);  // wrong length: dropped
      session->PushWithSequence(399, ++seq, 0, Bytes{3});  // another channel: dropped
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  EXPECT_TRUE(Eventually([&] { return QMC_CycleUpGetRecvTimes(h_, 2) >= kPushes; }));
  stop.store(true);
  for (auto &t : readers) t.join();
  EXPECT_EQ(QMC_CycleUpGetRecvTimes(h_, 2), kPushes);
  EXPECT_EQ(torn.load(), 0);
  EXPECT_GT(reads.load(), 0);
  double last = 0;
  ASSERT_EQ(QMC_CycleUpReadBuff(h_, 2, "V7", 0, &last), 0);
  EXPECT_EQ(static_cast<uint64_t>(last), (uint64_t{kPushes} << 32) | kPushes);
}

TEST_F(CycleUploadTest, ClosedLinkAnswers20009) {
  ASSERT_EQ(QMC_CycleUpEnable(h_, 1, 0, "VR(0)"), 0);
  cmdtest::CloseLink(h_);
  double v = 0;
  int32_t i = 0;
  EXPECT_EQ(QMC_CycleUpReadBuff(h_, 1, "VR", 0, &v), 20009);
  EXPECT_EQ(QMC_CycleUpReadBuffInt(h_, 1, "VR", 0, &i), 20009);
  EXPECT_EQ(QMC_CycleUpReadBuff(h_, 1, "VR", 0, nullptr), 20009);  // the handle is judged first
  EXPECT_EQ(QMC_CycleUpReadBuffInt(h_, 1, "VR", 0, nullptr), 20009);
  EXPECT_EQ(QMC_CycleUpGetRecvTimes(h_, 1), 20009);
  EXPECT_EQ(QMC_CycleUpEnable(h_, 1, 0, "VR(0)"), 20009);
  EXPECT_EQ(QMC_CycleUpDisable(h_, -1), 20009);
  EXPECT_EQ(QMC_CycleUpForceOnce(h_, -1), 20009);
}

// A link's channels are its own: the next link in its slot of the table
// (once the record is freed) finds none in use and none of its values,
// and the old handle stays refused.
TEST_F(CycleUploadTest, ChannelsStayWithTheLinkThatEnabledThem) {
  sim_.SetVr(0, 6.5f);
  ASSERT_EQ(QMC_CycleUpEnable(h_, 1, 0, "VR(0)"), 0);
  ASSERT_EQ(QMC_CycleUpForceOnce(h_, 1), 0);
  ASSERT_EQ(Read(1, "VR", 0), 6.5);
  quelvo::ConnRecord *old = quelvo::Conn_Use(h_).get();
  const uint32_t slot = old->slot;
  const QMC_HANDLE first = h_;
  cmdtest::CloseLink(first);
  quelvo::Conn_Free(old);
  h_ = cmdtest::OpenLink(server_.Port());
  ASSERT_NE(h_, nullptr);
  ASSERT_EQ(quelvo::Conn_UseOpen(h_)->slot, slot);  // what this test is about
  int32_t rc = 0;
  Read(1, "VR", 0, &rc);
  EXPECT_EQ(rc, 20002);
  EXPECT_EQ(QMC_CycleUpGetRecvTimes(h_, 1), 0);
  EXPECT_EQ(QMC_CycleUpForceOnce(h_, 1), 20002);
  double v = 0;
  EXPECT_EQ(QMC_CycleUpReadBuff(first, 1, "VR", 0, &v), 20009);
  ASSERT_EQ(QMC_CycleUpEnable(h_, 2, 0, "VR(0)"), 0);
  EXPECT_EQ(QMC_CycleUpReadBuff(first, 2, "VR", 0, &v), 20009);
  EXPECT_EQ(Read(2, "VR", 0, &rc), 0.0);  // nothing received yet: zeros
  EXPECT_EQ(rc, 0);
}

}  // namespace

namespace {

// Blocks stored while four threads read: none is lost and no value read is
// a mix of two blocks (the 64-bit values straddle the block's words).
TEST_F(CycleUploadTest, ReadersNeverSeeATornValueAndNoBlockIsLost) {
  FixLayout(EnableReply({{0, 1, 0x80, 32}, {0, 3, 0x80, 64}}, 28));
  ASSERT_EQ(QMC_CycleUpEnable(h_, 2, 0, "A, B"), 0);
  quelvo::ConnRef rec = quelvo::Conn_UseOpen(h_);
  ASSERT_TRUE(rec);
  constexpr int kBlocks = 20000;
  std::atomic<bool> done{false};
  std::atomic<int> bad{0};
  std::atomic<long> reads{0};
  std::vector<std::thread> readers;
  for (int t = 0; t < 4; ++t) {
    readers.emplace_back([&, t] {
      for (int n = 0; !done; ++n) {
        double v = -1;
        if (QMC_CycleUpReadBuff(h_, 2, "B", (t + n) % 3, &v) != 0) continue;
        bad += !(v == std::floor(v) && v >= 0 && v <= kBlocks);
        ++reads;
      }
    });
  }
  Bytes packet;
  auto store = [&](int k) {
    packet.clear();
    cmdtest::Le16(packet, 11 + 28);
    cmdtest::Le16(packet, 399);
    cmdtest::Le16(packet, static_cast<uint16_t>(k));
    packet.insert(packet.end(), {0, 0, 0, 0, 2});
    const float a = static_cast<float>(k);
    const double b = k;
    packet.insert(packet.end(), reinterpret_cast<const uint8_t *>(&a), reinterpret_cast<const uint8_t *>(&a) + 4);
    for (int i = 0; i < 3; ++i)
      packet.insert(packet.end(), reinterpret_cast<const uint8_t *>(&b), reinterpret_cast<const uint8_t *>(&b) + 8);
    quelvo::CycleUp_OnBlock(*rec, packet.data(), static_cast<uint32_t>(packet.size()));
  };
  // The rest is stored once the readers are reading, so reads overlap the
  // stores even when the machine schedules the readers late.
  store(1);
  EXPECT_TRUE(Eventually([&] { return reads.load() >= 4; }));
  for (int k = 2; k <= kBlocks; ++k) {
    if (k % 1000 == 0) std::this_thread::yield();
    store(k);
  }
  done = true;
  for (std::thread &t : readers) t.join();
  EXPECT_EQ(bad.load(), 0);
  EXPECT_GT(reads.load(), 0);
  EXPECT_EQ(QMC_CycleUpGetRecvTimes(h_, 2), kBlocks);
  EXPECT_EQ(Read(2, "B", 1), kBlocks);
}

}  // namespace
