// Delimited text from any bytes and any separator: the decoded text is
// valid UTF-8, loading it never fails or runs over, and what the grid then
// saves loads back to the same texts.
#include <cstdlib>
#include <string>

#include "gridcore.h"
#include "delimitedtext.h"

namespace {
std::vector<std::vector<std::string>> Texts(const CGridCore& g) {
  std::vector<std::vector<std::string>> t(static_cast<size_t>(g.GetRowCount()));
  for (int r = 0; r < g.GetRowCount(); ++r)
    for (int c = 0; c < g.GetColumnCount(); ++c) t[static_cast<size_t>(r)].push_back(g.GetItemText(r, c));
  return t;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 1) return 0;
  const char sep = static_cast<char>(data[0]);
  // A separator that is a quote, a line break or not ASCII (the saved
  // bytes would not be UTF-8) cannot be written back.
  const bool roundTrip = sep != '"' && sep != '\r' && sep != '\n' && static_cast<unsigned char>(sep) < 0x80;
  const std::string bytes(reinterpret_cast<const char *>(data) + 1, size - 1);
  if (!IsValidUtf8(DecodeTextFileBytes(bytes))) abort();
  CGridCore grid;
  if (!grid.LoadText(bytes, sep)) abort();
  if (!roundTrip || grid.GetRowCount() == 0) return 0;
  // An empty last field of the last row has no bytes of its own.
  const int lastRow = grid.GetRowCount() - 1, lastCol = grid.GetColumnCount() - 1;
  if (grid.GetItemText(lastRow, lastCol).empty()) grid.SetItemText(lastRow, lastCol, "e");
  CGridCore back;
  if (!back.LoadText(grid.SaveText(sep), sep) || Texts(back) != Texts(grid)) abort();
  return 0;
}
