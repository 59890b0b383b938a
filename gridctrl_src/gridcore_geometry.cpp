// Where cells lie in the client area, what is visible, and scrolling.
#include <algorithm>
#include <climits>

#include "gridcheck.h"
#include "gridcore.h"

namespace {
// Saturates a 64-bit pixel sum to the int range; for example, 3,000,000,000 becomes INT_MAX.
int ClampToInt(int64_t v) {
  return static_cast<int>(std::max<int64_t>(INT_MIN, std::min<int64_t>(INT_MAX, v)));
}
}  // namespace

// Without a host the client rect is empty, so every client-edge comparison below sees a zero-size
// area.
GridRect CGridCore::ClientRect() const { return m_pHost ? m_pHost->ClientRect() : GridRect{}; }

// Returns null when no window exists; every caller here tolerates a null DC.
IGridDC* CGridCore::AcquireDC(bool forDrawing) const {
  return WindowExists() ? m_pHost->AcquireDC(forDrawing) : nullptr;
}

void CGridCore::ReleaseDC(IGridDC* dc) const {
  if (dc && m_pHost) m_pHost->ReleaseDC(dc);
}

void CGridCore::InvalidateRect(const GridRect* r, bool erase) {
  if (m_pHost) m_pHost->Invalidate(r, erase);
}

// Out-of-range rows fail GRID_CHECK and yield -1, not a height.
int CGridCore::GetRowHeight(int row) const {
  if (!GRID_CHECK(row >= 0 && row < m_nRowCount)) return -1;
  return m_arHeights[row];
}

// The display column is mapped through m_arColumnMap to its width slot, so a width travels with
// its column when the columns are reordered.
int CGridCore::GetColumnWidth(int col) const {
  if (!GRID_CHECK(col >= 0 && col < m_nColumnCount)) return -1;
  return m_arWidths[m_arColumnMap[col]];
}

// Totals are kept as 64-bit values and are only narrowed, with saturation, when they are reported.
int CGridCore::GetTotalWidth() const { return ClampToInt(m_nTotalWidth); }
int CGridCore::GetTotalHeight() const { return ClampToInt(m_nTotalHeight); }

bool CGridCore::IsValid(const CCellArea& a) const {
  return a.GetMinRow() >= 0 && a.GetMinCol() >= 0 && a.GetMaxRow() >= 0 && a.GetMaxCol() >= 0 &&
         a.GetMaxRow() < m_nRowCount && a.GetMaxCol() < m_nColumnCount && a.GetMinRow() <= a.GetMaxRow() &&
         a.GetMinCol() <= a.GetMaxCol();
}

// ---- Top-left cell and cell positions --------------------------------------

// The running sums turn the walk from the first scrolling row into a
// search, so the cost does not grow with the scroll position.
CCellID CGridCore::GetFirstScrollCell(bool forceRecalc) {
  // The cached cell is reused until something marks it invalid: a scroll-position write,
  // RecalcScrollBars, a layout restore, or forceRecalc.
  if (m_idFirstScroll.IsValid() && !forceRecalc) return m_idFirstScroll;
  const int hpos = ReadScrollPos(SB_HORZ), vpos = ReadScrollPos(SB_VERT);
  // The lookup uses the pixel offset of the fixed band plus the scroll position. Example: with a
  // 50-pixel fixed column and hpos 150, it asks for the column at offset 200. The result is
  // clamped to the range from the first scrolling index to the last index.
  int col = ColAtOffset(ColPrefix(m_nFixedColumnCount) + hpos);
  col = std::max(std::min(col, m_nColumnCount - 1), m_nFixedColumnCount);
  int row = RowAtOffset(RowPrefix(m_nFixedRowCount) + vpos);
  row = std::max(std::min(row, m_nRowCount - 1), m_nFixedRowCount);
  m_idFirstScroll = CCellID(row, col);
  return m_idFirstScroll;
}

// A fixed cell is placed from the origin. A scrolling cell is placed after the fixed band, offset
// by the widths or heights between the top-left scroll cell and it. Example: fixed height 20,
// top-left row 10, rows 10 and 11 of 18 px each give row 12 a y of 56. Cells scrolled off above or
// to the left return false; cells past the right or bottom edge still get a corner.
bool CGridCore::GetCellCorner(int row, int col, GridPoint* p) {
  if (!IsValid(row, col) || !p) return false;
  CCellID tl;
  if (row >= m_nFixedRowCount || col >= m_nFixedColumnCount) tl = GetFirstScrollCell();
  if (row >= m_nFixedRowCount && row < tl.row) return false;
  if (col >= m_nFixedColumnCount && col < tl.col) return false;
  const int64_t x = col < m_nFixedColumnCount
                        ? ColPrefix(col)
                        : ColPrefix(m_nFixedColumnCount) + ColPrefix(col) - ColPrefix(tl.col);
  const int64_t y = row < m_nFixedRowCount ? RowPrefix(row)
                                           : RowPrefix(m_nFixedRowCount) + RowPrefix(row) - RowPrefix(tl.row);
  p->x = ClampToInt(x);
  p->y = ClampToInt(y);
  return true;
}

bool CGridCore::GetCellRect(int row, int col, GridRect* r) {
  GridPoint p;
  if (!r || !GetCellCorner(row, col, &p)) return false;
  r->left = p.x;
  r->top = p.y;
  // Edges are inclusive, so a zero-width column gets right = left - 1.
  r->right = p.x + GetColumnWidth(col) - 1;
  r->bottom = p.y + GetRowHeight(row) - 1;
  return true;
}

// The rect runs from the first cell's top-left corner to the last cell's bottom-right corner, and
// fails if either cell has been scrolled off.
bool CGridCore::GetAreaRect(const CCellArea& area, GridRect* r) {
  GridRect first, last;
  if (!r || !GetCellRect(area.GetMinRow(), area.GetMinCol(), &first) ||
      !GetCellRect(area.GetMaxRow(), area.GetMaxCol(), &last))
    return false;
  *r = GridRect{first.left, first.top, last.right, last.bottom};
  return true;
}

bool CGridCore::GetTextArea(int row, int col, GridRect* r) {
  CGridCellBase* cell = GetCell(row, col);
  if (!cell || !GetCellRect(row, col, r)) return false;
  cell->GetTextArea(r);
  return true;
}

GridSize CGridCore::MeasureText(int row, int col, const char* text) {
  CGridCellBase* cell = GetCell(row, col);
  // Measured with a null DC.
  return cell ? cell->MeasureText(text, nullptr) : GridSize{};
}

// ---- Hit testing ---------------------------------------------------------

CCellID CGridCore::HitTestCell(GridPoint pt, bool allowFixed) {
  // Without allowFixed, a point over the fixed band or with no valid top-left cell hits nothing.
  // Row and column are found independently, so either can be -1.
  const CCellID tl = GetFirstScrollCell();
  if (!allowFixed && !IsValid(tl)) return CCellID();
  const int fixedW = GetFixedColumnWidth(), fixedH = GetFixedRowHeight();

  int col = -1;
  if (pt.x >= 0 && (allowFixed || pt.x >= fixedW)) {
    if (pt.x < fixedW) {
      int64_t edge = 0;
      for (col = 0; col < m_nFixedColumnCount; ++col) {
        edge += GetColumnWidth(col);
        if (edge > pt.x) break;
      }
    } else {
      // Widths are summed from the band edge onward. Example: fixedW 50, three 80-px columns from
      // tl.col 3, pt.x 140: the sum reaches 130 and then 210, so the result is column 4.
      int64_t edge = fixedW;
      for (col = tl.col; col < m_nColumnCount; ++col) {
        edge += GetColumnWidth(col);
        if (edge > pt.x) break;
      }
      // A point past the last column gives -1, not the last column.
      if (col >= m_nColumnCount) col = -1;
    }
  }
  int row = -1;
  if (pt.y >= 0 && (allowFixed || pt.y >= fixedH)) {
    if (pt.y < fixedH) {
      int64_t edge = 0;
      for (row = 0; row < m_nFixedRowCount; ++row) {
        edge += GetRowHeight(row);
        if (edge > pt.y) break;
      }
    } else {
      int64_t edge = fixedH;
      for (row = tl.row; row < m_nRowCount; ++row) {
        edge += GetRowHeight(row);
        if (edge > pt.y) break;
      }
      if (row >= m_nRowCount) row = -1;
    }
  }
  return CCellID(row, col);
}

// ---- Visible ranges ------------------------------------------------------

CCellArea CGridCore::GetVisibleScrollArea(GridRect* r, bool forceRecalc) {
  // Rows are walked from the top-left until their bottom reaches the client bottom, so a partly
  // shown last row is included. The reported rect is cut at the client edges.
  const GridRect client = ClientRect();
  const CCellID tl = GetFirstScrollCell(forceRecalc);
  int64_t bottom = GetFixedRowHeight();
  int row = tl.row;
  for (; row < m_nRowCount; ++row) {
    bottom += m_arHeights[row];
    if (bottom >= client.bottom) {
      bottom = client.bottom;
      break;
    }
  }
  int64_t right = GetFixedColumnWidth();
  int col = tl.col;
  for (; col < m_nColumnCount; ++col) {
    right += GetColumnWidth(col);
    if (right >= client.right) {
      right = client.right;
      break;
    }
  }
  if (r) *r = GridRect{0, 0, ClampToInt(right), ClampToInt(bottom)};
  // When the rows or columns run out before the edge, the loop index ends at the count and is
  // clamped back to the last index.
  return CCellArea(tl.row, tl.col, std::min(row, m_nRowCount - 1), std::min(col, m_nColumnCount - 1));
}

CCellArea CGridCore::GetVisibleFixedArea(GridRect* r, bool forceRecalc) {
  GridRect scroll;
  // The rows come from the scrolling area; its rect also supplies the bottom edge of the
  // fixed-column rect.
  const CCellArea rows = GetVisibleScrollArea(&scroll, forceRecalc);
  const GridRect client = ClientRect();
  int64_t right = 0;
  int col = 0;
  bool stopped = false;
  for (; col < m_nFixedColumnCount; ++col) {
    right += GetColumnWidth(col);
    if (right >= client.right) {
      right = client.right;
      stopped = true;
      break;
    }
  }
  const int bound = std::min(stopped ? col : m_nFixedColumnCount, m_nColumnCount - 1);
  if (r) *r = GridRect{0, 0, ClampToInt(right), scroll.bottom};
  return CCellArea(rows.GetMinRow(), 0, rows.GetMaxRow(), bound);
}

// Drops at most one trailing row and one trailing column, and only when its far edge passes the
// client edge. Example: fixed height 20 and rows totalling 190 give 210, which exceeds a bottom of
// 200, so the last row is dropped.
CCellArea CGridCore::GetFullyVisibleScrollArea(bool forceRecalc) {
  const GridRect client = ClientRect();
  CCellArea area = GetVisibleScrollArea(nullptr, forceRecalc);
  const CCellID tl = area.GetTopLeft();
  if (area.GetMaxRow() >= 0 && tl.row >= 0) {
    const int64_t edge = GetFixedRowHeight() + RowPrefix(area.GetMaxRow() + 1) - RowPrefix(tl.row);
    if (edge > client.bottom && area.GetMaxRow() - 1 >= 0) area.SetMaxRow(area.GetMaxRow() - 1);
  }
  if (area.GetMaxCol() >= 0 && tl.col >= 0) {
    const int64_t edge = GetFixedColumnWidth() + ColPrefix(area.GetMaxCol() + 1) - ColPrefix(tl.col);
    if (edge > client.right && area.GetMaxCol() - 1 >= 0) area.SetMaxCol(area.GetMaxCol() - 1);
  }
  return area;
}

// Counts true for a partly shown cell: it is false only when the cell starts at or beyond the
// client edge, or lies before the top-left scroll cell.
bool CGridCore::IsCellVisible(int row, int col) {
  if (!WindowExists()) return false;
  const CCellID tl = GetFirstScrollCell();
  if (row >= m_nFixedRowCount && row < tl.row) return false;
  if (col >= m_nFixedColumnCount && col < tl.col) return false;
  const GridRect client = ClientRect();
  int64_t x = col < m_nFixedColumnCount ? 0 : GetFixedColumnWidth();
  for (int c = col < m_nFixedColumnCount ? 0 : tl.col; c <= col && c < m_nColumnCount; ++c) {
    if (x >= client.right) return false;
    x += GetColumnWidth(c);
  }
  int64_t y = row < m_nFixedRowCount ? 0 : GetFixedRowHeight();
  for (int r = row < m_nFixedRowCount ? 0 : tl.row; r <= row && r < m_nRowCount; ++r) {
    if (y >= client.bottom) return false;
    y += m_arHeights[r];
  }
  return true;
}

// Only the header rows carry column borders. A point counts as a border when it lies within
// m_nBorderGrip of the cell's left edge (not for column 0) or its right edge. Example: grip 3,
// left edge 100, width 80: x = 101 and x = 178 both count as borders.
bool CGridCore::IsOnColumnBorder(GridPoint pt) {
  if (pt.y < 0 || pt.y >= GetFixedRowHeight()) return false;
  const CCellID cell = HitTestCell(pt, true);
  GridPoint origin;
  if (!GetCellCorner(cell, &origin)) return false;
  if (pt.x - origin.x < m_nBorderGrip && cell.col != 0) return true;
  return origin.x + GetColumnWidth(cell.col) - pt.x < m_nBorderGrip;
}

bool CGridCore::IsOnRowBorder(GridPoint pt) {
  if (pt.x < 0 || pt.x >= GetFixedColumnWidth()) return false;
  const CCellID cell = HitTestCell(pt, true);
  GridPoint origin;
  if (!GetCellCorner(cell, &origin)) return false;
  if (pt.y - origin.y < m_nBorderGrip && cell.row != 0) return true;
  return origin.y + GetRowHeight(cell.row) - pt.y < m_nBorderGrip;
}

// ---- Scroll bars ---------------------------------------------------------

void CGridCore::UpdateScrollBar(int bar) {
  // m_scroll[0] holds the horizontal bar and m_scroll[1] the vertical bar; the same indexing is
  // used wherever a bar is looked up.
  const ScrollInfo& s = m_scroll[bar == SB_VERT];
  if (m_pHost) m_pHost->SetScrollBar(bar, s.pos, s.max, s.page, bar == SB_VERT);
}

// A position is never beyond the last full page, as with native bars.
void CGridCore::ClampScrollPos(int bar) {
  ScrollInfo& s = m_scroll[bar == SB_VERT];
  // Example: max 999 with page 300 gives a last position of 700, so a position of 850 becomes 700.
  // With no page, max itself is the limit.
  const int last = s.page > 0 ? std::max(0, s.max - s.page + 1) : s.max;
  s.pos = std::max(0, std::min(s.pos, last));
  s.trackPos = s.pos;
}

void CGridCore::RecalcScrollBars() {
  // The top-left cache is invalidated even when the function returns early below.
  m_idFirstScroll.row = -1;
  if (!GetRedraw() || !WindowExists()) return;
  GridRect rect = ClientRect();
  if (rect.Width() <= 0 || rect.Height() <= 0) return;
  // The area without bars; a bar then takes the room the window says it
  // takes (none for a bar laid over the content).
  const int roomV = m_pHost->ScrollBarRoom(SB_VERT), roomH = m_pHost->ScrollBarRoom(SB_HORZ);
  // Adding back the room a shown bar takes gives the area the window would have without any bars.
  if (HasVertScrollBar()) rect.right += roomV;
  if (HasHorzScrollBar()) rect.bottom += roomH;
  const int fixedW = GetFixedColumnWidth(), fixedH = GetFixedRowHeight();
  rect.left += fixedW;
  rect.top += fixedH;
  if (rect.left >= rect.right || rect.top >= rect.bottom) {
    // Keep the bar state in step with what is shown.
    SwitchScrollBars(SB_BOTH, false);
    m_scroll[0] = m_scroll[1] = ScrollInfo();
    return;
  }
  int64_t visW = rect.Width(), visH = rect.Height();
  const int64_t virtW = m_nTotalWidth - fixedW, virtH = m_nTotalHeight - fixedH;
  // Example with 17 px of bar room: visible 500x300 and virtual 490x400. The vertical bar is
  // needed, which cuts the width to 483, and 483 < 490 then makes the horizontal bar needed as
  // well.
  const bool vFirst = visH < virtH;
  if (vFirst) visW -= roomV;
  if (visW < virtW) visH -= roomH;
  // The horizontal bar can be what makes the vertical one needed.
  if (!vFirst && visH < virtH) visW -= roomV;

  const bool needV = visH < virtH, needH = visW < virtW;
  SwitchScrollBars(SB_VERT, needV);
  SwitchScrollBars(SB_HORZ, needH);
  // Positions are ints: a table taller than INT_MAX pixels scrolls over its
  // first INT_MAX pixels only.
  GRID_CHECK(virtH - 1 < INT_MAX && virtW - 1 < INT_MAX);
  // Max is the virtual extent minus one and page is the visible extent; both are 0 when the bar is
  // not needed.
  m_scroll[1].max = needV ? ClampToInt(std::min<int64_t>(virtH - 1, INT_MAX - 1)) : 0;
  m_scroll[0].max = needH ? ClampToInt(std::min<int64_t>(virtW - 1, INT_MAX - 1)) : 0;
  m_scroll[0].page = m_scroll[0].max ? ClampToInt(std::max<int64_t>(visW, 0)) : 0;
  m_scroll[1].page = m_scroll[1].max ? ClampToInt(std::max<int64_t>(visH, 0)) : 0;
  ClampScrollPos(SB_HORZ);
  ClampScrollPos(SB_VERT);
  UpdateScrollBar(SB_HORZ);
  UpdateScrollBar(SB_VERT);
}

// Bit 0x1 tracks the horizontal bar and 0x2 the vertical one; the host is only told when the state
// actually flips.
void CGridCore::SwitchScrollBars(int bar, bool show) {
  if (bar == SB_HORZ || bar == SB_BOTH) {
    if (HasHorzScrollBar() != show) {
      m_nBarState ^= 0x1;
      if (m_pHost) m_pHost->ShowScrollBar(SB_HORZ, show);
    }
  }
  if (bar == SB_VERT || bar == SB_BOTH) {
    if (HasVertScrollBar() != show) {
      m_nBarState ^= 0x2;
      if (m_pHost) m_pHost->ShowScrollBar(SB_VERT, show);
    }
  }
}

int CGridCore::ReadScrollPos(int bar, bool trackPos) const {
  const ScrollInfo& s = m_scroll[bar == SB_VERT];
  return trackPos ? s.trackPos : s.pos;
}

// Any written position is clamped to [0, last page] and the top-left cache is dropped; the
// function always reports success.
bool CGridCore::WriteScrollPos(int bar, int pos, bool redraw) {
  m_idFirstScroll.row = -1;
  m_scroll[bar == SB_VERT].pos = pos;
  ClampScrollPos(bar);
  UpdateScrollBar(bar);
  return true;
}

void CGridCore::SetScrollTrackPos(int bar, int pos) { m_scroll[bar == SB_VERT].trackPos = pos; }

void CGridCore::OnHScroll(int code) { Scroll(SB_HORZ, code); }
void CGridCore::OnVScroll(int code) { Scroll(SB_VERT, code); }

// Editing stops and the tip hides before the content moves. Line steps move by the size of the
// first shown row or column at the top-left (the previous one for a step back), skipping zero-size
// ones. A page is the client extent minus the fixed band. Only the scrolling part is redrawn,
// except for top and bottom, which redraw the whole client.
void CGridCore::Scroll(int bar, int code) {
  StopEditing();
  HideTitleTip();
  const bool vert = bar == SB_VERT;
  const int pos = ReadScrollPos(bar);
  const CCellID tl = GetFirstScrollCell();
  const GridRect client = ClientRect();
  const int max = m_scroll[vert].max;
  const int count = vert ? m_nRowCount : m_nColumnCount;
  const int fixed = vert ? m_nFixedRowCount : m_nFixedColumnCount;
  const int band = vert ? GetFixedRowHeight() : GetFixedColumnWidth();
  const int first = vert ? tl.row : tl.col;
  auto size = [this, vert](int i) { return vert ? GetRowHeight(i) : GetColumnWidth(i); };
  GridRect scrolling = client;
  (vert ? scrolling.top : scrolling.left) = band;
  const int page = (vert ? client.Height() : client.Width()) - band;

  switch (code) {
    case SB_LINEDOWN:
      if (pos < max && first >= 0 && first < count) {
        int i = first;
        while (size(i) == 0 && i < count - 1) ++i;
        WriteScrollPos(bar, pos + size(i));
        // A step that clamping cannot apply, at the last page, causes no redraw.
        if (ReadScrollPos(bar) == pos) return;
        InvalidateRect(&scrolling, true);
      }
      break;
    case SB_LINEUP:
      if (pos > 0 && first > fixed) {
        int i = first - 1;
        while (size(i) == 0 && i > fixed) --i;
        WriteScrollPos(bar, std::max(0, pos - size(i)));
        InvalidateRect(&scrolling, true);
      }
      break;
    case SB_PAGEDOWN:
      if (pos < max) {
        WriteScrollPos(bar, static_cast<int>(std::min<int64_t>(max, static_cast<int64_t>(pos) + page)));
        InvalidateRect(&scrolling, true);
      }
      break;
    case SB_PAGEUP:
      if (pos > 0) {
        WriteScrollPos(bar, std::max(0, pos - page));
        InvalidateRect(&scrolling, true);
      }
      break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: {
      // The thumb's track position becomes the real position, and a redraw follows only if the
      // top-left cell changed.
      WriteScrollPos(bar, ReadScrollPos(bar, true));
      m_idFirstScroll.row = -1;
      if (GetFirstScrollCell() != tl) InvalidateRect(&scrolling, true);
      break;
    }
    case SB_TOP:
      if (pos > 0) {
        WriteScrollPos(bar, 0);
        InvalidateRect(nullptr, true);
      }
      break;
    case SB_BOTTOM:
      if (pos < max) {
        WriteScrollPos(bar, max);
        InvalidateRect(nullptr, true);
      }
      break;
    default:
      break;
  }
}

// Each 120 units of delta counts as one notch, and a positive delta scrolls up. With
// m_nWheelScrollLines at -1 every notch is one page. Example: 3 lines and a delta of 240 post 6
// line-ups. A delta of 60 posts 1 line-up, but no page step, since 60/120 truncates to 0.
void CGridCore::OnMouseWheel(int delta) {
  if (!m_pHost) return;
  if (m_nWheelScrollLines == -1) {
    const int pages = delta / 120;
    for (int i = 0; i < std::abs(pages); ++i) m_pHost->PostScroll(SB_VERT, pages > 0 ? SB_PAGEUP : SB_PAGEDOWN);
  } else {
    const int lines = m_nWheelScrollLines * delta / 120;
    for (int i = 0; i < std::abs(lines); ++i) m_pHost->PostScroll(SB_VERT, lines > 0 ? SB_LINEUP : SB_LINEDOWN);
  }
}

void CGridCore::OnSize() {
  if (m_bInSize || !WindowExists()) return;
  // The flag blocks re-entry while resizing may trigger further size changes through the scroll
  // bars.
  m_bInSize = true;
  StopEditing();
  RecalcScrollBars();
  m_bInSize = false;
}

// Many line steps in one go: the position the single steps reach (each adds
// or takes the size of the next shown row or column), with one redraw.
void CGridCore::ScrollByLines(int bar, int lines) {
  // Hidden rows and columns are skipped and do not count. Forward steps start at the top-left
  // index; backward steps start one before it and stop at the first scrolling index. Example: 2
  // lines from row 5 with heights 0, 20 and 25 add 45 px.
  if (lines == 0) return;
  StopEditing();
  HideTitleTip();
  const bool vert = bar == SB_VERT;
  const int count = vert ? m_nRowCount : m_nColumnCount;
  const int fixed = vert ? m_nFixedRowCount : m_nFixedColumnCount;
  const CCellID tl = GetFirstScrollCell();
  const int first = vert ? tl.row : tl.col;
  auto size = [this, vert](int i) { return vert ? m_arHeights[i] : GetColumnWidth(i); };
  const int pos = ReadScrollPos(bar);
  int64_t sum = 0;
  if (lines > 0) {
    for (int i = first; lines > 0 && i >= 0 && i < count; ++i)
      if (size(i) > 0) sum += size(i), --lines;
  } else {
    for (int i = first - 1; lines < 0 && i >= fixed; --i)
      if (size(i) > 0) sum += size(i), ++lines;
    sum = -sum;
  }
  // The target is first kept within int range; WriteScrollPos then limits it to the last page.
  const int64_t target = std::max<int64_t>(0, std::min<int64_t>(INT_MAX, pos + sum));
  WriteScrollPos(bar, static_cast<int>(target));
  if (ReadScrollPos(bar) == pos) return;
  GridRect scrolling = ClientRect();
  (vert ? scrolling.top : scrolling.left) = vert ? GetFixedRowHeight() : GetFixedColumnWidth();
  InvalidateRect(&scrolling, true);
}

// Scrolls line by line towards the cell; the lines between are counted
// first and scrolled in one go. A step that no longer moves ends the final
// loops: the cell is then as far in view as scrolling can bring it.
void CGridCore::EnsureVisible(int row, int col) {
  if (!GetRedraw() || !IsValid(row, col)) return;
  void* focus = m_pHost ? m_pHost->SaveFocus() : nullptr;
  const CCellArea vis = GetVisibleScrollArea();
  int steps = 0;
  // Counts the shown columns between the visible edge and the target. Example: columns 3 to 6
  // visible, target 9, column 8 hidden: 2 steps.
  for (int c = vis.GetMaxCol() + 1; c <= col; ++c) steps += GetColumnWidth(c) > 0;
  for (int c = vis.GetMinCol() - 1; c >= col && c >= 0; --c) steps -= GetColumnWidth(c) > 0;
  ScrollByLines(SB_HORZ, steps);
  steps = 0;
  for (int r = vis.GetMaxRow() + 1; r <= row; ++r) steps += m_arHeights[r] > 0;
  for (int r = vis.GetMinRow() - 1; r >= row && r >= 0; --r) steps -= m_arHeights[r] > 0;
  ScrollByLines(SB_VERT, steps);

  const GridRect client = ClientRect();
  GridRect rect;
  // Each loop stops when the cell fits, when its near edge already touches the fixed band (a cell
  // wider than the view cannot do better), when there is no bar, or when a step no longer moves.
  while (GetCellRect(row, col, &rect) && rect.right > client.right && rect.left > GetFixedColumnWidth() &&
         HasHorzScrollBar()) {
    const int before = ReadScrollPos(SB_HORZ);
    OnHScroll(SB_LINERIGHT);
    if (ReadScrollPos(SB_HORZ) == before) break;
  }
  while (GetCellRect(row, col, &rect) && rect.bottom > client.bottom && rect.top > GetFixedRowHeight() &&
         HasVertScrollBar()) {
    const int before = ReadScrollPos(SB_VERT);
    OnVScroll(SB_LINEDOWN);
    if (ReadScrollPos(SB_VERT) == before) break;
  }
  // The focus saved before scrolling is given back afterwards.
  if (m_pHost && focus) m_pHost->RestoreFocus(focus);
}
