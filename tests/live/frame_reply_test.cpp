// The "?*FRAME" reply scanner and the C-locale number readers it relies on.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "frame_reply.h"
#include "number_text.h"

namespace orvanta::live {
namespace {

// One connection the scan should report: reframe is set for CONNREFRAME entries; axes is the count
// of joint values, taken from BASE for CONNFRAME and from the entry's trailing values for
// CONNREFRAME; base is the latest BASE text behind " - ", or empty when none was read.
struct Expected {
  bool reframe;
  int32_t frame, table, axes;
  std::string base;
  AxisList joint, world;
};

// A reply text and the connections it must yield, in order; an empty found list means the scan
// reports nothing.
struct ReplyCase {
  const char *name;
  std::string reply;
  std::vector<Expected> found;
};

// Fills unused slots of a six-slot axis list, the same -1 that StateStorage uses for an unset
// axis.
constexpr int N = -1;

// BASE text carries over to a later connection, but its joints do not (CONNFRAME(1,300) gets axes
// 0). A lowercase "base" is not read, so the first connection there has no base text.
// CONNFRAME(2), lacking a table number, is dropped.
const ReplyCase kReplies[] = {
    {"Connframe: BASE lists the joints, the entry the virtual axes",
     "BASE(0,1,2,3)\r\nCONNFRAME(1,100,6,7,8)\r\n",
     {{false, 1, 100, 4, " - BASE(0,1,2,3)\r\n", {0, 1, 2, 3, N, N}, {6, 7, 8, N, N, N}}}},
    {"Connreframe: BASE lists the virtual axes, the entry the joints",
     "BASE(6,7,8)\nCONNREFRAME(13,200,0,1,2)\n",
     {{true, 13, 200, 3, " - BASE(6,7,8)\n", {0, 1, 2, N, N, N}, {6, 7, 8, N, N, N}}}},
    {"Two robots on two groups, unknown FRAME numbers kept for the table to judge",
     "BASE(0,1,2,3)\nCONNFRAME(1,100)\nBASE(4,5,6)\nCONNFRAME(999,140,9)\n",
     {{false, 1, 100, 4, " - BASE(0,1,2,3)\n", {0, 1, 2, 3, N, N}, kNoAxes},
      {false, 999, 140, 3, " - BASE(4,5,6)\n", {4, 5, 6, N, N, N}, {9, N, N, N, N, N}}}},
    {"A connection without a BASE of its own has no joints",
     "BASE(0,1,2,3)\nCONNFRAME(1,100)\nCONNFRAME(1,300)\n",
     {{false, 1, 100, 4, " - BASE(0,1,2,3)\n", {0, 1, 2, 3, N, N}, kNoAxes},
      {false, 1, 300, 0, " - BASE(0,1,2,3)\n", kNoAxes, kNoAxes}}},
    {"Blanks before keywords and values",
     " BASE(0, 1, 2)\n  CONNFRAME( 1, 100, 6)\n",
     {{false, 1, 100, 3, " - BASE(0, 1, 2)\n", {0, 1, 2, N, N, N}, {6, N, N, N, N, N}}}},
    {"A BASE line without a line break runs on into the connection",
     "BASE(0,1) CONNFRAME(1,100)",
     {{false, 1, 100, 2, " - BASE(0,1) CONNFRAME(1,100)", {0, 1, N, N, N, N}, kNoAxes}}},
    {"More than six values: six kept, the true count reported",
     "BASE(0,1,2,3,4,5,6)\nCONNFRAME(6,100,10,11,12,13,14,15,16)\n"
     "BASE(20)\nCONNREFRAME(6,300,0,1,2,3,4,5,6)\n",
     {{false, 6, 100, 7, " - BASE(0,1,2,3,4,5,6)\n", {0, 1, 2, 3, 4, 5}, {10, 11, 12, 13, 14, 15}},
      {true, 6, 300, 7, " - BASE(20)\n", {0, 1, 2, 3, 4, 5}, {20, N, N, N, N, N}}}},
    {"Keywords are case-sensitive, empty lists list nothing, short entries are dropped",
     "base(0,1)\nCONNFRAME(1,100)\nBASE()\nCONNREFRAME(5,7,0,1)\nCONNFRAME(2)\n",
     {{false, 1, 100, 0, "", kNoAxes, kNoAxes}, {true, 5, 7, 2, " - BASE()\n", {0, 1, N, N, N, N}, kNoAxes}}},
    {"A zero byte ends the reply", std::string("BASE(0,1)\n\0CONNFRAME(1,100)\n", 28), {}},
    {"Nothing", "", {}},
};

// Each reply is copied into a zero-filled 10240-byte buffer, so the padding ends it and the scan
// is given the whole buffer size, not the reply length.
TEST(FrameReplyScan, ReadsEveryConnectionOfTheReply) {
  for (const ReplyCase &c : kReplies) {
    SCOPED_TRACE(c.name);
    std::vector<char> buffer(10240, 0);
    std::memcpy(buffer.data(), c.reply.data(), c.reply.size());
    // Passing buffer.size() tests that the scan stops at the first zero byte rather than at the
    // size; the embedded-zero case relies on this.
    const auto found = ScanFrameReply(buffer.data(), buffer.size());
    ASSERT_EQ(found.size(), c.found.size());
    for (size_t i = 0; i < found.size(); ++i) {
      const Expected &e = c.found[i];
      EXPECT_EQ(found[i].reframe, e.reframe) << i;
      EXPECT_EQ(found[i].frame, e.frame) << i;
      EXPECT_EQ(found[i].paramTable, e.table) << i;
      EXPECT_EQ(found[i].axes, e.axes) << i;
      EXPECT_EQ(found[i].baseText, e.base) << i;
      EXPECT_EQ(found[i].joint, e.joint) << i;
      EXPECT_EQ(found[i].world, e.world) << i;
    }
  }
}

// The buffer is exactly as long as the reply and has no terminator: the
// scan must stay inside it (AddressSanitizer watches the heap block's end).
TEST(FrameReplyScan, StaysInsideABufferTheReplyFills) {
  // The copy holds exactly the reply's bytes with no zero after them, so any read past the last
  // character leaves the heap block.
  auto scan = [](const std::string &reply) {
    std::vector<char> exact(reply.begin(), reply.end());
    return ScanFrameReply(exact.data(), exact.size());
  };
  // The last entry has no line break yet is still read: its closing parenthesis is enough to end
  // it.
  const auto whole = scan("BASE(0,1,2,3)\nCONNFRAME(1,100,6)");
  ASSERT_EQ(whole.size(), 1u);
  EXPECT_EQ(whole[0].world[0], 6);
  // Here the closing parenthesis is missing at the buffer's end, so the unfinished entry is
  // dropped instead of read on.
  EXPECT_TRUE(scan("BASE(0,1,2,3)\nCONNFRAME(1,100,6").empty());
  // A null buffer yields nothing whatever size comes with it.
  EXPECT_TRUE(ScanFrameReply(nullptr, 10).empty());
}

TEST(NumberText, ReadsLikeTheCLibraryWithoutItsLocaleOrOverflow) {
  // Leading blanks and a sign are read, digits stop at the first other character, no digits give
  // 0, and out-of-range values clamp: "99999999999" gives INT_MAX, "-99999999999" gives INT_MIN.
  const std::pair<const char *, int32_t> ints[] = {
      {"12", 12}, {" -3x", -3}, {"+7", 7}, {"", 0}, {"abc", 0},
      {"99999999999", INT_MAX}, {"-99999999999", INT_MIN}, {"-2147483648", INT_MIN}};
  for (auto [text, value] : ints) EXPECT_EQ(ReadInt(text), value) << text;

  // The decimal point is always '.', so "1,5" reads as 1. Anything that is not a finite number
  // gives 0: "+-1", the overflowing "1e999", "nan" and "inf".
  const std::pair<const char *, double> numbers[] = {
      {"1.5", 1.5}, {" -2.25\r\n", -2.25}, {"+3", 3}, {"90", 90}, {"1,5", 1},
      {"abc", 0}, {"", 0}, {"+-1", 0}, {"1e999", 0}, {"nan", 0}, {"inf", 0}};
  for (auto [text, value] : numbers) EXPECT_EQ(ReadNumber(text), value) << text;

  // Three decimals with rounding: -1234.5678 gives "-1234.568". A huge value is written out in
  // full rather than in exponent form, so 1e30 begins "1000".
  EXPECT_EQ(Fixed3(45), "45.000");
  EXPECT_EQ(Fixed3(-1234.5678), "-1234.568");
  EXPECT_EQ(Fixed3(1e30).substr(0, 4), "1000");
}

}  // namespace
}  // namespace orvanta::live
