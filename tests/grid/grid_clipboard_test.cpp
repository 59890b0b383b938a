/*
 * Checks the grid's copy, cut, paste, delete and select-all against a fake host that keeps the
 * clipboard string and a fake owner that records notices and can answer them. Each test builds a
 * TestGrid, usually names every cell "rNcM" with FillCellNames, sets selection, read-only or
 * hidden rows and columns, then calls the grid and compares cell texts or the host's clipboard.
 * Copied text puts a tab between fields and CR LF between lines, and paste reads the same layout
 * back. The last test plugs in its own editor through SetEditorCreator to see how paste treats an
 * open editor.
 */
#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include "fake_host.h"
#include "gridcallercheck.h"

namespace {

// ORs the selected flag into each cell's current state, so a selection can be scattered rather
// than a rectangle and flags such as read-only stay set.
void Select(CGridCore& g, std::initializer_list<CCellID> cells) {
  for (const CCellID& id : cells) g.SetItemState(id.row, id.col, g.GetItemState(id.row, id.col) | CELL_STATE_SELECTED);
}

}  // namespace

// The copied text spans the bounding rectangle of the selected cells: an unselected cell inside it
// gives an empty field, so (1,1) with (2,2) gives "r1c1\t\r\n\tr2c2". A zero-height row or
// zero-width column leaves nothing at all, not even a separator.
TEST(GridClipboard, CopyText) {
  struct Case {
    const char* name;
    std::initializer_list<CCellID> selected;
    int hiddenRow, hiddenCol;
    std::string text;
  };
  const Case cases[] = {
      {"one cell", {{1, 1}}, -1, -1, "r1c1"},
      {"two cells apart in a row", {{1, 1}, {1, 3}}, -1, -1, "r1c1\t\tr1c3"},
      {"a block", {{1, 1}, {1, 2}, {2, 1}, {2, 2}}, -1, -1, "r1c1\tr1c2\r\nr2c1\tr2c2"},
      {"hidden column leaves no field", {{1, 1}, {1, 3}}, -1, 2, "r1c1\tr1c3"},
      {"hidden row leaves no line", {{1, 1}, {3, 1}}, 2, -1, "r1c1\r\nr3c1"},
      {"unselected cells inside the bounds", {{1, 1}, {2, 2}}, -1, -1, "r1c1\t\r\n\tr2c2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestGrid t(5, 5, 1, 1);
    FillCellNames(t.grid);
    if (c.hiddenRow >= 0) t.grid.SetRowHeight(c.hiddenRow, 0);
    if (c.hiddenCol >= 0) t.grid.SetColumnWidth(c.hiddenCol, 0);
    Select(t.grid, c.selected);
    std::string text;
    ASSERT_TRUE(t.grid.CopySelectionText(&text));
    EXPECT_EQ(text, c.text);
    // OnEditCopy must put exactly the text CopySelectionText built onto the host clipboard.
    t.grid.OnEditCopy();
    EXPECT_EQ(t.host.clipboard, c.text);
  }
  // With nothing selected there is nothing to copy, and the host clipboard is never set.
  TestGrid none(3, 3, 1, 1);
  std::string text;
  EXPECT_FALSE(none.grid.CopySelectionText(&text));
  none.grid.OnEditCopy();
  EXPECT_FALSE(none.host.hasClipboard);
}

TEST(GridClipboard, PastePlacement) {
  struct Case {
    const char* name;
    std::string text;
    CCellID start;
    // Texts of rows 1..3, columns 1..3 afterwards ("." = unchanged).
    std::vector<std::string> rows;
  };
  // In "beyond the grid" the start (3,3) is the last cell of the 4 by 4 grid, so only "a" fits and
  // the rest of the block is dropped.
  const Case cases[] = {
      {"a word", "x", {1, 1}, {"x . .", ". . .", ". . ."}},
      {"a word with CR LF writes the word alone", "x\r\n", {1, 1}, {"x . .", ". . .", ". . ."}},
      {"a block", "a\tb\r\nc\td", {2, 2}, {". . .", ". a b", ". c d"}},
      {"commas are text", "1,5\tA, B", {1, 1}, {"1,5 A,_B .", ". . .", ". . ."}},
      {"trailing separator writes nothing more", "a\t", {1, 1}, {"a . .", ". . .", ". . ."}},
      {"an empty field empties its cell", "a\t\tb", {1, 1}, {"a _ b", ". . .", ". . ."}},
      {"blanks are trimmed", "  a \t b", {1, 2}, {". a b", ". . .", ". . ."}},
      {"beyond the grid is dropped", "a\tb\tc\r\nd\te\tf\r\ng", {3, 3}, {". . .", ". . .", ". . a"}},
      {"read-only cell keeps its text", "a\tb\tc", {1, 1}, {"a . c", ". . .", ". . ."}},
      {"vetoed cell keeps its text", "a\r\nb\r\nc", {1, 3}, {". . a", ". . .", ". . c"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestGrid t(4, 4, 1, 1);
    FillCellNames(t.grid);
    // Making (1,2) read-only skips "b" without shifting the later fields, so "c" still lands in
    // (1,3).
    if (std::string(c.name).find("read-only") == 0)
      t.grid.SetItemState(1, 2, t.grid.GetItemState(1, 2) | CELL_STATE_READONLY);
    // The owner returns -1 to the end-of-edit notice for row 2 only, so the middle line "b" pasted
    // down column 3 is rejected and rows 1 and 3 still change.
    if (std::string(c.name).find("vetoed") == 0)
      t.owner.answer = [](int code, int row, int col) { return code == GRID_EDIT_ENDED && row == 2 ? -1 : 0; };
    ASSERT_TRUE(t.grid.PasteTextAt(c.start, c.text, true));
    for (int r = 1; r <= 3; ++r) {
      std::istringstream words(c.rows[static_cast<size_t>(r - 1)]);
      for (int col = 1; col <= 3; ++col) {
        std::string w;
        words >> w;
        // "." expects the cell's original name, "_" alone expects an empty text, and the loop
        // below turns any "_" inside a word into a space, so "A,_B" expects "A, B".
        std::string expected = w == "." ? "r" + std::to_string(r) + "c" + std::to_string(col) : w == "_" ? "" : w;
        for (char& ch : expected)
          if (ch == '_') ch = ' ';
        EXPECT_EQ(t.grid.GetItemText(r, col), expected) << r << "," << col;
      }
    }
  }
}

TEST(GridClipboard, PasteSkipsHiddenCellsAndSelectsTheBlock) {
  TestGrid t(5, 5, 1, 1);
  FillCellNames(t.grid);
  t.grid.SetRowHeight(2, 0);
  t.grid.SetColumnWidth(2, 0);
  // Row 2 and column 2 have zero size, so the 2 by 2 block skips them and lands on (1,1), (1,3),
  // (3,1) and (3,3). A bare "\n" also ends a line here.
  ASSERT_TRUE(t.grid.PasteTextAt(CCellID(1, 1), "a\tb\nc\td", true));
  EXPECT_EQ(t.grid.GetItemText(1, 1), "a");
  EXPECT_EQ(t.grid.GetItemText(1, 3), "b");
  EXPECT_EQ(t.grid.GetItemText(3, 1), "c");
  EXPECT_EQ(t.grid.GetItemText(3, 3), "d");
  EXPECT_EQ(t.grid.GetItemText(2, 2), "r2c2");
  // The pasted block becomes the selection, and its bounds run over the skipped row and column.
  EXPECT_EQ(t.grid.GetSelectionBounds(), CCellArea(1, 1, 3, 3));
  // A start cell that cannot be edited pastes nothing.
  t.grid.SetItemState(4, 4, t.grid.GetItemState(4, 4) | CELL_STATE_READONLY);
  EXPECT_FALSE(t.grid.PasteTextAt(CCellID(4, 4), "z", true));
  // A start outside the grid also pastes nothing and reports failure.
  EXPECT_FALSE(t.grid.PasteTextAt(CCellID(9, 9), "z", true));
}

TEST(GridClipboard, ABlockWithCommasComesBack) {
  TestGrid t(4, 4, 1, 1);
  FillCellNames(t.grid);
  t.grid.SetItemText(1, 1, "1,5");
  t.grid.SetItemText(1, 2, "A, B");
  t.grid.SetItemText(2, 1, "x\ty");  // a tab in a text cannot come back whole
  // Overwriting the tab text keeps the copied block free of tabs inside a field, since such a tab
  // would split the field when pasted.
  t.grid.SetItemText(2, 1, "plain");
  t.grid.SetSelectionArea(1, 1, 2, 2);
  t.grid.OnEditCopy();
  const std::string copied = t.host.clipboard;
  TestGrid other(4, 4, 1, 1);
  other.host.clipboard = copied;
  other.host.hasClipboard = true;
  other.grid.SetFocusCell(1, 1);
  other.grid.OnEditPaste();
  for (int r = 1; r <= 2; ++r)
    for (int c = 1; c <= 2; ++c) EXPECT_EQ(other.grid.GetItemText(r, c), t.grid.GetItemText(r, c));
}

TEST(GridClipboard, CutDeleteSelectAllAndTheEnableRules) {
  TestGrid t(4, 4, 1, 1);
  FillCellNames(t.grid);
  EXPECT_FALSE(t.grid.CanEditCopy());
  EXPECT_FALSE(t.grid.CanEditCut());
  EXPECT_FALSE(t.grid.CanEditPaste());
  EXPECT_TRUE(t.grid.CanEditSelectAll());

  t.grid.SetSelectionArea(1, 1, 1, 2);
  // A read-only cell can still be selected and copied, so copy and cut stay enabled; the cut
  // copies its text but leaves it in place.
  t.grid.SetItemState(1, 2, t.grid.GetItemState(1, 2) | CELL_STATE_READONLY | CELL_STATE_SELECTED);
  EXPECT_TRUE(t.grid.CanEditCopy());
  EXPECT_TRUE(t.grid.CanEditCut());
  // A clipboard that refuses the text leaves the cells alone.
  t.host.clipboardWorks = false;
  t.grid.OnEditCut();
  EXPECT_EQ(t.grid.GetItemText(1, 1), "r1c1");
  t.host.clipboardWorks = true;
  // Only the editable cell (1,1) is emptied; both texts still reach the clipboard.
  t.grid.OnEditCut();
  EXPECT_EQ(t.host.clipboard, "r1c1\tr1c2");
  EXPECT_EQ(t.grid.GetItemText(1, 1), "");
  EXPECT_EQ(t.grid.GetItemText(1, 2), "r1c2");  // read-only

  t.grid.SetFocusCell(2, 2);
  // The clipboard now holds the cut text and the focus cell is editable, so paste is allowed; a
  // read-only focus cell disables it again.
  EXPECT_TRUE(t.grid.CanEditPaste());
  t.grid.SetItemState(2, 2, t.grid.GetItemState(2, 2) | CELL_STATE_READONLY);
  EXPECT_FALSE(t.grid.CanEditPaste());

  t.grid.OnEditSelectAll();
  // 9 is the 3 by 3 block left of the 4 by 4 grid once its fixed first row and column are
  // excluded.
  EXPECT_EQ(t.grid.GetSelectedCount(), 9);
  ASSERT_GE(t.owner.notices.size(), 2u);
  // Select-all must send the changing notice and then the changed notice as its last two.
  EXPECT_EQ(t.owner.notices[t.owner.notices.size() - 2].code, GRID_SEL_CHANGING);
  EXPECT_EQ(t.owner.notices.back().code, GRID_SEL_CHANGED);

  t.grid.SetEditable(false);
  EXPECT_FALSE(t.grid.CanEditCut());
  // With the grid not editable, emptying the selected cells changes nothing.
  t.grid.EmptySelectedCells();
  EXPECT_EQ(t.grid.GetItemText(3, 3), "r3c3");
  t.grid.EnableSelection(false);
  EXPECT_FALSE(t.grid.CanEditSelectAll());
}

TEST(GridClipboard, PasteStartCell) {
  // Selection's top-left, else the focus cell, else the first cell in view.
  TestGrid t(4, 4, 1, 1);
  t.host.clipboard = "p";
  t.host.hasClipboard = true;
  // With neither selection nor focus, the paste starts at the first cell in view, (1,1) here.
  t.grid.OnEditPaste();
  EXPECT_EQ(t.grid.GetItemText(1, 1), "p");
  t.grid.ClearSelection();
  t.grid.SetFocusCell(2, 3);
  t.grid.OnEditPaste();
  EXPECT_EQ(t.grid.GetItemText(2, 3), "p");
  // A selection wins over the focus cell (2,3); a one-field text writes only the top-left cell and
  // does not fill the rest of the selection.
  t.grid.SetSelectionArea(3, 2, 3, 3);
  t.grid.OnEditPaste();
  EXPECT_EQ(t.grid.GetItemText(3, 2), "p");
  EXPECT_EQ(t.grid.GetItemText(3, 3), "");
}

TEST(GridClipboard, TextFromTheStringTable) {
  // Registers a format string under an id for SetItemTextFromResource to fill with its arguments,
  // here giving "2 of five".
  CGridCore::RegisterStringResource(4101, "%d of %s");
  TestGrid t(3, 3, 1, 1);
  EXPECT_TRUE(t.grid.SetItemTextFromResource(1, 1, 4101, 2, "five"));
  EXPECT_EQ(t.grid.GetItemText(1, 1), "2 of five");
  const unsigned long checks = GridCheckFailures();
  // An unregistered id fails, counts exactly one check failure and leaves the cell's text alone.
  EXPECT_FALSE(t.grid.SetItemTextFromResource(1, 1, 4102, 2, "five"));
  EXPECT_EQ(GridCheckFailures(), checks + 1);
  EXPECT_EQ(t.grid.GetItemText(1, 1), "2 of five");
}

namespace {
struct PasteEditor : IGridEditor {
  CGridCore* grid = nullptr;
  GridEditorRequest request;
  bool textField = true;
  int pastes = 0;
  bool done = false;
  void SendChar(unsigned) override {}
  void EndEdit() override {
    if (done) return;
    done = true;
    CELL_REQUEST r;
    r.hdr.code = GRID_EDIT_ENDED;
    r.item.mask = CELL_INFO_TEXT | CELL_INFO_DATA;
    r.item.row = request.row, r.item.col = request.col;
    r.item.text = "edited";
    grid->OnEditorClosed(r, 0);
  }
  void CancelEdit() override { EndEdit(); }
  void EndWithoutReport() override { done = true; }
  bool IsTextField() const override { return textField; }
  void PasteClipboard() override { ++pastes; }
};
}  // namespace

// An open text field takes the paste itself; any other editor ends first,
// so its text cannot land over the pasted one.
TEST(GridClipboard, PasteWithAnOpenEditor) {
  for (bool textField : {true, false}) {
    SCOPED_TRACE(textField);
    std::vector<std::unique_ptr<PasteEditor>> editors;
    TestGrid t(4, 4, 1, 1);
    // The editors are owned by the test's vector and the grid only gets a raw pointer, so each
    // editor outlives its use by the grid.
    t.grid.SetEditorCreator([&](CGridCore& g, const GridEditorRequest& r) -> IGridEditor* {
      editors.push_back(std::make_unique<PasteEditor>());
      editors.back()->grid = &g;
      editors.back()->request = r;
      editors.back()->textField = textField;
      return editors.back().get();
    });
    t.host.clipboard = "pasted";
    t.host.hasClipboard = true;
    t.grid.SetFocusCell(1, 1);
    t.grid.StartCellEdit(1, 1, GridPoint{}, VK_LBUTTON);
    ASSERT_EQ(editors.size(), 1u);
    t.grid.OnEditPaste();
    EXPECT_EQ(editors[0]->pastes, textField ? 1 : 0);
    EXPECT_EQ(editors[0]->done, !textField);
    // A text field takes the paste itself, so the cell keeps its empty text; any other editor
    // first reports "edited", and the paste then writes over it.
    EXPECT_EQ(t.grid.GetItemText(1, 1), textField ? "" : "pasted");
    t.grid.StopEditing();
  }
}
