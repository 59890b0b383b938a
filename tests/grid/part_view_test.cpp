// Geometry, the scroll bars, sizing, painting and editing, each made alone
// over a fake table (and, where it needs positions, a fake layout of equal
// rows and columns) in a fake window.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "gridediting.h"
#include "gridgeometry.h"
#include "gridpainter.h"
#include "gridscroller.h"
#include "gridsizing.h"
#include "part_fakes.h"

namespace {

struct ScrollHooks : CGridScroller::Hooks {
  std::vector<std::string> log;
  void StopEditing() override { log.push_back("stop editing"); }
  void HideTitleTip() override { log.push_back("hide tip"); }
};

// A cell that writes down where it was drawn.
struct RecordingCell : CGridCell {
  std::vector<GridRect>* drawn = nullptr;
  bool Draw(IGridDC*, int, int, GridRect rect, bool) override {
    drawn->push_back(rect);
    return true;
  }
};

// A cell whose edit opens at once (the editor is the test).
struct OpeningCell : CGridCell {
  bool Edit(int, int, GridRect, GridPoint, unsigned, unsigned) override {
    m_bEditing = true;
    return true;
  }
};

struct EditHooks : CGridEditing::Hooks {
  std::vector<std::string> log;
  bool valid = true;
  CGridEditing* editing = nullptr;
  void StopEditing() override { log.push_back("stop editing"); }
  void CommitCellEdit(int row, int col, const std::string& text, const GridEditApply& apply) override {
    editing->CommitCellEdit(row, col, text, apply);
  }
  bool ValidateText(int, int, const std::string&) override { return valid; }
  void HideTitleTip() override { log.push_back("hide tip"); }
};

int Count(const FakeOwner& owner, int code) {
  int n = 0;
  for (const Notice& x : owner.notices) n += x.code == code;
  return n;
}

}  // namespace

// ---- Geometry --------------------------------------------------------------------

TEST(GridGeometryPart, PositionsFollowTheSizesItIsToldOf) {
  FakeOutside outside;
  FakeTable table(20, 10, 1, 1);
  CGridGeometry geometry(outside.binding, table, table, table);

  // Column 3 hidden, storage columns 1 and 2 shown the other way round
  // (storage 2, 80 pixels, first).
  table.widths[3] = 0;
  table.widths[2] = 80;
  table.order = {0, 2, 1, 3, 4, 5, 6, 7, 8, 9};
  geometry.OnSizesChanged(GridSizeChange{false, GridSizeChange::kRebuilt});
  GridRect r;
  ASSERT_TRUE(geometry.GetCellRect(1, 1, &r));
  EXPECT_EQ(r, (GridRect{50, 20, 129, 39}));
  ASSERT_TRUE(geometry.GetCellRect(1, 4, &r));
  EXPECT_EQ(r.left, 180);  // 50 + 80 + 50 + 0
  EXPECT_EQ(geometry.HitTestCell(GridPoint{185, 25}), CCellID(1, 4));

  // A resize announced by its delta moves what lies after it.
  table.StoreColumnWidth(1, 100);
  geometry.OnSizesChanged(GridSizeChange{false, GridSizeChange::kResized, 1, 0, 20});
  ASSERT_TRUE(geometry.GetCellRect(1, 4, &r));
  EXPECT_EQ(r.left, 200);

  // Rows appended keep the sums; the viewport moves the first scrolling row.
  table.Shape(21, 10, 1, 1);
  geometry.OnSizesChanged(GridSizeChange{true, GridSizeChange::kAppended, 20, 1});
  geometry.SetScrollOffset(SB_VERT, 30);
  EXPECT_EQ(geometry.GetFirstScrollCell().row, 3);
  ASSERT_TRUE(geometry.GetCellRect(20, 0, &r));
  EXPECT_EQ(r.top, 20 + 17 * 20);
}

// ---- Scroll bars -----------------------------------------------------------------

TEST(GridScrollerPart, BarsAndLineSteps) {
  FakeOutside outside(400, 300);
  FakeTable table(20, 10, 1, 1);  // 400 x 500 pixels
  FakeLayout layout(outside.binding, table);
  FakeRepaint repaint;
  ScrollHooks hooks;
  CGridScroller scroller(outside.binding, table, table, layout, layout, repaint, hooks);

  scroller.RecalcScrollBars();
  EXPECT_TRUE(outside.host.vbar && outside.host.hbar);
  EXPECT_EQ(scroller.GetScrollMax(SB_VERT), 400 - 20 - 1);
  EXPECT_EQ(scroller.GetScrollPage(SB_VERT), 300 - 18 - 20);

  // A line down passes over a hidden row, after the editor and the tip
  // went, and repaints the scrolling part only.
  table.heights[1] = 0;
  outside.host.invalidated.clear();
  scroller.Scroll(SB_VERT, SB_LINEDOWN);
  EXPECT_EQ(hooks.log, (std::vector<std::string>{"stop editing", "hide tip"}));
  EXPECT_EQ(scroller.ReadScrollPos(SB_VERT), 20);
  ASSERT_EQ(outside.host.invalidated.size(), 1u);
  EXPECT_EQ(outside.host.invalidated[0].top, 20);

  // Drawing switched off: the bars are left alone.
  repaint.redraw = false;
  table.Shape(2, 2, 1, 1);
  scroller.RecalcScrollBars();
  EXPECT_TRUE(outside.host.vbar);
}

TEST(GridScrollerPart, AStepOutOfSightScrollsALineThatWay) {
  FakeOutside outside(400, 300);
  FakeTable table(40, 5, 1, 1);
  FakeLayout layout(outside.binding, table);
  FakeRepaint repaint;
  ScrollHooks hooks;
  CGridScroller scroller(outside.binding, table, table, layout, layout, repaint, hooks);
  scroller.RecalcScrollBars();
  const CCellArea before = layout.GetVisibleScrollArea();
  const CCellID below(before.GetMaxRow() + 1, 2);
  scroller.ScrollStepIntoView(below, GridStep::kDown, false, false);
  EXPECT_TRUE(layout.IsCellVisible(below));
  EXPECT_EQ(scroller.ReadScrollPos(SB_VERT), 20);
  // A visible cell: nothing moves.
  scroller.ScrollStepIntoView(CCellID(5, 2), GridStep::kUp, false, false);
  EXPECT_EQ(scroller.ReadScrollPos(SB_VERT), 20);
}

// ---- Sizing --------------------------------------------------------------------------

TEST(GridSizingPart, FitsAndStretches) {
  FakeOutside outside(400, 300);
  FakeTable table(4, 4, 1, 1);
  FakeScrolling scrolling;
  FakeRepaint repaint;
  CGridSizing sizing(outside.binding, table, table, table, scrolling, repaint);

  table.Cell(0, 2).SetText("heading");       // 7 characters
  table.Cell(2, 2).SetText("a longer body");  // 13
  struct Case {
    unsigned style;
    int width;
  };
  for (const Case& c : {Case{FIT_SCOPE_HEADERS, 49}, Case{FIT_SCOPE_BODY, 91}, Case{FIT_SCOPE_BOTH, 91}}) {
    SCOPED_TRACE(c.style);
    ASSERT_TRUE(sizing.FitColumnToContent(2, c.style, true));
    EXPECT_EQ(table.GetColumnWidth(2), c.width);
  }
  EXPECT_EQ(scrolling.recalcs, 3);

  // Virtual mode asks the owner to cache the column measured.
  table.virtualMode = true;
  sizing.FitColumnToContent(1, FIT_SCOPE_BODY, false);
  ASSERT_EQ(outside.owner.hints.size(), 2u);
  EXPECT_EQ(outside.owner.hints[0], CCellArea(1, 1, 3, 1));
  EXPECT_EQ(outside.owner.hints[1], CCellArea());
  table.virtualMode = false;

  // 400 pixels for four columns of 50: 200 to share among the three
  // scrolling ones, 66 each and the two left over to the first.
  table.widths = {50, 50, 50, 50};
  sizing.StretchAxis(true, false);
  EXPECT_EQ(table.widths, (std::vector<int>{50, 117, 117, 116}));
  EXPECT_EQ(repaint.refreshes, 1);
  // A hidden column stays hidden.
  table.widths = {50, 50, 0, 50};
  sizing.StretchAxis(true, false);
  EXPECT_EQ(table.widths, (std::vector<int>{50, 175, 0, 175}));
}

// ---- Painting ------------------------------------------------------------------------

TEST(GridPainterPart, DrawsEachVisibleCellOnceAndRepaintsWhatChanged) {
  FakeOutside outside(400, 300);
  FakeTable table(30, 12, 1, 1);
  std::vector<GridRect> drawn;
  for (int r = 0; r < 30; ++r)
    for (int c = 0; c < 12; ++c) {
      auto cell = std::make_unique<RecordingCell>();
      cell->drawn = &drawn;
      table.Put(r, c, std::move(cell));
    }
  FakeLayout layout(outside.binding, table);
  CGridPainter painter(outside.binding, table, table, table, layout);

  FakeDC dc(GridRect{0, 0, 400, 300});
  painter.OnDraw(&dc, nullptr);
  // 15 rows (the last cut) and 8 columns reach into 400 x 300.
  EXPECT_EQ(drawn.size(), 15u * 8u);
  EXPECT_EQ(drawn[0], (GridRect{0, 0, 49, 19}));
  std::vector<GridRect> unique(drawn);
  std::sort(unique.begin(), unique.end(),
            [](const GridRect& a, const GridRect& b) { return std::tie(a.top, a.left) < std::tie(b.top, b.left); });
  EXPECT_EQ(std::adjacent_find(unique.begin(), unique.end()), unique.end());
  EXPECT_FALSE(dc.Of(DrawOp::Line).empty());

  // A change of the selection repaints the cells on the screen only.
  outside.host.invalidated.clear();
  painter.OnSelectionChanging(false);
  painter.OnCellsSelectionChanged(CCellArea(2, 2, 2, 2));
  painter.OnCellsSelectionChanged(CCellArea(25, 2, 25, 2));
  painter.OnSelectionChanged();
  EXPECT_EQ(outside.host.invalidated, (std::vector<GridRect>{{100, 40, 150, 60}}));

  // A focus move along the row redraws both cells and their column headers.
  outside.host.invalidated.clear();
  painter.OnFocusChanged(CCellID(2, 2), CCellID(2, 3));
  EXPECT_EQ(outside.host.invalidated,
            (std::vector<GridRect>{{100, 40, 150, 60}, {100, 0, 150, 20}, {150, 40, 200, 60}, {150, 0, 200, 20}}));
}

// ---- Editing -------------------------------------------------------------------------

TEST(GridEditingPart, OpensOverTheCellAndTakesTheTextBack) {
  FakeOutside outside(400, 300);
  FakeTable table(6, 6, 1, 1);
  for (int r = 0; r < 6; ++r)
    for (int c = 0; c < 6; ++c) {
      auto cell = std::make_unique<OpeningCell>();
      cell->SetText("old");
      table.Put(r, c, std::move(cell));
    }
  FakeLayout layout(outside.binding, table);
  FakeScrolling scrolling;
  FakeRepaint repaint;
  EditHooks hooks;
  CGridEditing editing(outside.binding, table, table, layout, scrolling, repaint, hooks, nullptr);
  hooks.editing = &editing;

  editing.StartCellEdit(2, 2, GridPoint{}, VK_LBUTTON, GRID_START_MOUSE);
  EXPECT_EQ(editing.GetEditingCell(), CCellID(2, 2));
  EXPECT_EQ(hooks.log, (std::vector<std::string>{"hide tip"}));
  EXPECT_EQ(scrolling.ensured, (std::vector<CCellID>{{2, 2}}));
  EXPECT_EQ(Count(outside.owner, GRID_EDIT_STARTING), 1);
  // Another cell: the open edit reports first.
  editing.StartCellEdit(3, 3, GridPoint{}, VK_LBUTTON, GRID_START_MOUSE);
  EXPECT_EQ(hooks.log.back(), "stop editing");

  struct Case {
    const char* name;
    std::string text;
    bool valid;
    intptr_t ownerAnswer;
    std::string stored;
    bool marked;
  };
  const Case cases[] = {
      {"accepted", "new", true, 0, "new", true},
      {"refused by the cell", "new", false, 0, "old", false},
      {"vetoed by the owner", "new", true, -1, "old", false},
      {"unchanged", "old", true, 0, "old", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    table.Cell(4, 4).SetText("old");
    table.modifiedCalls.clear();
    repaint.redrawn.clear();
    hooks.valid = c.valid;
    outside.owner.answer = [&c](int code, int, int) { return code == GRID_EDIT_ENDED ? c.ownerAnswer : 0; };
    editing.StartCellEdit(4, 4, GridPoint{}, VK_LBUTTON, GRID_START_MOUSE);
    CELL_REQUEST report;
    report.item.row = 4, report.item.col = 4, report.item.text = c.text;
    ASSERT_TRUE(editing.OnEditorClosed(report, {}));
    EXPECT_EQ(table.GetItemText(4, 4), c.stored);
    EXPECT_EQ(table.modifiedCalls.size(), c.marked ? 1u : 0u);
    EXPECT_EQ(repaint.redrawn.size(), c.marked ? 1u : 0u);
    EXPECT_FALSE(table.GetCell(4, 4)->IsEditing());
    EXPECT_EQ(editing.GetEditingCell(), CCellID());
  }

  // Refused before anything opens: a read-only cell, a grid not editable.
  outside.owner.answer = nullptr;
  table.Cell(1, 1).SetState(CELL_STATE_READONLY);
  const int starts = Count(outside.owner, GRID_EDIT_STARTING);
  editing.StartCellEdit(1, 1, GridPoint{}, VK_LBUTTON, GRID_START_MOUSE);
  editing.SetEditable(false);
  editing.StartCellEdit(2, 2, GridPoint{}, VK_LBUTTON, GRID_START_MOUSE);
  EXPECT_EQ(Count(outside.owner, GRID_EDIT_STARTING), starts);

  // A change of the table's shape ends the edit first.
  hooks.log.clear();
  editing.OnTableChanging();
  EXPECT_EQ(hooks.log, (std::vector<std::string>{"stop editing"}));
}
