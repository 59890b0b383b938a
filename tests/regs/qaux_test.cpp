// The auxiliary library against the simulated controller over loopback TCP.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "qaux.h"
#include "sim_link.h"

namespace {

using testsupport::SimTcpLink;

// Reinterprets raw bits as a float without conversion, so any pattern, NaN payloads included,
// reaches the simulator unchanged.
float FloatOf(uint32_t b) {
  float f;
  std::memcpy(&f, &b, 4);
  return f;
}

TEST(QAuxTable, Reads32FloatsBitForBit) {
  SimTcpLink link;
  uint32_t bits[32];
  for (uint32_t i = 0; i < 32; ++i) {
    // Sign, exponent and mantissa patterns of every kind: zeros, subnormals,
    // infinities, NaNs with payloads, ordinary values.
    const uint32_t kinds[8] = {0x00000000, 0x80000001, 0x7F800000, 0x7FC0BEEF,
                               0xFFA00001, 0x3F800000, 0xC1200000, 0x007FFFFF};
    // XOR with i << 4 makes all 32 patterns distinct; for i = 9 it gives kinds[1] ^ 0x90 =
    // 0x80000091.
    bits[i] = kinds[i % 8] ^ (i << 4);
    link.sim().SetTable(200 + i, FloatOf(bits[i]));
  }
  float got[33];
  // got has one spare entry filled with 0x5A bytes, and it must stay so, which proves exactly 32
  // floats were written.
  std::memset(got, 0x5A, sizeof got);
  ASSERT_EQ(QAux_Direct_GetTable(link.handle(), 200, 32, got), 0);
  for (int i = 0; i < 32; ++i) {
    uint32_t b;
    std::memcpy(&b, &got[i], 4);
    EXPECT_EQ(b, bits[i]) << i;
  }
  uint32_t tail;
  std::memcpy(&tail, &got[32], 4);
  EXPECT_EQ(tail, 0x5A5A5A5Au);
  // All 32 floats go out as a single request (function 72, code 145).
  EXPECT_EQ(link.sim().CountLog(72, 145), 1u);
}

TEST(QAuxTable, LongReadsGoInPiecesAndFailuresWriteNothing) {
  SimTcpLink link;
  for (int i = 0; i < 100; ++i) link.sim().SetTable(static_cast<size_t>(1000 + i), static_cast<float>(i));
  // Prefilled with -1 so that any entry the read skipped would show.
  std::vector<float> v(100, -1.0f);
  ASSERT_EQ(QAux_Direct_GetTable(link.handle(), 1000, 100, v.data()), 0);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(v[static_cast<size_t>(i)], static_cast<float>(i));
  EXPECT_EQ(link.sim().CountLog(72, 145), 3u);  // 48 + 48 + 4

  // Every refused call below writes into this vector, and the final loop proves none of them
  // touched it, not even the one whose first pieces could be read.
  std::vector<float> untouched(100, -1.0f);
  // The last piece runs past the end of TABLE memory (64000 entries).
  EXPECT_EQ(QAux_Direct_GetTable(link.handle(), 63950, 100, untouched.data()), qmcsim::kStatusIndexOver);
  // A start at or above 0x80000000 is refused rather than taken as negative, and 0x7FFFFFFF plus 2
  // entries would pass the top of a signed 32-bit index; both give 20002.
  EXPECT_EQ(QAux_Direct_GetTable(link.handle(), 0x80000000u, 1, untouched.data()), 20002);
  EXPECT_EQ(QAux_Direct_GetTable(link.handle(), 0x7FFFFFFFu, 2, untouched.data()), 20002);
  EXPECT_EQ(QAux_Direct_GetTable(link.handle(), 0, 1, nullptr), 20002);
  // A count beyond what TABLE memory can be is refused before anything is
  // allocated or asked.
  EXPECT_EQ(QAux_Direct_GetTable(link.handle(), 0, 0x7FFFFFFFu, untouched.data()), 20002);
  EXPECT_EQ(QAux_Direct_GetTable(link.handle(), 0, QAUX_TABLE_MAX + 1, untouched.data()), 20002);
  // With a null handle the result is 20009, not the argument code.
  EXPECT_EQ(QAux_Direct_GetTable(nullptr, 0, 32, untouched.data()), 20009);
  for (float f : untouched) EXPECT_EQ(f, -1.0f);
}

TEST(QAuxText, CommandTextsReachTheInterpreter) {
  SimTcpLink link;
  link.sim().SetTable(3, 2.5f);
  link.sim().SetTable(4, -12.125f);
  char reply[64];
  std::memset(reply, 'x', sizeof reply);
  ASSERT_EQ(QAux_Execute(link.handle(), "?TABLE(3)", reply, sizeof reply), 0);
  // Execute returns the interpreter's text with its trailing newline, while DirectCommand below
  // joins the values with spaces and adds no newline.
  EXPECT_STREQ(reply, "2.5\n");
  std::memset(reply, 'x', sizeof reply);
  ASSERT_EQ(QAux_DirectCommand(link.handle(), "?TABLE(3),TABLE(4),", reply, sizeof reply), 0);
  EXPECT_STREQ(reply, "2.5 -12.125");
  // A statement without ? prints nothing, so the write is checked in the simulator's table
  // instead.
  ASSERT_EQ(QAux_Execute(link.handle(), "TABLE(5)=7", reply, sizeof reply), 0);
  EXPECT_EQ(link.sim().Table(5), 7.0f);
}

TEST(QAuxText, ReplyTooLongForTheBufferLeavesItEmpty) {
  SimTcpLink link;
  char reply[6];
  // The 6-byte buffer cannot hold both numbers, and the two calls report this with different
  // codes, 20030 and 20100.
  EXPECT_EQ(QAux_Execute(link.handle(), "?123456,123456", reply, sizeof reply), 20030);
  EXPECT_EQ(reply[0], '\0');
  std::strcpy(reply, "stale");
  EXPECT_EQ(QAux_DirectCommand(link.handle(), "?123456,123456", reply, sizeof reply), 20100);
  EXPECT_EQ(reply[0], '\0');
}

// The terminating zero always fits: the text may use all but one byte.
TEST(QAuxText, AReplyFillingTheBufferIsTerminated) {
  SimTcpLink link;
  using TextCall = int32_t (*)(QMC_HANDLE, const char *, char *, uint32_t);
  struct Case {
    const char *name;
    TextCall call;
    const char *command;
    const char *text;  // what the controller answers
    int32_t too_long;
  } cases[] = {{"execute", &QAux_Execute, "?1234", "1234\n", 20030},
               {"direct", &QAux_DirectCommand, "?1234,", "1234", 20100}};
  for (const Case &c : cases) {
    // For execute n is 5, so a buffer of 6 holds the text and its zero, and the seventh byte must
    // still be 'x'.
    const uint32_t n = uint32_t(std::strlen(c.text));
    std::vector<char> reply(n + 2, 'x');
    ASSERT_EQ(c.call(link.handle(), c.command, reply.data(), n + 1), 0) << c.name;
    EXPECT_EQ(std::string(reply.data(), n + 2), std::string(c.text) + '\0' + 'x') << c.name;
    std::fill(reply.begin(), reply.end(), 'x');
    // With one byte fewer the call fails, writes only the zero at reply[0], and leaves reply[n]
    // unwritten.
    EXPECT_EQ(c.call(link.handle(), c.command, reply.data(), n), c.too_long) << c.name;
    EXPECT_EQ(reply[0], '\0') << c.name;
    EXPECT_EQ(reply[n], 'x') << c.name;
  }
  char one = 'x';
  // A one-byte buffer holds only the terminator, so any non-empty reply is too long.
  EXPECT_EQ(QAux_DirectCommand(link.handle(), "?1234,", &one, 1), 20100);
  EXPECT_EQ(one, '\0');
}

TEST(QAuxText, FailureLeavesTheReplyEmpty) {
  using TextCall = int32_t (*)(QMC_HANDLE, const char *, char *, uint32_t);
  for (TextCall call : {&QAux_Execute, &QAux_DirectCommand}) {
    char reply[16] = "stale text";
    // Only a failure is required here; the point is that the stale text is cleared.
    EXPECT_NE(call(nullptr, "?VR(0)", reply, sizeof reply), 0);
    EXPECT_EQ(reply[0], '\0');
    std::strcpy(reply, "stale text");
    // A null command with a null handle gives 20002, so these calls check their arguments before
    // the handle.
    EXPECT_EQ(call(nullptr, nullptr, reply, sizeof reply), 20002);
    EXPECT_EQ(reply[0], '\0');
    // A null reply buffer is refused with 20002 as well, and there is nothing to clear.
    EXPECT_EQ(call(nullptr, "?VR(0)", nullptr, 8), 20002);
  }
}

}  // namespace
