// Row heights and column widths: direct, measured and stretched.
#include "gridgeometry.h"

#include <algorithm>

#include "gridcheck.h"
#include "gridcore.h"

// Rows pass the same index twice, where columns pass the column shown at a display position along
// with that position.
void CGridGeometry::StoreRowHeight(int row, int height) { m_Rows.Store(row, row, height); }

void CGridGeometry::StoreColumnWidth(int col, int width) {
  // col is a display position; the column order gives the column shown there.
  m_Columns.Store(m_Grid.GetColumnOrder()[col], col, width);
}

bool CGridGeometry::SetRowHeight(int row, int height) {
  // When the check fails, nothing is stored and false is returned. A height of 0 is accepted.
  if (!GRID_CHECK(row >= 0 && row < m_Grid.GetRowCount() && height >= 0)) return false;
  StoreRowHeight(row, height);
  RecalcScrollBars();
  return true;
}

bool CGridGeometry::SetColumnWidth(int col, int width) {
  if (!GRID_CHECK(col >= 0 && col < m_Grid.GetColumnCount() && width >= 0)) return false;
  StoreColumnWidth(col, width);
  RecalcScrollBars();
  return true;
}

void CGridGeometry::ResolveFitRows(unsigned style, int* first, int* last) const {
  // FIT_SCOPE_DEFAULT falls back to the grid's m_nFitScope. The headers bit starts at row 0,
  // otherwise at the first scrollable row; the body bit ends at the last row, otherwise at the
  // last fixed row. With 2 fixed rows of 10, body only gives rows 2..9.
  if (style == FIT_SCOPE_DEFAULT) style = static_cast<unsigned>(m_nFitScope);
  GRID_CHECK(style <= FIT_SCOPE_BOTH);
  *first = (style & FIT_SCOPE_HEADERS) ? 0 : m_Grid.GetFixedRowCount();
  *last = (style & FIT_SCOPE_BODY) ? m_Grid.GetRowCount() - 1 : m_Grid.GetFixedRowCount() - 1;
}

// Columns are measured and stored by display position throughout, the same
// index SetColumnWidth uses.
bool CGridGeometry::FitColumnToContent(int col, unsigned style, bool resetScroll) {
  if (!GRID_CHECK(col >= 0 && col < m_Grid.GetColumnCount())) return false;
  // A column of width 0 is left alone and reports false.
  if (GetColumnWidth(col) == 0) return false;
  IGridDC* dc = m_Grid.AcquireDC(false);
  if (!dc) return false;
  int first, last;
  ResolveFitRows(style, &first, &last);
  // In virtual mode the rows about to be read are announced to the cache, and the announcement is
  // cleared with an empty area once measuring is done.
  if (m_Grid.GetVirtualMode()) m_Grid.NotifyCacheRange(CCellArea(first, col, last, col));
  const int width = m_Grid.Cells().WidestContent(col, first, last, dc);
  if (m_Grid.GetVirtualMode()) m_Grid.NotifyCacheRange(CCellArea());
  StoreColumnWidth(col, width);
  m_Grid.ReleaseDC(dc);
  // FitColumnsToContent passes false and recalculates the scroll bars once after all columns.
  if (resetScroll) RecalcScrollBars();
  return true;
}

void CGridGeometry::FitColumnsToContent(unsigned style) {
  for (int col = 0; col < m_Grid.GetColumnCount(); ++col)
    if (GetColumnWidth(col) > 0) FitColumnToContent(col, style, false);
  RecalcScrollBars();
}

bool CGridGeometry::FitRowToContent(int row, bool resetScroll) {
  if (!GRID_CHECK(row >= 0 && row < m_Grid.GetRowCount())) return false;
  if (m_Rows.Size(row) == 0) return false;
  IGridDC* dc = m_Grid.AcquireDC(false);
  if (!dc) return false;
  if (m_Grid.GetVirtualMode()) m_Grid.NotifyCacheRange(CCellArea(row, 0, row, m_Grid.GetColumnCount()));
  int height = 0;
  for (int col = 0; col < m_Grid.GetColumnCount(); ++col)
    if (CGridCellBase* cell = m_Grid.GetCell(row, col)) height = std::max(height, cell->GetContentSize(dc).cy);
  if (m_Grid.GetVirtualMode()) m_Grid.NotifyCacheRange(CCellArea());
  StoreRowHeight(row, height);
  m_Grid.ReleaseDC(dc);
  if (resetScroll) RecalcScrollBars();
  return true;
}

void CGridGeometry::FitRowsToContent() {
  for (int row = 0; row < m_Grid.GetRowCount(); ++row)
    if (m_Rows.Size(row) > 0) FitRowToContent(row, false);
  RecalcScrollBars();
}

void CGridGeometry::FitAllToContent(unsigned style) {
  IGridDC* dc = m_Grid.AcquireDC(false);
  if (!dc) return;
  int first, last;
  ResolveFitRows(style, &first, &last);
  if (m_Grid.GetVirtualMode()) m_Grid.NotifyCacheRange(CCellArea(first, 0, last, m_Grid.GetColumnCount()));
  // Shown rows in the range first shrink to 1 pixel and then grow to their tallest cell as each
  // column is measured.
  for (int row = first; row <= last; ++row)
    if (m_Rows.Size(row) > 0) StoreRowHeight(row, 1);
  for (int col = 0; col < m_Grid.GetColumnCount(); ++col) {
    if (GetColumnWidth(col) <= 0) continue;
    // Each shown column restarts at 0. Both sizes below only ever grow, so each ends at its
    // largest cell.
    StoreColumnWidth(col, 0);
    GridSize size;
    for (int row = first; row <= last; ++row) {
      if (m_Rows.Size(row) <= 0) continue;
      if (CGridCellBase* cell = m_Grid.GetCell(row, col)) size = cell->GetContentSize(dc);
      if (size.cx > GetColumnWidth(col)) StoreColumnWidth(col, size.cx);
      if (size.cy > m_Rows.Size(row)) StoreRowHeight(row, size.cy);
    }
  }
  if (m_Grid.GetVirtualMode()) m_Grid.NotifyCacheRange(CCellArea());
  m_Grid.ReleaseDC(dc);
  RecalcScrollBars();
  m_Grid.Refresh();
}

// Shares the free space (or the shortfall) among the shown rows or columns
// from the first one on. A shown column is never squeezed below one pixel,
// which would hide it or give it a negative width.
void CGridGeometry::StretchAxis(bool columns, bool expandFixed) {
  const int count = columns ? m_Grid.GetColumnCount() : m_Grid.GetRowCount();
  const int fixed = columns ? m_Grid.GetFixedColumnCount() : m_Grid.GetFixedRowCount();
  // Nothing is stretched when every row or column is fixed, or, with expandFixed, when there are
  // none at all.
  if (expandFixed ? count <= 0 : count <= fixed) return;
  SwitchScrollBars(columns ? SB_HORZ : SB_VERT, false);
  const GridRect client = m_Grid.ClientRect();
  const int first = expandFixed ? 0 : fixed;
  auto size = [this, columns](int i) { return columns ? GetColumnWidth(i) : m_Rows.Size(i); };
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
  // diff is the free space when positive and the shortfall when negative. Each shown item gets
  // diff / shown, truncated toward zero, and is floored at 1.
  const int64_t diff = (columns ? client.Width() : client.Height()) - (columns ? m_Columns.Total() : m_Rows.Total());
  const int64_t each = diff / shown;
  for (int i = first; i < count; ++i)
    if (size(i) > 0) store(i, static_cast<int>(std::max<int64_t>(1, size(i) + each)));
  // The remainder is then handed out one pixel at a time from first onward. For example, 10 pixels
  // over 3 items gives each +3, and 1 pixel is left for this loop.
  int64_t steps = diff > 0 ? diff % shown : (-diff) % shown;
  const int step = diff > 0 ? 1 : -1;
  for (int i = first; i < count && steps > 0; ++i, --steps)
    if (size(i) > 0) store(i, std::max(1, size(i) + step));
  m_Grid.Refresh();
  RecalcScrollBars();
}

void CGridGeometry::StretchLastColumn() {
  if (m_Grid.GetColumnCount() == 0) return;
  int last = m_Grid.GetColumnCount() - 1;
  while (last >= 0 && GetColumnWidth(last) == 0) --last;
  // A last shown column at index 0, or none shown at all, leaves the widths alone.
  if (last <= 0) return;
  SwitchScrollBars(SB_HORZ, false);
  const int64_t diff = m_Grid.ClientRect().Width() - m_Columns.Total();
  // This only widens; when the columns overflow the client area, nothing shrinks.
  if (diff > 0) {
    StoreColumnWidth(last, static_cast<int>(GetColumnWidth(last) + diff));
    m_Grid.Refresh();
  }
  RecalcScrollBars();
}

void CGridGeometry::FillClientArea() {
  if (!m_Grid.WindowExists()) return;
  const GridRect client = m_Grid.ClientRect();
  // One column and row more than fit are added so the grid reaches the client edge. max(1, …)
  // keeps a zero default size from dividing by zero.
  m_Grid.SetColumnCount(client.Width() / std::max(1, m_Grid.GetDefaultCell(false, false)->GetWidth()) + 1);
  m_Grid.SetRowCount(client.Height() / std::max(1, m_Grid.GetDefaultCell(false, false)->GetHeight()) + 1);
  m_Grid.SetFixedRowCount(1);
  m_Grid.SetFixedColumnCount(1);
  m_Grid.StretchAll(true);
}
