// What the date and time pickers edit, without a window: the fields as the
// locale lays them out, and what each key does to them.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <ctime>
#include <string>

#include "datetimefields.h"

namespace {

using Kind = CDateTimeFields::Kind;

int64_t Utc(int y, int mo, int d, int h, int mi, int s) {
  std::tm tm{};
  tm.tm_year = y - 1900;
  tm.tm_mon = mo - 1;
  tm.tm_mday = d;
  tm.tm_hour = h;
  tm.tm_min = mi;
  tm.tm_sec = s;
  return static_cast<int64_t>(timegm(&tm));
}

// Keys as a string: '<' '>' Left and Right, '^' 'v' Up and Down, '~'
// Backspace; anything else is typed.
void Press(CDateTimeFields& f, const std::string& keys) {
  for (char k : keys) {
    switch (k) {
      case '<': f.Previous(); break;
      case '>': f.Next(); break;
      case '^': f.Step(1); break;
      case 'v': f.Step(-1); break;
      case '~': f.Type('\b'); break;
      default: f.Type(static_cast<unsigned char>(k)); break;
    }
  }
}

class DateTimeFields : public testing::Test {
 protected:
  void SetUp() override {
    setenv("TZ", "UTC", 1);
    tzset();
    std::setlocale(LC_ALL, "C");
  }
  void TearDown() override { std::setlocale(LC_ALL, "C"); }
};

TEST_F(DateTimeFields, KeysOnADate) {
  struct Case {
    int64_t start;
    const char* keys;
    const char* shown;
    int current;
    int64_t picked;
  };
  const int64_t mar15 = Utc(2024, 3, 15, 1, 2, 3);
  const Case cases[] = {
      {mar15, "", "03/15/24", 0, mar15},
      {mar15, "^", "04/15/24", 0, Utc(2024, 4, 15, 1, 2, 3)},
      {mar15, "vvv", "12/15/24", 0, Utc(2024, 12, 15, 1, 2, 3)},  // round the months
      {mar15, ">^", "03/16/24", 1, Utc(2024, 3, 16, 1, 2, 3)},
      {mar15, "<v", "03/15/23", 2, Utc(2023, 3, 15, 1, 2, 3)},      // Left from the first goes round
      {Utc(2024, 1, 31, 0, 0, 0), "^", "02/29/24", 0, Utc(2024, 2, 29, 0, 0, 0)},  // into a shorter month
      {Utc(2024, 2, 29, 0, 0, 0), "<v", "02/28/23", 2, Utc(2023, 2, 28, 0, 0, 0)},
      {mar15, "7", "07/15/24", 1, Utc(2024, 7, 15, 1, 2, 3)},         // no month 7x: on to the day
      {mar15, "1", "01/15/24", 0, Utc(2024, 1, 15, 1, 2, 3)},         // 10 to 12 may follow
      {mar15, "12", "12/15/24", 1, Utc(2024, 12, 15, 1, 2, 3)},
      {mar15, "1/", "01/15/24", 1, Utc(2024, 1, 15, 1, 2, 3)},        // a separator ends the field
      {mar15, "/", "03/15/24", 0, mar15},                              // but not an untouched one
      {mar15, "12252023", "12/25/23", 2, Utc(2023, 12, 25, 1, 2, 3)},
      {mar15, "3/5/99", "03/05/99", 2, Utc(1999, 3, 5, 1, 2, 3)},      // two-digit years: 1969 to 2068
      {mar15, "3/5/68", "03/05/68", 2, Utc(2068, 3, 5, 1, 2, 3)},
      {mar15, "13", "03/15/24", 1, mar15},                             // no month 13: the 3 starts again
      {mar15, "1~9", "09/15/24", 1, Utc(2024, 9, 15, 1, 2, 3)},        // Backspace takes the 1 back
      {mar15, "12~", "12/15/24", 1, Utc(2024, 12, 15, 1, 2, 3)},       // nothing typed in the day yet
      {mar15, "0", "00/15/24", 0, Utc(2024, 1, 15, 1, 2, 3)},          // a month of 0 is taken as 1
      {mar15, "02^", "02/16/24", 1, Utc(2024, 2, 16, 1, 2, 3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    CDateTimeFields f(Kind::kDate, c.start);
    Press(f, c.keys);
    EXPECT_EQ(f.Text(), c.shown);
    EXPECT_EQ(f.Current(), c.current);
    EXPECT_EQ(f.Time(), c.picked);
  }
}

TEST_F(DateTimeFields, KeysOnATimeOfDay) {
  struct Case {
    const char* keys;
    const char* shown;
    int64_t picked;
  };
  const int64_t at = Utc(2024, 3, 15, 1, 2, 3);
  const Case cases[] = {
      {"", "01:02:03", at},
      {"^", "02:02:03", at + 3600},  // the hour comes first
      {"vv", "23:02:03", Utc(2024, 3, 15, 23, 2, 3)},
      {">vvv", "01:59:03", Utc(2024, 3, 15, 1, 59, 3)},
      {"<^", "01:02:04", at + 1},
      {">>45", "01:02:45", Utc(2024, 3, 15, 1, 2, 45)},
      {"7", "07:02:03", Utc(2024, 3, 15, 7, 2, 3)},
      {"23:5", "23:05:03", Utc(2024, 3, 15, 23, 5, 3)},
      {">6", "01:06:03", Utc(2024, 3, 15, 1, 6, 3)},  // no minute 6x: on to the seconds
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    CDateTimeFields f(Kind::kTime, at);
    Press(f, c.keys);
    EXPECT_EQ(f.Text(), c.shown);
    EXPECT_EQ(f.Time(), c.picked);
  }
}

TEST_F(DateTimeFields, FieldsFollowTheLocaleAndTheirSpans) {
  const int64_t at = Utc(2024, 3, 5, 14, 7, 9);
  CDateTimeFields date(Kind::kDate, at);
  ASSERT_EQ(date.Count(), 3);
  EXPECT_EQ(date.Span(0), std::make_pair(size_t{0}, size_t{2}));
  EXPECT_EQ(date.Span(2), std::make_pair(size_t{6}, size_t{8}));
  EXPECT_EQ(date.FieldAt(0), 0);
  EXPECT_EQ(date.FieldAt(4), 1);
  EXPECT_EQ(date.FieldAt(7), 2);
  EXPECT_EQ(date.FieldAt(100), 2);

  if (!std::setlocale(LC_ALL, "de_DE.UTF-8") && !std::setlocale(LC_ALL, "de_DE.utf8"))
    GTEST_SKIP() << "no German locale here";
  CDateTimeFields german(Kind::kDate, at);
  EXPECT_EQ(german.Text(), "05.03.2024");
  Press(german, "^>^>^");
  EXPECT_EQ(german.Text(), "06.04.2025");
  EXPECT_EQ(german.Time(), Utc(2025, 4, 6, 14, 7, 9));
  CDateTimeFields typed(Kind::kDate, at);
  Press(typed, "1.2.2030");
  EXPECT_EQ(typed.Text(), "01.02.2030");
  EXPECT_EQ(CDateTimeFields(Kind::kTime, at).Text(), "14:07:09");
}

}  // namespace
