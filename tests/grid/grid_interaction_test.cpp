// Focus, selection, pointer modes, keys and in-place editing, driven with
// plain event records through the grid without a window.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>

#include "fake_host.h"

namespace {

// ShapeGrid with each cell's text "r,c".
void ShapeWithTexts(CGridCore& g, int rows, int cols) {
  // The test grids treat row 0 and column 0 as fixed, so texts such as "3,3" sit in scrolling
  // cells; the editing tests compare against these as the unchanged value.
  ShapeGrid(g, rows, cols);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) g.SetItemText(r, c, std::to_string(r) + "," + std::to_string(c));
}

// The middle of a cell when nothing is scrolled.
GridPoint At(int row, int col) { return GridPoint{col * 50 + 25, row * 20 + 10}; }

// Walks every row and column, fixed ones included, and asks IsCellSelected for each. A test can
// then compare the whole selection as one set, so a stray extra cell fails as surely as a missing
// one. An empty grid gives an empty set.
std::set<std::pair<int, int>> Selected(CGridCore& g) {
  std::set<std::pair<int, int>> out;
  for (int r = 0; r < g.GetRowCount(); ++r)
    for (int c = 0; c < g.GetColumnCount(); ++c)
      if (g.IsCellSelected(r, c)) out.insert({r, c});
  return out;
}

// Both corners are inclusive: Block(2, 2, 3, 3) gives four cells. Bounds given the wrong way round
// give an empty set.
std::set<std::pair<int, int>> Block(int r0, int c0, int r1, int c1) {
  std::set<std::pair<int, int>> out;
  for (int r = r0; r <= r1; ++r)
    for (int c = c0; c <= c1; ++c) out.insert({r, c});
  return out;
}

// Each matching notice adds its bool comparison, 1 or 0, so the result is the number of notices
// carrying that code.
int Count(const FakeOwner& o, int code) {
  int n = 0;
  for (const Notice& x : o.notices) n += x.code == code;
  return n;
}

// An editor that reports the way the real ones do: once, straight to the
// grid, with the key that ended it and the modifiers then held.
struct FakeEditor : IGridEditor {
  // Set by the creator in ReportingEditors before the grid sees the editor; Report dereferences
  // it.
  CGridCore* grid = nullptr;
  // A copy of what the grid asked for: row, column, id, start kind, first character and the cell's
  // text at the start.
  GridEditorRequest request;
  // The text the editor will report; a test overwrites it to stand for what the user typed.
  std::string text;
  // Characters the grid forwards are only recorded here; no test here reads them back.
  std::vector<unsigned> chars;
  // done makes every later report a no-op. abandoned is set only by EndWithoutReport, so a test
  // can tell a silent end from a reported one.
  bool done = false, abandoned = false;
  void SendChar(unsigned ch) override { chars.push_back(ch); }
  // Key 0 and no modifiers: the same once-only path as a normal end, with no navigation key
  // attached.
  void EndEdit() override { Report(0, 0); }
  void CancelEdit() override {
    // An editor that has already reported keeps the text it sent.
    if (done) return;
    // Puts the starting text back before reporting Escape, so whatever the grid does with the
    // report, the cell could only get its old value.
    text = request.text;
    Report(VK_ESCAPE, 0);
  }
  // Marks the editor done without calling the grid, so a later Report or CancelEdit does nothing.
  void EndWithoutReport() override { done = abandoned = true; }
  bool IsTextField() const override { return true; }
  // Builds a GRID_EDIT_ENDED request with the edited cell, the text and the ending key in
  // item.data, then hands it to OnEditorClosed together with the modifiers.
  void Report(unsigned key, unsigned mods) {
    if (done) return;
    // Set before the call into the grid, so a nested StopEditing or CancelEditing the grid makes
    // while handling the report finds the editor finished and cannot report twice.
    done = true;
    CELL_REQUEST r;
    r.hdr.code = GRID_EDIT_ENDED;
    r.hdr.idFrom = static_cast<int>(request.id);
    r.item.mask = CELL_INFO_TEXT | CELL_INFO_DATA;
    r.item.row = request.row, r.item.col = request.col;
    r.item.text = text;
    // The grid reads the ending key from here: VK_TAB with MK_SHIFT carries the edit one cell
    // left, and VK_ESCAPE carries nothing.
    r.item.data = static_cast<intptr_t>(key);
    grid->OnEditorClosed(r, mods);
  }
};

// Owns every editor it creates, so pointers the grid holds stay valid until this object goes.
// made.size() counts how many edits began.
struct ReportingEditors {
  std::vector<std::unique_ptr<FakeEditor>> made;
  bool fail = false;
  void Install(CGridCore& g) {
    // The creator captures this, so the store must outlive the grid that calls it.
    g.SetEditorCreator([this](CGridCore& grid, const GridEditorRequest& r) -> IGridEditor* {
      // With fail set, no editor is made; the grid must then treat the edit as never started.
      if (fail) return nullptr;
      made.push_back(std::make_unique<FakeEditor>());
      made.back()->grid = &grid;
      made.back()->request = r;
      // An untouched editor reports the cell's own text, the "equal text sends nothing" case.
      made.back()->text = r.text;
      return made.back().get();
    });
  }
  // Null when no editor has been made yet, so a test must check made.size() before dereferencing.
  FakeEditor* Last() { return made.empty() ? nullptr : made.back().get(); }
};

// The editors outlive the grid, which closes an open one as it goes.
struct EditorStore {
  // Kept in a base of its own so that its place in Interaction's base list decides the order of
  // construction and destruction.
  ReportingEditors editors;
};

// EditorStore is listed before TestGrid, so the editors are built before the grid and destroyed
// after it. The grid's closing of an open editor on destruction then still finds it alive.
struct Interaction : EditorStore, TestGrid {
  Interaction() : TestGrid(0, 0, 0, 0, 400, 300) {
    // The shape is 10 rows by 6 columns; At(3, 3) is then the point 175, 70, inside a scrolling
    // cell.
    ShapeWithTexts(grid, 10, 6);
    // Installed after shaping, so no editor can be requested while the grid is being filled.
    editors.Install(grid);
  }
  // The release carries only the modifiers, without MK_LBUTTON, as a real button-up reports the
  // button already up. For example, Click(At(2, 2), MK_SHIFT) presses and releases at 125, 50 with
  // Shift held.
  void Click(GridPoint p, unsigned mods = 0) {
    grid.OnLButtonDown(MK_LBUTTON | mods, p);
    grid.OnLButtonUp(mods, p);
  }
};

// Refuses exactly the text "bad" and accepts every other, including an empty one; CommitRules
// installs it on one cell.
class RefusingCell : public CGridCell {
  DECLARE_GRID_CELL(RefusingCell)
 public:
  bool ValidateText(const std::string& text) override { return text != "bad"; }
};
IMPLEMENT_GRID_CELL(RefusingCell, CGridCell)

}  // namespace

// ---- Selection ---------------------------------------------------------------

TEST(GridSelection, AreasAndModes) {
  // Each case starts from a fresh 10 x 6 Interaction and lists the full selection expected
  // afterwards.
  struct Case {
    const char* name;
    std::function<void(Interaction&)> act;
    std::set<std::pair<int, int>> expect;
  };
  // The first case shows the clamping: the range 0,0 to 2,2 reaches into the fixed row and column,
  // and only rows 1..2 by columns 1..2 are kept.
  const Case cases[] = {
      {"a range reaching into fixed cells starts at the first scrolling ones",
       [](Interaction& t) { t.grid.SetSelectionArea(0, 0, 2, 2); }, Block(1, 1, 2, 2)},
      {"row selection with fixed columns included",
       [](Interaction& t) {
         // With fixed columns included, a row block from anchor 2,1 to 2,3 spans the whole row,
         // columns 0..5.
         t.grid.SetRowSelectIncludesFixedColumns(true);
         t.grid.SetAnchor(CCellID(2, 1));
         t.grid.SelectRowBlock(CCellID(2, 3));
       },
       Block(2, 0, 2, 5)},
      {"max row equal to the row count deselects and selects nothing",
       [](Interaction& t) {
         t.grid.SetSelectionArea(1, 1, 2, 2);
         // Max row 10 equals the row count, one past the last row. The call refuses the area and
         // also clears the selection the line before made.
         t.grid.SetSelectionArea(1, 1, 10, 2);
       },
       {}},
      {"max below min selects nothing",
       [](Interaction& t) { t.grid.SetSelectionArea(3, 1, 2, 2); }, {}},
      {"selectCells false deselects only its rectangle",
       [](Interaction& t) {
         t.grid.SetSelectionArea(1, 1, 3, 3);
         // Clears rows 2..3 by columns 2..3 out of 1..3 by 1..3, leaving the five cells of row 1
         // and column 1.
         t.grid.SetSelectionArea(2, 2, 3, 3, false, false);
       },
       {{1, 1}, {1, 2}, {1, 3}, {2, 1}, {3, 1}}},
      {"single-row list mode: a shift press selects only its row",
       [](Interaction& t) {
         t.grid.SetWholeRowMode(true);
         t.grid.SetSingleRowSelection(true);
         t.Click(At(2, 2));
         // In whole-row, single-row mode a Shift press does not extend from row 2; only row 5's
         // scrolling cells, columns 1..5, remain.
         t.Click(At(5, 2), MK_SHIFT);
       },
       Block(5, 1, 5, 5)},
      {"single column only", [](Interaction& t) {
         // The first click sets focus on the column header; the drag that follows moves from
         // column 2's header to column 4's. With single-column selection only column 4's scrolling
         // rows, 1..9, stay selected.
         t.grid.SetSingleColumnSelection(true);
         t.Click(At(0, 2));
         t.grid.OnLButtonDown(MK_LBUTTON, At(0, 2));
         t.grid.OnMouseMove(MK_LBUTTON, At(0, 4));
         t.grid.OnLButtonUp(0, At(0, 4));
       },
       Block(1, 4, 9, 4)},
      {"selection off selects nothing, yet the focus moves",
       [](Interaction& t) {
         t.grid.EnableSelection(false);
         t.Click(At(3, 3));
         // Shift+Down still moves the focus from 3,3 to 4,3, and SelectAllScrollCells adds nothing
         // while selection is off.
         t.grid.OnKeyDown(VK_DOWN, MK_SHIFT);
         t.grid.SelectAllScrollCells();
         EXPECT_EQ(t.grid.GetFocusCell(), CCellID(4, 3));
       },
       {}},
      {"a ctrl press keeps the earlier selection across every drag step",
       [](Interaction& t) {
         t.Click(At(1, 1));
         t.grid.OnLButtonDown(MK_LBUTTON | MK_CONTROL, At(3, 3));
         // The drag overshoots to 5,5 and comes back to 4,4. The block must shrink with the
         // pointer, while the cell 1,1 from the earlier click survives every step.
         t.grid.OnMouseMove(MK_LBUTTON | MK_CONTROL, At(5, 5));
         t.grid.OnMouseMove(MK_LBUTTON | MK_CONTROL, At(4, 4));
         t.grid.OnLButtonUp(MK_CONTROL, At(4, 4));
       },
       [] {
         auto s = Block(3, 3, 4, 4);
         s.insert({1, 1});
         return s;
       }()},
      {"a ctrl press on a selected cell deselects only that cell",
       [](Interaction& t) {
         t.grid.OnLButtonDown(MK_LBUTTON, At(1, 1));
         t.grid.OnMouseMove(MK_LBUTTON, At(2, 2));
         // The plain drag selects 1..2 by 1..2. The Ctrl click on 2,1 then removes only that cell
         // and keeps the other three.
         t.grid.OnLButtonUp(0, At(2, 2));
         t.Click(At(2, 1), MK_CONTROL);
       },
       {{1, 1}, {1, 2}, {2, 2}}},
      {"a plain press discards it", [](Interaction& t) {
         t.Click(At(1, 1));
         t.Click(At(3, 3), MK_CONTROL);
         // The Ctrl click added 3,3 to 1,1; a click without Ctrl starts over with 4,4 alone.
         t.Click(At(4, 4));
       },
       {{4, 4}}},
      {"shift press extends from the anchor", [](Interaction& t) {
         t.Click(At(2, 2));
         // The anchor stays at 2,2 from the first click, so Shift at 4,3 selects rows 2..4 by
         // columns 2..3.
         t.Click(At(4, 3), MK_SHIFT);
       },
       Block(2, 2, 4, 3)},
      {"corner press selects all", [](Interaction& t) { t.Click(At(0, 0)); }, Block(1, 1, 9, 5)},
      {"row header drag selects rows", [](Interaction& t) {
         // A press on row 2's header and a drag to row 3's header select whole rows 2..3,
         // scrolling columns only.
         t.grid.OnLButtonDown(MK_LBUTTON, At(2, 0));
         t.grid.OnMouseMove(MK_LBUTTON, At(3, 0));
         t.grid.OnLButtonUp(0, At(3, 0));
       },
       Block(2, 1, 3, 5)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new Interaction per case keeps focus, anchor, modes and selection from leaking between
    // cases.
    Interaction t;
    c.act(t);
    EXPECT_EQ(Selected(t.grid), c.expect);
  }
}

// With the anchor at 2,2 and the target 4,3, the pointer mode decides the shape: rows 2..4 across,
// columns 2..3 down, the block between them, everything, or nothing for modes that do not select.
TEST(GridSelection, SelectByModeFollowsThePointerMode) {
  struct Case {
    int mode;
    std::set<std::pair<int, int>> expect;
  };
  const Case cases[] = {
      {POINTER_SELECT_ALL, Block(1, 1, 9, 5)},     {POINTER_SELECT_COLUMNS, Block(1, 2, 9, 3)},
      {POINTER_SELECT_ROWS, Block(2, 1, 4, 5)},    {POINTER_SELECT_CELLS, Block(2, 2, 4, 3)},
      {POINTER_IDLE, {}},                          {POINTER_SIZING_COLUMN, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    Interaction t;
    t.grid.SetAnchor(CCellID(2, 2));
    // The mode is the pointer's: set it through a press of the right kind.
    if (c.mode == POINTER_SELECT_ALL) t.grid.OnLButtonDown(MK_LBUTTON, At(0, 0));
    // Column 2's header press sets column mode; the other branches press the row header, the
    // corner or a scrolling cell the same way.
    if (c.mode == POINTER_SELECT_COLUMNS) t.grid.OnLButtonDown(MK_LBUTTON, At(0, 2));
    if (c.mode == POINTER_SELECT_ROWS) t.grid.OnLButtonDown(MK_LBUTTON, At(2, 0));
    if (c.mode == POINTER_SELECT_CELLS) t.grid.OnLButtonDown(MK_LBUTTON, At(2, 2));
    if (c.mode == POINTER_SIZING_COLUMN) {
      // x 99 is the last pixel of column 1, which spans 50..99. The hover comes first so the press
      // lands on a border the grid has already noticed.
      t.grid.OnMouseMove(0, GridPoint{99, 10});
      t.grid.OnLButtonDown(MK_LBUTTON, GridPoint{99, 10});
    }
    // Stops the case if the press did not produce the mode under test, since the selection check
    // would then mean nothing.
    ASSERT_EQ(t.grid.GetPointerMode(), c.mode);
    // Set again because the press itself moved the anchor.
    t.grid.SetAnchor(CCellID(2, 2));
    // Clears whatever the press selected, so only SelectByMode's own effect is compared.
    t.grid.ClearSelection();
    t.grid.SelectByMode(CCellID(4, 3));
    EXPECT_EQ(Selected(t.grid), c.expect);
  }
}

TEST(GridSelection, FocusOutsideTheTableIsNoFocus) {
  Interaction t;
  t.grid.SetFocusCell(3, 3);
  // The 0,0 case shows the clamping: a fixed cell is moved to 1,1.
  t.grid.SetFocusCell(0, 0);  // fixed: moved to the first scrolling cell
  EXPECT_EQ(t.grid.GetFocusCell(), CCellID(1, 1));
  // Row 50 is outside the 10 rows: the focus becomes -1,-1, the old focus cell loses its focus
  // state, and arrow keys go unhandled.
  t.grid.SetFocusCell(50, 2);
  EXPECT_EQ(t.grid.GetFocusCell(), CCellID(-1, -1));
  EXPECT_FALSE(t.grid.GetItemState(1, 1) & CELL_STATE_FOCUS);
  EXPECT_FALSE(t.grid.OnKeyDown(VK_DOWN, 0));
}

// ---- Pointer ---------------------------------------------------------------

TEST(GridPointer, ClickToEditAndItsJitter) {
  // Offsets up to 4 pixels on each axis still count as a click on the focused cell; 5 pixels turns
  // the press into a drag.
  struct Case {
    const char* name;
    GridPoint move;     // relative to the press; none when 0, 0
    unsigned moveFlags;
    bool edits;
  };
  const Case cases[] = {
      {"still", {0, 0}, MK_LBUTTON, true},
      {"a pixel of jitter", {1, 1}, MK_LBUTTON, true},
      {"at the threshold", {4, -4}, MK_LBUTTON, true},
      {"beyond the threshold", {5, 0}, MK_LBUTTON, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Interaction t;
    // The first click gives 3,3 the focus; only a press on the focused cell enters the
    // pending-edit mode checked below.
    t.Click(At(3, 3));
    ASSERT_EQ(t.grid.GetFocusCell(), CCellID(3, 3));
    // The capture count before the second press, so the check can show that pending mode takes no
    // capture.
    const int captures = t.host.captures;
    const GridPoint p = At(3, 3);
    t.grid.OnLButtonDown(MK_LBUTTON, p);
    EXPECT_EQ(t.grid.GetPointerMode(), POINTER_PENDING_EDIT);
    EXPECT_EQ(t.host.captures, captures);  // no capture while pending
    const GridPoint q{p.x + c.move.x, p.y + c.move.y};
    // A zero offset sends no move at all, the pure press-and-release case.
    if (c.move.x || c.move.y) t.grid.OnMouseMove(c.moveFlags, q);
    t.grid.OnLButtonUp(0, q);
    EXPECT_EQ(t.editors.made.size(), c.edits ? 1u : 0u);
    EXPECT_EQ(t.grid.GetPointerMode(), POINTER_IDLE);
    if (c.edits) {
      EXPECT_EQ(t.editors.Last()->request.startKind, GRID_START_MOUSE);
      // A mouse start reports VK_LBUTTON as its first character.
      EXPECT_EQ(t.editors.Last()->request.ch, VK_LBUTTON);
      EXPECT_EQ(t.grid.GetEditingCell(), CCellID(3, 3));
    } else {
      EXPECT_EQ(t.grid.GetSelectedCount(), 0);  // the pending-drag release resets the selection
    }
  }
}

TEST(GridPointer, PendingEditReleasedOutsideEndsAtTheNextMove) {
  Interaction t;
  // The first click gives 3,3 the focus, so the press that follows is pending an edit.
  t.Click(At(3, 3));
  t.grid.OnLButtonDown(MK_LBUTTON, At(3, 3));
  // The release happened over another window; the next move comes without
  // the button.
  t.grid.OnMouseMove(0, At(5, 2));
  // A move without the button ends the pending edit at once, so the late release opens no editor.
  EXPECT_EQ(t.grid.GetPointerMode(), POINTER_IDLE);
  t.grid.OnLButtonUp(0, At(5, 2));
  EXPECT_TRUE(t.editors.made.empty());
  // The grid is back to normal: a plain click moves the focus as usual.
  t.Click(At(5, 2));
  EXPECT_EQ(t.grid.GetFocusCell(), CCellID(5, 2));
}

// The new width is the release x less the column's left edge. For example, column 2 released at
// 170 becomes 170 - 100 = 70; pressing column 2's left border at 101 sizes column 1, which spans
// 50..99, to 130 - 50 = 80.
TEST(GridPointer, BorderResizing) {
  struct Case {
    const char* name;
    GridPoint press, release;
    std::function<void(Interaction&)> setup;
    int col, width;  // the column expected to change and its width
  };
  // Column 2 spans x 100..149; its right border is at 149, its left at 100.
  const Case cases[] = {
      {"right border", {148, 10}, {170, 10}, nullptr, 2, 70},
      {"left border resizes the previous column", {101, 10}, {130, 5}, nullptr, 1, 80},
      {"dragged past the left edge hides it", {148, 10}, {20, 10}, nullptr, 2, 0},
      {"hiding refused", {148, 10}, {20, 10}, [](Interaction& t) { t.grid.SetColumnsCanHide(false); }, 2, 1},
      {"released where pressed", {148, 10}, {148, 10}, nullptr, 2, 50},
      {"hidden neighbour skipped", {51, 10}, {110, 10},
       [](Interaction& t) {
         // Column 1 is hidden, so column 2 starts at 50 and the press at 51 is on its left border.
         // The previous visible column is 0, which becomes 110 - 0 = 110 wide.
         t.grid.SetColumnWidth(1, 0);
         t.grid.SetResizeHiddenColumns(false);
       },
       0, 110},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Interaction t;
    if (c.setup) c.setup(t);
    std::vector<int> before;
    // Widths before the drag, so the check can prove that every other column kept its width.
    for (int col = 0; col < 6; ++col) before.push_back(t.grid.GetColumnWidth(col));
    const GridPoint press = c.press;
    // The hover must show the sizing cursor before the press counts as a border press.
    t.grid.OnMouseMove(0, press);
    EXPECT_EQ(t.host.cursor, GRID_CURSOR_SIZE_WE);
    t.grid.OnLButtonDown(MK_LBUTTON, press);
    ASSERT_EQ(t.grid.GetPointerMode(), POINTER_SIZING_COLUMN);
    // A move halfway makes the grid draw its sizing line, which is then checked to be 2 pixels
    // wide.
    t.grid.OnMouseMove(MK_LBUTTON, GridPoint{(press.x + c.release.x) / 2, 10});
    GridRect line;
    ASSERT_TRUE(t.grid.GetSizingLine(&line));
    EXPECT_EQ(line.Width(), 2);
    t.grid.OnLButtonUp(0, c.release);
    // Every capture taken by the press is released by the button-up.
    EXPECT_EQ(t.host.releases, t.host.captures);
    EXPECT_FALSE(t.grid.GetSizingLine(&line));
    for (int col = 0; col < 6; ++col)
      EXPECT_EQ(t.grid.GetColumnWidth(col), col == c.col ? c.width : before[col]) << "column " << col;
  }

  // Rows the same way: the border between rows 2 and 3 in the fixed column.
  Interaction t;
  // Row 2 spans y 40..59, so 59 is its bottom border in the fixed column. The release at 75 gives
  // it 75 - 40 = 35.
  t.grid.OnMouseMove(0, GridPoint{10, 59});
  t.grid.OnLButtonDown(MK_LBUTTON, GridPoint{10, 59});
  t.grid.OnMouseMove(MK_LBUTTON, GridPoint{10, 70});
  t.grid.OnLButtonUp(0, GridPoint{10, 75});
  EXPECT_EQ(t.grid.GetRowHeight(2), 35);
}

// Losing the capture mid-drag drops the resize: the mode goes idle, the line goes away, and the
// later release leaves column 2 at 50.
TEST(GridPointer, CaptureLostMidResizeEndsThePress) {
  Interaction t;
  t.grid.OnMouseMove(0, GridPoint{148, 10});
  t.grid.OnLButtonDown(MK_LBUTTON, GridPoint{148, 10});
  t.grid.OnMouseMove(MK_LBUTTON, GridPoint{180, 10});
  t.grid.OnCaptureChanged();
  EXPECT_EQ(t.grid.GetPointerMode(), POINTER_IDLE);
  GridRect line;
  EXPECT_FALSE(t.grid.GetSizingLine(&line));
  t.grid.OnLButtonUp(0, GridPoint{180, 10});
  EXPECT_EQ(t.grid.GetColumnWidth(2), 50);
  // Nothing is released, because the capture had already been taken away.
  EXPECT_EQ(t.host.releases, 0);  // the capture was already gone
}

TEST(GridPointer, DoubleClickOnABorderAutoSizesOnce) {
  // X gives down, up, down, double click, up; other systems down, up,
  // double click, up. The hand moves a pixel between.
  struct Case {
    const char* name;
    bool secondDown;
  };
  // Both event orders must give one fit only, not a fit followed by a second resize from the final
  // release.
  for (const Case& c : {Case{"toolkit order", true}, Case{"double click in place of the second down", false}}) {
    SCOPED_TRACE(c.name);
    Interaction t;
    t.grid.SetItemText(3, 2, "a rather longer text");
    // Column 2 then spans 100..399, so 397 and 398 are on its right border.
    t.grid.SetColumnWidth(2, 300);
    const GridPoint p{397, 10}, q{398, 10};  // column 2 ends at 399
    t.grid.OnMouseMove(0, p);
    t.grid.OnLButtonDown(MK_LBUTTON, p);
    t.grid.OnLButtonUp(0, p);
    if (c.secondDown) t.grid.OnLButtonDown(MK_LBUTTON, q);
    t.grid.OnLButtonDblClk(MK_LBUTTON, q);
    const int fitted = t.grid.GetColumnWidth(2);
    // The fit shrinks the column from 300 but keeps room for the 20 characters of the longer text.
    EXPECT_LT(fitted, 300);
    EXPECT_GE(fitted, 20 * FakeDC::kCharWidth);
    // A release 3 pixels further right must not resize the fitted column again.
    t.grid.OnLButtonUp(0, GridPoint{q.x + 3, 10});
    EXPECT_EQ(t.grid.GetColumnWidth(2), fitted);
    EXPECT_EQ(t.host.releases, t.host.captures);
  }
}

// The grid is grown to 100 by 20 so there is room to scroll.
TEST(GridPointer, AutoScrollTicksFollowThePointer) {
  Interaction t;
  ShapeWithTexts(t.grid, 100, 20);
  t.grid.RecalcScrollBars();
  t.grid.OnLButtonDown(MK_LBUTTON, At(2, 2));
  // The first press starts the autoscroll timer at 25 ms, before any move reaches the edge.
  EXPECT_EQ(t.host.timer, GRID_AUTOSCROLL_TIMER);
  EXPECT_EQ(t.host.timerMs, 25);
  // At(13, 2) is y 270; row 13 spans 260..279 and row 14 would end at 299.
  t.grid.OnMouseMove(MK_LBUTTON, At(13, 2));  // the last whole row; then out
  t.host.pointer = GridPoint{130, 400};       // below the window
  // Each tick with the pointer below the window scrolls one row: three ticks take the focus from
  // 13 to 16.
  for (int i = 0; i < 3; ++i) t.grid.OnTimer(GRID_AUTOSCROLL_TIMER);
  EXPECT_EQ(t.grid.GetFocusCell().row, 16);
  EXPECT_GT(t.grid.ReadScrollPos(SB_VERT), 0);
  const CCellArea vis = t.grid.GetVisibleScrollArea();
  // The selection follows down to the last visible row and no further.
  EXPECT_TRUE(t.grid.IsCellSelected(vis.GetMaxRow(), 2));
  EXPECT_FALSE(t.grid.IsCellSelected(vis.GetMaxRow() + 1, 2));
  t.grid.OnMouseMove(MK_LBUTTON, At(5, 6));
  t.host.pointer = GridPoint{500, 100};  // right of it
  t.grid.OnTimer(GRID_AUTOSCROLL_TIMER);
  EXPECT_GT(t.grid.ReadScrollPos(SB_HORZ), 0);
  // A timer id other than GRID_AUTOSCROLL_TIMER is ignored.
  t.grid.OnTimer(12345);  // not ours
  t.grid.OnLButtonUp(0, GridPoint{130, 299});
  // The release stops the timer and returns the pointer to idle.
  EXPECT_EQ(t.host.timer, 0u);
  EXPECT_EQ(t.grid.GetPointerMode(), POINTER_IDLE);
}

TEST(GridPointer, NotificationsOfClicks) {
  Interaction t;
  int commands = 0;
  struct Owner : FakeOwner {
    int* commands;
    void OnGridCommand(int) override { ++*commands; }
  } owner;
  owner.commands = &commands;
  t.grid.SetOwner(&owner);
  t.Click(At(2, 3));
  // One click gives exactly one of each notice and one command to the owner.
  EXPECT_EQ(Count(owner, GRID_SEL_CHANGING), 1);
  EXPECT_EQ(Count(owner, GRID_SEL_CHANGED), 1);
  EXPECT_EQ(Count(owner, NM_CLICK), 1);
  EXPECT_EQ(commands, 1);
  // The right release on column 4's header reports row 0 and moves the focus to 1,4.
  t.grid.OnRButtonUp(0, At(0, 4));  // a header: the focus goes to its first scrolling cell
  EXPECT_EQ(owner.notices.back().code, NM_RCLICK);
  EXPECT_EQ(owner.notices.back().row, 0);
  EXPECT_EQ(t.grid.GetFocusCell(), CCellID(1, 4));
  // 390, 290 lies beyond the last of the 10 rows, so the notice reports row -1.
  t.grid.OnRButtonUp(0, GridPoint{390, 290});
  EXPECT_EQ(owner.notices.back().code, NM_RCLICK);
  EXPECT_EQ(owner.notices.back().row, -1);
  // A double click on a cell also opens its editor.
  t.grid.OnLButtonDblClk(MK_LBUTTON, At(4, 4));
  EXPECT_EQ(owner.notices.back().code, NM_DBLCLK);
  EXPECT_EQ(t.grid.GetEditingCell(), CCellID(4, 4));
}

// ---- Keys ------------------------------------------------------------------

TEST(GridKeys, MovesOverHiddenRowsAndColumns) {
  // Each case names the focus before the key and the focus expected after it.
  struct Case {
    CCellID from;
    unsigned key, mods;
    CCellID to;
  };
  // 10 x 6, fixed row and column; row 3, row 9 and column 3 hidden.
  const Case cases[] = {
      {{2, 2}, VK_DOWN, 0, {4, 2}},          {{4, 2}, VK_UP, 0, {2, 2}},
      {{2, 2}, VK_RIGHT, 0, {2, 4}},         {{2, 4}, VK_LEFT, 0, {2, 2}},
      {{1, 1}, VK_UP, 0, {1, 1}},            {{1, 1}, VK_LEFT, 0, {1, 1}},
      {{8, 5}, VK_DOWN, 0, {8, 5}},          {{2, 5}, VK_RIGHT, 0, {2, 5}},
      {{2, 5}, VK_TAB, 0, {4, 1}},           {{4, 1}, VK_TAB, MK_SHIFT, {2, 5}},
      {{8, 5}, VK_TAB, 0, {8, 5}},           {{1, 1}, VK_TAB, MK_SHIFT, {1, 1}},
      {{4, 4}, VK_HOME, 0, {4, 1}},          {{4, 1}, VK_END, 0, {4, 5}},
      {{4, 4}, VK_HOME, MK_CONTROL, {1, 1}}, {{4, 1}, VK_END, MK_CONTROL, {8, 5}},
      {{4, 4}, VK_NEXT, 0, {8, 4}},          {{4, 4}, VK_PRIOR, 0, {1, 4}},
  };
  // Row 3, row 9 and column 3 are hidden in every case. So Down from 2,2 lands on 4,2, Page Down
  // stops at row 8, and Tab from 2,5 wraps to 4,1, skipping the hidden row 3.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "from " << c.from.row << "," << c.from.col << " key " << c.key);
    Interaction t;
    t.grid.SetRowHeight(3, 0);
    t.grid.SetRowHeight(9, 0);
    t.grid.SetColumnWidth(3, 0);
    t.grid.SetFocusCell(c.from);
    EXPECT_TRUE(t.grid.OnKeyDown(c.key, c.mods));
    EXPECT_EQ(t.grid.GetFocusCell(), c.to);
    // A move that changes the cell leaves only the new focus cell selected; a blocked move selects
    // nothing new.
    if (c.to != c.from) {
      EXPECT_EQ(Selected(t.grid), (std::set<std::pair<int, int>>{{c.to.row, c.to.col}}));
    }
  }
}

TEST(GridKeys, ShiftExtendsEditsStartAndTabCanLeave) {
  Interaction t;
  t.Click(At(2, 2));
  // Shift+Down then Shift+Right grow the selection from the anchor 2,2 to 3,3.
  t.grid.OnKeyDown(VK_DOWN, MK_SHIFT);
  t.grid.OnKeyDown(VK_RIGHT, MK_SHIFT);
  EXPECT_EQ(Selected(t.grid), Block(2, 2, 3, 3));
  // A plain arrow from focus 3,3 collapses the selection to the new cell 4,3.
  t.grid.OnKeyDown(VK_DOWN, 0);
  EXPECT_EQ(Selected(t.grid), Block(4, 3, 4, 3));
  EXPECT_FALSE(t.grid.OnKeyDown('Q', 0));  // not the grid's: default handling

  // Escape, Tab and a Ctrl chord open no editor; only a plain character starts a typed edit.
  t.grid.OnChar(VK_ESCAPE, 0);
  t.grid.OnChar(VK_TAB, 0);
  t.grid.OnChar('x', MK_CONTROL);
  EXPECT_TRUE(t.editors.made.empty());
  t.grid.OnChar('x', 0);
  ASSERT_EQ(t.editors.made.size(), 1u);
  EXPECT_EQ(t.editors.Last()->request.startKind, GRID_START_TYPED);
  EXPECT_EQ(t.editors.Last()->request.ch, unsigned('x'));
  // The editor is closed before the next start, so only one edit is open at a time.
  t.editors.Last()->Report(0, 0);
  // F2 starts an edit reported with the mouse start kind.
  t.grid.OnKeyDown(VK_F2, 0);
  ASSERT_EQ(t.editors.made.size(), 2u);
  EXPECT_EQ(t.editors.Last()->request.startKind, GRID_START_MOUSE);
  t.editors.Last()->Report(0, 0);

  // With Tab leaving the grid, the key passes the focus to the host and leaves the focus cell at
  // 4,3.
  t.grid.SetTabLeavesGrid(true);
  EXPECT_TRUE(t.grid.OnKeyDown(VK_TAB, 0));
  EXPECT_EQ(t.host.focusPassed, 1);
  EXPECT_EQ(t.grid.GetFocusCell(), CCellID(4, 3));
  // The dialog code asks for Tab only while SetWantTabKey is left on.
  EXPECT_EQ(t.grid.OnGetDlgCode(0), DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_WANTTAB);
  t.grid.SetWantTabKey(false);
  EXPECT_EQ(t.grid.OnGetDlgCode(0), DLGC_WANTARROWS | DLGC_WANTCHARS);
}

TEST(GridKeys, TabOnTheLastColumnScrollsToTheLeftEdge) {
  Interaction t;
  ShapeWithTexts(t.grid, 40, 20);
  t.grid.RecalcScrollBars();
  // Column 19 is the last of 20; EnsureVisible scrolls right so the check below starts from a
  // nonzero position.
  t.grid.SetFocusCell(2, 19);
  t.grid.EnsureVisible(2, 19);
  ASSERT_GT(t.grid.ReadScrollPos(SB_HORZ), 0);
  // Tab on the last column wraps to the first scrolling column of the next row and scrolls back to
  // the left edge.
  t.grid.OnKeyDown(VK_TAB, 0);
  EXPECT_EQ(t.grid.GetFocusCell(), CCellID(3, 1));
  EXPECT_EQ(t.grid.ReadScrollPos(SB_HORZ), 0);
  t.grid.OnKeyDown(VK_END, MK_CONTROL);
  EXPECT_EQ(t.grid.GetFocusCell(), CCellID(39, 19));
  // Ctrl+End leaves the vertical bar at its last position, the maximum less the page plus one.
  EXPECT_EQ(t.grid.ReadScrollPos(SB_VERT), t.grid.GetScrollMax(SB_VERT) - t.grid.GetScrollPage(SB_VERT) + 1);
}

// ---- Editing ---------------------------------------------------------------

TEST(GridEditing, FirstCharacterByStartKind) {
  struct Case {
    unsigned ch;
    int kind;
    GridFirstChar expect;
  };
  // For typed starts, a key code that shares its value with a character counts as that character
  // and is typed in. Carried starts select all and type nothing; Backspace types without
  // selecting.
  const Case cases[] = {
      {VK_LBUTTON, GRID_START_MOUSE, {false, false}},
      {VK_RETURN, GRID_START_TYPED, {false, false}},
      {VK_BACK, GRID_START_TYPED, {false, true}},
      {VK_TAB, GRID_START_TYPED, {true, false}},
      {' ', GRID_START_TYPED, {true, true}},  // a blank typed is typed in
      {'a', GRID_START_TYPED, {true, true}},
      {'!', GRID_START_TYPED, {true, true}},  // 0x21: typed, not Page Up
      {'(', GRID_START_TYPED, {true, true}},  // 0x28: typed, not Down
      {0x4E2D, GRID_START_TYPED, {true, true}},
      {VK_TAB, GRID_START_CARRIED, {true, false}},
      {VK_DOWN, GRID_START_CARRIED, {true, false}},
      {VK_NEXT, GRID_START_CARRIED, {true, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "char " << c.ch << " kind " << c.kind);
    const GridFirstChar got = ClassifyFirstChar(c.ch, c.kind);
    EXPECT_EQ(got.selectAll, c.expect.selectAll);
    EXPECT_EQ(got.typeIt, c.expect.typeIt);
  }
}

TEST(GridEditing, CommitRules) {
  struct Case {
    const char* name;
    std::string text;
    std::function<void(Interaction&)> setup;
    std::string stored;
    bool modified;
    int endedNotices;
  };
  const Case cases[] = {
      {"equal text sends nothing", "3,3", nullptr, "3,3", false, 0},
      {"accepted text marks the cell modified", "new", nullptr, "new", true, 1},
      {"the cell's validation refuses", "bad",
       [](Interaction& t) {
         // Sets the text after the type change so the cell holds "3,3" under the new type.
         t.grid.SetCellType(3, 3, RefusingCell::GetThisClass());
         t.grid.SetItemText(3, 3, "3,3");
         t.grid.SetModified(false);
       },
       "3,3", false, 0},
      {"the owner's veto restores", "vetoed",
       [](Interaction& t) {
         // A -1 answer to GRID_EDIT_ENDED vetoes the commit; the notice still counts once.
         t.owner.answer = [](int code, int, int) { return code == GRID_EDIT_ENDED ? -1 : 0; };
       },
       "3,3", false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Interaction t;
    if (c.setup) c.setup(t);
    // Cleared after setup, so texts written by setup do not count as modified.
    t.grid.SetModified(false);
    t.grid.SetFocusCell(3, 3);
    // Point -1, -1 with VK_LBUTTON starts the edit as if by mouse, without a pointer position.
    t.grid.StartCellEdit(3, 3, GridPoint{-1, -1}, VK_LBUTTON);
    ASSERT_EQ(t.grid.GetEditingCell(), CCellID(3, 3));
    EXPECT_TRUE(t.grid.IsCellBeingEdited(3, 3));
    // Stands for what the user typed; Report then sends it with Return.
    t.editors.Last()->text = c.text;
    t.editors.Last()->Report(VK_RETURN, 0);
    EXPECT_EQ(t.grid.GetItemText(3, 3), c.stored);
    EXPECT_EQ(t.grid.GetModified(3, 3), c.modified);
    EXPECT_EQ(Count(t.owner, GRID_EDIT_ENDED), c.endedNotices);
    EXPECT_FALSE(t.grid.IsCellBeingEdited(3, 3));
    EXPECT_EQ(t.grid.GetEditingCell(), CCellID(-1, -1));
    EXPECT_EQ(t.grid.GetFocusCell(), CCellID(3, 3));  // Return does not move
  }

  // A missing cell: the rows went while the report was on its way.
  Interaction t;
  t.grid.CommitCellEdit(50, 2, "x");
  t.grid.CommitCellEdit(-1, -1, "x");
  EXPECT_EQ(Count(t.owner, GRID_EDIT_ENDED), 0);
}

TEST(GridEditing, NavigationKeysCarryTheEditOn) {
  Interaction t;
  t.Click(At(2, 2));
  // The typed edit begins in 2,2, the cell the click focused.
  t.grid.OnChar('z', 0);
  ASSERT_EQ(t.editors.made.size(), 1u);
  t.editors.Last()->text = "zz";
  // The text is stored before moving, and the edit carries on to 2,1 with a request holding that
  // cell's own text.
  t.editors.Last()->Report(VK_TAB, MK_SHIFT);  // Shift+Tab: backwards
  EXPECT_EQ(t.grid.GetItemText(2, 2), "zz");
  EXPECT_EQ(t.grid.GetFocusCell(), CCellID(2, 1));
  ASSERT_EQ(t.editors.made.size(), 2u);
  const GridEditorRequest& next = t.editors.Last()->request;
  EXPECT_EQ(next.row, 2);
  EXPECT_EQ(next.col, 1);
  EXPECT_EQ(next.ch, VK_TAB);
  EXPECT_EQ(next.startKind, GRID_START_CARRIED);
  EXPECT_EQ(next.text, "2,1");
  // Ctrl+Down carries the edit down to 3,1 and opens a third editor.
  t.editors.Last()->Report(VK_DOWN, MK_CONTROL);
  EXPECT_EQ(t.grid.GetFocusCell(), CCellID(3, 1));
  EXPECT_EQ(t.editors.made.size(), 3u);
  // Escape closes the edit without carrying it anywhere, so no fourth editor appears.
  t.editors.Last()->Report(VK_ESCAPE, 0);
  EXPECT_EQ(t.editors.made.size(), 3u);
}

TEST(GridEditing, StopEditingEndsTheEditedCellOnce) {
  Interaction t;
  t.grid.SetFocusCell(3, 3);
  t.grid.StartCellEdit(3, 3, GridPoint{-1, -1}, VK_LBUTTON);
  // StopEditing must end the edited cell 3,3, not the focus cell it moved to.
  t.grid.SetFocusCell(5, 5);  // the focus moved away meanwhile
  t.editors.Last()->text = "kept";
  t.grid.StopEditing();
  EXPECT_TRUE(t.editors.Last()->done);
  EXPECT_EQ(t.grid.GetItemText(3, 3), "kept");
  // A second stop finds nothing open, so the notice count stays at one.
  t.grid.StopEditing();
  EXPECT_EQ(Count(t.owner, GRID_EDIT_ENDED), 1);

  // Shape changes end the edit first, into the shape it began in.
  t.grid.StartCellEdit(9, 2, GridPoint{-1, -1}, VK_LBUTTON);
  t.editors.Last()->text = "before";
  // Shrinking to 5 rows ends the edit of row 9 before the row is removed.
  t.grid.SetRowCount(5);
  EXPECT_TRUE(t.editors.Last()->done);
  EXPECT_EQ(t.grid.GetEditingCell(), CCellID(-1, -1));
}

// A cancelled edit keeps the cell's text, tells the owner nothing and
// moves nothing, whatever the editor held.
TEST(GridEditing, CancelEditingKeepsTheTextAndTheFocusCell) {
  Interaction t;
  t.grid.SetModified(false);
  t.grid.SetFocusCell(3, 3);
  // A typed start with 'x' shows that cancelling discards even what the start put in.
  t.grid.StartCellEdit(3, 3, GridPoint{-1, -1}, 'x', GRID_START_TYPED);
  ASSERT_EQ(t.grid.GetEditingCell(), CCellID(3, 3));
  t.editors.Last()->text = "typed";
  t.grid.CancelEditing();
  EXPECT_TRUE(t.editors.Last()->done);
  // Cancel goes through the editor's own reporting path, not a silent end.
  EXPECT_FALSE(t.editors.Last()->abandoned);
  EXPECT_EQ(t.grid.GetItemText(3, 3), "3,3");
  EXPECT_FALSE(t.grid.GetCell(3, 3)->IsEditing());
  EXPECT_EQ(t.grid.GetEditingCell(), CCellID(-1, -1));
  EXPECT_EQ(t.grid.GetFocusCell(), CCellID(3, 3));
  EXPECT_EQ(Count(t.owner, GRID_EDIT_ENDED), 0);
  EXPECT_FALSE(t.grid.GetModified(3, 3));
  // With nothing open, cancelling is a no-op and creates no editor.
  t.grid.CancelEditing();  // nothing open: nothing happens
  EXPECT_EQ(t.editors.made.size(), 1u);
}

TEST(GridEditing, FailedOrVetoedEditorsLeaveTheCellAlone) {
  Interaction t;
  // The creator returns nullptr, so the cell's Edit fails and the cell does not enter editing.
  t.editors.fail = true;
  t.grid.SetFocusCell(2, 2);
  CGridCellBase* cell = t.grid.GetCell(2, 2);
  EXPECT_FALSE(cell->Edit(2, 2, GridRect{}, GridPoint{}, IDC_CELL_EDITOR, 'a'));
  EXPECT_FALSE(cell->IsEditing());
  t.grid.StartCellEdit(2, 2, GridPoint{-1, -1}, VK_LBUTTON);
  EXPECT_EQ(t.grid.GetEditingCell(), CCellID(-1, -1));
  t.editors.fail = false;

  // A -1 answer to GRID_EDIT_STARTING stops the editor before it is made.
  t.owner.answer = [](int code, int, int) { return code == GRID_EDIT_STARTING ? -1 : 0; };
  t.grid.StartCellEdit(2, 2, GridPoint{-1, -1}, VK_LBUTTON);
  EXPECT_TRUE(t.editors.made.empty());
  t.owner.answer = nullptr;
  // A read-only cell opens no editor, whether asked directly or by typing.
  t.grid.SetItemState(2, 2, CELL_STATE_READONLY);
  t.grid.StartCellEdit(2, 2, GridPoint{-1, -1}, VK_LBUTTON);
  t.grid.OnChar('a', 0);
  EXPECT_TRUE(t.editors.made.empty());
}

// The editors and the owner are declared outside the block, so they outlive the grid destroyed at
// its end.
TEST(GridEditing, DestroyingTheGridMidEditReportsNothing) {
  ReportingEditors editors;
  FakeOwner owner;
  {
    FakePlatform platform;
    FakeHost host(400, 300);
    CGridCore grid(0, 0, 0, 0, &platform);
    grid.SetHost(&host);
    grid.SetOwner(&owner);
    ShapeWithTexts(grid, 5, 5);
    editors.Install(grid);
    grid.StartCellEdit(2, 2, GridPoint{-1, -1}, VK_LBUTTON);
    ASSERT_EQ(editors.made.size(), 1u);
  }
  // The grid ended the open editor silently, and the owner heard no GRID_EDIT_ENDED.
  EXPECT_TRUE(editors.Last()->abandoned);
  EXPECT_EQ(Count(owner, GRID_EDIT_ENDED), 0);
}

// ---- Faults of the painting and the scroll page ----------------------------

TEST(GridFaults, LowRowsDrawNoTextOutsideTheirCells) {
  // Every height from 0 up to a line with both margins is tried, so rows too low for their text
  // are covered.
  const int margin = FakeDC::kCharWidth;  // the default cell's margin is a space
  for (int height = 0; height <= 2 * margin + FakeDC::kLineHeight; ++height) {
    SCOPED_TRACE(height);
    TestGrid t(6, 3, 1, 1);
    for (int r = 0; r < 6; ++r) t.grid.SetRowHeight(r, height);
    for (int c = 0; c < 3; ++c) t.grid.SetColumnWidth(c, 60);
    for (int r = 0; r < 6; ++r)
      for (int c = 0; c < 3; ++c) t.grid.SetItemText(r, c, "Text" + std::to_string(r) + std::to_string(c));
    FakeDC dc(GridRect{0, 0, 400, 300});
    t.grid.OnDraw(&dc);
    for (const DrawOp& op : dc.Of(DrawOp::Text)) {
      // Each text is "Text" plus the row and column digits. Here there are at most 6 rows and 3
      // columns, so characters 4 and 5 name the cell.
      const int row = op.text[4] - '0', col = op.text[5] - '0';
      GridRect cell;
      ASSERT_TRUE(t.grid.GetCellRect(row, col, &cell));
      // Widens the cell by one on the right and bottom, so it can be compared with the exclusive
      // edges of the ink box.
      cell.right++, cell.bottom++;
      // What can show: the line box, cut by the clip.
      GridRect ink{op.rect.left, op.rect.top, op.rect.left + FakeDC::kCharWidth * 6, op.rect.top + FakeDC::kLineHeight};
      if (op.clipped) {
        EXPECT_FALSE(op.clip.IsEmpty());
        // A clipped draw can show only the overlap of its line box with the clip.
        ink = GridRect{std::max(ink.left, op.clip.left), std::max(ink.top, op.clip.top),
                       std::min(ink.right, op.clip.right), std::min(ink.bottom, op.clip.bottom)};
      }
      EXPECT_TRUE(ink.left >= cell.left && ink.top >= cell.top && ink.right <= cell.right &&
                  ink.bottom <= cell.bottom)
          << op.text << " at " << op.rect.left << "," << op.rect.top;
    }
  }
}

TEST(GridFaults, ScrollPageIsTheClientLessTheFixedBands) {
  struct Case {
    int barRoom;
    int rows, cols;
  };
  // Scroll-bar room and shapes are varied so that one bar, both bars or neither may appear.
  for (const Case& c : {Case{0, 100, 20}, Case{18, 100, 20}, Case{0, 100, 3}, Case{18, 100, 3}, Case{18, 5, 20}}) {
    SCOPED_TRACE(testing::Message() << "room " << c.barRoom << " " << c.rows << "x" << c.cols);
    TestGrid t(0, 0, 0, 0, 400, 300);
    t.host.barRoom = c.barRoom;
    ShapeWithTexts(t.grid, c.rows, c.cols);
    t.grid.RecalcScrollBars();
    const GridRect client = t.host.ClientRect();
    if (t.grid.HasVertScrollBar()) {
      // The fixed row is 20 high and the fixed column 50 wide, so a page is the client less those
      // bands.
      EXPECT_EQ(t.grid.GetScrollPage(SB_VERT), client.Height() - 20);
    }
    if (t.grid.HasHorzScrollBar()) {
      EXPECT_EQ(t.grid.GetScrollPage(SB_HORZ), client.Width() - 50);
    }
    // Scrolled to the end, the last row and column end inside the client.
    t.grid.OnVScroll(SB_BOTTOM);
    t.grid.OnHScroll(SB_RIGHT);
    GridRect last;
    ASSERT_TRUE(t.grid.GetCellRect(c.rows - 1, c.cols - 1, &last));
    EXPECT_LE(last.bottom, client.bottom - 1);
    EXPECT_LE(last.right, client.right - 1);
  }
}
