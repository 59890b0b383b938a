#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <map>
#include <random>

#include "fake_host.h"

namespace {

// Each row carries its identity in the fixed column ("#<n>") and in its
// height (20 + n), so a row that came apart shows.
void FillRows(CGridCore& g, const std::vector<std::string>& keys) {
  g.SetRowCount(static_cast<int>(keys.size()) + 1);
  for (size_t i = 0; i < keys.size(); ++i) {
    const int row = static_cast<int>(i) + 1;
    g.SetItemText(row, 0, "#" + std::to_string(i));
    g.SetItemText(row, 1, keys[i]);
    g.SetItemText(row, 2, "tail" + std::to_string(i));
    g.SetRowHeight(row, 20 + static_cast<int>(i % 50));
  }
}

std::vector<std::string> Column(const CGridCore& g, int col) {
  std::vector<std::string> v;
  for (int r = g.GetFixedRowCount(); r < g.GetRowCount(); ++r) v.push_back(g.GetItemText(r, col));
  return v;
}

std::vector<std::string> Shapes(const std::string& name, int n, std::mt19937& rng) {
  std::vector<std::string> v(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    int k = 0;
    if (name == "random") k = static_cast<int>(rng() % 1000);
    else if (name == "duplicates") k = static_cast<int>(rng() % 4);
    else if (name == "all equal") k = 7;
    else if (name == "sorted") k = i;
    else if (name == "reversed") k = n - i;
    else if (name == "organ pipe") k = i < n / 2 ? i : n - i;
    v[static_cast<size_t>(i)] = std::to_string(k);
  }
  return v;
}

}  // namespace

TEST(GridSort, RandomGridsSortWholeRowsStably) {
  std::mt19937 rng(23);
  for (const char* shape : {"random", "duplicates", "all equal", "sorted", "reversed", "organ pipe"}) {
    for (bool ascending : {true, false}) {
      for (int n : {2, 3, 17, 300}) {
        SCOPED_TRACE(std::string(shape) + (ascending ? " up " : " down ") + std::to_string(n));
        TestGrid t(0, 3, 1, 1);
        const std::vector<std::string> keys = Shapes(shape, n, rng);
        FillRows(t.grid, keys);
        t.grid.SetCompareCallback(CGridCore::CompareCellNumbers);
        ASSERT_TRUE(t.grid.SortItems(1, ascending));
        EXPECT_EQ(t.grid.GetSortColumn(), 1);
        EXPECT_EQ(t.grid.GetSortAscending(), ascending);
        // Ordered; each row whole (fixed column, key, tail, height); the
        // same rows; equal keys in their old order.
        std::map<std::string, int> lastOfKey;
        long long previous = ascending ? LLONG_MIN : LLONG_MAX;
        std::vector<int> seen;
        for (int row = 1; row <= n; ++row) {
          const int id = std::stoi(t.grid.GetItemText(row, 0).substr(1));
          seen.push_back(id);
          const std::string& key = keys[static_cast<size_t>(id)];
          EXPECT_EQ(t.grid.GetItemText(row, 1), key);
          EXPECT_EQ(t.grid.GetItemText(row, 2), "tail" + std::to_string(id));
          EXPECT_EQ(t.grid.GetRowHeight(row), 20 + id % 50);
          EXPECT_EQ(t.grid.GetCell(row, 1)->GetState() & CELL_STATE_FIXED, 0u);
          const long long k = std::stoll(key);
          EXPECT_TRUE(ascending ? k >= previous : k <= previous);
          previous = k;
          auto it = lastOfKey.find(key);
          if (it != lastOfKey.end()) {
            EXPECT_LT(it->second, id);
          }
          lastOfKey[key] = id;
        }
        std::sort(seen.begin(), seen.end());
        for (int i = 0; i < n; ++i) EXPECT_EQ(seen[static_cast<size_t>(i)], i);
      }
    }
  }
}

TEST(GridSort, TextAndNumberOrders) {
  struct Case {
    std::vector<std::string> keys;
    CGridCore::CompareFn compare;
    std::vector<std::string> sorted;
  };
  const Case cases[] = {
      {{"10", "9", "100"}, CGridCore::CompareCellText, {"10", "100", "9"}},
      {{"10", "9", "100"}, CGridCore::CompareCellNumbers, {"9", "10", "100"}},
      // Leading blanks and a sign count, the rest ends the number; no
      // digits is 0, so "abc" and "0" are equal and keep their order.
      {{"abc", " -3x", "0", "+2"}, CGridCore::CompareCellNumbers, {" -3x", "abc", "0", "+2"}},
      // Beyond the 64-bit range a number stays at its end.
      {{"99999999999999999999", "-99999999999999999999", "5"}, CGridCore::CompareCellNumbers,
       {"-99999999999999999999", "5", "99999999999999999999"}},
      // Text order is the order of the code points.
      {{"\xE4\xB8\xAD", "z", "Z", "\xC3\xA9"}, CGridCore::CompareCellText, {"Z", "z", "\xC3\xA9", "\xE4\xB8\xAD"}},
  };
  for (const Case& c : cases) {
    TestGrid t(0, 3, 1, 1);
    FillRows(t.grid, c.keys);
    ASSERT_TRUE(t.grid.SortItemsWithCompare(c.compare, 1, true));
    EXPECT_EQ(Column(t.grid, 1), c.sorted);
  }
}

TEST(GridSort, RefusalsAndWhatASortResets) {
  // One data row: nothing to sort.
  TestGrid one(2, 2, 1, 1);
  one.grid.SetItemText(1, 1, "x");
  EXPECT_FALSE(one.grid.SortItems(1, true));
  EXPECT_EQ(one.grid.GetItemText(1, 1), "x");

  TestGrid t(0, 3, 1, 1);
  FillRows(t.grid, {"b", "a", "c"});
  t.grid.SetSortColumn(2);
  // A column outside the grid is refused only after the sort column, the
  // direction, the selection and the focus have been set; no row moves.
  t.grid.SetSelectionArea(1, 1, 2, 2);
  t.grid.SetFocusCell(2, 1);
  EXPECT_FALSE(t.grid.SortItems(3, false));
  EXPECT_EQ(t.grid.GetSortColumn(), 3);
  EXPECT_FALSE(t.grid.GetSortAscending());
  EXPECT_EQ(t.grid.GetSelectedCount(), 0);
  EXPECT_EQ(t.grid.GetFocusCell(), CCellID());
  EXPECT_EQ(Column(t.grid, 1), (std::vector<std::string>{"b", "a", "c"}));
  EXPECT_FALSE(t.grid.SortItems(-1, true));
  EXPECT_EQ(t.grid.GetSortColumn(), -1);
  // A sort clears the selection and the focus cell.
  t.grid.SetSelectionArea(1, 1, 2, 2);
  t.grid.SetFocusCell(2, 1);
  ASSERT_TRUE(t.grid.SortByText(1, true));
  EXPECT_EQ(t.grid.GetSelectedCount(), 0);
  EXPECT_EQ(t.grid.GetFocusCell(), CCellID());
  EXPECT_EQ(Column(t.grid, 1), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(Column(t.grid, 0), (std::vector<std::string>{"#1", "#0", "#2"}));
  // Empty ranges.
  EXPECT_FALSE(t.grid.SortRows(CGridCore::CompareCellText, 1, true, 0, 2, 2));
  EXPECT_FALSE(t.grid.SortRows(CGridCore::CompareCellText, 1, true, 0, 1, 9));
}

// A compare that answers at random is no order at all; the sort must still
// stay inside the rows and keep every row (run under ASan).
namespace {
std::mt19937* g_coin = nullptr;
int CoinCompare(intptr_t, intptr_t, intptr_t) { return static_cast<int>((*g_coin)() % 3) - 1; }
}  // namespace

TEST(GridSort, InconsistentCompareKeepsEveryRow) {
  std::mt19937 rng(5);
  g_coin = &rng;
  TestGrid t(0, 3, 1, 1);
  std::vector<std::string> keys;
  for (int i = 0; i < 500; ++i) keys.push_back(std::to_string(i));
  FillRows(t.grid, keys);
  for (bool ascending : {true, false}) ASSERT_TRUE(t.grid.SortItemsWithCompare(CoinCompare, 1, ascending));
  std::vector<std::string> after = Column(t.grid, 1);
  std::sort(after.begin(), after.end());
  std::sort(keys.begin(), keys.end());
  EXPECT_EQ(after, keys);
  g_coin = nullptr;
}

TEST(GridSort, AMillionOrganPipeRows) {
  CGridCore grid(0, 0, 0, 0);
  const int n = 1000000;
  grid.SetColumnCount(1);
  grid.SetRowCount(n + 1);
  grid.SetFixedRowCount(1);
  for (int i = 0; i < n; ++i) grid.SetItemText(i + 1, 0, std::to_string(i < n / 2 ? i : n - i));
  ASSERT_TRUE(grid.SortItemsWithCompare(CGridCore::CompareCellNumbers, 0, true));
  for (int row = 2; row <= n; ++row)
    ASSERT_LE(std::stoi(grid.GetItemText(row - 1, 0)), std::stoi(grid.GetItemText(row, 0))) << row;
}

TEST(GridSort, VirtualModeSortsTheRowOrder) {
  TestGrid t;
  t.grid.SetVirtualMode(true);
  t.grid.SetRowCount(4);
  t.grid.SetColumnCount(3);
  t.grid.SetFixedRowCount(1);
  // Without a compare of owner rows the sort is refused.
  EXPECT_FALSE(t.grid.SortItems(1, true));
  const std::vector<std::string> byColumn[3] = {{"h", "x", "y", "z"}, {"h", "b", "c", "a"}, {"h", "3", "1", "2"}};
  std::vector<int> columnsRead;
  t.grid.SetRowOrderCompare([&](int a, int b) {
    const int col = t.grid.GetDragColumn();
    columnsRead.push_back(col);
    return byColumn[col][static_cast<size_t>(a)] < byColumn[col][static_cast<size_t>(b)];
  });
  ASSERT_TRUE(t.grid.SortItems(1, false));
  EXPECT_EQ(t.grid.GetRowOrder(), (std::vector<int>{0, 2, 1, 3}));
  // The compare reads the storage column of the displayed one.
  ASSERT_TRUE(t.grid.SetColumnOrder({0, 2, 1}));
  ASSERT_TRUE(t.grid.SortItems(1, true));
  EXPECT_EQ(t.grid.GetRowOrder(), (std::vector<int>{0, 2, 3, 1}));
  EXPECT_EQ(columnsRead.back(), 2);
}

TEST(GridSort, HeaderClickSortsAndASecondReverses) {
  TestGrid t(0, 3, 1, 1);
  FillRows(t.grid, {"b", "c", "a"});
  t.grid.SetSortOnHeaderClick(true);
  GridRect header;
  ASSERT_TRUE(t.grid.GetCellRect(0, 1, &header));
  const GridPoint at{(header.left + header.right) / 2, (header.top + header.bottom) / 2};
  for (const auto& expected : {std::vector<std::string>{"a", "b", "c"}, std::vector<std::string>{"c", "b", "a"}}) {
    t.grid.OnLButtonDown(0, at);
    t.grid.OnLButtonUp(0, at);
    EXPECT_EQ(Column(t.grid, 1), expected);
  }
}
