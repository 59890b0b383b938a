// The input parts, each made alone: where a key leads (a plain function of
// the sizes), the press, the pointer, the keys, drag and drop and the title
// tip, over a fake table and layout and recorders of the parts they drive.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "griddragdrop.h"
#include "gridkeys.h"
#include "gridpointer.h"
#include "gridpress.h"
#include "gridtiptracker.h"
#include "keynavigation.h"
#include "part_fakes.h"

namespace {

struct SortState : IGridSortState {
  int column = -1;
  bool ascending = true;
  int GetSortColumn() const override { return column; }
  bool GetSortAscending() const override { return ascending; }
};

struct DragSettings : IGridDragSettings {
  bool dragDrop = false, columnsMovable = false;
  bool GetDragDropOn() const override { return dragDrop; }
  bool GetColumnsMovable() const override { return columnsMovable; }
};

std::string Cell(const char* what, int row, int col) {
  return std::string(what) + " " + std::to_string(row) + "," + std::to_string(col);
}

struct PointerHooks : CGridPointer::Hooks {
  CGridPointer* pointer = nullptr;
  std::vector<std::string> log;
  void PressInFixedColumn(CCellID c) override { pointer->PressInFixedColumn(c); }
  void PressInFixedRow(CCellID c) override { pointer->PressInFixedRow(c); }
  bool SortItems(int col, bool ascending, intptr_t) override {
    log.push_back("sort " + std::to_string(col) + (ascending ? " up" : " down"));
    return true;
  }
  void BeginSelectionDrag() override { log.push_back("drag"); }
  int OnDragOver(const std::string*, unsigned, GridPoint) override { return GRID_DROP_NONE; }
  bool OnDrop(const std::string*, int, GridPoint) override { return false; }
  void OnDragLeave() override {}
  void StartCellEdit(int row, int col, GridPoint, unsigned, int) override { log.push_back(Cell("edit", row, col)); }
  void StopEditing() override { log.push_back("stop editing"); }
};

struct KeyHooks : CGridKeys::Hooks {
  std::vector<std::string> log;
  void OnEditCopy() override { log.push_back("copy"); }
  void OnEditCut() override { log.push_back("cut"); }
  void OnEditPaste() override { log.push_back("paste"); }
  void OnEditSelectAll() override { log.push_back("select all"); }
  void EmptySelectedCells() override { log.push_back("empty"); }
  void StartCellEdit(int row, int col, GridPoint, unsigned ch, int kind) override {
    static const char* kinds[] = {"mouse", "typed", "carried"};
    log.push_back(Cell("edit", row, col) + " " + kinds[kind]);
  }
};

// A pointer over a 30 x 10 table of 20 x 50 pixel cells in a 400 x 300
// window, with recorders of what it drives.
struct Pointer {
  Pointer()
      : table(30, 10, 1, 1),
        layout(outside.binding, table),
        press(outside.binding),
        pointer(outside.binding,
                CGridPointer::Parts{table, table, table, layout, scrolling, selection, editing, sizing, sorting, tips,
                                    drag},
                press, hooks) {
    hooks.pointer = &pointer;
  }
  FakeOutside outside;
  FakeTable table;
  FakeLayout layout;
  FakeScrolling scrolling;
  FakeSelection selection;
  FakeEditState editing;
  FakeSizing sizing;
  SortState sorting;
  FakeTips tips;
  DragSettings drag;
  CGridPress press;
  PointerHooks hooks;
  CGridPointer pointer;
};

GridPoint At(int row, int col) { return GridPoint{col * 50 + 25, row * 20 + 10}; }

}  // namespace

// ---- Where a key leads -------------------------------------------------------------

TEST(GridKeyNavigation, KeysLeadOverHiddenRowsAndColumns) {
  // 10 x 6, one fixed row and column; rows 3 and 9 and column 3 hidden.
  const std::vector<int> heights{20, 20, 20, 0, 20, 20, 20, 20, 20, 0};
  const std::vector<int> widths{50, 50, 50, 0, 50, 50};
  const GridKeySpace space{1, 1, heights, widths};
  struct Case {
    CCellID from;
    unsigned key, mods;
    int pageRows;
    CCellID to;
    GridStep step;
  };
  const Case cases[] = {
      {{2, 2}, VK_DOWN, 0, 0, {4, 2}, GridStep::kDown},
      {{4, 2}, VK_UP, 0, 0, {2, 2}, GridStep::kUp},
      {{2, 2}, VK_RIGHT, 0, 0, {2, 4}, GridStep::kRight},
      {{2, 4}, VK_LEFT, 0, 0, {2, 2}, GridStep::kLeft},
      {{1, 1}, VK_UP, 0, 0, {1, 1}, GridStep::kUp},
      {{1, 1}, VK_LEFT, 0, 0, {1, 1}, GridStep::kLeft},
      {{8, 5}, VK_DOWN, 0, 0, {8, 5}, GridStep::kDown},
      {{2, 5}, VK_RIGHT, 0, 0, {2, 5}, GridStep::kRight},
      {{2, 5}, VK_TAB, 0, 0, {4, 1}, GridStep::kNextLine},
      {{4, 1}, VK_TAB, MK_SHIFT, 0, {2, 5}, GridStep::kPreviousLine},
      {{8, 5}, VK_TAB, 0, 0, {8, 5}, GridStep::kRight},
      {{1, 1}, VK_TAB, MK_SHIFT, 0, {1, 1}, GridStep::kLeft},
      {{4, 4}, VK_HOME, 0, 0, {4, 1}, GridStep::kJump},
      {{4, 1}, VK_END, 0, 0, {4, 5}, GridStep::kJump},
      {{4, 4}, VK_HOME, MK_CONTROL, 0, {1, 1}, GridStep::kJump},
      {{4, 1}, VK_END, MK_CONTROL, 0, {8, 5}, GridStep::kJump},
      {{4, 4}, VK_NEXT, 0, 0, {8, 4}, GridStep::kJump},  // the page could not move: the last shown row
      {{4, 4}, VK_PRIOR, 0, 0, {1, 4}, GridStep::kJump},
      {{4, 4}, VK_NEXT, 0, 3, {7, 4}, GridStep::kJump},  // the page moved three rows
      {{2, 4}, VK_NEXT, 0, 1, {2, 4}, GridStep::kJump},  // onto hidden row 3: back up
      {{5, 2}, VK_PRIOR, 0, -2, {4, 2}, GridStep::kJump},  // onto row 3: down again
      {{5, 2}, 'Q', 0, 0, {5, 2}, GridStep::kJump},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "from " << c.from.row << "," << c.from.col << " key " << c.key << " mods "
                                    << c.mods << " page " << c.pageRows);
    const GridKeyMove move = NextCellForKey(c.key, c.mods, c.from, space, c.pageRows);
    EXPECT_EQ(move.to, c.to);
    EXPECT_EQ(move.step, c.step);
  }
}

// ---- The press ---------------------------------------------------------------------

TEST(GridPressPart, CaptureAndTimerAreHeldOnceAndGivenUpOnce) {
  FakeOutside outside;
  CGridPress press(outside.binding);
  press.Capture();
  press.Capture();
  press.StartAutoScroll(25);
  EXPECT_EQ(outside.host.captures, 1);
  EXPECT_EQ(outside.host.timer, GRID_AUTOSCROLL_TIMER);
  press.SetButtonHeld(true);
  press.HandOverToDrag();
  press.ReleaseCapture();
  EXPECT_EQ(outside.host.releases, 1);
  EXPECT_EQ(outside.host.timer, 0u);
  EXPECT_FALSE(press.IsButtonHeld());
  // Taken away by the window: not released again.
  press.Capture();
  press.CaptureLost();
  press.ReleaseCapture();
  EXPECT_EQ(outside.host.releases, 1);
  press.SetDragColumn(2);
  EXPECT_FALSE(press.HeaderDragUnderway());
  press.SetMode(POINTER_DRAGGING, GRID_CURSOR_ARROW);
  EXPECT_TRUE(press.HeaderDragUnderway());
}

// ---- The pointer -----------------------------------------------------------------

TEST(GridPointerPart, APressSelectsAndItsTimerMovesTheSelectionOnDirectly) {
  Pointer p;
  p.pointer.OnLButtonDown(MK_LBUTTON, At(3, 3));
  EXPECT_EQ(p.selection.anchor, CCellID(3, 3));
  EXPECT_EQ(p.selection.log, (std::vector<std::string>{"focus 3,3", "drop kept", "cells 3,3"}));
  EXPECT_EQ(p.press.GetMode(), POINTER_SELECT_CELLS);
  EXPECT_EQ(p.outside.host.timer, GRID_AUTOSCROLL_TIMER);
  EXPECT_EQ(p.outside.host.captures, 1);
  EXPECT_EQ(p.hooks.log, (std::vector<std::string>{"stop editing"}));
  EXPECT_EQ(p.tips.dismissals, 1);

  // Held below the window: each tick steps the focus down and into view,
  // and the selection reaches the last row shown, with no key involved.
  p.selection.log.clear();
  p.outside.host.pointer = GridPoint{175, 400};
  p.pointer.OnTimer(GRID_AUTOSCROLL_TIMER);
  EXPECT_EQ(p.selection.log, (std::vector<std::string>{"focus 4,3", "cells 14,3"}));
  ASSERT_EQ(p.scrolling.steps.size(), 1u);
  EXPECT_EQ(p.scrolling.steps[0].first, CCellID(4, 3));
  EXPECT_EQ(p.scrolling.steps[0].second, GridStep::kDown);
  p.pointer.OnTimer(12345);  // not its timer
  EXPECT_EQ(p.scrolling.steps.size(), 1u);

  p.outside.owner.notices.clear();
  p.pointer.OnLButtonUp(0, At(4, 3));
  EXPECT_EQ(p.press.GetMode(), POINTER_IDLE);
  EXPECT_EQ(p.outside.host.timer, 0u);
  EXPECT_EQ(p.outside.host.releases, 1);
  ASSERT_EQ(p.outside.owner.notices.size(), 2u);
  EXPECT_EQ(p.outside.owner.notices[0].code, GRID_SEL_CHANGED);
  EXPECT_EQ(p.outside.owner.notices[1].code, NM_CLICK);
}

TEST(GridPointerPart, HeadersResizeAndSort) {
  Pointer p;
  // Column 1 ends at x 99: a press on its border, released 31 pixels on.
  p.pointer.OnMouseMove(0, GridPoint{98, 10});
  EXPECT_EQ(p.outside.host.cursor, GRID_CURSOR_SIZE_WE);
  p.pointer.OnLButtonDown(MK_LBUTTON, GridPoint{98, 10});
  ASSERT_EQ(p.press.GetMode(), POINTER_SIZING_COLUMN);
  GridRect line;
  p.pointer.OnMouseMove(MK_LBUTTON, GridPoint{120, 10});
  ASSERT_TRUE(p.pointer.GetSizingLine(&line));
  EXPECT_EQ(line.left, 120);
  p.pointer.OnLButtonUp(0, GridPoint{129, 10});
  EXPECT_EQ(p.sizing.log, (std::vector<std::string>{"column 1 79"}));
  EXPECT_FALSE(p.pointer.GetSizingLine(&line));

  // A header press sorts when asked to, the other way round on the sorted
  // column, and selects the column.
  p.pointer.SetSortOnHeaderClick(true);
  p.sorting.column = 2;
  for (int col : {2, 4}) {
    p.pointer.OnLButtonDown(MK_LBUTTON, At(0, col));
    p.pointer.OnLButtonUp(0, At(0, col));
  }
  EXPECT_EQ(p.hooks.log.back(), "sort 4 up");
  EXPECT_EQ(p.hooks.log[p.hooks.log.size() - 3], "sort 2 down");
  EXPECT_EQ(p.selection.log.back(), "columns 0,4");
}

// ---- The keys ------------------------------------------------------------------------

TEST(GridKeysPart, NavigationMovesSelectionAndFocusUnlessAPressIsUnderway) {
  FakeOutside outside;
  FakeTable table(10, 6, 1, 1);
  table.heights[3] = 0;
  FakeLayout layout(outside.binding, table);
  FakeScrolling scrolling;
  FakeSelection selection;
  FakeSizing sizing;
  FakeTips tips;
  CGridPress press(outside.binding);
  KeyHooks hooks;
  CGridKeys keys(outside.binding, CGridKeys::Parts{table, table, layout, scrolling, selection, sizing, tips}, press,
                 hooks);
  selection.focus = selection.anchor = CCellID(2, 2);

  // Shift+Down: over the hidden row, the block from the anchor kept.
  ASSERT_TRUE(keys.OnKeyDown(VK_DOWN, MK_SHIFT));
  EXPECT_EQ(selection.log, (std::vector<std::string>{"drop kept", "cells 4,2", "focus 4,2"}));
  EXPECT_EQ(selection.anchor, CCellID(2, 2));
  EXPECT_EQ(outside.owner.notices.size(), 2u);
  ASSERT_EQ(scrolling.steps.size(), 1u);
  EXPECT_EQ(scrolling.steps[0].second, GridStep::kDown);
  EXPECT_EQ(tips.dismissals, 1);
  // Without Shift the anchor follows.
  keys.OnKeyDown(VK_RIGHT, 0);
  EXPECT_EQ(selection.anchor, CCellID(4, 3));

  // While a press is under way the keys move the focus alone.
  selection.log.clear();
  press.SetMode(POINTER_SELECT_CELLS);
  keys.OnKeyDown(VK_DOWN, 0);
  EXPECT_EQ(selection.log, (std::vector<std::string>{"focus 5,3"}));
  keys.OnChar('x', 0);
  EXPECT_TRUE(hooks.log.empty());
  press.SetMode(POINTER_IDLE);

  // Edits, commands, Tab out of the grid, and keys that are not the grid's.
  keys.OnKeyDown(VK_F2, 0);
  keys.OnChar('x', 0);
  keys.OnKeyDown('C', MK_CONTROL);
  keys.OnKeyDown(VK_INSERT, MK_SHIFT);
  keys.OnKeyDown(VK_DELETE, 0);
  EXPECT_EQ(hooks.log, (std::vector<std::string>{"edit 5,3 mouse", "edit 5,3 typed", "copy", "paste", "empty"}));
  EXPECT_FALSE(keys.OnKeyDown('Q', 0));
  keys.SetTabLeavesGrid(true);
  EXPECT_TRUE(keys.OnKeyDown(VK_TAB, 0));
  EXPECT_EQ(outside.host.focusPassed, 1);
  EXPECT_EQ(selection.focus, CCellID(5, 3));

  // An edit ended by a navigation key moves on and opens the next cell.
  keys.SetTabLeavesGrid(false);
  hooks.log.clear();
  keys.CarryEditOn(VK_RETURN, 0);
  keys.CarryEditOn(VK_TAB, 0);
  EXPECT_EQ(hooks.log, (std::vector<std::string>{"edit 5,4 carried"}));
}

// ---- Drag and drop -----------------------------------------------------------------

TEST(GridDragDropPart, DropsHighlightPasteMoveColumnsAndRows) {
  struct Hooks : CGridDragDrop::Hooks {
    CGridDragDrop* drag = nullptr;
    std::vector<std::string> log;
    int OnDragOver(const std::string* t, unsigned k, GridPoint p) override { return drag->OnDragOver(t, k, p); }
    void OnDragLeave() override { drag->OnDragLeave(); }
    bool CopySelectionText(std::string* text) override {
      *text = "dragged";
      return true;
    }
    bool PasteTextAt(CCellID start, const std::string& text, bool) override {
      log.push_back(Cell("paste", start.row, start.col) + " " + text);
      return true;
    }
    void EmptySelectedCells() override { log.push_back("empty"); }
  };
  FakeOutside outside;
  FakeTable table(8, 5, 1, 1);
  FakeLayout layout(outside.binding, table);
  FakeSelection selection;
  FakeEditState editing;
  editing.readOnly.insert({5, 2});
  FakeRepaint repaint;
  CGridPress press(outside.binding);
  Hooks hooks;
  CGridDragDrop drag(outside.binding, table, table, table, table, layout, selection, editing, repaint, press, hooks);
  hooks.drag = &drag;
  drag.SetDragDropOn(true);

  const std::string text = "dropped";
  EXPECT_EQ(drag.OnDragEnter(&text, 0, At(3, 2)), GRID_DROP_MOVE);
  EXPECT_EQ(drag.GetDropTargetCell(), CCellID(3, 2));
  EXPECT_TRUE(table.Cell(3, 2).IsDropTarget());
  EXPECT_EQ(drag.OnDragOver(&text, MK_CONTROL, At(4, 2)), GRID_DROP_COPY);
  EXPECT_EQ(repaint.redrawn, (std::vector<CCellID>{{3, 2}, {3, 2}, {4, 2}}));
  // The highlight is the target cell's bit, on one cell at a time.
  EXPECT_FALSE(table.Cell(3, 2).IsDropTarget());
  EXPECT_TRUE(table.Cell(4, 2).IsDropTarget());
  EXPECT_EQ(drag.OnDragOver(&text, 0, At(5, 2)), GRID_DROP_NONE);  // read-only
  EXPECT_EQ(drag.GetDropTargetCell(), CCellID());
  EXPECT_FALSE(table.Cell(4, 2).IsDropTarget());
  EXPECT_TRUE(drag.OnDrop(&text, GRID_DROP_MOVE, At(4, 2)));
  EXPECT_EQ(hooks.log, (std::vector<std::string>{"paste 4,2 dropped"}));

  // A header dragged onto another column's header moves the column.
  press.SetDragColumn(1);
  press.SetMode(POINTER_DRAGGING);
  EXPECT_TRUE(drag.OnDrop(nullptr, GRID_DROP_MOVE, At(0, 3)));
  EXPECT_EQ(table.order, (std::vector<int>{0, 2, 3, 1, 4}));
  EXPECT_EQ(press.GetDragColumn(), -1);
  EXPECT_EQ(press.GetMode(), POINTER_IDLE);

  // The grid's own drag of a virtual-mode row drops it below another row;
  // the moved row's cells are not emptied.
  table.virtualMode = true;
  press.SetDragRow(2);
  outside.host.drag = [&](const std::string&) {
    drag.OnDragOver(nullptr, 0, At(5, 1));
    drag.OnDrop(nullptr, GRID_DROP_MOVE, At(5, 1));
    return GRID_DROP_MOVE;
  };
  hooks.log.clear();
  drag.BeginSelectionDrag();
  EXPECT_EQ(outside.host.dragged, (std::vector<std::string>{"dragged"}));
  EXPECT_EQ(table.log, (std::vector<std::string>{"move row 2 below 5"}));
  EXPECT_TRUE(hooks.log.empty());
}

// ---- The title tip -------------------------------------------------------------------

TEST(GridTipTrackerPart, ShowsCutTextsWhileThePointerRests) {
  struct Hooks : CGridTipTracker::Hooks {
    std::vector<std::string> shown;
    int hidden = 0;
    bool ShowTitleTip(const GridTitleTip& tip) override {
      shown.push_back(tip.text);
      return true;
    }
    void HideTitleTip() override { ++hidden; }
  };
  FakeOutside outside;
  FakeTable table(4, 3, 1, 1);
  table.Cell(1, 1).SetText("a text much wider than its cell");
  FakeLayout layout(outside.binding, table);
  FakeEditState editing;
  CGridPress press(outside.binding);
  Hooks hooks;
  CGridTipTracker tips(outside.binding, table, table, layout, editing, press, hooks);

  tips.Update(At(2, 1));  // "2,1" fits
  tips.Update(At(1, 1));
  tips.Update(GridPoint{At(1, 1).x + 10, At(1, 1).y});  // still over its cell
  EXPECT_EQ(hooks.shown, (std::vector<std::string>{"a text much wider than its cell"}));
  EXPECT_TRUE(tips.IsTitleTipShown());
  tips.Update(At(2, 1));
  EXPECT_EQ(hooks.hidden, 1);
  // Not while a press is under way, nor over the cell being edited.
  press.SetMode(POINTER_SELECT_CELLS);
  tips.Update(At(1, 1));
  press.SetMode(POINTER_IDLE);
  editing.editing = CCellID(1, 1);
  tips.Update(At(1, 1));
  EXPECT_EQ(hooks.shown.size(), 1u);
  editing.editing = CCellID();
  tips.Update(At(1, 1));
  tips.Dismiss();
  tips.Dismiss();
  EXPECT_EQ(hooks.hidden, 2);
}
