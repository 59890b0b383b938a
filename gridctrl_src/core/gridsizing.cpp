// Row heights and column widths: direct, measured and stretched.
#include "gridsizing.h"

#include <algorithm>

#include "gridcallercheck.h"
#include "gridcellbase.h"

// Sets row heights and column widths in the shared size store, directly, by measuring cell
// content, or by sharing out the client area. Each change is followed by a scroll-bar
// recalculation, since the bars depend on the totals. The bulk fits pass false to the single fits
// and recalculate once at the end. Measuring borrows a DC from the binding and releases it
// afterwards. In virtual mode the binding is told which cell range is about to be read, and then
// given an empty range.
CGridSizing::CGridSizing(const CGridBinding& binding, const IGridShape& shape, const IGridCells& cells,
                         IGridSizes& sizes, IGridScrolling& scrolling, IGridRepaint& repaint)
    : m_Binding(binding), m_Shape(shape), m_Cells(cells), m_Sizes(sizes), m_Scrolling(scrolling), m_Repaint(repaint) {}

bool CGridSizing::SetRowHeight(int row, int height) {
  // A height of zero is accepted. The fit and stretch functions treat such a row as hidden and
  // skip it.
  if (!GRID_CHECK(row >= 0 && row < m_Shape.GetRowCount() && height >= 0)) return false;
  m_Sizes.StoreRowHeight(row, height);
  m_Scrolling.RecalcScrollBars();
  return true;
}

bool CGridSizing::SetColumnWidth(int col, int width) {
  if (!GRID_CHECK(col >= 0 && col < m_Shape.GetColumnCount() && width >= 0)) return false;
  m_Sizes.StoreColumnWidth(col, width);
  m_Scrolling.RecalcScrollBars();
  return true;
}

void CGridSizing::ResolveFitRows(unsigned style, int* first, int* last) const {
  // FIT_SCOPE_DEFAULT falls back to the stored scope. With 2 fixed rows out of 10, headers alone
  // give rows 0..1, body alone gives 2..9, and both give 0..9.
  if (style == FIT_SCOPE_DEFAULT) style = static_cast<unsigned>(m_nFitScope);
  GRID_CHECK(style <= FIT_SCOPE_BOTH);
  *first = (style & FIT_SCOPE_HEADERS) ? 0 : m_Shape.GetFixedRowCount();
  *last = (style & FIT_SCOPE_BODY) ? m_Shape.GetRowCount() - 1 : m_Shape.GetFixedRowCount() - 1;
}

// Columns are measured and stored by display position throughout, the same
// index SetColumnWidth uses.
bool CGridSizing::FitColumnToContent(int col, unsigned style, bool resetScroll) {
  if (!GRID_CHECK(col >= 0 && col < m_Shape.GetColumnCount())) return false;
  // A zero-width column counts as hidden, and fitting it would bring it back.
  if (m_Sizes.GetColumnWidth(col) == 0) return false;
  IGridDC* dc = m_Binding.AcquireDC(false);
  if (!dc) return false;
  int first, last;
  ResolveFitRows(style, &first, &last);
  const bool virtualMode = m_Cells.GetVirtualMode();
  // The owner learns the one-column range before its cells are read; the empty range afterwards
  // ends it.
  if (virtualMode) m_Binding.NotifyCacheRange(CCellArea(first, col, last, col));
  const int width = m_Cells.WidestContent(col, first, last, dc);
  if (virtualMode) m_Binding.NotifyCacheRange(CCellArea());
  m_Sizes.StoreColumnWidth(col, width);
  m_Binding.ReleaseDC(dc);
  if (resetScroll) m_Scrolling.RecalcScrollBars();
  return true;
}

void CGridSizing::FitColumnsToContent(unsigned style) {
  // Hidden columns stay hidden, and the scroll bars are recalculated once after the loop rather
  // than per column.
  for (int col = 0; col < m_Shape.GetColumnCount(); ++col)
    if (m_Sizes.GetColumnWidth(col) > 0) FitColumnToContent(col, style, false);
  m_Scrolling.RecalcScrollBars();
}

bool CGridSizing::FitRowToContent(int row, bool resetScroll) {
  if (!GRID_CHECK(row >= 0 && row < m_Shape.GetRowCount())) return false;
  if (m_Sizes.GetRowHeights()[static_cast<size_t>(row)] == 0) return false;
  IGridDC* dc = m_Binding.AcquireDC(false);
  if (!dc) return false;
  const bool virtualMode = m_Cells.GetVirtualMode();
  if (virtualMode) m_Binding.NotifyCacheRange(CCellArea(row, 0, row, m_Shape.GetColumnCount()));
  int height = 0;
  // The height is the tallest content among the row's existing cell objects. With none, 0 is
  // stored.
  for (int col = 0; col < m_Shape.GetColumnCount(); ++col)
    if (CGridCellBase* cell = m_Cells.GetCell(row, col)) height = std::max(height, cell->GetContentSize(dc).cy);
  if (virtualMode) m_Binding.NotifyCacheRange(CCellArea());
  m_Sizes.StoreRowHeight(row, height);
  m_Binding.ReleaseDC(dc);
  if (resetScroll) m_Scrolling.RecalcScrollBars();
  return true;
}

void CGridSizing::FitRowsToContent() {
  for (int row = 0; row < m_Shape.GetRowCount(); ++row)
    if (m_Sizes.GetRowHeights()[static_cast<size_t>(row)] > 0) FitRowToContent(row, false);
  m_Scrolling.RecalcScrollBars();
}

void CGridSizing::FitAllToContent(unsigned style) {
  IGridDC* dc = m_Binding.AcquireDC(false);
  if (!dc) return;
  int first, last;
  ResolveFitRows(style, &first, &last);
  const bool virtualMode = m_Cells.GetVirtualMode();
  if (virtualMode) m_Binding.NotifyCacheRange(CCellArea(first, 0, last, m_Shape.GetColumnCount()));
  auto height = [this](int row) { return m_Sizes.GetRowHeights()[static_cast<size_t>(row)]; };
  // Shown rows shrink to 1 so that the loop below only has to grow them to their tallest content.
  // Rows at 0 stay hidden because the measuring skips them.
  for (int row = first; row <= last; ++row)
    if (height(row) > 0) m_Sizes.StoreRowHeight(row, 1);
  for (int col = 0; col < m_Shape.GetColumnCount(); ++col) {
    if (m_Sizes.GetColumnWidth(col) <= 0) continue;
    // The width restarts at 0 and grows to the widest measured content in the rows being fitted.
    m_Sizes.StoreColumnWidth(col, 0);
    GridSize size;
    for (int row = first; row <= last; ++row) {
      if (height(row) <= 0) continue;
      if (CGridCellBase* cell = m_Cells.GetCell(row, col)) size = cell->GetContentSize(dc);
      if (size.cx > m_Sizes.GetColumnWidth(col)) m_Sizes.StoreColumnWidth(col, size.cx);
      if (size.cy > height(row)) m_Sizes.StoreRowHeight(row, size.cy);
    }
  }
  if (virtualMode) m_Binding.NotifyCacheRange(CCellArea());
  m_Binding.ReleaseDC(dc);
  m_Scrolling.RecalcScrollBars();
  m_Repaint.Refresh();
}

// Shares the free space (or the shortfall) among the shown rows or columns
// from the first one on. A shown column is never squeezed below one pixel,
// which would hide it or give it a negative width.
void CGridSizing::StretchAxis(bool columns, bool expandFixed) {
  const int count = columns ? m_Shape.GetColumnCount() : m_Shape.GetRowCount();
  const int fixed = columns ? m_Shape.GetFixedColumnCount() : m_Shape.GetFixedRowCount();
  // Stretching needs at least one row or column to resize. Without expandFixed, only the non-fixed
  // ones count.
  if (expandFixed ? count <= 0 : count <= fixed) return;
  // The bar along the stretched axis is hidden before the client rect is read.
  m_Scrolling.SwitchScrollBars(columns ? SB_HORZ : SB_VERT, false);
  const GridRect client = m_Binding.ClientRect();
  const int first = expandFixed ? 0 : fixed;
  auto size = [this, columns](int i) {
    return columns ? m_Sizes.GetColumnWidth(i) : m_Sizes.GetRowHeights()[static_cast<size_t>(i)];
  };
  auto store = [this, columns](int i, int v) {
    if (columns)
      m_Sizes.StoreColumnWidth(i, v);
    else
      m_Sizes.StoreRowHeight(i, v);
  };
  int shown = 0;
  for (int i = first; i < count; ++i)
    if (size(i) > 0) ++shown;
  if (shown == 0) return;
  // diff compares the client extent with the total of all rows or columns, fixed ones included.
  const int64_t diff =
      (columns ? client.Width() : client.Height()) - (columns ? m_Sizes.GetTotalWidth64() : m_Sizes.GetTotalHeight64());
  // Example: client width 500, total 430, and three shown columns of 100, 150 and 180. diff is 70
  // and each is 23, giving 123, 173 and 203 (sum 499).
  const int64_t each = diff / shown;
  for (int i = first; i < count; ++i)
    if (size(i) > 0) store(i, static_cast<int>(std::max<int64_t>(1, size(i) + each)));
  // The remainder, 1 in that example, is handed out one pixel at a time from the first index on,
  // so 123 becomes 124 and the total reaches 500. A shortfall works the same way with step -1,
  // since each truncates toward zero.
  int64_t steps = diff > 0 ? diff % shown : (-diff) % shown;
  const int step = diff > 0 ? 1 : -1;
  for (int i = first; i < count && steps > 0; ++i, --steps)
    if (size(i) > 0) store(i, std::max(1, size(i) + step));
  m_Repaint.Refresh();
  m_Scrolling.RecalcScrollBars();
}

void CGridSizing::StretchLastColumn() {
  if (m_Shape.GetColumnCount() == 0) return;
  int last = m_Shape.GetColumnCount() - 1;
  while (last >= 0 && m_Sizes.GetColumnWidth(last) == 0) --last;
  // A last shown column at index 0, or none at all, leaves nothing to stretch.
  if (last <= 0) return;
  m_Scrolling.SwitchScrollBars(SB_HORZ, false);
  const int64_t diff = m_Binding.ClientRect().Width() - m_Sizes.GetTotalWidth64();
  // The last column only ever grows. When the columns already overflow the client width, the
  // widths are left as they are.
  if (diff > 0) {
    m_Sizes.StoreColumnWidth(last, static_cast<int>(m_Sizes.GetColumnWidth(last) + diff));
    m_Repaint.Refresh();
  }
  m_Scrolling.RecalcScrollBars();
}
