// Delimited text files.
#include "gridtransfer.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "gridcheck.h"
#include "gridcore.h"
#include "gridtextfile.h"

namespace {
std::string FileError(const std::string& fileName, int error) {
  // errno is read right after the failed fopen, before any other call can change it.
  return "Cannot open \"" + fileName + "\": " + std::strerror(error);
}
}  // namespace

bool CGridTransfer::Load(const std::string& fileName, char separator) {
  if (m_Grid.GetVirtualMode()) return false;
  FILE* f = std::fopen(fileName.c_str(), "rb");
  if (!f) {
    if (IGridHost* host = m_Grid.GetHost()) host->ShowUserMessage(FileError(fileName, errno));
    return false;
  }
  std::string bytes;
  char buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
  const bool failed = std::ferror(f) != 0;
  std::fclose(f);
  // What was read before the error still goes into the grid.
  const bool loaded = m_Grid.LoadText(bytes, separator);
  if (failed) {
    if (IGridHost* host = m_Grid.GetHost()) host->ShowUserMessage("Unable to load grid data");
    return false;
  }
  // LoadText's result is returned only when the read did not fail.
  return loaded;
}

bool CGridTransfer::Save(const std::string& fileName, char separator) {
  FILE* f = std::fopen(fileName.c_str(), "wb");
  if (!f) {
    if (IGridHost* host = m_Grid.GetHost()) host->ShowUserMessage(FileError(fileName, errno));
    return false;
  }
  const std::string text = m_Grid.SaveText(separator);
  const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  // fclose is checked too, since buffered data is flushed there and a write failure may show only
  // then.
  if (std::fclose(f) != 0 || !written) {
    if (IGridHost* host = m_Grid.GetHost()) host->ShowUserMessage("Unable to save grid list");
    return false;
  }
  return true;
}

std::string CGridTransfer::SaveText(char separator) const {
  std::string out;
  const int rows = m_Grid.GetRowCount(), cols = m_Grid.GetColumnCount();
  for (int row = 0; row < rows; ++row) {
    for (int col = 0; col < cols; ++col) {
      AppendDelimitedField(&out, m_Grid.GetItemText(row, col), separator);
      // The separator goes between fields but not after the last one, and each row ends with CRLF.
      if (col + 1 < cols) out.push_back(separator);
    }
    out.append("\r\n");
  }
  return out;
}

// The first record makes the columns (and row 0 with the headings); each
// further record becomes a row (AppendLoadedRow says how).
bool CGridTransfer::LoadText(const std::string& bytes, char separator) {
  if (m_Grid.GetVirtualMode()) return false;
  const std::string text = DecodeTextFileBytes(bytes);
  // The grid is emptied first, so a text with no records leaves an empty grid and still returns
  // true.
  m_Grid.DeleteAllItems();
  const bool redraw = m_Grid.GetRedraw();
  // Redraw is off while rows are added and is restored to its earlier setting at the end.
  m_Grid.SetRedraw(false);
  IGridDC* dc = m_Grid.AcquireDC(false);
  bool headings = true;
  ParseDelimitedText(text, separator, [&](std::vector<std::string>& fields) {
    if (headings) {
      // Each field of the first record becomes a column whose heading is centred on one line;
      // position -1 is passed for each.
      for (const std::string& field : fields) m_Grid.InsertColumn(field, DT_CENTER | DT_VCENTER | DT_SINGLELINE, -1);
      headings = false;
    } else {
      m_Grid.AppendLoadedRow(fields, dc);
    }
  });
  if (dc) m_Grid.ReleaseDC(dc);
  // Columns are fitted and the grid marked modified only when some row was created.
  if (m_Grid.GetRowCount() > 0) {
    m_Grid.SetModified(true);
    m_Grid.FitColumnsToContent(static_cast<unsigned>(m_Grid.GetFitScope()));
  }
  m_Grid.SetRedraw(redraw, true);
  return true;
}

