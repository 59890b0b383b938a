// What a caller of the grid reads of a cell's selection, focus and drop
// target: after every way of changing them, every way of asking gives the
// same answer, with cells stored, cells made late from a loaded text and
// cells made on demand in virtual mode; and a cell swapped out through
// SetCell is the caller's.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <utility>

#include "fake_host.h"
#include "gridcellnumeric.h"

// Its own namespace: the grid's tests are compiled as one unit.
namespace cellstate {
namespace {

using Cells = std::set<std::pair<int, int>>;

Cells Block(int r0, int c0, int r1, int c1) {
  Cells out;
  for (int r = r0; r <= r1; ++r)
    for (int c = c0; c <= c1; ++c) out.insert({r, c});
  return out;
}

// The middle of a cell when nothing is scrolled (rows 20 pixels, columns 50).
GridPoint At(int row, int col) { return GridPoint{col * 50 + 25, row * 20 + 10}; }

constexpr uint32_t kOwnedBits = CELL_STATE_FOCUS | CELL_STATE_SELECTED | CELL_STATE_DROPTARGET;

// How the grid holds its cells.
enum class Holding { kStored, kLoaded, kVirtual };

const char* Name(Holding h) {
  return h == Holding::kStored ? "stored cells" : h == Holding::kLoaded ? "loaded text" : "virtual mode";
}

// 8 x 6 with one fixed row and column, all of it in the window.
struct StateGrid : TestGrid {
  explicit StateGrid(Holding holding) : TestGrid(0, 0, 0, 0, 400, 300) {
    if (holding == Holding::kVirtual) grid.SetVirtualMode(true);
    if (holding == Holding::kLoaded) {
      std::string text;
      for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 6; ++c) text += "r" + std::to_string(r) + "c" + std::to_string(c) + (c < 5 ? "," : "\r\n");
      EXPECT_TRUE(grid.LoadText(text, ','));
    }
    ShapeGrid(grid, 8, 6);
    if (holding == Holding::kStored) FillCellNames(grid);
  }
  void Click(int row, int col, unsigned mods = 0) {
    grid.OnLButtonDown(MK_LBUTTON | mods, At(row, col));
    grid.OnLButtonUp(mods, At(row, col));
  }
  // old = GetCell, SetCell, delete old: the way the grid's callers swap a
  // cell. A refused cell stays the caller's too.
  void Swap(int row, int col, CGridCellBase* cell) {
    CGridCellBase* old = grid.GetCell(row, col);
    if (!grid.SetCell(row, col, cell))
      delete cell;
    else if (old != cell)
      delete old;
  }
};

bool HasFill(const FakeDC& dc, GridRect r, COLORREF c) {
  for (const DrawOp& op : dc.Of(DrawOp::Fill))
    if (op.rect == r && op.colour == c) return true;
  return false;
}

Cells Found(CGridCore& g, int flags) {
  Cells out;
  for (CCellID id = g.GetNextItem(CCellID(), flags | 0xE00); id.IsValid(); id = g.GetNextItem(id, flags | 0xE00))
    out.insert({id.row, id.col});
  return out;
}

Cells One(CCellID id) { return id.IsValid() ? Cells{{id.row, id.col}} : Cells{}; }

// Every reader of a cell's selected, focus and drop-target bits, cell by
// cell, against the focus cell, the drop target and IsCellSelected; the
// count, the searches and the drawing agree with them.
void ExpectOneAnswer(CGridCore& g) {
  const CCellID focus = g.GetFocusCell(), drop = g.GetDropTargetCell();
  Cells selected;
  for (int r = 0; r < g.GetRowCount(); ++r) {
    for (int c = 0; c < g.GetColumnCount(); ++c) {
      SCOPED_TRACE(::testing::Message() << "cell " << r << "," << c);
      const CCellID id(r, c);
      const bool sel = g.IsCellSelected(r, c);
      if (sel) selected.insert({r, c});
      const uint32_t want = (sel ? CELL_STATE_SELECTED : 0) | (id == focus ? CELL_STATE_FOCUS : 0) |
                            (id == drop ? CELL_STATE_DROPTARGET : 0);
      EXPECT_EQ(g.GetItemState(r, c) & kOwnedBits, want);
      CELL_INFO item;
      item.row = r, item.col = c, item.mask = CELL_INFO_STATE;
      ASSERT_TRUE(g.GetItem(&item));
      EXPECT_EQ(item.state & kOwnedBits, want);
      CGridCellBase* cell = g.GetCell(r, c);
      ASSERT_NE(cell, nullptr);
      EXPECT_EQ(cell->GetState() & kOwnedBits, want);
      EXPECT_EQ(cell->IsSelected(), sel);
      EXPECT_EQ(cell->IsFocused(), id == focus);
      EXPECT_EQ(cell->IsDropTarget(), id == drop);
      CGridCell copy;
      copy.CopyFrom(*cell);
      EXPECT_EQ(copy.GetState() & kOwnedBits, want);
    }
  }
  EXPECT_EQ(g.GetSelectedCount(), static_cast<int>(selected.size()));
  EXPECT_EQ(Found(g, GRID_FIND_SELECTED), selected);
  EXPECT_EQ(Found(g, GRID_FIND_FOCUSED), One(focus));
  EXPECT_EQ(Found(g, GRID_FIND_DROPHILITED), One(drop));

  // Drawn: a selected cell filled with the highlight, the focus and the
  // drop target framed in their text colour.
  FakeDC dc(GridRect{0, 0, 400, 300});
  g.OnDraw(&dc);
  IGridPlatform& sys = g.Platform();
  for (int r = g.GetFixedRowCount(); r < g.GetRowCount(); ++r) {
    for (int c = g.GetFixedColumnCount(); c < g.GetColumnCount(); ++c) {
      SCOPED_TRACE(::testing::Message() << "drawn " << r << "," << c);
      GridRect rect;
      ASSERT_TRUE(g.GetCellRect(r, c, &rect));
      const bool sel = selected.count({r, c}) != 0;
      EXPECT_EQ(HasFill(dc, GridRect{rect.left, rect.top, rect.right + 1, rect.bottom + 1},
                        sys.SysColour(COLOR_HIGHLIGHT)),
                sel);
      const COLORREF frame = sys.SysColour(sel ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT);
      EXPECT_EQ(HasFill(dc, GridRect{rect.left, rect.top, rect.right, rect.top + 1}, frame),
                CCellID(r, c) == focus || CCellID(r, c) == drop);
    }
  }
}

}  // namespace

// Each way of selecting, moving the focus or changing the cells, with the
// selection, focus and drop target it leaves; then every reader agrees.
TEST(GridCellState, EveryReaderGivesOneAnswer) {
  struct Case {
    const char* name;
    std::function<void(StateGrid&)> act;
    Cells selected;
    CCellID focus;
    CCellID drop;
    // Stores or edits cells: refused in virtual mode, where only the
    // readers' agreement is checked.
    bool needsStoredCells;
  };
  const Case cases[] = {
      {"click", [](StateGrid& t) { t.Click(3, 2); }, Block(3, 2, 3, 2), {3, 2}, {}, false},
      {"shift click", [](StateGrid& t) {
         t.Click(2, 2);
         t.Click(4, 3, MK_SHIFT);
       },
       Block(2, 2, 4, 3), {4, 3}, {}, false},
      {"ctrl click", [](StateGrid& t) {
         t.Click(1, 1);
         t.Click(3, 3, MK_CONTROL);
       },
       {{1, 1}, {3, 3}}, {3, 3}, {}, false},
      {"keys with shift", [](StateGrid& t) {
         t.Click(2, 2);
         t.grid.OnKeyDown(VK_DOWN, MK_SHIFT);
         t.grid.OnKeyDown(VK_RIGHT, MK_SHIFT);
       },
       Block(2, 2, 3, 3), {3, 3}, {}, false},
      {"an area", [](StateGrid& t) { t.grid.SetSelectionArea(1, 1, 3, 2); }, Block(1, 1, 3, 2), {}, {}, false},
      {"deselecting part of it", [](StateGrid& t) {
         t.grid.SetSelectionArea(1, 1, 3, 2);
         t.grid.SetSelectionArea(2, 1, 3, 1, false, false);
       },
       {{1, 1}, {1, 2}, {2, 2}, {3, 2}}, {}, {}, false},
      {"select all", [](StateGrid& t) { t.grid.OnEditSelectAll(); }, Block(1, 1, 7, 5), {}, {}, false},
      {"list mode", [](StateGrid& t) {
         t.grid.SetWholeRowMode(true);
         t.Click(3, 2);
       },
       Block(3, 1, 3, 5), {3, 2}, {}, false},
      {"cleared", [](StateGrid& t) {
         t.grid.SetSelectionArea(1, 1, 3, 2);
         t.grid.SetFocusCell(2, 2);
         t.grid.ClearSelection();
       },
       {}, {}, {}, false},
      {"a row inserted at the focus", [](StateGrid& t) {
         t.grid.SetSelectionArea(1, 1, 2, 2);
         t.grid.SetFocusCell(4, 2);
         EXPECT_EQ(t.grid.InsertRow("x", 4), 4);
       },
       {}, {4, 2}, {}, false},
      {"a row inserted above the focus", [](StateGrid& t) {
         t.grid.SetFocusCell(4, 2);
         t.grid.InsertRow("x", 2);
       },
       {}, {5, 2}, {}, false},
      {"a column inserted at the focus", [](StateGrid& t) {
         t.grid.SetFocusCell(4, 3);
         EXPECT_EQ(t.grid.InsertColumn("x", DT_LEFT, 3), 3);
       },
       {}, {4, 3}, {}, false},
      {"a row deleted above the focus", [](StateGrid& t) {
         t.grid.SetSelectionArea(1, 1, 5, 2);
         t.grid.SetFocusCell(4, 2);
         t.grid.DeleteRow(2);
       },
       {}, {3, 2}, {}, false},
      {"the focus column deleted", [](StateGrid& t) {
         t.grid.SetFocusCell(4, 3);
         t.grid.DeleteColumn(3);
       },
       {}, {}, {}, false},
      {"columns reordered", [](StateGrid& t) {
         t.grid.SetSelectionArea(1, 2, 2, 2);
         t.grid.SetFocusCell(1, 2);
         ASSERT_TRUE(t.grid.SetColumnOrder({0, 2, 1, 3, 4, 5}));
       },
       {{1, 1}, {2, 1}}, {1, 1}, {}, false},
      {"sorted", [](StateGrid& t) {
         t.grid.SetSelectionArea(1, 1, 2, 2);
         t.grid.SetFocusCell(3, 3);
         t.grid.SortItems(2, false);
       },
       {}, {}, {}, false},
      {"sorted by a column outside the grid", [](StateGrid& t) {
         t.grid.SetSelectionArea(1, 1, 2, 2);
         t.grid.SetFocusCell(3, 3);
         EXPECT_FALSE(t.grid.SortItems(9, true));
       },
       {}, {}, {}, false},
      {"a copy of a selected focus cell put in its place", [](StateGrid& t) {
         t.grid.SetSelectionArea(1, 1, 3, 2);
         t.grid.SetFocusCell(3, 2);
         auto* copy = new CGridCell;
         copy->CopyFrom(*t.grid.GetCell(3, 2));
         t.Swap(3, 2, copy);
       },
       Block(1, 1, 3, 2), {3, 2}, {}, false},
      {"a selected cell put back in its own place", [](StateGrid& t) {
         t.grid.SetSelectionArea(1, 1, 3, 2);
         t.grid.SetCell(2, 2, t.grid.GetCell(2, 2));
       },
       Block(1, 1, 3, 2), {}, {}, false},
      {"a fresh cell over a selected one", [](StateGrid& t) {
         t.grid.SetSelectionArea(1, 1, 3, 2);
         auto* fresh = new CGridCell;
         fresh->SetOwnerGrid(&t.grid);
         t.Swap(2, 2, fresh);
       },
       {{1, 1}, {1, 2}, {2, 1}, {3, 1}, {3, 2}}, {}, {}, true},
      {"a cell's class changed", [](StateGrid& t) {
         t.grid.SetSelectionArea(1, 1, 3, 2);
         t.grid.SetFocusCell(2, 2);
         t.grid.SetCellType(2, 2, CGridCell::GetThisClass());
       },
       Block(1, 1, 3, 2), {2, 2}, {}, false},
      {"a fresh cell put in at the focus", [](StateGrid& t) {
         t.grid.SetFocusCell(5, 3);
         auto* fresh = new CGridCell;
         fresh->SetOwnerGrid(&t.grid);
         t.Swap(5, 3, fresh);
       },
       {}, {5, 3}, {}, true},
      {"a fresh selected cell put in at the focus", [](StateGrid& t) {
         t.grid.SetSelectionArea(1, 1, 2, 2);
         t.grid.SetFocusCell(5, 3);
         auto* fresh = new CGridCell;
         fresh->SetOwnerGrid(&t.grid);
         fresh->SetState(CELL_STATE_SELECTED);
         t.Swap(5, 3, fresh);
       },
       {{1, 1}, {1, 2}, {2, 1}, {2, 2}, {5, 3}}, {5, 3}, {}, true},
      {"a fresh unselected cell put in at a selected focus", [](StateGrid& t) {
         t.grid.SetSelectionArea(4, 2, 5, 3);
         t.grid.SetFocusCell(5, 3);
         auto* fresh = new CGridCell;
         fresh->SetOwnerGrid(&t.grid);
         t.Swap(5, 3, fresh);
       },
       {{4, 2}, {4, 3}, {5, 2}}, {5, 3}, {}, true},
      {"the focus cell given another class", [](StateGrid& t) {
         t.grid.SetSelectionArea(1, 1, 2, 2);
         t.grid.SetFocusCell(5, 3);
         t.grid.SetCellType(5, 3, CGridCellNumeric::GetThisClass());
       },
       Block(1, 1, 2, 2), {5, 3}, {}, true},
      {"every loaded field made a cell of another class", [](StateGrid& t) {
         t.grid.SetSelectionArea(1, 1, 2, 2);
         t.grid.SetFocusCell(5, 3);
         ASSERT_TRUE(t.grid.SetDefaultCellType(CGridCellNumeric::GetThisClass()));
       },
       Block(1, 1, 2, 2), {5, 3}, {}, false},
      {"a fresh cell put in at the drop target", [](StateGrid& t) {
         t.grid.SetDragDropOn(true);
         t.grid.SetEditable(true);
         const std::string text = "dropped";
         t.grid.OnDragEnter(&text, 0, At(4, 3));
         auto* fresh = new CGridCell;
         fresh->SetOwnerGrid(&t.grid);
         t.Swap(4, 3, fresh);
       },
       {}, {}, {4, 3}, true},
      {"pasted", [](StateGrid& t) {
         t.grid.SetEditable(true);
         t.host.SetClipboardText("a\tb\nc\td");
         t.grid.SetFocusCell(2, 2);
         t.grid.OnEditPaste();
       },
       Block(2, 2, 3, 3), {2, 2}, {}, true},
      {"a drag over a cell", [](StateGrid& t) {
         t.grid.SetDragDropOn(true);
         t.grid.SetEditable(true);
         const std::string text = "dropped";
         t.grid.OnDragEnter(&text, 0, At(3, 2));
         t.grid.OnDragOver(&text, 0, At(4, 3));
       },
       {}, {}, {4, 3}, false},
      {"the drag gone", [](StateGrid& t) {
         t.grid.SetDragDropOn(true);
         t.grid.SetEditable(true);
         const std::string text = "dropped";
         t.grid.OnDragEnter(&text, 0, At(3, 2));
         t.grid.OnDragLeave();
       },
       {}, {}, {}, false},
  };
  for (Holding holding : {Holding::kStored, Holding::kLoaded, Holding::kVirtual}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + ", " + Name(holding));
      StateGrid t(holding);
      c.act(t);
      if (holding != Holding::kVirtual || !c.needsStoredCells) {
        Cells selected;
        for (int r = 0; r < t.grid.GetRowCount(); ++r)
          for (int col = 0; col < t.grid.GetColumnCount(); ++col)
            if (t.grid.IsCellSelected(r, col)) selected.insert({r, col});
        EXPECT_EQ(selected, c.selected);
        EXPECT_EQ(t.grid.GetFocusCell(), c.focus);
        EXPECT_EQ(t.grid.GetDropTargetCell(), c.drop);
      }
      ExpectOneAnswer(t.grid);
    }
  }
}

// SetItemState stores every bit it is given; a focus bit given to another
// cell does not move the focus cell.
TEST(GridCellState, SetItemStateKeepsEveryBit) {
  StateGrid t(Holding::kStored);
  t.grid.SetFocusCell(2, 2);
  ASSERT_TRUE(t.grid.SetItemState(5, 4, t.grid.GetItemState(5, 4) | CELL_STATE_DROPTARGET));
  ASSERT_TRUE(t.grid.SetItemState(3, 1, t.grid.GetItemState(3, 1) | CELL_STATE_FOCUS));
  EXPECT_EQ(t.grid.GetFocusCell(), CCellID(2, 2));
  EXPECT_EQ(t.grid.GetItemState(5, 4) & kOwnedBits, CELL_STATE_DROPTARGET);
  EXPECT_TRUE(t.grid.GetCell(5, 4)->IsDropTarget());
  EXPECT_EQ(t.grid.GetNextItem(CCellID(), GRID_FIND_DROPHILITED | 0xE00), CCellID(5, 4));
  EXPECT_TRUE(t.grid.GetCell(3, 1)->IsFocused());
  EXPECT_EQ(Found(t.grid, GRID_FIND_FOCUSED), (Cells{{2, 2}, {3, 1}}));

  // Both are drawn with the frame of a focus cell.
  FakeDC dc(GridRect{0, 0, 400, 300});
  t.grid.OnDraw(&dc);
  const COLORREF text = t.platform.SysColour(COLOR_WINDOWTEXT);
  EXPECT_TRUE(HasFill(dc, GridRect{200, 100, 249, 101}, text));
  EXPECT_TRUE(HasFill(dc, GridRect{50, 60, 99, 61}, text));

  // Taken away again, they are gone from every reader.
  ASSERT_TRUE(t.grid.SetItemState(5, 4, t.grid.GetItemState(5, 4) & ~CELL_STATE_DROPTARGET));
  EXPECT_FALSE(t.grid.GetCell(5, 4)->IsDropTarget());
  EXPECT_EQ(t.grid.GetNextItem(CCellID(), GRID_FIND_DROPHILITED | 0xE00), CCellID());
}

// The cell SetCell replaces is the caller's: deleting it after the swap is
// safe (ASan watches), the grid never frees it, and nothing is left over.
// A loaded field replaced before anything asked for its cell has no cell
// to hand back; the new cell takes its place and its text goes.
TEST(GridCellState, SetCellLeavesTheReplacedCellToTheCaller) {
  for (Holding holding : {Holding::kStored, Holding::kLoaded}) {
    SCOPED_TRACE(Name(holding));
    StateGrid t(holding);
    t.grid.SetSelectionArea(2, 2, 3, 3);
    CGridCellBase* old = t.grid.GetCell(2, 2);
    old->SetText("old");
    auto* mine = new CGridCell;
    mine->SetOwnerGrid(&t.grid);
    mine->SetText("mine");
    ASSERT_TRUE(t.grid.SetCell(2, 2, mine));
    EXPECT_EQ(t.grid.GetCell(2, 2), mine);
    EXPECT_EQ(old->GetText(), "old");  // still alive, and the caller's
    delete old;

    if (holding == Holding::kLoaded) {
      auto* other = new CGridCell;
      other->SetOwnerGrid(&t.grid);
      other->SetText("other");
      ASSERT_TRUE(t.grid.SetCell(4, 4, other));
      EXPECT_EQ(t.grid.GetItemText(4, 4), "other");
      EXPECT_EQ(t.grid.SaveText(',').find("r4c4"), std::string::npos);
    }

    // Moving rows and deleting them deletes each stored cell once.
    t.grid.SortByText(2, false);
    t.grid.DeleteRow(2);
    ExpectOneAnswer(t.grid);
  }
}

}  // namespace cellstate
