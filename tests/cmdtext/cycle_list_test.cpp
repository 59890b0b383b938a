// The item-list grammar of cycle-upload subscriptions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/cycle_list.h"

namespace {

// One parse case: the expected result code and the expected items. On failure these are the items
// read before the fault.
struct ListCase {
  const char *text;
  int32_t rc;
  std::vector<std::pair<std::string, int32_t>> items;  // parsed before the result
};

TEST(CycleListTest, ParsesListsAndRefusesMalformedOnes) {
  const std::string name47(47, 'n'), name48(48, 'n');
  // A 32-digit index is refused with 3201, like the 48-character name, while a 47-character name
  // passes.
  const std::string long_number = "a(" + std::string(32, '1') + ")";
  const std::string list_a47 = name47 + "(1)";
  const std::string list_a48 = name48;
  const ListCase cases[] = {
      {"dpos(0), dpos(1)", 0, {{"DPOS", 0}, {"DPOS", 1}}},
      {"a b,c", 0, {{"A", 0}, {"B", 0}, {"C", 0}}},
      {"Table( 12 ) vr(-3.9)\t,_x9(7.5)", 0, {{"TABLE", 12}, {"VR", -3}, {"_X9", 7}}},
      {"a(zz)b(-)", 0, {{"A", 0}, {"B", 0}}},            // an unreadable number counts as 0
      {"a(99999999999)", 0, {{"A", 2147483647}}},      // saturated, not undefined
      {"", 0, {}},
      {" \t\r", 0, {}},
      {"a, _\r\n b", 0, {{"A", 0}, {"B", 0}}},         // "_" joins the next line
      {"a _ b", 0, {{"A", 0}, {"B", 0}}},
      {list_a47.c_str(), 0, {{std::string(47, 'N'), 1}}},
      {"a\nb", 3203, {{"A", 0}}},                       // a bare line feed
      {"a(1", 3203, {}},                                // "(" never closed: stops at the end
      {"a(", 3203, {}},
      {"1a", 3203, {}},
      {"a,,b", 3203, {{"A", 0}}},
      {list_a48.c_str(), 3201, {}},
      {long_number.c_str(), 3201, {}},
  };
  for (const ListCase &c : cases) {
    SCOPED_TRACE(c.text);
    quelvo::CycleListItem items[32];
    // n starts at 99, so each case shows the parser writes the count, also on failure and for
    // empty text.
    size_t n = 99;
    const std::string text = c.text;
    EXPECT_EQ(quelvo::CycleList_Parse(text.data(), text.size(), items, 32, &n), c.rc);
    // ASSERT ends the case before the loop could read items the parser never filled.
    ASSERT_EQ(n, c.items.size());
    for (size_t i = 0; i < n; ++i) {
      EXPECT_EQ(items[i].name, c.items[i].first);
      EXPECT_EQ(items[i].index, c.items[i].second);
    }
  }
}

TEST(CycleListTest, CountsItemsAgainstTheCapacityAndNeedsText) {
  std::string list;
  // 33 items against room for 32: the parse ends with 20037 after filling all 32.
  for (int i = 0; i < 33; ++i) list += "V(" + std::to_string(i) + "),";
  quelvo::CycleListItem items[32];
  size_t n = 0;
  EXPECT_EQ(quelvo::CycleList_Parse(list.data(), list.size(), items, 32, &n), 20037);
  EXPECT_EQ(n, 32u);
  // Null text, even with length 0, gives 3206 rather than an empty list.
  EXPECT_EQ(quelvo::CycleList_Parse(nullptr, 0, items, 32, &n), 3206);
}

TEST(CycleListTest, NeverReadsPastTheGivenLength) {
  // The bytes after the length hold a ")" that must not close the index.
  const char text[] = "a(1)";
  quelvo::CycleListItem items[4];
  size_t n = 0;
  // With length 3 the text is "a(1", so the unclosed index gives 3203, as in the case table.
  EXPECT_EQ(quelvo::CycleList_Parse(text, 3, items, 4, &n), 3203);
}

}  // namespace
