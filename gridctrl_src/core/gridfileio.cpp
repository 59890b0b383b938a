// Delimited text files.
#include "gridfileio.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "delimitedtext.h"

namespace {
// Takes the errno value as an argument so that the message reflects the failure of the fopen just
// before, not a later call that may change errno.
std::string FileError(const std::string& fileName, int error) {
  return "Cannot open \"" + fileName + "\": " + std::strerror(error);
}
}  // namespace

CGridFileIO::CGridFileIO(const CGridBinding& binding, const IGridShape& shape, IGridCells& cells,
                         IGridStructure& structure, IGridRepaint& repaint, IGridScrolling& scrolling,
                         IGridSizing& sizing)
    : m_Binding(binding),
      m_Shape(shape),
      m_Cells(cells),
      m_Structure(structure),
      m_Repaint(repaint),
      m_Scrolling(scrolling),
      m_Sizing(sizing) {}

bool CGridFileIO::Load(const std::string& fileName, char separator) {
  // In virtual mode the cells are not stored in the grid, so nothing is read and no message is
  // shown.
  if (m_Cells.GetVirtualMode()) return false;
  FILE* f = std::fopen(fileName.c_str(), "rb");
  if (!f) {
    m_Binding.ShowUserMessage(FileError(fileName, errno));
    return false;
  }
  std::string bytes;
  // The whole file is read into memory in 64 KiB chunks before parsing. An empty file still
  // reaches LoadText, which clears the grid.
  char buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
  // The stream's error flag must be read before fclose, after which the stream can no longer be
  // queried.
  const bool failed = std::ferror(f) != 0;
  std::fclose(f);
  // What was read before the error still goes into the grid.
  const bool loaded = LoadText(bytes, separator);
  if (failed) {
    m_Binding.ShowUserMessage("Unable to load grid data");
    return false;
  }
  return loaded;
}

bool CGridFileIO::Save(const std::string& fileName, char separator) {
  FILE* f = std::fopen(fileName.c_str(), "wb");
  if (!f) {
    m_Binding.ShowUserMessage(FileError(fileName, errno));
    return false;
  }
  const std::string text = SaveText(separator);
  // fclose is called even when the write came up short, and its own failure counts too, because
  // buffered bytes are only flushed there.
  const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  if (std::fclose(f) != 0 || !written) {
    m_Binding.ShowUserMessage("Unable to save grid list");
    return false;
  }
  return true;
}

std::string CGridFileIO::SaveText(char separator) const {
  std::string out;
  const int rows = m_Shape.GetRowCount(), cols = m_Shape.GetColumnCount();
  for (int row = 0; row < rows; ++row) {
    for (int col = 0; col < cols; ++col) {
      // Fields are joined by the separator, with none after the last field, and each row ends in
      // CRLF. For example, a 2 x 2 grid saved with ',' gives "a,b\r\nc,d\r\n".
      AppendDelimitedField(&out, m_Cells.GetItemText(row, col), separator);
      if (col + 1 < cols) out.push_back(separator);
    }
    out.append("\r\n");
  }
  return out;
}

// The first record makes the columns (and row 0 with the headings); each
// further record becomes a row (AppendLoadedRow says how).
bool CGridFileIO::LoadText(const std::string& bytes, char separator) {
  if (m_Cells.GetVirtualMode()) return false;
  const std::string text = DecodeTextFileBytes(bytes);
  // The grid is emptied before parsing, so text with no records leaves an empty grid and still
  // returns true.
  m_Structure.DeleteAllItems();
  const bool redraw = m_Repaint.GetRedraw();
  // Redraw stays off for the whole load and is put back to its earlier value at the end.
  m_Repaint.SetRedraw(false);
  // The measuring context may be null; it is passed on as it is and released only when one was
  // given.
  IGridDC* dc = m_Binding.AcquireDC(false);
  bool headings = true;
  ParseDelimitedText(text, separator, [&](std::vector<std::string>& fields) {
    if (headings) {
      for (const std::string& field : fields) m_Structure.InsertColumn(field, DT_CENTER | DT_VCENTER | DT_SINGLELINE, -1);
      headings = false;
    } else {
      m_Structure.AppendLoadedRow(fields, dc);
    }
  });
  m_Structure.EndLoadedRows();
  if (dc) m_Binding.ReleaseDC(dc);
  // The grid is marked modified and its columns fitted only when at least one row was loaded.
  if (m_Shape.GetRowCount() > 0) {
    m_Cells.SetModified(true, -1, -1);
    m_Sizing.FitColumnsToContent(static_cast<unsigned>(m_Sizing.GetFitScope()));
  }
  m_Repaint.SetRedraw(redraw);
  m_Scrolling.RecalcScrollBars();
  return true;
}

