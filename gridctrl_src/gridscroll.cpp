// The scroll bars' state and scrolling by lines, pages and to a cell.
#include "gridgeometry.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "gridcheck.h"
#include "gridcore.h"

// ---- Scroll bars ---------------------------------------------------------

void CGridGeometry::UpdateScrollBar(int bar) {
  // m_Scroll[0] is the horizontal bar and m_Scroll[1] the vertical one; every access indexes by
  // bar == SB_VERT.
  const ScrollInfo& s = m_Scroll[bar == SB_VERT];
  if (m_Grid.GetHost()) m_Grid.GetHost()->SetScrollBar(bar, s.pos, s.max, s.page, bar == SB_VERT);
}

// A position is never beyond the last full page, as with native bars.
void CGridGeometry::ClampScrollPos(int bar) {
  ScrollInfo& s = m_Scroll[bar == SB_VERT];
  // For example, max 999 and page 300 give a last position of 700, so a pos of 850 becomes 700.
  // With no page the limit is max. The track position follows the clamped pos.
  const int last = s.page > 0 ? std::max(0, s.max - s.page + 1) : s.max;
  s.pos = std::max(0, std::min(s.pos, last));
  s.trackPos = s.pos;
}

void CGridGeometry::RecalcScrollBars() {
  // The cached first scroll cell is dropped even when the bars cannot be recalculated.
  ForgetFirstScrollCell();
  if (!m_Grid.GetRedraw() || !m_Grid.WindowExists()) return;
  GridRect rect = m_Grid.ClientRect();
  if (rect.Width() <= 0 || rect.Height() <= 0) return;
  // The area without bars; a bar then takes the room the window says it
  // takes (none for a bar laid over the content).
  const int roomV = m_Grid.GetHost()->ScrollBarRoom(SB_VERT), roomH = m_Grid.GetHost()->ScrollBarRoom(SB_HORZ);
  if (HasVertScrollBar()) rect.right += roomV;
  if (HasHorzScrollBar()) rect.bottom += roomH;
  const int fixedW = GetFixedColumnWidth(), fixedH = GetFixedRowHeight();
  rect.left += fixedW;
  rect.top += fixedH;
  // When the fixed rows or columns fill the window, both bars are hidden and their state is reset
  // to zero.
  if (rect.left >= rect.right || rect.top >= rect.bottom) {
    // Keep the bar state in step with what is shown.
    SwitchScrollBars(SB_BOTH, false);
    m_Scroll[0] = m_Scroll[1] = ScrollInfo();
    return;
  }
  int64_t visW = rect.Width(), visH = rect.Height();
  const int64_t virtW = m_Columns.Total() - fixedW, virtH = m_Rows.Total() - fixedH;
  // For example, a 400x300 client with a horizontal bar room of 17 and content 500x290: vFirst is
  // false, visW 400 < 500 takes 17 from visH, leaving 283 < 290, so the vertical bar is needed
  // after all and visW shrinks too.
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
  // max is the last pixel index of the scrolling content and page the visible length. A bar that
  // is not needed gets max 0, and with it page 0.
  m_Scroll[1].max = needV ? ClampToGridInt(std::min<int64_t>(virtH - 1, INT_MAX - 1)) : 0;
  m_Scroll[0].max = needH ? ClampToGridInt(std::min<int64_t>(virtW - 1, INT_MAX - 1)) : 0;
  m_Scroll[0].page = m_Scroll[0].max ? ClampToGridInt(std::max<int64_t>(visW, 0)) : 0;
  m_Scroll[1].page = m_Scroll[1].max ? ClampToGridInt(std::max<int64_t>(visH, 0)) : 0;
  ClampScrollPos(SB_HORZ);
  ClampScrollPos(SB_VERT);
  UpdateScrollBar(SB_HORZ);
  UpdateScrollBar(SB_VERT);
}

void CGridGeometry::SwitchScrollBars(int bar, bool show) {
  if (bar == SB_HORZ || bar == SB_BOTH) {
    if (HasHorzScrollBar() != show) {
      // Bit 0 is the horizontal bar and bit 1 the vertical one. They are toggled only on a change,
      // so the host hears only real changes.
      m_nBarState ^= 0x1;
      if (m_Grid.GetHost()) m_Grid.GetHost()->ShowScrollBar(SB_HORZ, show);
    }
  }
  if (bar == SB_VERT || bar == SB_BOTH) {
    if (HasVertScrollBar() != show) {
      m_nBarState ^= 0x2;
      if (m_Grid.GetHost()) m_Grid.GetHost()->ShowScrollBar(SB_VERT, show);
    }
  }
}

int CGridGeometry::ReadScrollPos(int bar, bool trackPos) const {
  const ScrollInfo& s = m_Scroll[bar == SB_VERT];
  return trackPos ? s.trackPos : s.pos;
}

bool CGridGeometry::WriteScrollPos(int bar, int pos) {
  ForgetFirstScrollCell();
  // The stored position is clamped to the last full page before it reaches the host; the result is
  // always true.
  m_Scroll[bar == SB_VERT].pos = pos;
  ClampScrollPos(bar);
  UpdateScrollBar(bar);
  return true;
}

void CGridGeometry::Scroll(int bar, int code) {
  m_Grid.StopEditing();
  m_Grid.HideTitleTip();
  const bool vert = bar == SB_VERT;
  const int pos = ReadScrollPos(bar);
  const CCellID tl = GetFirstScrollCell();
  const GridRect client = m_Grid.ClientRect();
  const int max = m_Scroll[vert].max;
  const int count = vert ? m_Grid.GetRowCount() : m_Grid.GetColumnCount();
  const int fixed = vert ? m_Grid.GetFixedRowCount() : m_Grid.GetFixedColumnCount();
  const int band = vert ? GetFixedRowHeight() : GetFixedColumnWidth();
  const int first = vert ? tl.row : tl.col;
  auto size = [this, vert](int i) { return vert ? GetRowHeight(i) : GetColumnWidth(i); };
  GridRect scrolling = client;
  (vert ? scrolling.top : scrolling.left) = band;
  const int page = (vert ? client.Height() : client.Width()) - band;

  switch (code) {
    case SB_LINEDOWN:
      if (pos < max && first >= 0 && first < count) {
        // A line down steps by the size of the first shown row (column) at or after the top-left
        // scroll cell. If clamping leaves the position where it was, nothing repaints.
        int i = first;
        while (size(i) == 0 && i < count - 1) ++i;
        WriteScrollPos(bar, pos + size(i));
        if (ReadScrollPos(bar) == pos) return;
        m_Grid.InvalidateRect(&scrolling, true);
      }
      break;
    case SB_LINEUP:
      if (pos > 0 && first > fixed) {
        // A line up steps back by the size of the nearest shown row (column) above the first,
        // never past the fixed ones.
        int i = first - 1;
        while (size(i) == 0 && i > fixed) --i;
        WriteScrollPos(bar, std::max(0, pos - size(i)));
        m_Grid.InvalidateRect(&scrolling, true);
      }
      break;
    case SB_PAGEDOWN:
      if (pos < max) {
        WriteScrollPos(bar, static_cast<int>(std::min<int64_t>(max, static_cast<int64_t>(pos) + page)));
        m_Grid.InvalidateRect(&scrolling, true);
      }
      break;
    case SB_PAGEUP:
      if (pos > 0) {
        WriteScrollPos(bar, std::max(0, pos - page));
        m_Grid.InvalidateRect(&scrolling, true);
      }
      break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: {
      WriteScrollPos(bar, ReadScrollPos(bar, true));
      ForgetFirstScrollCell();
      // A thumb move repaints only when the first scroll cell has actually changed.
      if (GetFirstScrollCell() != tl) m_Grid.InvalidateRect(&scrolling, true);
      break;
    }
    case SB_TOP:
      if (pos > 0) {
        WriteScrollPos(bar, 0);
        m_Grid.InvalidateRect(nullptr, true);
      }
      break;
    case SB_BOTTOM:
      if (pos < max) {
        WriteScrollPos(bar, max);
        m_Grid.InvalidateRect(nullptr, true);
      }
      break;
    default:
      break;
  }
}

void CGridGeometry::OnMouseWheel(int delta) {
  if (!m_Grid.GetHost()) return;
  // -1 means a page per notch, and each 120 of delta counts as one notch, with a positive delta
  // scrolling up. For example, 3 lines per notch and a delta of -240 post 6 line-downs. Each step
  // is posted rather than done here.
  if (m_nWheelScrollLines == -1) {
    const int pages = delta / 120;
    for (int i = 0; i < std::abs(pages); ++i) m_Grid.GetHost()->PostScroll(SB_VERT, pages > 0 ? SB_PAGEUP : SB_PAGEDOWN);
  } else {
    const int lines = m_nWheelScrollLines * delta / 120;
    for (int i = 0; i < std::abs(lines); ++i) m_Grid.GetHost()->PostScroll(SB_VERT, lines > 0 ? SB_LINEUP : SB_LINEDOWN);
  }
}

void CGridGeometry::OnSize() {
  // m_bInSize stops re-entry, since showing or hiding a bar during the recalculation can resize
  // the client and come back here.
  if (m_bInSize || !m_Grid.WindowExists()) return;
  m_bInSize = true;
  m_Grid.StopEditing();
  RecalcScrollBars();
  m_bInSize = false;
}

// Many line steps in one go: the position the single steps reach (each adds
// or takes the size of the next shown row or column), with one redraw.
void CGridGeometry::ScrollByLines(int bar, int lines) {
  if (lines == 0) return;
  m_Grid.StopEditing();
  m_Grid.HideTitleTip();
  const bool vert = bar == SB_VERT;
  const int count = vert ? m_Grid.GetRowCount() : m_Grid.GetColumnCount();
  const int fixed = vert ? m_Grid.GetFixedRowCount() : m_Grid.GetFixedColumnCount();
  const CCellID tl = GetFirstScrollCell();
  const int first = vert ? tl.row : tl.col;
  auto size = [this, vert](int i) { return vert ? m_Rows.Size(i) : GetColumnWidth(i); };
  const int pos = ReadScrollPos(bar);
  int64_t sum = 0;
  if (lines > 0) {
    // Only rows (columns) of nonzero size count as lines, and the walk stops at the last one going
    // down or at the fixed ones going up. For example, two lines down from row 5 with heights 20,
    // 0, 25 sum to 45.
    for (int i = first; lines > 0 && i >= 0 && i < count; ++i)
      if (size(i) > 0) sum += size(i), --lines;
  } else {
    for (int i = first - 1; lines < 0 && i >= fixed; --i)
      if (size(i) > 0) sum += size(i), ++lines;
    sum = -sum;
  }
  // The target is held within 0..INT_MAX here, and WriteScrollPos then clamps it to the last full
  // page.
  const int64_t target = std::max<int64_t>(0, std::min<int64_t>(INT_MAX, pos + sum));
  WriteScrollPos(bar, static_cast<int>(target));
  if (ReadScrollPos(bar) == pos) return;
  GridRect scrolling = m_Grid.ClientRect();
  (vert ? scrolling.top : scrolling.left) = vert ? GetFixedRowHeight() : GetFixedColumnWidth();
  m_Grid.InvalidateRect(&scrolling, true);
}

// Scrolls line by line towards the cell; the lines between are counted
// first and scrolled in one go. A step that no longer moves ends the final
// loops: the cell is then as far in view as scrolling can bring it.
void CGridGeometry::EnsureVisible(int row, int col) {
  if (!m_Grid.GetRedraw() || !m_Grid.IsValid(row, col)) return;
  void* focus = m_Grid.GetHost() ? m_Grid.GetHost()->SaveFocus() : nullptr;
  const CCellArea vis = GetVisibleScrollArea();
  int steps = 0;
  // The lines to scroll are the shown columns (rows) between the visible range and the target,
  // counted positive past the right or bottom edge and negative before the left or top edge.
  for (int c = vis.GetMaxCol() + 1; c <= col; ++c) steps += GetColumnWidth(c) > 0;
  for (int c = vis.GetMinCol() - 1; c >= col && c >= 0; --c) steps -= GetColumnWidth(c) > 0;
  ScrollByLines(SB_HORZ, steps);
  steps = 0;
  for (int r = vis.GetMaxRow() + 1; r <= row; ++r) steps += m_Rows.Size(r) > 0;
  for (int r = vis.GetMinRow() - 1; r >= row && r >= 0; --r) steps -= m_Rows.Size(r) > 0;
  ScrollByLines(SB_VERT, steps);

  const GridRect client = m_Grid.ClientRect();
  GridRect rect;
  // A cell still cut off at the right or bottom is then scrolled one line at a time. The loop
  // stops once the cell starts at the edge of the scrolling area, since a cell wider than the view
  // cannot fit.
  while (GetCellRect(row, col, &rect) && rect.right > client.right && rect.left > GetFixedColumnWidth() &&
         HasHorzScrollBar()) {
    const int before = ReadScrollPos(SB_HORZ);
    Scroll(SB_HORZ, SB_LINERIGHT);
    if (ReadScrollPos(SB_HORZ) == before) break;
  }
  while (GetCellRect(row, col, &rect) && rect.bottom > client.bottom && rect.top > GetFixedRowHeight() &&
         HasVertScrollBar()) {
    const int before = ReadScrollPos(SB_VERT);
    Scroll(SB_VERT, SB_LINEDOWN);
    if (ReadScrollPos(SB_VERT) == before) break;
  }
  // The keyboard focus saved before scrolling is put back once scrolling is done.
  if (m_Grid.GetHost() && focus) m_Grid.GetHost()->RestoreFocus(focus);
}
