// The table and the selection, each made alone: the table with fake hooks
// and a listener that writes down what it announces, the selection with a
// fake table's shape and a listener of its changes.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "gridselection.h"
#include "gridtable.h"
#include "part_fakes.h"

namespace {

// The table's overridable steps, done by the table itself; the bits the
// grid's parts give a position: one focus cell.
struct TableHooks : IGridTableHooks {
  // Set by the Table constructor before any table call, since every forwarding hook calls back
  // through this pointer.
  CGridTable* table = nullptr;
  // The one cell whose shown state carries the focus bit; GetCellShownState gives every other cell
  // no bits.
  CCellID focus;
  // Records DestroyCell calls in the order the table makes them, so a test can check which cells
  // went and in what order.
  std::vector<CCellID> destroyed;
  CGridCellBase* CreateCell(int row, int col) override { return table->CreateCell(row, col); }
  void DestroyCell(int row, int col) override {
    destroyed.push_back(CCellID(row, col));
    table->DestroyCell(row, col);
  }
  void AdjustRowOrder(int row, int delta) override { table->AdjustRowOrder(row, delta); }
  // A cell the table makes on demand gets its state from here, so with focus at (3, 1) that cell
  // reads CELL_STATE_FOCUS and its neighbours read 0.
  uint32_t GetCellShownState(int row, int col) const override {
    return CCellID(row, col) == focus ? CELL_STATE_FOCUS : 0;
  }
};

// Writes each announcement down as a word (with its numbers).
struct Announcements : IGridTableObserver {
  std::vector<std::string> log;
  void Add(const std::string& s) { log.push_back(s); }
  void OnTableChanging() override { Add("changing"); }
  void OnCellsRenumbering() override { Add("renumbering"); }
  void OnRowInserted(int row) override { Add("row inserted " + std::to_string(row)); }
  void OnColumnInserted(int col) override { Add("column inserted " + std::to_string(col)); }
  void OnRowDeleted(int row) override { Add("row deleted " + std::to_string(row)); }
  void OnColumnDeleted(int col) override { Add("column deleted " + std::to_string(col)); }
  // The old and new orders are not recorded; the cases compare only the word.
  void OnColumnsReordered(const std::vector<int>&, const std::vector<int>&) override { Add("columns reordered"); }
  void OnCountsReduced(int rows, int cols) override {
    Add("reduced " + std::to_string(rows) + "x" + std::to_string(cols));
  }
  void OnFixedRowsChanging(int count) override { Add("fixed rows " + std::to_string(count)); }
  void OnFixedColumnsChanging(int count) override { Add("fixed columns " + std::to_string(count)); }
  void OnTableEmptied() override { Add("emptied"); }
  void OnRowsMoved(const std::vector<int>&) override { Add("rows moved"); }
  void OnSizesChanged(const GridSizeChange& c) override {
    // Indexed by c.kind, so this order must match the numbering of GridSizeChange's kinds.
    static const char* kinds[] = {"appended", "resized", "removed last", "rebuilt"};
    std::string s = std::string(c.rows ? "row sizes " : "column sizes ") + kinds[c.kind];
    // Growing 5 rows to 7 logs "row sizes appended 5+2": index 5, count 2.
    if (c.kind == GridSizeChange::kAppended) s += " " + std::to_string(c.index) + "+" + std::to_string(c.count);
    // Storing height 30 for row 2 logs "row sizes resized 2 by 30".
    if (c.kind == GridSizeChange::kResized) s += " " + std::to_string(c.index) + " by " + std::to_string(c.delta);
    Add(s);
  }
  void OnLayoutChanged() override { Add("layout"); }
  void OnTableReshaped(bool repaint) override { Add(repaint ? "reshaped, repaint" : "reshaped"); }
  void OnCellsModified(int row, int col) override {
    Add("modified " + std::to_string(row) + "," + std::to_string(col));
  }
};

struct Table {
  // The observer is added last, so the announcements made while the default shape is set up are
  // not logged.
  explicit Table(int rows = 5, int cols = 4) : table(outside.binding, hooks, nullptr) {
    hooks.table = &table;
    table.InitDefaultCells();
    table.SetRowCount(rows);
    table.SetColumnCount(cols);
    table.SetFixedRowCount(1);
    table.SetFixedColumnCount(1);
    table.AddObserver(&heard);
  }
  FakeOutside outside;
  TableHooks hooks;
  // Declared after outside and hooks, which its constructor takes, so both exist before the table
  // does and outlive it on destruction.
  CGridTable table;
  Announcements heard;
};

// What a selection tells the painting.
struct SelectionChanges : IGridSelectionObserver {
  std::vector<std::string> log;
  // The set merges overlapping areas, so the tests clear it between steps to see what one step
  // announced.
  std::set<std::pair<int, int>> cells;
  void OnSelectionChanging(bool immediate) override { log.push_back(immediate ? "begin now" : "begin"); }
  void OnCellsSelectionChanged(const CCellArea& a) override {
    // Both bounds are inclusive, as in Block below.
    for (int r = a.GetMinRow(); r <= a.GetMaxRow(); ++r)
      for (int c = a.GetMinCol(); c <= a.GetMaxCol(); ++c) cells.insert({r, c});
  }
  void OnSelectionChanged() override { log.push_back("end"); }
  void OnFocusChanged(CCellID from, CCellID to) override {
    log.push_back("focus " + std::to_string(from.row) + "," + std::to_string(from.col) + " to " +
                  std::to_string(to.row) + "," + std::to_string(to.col));
  }
};

// Inclusive on both axes; a reversed range such as (0, 0, -1, -1) gives the empty set, which the
// tests use for "no cells".
std::set<std::pair<int, int>> Block(int r0, int c0, int r1, int c1) {
  std::set<std::pair<int, int>> out;
  for (int r = r0; r <= r1; ++r)
    for (int c = c0; c <= c1; ++c) out.insert({r, c});
  return out;
}

}  // namespace

// ---- The table -----------------------------------------------------------------

// Each change of shape is announced in the order the listeners rely on: an
// open edit ends first, cells are renumbered before they move, the sizes
// before the focus follows, and the bars and the repaint come last.
TEST(GridTablePart, AnnouncesEachChangeOfShapeInOrder) {
  using Log = std::vector<std::string>;
  struct Case {
    const char* name;
    // A plain function pointer, so each case's lambda must capture nothing.
    void (*act)(CGridTable&);
    Log expect;
  };
  const Case cases[] = {
      {"rows added at the end", [](CGridTable& t) { t.SetRowCount(7); },
       {"changing", "layout", "row sizes appended 5+2", "modified -1,-1", "reshaped, repaint"}},
      {"rows cut", [](CGridTable& t) { t.SetRowCount(3); },
       {"changing", "layout", "row sizes rebuilt", "reduced 3x4", "modified -1,-1", "reshaped, repaint"}},
      {"a row inserted", [](CGridTable& t) { t.InsertRow("", 2); },
       {"changing", "layout", "renumbering", "row sizes rebuilt", "modified 2,0", "row sizes resized 2 by 16",
        "row inserted 2", "reshaped", "modified -1,-1"}},
      {"the last row deleted", [](CGridTable& t) { t.DeleteRow(4); },
       {"changing", "renumbering", "row sizes removed last", "layout", "row deleted 4", "reshaped", "modified -1,-1"}},
      {"a column deleted", [](CGridTable& t) { t.DeleteColumn(2); },
       {"changing", "renumbering", "column sizes rebuilt", "column sizes rebuilt", "column sizes rebuilt", "layout",
        "column deleted 2", "reshaped", "modified -1,-1"}},
      {"a fixed row more", [](CGridTable& t) { t.SetFixedRowCount(2); },
       {"changing", "fixed rows 2", "layout", "reshaped, repaint"}},
      {"rows moved", [](CGridTable& t) { t.MoveRowCells({3, 1, 2}); }, {"row sizes rebuilt", "rows moved", "layout"}},
      {"columns reordered", [](CGridTable& t) { t.SetColumnOrder({0, 2, 1, 3}); },
       {"changing", "column sizes rebuilt", "columns reordered", "layout"}},
      {"a count change resets a reordering", [](CGridTable& t) {
         t.SetColumnOrder({0, 2, 1, 3});
         t.SetColumnCount(5);
       },
       {"changing", "column sizes rebuilt", "columns reordered", "layout", "changing", "column sizes rebuilt",
        "columns reordered", "column sizes rebuilt", "layout", "column sizes rebuilt", "modified -1,-1",
        "reshaped, repaint"}},
      {"a row resized", [](CGridTable& t) { t.StoreRowHeight(2, 30); }, {"row sizes resized 2 by 30"}},
      {"refused: a row past the end", [](CGridTable& t) { t.InsertRow("x", 9); }, {"changing"}},
  };
  // A fresh Table per case keeps the cases apart; the expected logs assume the default 5 by 4
  // shape with one fixed row and column.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Table t;
    t.table.AssignSizes(0, 50);
    // Drops what AssignSizes announced, so only the case's own action is compared.
    t.heard.log.clear();
    c.act(t.table);
    EXPECT_EQ(t.heard.log, c.expect);
  }
}

// A stored cell's state word is all of its state: the table keeps every
// bit it is given and writes only the bits asked for. A cell it makes on
// demand (a loaded field, virtual mode) takes the bits the hooks give.
TEST(GridTablePart, CellsKeepTheStateBitsTheyAreGiven) {
  Table t;
  const uint32_t given = CELL_STATE_SELECTED | CELL_STATE_FOCUS | CELL_STATE_DROPTARGET | CELL_STATE_READONLY;
  ASSERT_TRUE(t.table.SetItemState(2, 2, given));
  EXPECT_EQ(t.table.GetCell(2, 2)->GetState(), given);
  EXPECT_EQ(t.table.GetItemState(2, 2), given);
  // The search starts after (1, 1) and reaches (2, 2), whose drop-target bit was just set.
  EXPECT_EQ(t.table.GetNextItem(CCellID(1, 1), GRID_FIND_DROPHILITED | 0xE00), CCellID(2, 2));
  // Mask focus and drop target, value focus: focus stays set, drop target is cleared, and selected
  // and read-only are untouched.
  t.table.WriteStateBits(2, 2, CELL_STATE_FOCUS | CELL_STATE_DROPTARGET, CELL_STATE_FOCUS);
  EXPECT_EQ(t.table.GetItemState(2, 2), CELL_STATE_SELECTED | CELL_STATE_FOCUS | CELL_STATE_READONLY);
  // Row 9 lies past the five rows; the call must not touch any cell.
  t.table.WriteStateBits(9, 2, CELL_STATE_FOCUS, CELL_STATE_FOCUS);  // outside: nothing

  auto* made = new CGridCell;
  made->SetState(CELL_STATE_SELECTED | CELL_STATE_MODIFIED);
  // Taken before SetCell because the table hands the old cell back to the caller, which deletes it
  // below.
  CGridCellBase* replaced = t.table.GetCell(3, 3);
  ASSERT_TRUE(t.table.SetCell(3, 3, made));
  EXPECT_EQ(t.table.GetItemState(3, 3), CELL_STATE_SELECTED | CELL_STATE_MODIFIED);
  delete replaced;  // the caller's
  // The state word survives the change of cell class: the new cell reads the same three bits (2,
  // 2) held.
  ASSERT_TRUE(t.table.SetCellType(2, 2, CGridCell::GetThisClass()));
  EXPECT_EQ(t.table.GetCell(2, 2)->GetState(), CELL_STATE_SELECTED | CELL_STATE_FOCUS | CELL_STATE_READONLY);

  t.hooks.focus = CCellID(3, 1);
  t.table.SetVirtualMode(true);
  // Setting the counts again in virtual mode, so the cells are made on demand through the hooks.
  t.table.SetRowCount(5);
  t.table.SetColumnCount(4);
  // Refused in virtual mode, so the state read next comes from the hooks alone.
  EXPECT_FALSE(t.table.SetItemState(3, 1, CELL_STATE_READONLY));
  EXPECT_EQ(t.table.GetItemState(3, 1), CELL_STATE_FOCUS);
  EXPECT_TRUE(t.table.GetCell(3, 1)->IsFocused());
}

TEST(GridTablePart, CellsComeAndGoThroughTheHooks) {
  Table t(5, 4);
  // Cutting 5 rows to 3 destroys rows 3 and 4 through the hooks, row by row and column by column,
  // and drops their heights.
  t.table.SetRowCount(3);
  EXPECT_EQ(t.hooks.destroyed, (std::vector<CCellID>{{3, 0}, {3, 1}, {3, 2}, {3, 3}, {4, 0}, {4, 1}, {4, 2}, {4, 3}}));
  EXPECT_EQ(t.table.GetRowHeights().size(), 3u);
}

// ---- The selection ---------------------------------------------------------------

TEST(GridSelectionPart, AnnouncesTheCellsItChangesAndNoOthers) {
  FakeTable shape(10, 6, 1, 1);
  CGridSelection selection(shape, shape);
  SelectionChanges changes;
  selection.AddObserver(&changes);

  // Third argument true selects; with the second false the change opens with a plain "begin".
  selection.SetSelectionArea(CCellArea(2, 2, 4, 3), false, true);
  EXPECT_EQ(changes.log, (std::vector<std::string>{"begin", "end"}));
  EXPECT_EQ(changes.cells, Block(2, 2, 4, 3));

  // A drag step to a bigger block: only the cells it adds.
  changes.cells.clear();
  // The second argument true makes the opening "begin now"; of rows 2 to 5, only row 5 is new, so
  // only its cells are announced.
  selection.SetSelectionArea(CCellArea(2, 2, 5, 3), true, true);
  EXPECT_EQ(changes.log.back(), "end");
  EXPECT_EQ(changes.log[2], "begin now");
  EXPECT_EQ(changes.cells, Block(5, 2, 5, 3));

  // Deselecting a part of it: that part.
  changes.cells.clear();
  // Third argument false deselects rows 2 and 3, leaving rows 4 and 5 of columns 2 and 3: four
  // cells.
  selection.SetSelectionArea(CCellArea(2, 2, 3, 3), false, false);
  EXPECT_EQ(changes.cells, Block(2, 2, 3, 3));
  EXPECT_EQ(selection.GetSelectedCount(), 4);

  // The focus: kept out of the fixed band, its moves announced.
  changes.log.clear();
  // (0, 0) lies in the fixed band, so the focus lands on (1, 1), the first scrolling cell.
  selection.SetFocusCell(CCellID(0, 0));
  EXPECT_EQ(selection.GetFocusCell(), CCellID(1, 1));
  // Setting the focus it already has announces nothing, so the log holds two moves, not three.
  selection.SetFocusCell(CCellID(1, 1));
  // Row 50 is past the table, so the focus becomes (-1, -1).
  selection.SetFocusCell(CCellID(50, 1));
  EXPECT_EQ(changes.log, (std::vector<std::string>{"focus -1,-1 to 1,1", "focus 1,1 to -1,-1"}));
  // (4, 2) is still selected but no longer focused, so its bits are the selection bit alone.
  EXPECT_EQ(selection.StateBits(4, 2), CELL_STATE_SELECTED);
}

// Every change of the selection or the focus reaches the cells' bits.
TEST(GridSelectionPart, WritesTheCellsBitsAsItChanges) {
  FakeTable table(10, 6, 1, 1);
  CGridSelection selection(table, table);
  // Scans all 10 by 6 fake cells for the cells that carry the given bit.
  auto bits = [&table](uint32_t bit) {
    std::set<std::pair<int, int>> cells;
    for (int r = 0; r < 10; ++r)
      for (int c = 0; c < 6; ++c)
        if (table.Cell(r, c).GetState() & bit) cells.insert({r, c});
    return cells;
  };
  selection.SetSelectionArea(CCellArea(2, 2, 4, 3), false, true);
  // Without keeping, a new area replaces the old one, so rows 2 to 4 give way to rows 3 to 5.
  selection.SetSelectionArea(CCellArea(3, 2, 5, 3), false, true);
  EXPECT_EQ(bits(CELL_STATE_SELECTED), Block(3, 2, 5, 3));
  // Kept, the next area adds to the old: six cells plus (8, 5) make seven.
  selection.KeepSelection(true);
  selection.SetSelectionArea(CCellArea(8, 5, 8, 5), false, true);
  EXPECT_EQ(bits(CELL_STATE_SELECTED).size(), 7u);
  selection.SetFocusCell(CCellID(2, 2));
  // Moving the focus clears the bit on the old cell, so one cell carries it.
  selection.SetFocusCell(CCellID(7, 4));
  EXPECT_EQ(bits(CELL_STATE_FOCUS), Block(7, 4, 7, 4));
  // A new cell object at the focus, made with no bits: it takes the focus
  // bit, and is selected as it is said to be.
  table.Cell(7, 4).SetState(0);
  selection.CellReplaced(7, 4, true);
  EXPECT_EQ(bits(CELL_STATE_FOCUS), Block(7, 4, 7, 4));
  EXPECT_EQ(bits(CELL_STATE_SELECTED).size(), 8u);
  EXPECT_TRUE(selection.IsCellSelected(7, 4));
  // Switched off, the selection still goes with a reset, bits and all.
  selection.EnableSelection(false);
  EXPECT_EQ(bits(CELL_STATE_SELECTED), Block(0, 0, -1, -1));
  selection.EnableSelection(true);
  // Clearing the selection also drops the focus bit.
  selection.ClearSelection();
  EXPECT_EQ(bits(CELL_STATE_FOCUS), Block(0, 0, -1, -1));
}

TEST(GridSelectionPart, FollowsTheTable) {
  FakeTable shape(10, 6, 1, 1);
  CGridSelection selection(shape, shape);
  struct Case {
    const char* name;
    void (*act)(CGridSelection&);
    CCellID focus;
    std::set<std::pair<int, int>> selected;
  };
  // Focus at (4, 3); cells (4, 3) and (6, 2) selected.
  const Case cases[] = {
      {"a row inserted above", [](CGridSelection& s) { s.OnRowInserted(2); }, {5, 3}, {{4, 3}, {6, 2}}},
      {"a row inserted at it", [](CGridSelection& s) { s.OnRowInserted(4); }, {4, 3}, {{4, 3}, {6, 2}}},
      {"a column inserted at it", [](CGridSelection& s) { s.OnColumnInserted(3); }, {4, 3}, {{4, 3}, {6, 2}}},
      {"a row inserted below", [](CGridSelection& s) { s.OnRowInserted(5); }, {4, 3}, {{4, 3}, {6, 2}}},
      {"its row deleted", [](CGridSelection& s) { s.OnRowDeleted(4); }, {-1, -1}, {{4, 3}, {6, 2}}},
      {"a column before it deleted", [](CGridSelection& s) { s.OnColumnDeleted(1); }, {4, 2}, {{4, 3}, {6, 2}}},
      {"rows renumbered", [](CGridSelection& s) { s.OnCellsRenumbering(); }, {4, 3}, {}},
      {"counts cut", [](CGridSelection& s) { s.OnCountsReduced(5, 6); }, {4, 3}, {{4, 3}}},
      {"counts cut past it", [](CGridSelection& s) { s.OnCountsReduced(4, 6); }, {-1, -1}, {}},
      {"rows 4..6 sorted as 6, 4, 5", [](CGridSelection& s) { s.OnRowsMoved({6, 4, 5}); }, {5, 3},
       {{5, 3}, {4, 2}}},
      {"columns 2 and 3 swapped",
       [](CGridSelection& s) { s.OnColumnsReordered({0, 1, 2, 3, 4, 5}, {0, 1, 3, 2, 4, 5}); }, {4, 2},
       {{4, 2}, {6, 3}}},
      {"fixed columns reach it", [](CGridSelection& s) { s.OnFixedColumnsChanging(4); }, {-1, -1}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The selection is shared by all cases, so each starts from the same focus (4, 3) and selected
    // cells (4, 3) and (6, 2).
    selection.ClearSelection();
    selection.SetFocusCell(CCellID(4, 3));
    selection.MarkSelected(4, 3, true);
    selection.MarkSelected(6, 2, true);
    // For the rows moved {6, 4, 5}, row 5 now holds old row 4, so the focus goes to (5, 3); row 4
    // holds old row 6, so (6, 2) becomes (4, 2).
    c.act(selection);
    EXPECT_EQ(selection.GetFocusCell(), c.focus);
    std::set<std::pair<int, int>> selected;
    // Gathered into a set, so the order GetSelectedCells returns does not matter.
    for (const CCellID& id : selection.GetSelectedCells()) selected.insert({id.row, id.col});
    EXPECT_EQ(selected, c.selected);
  }
}
