// Pasting any text at any start cell of a small grid with hidden rows and
// columns and a read-only cell: no read or write outside the grid, the
// read-only cell keeps its text, and the pasted block selected lies inside.
#include <cstdlib>
#include <string>

#include "gridcore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 2) return 0;
  CGridCore grid(7, 6, 1, 1);
  grid.SetRowHeight(3, 0);
  grid.SetColumnWidth(2, 0);
  grid.SetItemText(4, 4, "kept");
  grid.SetItemState(4, 4, grid.GetItemState(4, 4) | CELL_STATE_READONLY);
  const CCellID start(data[0] % 8, data[1] % 7);
  const std::string text(reinterpret_cast<const char *>(data) + 2, size - 2);
  grid.PasteTextAt(start, text, true);
  if (grid.GetItemText(4, 4) != "kept") abort();
  const CCellArea bounds = grid.GetSelectionBounds();
  if (grid.GetSelectedCount() > 0 &&
      (bounds.GetMaxRow() >= grid.GetRowCount() || bounds.GetMaxCol() >= grid.GetColumnCount()))
    abort();
  return 0;
}
