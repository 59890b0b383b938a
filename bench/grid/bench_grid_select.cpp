// Selection costs against the floor of doing the same bookkeeping in a
// std::unordered_set (inserting the same cell keys, in the same run,
// rounds interleaved, medians): select-all of 10,000 x 100 cells, and one
// drag-extend step and one auto-scroll tick on a 1000 x 50 block. Goal: at
// most 3x the set, so a 25 ms auto-scroll tick has room.
#include <cstdio>
#include <unordered_set>
#include <vector>

#include "bench_support.h"
#include "gridcore.h"

namespace {

using namespace benchsupport;

// A window of 1000 x 700 pixels that holds the pointer below itself.
class Host : public IGridHost {
 public:
  bool WindowExists() override { return true; }
  GridRect ClientRect() override { return GridRect{0, 0, 1000, 700}; }
  IGridDC* AcquireDC(bool) override { return nullptr; }
  void ReleaseDC(IGridDC*) override {}
  void Invalidate(const GridRect*, bool) override {}
  void ShowScrollBar(int, bool) override {}
  void SetScrollBar(int, int, int, int, bool) override {}
  void PostScroll(int, int) override {}
  bool StartTimer(unsigned, int) override { return true; }
  bool GetPointerPos(GridPoint* p) override {
    *p = pointer;
    return true;
  }
  GridPoint pointer{300, 800};
};

// The floor: the same keys into a fresh set.
double SetInsert(int rows, int cols) {
  const auto start = Clock::now();
  std::unordered_set<uint64_t> set;
  for (int r = 1; r <= rows; ++r)
    for (int c = 1; c <= cols; ++c) set.insert(CellKey(r, c));
  const double us = Micros(Clock::now() - start);
  if (set.size() != static_cast<size_t>(rows) * cols) std::printf("?");
  return us;
}

void Line(const char* what, const std::vector<double>& ours, const std::vector<double>& floor) {
  const double a = Median(ours), b = Median(floor);
  std::printf("%-46s %9.1f us   set %9.1f us   ratio %.2f (goal <= 3)\n", what, a, b, b > 0 ? a / b : 0.0);
}

}  // namespace

int main() {
  const int rounds = 31;
  Host host;
  {
    CGridCore grid(10001, 101, 1, 1);
    grid.SetHost(&host);
    grid.OnWindowCreated();
    std::vector<double> ours, floor;
    for (int i = 0; i < rounds; ++i) {
      grid.ClearSelection();
      ours.push_back(TimeEach(1, [&] { grid.SelectAllScrollCells(); })[0]);
      floor.push_back(SetInsert(10000, 100));
    }
    Line("select all, 10,000 x 100", ours, floor);
  }
  {
    CGridCore grid(2001, 60, 1, 1);
    grid.SetHost(&host);
    grid.OnWindowCreated();
    for (int r = 0; r < 2001; ++r) grid.SetRowHeight(r, 20);
    grid.RecalcScrollBars();
    // A press at (1, 1) dragged to (1000, 50): the block is under way.
    grid.SetFocusCell(1, 1);
    grid.SetAnchor(CCellID(1, 1));
    std::vector<double> drag, tick, floor;
    for (int i = 0; i < rounds; ++i) {
      grid.SelectCellBlock(CCellID(1000, 50));
      drag.push_back(TimeEach(1, [&] { grid.SelectCellBlock(CCellID(1001, 50)); })[0]);
      floor.push_back(SetInsert(1000, 50));
    }
    Line("drag-extend step, 1000 x 50 block", drag, floor);
    floor.clear();
    for (int i = 0; i < rounds; ++i) {
      // Left in a pressed cell-selection state, as the press leaves it.
      grid.WriteScrollPos(SB_VERT, 0);
      grid.SetFocusCell(1000, 50);
      grid.EnsureVisible(1000, 50);
      grid.OnLButtonDown(MK_LBUTTON, GridPoint{100, 100});
      grid.SetAnchor(CCellID(1, 1));
      grid.SetFocusCell(1000, 50);
      grid.SelectCellBlock(CCellID(1000, 50));
      // The pointer below the block's last column.
      GridRect cell;
      grid.GetCellRect(1000, 50, &cell);
      host.pointer = GridPoint{cell.left + 2, 800};
      tick.push_back(TimeEach(1, [&] { grid.OnTimer(GRID_AUTOSCROLL_TIMER); })[0]);
      grid.OnLButtonUp(0, GridPoint{100, 100});
      floor.push_back(SetInsert(1000, 50));
    }
    Line("auto-scroll tick, 1000 x 50 block", tick, floor);
  }
  return 0;
}
