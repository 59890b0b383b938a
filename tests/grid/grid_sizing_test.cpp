#include <gtest/gtest.h>

#include <algorithm>

#include "fake_host.h"
#include "textlayout.h"

TEST(GridSizing, FitToContent) {
  TestGrid t(4, 3, 1, 1);
  const int m = FakeDC::kCharWidth;
  t.grid.SetItemText(0, 1, "head");     // fixed row
  t.grid.SetItemText(2, 1, "a longer body text");
  ASSERT_TRUE(t.grid.FitColumnToContent(1, FIT_SCOPE_HEADERS));
  EXPECT_EQ(t.grid.GetColumnWidth(1), 4 * 7 + 2 * m + 1 + 1);  // fixed cells are one wider
  ASSERT_TRUE(t.grid.FitColumnToContent(1, FIT_SCOPE_BOTH));
  EXPECT_EQ(t.grid.GetColumnWidth(1), 18 * 7 + 2 * m + 1);

  // A hidden column stays hidden.
  t.grid.SetColumnWidth(2, 0);
  t.grid.FitColumnsToContent();
  EXPECT_EQ(t.grid.GetColumnWidth(2), 0);
  EXPECT_FALSE(t.grid.FitColumnToContent(2));

  ASSERT_TRUE(t.grid.FitRowToContent(2));
  EXPECT_EQ(t.grid.GetRowHeight(2), 13 + 2 * m + 2);  // the fixed column's cell is the highest

  t.grid.SetRowHeight(3, 0);
  t.grid.FitAllToContent();
  EXPECT_EQ(t.grid.GetRowHeight(3), 0);
  EXPECT_EQ(t.grid.GetColumnWidth(1), 18 * 7 + 2 * m + 1);
  EXPECT_EQ(t.grid.GetColumnWidth(2), 0);

  // Without a window nothing can be measured.
  t.host.exists = false;
  EXPECT_FALSE(t.grid.FitColumnToContent(1));
  EXPECT_FALSE(t.grid.SetRowHeight(9, 10));
  EXPECT_FALSE(t.grid.SetColumnWidth(0, -1));
}

// Fitting to a megabyte on one line fits its shown start: the cell comes
// out as wide as the line's first 4,094 bytes (the next character would
// end past the bound), one line high (a word-break cell is not wrapped at
// that width), whether the text is a cell's or a loaded field's.
TEST(GridSizing, FitToALongLineFitsItsShownStart) {
  const std::string pi = Repeated("3.14159 长文本 ");
  // 227 units of 12 characters, then "3.14159 ".
  const int shownWidth = (227 * 12 + 8) * FakeDC::kCharWidth;
  const int m = FakeDC::kCharWidth;
  struct Case {
    const char* what;
    bool loaded;
    uint32_t format;
  } const cases[] = {
      {"a cell", false, 0},
      {"a word-break cell", false, DT_LEFT | DT_WORDBREAK},
      {"a loaded field", true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestGrid t(3, 2, 1, 0);
    if (c.loaded) {
      ASSERT_TRUE(t.grid.LoadText("a,b\nx," + pi + "\n", ','));
    } else {
      t.grid.SetItemText(1, 1, pi);
      if (c.format) t.grid.SetItemFormat(1, 1, c.format);
    }
    ASSERT_TRUE(t.grid.FitColumnToContent(1, FIT_SCOPE_BOTH));
    ASSERT_TRUE(t.grid.FitRowToContent(1));
    EXPECT_EQ(t.grid.GetColumnWidth(1), shownWidth + 2 * m + 1);
    EXPECT_EQ(t.grid.GetRowHeight(1), FakeDC::kLineHeight + 2 * m + 1);
    EXPECT_LE(t.host.longestAsked, kGridLineMostBytes);
  }
}

// A text of many lines autosizes as one measure of it always did: as wide
// as its widest line, as high as its lines, measured once; a line of a
// megabyte among them is measured as its shown start.
TEST(GridSizing, FitToATextOfManyLines) {
  const std::string line = "a line of forty characters, and a comma.";
  std::string lines = "the widest line of them all, of fifty-two characters";
  while (lines.size() < 50000) lines += "\n" + line;
  const int count = static_cast<int>(std::count(lines.begin(), lines.end(), '\n')) + 1;
  const std::string oneLong = "first\n" + Repeated("3.14159 \xE9\x95\xBF\xE6\x96\x87\xE6\x9C\xAC ") + "\nlast";
  const int m = FakeDC::kCharWidth, H = FakeDC::kLineHeight;
  struct Case {
    const char* what;
    const std::string& text;
    uint32_t format;
    int width, height;  // of the text
    size_t measured;    // bytes at most, to fit the column
  } const cases[] = {
      {"short lines", lines, 0, 52 * 7, count * H, lines.size() + 1024},
      {"short lines, word break", lines, DT_LEFT | DT_WORDBREAK, 52 * 7, count * H, 3 * lines.size() + 1024},
      {"a long line among them", oneLong, 0, (227 * 12 + 8) * m, 3 * H, 2 * kGridLineMostBytes},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestGrid t(3, 2, 1, 0);
    t.grid.SetItemText(1, 1, c.text);
    if (c.format) t.grid.SetItemFormat(1, 1, c.format);
    ASSERT_TRUE(t.grid.FitColumnToContent(1, FIT_SCOPE_BOTH));
    EXPECT_EQ(t.grid.GetColumnWidth(1), c.width + 2 * m + 1);
    EXPECT_LE(t.host.measuredAsked, c.measured);
    ASSERT_TRUE(t.grid.FitRowToContent(1));
    EXPECT_EQ(t.grid.GetRowHeight(1), c.height + 2 * m + 1);
  }
}

TEST(GridSizing, Stretching) {
  struct Case {
    const char* name;
    std::vector<int> widths;
    int client;  // width
    bool expandFixed;
    std::vector<int> want;
  };
  const Case cases[] = {
      {"7 pixels short over 3 columns", {60, 60, 60}, 173, true, {57, 58, 58}},
      {"10 pixels spare, hidden column skipped", {50, 0, 50, 50}, 160, true, {54, 0, 53, 53}},
      {"fixed column kept", {40, 50, 50}, 150, false, {40, 55, 55}},
      {"a hidden column uses up a remainder step", {0, 30, 30}, 61, true, {0, 30, 30}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestGrid t(1, static_cast<int>(c.widths.size()), 0, 1, c.client, 50);
    for (size_t i = 0; i < c.widths.size(); ++i) t.grid.SetColumnWidth(static_cast<int>(i), c.widths[i]);
    t.grid.SetRowHeight(0, 10);
    t.grid.StretchColumns(c.expandFixed);
    std::vector<int> got;
    for (size_t i = 0; i < c.widths.size(); ++i) got.push_back(t.grid.GetColumnWidth(static_cast<int>(i)));
    EXPECT_EQ(got, c.want);
  }

  TestGrid t(1, 3, 0, 0, 300, 50);
  for (int c = 0; c < 3; ++c) t.grid.SetColumnWidth(c, 50);
  t.grid.SetColumnWidth(2, 0);
  t.grid.StretchLastColumn();
  EXPECT_EQ(t.grid.GetColumnWidth(1), 250);
  t.grid.SetColumnWidth(1, 0);
  t.grid.StretchLastColumn();  // only column 0 is shown: nothing
  EXPECT_EQ(t.grid.GetColumnWidth(0), 50);

  TestGrid fill(0, 0, 0, 0, 300, 200);
  fill.grid.FillClientArea();
  EXPECT_EQ(fill.grid.GetColumnCount(), 300 / 98 + 1);
  EXPECT_EQ(fill.grid.GetRowCount(), 200 / 19 + 1);
  EXPECT_EQ(fill.grid.GetTotalWidth(), 300);
  EXPECT_EQ(fill.grid.GetTotalHeight(), 200);
}
