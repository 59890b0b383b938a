// Row heights and column widths: direct, measured and stretched.
#include <algorithm>

#include "gridcheck.h"
#include "gridcore.h"

// A row outside the grid or a negative height is rejected. Zero is accepted, and the fitting and
// stretching code below skips rows of height 0 as hidden. Scroll bars are recomputed because the
// total height has changed.
bool CGridCore::SetRowHeight(int row, int height) {
  if (!GRID_CHECK(row >= 0 && row < m_nRowCount && height >= 0)) return false;
  StoreRowHeight(row, height);
  RecalcScrollBars();
  return true;
}

// Same rules as SetRowHeight: the index is a display position, and a width of 0 leaves the column
// out of fitting and stretching.
bool CGridCore::SetColumnWidth(int col, int width) {
  if (!GRID_CHECK(col >= 0 && col < m_nColumnCount && width >= 0)) return false;
  StoreColumnWidth(col, width);
  RecalcScrollBars();
  return true;
}

// Chooses the rows that fitting measures. The headers bit starts at row 0, otherwise at the first
// body row; the body bit ends at the last row, otherwise at the last fixed row. With 2 fixed rows
// of 10: headers only gives 0..1, body only 2..9, and both give 0..9.
void CGridCore::ResolveFitRows(unsigned style, int* first, int* last) const {
  if (style == FIT_SCOPE_DEFAULT) style = static_cast<unsigned>(m_nFitScope);
  GRID_CHECK(style <= FIT_SCOPE_BOTH);
  *first = (style & FIT_SCOPE_HEADERS) ? 0 : m_nFixedRowCount;
  *last = (style & FIT_SCOPE_BODY) ? m_nRowCount - 1 : m_nFixedRowCount - 1;
}

// Columns are measured and stored by display position throughout, the same
// index SetColumnWidth uses.
bool CGridCore::FitColumnToContent(int col, unsigned style, bool resetScroll) {
  if (!GRID_CHECK(col >= 0 && col < m_nColumnCount)) return false;
  // A hidden column stays hidden and the call reports false.
  if (GetColumnWidth(col) == 0) return false;
  IGridDC* dc = AcquireDC(false);
  if (!dc) return false;
  int first, last;
  ResolveFitRows(style, &first, &last);
  // In virtual mode the owner is told which cells are about to be read, and the empty area
  // afterwards ends that hint.
  if (m_bVirtual) NotifyCacheRange(CCellArea(first, col, last, col));
  int width = 0;
  for (int row = first; row <= last; ++row)
    if (CGridCellBase* cell = GetCell(row, col)) width = std::max(width, cell->GetContentSize(dc).cx);
  if (m_bVirtual) NotifyCacheRange(CCellArea());
  // If no row in the range has a cell, the stored width is 0.
  StoreColumnWidth(col, width);
  ReleaseDC(dc);
  // Batch callers pass false and recompute the bars once after the whole loop.
  if (resetScroll) RecalcScrollBars();
  return true;
}

void CGridCore::FitColumnsToContent(unsigned style) {
  for (int col = 0; col < m_nColumnCount; ++col)
    if (GetColumnWidth(col) > 0) FitColumnToContent(col, style, false);
  RecalcScrollBars();
}

bool CGridCore::FitRowToContent(int row, bool resetScroll) {
  if (!GRID_CHECK(row >= 0 && row < m_nRowCount)) return false;
  // A hidden row is not measured, so it stays hidden.
  if (m_arHeights[row] == 0) return false;
  IGridDC* dc = AcquireDC(false);
  if (!dc) return false;
  if (m_bVirtual) NotifyCacheRange(CCellArea(row, 0, row, m_nColumnCount));
  int height = 0;
  for (int col = 0; col < m_nColumnCount; ++col)
    if (CGridCellBase* cell = GetCell(row, col)) height = std::max(height, cell->GetContentSize(dc).cy);
  if (m_bVirtual) NotifyCacheRange(CCellArea());
  StoreRowHeight(row, height);
  ReleaseDC(dc);
  if (resetScroll) RecalcScrollBars();
  return true;
}

void CGridCore::FitRowsToContent() {
  for (int row = 0; row < m_nRowCount; ++row)
    if (m_arHeights[row] > 0) FitRowToContent(row, false);
  RecalcScrollBars();
}

// Sizes can shrink as well as grow: each shown row in the range drops to 1 and each shown column
// to 0, then every cell pushes its column and row out to its content. Rows go to 1, not 0, so that
// the check on shown rows below still counts them.
void CGridCore::FitAllToContent(unsigned style) {
  IGridDC* dc = AcquireDC(false);
  if (!dc) return;
  int first, last;
  ResolveFitRows(style, &first, &last);
  if (m_bVirtual) NotifyCacheRange(CCellArea(first, 0, last, m_nColumnCount));
  for (int row = first; row <= last; ++row)
    if (m_arHeights[row] > 0) StoreRowHeight(row, 1);
  for (int col = 0; col < m_nColumnCount; ++col) {
    if (GetColumnWidth(col) <= 0) continue;
    StoreColumnWidth(col, 0);
    GridSize size;
    for (int row = first; row <= last; ++row) {
      if (m_arHeights[row] <= 0) continue;
      if (CGridCellBase* cell = GetCell(row, col)) size = cell->GetContentSize(dc);
      if (size.cx > GetColumnWidth(col)) StoreColumnWidth(col, size.cx);
      if (size.cy > m_arHeights[row]) StoreRowHeight(row, size.cy);
    }
  }
  if (m_bVirtual) NotifyCacheRange(CCellArea());
  ReleaseDC(dc);
  RecalcScrollBars();
  Refresh();
}

// Shares the free space (or the shortfall) among the shown rows or columns
// from the first one on. A shown column is never squeezed below one pixel,
// which would hide it or give it a negative width.
void CGridCore::StretchAxis(bool columns, bool expandFixed) {
  const int count = columns ? m_nColumnCount : m_nRowCount;
  const int fixed = columns ? m_nFixedColumnCount : m_nFixedRowCount;
  // Without expandFixed there must be at least one body row or column, because fixed ones keep
  // their size.
  if (expandFixed ? count <= 0 : count <= fixed) return;
  // The bar is switched off before ClientRect is read, so the free space is measured without the
  // bar's room.
  SwitchScrollBars(columns ? SB_HORZ : SB_VERT, false);
  const GridRect client = ClientRect();
  const int first = expandFixed ? 0 : fixed;
  auto size = [this, columns](int i) { return columns ? GetColumnWidth(i) : m_arHeights[i]; };
  auto store = [this, columns](int i, int v) {
    if (columns)
      StoreColumnWidth(i, v);
    else
      StoreRowHeight(i, v);
  };
  int shown = 0;
  for (int i = first; i < count; ++i)
    if (size(i) > 0) ++shown;
  if (shown == 0) return;
  // The gap is held in 64 bits, and a negative gap shrinks the sizes.
  const int64_t diff = (columns ? client.Width() : client.Height()) - (columns ? m_nTotalWidth : m_nTotalHeight);
  // Division truncates toward zero. With 500 pixels of client, 490 of content and 3 shown columns,
  // each column gains 3 and 1 pixel is left over. With a gap of -7, each loses 2 and 1 pixel
  // remains to take away.
  const int64_t each = diff / shown;
  for (int i = first; i < count; ++i)
    if (size(i) > 0) store(i, static_cast<int>(std::max<int64_t>(1, size(i) + each)));
  // The leftover pixels go one at a time from the first index on, each 1 or -1 depending on the
  // sign of the gap.
  int64_t steps = diff > 0 ? diff % shown : (-diff) % shown;
  const int step = diff > 0 ? 1 : -1;
  for (int i = first; i < count && steps > 0; ++i, --steps)
    if (size(i) > 0) store(i, std::max(1, size(i) + step));
  Refresh();
  RecalcScrollBars();
}

void CGridCore::StretchColumns(bool expandFixed) { StretchAxis(true, expandFixed); }
void CGridCore::StretchRows(bool expandFixed) { StretchAxis(false, expandFixed); }

void CGridCore::StretchAll(bool expandFixed) {
  // Stretching the rows ends with RecalcScrollBars, which can change the bars and so the width
  // ClientRect reports. The second column pass fits the columns to that width.
  StretchColumns(expandFixed);
  StretchRows(expandFixed);
  StretchColumns(expandFixed);
  Refresh();
}

void CGridCore::StretchLastColumn() {
  // Only the last shown column grows, and only into free space; a shortfall leaves the widths
  // alone.
  if (m_nColumnCount == 0) return;
  int last = m_nColumnCount - 1;
  while (last >= 0 && GetColumnWidth(last) == 0) --last;
  // Returns when no column is shown or when the last shown one is column 0.
  if (last <= 0) return;
  SwitchScrollBars(SB_HORZ, false);
  const int64_t diff = ClientRect().Width() - m_nTotalWidth;
  if (diff > 0) {
    StoreColumnWidth(last, static_cast<int>(GetColumnWidth(last) + diff));
    Refresh();
  }
  RecalcScrollBars();
}

void CGridCore::FillClientArea() {
  if (!WindowExists()) return;
  const GridRect client = ClientRect();
  // One extra column and row cover the part-cell left over. With a 500-pixel width and a default
  // width of 75, that gives 6+1 = 7 columns. The max guards against a default size of 0, and
  // StretchAll(true) then sizes the fixed cells as well.
  SetColumnCount(client.Width() / std::max(1, m_defBody.GetWidth()) + 1);
  SetRowCount(client.Height() / std::max(1, m_defBody.GetHeight()) + 1);
  SetFixedRowCount(1);
  SetFixedColumnCount(1);
  StretchAll(true);
}
