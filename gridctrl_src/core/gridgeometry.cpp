// Where cells lie in the client area and what is visible.
#include "gridgeometry.h"

#include <algorithm>

#include "gridcallercheck.h"

// ---- Running sums -------------------------------------------------------------

void CGridGeometry::Sums::Follow(const GridSizeChange& change, const std::vector<int>& sizes) {
  // An append is followed in place only when the sums are current and the new entries start right
  // at their end. For example, with 10 sums and index 10 and count 3, sizes[10..12] are appended.
  // Any other append, and a rebuild, marks the sums stale.
  switch (change.kind) {
    case GridSizeChange::kAppended:
      if (!m_Axis.IsStale() && m_Axis.Count() == change.index) {
        for (int i = change.index; i < change.index + change.count; ++i) m_Axis.Append(sizes[static_cast<size_t>(i)]);
        return;
      }
      break;
    case GridSizeChange::kResized:
      m_Axis.Add(change.index, change.delta);
      return;
    case GridSizeChange::kRemovedLast:
      m_Axis.PopBack();
      return;
    case GridSizeChange::kRebuilt:
      break;
  }
  m_Axis.MarkStale();
}

int64_t CGridGeometry::Sums::Prefix(int k, const std::vector<int>& sizes, const std::vector<int>* order) {
  // The sums are rebuilt lazily, on the next query, when they are stale or their count no longer
  // matches the size vector. A size change that was never announced is therefore still caught.
  if (m_Axis.IsStale() || m_Axis.Count() != static_cast<int>(sizes.size())) m_Axis.Rebuild(sizes, order);
  return m_Axis.Prefix(k);
}

int CGridGeometry::Sums::AtOffset(int64_t target, const std::vector<int>& sizes, const std::vector<int>* order) {
  // Called only for its side effect: it rebuilds stale sums before the search.
  Prefix(0, sizes, order);
  return m_Axis.LowerBound(target);
}

// ---- Both axes ------------------------------------------------------------------

CGridGeometry::CGridGeometry(const CGridBinding& binding, const IGridShape& shape, const IGridSizes& sizes,
                             const IGridCells& cells)
    : m_Binding(binding), m_Shape(shape), m_Sizes(sizes), m_Cells(cells) {}

void CGridGeometry::OnSizesChanged(const GridSizeChange& change) {
  if (change.rows)
    m_RowSums.Follow(change, m_Sizes.GetRowHeights());
  else
    m_ColumnSums.Follow(change, m_Sizes.GetStorageWidths());
}

void CGridGeometry::SetScrollOffset(int bar, int pos) {
  // The cached top-left cell depends on the offset, so it must be dropped before the offset
  // changes. Any bar other than SB_VERT is stored as horizontal.
  ForgetFirstScrollCell();
  m_nScrollPos[bar == SB_VERT] = pos;
}

// Rows are summed in storage order (no order vector). Columns go through the column order, so
// their prefixes follow display order.
int64_t CGridGeometry::RowPrefix(int k) { return m_RowSums.Prefix(k, m_Sizes.GetRowHeights(), nullptr); }

int64_t CGridGeometry::ColPrefix(int k) {
  return m_ColumnSums.Prefix(k, m_Sizes.GetStorageWidths(), &m_Cells.GetColumnOrder());
}

int CGridGeometry::GetFixedRowHeight() { return static_cast<int>(RowPrefix(m_Shape.GetFixedRowCount())); }

int CGridGeometry::GetFixedColumnWidth() { return static_cast<int>(ColPrefix(m_Shape.GetFixedColumnCount())); }

// ---- Top-left cell and cell positions --------------------------------------

// The running sums turn the walk from the first scrolling row into a
// search, so the cost does not grow with the scroll position.
CCellID CGridGeometry::GetFirstScrollCell(bool forceRecalc) {
  // The cached cell is reused unless it is invalid or a recalculation is forced. The target is the
  // fixed band's width plus the scroll offset. For example, with a 50-pixel fixed column, 80-pixel
  // columns and offset 100, the target is 150. Column 1 ends at 130 and column 2 at 210, so the
  // result is column 2.
  if (m_idFirstScroll.IsValid() && !forceRecalc) return m_idFirstScroll;
  const int fixedRows = m_Shape.GetFixedRowCount(), fixedCols = m_Shape.GetFixedColumnCount();
  int col = m_ColumnSums.AtOffset(ColPrefix(fixedCols) + m_nScrollPos[0], m_Sizes.GetStorageWidths(),
                                  &m_Cells.GetColumnOrder());
  // The result is clamped to the scrolling columns. When there are none, the max wins and yields
  // fixedCols, one past the last column.
  col = std::max(std::min(col, m_Shape.GetColumnCount() - 1), fixedCols);
  int row = m_RowSums.AtOffset(RowPrefix(fixedRows) + m_nScrollPos[1], m_Sizes.GetRowHeights(), nullptr);
  row = std::max(std::min(row, m_Shape.GetRowCount() - 1), fixedRows);
  m_idFirstScroll = CCellID(row, col);
  return m_idFirstScroll;
}

bool CGridGeometry::GetCellCorner(int row, int col, GridPoint* p) {
  if (!m_Shape.IsValid(row, col) || !p) return false;
  const int fixedRows = m_Shape.GetFixedRowCount(), fixedCols = m_Shape.GetFixedColumnCount();
  CCellID tl;
  // The top-left cell is looked up only when the cell lies in a scrolling band.
  if (row >= fixedRows || col >= fixedCols) tl = GetFirstScrollCell();
  // A scrolling cell above or left of the top-left cell has been scrolled out and has no corner.
  if (row >= fixedRows && row < tl.row) return false;
  if (col >= fixedCols && col < tl.col) return false;
  // A scrolling cell's offset is the fixed width plus the widths from the top-left column up to
  // it. For example, with a fixed width of 50, tl.col 2 with prefix 130, and col 4 with prefix
  // 290, x is 50 + 160 = 210.
  const int64_t x = col < fixedCols ? ColPrefix(col) : ColPrefix(fixedCols) + ColPrefix(col) - ColPrefix(tl.col);
  const int64_t y = row < fixedRows ? RowPrefix(row) : RowPrefix(fixedRows) + RowPrefix(row) - RowPrefix(tl.row);
  p->x = ClampToGridInt(x);
  p->y = ClampToGridInt(y);
  return true;
}

bool CGridGeometry::GetCellRect(int row, int col, GridRect* r) {
  GridPoint p;
  if (!r || !GetCellCorner(row, col, &p)) return false;
  r->left = p.x;
  r->top = p.y;
  // Cell rectangles are inclusive: right is left + width - 1.
  r->right = p.x + ColumnWidth(col) - 1;
  r->bottom = p.y + RowHeight(row) - 1;
  return true;
}

bool CGridGeometry::GetAreaRect(const CCellArea& area, GridRect* r) {
  GridRect first, last;
  // The area rectangle fails when either corner cell has been scrolled out.
  if (!r || !GetCellRect(area.GetMinRow(), area.GetMinCol(), &first) ||
      !GetCellRect(area.GetMaxRow(), area.GetMaxCol(), &last))
    return false;
  *r = GridRect{first.left, first.top, last.right, last.bottom};
  return true;
}

// ---- Hit testing ---------------------------------------------------------

CCellID CGridGeometry::HitTestCell(GridPoint pt, bool allowFixed) {
  const CCellID tl = GetFirstScrollCell();
  // With no valid scrolling cell and the fixed bands excluded, no point can hit anything.
  if (!allowFixed && !m_Shape.IsValid(tl)) return CCellID();
  const int fixedW = GetFixedColumnWidth(), fixedH = GetFixedRowHeight();
  const int rows = m_Shape.GetRowCount(), cols = m_Shape.GetColumnCount();

  int col = -1;
  // The columns are walked linearly from the top-left column, so the cost grows with the visible
  // columns, not with the scroll offset. A point in the fixed band gets -1 unless allowFixed is
  // set.
  if (pt.x >= 0 && (allowFixed || pt.x >= fixedW)) {
    if (pt.x < fixedW) {
      int64_t edge = 0;
      for (col = 0; col < m_Shape.GetFixedColumnCount(); ++col) {
        edge += ColumnWidth(col);
        if (edge > pt.x) break;
      }
    } else {
      int64_t edge = fixedW;
      for (col = tl.col; col < cols; ++col) {
        edge += ColumnWidth(col);
        if (edge > pt.x) break;
      }
      // A point past the last column hits no column.
      if (col >= cols) col = -1;
    }
  }
  int row = -1;
  if (pt.y >= 0 && (allowFixed || pt.y >= fixedH)) {
    if (pt.y < fixedH) {
      int64_t edge = 0;
      for (row = 0; row < m_Shape.GetFixedRowCount(); ++row) {
        edge += RowHeight(row);
        if (edge > pt.y) break;
      }
    } else {
      int64_t edge = fixedH;
      for (row = tl.row; row < rows; ++row) {
        edge += RowHeight(row);
        if (edge > pt.y) break;
      }
      if (row >= rows) row = -1;
    }
  }
  // Row and column are found independently, so one may be -1 while the other is valid.
  return CCellID(row, col);
}

// ---- Visible ranges ------------------------------------------------------

CCellArea CGridGeometry::GetVisibleScrollArea(GridRect* r, bool forceRecalc) {
  const GridRect client = m_Binding.ClientRect();
  const CCellID tl = GetFirstScrollCell(forceRecalc);
  const int rows = m_Shape.GetRowCount(), cols = m_Shape.GetColumnCount();
  int64_t bottom = GetFixedRowHeight();
  int row = tl.row;
  for (; row < rows; ++row) {
    bottom += RowHeight(row);
    // The last row counted is the one that reaches the client's bottom edge, even when it shows
    // only in part, and the bottom is clamped to that edge. When the rows run out first, row ends
    // at rows and is capped below.
    if (bottom >= client.bottom) {
      bottom = client.bottom;
      break;
    }
  }
  int64_t right = GetFixedColumnWidth();
  int col = tl.col;
  for (; col < cols; ++col) {
    right += ColumnWidth(col);
    if (right >= client.right) {
      right = client.right;
      break;
    }
  }
  // The rectangle starts at the client origin, so it includes the fixed bands.
  if (r) *r = GridRect{0, 0, ClampToGridInt(right), ClampToGridInt(bottom)};
  return CCellArea(tl.row, tl.col, std::min(row, rows - 1), std::min(col, cols - 1));
}

CCellArea CGridGeometry::GetVisibleFixedArea(GridRect* r, bool forceRecalc) {
  GridRect scroll;
  // The fixed-column area uses the scrolling area's row range and bottom, so it spans the visible
  // scrolling rows.
  const CCellArea rows = GetVisibleScrollArea(&scroll, forceRecalc);
  const GridRect client = m_Binding.ClientRect();
  const int fixedCols = m_Shape.GetFixedColumnCount();
  int64_t right = 0;
  int col = 0;
  bool stopped = false;
  for (; col < fixedCols; ++col) {
    right += ColumnWidth(col);
    if (right >= client.right) {
      right = client.right;
      stopped = true;
      break;
    }
  }
  const int bound = std::min(stopped ? col : fixedCols, m_Shape.GetColumnCount() - 1);
  if (r) *r = GridRect{0, 0, ClampToGridInt(right), scroll.bottom};
  return CCellArea(rows.GetMinRow(), 0, rows.GetMaxRow(), bound);
}

CCellArea CGridGeometry::GetFullyVisibleScrollArea(bool forceRecalc) {
  const GridRect client = m_Binding.ClientRect();
  CCellArea area = GetVisibleScrollArea(nullptr, forceRecalc);
  const CCellID tl = area.GetTopLeft();
  if (area.GetMaxRow() >= 0 && tl.row >= 0) {
    // The last row is dropped when its end passes the client bottom. For example, with row 0 fixed
    // at 20, other rows 25 high, tl.row 1 and bottom 100, the visible maximum row is 4. Its edge
    // is 20 + 120 - 20 = 120, which is more than 100, so the maximum row becomes 3.
    const int64_t edge = GetFixedRowHeight() + RowPrefix(area.GetMaxRow() + 1) - RowPrefix(tl.row);
    if (edge > client.bottom && area.GetMaxRow() - 1 >= 0) area.SetMaxRow(area.GetMaxRow() - 1);
  }
  if (area.GetMaxCol() >= 0 && tl.col >= 0) {
    const int64_t edge = GetFixedColumnWidth() + ColPrefix(area.GetMaxCol() + 1) - ColPrefix(tl.col);
    if (edge > client.right && area.GetMaxCol() - 1 >= 0) area.SetMaxCol(area.GetMaxCol() - 1);
  }
  return area;
}

bool CGridGeometry::IsCellVisible(int row, int col) {
  // Without a window, no cell counts as visible.
  if (!m_Binding.WindowExists()) return false;
  const CCellID tl = GetFirstScrollCell();
  const int fixedRows = m_Shape.GetFixedRowCount(), fixedCols = m_Shape.GetFixedColumnCount();
  if (row >= fixedRows && row < tl.row) return false;
  if (col >= fixedCols && col < tl.col) return false;
  const GridRect client = m_Binding.ClientRect();
  const int rows = m_Shape.GetRowCount(), cols = m_Shape.GetColumnCount();
  int64_t x = col < fixedCols ? 0 : GetFixedColumnWidth();
  // The walk fails as soon as a column starts at or past the right edge, so a cell that shows only
  // in part counts as visible.
  for (int c = col < fixedCols ? 0 : tl.col; c <= col && c < cols; ++c) {
    if (x >= client.right) return false;
    x += ColumnWidth(c);
  }
  int64_t y = row < fixedRows ? 0 : GetFixedRowHeight();
  for (int r = row < fixedRows ? 0 : tl.row; r <= row && r < rows; ++r) {
    if (y >= client.bottom) return false;
    y += RowHeight(r);
  }
  return true;
}

bool CGridGeometry::IsOnColumnBorder(GridPoint pt) {
  // Column borders are grabbed only in the fixed header rows.
  if (pt.y < 0 || pt.y >= GetFixedRowHeight()) return false;
  const CCellID cell = HitTestCell(pt, true);
  GridPoint origin;
  if (!GetCellCorner(cell, &origin)) return false;
  // A point within the grip of a cell's left edge counts as a border, except in column 0, which
  // has no column before it. A point within the grip of the right edge also counts.
  if (pt.x - origin.x < m_nBorderGrip && cell.col != 0) return true;
  return origin.x + ColumnWidth(cell.col) - pt.x < m_nBorderGrip;
}

bool CGridGeometry::IsOnRowBorder(GridPoint pt) {
  if (pt.x < 0 || pt.x >= GetFixedColumnWidth()) return false;
  const CCellID cell = HitTestCell(pt, true);
  GridPoint origin;
  if (!GetCellCorner(cell, &origin)) return false;
  if (pt.y - origin.y < m_nBorderGrip && cell.row != 0) return true;
  return origin.y + RowHeight(cell.row) - pt.y < m_nBorderGrip;
}
