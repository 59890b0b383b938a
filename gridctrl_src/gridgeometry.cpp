// Where cells lie in the client area and what is visible.
#include "gridgeometry.h"

#include <algorithm>
#include <climits>
#include <numeric>

#include "gridcheck.h"
#include "gridcore.h"

// ---- An axis -----------------------------------------------------------------

void CGridAxis::Grow(size_t n) {
  // Reserves at least double the current capacity, so a run of small grows does not reallocate
  // each time: capacity 100 and n 150 reserves 200.
  if (m_arSizes.capacity() < n) m_arSizes.reserve(std::max(n, m_arSizes.capacity() * 2));
}

// Appending at the end leaves every earlier prefix unchanged, so the running sums can take the new
// size directly instead of being rebuilt.
void CGridAxis::Append(int size) {
  m_arSizes.push_back(size);
  m_nTotal += size;
  m_Sums.Append(size);
}

// For bulk appends: the sums are only marked stale, and the next Prefix call rebuilds them once.
void CGridAxis::AppendUnsummed(int size) {
  m_arSizes.push_back(size);
  m_nTotal += size;
  m_Sums.MarkStale();
}

// An entry in the middle shifts every later prefix, so the sums are rebuilt lazily on the next
// Prefix call.
void CGridAxis::Insert(int at, int size) {
  m_arSizes.insert(m_arSizes.begin() + at, size);
  m_nTotal += size;
  m_Sums.MarkStale();
}

// Entries deleted from the end one by one keep the sums.
void CGridAxis::Erase(int at) {
  // Whether the entry is the last one must be known before the erase changes the size.
  const bool last = at == static_cast<int>(m_arSizes.size()) - 1;
  m_nTotal -= m_arSizes[static_cast<size_t>(at)];
  m_arSizes.erase(m_arSizes.begin() + at);
  if (last)
    m_Sums.PopBack();
  else
    m_Sums.MarkStale();
}

// Sizes beyond n are subtracted before the resize drops them; new entries add fill times their
// count in 64 bits. Old 3, n 5, fill 20 adds 40 to the total.
void CGridAxis::Resize(int n, int fill) {
  const int old = static_cast<int>(m_arSizes.size());
  for (int i = n; i < old; ++i) m_nTotal -= m_arSizes[static_cast<size_t>(i)];
  if (n > old) m_nTotal += static_cast<int64_t>(fill) * (n - old);
  m_arSizes.resize(static_cast<size_t>(n), fill);
  m_Sums.MarkStale();
}

void CGridAxis::Clear() {
  m_arSizes.clear();
  RecountTotal();
}

void CGridAxis::Assign(int n, int size) {
  m_arSizes.assign(static_cast<size_t>(n), size);
  RecountTotal();
}

// storage indexes the size array and display indexes the sums, which are kept in display order.
// Changing a size from 30 to 50 adds a delta of 20 at that display position, without a rebuild.
void CGridAxis::Store(int storage, int display, int size) {
  const int64_t delta = static_cast<int64_t>(size) - m_arSizes[static_cast<size_t>(storage)];
  m_arSizes[static_cast<size_t>(storage)] = size;
  m_nTotal += delta;
  m_Sums.Add(display, delta);
}

void CGridAxis::RecountTotal() {
  m_nTotal = std::accumulate(m_arSizes.begin(), m_arSizes.end(), int64_t{0});
  m_Sums.MarkStale();
}

int64_t CGridAxis::Prefix(int k, const std::vector<int>* order) {
  // The sums are rebuilt when marked stale or when their count no longer matches the sizes. order
  // maps display positions to storage indexes; null keeps storage order.
  if (m_Sums.IsStale() || m_Sums.Count() != static_cast<int>(m_arSizes.size())) m_Sums.Rebuild(m_arSizes, order);
  return m_Sums.Prefix(k);
}

int CGridAxis::AtOffset(int64_t target, const std::vector<int>* order) {
  // Called only for its side effect of rebuilding stale sums before the search.
  Prefix(0, order);
  return m_Sums.LowerBound(target);
}

// ---- Both axes ------------------------------------------------------------------

CGridGeometry::CGridGeometry(CGridCore& grid)
    : m_Grid(grid), m_nWheelScrollLines(grid.Platform().WheelScrollLines()) {}

void CGridGeometry::RecountTotals() {
  m_Rows.RecountTotal();
  m_Columns.RecountTotal();
}

int64_t CGridGeometry::RowPrefix(int k) { return m_Rows.Prefix(k, nullptr); }

// Columns are summed in display order through the column order; rows have no order and use storage
// order.
int64_t CGridGeometry::ColPrefix(int k) { return m_Columns.Prefix(k, &m_Grid.GetColumnOrder()); }

// The fixed rows come first, so their total height is the prefix up to the fixed count.
int CGridGeometry::GetFixedRowHeight() { return static_cast<int>(RowPrefix(m_Grid.GetFixedRowCount())); }

int CGridGeometry::GetFixedColumnWidth() { return static_cast<int>(ColPrefix(m_Grid.GetFixedColumnCount())); }

int CGridGeometry::GetRowHeight(int row) const {
  if (!GRID_CHECK(row >= 0 && row < m_Grid.GetRowCount())) return -1;
  return m_Rows.Size(row);
}

int CGridGeometry::GetColumnWidth(int col) const {
  if (!GRID_CHECK(col >= 0 && col < m_Grid.GetColumnCount())) return -1;
  // col is a display position; the column order turns it into the storage index of its width.
  return m_Columns.Size(m_Grid.GetColumnOrder()[col]);
}

int CGridGeometry::GetTotalWidth() const { return ClampToGridInt(m_Columns.Total()); }
int CGridGeometry::GetTotalHeight() const { return ClampToGridInt(m_Rows.Total()); }

// ---- Top-left cell and cell positions --------------------------------------

// The running sums turn the walk from the first scrolling row into a
// search, so the cost does not grow with the scroll position.
CCellID CGridGeometry::GetFirstScrollCell(bool forceRecalc) {
  // The cached cell is reused until something forces a recount.
  if (m_idFirstScroll.IsValid() && !forceRecalc) return m_idFirstScroll;
  const int hpos = ReadScrollPos(SB_HORZ), vpos = ReadScrollPos(SB_VERT);
  // The target is the fixed width plus the scroll position. The result is clamped to the scrolling
  // columns; with none, max picks the fixed count.
  int col = m_Columns.AtOffset(ColPrefix(m_Grid.GetFixedColumnCount()) + hpos, &m_Grid.GetColumnOrder());
  col = std::max(std::min(col, m_Grid.GetColumnCount() - 1), m_Grid.GetFixedColumnCount());
  int row = m_Rows.AtOffset(RowPrefix(m_Grid.GetFixedRowCount()) + vpos, nullptr);
  row = std::max(std::min(row, m_Grid.GetRowCount() - 1), m_Grid.GetFixedRowCount());
  m_idFirstScroll = CCellID(row, col);
  return m_idFirstScroll;
}

bool CGridGeometry::GetCellCorner(int row, int col, GridPoint* p) {
  if (!m_Grid.IsValid(row, col) || !p) return false;
  CCellID tl;
  // The first scrolling cell is needed only when either coordinate lies in the scrolling part.
  if (row >= m_Grid.GetFixedRowCount() || col >= m_Grid.GetFixedColumnCount()) tl = GetFirstScrollCell();
  // Rows scrolled off above the top-left cell have no corner in the client area.
  if (row >= m_Grid.GetFixedRowCount() && row < tl.row) return false;
  if (col >= m_Grid.GetFixedColumnCount() && col < tl.col) return false;
  // A scrolling column starts after the fixed band, offset by its distance from the first visible
  // column. Fixed width 40, ColPrefix(col) 300 and ColPrefix(tl.col) 200 give x = 140.
  const int64_t x = col < m_Grid.GetFixedColumnCount()
                        ? ColPrefix(col)
                        : ColPrefix(m_Grid.GetFixedColumnCount()) + ColPrefix(col) - ColPrefix(tl.col);
  const int64_t y = row < m_Grid.GetFixedRowCount() ? RowPrefix(row)
                                           : RowPrefix(m_Grid.GetFixedRowCount()) + RowPrefix(row) - RowPrefix(tl.row);
  p->x = ClampToGridInt(x);
  p->y = ClampToGridInt(y);
  return true;
}

bool CGridGeometry::GetCellRect(int row, int col, GridRect* r) {
  GridPoint p;
  if (!r || !GetCellCorner(row, col, &p)) return false;
  r->left = p.x;
  r->top = p.y;
  // Rectangles are inclusive: right and bottom are the last pixel, one less than the corner plus
  // the size.
  r->right = p.x + GetColumnWidth(col) - 1;
  r->bottom = p.y + GetRowHeight(row) - 1;
  return true;
}

bool CGridGeometry::GetAreaRect(const CCellArea& area, GridRect* r) {
  GridRect first, last;
  // Fails unless both corner cells have a position; a corner scrolled off makes the whole area
  // fail.
  if (!r || !GetCellRect(area.GetMinRow(), area.GetMinCol(), &first) ||
      !GetCellRect(area.GetMaxRow(), area.GetMaxCol(), &last))
    return false;
  *r = GridRect{first.left, first.top, last.right, last.bottom};
  return true;
}

bool CGridGeometry::GetTextArea(int row, int col, GridRect* r) {
  CGridCellBase* cell = m_Grid.GetCell(row, col);
  if (!cell || !GetCellRect(row, col, r)) return false;
  // The cell narrows its full rectangle to the part its text uses.
  cell->GetTextArea(r);
  return true;
}

GridSize CGridGeometry::MeasureText(int row, int col, const char* text) {
  CGridCellBase* cell = m_Grid.GetCell(row, col);
  return cell ? cell->MeasureText(text, nullptr) : GridSize{};
}

// ---- Hit testing ---------------------------------------------------------

CCellID CGridGeometry::HitTestCell(GridPoint pt, bool allowFixed) {
  const CCellID tl = GetFirstScrollCell();
  // An invalid top-left cell means there are no scrolling cells to hit.
  if (!allowFixed && !m_Grid.IsValid(tl)) return CCellID();
  const int fixedW = GetFixedColumnWidth(), fixedH = GetFixedRowHeight();

  int col = -1;
  // Negative points, and points in the fixed band when fixed cells are not allowed, leave col at
  // -1.
  if (pt.x >= 0 && (allowFixed || pt.x >= fixedW)) {
    if (pt.x < fixedW) {
      int64_t edge = 0;
      for (col = 0; col < m_Grid.GetFixedColumnCount(); ++col) {
        edge += GetColumnWidth(col);
        if (edge > pt.x) break;
      }
    } else {
      int64_t edge = fixedW;
      // The walk starts at the first visible column; running past the last column means the point
      // is beyond the grid.
      for (col = tl.col; col < m_Grid.GetColumnCount(); ++col) {
        edge += GetColumnWidth(col);
        if (edge > pt.x) break;
      }
      if (col >= m_Grid.GetColumnCount()) col = -1;
    }
  }
  int row = -1;
  if (pt.y >= 0 && (allowFixed || pt.y >= fixedH)) {
    if (pt.y < fixedH) {
      int64_t edge = 0;
      for (row = 0; row < m_Grid.GetFixedRowCount(); ++row) {
        edge += GetRowHeight(row);
        if (edge > pt.y) break;
      }
    } else {
      int64_t edge = fixedH;
      for (row = tl.row; row < m_Grid.GetRowCount(); ++row) {
        edge += GetRowHeight(row);
        if (edge > pt.y) break;
      }
      if (row >= m_Grid.GetRowCount()) row = -1;
    }
  }
  return CCellID(row, col);
}

// ---- Visible ranges ------------------------------------------------------

CCellArea CGridGeometry::GetVisibleScrollArea(GridRect* r, bool forceRecalc) {
  const GridRect client = m_Grid.ClientRect();
  const CCellID tl = GetFirstScrollCell(forceRecalc);
  int64_t bottom = GetFixedRowHeight();
  int row = tl.row;
  for (; row < m_Grid.GetRowCount(); ++row) {
    bottom += m_Rows.Size(row);
    // The bottom is clipped to the client area at the first row reaching it. Without that break
    // the loop ends at the row count, and the min below brings it back to the last row.
    if (bottom >= client.bottom) {
      bottom = client.bottom;
      break;
    }
  }
  int64_t right = GetFixedColumnWidth();
  int col = tl.col;
  for (; col < m_Grid.GetColumnCount(); ++col) {
    right += GetColumnWidth(col);
    if (right >= client.right) {
      right = client.right;
      break;
    }
  }
  if (r) *r = GridRect{0, 0, ClampToGridInt(right), ClampToGridInt(bottom)};
  return CCellArea(tl.row, tl.col, std::min(row, m_Grid.GetRowCount() - 1), std::min(col, m_Grid.GetColumnCount() - 1));
}

CCellArea CGridGeometry::GetVisibleFixedArea(GridRect* r, bool forceRecalc) {
  GridRect scroll;
  const CCellArea rows = GetVisibleScrollArea(&scroll, forceRecalc);
  const GridRect client = m_Grid.ClientRect();
  int64_t right = 0;
  int col = 0;
  bool stopped = false;
  for (; col < m_Grid.GetFixedColumnCount(); ++col) {
    right += GetColumnWidth(col);
    if (right >= client.right) {
      right = client.right;
      stopped = true;
      break;
    }
  }
  // When a fixed column reaches the client's right edge, the bound is that column. Otherwise it is
  // the fixed count. Either way it is capped at the last column.
  const int bound = std::min(stopped ? col : m_Grid.GetFixedColumnCount(), m_Grid.GetColumnCount() - 1);
  if (r) *r = GridRect{0, 0, ClampToGridInt(right), scroll.bottom};
  return CCellArea(rows.GetMinRow(), 0, rows.GetMaxRow(), bound);
}

CCellArea CGridGeometry::GetFullyVisibleScrollArea(bool forceRecalc) {
  const GridRect client = m_Grid.ClientRect();
  CCellArea area = GetVisibleScrollArea(nullptr, forceRecalc);
  const CCellID tl = area.GetTopLeft();
  if (area.GetMaxRow() >= 0 && tl.row >= 0) {
    // This is the right or bottom edge just past the last visible row. A row ending beyond the
    // client bottom is only partly shown and is dropped. Fixed height 20 and rows 0 to 4 summing
    // 110 put the edge at 130; with a client bottom of 120, row 4 is dropped.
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
  // Without a window no cell counts as visible.
  if (!m_Grid.WindowExists()) return false;
  const CCellID tl = GetFirstScrollCell();
  if (row >= m_Grid.GetFixedRowCount() && row < tl.row) return false;
  if (col >= m_Grid.GetFixedColumnCount() && col < tl.col) return false;
  const GridRect client = m_Grid.ClientRect();
  int64_t x = col < m_Grid.GetFixedColumnCount() ? 0 : GetFixedColumnWidth();
  // The walk stops as soon as a column starts at or past the client's right edge, since the target
  // column then starts off-screen too.
  for (int c = col < m_Grid.GetFixedColumnCount() ? 0 : tl.col; c <= col && c < m_Grid.GetColumnCount(); ++c) {
    if (x >= client.right) return false;
    x += GetColumnWidth(c);
  }
  int64_t y = row < m_Grid.GetFixedRowCount() ? 0 : GetFixedRowHeight();
  for (int r = row < m_Grid.GetFixedRowCount() ? 0 : tl.row; r <= row && r < m_Grid.GetRowCount(); ++r) {
    if (y >= client.bottom) return false;
    y += m_Rows.Size(r);
  }
  return true;
}

bool CGridGeometry::IsOnColumnBorder(GridPoint pt) {
  // Column borders are grabbed only inside the fixed header rows.
  if (pt.y < 0 || pt.y >= GetFixedRowHeight()) return false;
  const CCellID cell = HitTestCell(pt, true);
  GridPoint origin;
  if (!GetCellCorner(cell, &origin)) return false;
  // Near a cell's left edge, the point grips the border with the previous column, except in column
  // 0. Otherwise it checks whether the point is within the grip of the cell's own right edge.
  if (pt.x - origin.x < m_nBorderGrip && cell.col != 0) return true;
  return origin.x + GetColumnWidth(cell.col) - pt.x < m_nBorderGrip;
}

bool CGridGeometry::IsOnRowBorder(GridPoint pt) {
  if (pt.x < 0 || pt.x >= GetFixedColumnWidth()) return false;
  const CCellID cell = HitTestCell(pt, true);
  GridPoint origin;
  if (!GetCellCorner(cell, &origin)) return false;
  // The same rule as for columns: the top edge of row 0 is not a border, and otherwise the bottom
  // edge of the row under the point counts.
  if (pt.y - origin.y < m_nBorderGrip && cell.row != 0) return true;
  return origin.y + GetRowHeight(cell.row) - pt.y < m_nBorderGrip;
}

