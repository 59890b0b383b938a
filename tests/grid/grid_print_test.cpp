#include <gtest/gtest.h>

#include "fake_host.h"
#include "gridprinter.h"

TEST(GridPrint, RowsSplitOverPages) {
  struct Case {
    const char* name;
    std::vector<int> heights;
    int firstRow, pageHeight;
    bool ok;
    std::vector<int> starts;
  };
  const Case cases[] = {
      {"all on one page", {20, 10, 10, 10}, 1, 30, true, {1}},
      {"mixed heights", {20, 10, 20, 5, 30, 1}, 1, 30, true, {1, 3, 4, 5}},
      {"a row taller than the page stands alone", {20, 10, 100, 10}, 1, 30, true, {1, 2, 3}},
      {"a tall first row", {20, 100, 10, 10}, 1, 30, true, {1, 2}},
      {"hidden rows start no page", {20, 0, 30, 0, 0, 10}, 1, 30, true, {1, 5}},
      {"exactly full", {20, 15, 15, 15}, 1, 30, true, {1, 3}},
      {"no body rows", {20}, 1, 30, true, {1}},
      {"page height 0", {20, 10}, 1, 0, false, {}},
      {"negative page height", {20, 10}, 1, -5, false, {}},
  };
  for (const Case& c : cases) {
    std::vector<int> starts{99};
    EXPECT_EQ(SplitRowsIntoPages(c.heights, c.firstRow, c.pageHeight, &starts), c.ok) << c.name;
    EXPECT_EQ(starts, c.starts) << c.name;
  }
}

TEST(GridPrint, MarginsKeepTheirValueForNegatives) {
  TestGrid t(2, 2);
  t.grid.SetPrintMargins(3, -1, 5, -2, 0, -1, 2);
  const GridPrintMargins m = t.grid.GetPrintMargins();
  EXPECT_EQ(m.header, 3);
  EXPECT_EQ(m.footer, 2);
  EXPECT_EQ(m.left, 5);
  EXPECT_EQ(m.right, 4);
  EXPECT_EQ(m.top, 0);
  EXPECT_EQ(m.bottom, 1);
  EXPECT_EQ(m.gap, 2);
}

// Pages drawn onto the fake context: every body row on exactly one page,
// the tall row alone, the fixed row on each page, the footer's numbers.
TEST(GridPrint, PagesCarryEachRowOnce) {
  TestGrid t(12, 3, 1, 1);
  for (int r = 0; r < 12; ++r)
    for (int c = 0; c < 3; ++c) t.grid.SetItemText(r, c, "R" + std::to_string(r) + "C" + std::to_string(c));
  for (int c = 0; c < 3; ++c) t.grid.SetColumnWidth(c, 60);
  t.grid.SetRowHeight(6, 400);  // taller than a page
  CGridCore::RegisterStringResource(GRID_STRING_APP_TITLE, "Title");
  GridPrintInfo info;
  // Paper of 1:2 proportions: the page is (180 + 8 chars) wide.
  ASSERT_TRUE(t.grid.OnBeginPrinting(GridSize{1000, 2000}, &info));
  const int pages = info.lastPage;
  ASSERT_GE(pages, 3);
  std::vector<std::vector<std::string>> texts(static_cast<size_t>(pages));
  for (int p = 1; p <= pages; ++p) {
    FakeDC dc;
    info.currentPage = p;
    t.grid.OnPrint(&dc, &info);
    for (const DrawOp& op : dc.Of(DrawOp::Text)) texts[static_cast<size_t>(p - 1)].push_back(op.text);
  }
  auto count = [&](int p, const std::string& s) {
    int n = 0;
    for (const std::string& x : texts[static_cast<size_t>(p)]) n += x == s;
    return n;
  };
  for (int r = 1; r < 12; ++r) {
    int onPages = 0;
    for (int p = 0; p < pages; ++p) onPages += count(p, "R" + std::to_string(r) + "C1") > 0;
    EXPECT_EQ(onPages, 1) << "row " << r;
  }
  for (int p = 0; p < pages; ++p) {
    EXPECT_EQ(count(p, "R0C1"), 1) << p;
    EXPECT_EQ(count(p, "Title"), 1) << p;
    EXPECT_EQ(count(p, "Page " + std::to_string(p + 1) + " of " + std::to_string(pages)), 1) << p;
    // The tall row's page holds nothing else of the body.
    if (count(p, "R6C1")) {
      EXPECT_EQ(count(p, "R5C1") + count(p, "R7C1"), 0);
    }
  }
  t.grid.OnEndPrinting();
  EXPECT_EQ(t.grid.GetPrintPageCount(), pages);  // the printout's, after it

  // Margins that leave no room for rows fail the job with a message.
  t.grid.SetPrintMargins(200, 200, -1, -1, -1, -1, -1);
  EXPECT_FALSE(t.grid.OnBeginPrinting(GridSize{1000, 2000}, &info));
  EXPECT_EQ(t.host.messages.size(), 1u);
  EXPECT_EQ(t.grid.GetPrintPageCount(), 0);
  EXPECT_FALSE(t.grid.OnBeginPrinting(GridSize{0, 2000}, &info));
}
