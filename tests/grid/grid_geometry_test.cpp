#include <gtest/gtest.h>

#include "fake_host.h"

TEST(GridGeometry, CellsHitsAndVisibleRanges) {
  TestGrid t(0, 0, 0, 0, 400, 300);
  ShapeGrid(t.grid, 20, 10);
  // Both bars are shown: 382 x 282 client pixels.
  ASSERT_TRUE(t.grid.HasVertScrollBar() && t.grid.HasHorzScrollBar());
  EXPECT_EQ(t.grid.GetFirstScrollCell(), CCellID(1, 1));

  GridRect r;
  ASSERT_TRUE(t.grid.GetCellRect(1, 1, &r));
  EXPECT_EQ(r, (GridRect{50, 20, 99, 39}));
  ASSERT_TRUE(t.grid.GetCellRect(0, 0, &r));
  EXPECT_EQ(r, (GridRect{0, 0, 49, 19}));
  EXPECT_FALSE(t.grid.GetCellRect(20, 0, &r));

  struct Hit {
    GridPoint pt;
    bool allowFixed;
    CCellID want;
  };
  const Hit hits[] = {
      {{10, 10}, true, {0, 0}},    {{10, 30}, false, {1, -1}}, {{60, 10}, false, {-1, 1}},
      {{99, 39}, false, {1, 1}},   {{100, 40}, false, {2, 2}}, {{-1, 30}, true, {1, -1}},
      {{381, 281}, false, {14, 7}},
  };
  for (const Hit& h : hits) {
    SCOPED_TRACE(::testing::Message() << h.pt.x << "," << h.pt.y);
    EXPECT_EQ(t.grid.HitTestCell(h.pt, h.allowFixed), h.want);
  }

  GridRect vis;
  EXPECT_EQ(t.grid.GetVisibleScrollArea(&vis), CCellArea(1, 1, 14, 7));
  EXPECT_EQ(vis, (GridRect{0, 0, 382, 282}));
  EXPECT_EQ(t.grid.GetFullyVisibleScrollArea(), CCellArea(1, 1, 13, 6));
  EXPECT_EQ(t.grid.GetVisibleFixedArea(&vis), CCellArea(1, 0, 14, 1));
  EXPECT_EQ(vis, (GridRect{0, 0, 50, 282}));
  EXPECT_TRUE(t.grid.IsCellVisible(14, 7));
  EXPECT_FALSE(t.grid.IsCellVisible(15, 7));
  EXPECT_FALSE(t.grid.IsCellVisible(1, 8));
  EXPECT_TRUE(t.grid.IsCellVisible(0, 0));

  // A scroll position inside the second scrolling row shows the third on top.
  t.grid.WriteScrollPos(SB_VERT, 30);
  EXPECT_EQ(t.grid.GetFirstScrollCell(), CCellID(3, 1));
  EXPECT_FALSE(t.grid.GetCellRect(2, 1, &r));
  ASSERT_TRUE(t.grid.GetCellRect(3, 1, &r));
  EXPECT_EQ(r.top, 20);
  EXPECT_FALSE(t.grid.IsCellVisible(2, 1));
  EXPECT_EQ(t.grid.GetPointInCell(3, 1, GridPoint{60, 25}).x, 10);

  // A one-pixel column has left = right.
  t.grid.SetColumnWidth(2, 1);
  ASSERT_TRUE(t.grid.GetCellRect(3, 2, &r));
  EXPECT_EQ(r.left, r.right);
}

TEST(GridGeometry, BorderGrips) {
  TestGrid t(0, 0, 0, 0, 400, 300);
  ShapeGrid(t.grid, 5, 5);
  struct Case {
    GridPoint pt;
    bool column, row;
  };
  const Case cases[] = {
      {{48, 5}, true, false},   // left of column 0's right border
      {{1, 5}, false, false},   // the left border of column 0 cannot be grabbed
      {{51, 5}, true, false},   // right of column 1's left border
      {{75, 5}, false, false},  // middle of a header
      {{51, 25}, false, false}, // not in the header row
      {{10, 18}, false, true},  // above row 0's bottom border, in the fixed column
      {{10, 1}, false, false},  // row 0's top border
      {{10, 21}, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.pt.x << "," << c.pt.y);
    EXPECT_EQ(t.grid.IsOnColumnBorder(c.pt), c.column);
    EXPECT_EQ(t.grid.IsOnRowBorder(c.pt), c.row);
  }
}

TEST(GridGeometry, ScrollBarsAndScrolling) {
  TestGrid t(0, 0, 0, 0, 400, 300);
  ShapeGrid(t.grid, 100, 10);
  // Visible 350 x 280 past the fixed bands, less the other bar's 18.
  EXPECT_EQ(t.grid.GetScrollMax(SB_VERT), 99 * 20 - 1);
  EXPECT_EQ(t.grid.GetScrollPage(SB_VERT), 262);
  EXPECT_EQ(t.grid.GetScrollMax(SB_HORZ), 9 * 50 - 1);
  EXPECT_EQ(t.grid.GetScrollPage(SB_HORZ), 332);

  t.grid.OnVScroll(SB_PAGEDOWN);
  EXPECT_EQ(t.grid.ReadScrollPos(SB_VERT), 282 - 20);
  t.grid.OnVScroll(SB_LINEDOWN);
  EXPECT_EQ(t.grid.ReadScrollPos(SB_VERT), 282);  // top row was partly out
  t.grid.OnVScroll(SB_LINEUP);
  t.grid.OnVScroll(SB_PAGEUP);
  EXPECT_EQ(t.grid.ReadScrollPos(SB_VERT), 0);
  t.grid.OnVScroll(SB_BOTTOM);
  EXPECT_EQ(t.grid.ReadScrollPos(SB_VERT), 1979 - 262 + 1);
  EXPECT_EQ(t.grid.GetVisibleScrollArea().GetMaxRow(), 99);
  t.grid.SetScrollTrackPos(SB_VERT, 400);
  t.grid.OnVScroll(SB_THUMBTRACK);
  EXPECT_EQ(t.grid.GetFirstScrollCell(), CCellID(21, 1));
  t.grid.OnVScroll(SB_TOP);
  EXPECT_EQ(t.grid.GetFirstScrollCell(), CCellID(1, 1));

  // Line scrolling skips hidden columns; the scrolled area is invalidated.
  t.grid.SetColumnWidth(1, 0);
  t.host.invalidated.clear();
  t.grid.OnHScroll(SB_LINERIGHT);
  EXPECT_EQ(t.grid.ReadScrollPos(SB_HORZ), 50);
  EXPECT_EQ(t.grid.GetFirstScrollCell().col, 3);
  ASSERT_FALSE(t.host.invalidated.empty());
  EXPECT_EQ(t.host.invalidated.back().left, 50);
  t.grid.OnHScroll(SB_LINELEFT);
  EXPECT_EQ(t.grid.ReadScrollPos(SB_HORZ), 0);

  // The wheel posts line or page requests.
  t.grid.OnMouseWheel(120);
  t.grid.OnMouseWheel(-240);
  t.grid.SetWheelScrollLines(-1);
  t.grid.OnMouseWheel(120);
  std::vector<std::pair<int, int>> want(3, {SB_VERT, SB_LINEUP});
  want.insert(want.end(), 6, {SB_VERT, SB_LINEDOWN});
  want.push_back({SB_VERT, SB_PAGEUP});
  EXPECT_EQ(t.host.posted, want);

  // Scrolling brings a far cell into full view.
  t.grid.EnsureVisible(60, 8);
  GridRect r;
  ASSERT_TRUE(t.grid.GetCellRect(60, 8, &r));
  EXPECT_LE(r.bottom, 282);
  EXPECT_LE(r.right, 382);
  const int pos = t.grid.ReadScrollPos(SB_VERT);
  t.grid.EnsureVisible(60, 8);
  EXPECT_EQ(t.grid.ReadScrollPos(SB_VERT), pos);

  // When everything fits both bars go and both maxima are 0.
  t.host.width = 2000, t.host.height = 3000;
  t.grid.OnSize();
  EXPECT_FALSE(t.grid.HasVertScrollBar() || t.grid.HasHorzScrollBar());
  EXPECT_FALSE(t.host.vbar || t.host.hbar);
  EXPECT_EQ(t.grid.GetScrollMax(SB_VERT), 0);
  EXPECT_EQ(t.grid.ReadScrollPos(SB_VERT), 0);

  // A client smaller than the fixed bands hides both bars.
  t.host.width = 400, t.host.height = 300;
  t.grid.OnSize();
  ASSERT_TRUE(t.host.vbar);
  t.host.width = 30;
  t.grid.OnSize();
  EXPECT_FALSE(t.host.vbar || t.host.hbar);
}

TEST(GridGeometry, LargeTablesUse64BitTotals) {
  TestGrid t(0, 0, 0, 0, 1000, 700);
  t.grid.SetVirtualMode(true);
  t.grid.SetRowCount(1000000);
  t.grid.SetColumnCount(3);
  t.grid.SetFixedRowCount(1);
  for (int r = 1; r < 1000000; ++r) t.grid.SetRowHeight(r, 3000);
  EXPECT_EQ(t.grid.GetTotalHeight64(), int64_t{3000} * 999999 + t.grid.GetRowHeight(0));
  EXPECT_EQ(t.grid.GetTotalHeight(), INT32_MAX);
  EXPECT_EQ(t.grid.GetScrollMax(SB_VERT), INT32_MAX - 1);
  t.grid.OnVScroll(SB_BOTTOM);
  const CCellID tl = t.grid.GetFirstScrollCell();
  EXPECT_GT(tl.row, 700000);  // as far as an int position reaches
  GridRect r;
  ASSERT_TRUE(t.grid.GetCellRect(tl, &r));
  EXPECT_EQ(r.top, t.grid.GetRowHeight(0));
}
