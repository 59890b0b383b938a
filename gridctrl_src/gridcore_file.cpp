// Delimited text files and the column layout record.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "gridcheck.h"
#include "gridcore.h"
#include "gridtextfile.h"

namespace {
// Tag that SaveColumnLayout writes as the first int of every layout record; RestoreColumnLayout
// refuses any record whose first int differs.
constexpr int kLayoutMagic = 0x5FD4E64;

// Called straight after a failed fopen, so the errno it is given still describes that failure.
std::string FileError(const std::string& fileName, int error) {
  return "Cannot open \"" + fileName + "\": " + std::strerror(error);
}
}  // namespace

// The whole file is read into memory in 64 KiB chunks and then handed to LoadText. A virtual grid
// is refused before the file is opened.
bool CGridCore::Load(const std::string& fileName, char separator) {
  if (m_bVirtual) return false;
  FILE* f = std::fopen(fileName.c_str(), "rb");
  if (!f) {
    if (m_pHost) m_pHost->ShowUserMessage(FileError(fileName, errno));
    return false;
  }
  std::string bytes;
  char buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
  // The error flag is read before fclose, because the stream cannot be queried once it is closed.
  const bool failed = std::ferror(f) != 0;
  std::fclose(f);
  // What was read before the error still goes into the grid.
  const bool loaded = LoadText(bytes, separator);
  // A read error returns false even though LoadText has already replaced the grid's contents with
  // the part that was read.
  if (failed) {
    if (m_pHost) m_pHost->ShowUserMessage("Unable to load grid data");
    return false;
  }
  return loaded;
}

// The text is built only after the file is open, so a failed open leaves no new file. A short
// fwrite and a failed fclose both give the same message; the fclose result counts because buffered
// bytes are only written out when the file is closed.
bool CGridCore::Save(const std::string& fileName, char separator) {
  FILE* f = std::fopen(fileName.c_str(), "wb");
  if (!f) {
    if (m_pHost) m_pHost->ShowUserMessage(FileError(fileName, errno));
    return false;
  }
  const std::string text = SaveText(separator);
  const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  if (std::fclose(f) != 0 || !written) {
    if (m_pHost) m_pHost->ShowUserMessage("Unable to save grid list");
    return false;
  }
  return true;
}

// Every row is written, including row 0 with the headings. Fields are joined by the separator,
// with none after the last field, and each row ends in CRLF.
std::string CGridCore::SaveText(char separator) const {
  std::string out;
  for (int row = 0; row < m_nRowCount; ++row) {
    for (int col = 0; col < m_nColumnCount; ++col) {
      AppendDelimitedField(&out, GetItemText(row, col), separator);
      if (col + 1 < m_nColumnCount) out.push_back(separator);
    }
    out.append("\r\n");
  }
  return out;
}

// The first record makes the columns (and row 0 with the headings); each
// further record becomes a row, built in one go instead of through
// InsertRow (whose per-row bookkeeping makes a large file slow). Fields
// beyond the last column are dropped.
bool CGridCore::LoadText(const std::string& bytes, char separator) {
  if (m_bVirtual) return false;
  const std::string text = DecodeTextFileBytes(bytes);
  DeleteAllItems();
  // Redraw stays off while the rows are built; the earlier setting is put back at the end with a
  // forced refresh.
  const bool redraw = GetRedraw();
  SetRedraw(false);
  // One DC serves the measuring of every loaded row. It is null when no window exists, and
  // AppendLoadedRow passes it on as it is.
  IGridDC* dc = AcquireDC(false);
  bool headings = true;
  ParseDelimitedText(text, separator, [&](std::vector<std::string>& fields) {
    if (headings) {
      for (const std::string& field : fields) InsertColumn(field, DT_CENTER | DT_VCENTER | DT_SINGLELINE, -1);
      headings = false;
    } else {
      AppendLoadedRow(fields, dc);
    }
  });
  if (dc) ReleaseDC(dc);
  // The rows were appended outside InsertRow, so the cached row sums are marked stale here.
  // Fitting and the changed flag apply only when at least one row arrived.
  if (m_nRowCount > 0) {
    m_rowSums.MarkStale();
    m_bChanged = true;
    FitColumnsToContent(static_cast<unsigned>(m_nFitScope));
  }
  SetRedraw(redraw, true);
  // Returns true even when the text held no records at all.
  return true;
}

// Each logical column's cell goes into the slot m_arColumnMap gives it, so the row matches the
// current column order. If CreateCell fails, the cells made so far are destroyed and the row is
// dropped; m_nRowCount is left unchanged.
void CGridCore::AppendLoadedRow(std::vector<std::string>& fields, IGridDC* dc) {
  const int row = m_nRowCount;
  // Example: with 3 columns, a 5-field record fills columns 0 to 2, and a 2-field record fills
  // columns 0 and 1 and leaves column 2 empty and unmarked.
  const int used = std::min(static_cast<int>(fields.size()), m_nColumnCount);
  auto* cells = new RowArray(static_cast<size_t>(m_nColumnCount), nullptr);
  for (int col = 0; col < m_nColumnCount; ++col) {
    CGridCellBase* cell = CreateCell(row, col);
    if (!cell) {
      DestroyRowArray(cells, -1);
      return;
    }
    (*cells)[m_arColumnMap[col]] = cell;
    // Column 0 is marked modified even when the record supplies no field for it.
    if (col < used || col == 0) {
      if (col < used) cell->SetText(fields[col]);
      cell->SetState(cell->GetState() | CELL_STATE_MODIFIED);
    }
  }
  // The row height is the measured height of column 0's text; an empty first field takes the
  // default fixed-row height instead.
  const std::string& heading = (*cells)[m_arColumnMap[0]]->GetText();
  const int height =
      heading.empty() ? m_defFixedRow.GetHeight() : (*cells)[m_arColumnMap[0]]->MeasureText(heading.c_str(), dc).cy;
  m_arRowCells.push_back(cells);
  m_arHeights.push_back(height);
  m_nTotalHeight += height;
  // The count goes up last, so the row index taken at the top equals the old count.
  m_nRowCount++;
}

// Record layout: tag, column count, the n column-map entries, then the n widths in storage order,
// 2n+2 ints in all. Example: 3 columns give 8 ints.
std::vector<int> CGridCore::SaveColumnLayout() const {
  std::vector<int> record;
  record.reserve(2 * static_cast<size_t>(m_nColumnCount) + 2);
  record.push_back(kLayoutMagic);
  record.push_back(m_nColumnCount);
  record.insert(record.end(), m_arColumnMap.begin(), m_arColumnMap.end());
  for (int col = 0; col < m_nColumnCount; ++col) record.push_back(m_arWidths[col]);
  return record;
}

// Applied only whole: the right length for this grid, an order that is a
// permutation and no negative width.
bool CGridCore::RestoreColumnLayout(const int* record, size_t count) {
  const size_t n = static_cast<size_t>(m_nColumnCount);
  if (!record || count != 2 * n + 2 || record[0] != kLayoutMagic || record[1] != m_nColumnCount) return false;
  // Example with n=3: {2,0,1} passes, while {0,0,1} is rejected at the second 0 and {0,1,3} is
  // rejected as out of range.
  std::vector<int> order(record + 2, record + 2 + n);
  std::vector<bool> seen(n);
  for (int v : order) {
    if (v < 0 || static_cast<size_t>(v) >= n || seen[v]) return false;
    seen[v] = true;
  }
  // Widths are checked before anything is assigned, so a rejected record leaves the layout as it
  // was.
  for (size_t i = 0; i < n; ++i)
    if (record[2 + n + i] < 0) return false;
  m_arColumnMap = order;
  for (size_t i = 0; i < n; ++i) m_arWidths[i] = record[2 + n + i];
  // The totals follow the new widths, and the cached top-left cell is dropped so that
  // GetFirstScrollCell recomputes it.
  RecountTotals();
  m_idFirstScroll.col = -1;
  return true;
}
