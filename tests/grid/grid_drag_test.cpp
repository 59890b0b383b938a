#include <gtest/gtest.h>

#include <memory>

#include "fake_host.h"

namespace {

GridPoint Centre(CGridCore& g, int row, int col) {
  GridRect r;
  EXPECT_TRUE(g.GetCellRect(row, col, &r));
  return GridPoint{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

int Highlighted(CGridCore& g) {
  int n = 0;
  for (int r = 0; r < g.GetRowCount(); ++r)
    for (int c = 0; c < g.GetColumnCount(); ++c) n += (g.GetItemState(r, c) & CELL_STATE_DROPTARGET) != 0;
  return n;
}

// Presses a selected cell and moves off it: the grid starts its own drag,
// which the host's drag function plays out.
void DragFrom(CGridCore& g, int row, int col) {
  const GridPoint p = Centre(g, row, col);
  g.OnLButtonDown(MK_LBUTTON, p);
  g.OnMouseMove(MK_LBUTTON, GridPoint{p.x + 30, p.y + 30});
}

}  // namespace

TEST(GridDrag, SelectionDragMovesOrCopiesItsText) {
  for (int effect : {GRID_DROP_MOVE, GRID_DROP_COPY, GRID_DROP_NONE}) {
    SCOPED_TRACE(effect);
    TestGrid t(5, 4, 1, 1);
    FillCellNames(t.grid);
    t.grid.SetDragDropOn(true);
    t.grid.SetSelectionArea(1, 1, 1, 2);
    t.host.drag = [&](const std::string&) { return effect; };
    DragFrom(t.grid, 1, 1);
    ASSERT_EQ(t.host.dragged, std::vector<std::string>{"r1c1\tr1c2"});
    const bool emptied = effect == GRID_DROP_MOVE;
    EXPECT_EQ(t.grid.GetItemText(1, 1), emptied ? "" : "r1c1");
    EXPECT_EQ(t.grid.GetItemText(1, 2), emptied ? "" : "r1c2");
    EXPECT_EQ(t.grid.GetPointerMode(), POINTER_IDLE);
    EXPECT_EQ(t.owner.notices.back().code, effect == GRID_DROP_MOVE ? GRID_EDIT_ENDED : GRID_DRAG_STARTING);
  }
  // Drag and drop off: a press on a selected cell starts no drag.
  TestGrid off(5, 4, 1, 1);
  off.grid.SetSelectionArea(1, 1, 1, 2);
  DragFrom(off.grid, 1, 1);
  EXPECT_TRUE(off.host.dragged.empty());
}

TEST(GridDrag, ForeignTextDrops) {
  TestGrid t(5, 4, 1, 1);
  FillCellNames(t.grid);
  t.grid.SetDragDropOn(true);
  t.grid.SetItemState(2, 2, t.grid.GetItemState(2, 2) | CELL_STATE_READONLY);
  const std::string text = "a\tb";
  // Over an editable cell: move feedback, copy with Ctrl, one highlight
  // that follows the pointer.
  EXPECT_EQ(t.grid.OnDragEnter(&text, 0, Centre(t.grid, 1, 1)), GRID_DROP_MOVE);
  EXPECT_EQ(t.grid.OnDragOver(&text, MK_CONTROL, Centre(t.grid, 3, 1)), GRID_DROP_COPY);
  EXPECT_EQ(t.grid.GetDropTargetCell(), CCellID(3, 1));
  EXPECT_EQ(Highlighted(t.grid), 1);
  // A read-only cell, a fixed cell and data without text are refused.
  EXPECT_EQ(t.grid.OnDragOver(&text, 0, Centre(t.grid, 2, 2)), GRID_DROP_NONE);
  EXPECT_EQ(Highlighted(t.grid), 0);
  EXPECT_FALSE(t.grid.OnDrop(&text, GRID_DROP_MOVE, Centre(t.grid, 2, 2)));
  EXPECT_EQ(t.grid.GetItemText(2, 2), "r2c2");
  EXPECT_EQ(t.grid.OnDragOver(&text, 0, Centre(t.grid, 0, 1)), GRID_DROP_NONE);
  EXPECT_EQ(t.grid.OnDragOver(nullptr, 0, Centre(t.grid, 1, 1)), GRID_DROP_NONE);
  // A drop on an editable cell pastes there and clears the selection.
  t.grid.OnDragOver(&text, 0, Centre(t.grid, 3, 1));
  t.grid.SetSelectionArea(4, 1, 4, 1);
  EXPECT_TRUE(t.grid.OnDrop(&text, GRID_DROP_MOVE, Centre(t.grid, 3, 1)));
  EXPECT_EQ(t.grid.GetItemText(3, 1), "a");
  EXPECT_EQ(t.grid.GetItemText(3, 2), "b");
  EXPECT_EQ(t.grid.GetSelectedCount(), 0);
  EXPECT_EQ(Highlighted(t.grid), 0);
  // Leaving removes the highlight.
  t.grid.OnDragEnter(&text, 0, Centre(t.grid, 1, 1));
  t.grid.OnDragLeave();
  EXPECT_EQ(Highlighted(t.grid), 0);

  // Drag and drop off: refused without feedback or highlight, whatever the
  // row-drag switch says.
  TestGrid off(5, 4, 1, 1);
  FillCellNames(off.grid);
  off.grid.SetMoveRowsOnDrop(true);
  EXPECT_EQ(off.grid.OnDragEnter(&text, 0, Centre(off.grid, 1, 1)), GRID_DROP_NONE);
  EXPECT_EQ(Highlighted(off.grid), 0);
  EXPECT_FALSE(off.grid.OnDrop(&text, GRID_DROP_MOVE, Centre(off.grid, 1, 1)));
  EXPECT_EQ(off.grid.GetItemText(1, 1), "r1c1");
}

// With the row-drag switch at its default, a grid outside virtual mode has
// no row order: its own drag dropped on another row pastes.
TEST(GridDrag, RowDragDefaultOutsideVirtualModePastes) {
  TestGrid t(6, 3, 1, 1);
  FillCellNames(t.grid);
  t.grid.SetDragDropOn(true);
  ASSERT_TRUE(t.grid.GetMoveRowsOnDrop());
  t.grid.SetSelectionArea(1, 1, 1, 1);
  t.host.drag = [&](const std::string& text) {
    EXPECT_EQ(t.grid.OnDragEnter(&text, 0, Centre(t.grid, 4, 2)), GRID_DROP_MOVE);
    return t.grid.OnDrop(&text, GRID_DROP_MOVE, Centre(t.grid, 4, 2)) ? GRID_DROP_MOVE : GRID_DROP_NONE;
  };
  DragFrom(t.grid, 1, 1);
  EXPECT_EQ(t.grid.GetItemText(4, 2), "r1c1");
  // The paste cleared the selection, so the move's emptying finds nothing.
  EXPECT_EQ(t.grid.GetItemText(1, 1), "r1c1");
  EXPECT_EQ(Highlighted(t.grid), 0);
}

TEST(GridDrag, VirtualModeRowMoveKeepsEveryCell) {
  TestGrid t;
  t.grid.SetVirtualMode(true);
  t.grid.SetRowCount(6);
  t.grid.SetColumnCount(3);
  t.grid.SetFixedRowCount(1);
  t.grid.SetDragDropOn(true);
  t.grid.SetSelectionArea(2, 1, 2, 2);
  int emptied = 0;
  t.owner.answer = [&](int code, int, int) {
    emptied += code == GRID_EDIT_STARTING;
    return 0;
  };
  t.host.drag = [&](const std::string& text) {
    t.grid.OnDragEnter(&text, 0, Centre(t.grid, 2, 1));
    EXPECT_EQ(t.grid.OnDragOver(&text, 0, Centre(t.grid, 4, 1)), GRID_DROP_MOVE);
    EXPECT_EQ(t.grid.GetDropTargetCell(), CCellID(4, 1));
    return t.grid.OnDrop(&text, GRID_DROP_MOVE, Centre(t.grid, 4, 1)) ? GRID_DROP_MOVE : GRID_DROP_NONE;
  };
  DragFrom(t.grid, 2, 1);
  EXPECT_EQ(t.grid.GetRowOrder(), (std::vector<int>{0, 1, 3, 4, 2, 5}));
  EXPECT_EQ(emptied, 0);  // a row moved inside the grid empties nothing
  EXPECT_EQ(t.grid.GetItemText(4, 1), "r2c1");
}

TEST(GridDrag, MoveRowPutsTheRowBelowTheDropRow) {
  struct Case {
    int from, to;
    std::vector<int> order;
  };
  const Case cases[] = {
      {1, 3, {0, 2, 3, 1, 4}}, {4, 1, {0, 1, 4, 2, 3}}, {2, 0, {0, 2, 1, 3, 4}}, {3, 3, {0, 1, 2, 3, 4}}};
  for (const Case& c : cases) {
    TestGrid t;
    t.grid.SetVirtualMode(true);
    t.grid.SetRowCount(5);
    t.grid.SetColumnCount(2);
    t.grid.SetFixedRowCount(1);
    EXPECT_TRUE(t.grid.MoveRow(c.from, c.to));
    EXPECT_EQ(t.grid.GetRowOrder(), c.order) << c.from << " to " << c.to;
  }
  TestGrid plain(5, 2, 1, 0);
  EXPECT_FALSE(plain.grid.MoveRow(1, 3));
}

TEST(GridDrag, HeaderDragMovesTheColumn) {
  struct Case {
    const char* name;
    int dropRow, dropCol;
    bool outside;
    std::vector<int> order;
  };
  const Case cases[] = {
      {"onto header 3", 0, 3, false, {0, 2, 3, 1}},
      {"onto itself", 0, 1, false, {0, 1, 2, 3}},
      {"onto a body cell", 2, 3, false, {0, 1, 2, 3}},
      {"outside the grid", 0, 0, true, {0, 1, 2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestGrid t(4, 4, 1, 0, 1000, 600);
    FillCellNames(t.grid);
    t.grid.SetColumnsMovable(true);
    const GridPoint from = Centre(t.grid, 0, 1);
    t.grid.OnLButtonDown(MK_LBUTTON, from);
    EXPECT_EQ(t.grid.GetPointerMode(), POINTER_PENDING_DRAG);
    t.grid.OnMouseMove(MK_LBUTTON, GridPoint{from.x + 10, from.y});
    EXPECT_EQ(t.grid.GetPointerMode(), POINTER_DRAGGING);
    EXPECT_TRUE(t.host.dragged.empty());  // inside the grid, no data offered
    EXPECT_EQ(t.owner.notices.back().code, GRID_DRAG_STARTING);
    EXPECT_EQ(t.owner.notices.back().col, 1);
    const GridPoint to = c.outside ? GridPoint{990, 590} : Centre(t.grid, c.dropRow, c.dropCol);
    t.grid.OnMouseMove(MK_LBUTTON, to);
    EXPECT_LE(Highlighted(t.grid), 1);
    t.grid.OnLButtonUp(0, to);
    EXPECT_EQ(t.grid.GetColumnOrder(), c.order);
    EXPECT_EQ(Highlighted(t.grid), 0);
    EXPECT_EQ(t.grid.GetPointerMode(), POINTER_IDLE);
  }
}
