/*
 * Checks the export that turns an error code into its text: exact texts for a sample of codes,
 * null for codes that have no record, and, over the whole table from ErrorTable, that each code
 * appears once, each text is ASCII of at most 255 bytes and the export returns the table's own
 * pointer.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "base/errors.h"
#include "quelvo.h"

namespace {

TEST(ErrcodeDescription, TextsByteForByte) {
  struct Case {
    int32_t code;
    const char *text;
  };
  // Codes may share a text, e.g. 20031 and 223 both give "Controller is Locked."; strcmp makes a
  // stray blank or case change fail.
  const Case cases[] = {
      {0, "No error"},
      {20001, "Unknown error."},
      {20031, "Controller is Locked."},
      {223, "Controller is Locked."},
      {3204, "Controller state error."},
      {212, "Controller state error."},
      {3205, "Controller not support."},
      {277, "Controller qar file error."},
      {274, "Controller has error sys file err."},
      {2031, "Right bracket needed ."},  // the blank before the full stop is the text's own
      {2084, "Sub can't used in \"goto\"."},
      {2160, "brace {} level error."},
      {2152, "Stack over."},  // the last record
  };
  for (const auto &c : cases) {
    const char *got = QMC_GetErrcodeDescription(c.code);
    ASSERT_NE(got, nullptr) << c.code;
    EXPECT_EQ(std::strcmp(got, c.text), 0) << c.code << ": \"" << got << "\"";
  }
}

TEST(ErrcodeDescription, NullWithoutRecord) {
  // Neighbours of recorded codes (2153 after 2152, 3206 after 3205), negatives and both int32
  // extremes must all give null.
  const int32_t codes[] = {20002, 20009, 20003, 20030, 20100, 3206, 3212, 3402,
                           3420,  3421,  3422,  5028,  -1,    1,    2059, 2153, INT32_MIN, INT32_MAX};
  for (int32_t code : codes) EXPECT_EQ(QMC_GetErrcodeDescription(code), nullptr) << code;
}

TEST(ErrcodeDescription, OneRecordPerCodeAndStableTexts) {
  size_t n = 0;
  const quelvo::ErrorTextRecord *table = quelvo::ErrorTable(&n);
  std::set<int32_t> seen;
  for (size_t i = 0; i < n; ++i) {
    // insert's second member is false on a repeat, so each extra occurrence of a code is reported.
    EXPECT_TRUE(seen.insert(table[i].code).second) << "duplicate " << table[i].code;
    EXPECT_LE(std::strlen(table[i].text), 255u) << table[i].code;
    for (const char *p = table[i].text; *p; ++p) EXPECT_LT(static_cast<unsigned char>(*p), 0x80);
    // The export hands out the table's own storage, so the pointer is stable.
    EXPECT_EQ(QMC_GetErrcodeDescription(table[i].code), table[i].text);
  }
}

}  // namespace
