/*
 * Checks that the grid's storage keeps a consistent shape through row and column changes,
 * reordering, cell replacement and failed allocation. CheckInvariants is the shared check: it
 * compares the counts, fixed counts, size totals, corner position, focus and per-cell state bits
 * against each other, and the sequence test runs it after construction and after every step.
 * CountedCell, made the default cell type, counts live cells and throws once a construction budget
 * runs out, so the ownership and allocation tests read leaks and rollbacks off g_liveCells. The
 * virtual-mode tests check selection keys and the row order permutation.
 */
#include <gtest/gtest.h>

#include <functional>
#include <numeric>

#include "fake_host.h"
#include "gridcallercheck.h"

namespace {

// Shape invariants of a grid outside virtual mode.
void CheckInvariants(CGridCore& g) {
  // A failed ASSERT returns from this helper only, so the remaining checks are skipped for that
  // grid while the calling test goes on.
  const int rows = g.GetRowCount(), cols = g.GetColumnCount();
  ASSERT_LE(g.GetFixedRowCount(), rows);
  ASSERT_LE(g.GetFixedColumnCount(), cols);
  // Outside virtual mode the column order must be the identity 0..cols-1; the reordering tests
  // below rely on this to show that deletes and count changes reset it.
  std::vector<int> identity(cols);
  std::iota(identity.begin(), identity.end(), 0);
  EXPECT_EQ(g.GetColumnOrder(), identity);
  // Totals are summed in 64 bits and compared with the 64-bit getters, so a large grid cannot
  // overflow the expected value.
  int64_t totalH = 0, totalW = 0;
  for (int r = 0; r < rows; ++r) totalH += g.GetRowHeight(r);
  for (int c = 0; c < cols; ++c) totalW += g.GetColumnWidth(c);
  EXPECT_EQ(g.GetTotalHeight64(), totalH);
  EXPECT_EQ(g.GetTotalWidth64(), totalW);
  // The running sums behind the geometry agree with the stored sizes.
  int fixedH = 0, fixedW = 0;
  for (int r = 0; r < g.GetFixedRowCount(); ++r) fixedH += g.GetRowHeight(r);
  for (int c = 0; c < g.GetFixedColumnCount(); ++c) fixedW += g.GetColumnWidth(c);
  // Only the fixed rows and columns are summed; with no fixed rows or columns both sums are 0.
  EXPECT_EQ(g.GetFixedRowHeight(), fixedH);
  EXPECT_EQ(g.GetFixedColumnWidth(), fixedW);
  GridPoint corner;
  const CCellID tl = g.GetFirstScrollCell();
  // The corner is checked only when GetCellCorner gives one. A fixed last row adds every row above
  // it from 0; otherwise y starts at the fixed height and adds the scroll rows from the first
  // scroll cell's row, so with 2 fixed rows of 19 and scrolling from row 2, row 4's corner is at
  // 38 + 19 + 19 = 76.
  if (rows > 0 && cols > 0 && g.GetCellCorner(rows - 1, cols - 1, &corner)) {
    int y = rows - 1 < g.GetFixedRowCount() ? 0 : fixedH;
    for (int r = rows - 1 < g.GetFixedRowCount() ? 0 : tl.row; r < rows - 1; ++r) y += g.GetRowHeight(r);
    EXPECT_EQ(corner.y, y);
  }
  // The focus is either the empty CCellID or a cell inside the grid, so a delete that removes the
  // focus row must clear it.
  const CCellID f = g.GetFocusCell();
  EXPECT_TRUE(f == CCellID() || g.IsValid(f));
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      CGridCellBase* cell = g.GetCell(r, c);
      ASSERT_NE(cell, nullptr) << r << "," << c;
      const uint32_t s = cell->GetState();
      const bool fr = r < g.GetFixedRowCount(), fc = c < g.GetFixedColumnCount();
      // The fixed-row and fixed-column bits follow the cell's position against the fixed counts,
      // and the fixed bit is their union, so changing a fixed count must restate every cell's
      // bits.
      EXPECT_EQ((s & CELL_STATE_FIXEDROW) != 0, fr) << r << "," << c;
      EXPECT_EQ((s & CELL_STATE_FIXEDCOL) != 0, fc) << r << "," << c;
      EXPECT_EQ((s & CELL_STATE_FIXED) != 0, fr || fc) << r << "," << c;
      // The focus and selected bits are the focus cell's and the selection's.
      EXPECT_EQ(cell->IsFocused(), f == CCellID(r, c)) << r << "," << c;
      EXPECT_EQ(cell->IsSelected(), g.IsCellSelected(r, c)) << r << "," << c;
      // Each cell points back at this grid, including cells put in by SetCell or by a change of
      // cell type.
      EXPECT_EQ(cell->GetOwnerGrid(), &g);
    }
  }
  // One past the last row or column gives no cell.
  EXPECT_EQ(g.GetCell(rows, 0), nullptr);
  EXPECT_EQ(g.GetCell(0, cols), nullptr);
}

using Step = std::function<void(CGridCore&)>;

// One scripted case: a grid of the given size and fixed counts, steps run on it in order, and the
// shape expected at the end. A wantFocus left as {} means no focus; extra, when set, runs further
// checks last.
struct SequenceCase {
  const char* name;
  int rows, cols, fixedRows, fixedCols;
  std::vector<Step> steps;
  int wantRows, wantCols, wantFixedRows, wantFixedCols;
  CCellID wantFocus;
  std::function<void(CGridCore&)> extra;
};

}  // namespace

TEST(GridStorage, OperationSequencesKeepTheInvariants) {
  // For example, the column focus case starts at (1,3): inserting at column 2 moves it to (1,4),
  // and deleting column 1 brings it back to (1,3). Fixed counts above the size grow the table, and
  // a row count below the fixed rows lowers the fixed rows with it.
  const std::vector<SequenceCase> cases = {
      {"shrink below fixed rows", 5, 3, 3, 1, {[](CGridCore& g) { g.SetRowCount(0); }}, 0, 3, 0, 1, {}, nullptr},
      {"fixed rows grow the table", 1, 2, 0, 0, {[](CGridCore& g) { g.SetFixedRowCount(2); }}, 2, 2, 2, 0, {},
       nullptr},
      {"fixed columns grow the table", 2, 1, 0, 0, {[](CGridCore& g) { g.SetFixedColumnCount(3); }}, 2, 3, 0, 3,
       {}, nullptr},
      {"insert column without rows makes row 0", 0, 0, 0, 0,
       {[](CGridCore& g) { EXPECT_EQ(g.InsertColumn("Head"), 0); }}, 1, 1, 0, 0, {},
       [](CGridCore& g) { EXPECT_EQ(g.GetItemText(0, 0), "Head"); }},
      {"insert column at count appends, beyond fails", 2, 2, 0, 0,
       {[](CGridCore& g) { EXPECT_EQ(g.InsertColumn("A", DT_LEFT, 2), 2); },
        [](CGridCore& g) { EXPECT_EQ(g.InsertColumn("B", DT_LEFT, 4), -1); }},
       2, 3, 0, 0, {}, [](CGridCore& g) { EXPECT_EQ(g.GetItemFormat(1, 2), DT_LEFT); }},
      {"insert row among fixed rows fails", 3, 2, 1, 0,
       {[](CGridCore& g) { EXPECT_EQ(g.InsertRow("x", 0), -1); }, [](CGridCore& g) { EXPECT_EQ(g.InsertRow("x", 3), -1); }},
       3, 2, 1, 0, {}, nullptr},
      {"shrinking fixed columns keeps the fixed-row flag", 3, 3, 1, 2,
       {[](CGridCore& g) { g.SetFixedColumnCount(1); }}, 3, 3, 1, 1, {},
       [](CGridCore& g) { EXPECT_EQ(g.GetItemState(0, 1) & 0x70u, CELL_STATE_FIXED | CELL_STATE_FIXEDROW); }},
      {"deleting the focus row clears the focus", 6, 3, 1, 1,
       {[](CGridCore& g) { g.SetFocusCell(3, 1); }, [](CGridCore& g) { g.DeleteRow(3); }}, 5, 3, 1, 1, {}, nullptr},
      {"deleting a row above the focus moves it up", 6, 3, 1, 1,
       {[](CGridCore& g) { g.SetFocusCell(3, 1); }, [](CGridCore& g) { g.DeleteRow(2); }}, 5, 3, 1, 1, CCellID(2, 1),
       nullptr},
      {"inserting a row at the focus leaves it on the new row", 6, 3, 1, 1,
       {[](CGridCore& g) { g.SetFocusCell(3, 1); }, [](CGridCore& g) { EXPECT_EQ(g.InsertRow("new", 3), 3); }}, 7,
       3, 1, 1, CCellID(3, 1), [](CGridCore& g) { EXPECT_EQ(g.GetItemText(3, 0), "new"); }},
      {"inserting a row above the focus moves it down", 6, 3, 1, 1,
       {[](CGridCore& g) { g.SetFocusCell(3, 1); }, [](CGridCore& g) { EXPECT_EQ(g.InsertRow("new", 2), 2); }}, 7,
       3, 1, 1, CCellID(4, 1), nullptr},
      {"inserting a column at the focus leaves it there", 3, 5, 1, 1,
       {[](CGridCore& g) { g.SetFocusCell(1, 3); }, [](CGridCore& g) { g.InsertColumn("c", 0, 3); }}, 3, 6, 1, 1,
       CCellID(1, 3), nullptr},
      {"column insert and delete move the focus", 3, 5, 1, 1,
       {[](CGridCore& g) { g.SetFocusCell(1, 3); }, [](CGridCore& g) { g.InsertColumn("c", 0, 2); },
        [](CGridCore& g) { EXPECT_EQ(g.GetFocusCell(), CCellID(1, 4)); }, [](CGridCore& g) { g.DeleteColumn(1); }},
       3, 5, 1, 1, CCellID(1, 3), nullptr},
      {"deleting a fixed column lowers the fixed count", 3, 4, 1, 2, {[](CGridCore& g) { g.DeleteColumn(0); }}, 3, 3,
       1, 1, {}, nullptr},
      {"delete scroll rows keeps the fixed ones", 8, 2, 2, 0, {[](CGridCore& g) { g.DeleteScrollRows(); }}, 2, 2, 2,
       0, {}, nullptr},
      {"rows deleted from the end, then appended and resized", 8, 2, 2, 0,
       {[](CGridCore& g) { g.DeleteRow(7); }, [](CGridCore& g) { g.DeleteRow(6); },
        [](CGridCore& g) { EXPECT_EQ(g.InsertRow("n"), 6); }, [](CGridCore& g) { g.SetRowHeight(5, 40); },
        [](CGridCore& g) { g.DeleteRow(6); }},
       6, 2, 2, 0, {}, nullptr},
      {"delete all", 8, 3, 2, 1, {[](CGridCore& g) { g.DeleteAllItems(); }}, 0, 0, 0, 0, {}, nullptr},
      {"out-of-range deletes fail", 2, 2, 0, 0,
       {[](CGridCore& g) { EXPECT_FALSE(g.DeleteRow(2)); }, [](CGridCore& g) { EXPECT_FALSE(g.DeleteColumn(-1)); }},
       2, 2, 0, 0, {}, nullptr},
  };
  // CheckInvariants runs on the fresh grid and after each step, so a step that breaks the shape
  // fails at that step, under the case name from SCOPED_TRACE.
  for (const SequenceCase& c : cases) {
    SCOPED_TRACE(c.name);
    TestGrid t(c.rows, c.cols, c.fixedRows, c.fixedCols);
    CheckInvariants(t.grid);
    for (const Step& step : c.steps) {
      step(t.grid);
      CheckInvariants(t.grid);
    }
    EXPECT_EQ(t.grid.GetRowCount(), c.wantRows);
    EXPECT_EQ(t.grid.GetColumnCount(), c.wantCols);
    EXPECT_EQ(t.grid.GetFixedRowCount(), c.wantFixedRows);
    EXPECT_EQ(t.grid.GetFixedColumnCount(), c.wantFixedCols);
    EXPECT_EQ(t.grid.GetFocusCell(), c.wantFocus);
    if (c.extra) c.extra(t.grid);
  }
}

TEST(GridStorage, ColumnOrderAfterReordering) {
  TestGrid t(2, 4);
  for (int c = 0; c < 4; ++c) t.grid.SetItemText(0, c, std::string(1, static_cast<char>('A' + c)));
  // Order {2,0,3,1} shows storage columns C A D B, so display column 0 reads C; a list with a
  // repeated entry is not a permutation and is refused.
  ASSERT_TRUE(t.grid.SetColumnOrder({2, 0, 3, 1}));
  EXPECT_EQ(t.grid.GetItemText(0, 0), "C");
  EXPECT_FALSE(t.grid.SetColumnOrder({0, 0, 1, 2}));
  // The column shown at position 2 ("D") is the one removed.
  ASSERT_TRUE(t.grid.DeleteColumn(2));
  CheckInvariants(t.grid);
  // CheckInvariants has just required the identity order, so the remaining storage columns A B C
  // read in place.
  EXPECT_EQ(t.grid.GetItemText(0, 0) + t.grid.GetItemText(0, 1) + t.grid.GetItemText(0, 2), "ABC");
  // A count change resets the order to the identity.
  ASSERT_TRUE(t.grid.SetColumnOrder({1, 2, 0}));
  // The count goes from 3 to 4 here, so the {1,2,0} order is dropped and column 0 reads A again.
  t.grid.SetColumnCount(4);
  CheckInvariants(t.grid);
  EXPECT_EQ(t.grid.GetItemText(0, 0), "A");
}

TEST(GridStorage, DeletingAReorderedColumnKeepsTheFocusOnItsCell) {
  // Columns A B C D shown as C A D B; focus and deleted column are display
  // positions, the focus text is "" when the focus must be cleared.
  struct Case {
    int focusCol, deleteCol;
    const char* focusText;
  };
  // Traced in C A D B: case one focuses B and deletes D, leaving A B C with B at column 1; case
  // two focuses C and deletes A, leaving B C D with C at column 1; case three deletes the focused
  // A itself.
  const Case cases[] = {
      {3, 2, "B"},  // focus right of the deleted column, storage left of it
      {0, 1, "C"},  // focus left of the deleted column, storage right of it
      {1, 1, ""},   // the focus column itself goes
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "focus " << c.focusCol << " delete " << c.deleteCol);
    TestGrid t(2, 4);
    for (int col = 0; col < 4; ++col) t.grid.SetItemText(1, col, std::string(1, static_cast<char>('A' + col)));
    ASSERT_TRUE(t.grid.SetColumnOrder({2, 0, 3, 1}));
    t.grid.SetFocusCell(1, c.focusCol);
    ASSERT_TRUE(t.grid.DeleteColumn(c.deleteCol));
    CheckInvariants(t.grid);
    const CCellID f = t.grid.GetFocusCell();
    // After the delete the order is the identity, so the focus column indexes the remaining
    // columns directly.
    EXPECT_EQ(f.IsValid() ? t.grid.GetItemText(1, f.col) : "", c.focusText);
    // Exactly one cell in the row carries the focus bit while a focus remains, and none once it is
    // cleared.
    int focused = 0;
    for (int col = 0; col < t.grid.GetColumnCount(); ++col)
      focused += (t.grid.GetItemState(1, col) & CELL_STATE_FOCUS) != 0;
    EXPECT_EQ(focused, f.IsValid() ? 1 : 0);
  }
}

namespace {
// Live CountedCell objects; each test resets it and expects 0 once its grid is destroyed.
int g_liveCells = 0;
// Constructions left before CountedCell throws std::bad_alloc; large by default so that nothing
// fails.
int g_createBudget = 1 << 30;
class CountedCell : public CGridCell {
  DECLARE_GRID_CELL(CountedCell)
 public:
  CountedCell() {
    // The old value is compared: with a budget of 2, two constructions pass and the third throws,
    // and a throwing constructor never raises g_liveCells.
    if (g_createBudget-- <= 0) throw std::bad_alloc();
    ++g_liveCells;
  }
  ~CountedCell() override { --g_liveCells; }
};
IMPLEMENT_GRID_CELL(CountedCell, CGridCell)
}  // namespace

TEST(GridStorage, CellsAreOwnedOnce) {
  g_liveCells = 0;
  {
    TestGrid t;
    ASSERT_TRUE(t.grid.SetDefaultCellType(CountedCell::GetThisClass()));
    t.grid.SetRowCount(3);
    t.grid.SetColumnCount(2);
    // 3 rows by 2 columns of the counted default type give 6 cells.
    EXPECT_EQ(g_liveCells, 6);
    t.grid.SetItemText(1, 1, "keep");
    // SetCell leaves the cell it replaces to the caller, who took it first.
    CGridCellBase* replaced = t.grid.GetCell(1, 0);
    // The new cell is counted while the replaced one is still alive in the test's hands, hence 7.
    ASSERT_TRUE(t.grid.SetCell(1, 0, new CountedCell));
    EXPECT_EQ(g_liveCells, 7);
    delete replaced;
    EXPECT_EQ(g_liveCells, 6);
    // Putting a cell back in its own place changes nothing.
    ASSERT_TRUE(t.grid.SetCell(1, 0, t.grid.GetCell(1, 0)));
    EXPECT_EQ(g_liveCells, 6);
    // SetCellType copies the old cell into one of the new class.
    ASSERT_TRUE(t.grid.SetCellType(1, 1, CGridCell::GetThisClass()));
    // The counted cell at (1,1) is destroyed after its text is carried into a plain CGridCell, so
    // the count falls to 5.
    EXPECT_EQ(g_liveCells, 5);
    EXPECT_EQ(t.grid.GetItemText(1, 1), "keep");
    EXPECT_FALSE(t.grid.GetCell(1, 1)->IsKindOf(CountedCell::GetThisClass()));
    // (1,0) holds a CountedCell, which IsKindOf its base CGridCell as well.
    EXPECT_TRUE(t.grid.GetCell(1, 0)->IsKindOf(CGridCell::GetThisClass()));
    EXPECT_EQ(FindGridCellClass("CountedCell"), CountedCell::GetThisClass());
    // The base class as a cell type and a null default type are both refused, and each records one
    // caller-check failure.
    const unsigned long checks = GridCheckFailures();
    EXPECT_FALSE(t.grid.SetCellType(1, 1, CGridCellBase::GetThisClass()));
    EXPECT_FALSE(t.grid.SetDefaultCellType(nullptr));
    EXPECT_EQ(GridCheckFailures(), checks + 2);
    // Row 0 held two counted cells, and row 1 now holds one counted and one plain cell, so 5 falls
    // to 3.
    t.grid.DeleteRow(0);
    EXPECT_EQ(g_liveCells, 3);
  }
  // Destroying the grid deletes every cell it still owns.
  EXPECT_EQ(g_liveCells, 0);
}

TEST(GridStorage, AllocationFailureLeavesTheShapeUnchanged) {
  g_liveCells = 0;
  {
    TestGrid t;
    ASSERT_TRUE(t.grid.SetDefaultCellType(CountedCell::GetThisClass()));
    t.grid.SetRowCount(3);
    t.grid.SetColumnCount(3);
    struct Case {
      const char* name;
      std::function<bool(CGridCore&)> op;
    };
    const Case cases[] = {
        {"more rows", [](CGridCore& g) { return g.SetRowCount(10); }},
        {"more columns", [](CGridCore& g) { return g.SetColumnCount(10); }},
        {"insert row", [](CGridCore& g) { return g.InsertRow("x", 1) >= 0; }},
        {"insert column", [](CGridCore& g) { return g.InsertColumn("x", 0, 1) >= 0; }},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      g_createBudget = 2;  // fails part-way through
      // Each operation needs more than two new cells, so it fails part-way; the grid must destroy
      // what it made and stay 3 by 3 with its 9 original cells.
      EXPECT_FALSE(c.op(t.grid));
      // The budget is restored before the checks so the next case starts with a full one.
      g_createBudget = 1 << 30;
      EXPECT_EQ(t.grid.GetRowCount(), 3);
      EXPECT_EQ(t.grid.GetColumnCount(), 3);
      EXPECT_EQ(g_liveCells, 9);
      CheckInvariants(t.grid);
    }
    // Each of the four failures posted one message to the host.
    EXPECT_EQ(t.host.messages.size(), 4u);
  }
  EXPECT_EQ(g_liveCells, 0);
}

TEST(GridStorage, ShrinkingDropsSelectionOutsideTheShape) {
  TestGrid t;
  t.grid.SetVirtualMode(true);
  t.grid.SetRowCount(70000);
  t.grid.SetColumnCount(4);
  t.grid.SetItemState(65536, 1, CELL_STATE_SELECTED);
  t.grid.SetItemState(10, 3, CELL_STATE_SELECTED);
  EXPECT_TRUE(t.grid.IsCellSelected(65536, 1));
  EXPECT_FALSE(t.grid.IsCellSelected(0, 1));  // no 16-bit key collision
  // Shrinking to 100 rows drops the selection at row 65536 and keeps (10,3); shrinking to 3
  // columns then drops (10,3), leaving none.
  t.grid.SetRowCount(100);
  EXPECT_EQ(t.grid.GetSelectedCount(), 1);
  t.grid.SetColumnCount(3);
  EXPECT_EQ(t.grid.GetSelectedCount(), 0);
}

TEST(GridStorage, FixedCountsRecomputeTheScrollRanges) {
  TestGrid t(40, 3, 0, 0, 300, 200);  // 40 rows of 19 pixels in 200
  const int before = t.grid.GetScrollMax(SB_VERT);
  // The vertical range is the scrolling height less one: 40 × 19 = 760, so 759. Fixed rows leave
  // that range, so 5 fixed rows make it 35 × 19 − 1 = 664.
  EXPECT_EQ(before, 40 * 19 - 1);
  t.grid.SetFixedRowCount(5);
  EXPECT_EQ(t.grid.GetScrollMax(SB_VERT), 35 * 19 - 1);
}

TEST(GridStorage, VirtualRowOrderStaysAPermutation) {
  TestGrid t;
  t.grid.SetVirtualMode(true);
  t.grid.SetColumnCount(2);
  t.grid.SetRowCount(4);
  ASSERT_TRUE(t.grid.SetRowOrder({2, 0, 1, 3}));  // as after a sort
  // Deleting display row 0 removes owner row 2 and closes its gap.
  ASSERT_TRUE(t.grid.DeleteRow(0));
  // The remaining owner rows 0, 1 and 3 are renumbered 0, 1, 2 and keep their display order.
  EXPECT_EQ(t.grid.GetRowOrder(), (std::vector<int>{0, 1, 2}));
  // A repeated owner row is not a permutation and is refused.
  EXPECT_FALSE(t.grid.SetRowOrder({0, 0, 1}));
  // An owner row inserted at display row 2 is numbered 2; the rows from 2 on
  // move up by one.
  t.grid.SetRowCount(4);
  ASSERT_TRUE(t.grid.SetRowOrder({3, 1, 0, 2}));
  // Traced from {3,1,0,2}: owner rows 3 and 2 become 4 and 3, and the new row 2 enters at display
  // position 2, giving {4,1,2,0,3}.
  t.grid.AdjustRowOrder(2, +1);
  EXPECT_EQ(t.grid.GetRowOrder(), (std::vector<int>{4, 1, 2, 0, 3}));
}
