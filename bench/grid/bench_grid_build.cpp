// Building a normal (non-virtual) grid of 100,000 x 10 cells: time and heap
// growth, by count setting and by appending rows one at a time, each row
// filled with text as a loader would.
#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "gridcore.h"

namespace {

size_t HeapInUse() {
  struct mallinfo2 mi = mallinfo2();
  return mi.uordblks + mi.hblkhd;
}

void Report(const char* what, std::chrono::steady_clock::time_point t0, size_t heap0, size_t cells) {
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  const double mb = (HeapInUse() - heap0) / (1024.0 * 1024.0);
  std::printf("%-44s %8.1f ms  %7.1f MB  %5.1f bytes/cell\n", what, ms, mb, (HeapInUse() - heap0) / double(cells));
}

}  // namespace

int main() {
  const int rows = 100000, cols = 10;
  const size_t cells = static_cast<size_t>(rows) * cols;
  {
    const size_t heap0 = HeapInUse();
    auto t0 = std::chrono::steady_clock::now();
    CGridCore grid(rows, cols, 1, 1);
    Report("100,000 x 10 by SetRowCount, empty cells", t0, heap0, cells);
    t0 = std::chrono::steady_clock::now();
    for (int r = 1; r < rows; ++r)
      for (int c = 1; c < cols; ++c) grid.SetItemText(r, c, std::to_string(r * 100 + c));
    Report("  then SetItemText on every body cell", t0, heap0, cells);
  }
  {
    const size_t heap0 = HeapInUse();
    auto t0 = std::chrono::steady_clock::now();
    CGridCore grid(1, cols, 1, 1);
    for (int r = 1; r < rows; ++r) {
      const int row = grid.InsertRow(std::to_string(r));
      for (int c = 1; c < cols; ++c) grid.SetItemText(row, c, std::to_string(r * 100 + c));
      grid.SetRowHeight(row, 20);
    }
    Report("100,000 x 10 by InsertRow + SetItemText loop", t0, heap0, cells);
  }
  return 0;
}
