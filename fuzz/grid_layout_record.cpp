// Column layout records of any length and content: applied only whole, and
// the column order stays a permutation.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "gridcore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 1) return 0;
  const int columns = data[0] % 9;
  // Only whole ints after the first byte form the record; with 4-byte ints, 10 input bytes give 9
  // bytes, so 2 ints, and the last byte is dropped.
  std::vector<int> record((size - 1) / sizeof(int));
  if (!record.empty()) std::memcpy(record.data(), data + 1, record.size() * sizeof(int));
  CGridCore grid(2, columns);
  const std::vector<int> before = grid.SaveColumnLayout();
  const bool applied = grid.RestoreColumnLayout(record.data(), record.size());
  const std::vector<int> after = grid.SaveColumnLayout();
  // An applied record must save back exactly as given, and a refused one must leave the saved
  // layout unchanged.
  if (applied ? after != record : after != before) abort();
  std::vector<bool> seen(static_cast<size_t>(columns));
  for (int v : grid.GetColumnOrder()) {
    // Each order entry must be a distinct column index from 0 to columns - 1.
    if (v < 0 || v >= columns || seen[static_cast<size_t>(v)]) abort();
    seen[static_cast<size_t>(v)] = true;
  }
  for (int c = 0; c < columns; ++c)
    if (grid.GetColumnWidth(c) < 0) abort();
  return 0;
}
