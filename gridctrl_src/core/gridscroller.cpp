// The scroll bars' state and scrolling by lines, pages and to a cell.
#include "gridscroller.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "gridcallercheck.h"

// The wheel's lines per notch are read from the platform once, here, and kept for every later
// wheel event.
CGridScroller::CGridScroller(const CGridBinding& binding, const IGridShape& shape, const IGridSizes& sizes,
                             IGridLayout& layout, IGridViewport& viewport, const IGridRepaint& repaint, Hooks& hooks)
    : m_Binding(binding),
      m_Shape(shape),
      m_Sizes(sizes),
      m_Layout(layout),
      m_Viewport(viewport),
      m_Repaint(repaint),
      m_Hooks(hooks),
      m_nWheelScrollLines(binding.Platform().WheelScrollLines()) {}

// ---- Scroll bars ---------------------------------------------------------

void CGridScroller::UpdateScrollBar(int bar) {
  // m_Scroll[0] holds the horizontal bar and m_Scroll[1] the vertical one.
  const ScrollInfo& s = m_Scroll[bar == SB_VERT];
  if (IGridHost* host = m_Binding.Host()) host->SetScrollBar(bar, ReadScrollPos(bar), s.max, s.page, bar == SB_VERT);
}

// A position is never beyond the last full page, as with native bars.
void CGridScroller::ClampScrollPos(int bar) {
  ScrollInfo& s = m_Scroll[bar == SB_VERT];
  // With max 999 and page 200, the last position is 800, so positions stay in 0..800. With no
  // page, the last position is max.
  const int last = s.page > 0 ? std::max(0, s.max - s.page + 1) : s.max;
  const int pos = std::max(0, std::min(ReadScrollPos(bar), last));
  m_Viewport.SetScrollOffset(bar, pos);
  // The track position follows the clamped position, so a later thumb read starts from a valid
  // value.
  s.trackPos = pos;
}

void CGridScroller::RecalcScrollBars() {
  // The cached first scroll cell is dropped before the early returns, so no path keeps a stale one
  // after a size or scroll change.
  m_Viewport.ForgetFirstScrollCell();
  if (!m_Repaint.GetRedraw() || !m_Binding.WindowExists()) return;
  GridRect rect = m_Binding.ClientRect();
  if (rect.Width() <= 0 || rect.Height() <= 0) return;
  // The area without bars; a bar then takes the room the window says it
  // takes (none for a bar laid over the content).
  IGridHost* host = m_Binding.Host();
  const int roomV = host->ScrollBarRoom(SB_VERT), roomH = host->ScrollBarRoom(SB_HORZ);
  // Adds back the room of bars that are shown, so the computation starts from the area with
  // neither bar.
  if (HasVertScrollBar()) rect.right += roomV;
  if (HasHorzScrollBar()) rect.bottom += roomH;
  const int fixedW = m_Layout.GetFixedColumnWidth(), fixedH = m_Layout.GetFixedRowHeight();
  rect.left += fixedW;
  rect.top += fixedH;
  // The fixed rows or columns fill the window: nothing can scroll, so the bars, their state and
  // both offsets are reset.
  if (rect.left >= rect.right || rect.top >= rect.bottom) {
    // Keep the bar state in step with what is shown.
    SwitchScrollBars(SB_BOTH, false);
    m_Scroll[0] = m_Scroll[1] = ScrollInfo();
    m_Viewport.SetScrollOffset(SB_HORZ, 0);
    m_Viewport.SetScrollOffset(SB_VERT, 0);
    return;
  }
  int64_t visW = rect.Width(), visH = rect.Height();
  const int64_t virtW = m_Sizes.GetTotalWidth64() - fixedW, virtH = m_Sizes.GetTotalHeight64() - fixedH;
  // The vertical bar is judged first. If it is needed it narrows the width, which may then need
  // the horizontal bar, which lowers the height in turn.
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
  // A range 0..virtH-1 spans the scrolling pixels. The range is capped below INT_MAX so that the
  // ints used further on cannot overflow.
  m_Scroll[1].max = needV ? ClampToGridInt(std::min<int64_t>(virtH - 1, INT_MAX - 1)) : 0;
  m_Scroll[0].max = needH ? ClampToGridInt(std::min<int64_t>(virtW - 1, INT_MAX - 1)) : 0;
  // A page of 0 goes with max 0, which ClampScrollPos treats as having no page.
  m_Scroll[0].page = m_Scroll[0].max ? ClampToGridInt(std::max<int64_t>(visW, 0)) : 0;
  m_Scroll[1].page = m_Scroll[1].max ? ClampToGridInt(std::max<int64_t>(visH, 0)) : 0;
  // Clamping comes after the new max and page are set, so a position past the new last page is
  // pulled back.
  ClampScrollPos(SB_HORZ);
  ClampScrollPos(SB_VERT);
  UpdateScrollBar(SB_HORZ);
  UpdateScrollBar(SB_VERT);
}

void CGridScroller::SwitchScrollBars(int bar, bool show) {
  IGridHost* host = m_Binding.Host();
  if (bar == SB_HORZ || bar == SB_BOTH) {
    if (HasHorzScrollBar() != show) {
      // Bit 0 tracks the horizontal bar and bit 1 the vertical one. The bit flips, and the host is
      // told, only when the shown state changes.
      m_nBarState ^= 0x1;
      if (host) host->ShowScrollBar(SB_HORZ, show);
    }
  }
  if (bar == SB_VERT || bar == SB_BOTH) {
    if (HasVertScrollBar() != show) {
      m_nBarState ^= 0x2;
      if (host) host->ShowScrollBar(SB_VERT, show);
    }
  }
}

int CGridScroller::ReadScrollPos(int bar, bool trackPos) const {
  // trackPos returns the stored thumb position; otherwise the viewport's current offset is
  // returned.
  return trackPos ? m_Scroll[bar == SB_VERT].trackPos : m_Viewport.GetScrollOffset(bar);
}

bool CGridScroller::WriteScrollPos(int bar, int pos) {
  // The raw position is stored first and then clamped, so callers may pass any value, even a
  // negative one.
  m_Viewport.SetScrollOffset(bar, pos);
  ClampScrollPos(bar);
  UpdateScrollBar(bar);
  return true;
}

void CGridScroller::Scroll(int bar, int code) {
  // An open edit and the title tip are closed before the view moves under them.
  m_Hooks.StopEditing();
  m_Hooks.HideTitleTip();
  const bool vert = bar == SB_VERT;
  const int pos = ReadScrollPos(bar);
  const CCellID tl = m_Layout.GetFirstScrollCell();
  const GridRect client = m_Binding.ClientRect();
  const int max = m_Scroll[vert].max;
  const int count = vert ? m_Shape.GetRowCount() : m_Shape.GetColumnCount();
  const int fixed = vert ? m_Shape.GetFixedRowCount() : m_Shape.GetFixedColumnCount();
  const int band = vert ? m_Layout.GetFixedRowHeight() : m_Layout.GetFixedColumnWidth();
  const int first = vert ? tl.row : tl.col;
  auto size = [this, vert](int i) { return vert ? m_Sizes.GetRowHeight(i) : m_Sizes.GetColumnWidth(i); };
  GridRect scrolling = client;
  (vert ? scrolling.top : scrolling.left) = band;
  // A page step is the client extent minus the fixed band.
  const int page = (vert ? client.Height() : client.Width()) - band;

  switch (code) {
    case SB_LINEDOWN:
      // Hidden rows or columns (size 0) at the first position are skipped, and the step takes the
      // size of the first shown one. Example: if row 5 is 0 high and row 6 is 20 high, the
      // position grows by 20.
      if (pos < max && first >= 0 && first < count) {
        int i = first;
        while (size(i) == 0 && i < count - 1) ++i;
        WriteScrollPos(bar, pos + size(i));
        // Clamping left the position where it was, so nothing is repainted.
        if (ReadScrollPos(bar) == pos) return;
        m_Binding.Invalidate(&scrolling, true);
      }
      break;
    case SB_LINEUP:
      // A line up is possible only while the first scroll cell is past the fixed ones; the walk
      // back also skips hidden sizes.
      if (pos > 0 && first > fixed) {
        int i = first - 1;
        while (size(i) == 0 && i > fixed) --i;
        WriteScrollPos(bar, std::max(0, pos - size(i)));
        m_Binding.Invalidate(&scrolling, true);
      }
      break;
    case SB_PAGEDOWN:
      if (pos < max) {
        // The sum is made in 64 bits so that pos + page cannot overflow before it is capped at
        // max.
        WriteScrollPos(bar, static_cast<int>(std::min<int64_t>(max, static_cast<int64_t>(pos) + page)));
        m_Binding.Invalidate(&scrolling, true);
      }
      break;
    case SB_PAGEUP:
      if (pos > 0) {
        WriteScrollPos(bar, std::max(0, pos - page));
        m_Binding.Invalidate(&scrolling, true);
      }
      break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: {
      // Moves to the thumb's track position. The area is repainted only if the top-left scroll
      // cell changed.
      WriteScrollPos(bar, ReadScrollPos(bar, true));
      m_Viewport.ForgetFirstScrollCell();
      if (m_Layout.GetFirstScrollCell() != tl) m_Binding.Invalidate(&scrolling, true);
      break;
    }
    case SB_TOP:
      if (pos > 0) {
        WriteScrollPos(bar, 0);
        // Jumping to either end invalidates the whole window, fixed cells included.
        m_Binding.Invalidate(nullptr, true);
      }
      break;
    case SB_BOTTOM:
      if (pos < max) {
        WriteScrollPos(bar, max);
        m_Binding.Invalidate(nullptr, true);
      }
      break;
    default:
      break;
  }
}

void CGridScroller::OnMouseWheel(int delta) {
  IGridHost* host = m_Binding.Host();
  if (!host) return;
  // -1 from the platform means page scrolling: each full 120-unit notch posts one page step, and a
  // partial notch posts none.
  if (m_nWheelScrollLines == -1) {
    const int pages = delta / 120;
    for (int i = 0; i < std::abs(pages); ++i) host->PostScroll(SB_VERT, pages > 0 ? SB_PAGEUP : SB_PAGEDOWN);
  } else {
    // The multiplication comes before the division, so partial notches still count. With 3 lines,
    // a delta of 60 posts 1 line and a delta of -240 posts 6 downward lines. A positive delta
    // scrolls up.
    const int lines = m_nWheelScrollLines * delta / 120;
    for (int i = 0; i < std::abs(lines); ++i) host->PostScroll(SB_VERT, lines > 0 ? SB_LINEUP : SB_LINEDOWN);
  }
}

void CGridScroller::OnSize() {
  // The flag keeps a second OnSize from running while this one is still recalculating the bars.
  if (m_bInSize || !m_Binding.WindowExists()) return;
  m_bInSize = true;
  m_Hooks.StopEditing();
  RecalcScrollBars();
  m_bInSize = false;
}

// Many line steps in one go: the position the single steps reach (each adds
// or takes the size of the next shown row or column), with one redraw.
void CGridScroller::ScrollByLines(int bar, int lines) {
  if (lines == 0) return;
  m_Hooks.StopEditing();
  m_Hooks.HideTitleTip();
  const bool vert = bar == SB_VERT;
  const int count = vert ? m_Shape.GetRowCount() : m_Shape.GetColumnCount();
  const int fixed = vert ? m_Shape.GetFixedRowCount() : m_Shape.GetFixedColumnCount();
  const CCellID tl = m_Layout.GetFirstScrollCell();
  const int first = vert ? tl.row : tl.col;
  auto size = [this, vert](int i) { return vert ? RowHeight(i) : m_Sizes.GetColumnWidth(i); };
  const int pos = ReadScrollPos(bar);
  int64_t sum = 0;
  if (lines > 0) {
    for (int i = first; lines > 0 && i >= 0 && i < count; ++i)
      if (size(i) > 0) sum += size(i), --lines;
  } else {
    // Walking back stops at the last fixed row or column, so the fixed band is never scrolled
    // into.
    for (int i = first - 1; lines < 0 && i >= fixed; --i)
      if (size(i) > 0) sum += size(i), ++lines;
    sum = -sum;
  }
  // The target is clamped in 64 bits to 0..INT_MAX before WriteScrollPos clamps it to the bar's
  // range.
  const int64_t target = std::max<int64_t>(0, std::min<int64_t>(INT_MAX, pos + sum));
  WriteScrollPos(bar, static_cast<int>(target));
  // The position did not change, so nothing is repainted.
  if (ReadScrollPos(bar) == pos) return;
  GridRect scrolling = m_Binding.ClientRect();
  (vert ? scrolling.top : scrolling.left) = vert ? m_Layout.GetFixedRowHeight() : m_Layout.GetFixedColumnWidth();
  m_Binding.Invalidate(&scrolling, true);
}

// Scrolls line by line towards the cell; the lines between are counted
// first and scrolled in one go. A step that no longer moves ends the final
// loops: the cell is then as far in view as scrolling can bring it.
void CGridScroller::EnsureVisible(int row, int col) {
  if (!m_Repaint.GetRedraw() || !m_Shape.IsValid(row, col)) return;
  IGridHost* host = m_Binding.Host();
  // Focus is saved because the scrolling may move it; it is restored at the end.
  void* focus = host ? host->SaveFocus() : nullptr;
  const CCellArea vis = m_Layout.GetVisibleScrollArea();
  int steps = 0;
  // Counts the shown columns between the visible area and the target. With visible columns 2..5
  // and target 8, all shown, that is 3 lines to the right.
  for (int c = vis.GetMaxCol() + 1; c <= col; ++c) steps += m_Sizes.GetColumnWidth(c) > 0;
  for (int c = vis.GetMinCol() - 1; c >= col && c >= 0; --c) steps -= m_Sizes.GetColumnWidth(c) > 0;
  ScrollByLines(SB_HORZ, steps);
  steps = 0;
  for (int r = vis.GetMaxRow() + 1; r <= row; ++r) steps += RowHeight(r) > 0;
  for (int r = vis.GetMinRow() - 1; r >= row && r >= 0; --r) steps -= RowHeight(r) > 0;
  ScrollByLines(SB_VERT, steps);

  const GridRect client = m_Binding.ClientRect();
  GridRect rect;
  // The cell may still stick out past the client edge. Stepping stops once its left edge reaches
  // the fixed band, which happens for a cell wider than the view, or when there is no bar.
  while (m_Layout.GetCellRect(row, col, &rect) && rect.right > client.right &&
         rect.left > m_Layout.GetFixedColumnWidth() && HasHorzScrollBar()) {
    const int before = ReadScrollPos(SB_HORZ);
    Scroll(SB_HORZ, SB_LINERIGHT);
    // A step that no longer moves means the end of the range, which ends the loop.
    if (ReadScrollPos(SB_HORZ) == before) break;
  }
  while (m_Layout.GetCellRect(row, col, &rect) && rect.bottom > client.bottom &&
         rect.top > m_Layout.GetFixedRowHeight() && HasVertScrollBar()) {
    const int before = ReadScrollPos(SB_VERT);
    Scroll(SB_VERT, SB_LINEDOWN);
    if (ReadScrollPos(SB_VERT) == before) break;
  }
  if (host && focus) host->RestoreFocus(focus);
}

// A cell out of sight after a step comes in by a line the way the step
// goes (a wrapped line also starts at its own end of the row), then as far
// as needed.
void CGridScroller::ScrollStepIntoView(CCellID cell, GridStep step, bool hScrolled, bool vScrolled) {
  if (!m_Layout.IsCellVisible(cell)) {
    switch (step) {
      case GridStep::kPreviousLine:
        Scroll(SB_VERT, SB_LINEUP);
        // A wrap to the previous line also shows the row's far end, so the horizontal position
        // goes to its max. A wrap to the next line goes to 0.
        WriteScrollPos(SB_HORZ, GetScrollMax(SB_HORZ));
        vScrolled = true;
        break;
      case GridStep::kNextLine:
        Scroll(SB_VERT, SB_LINEDOWN);
        WriteScrollPos(SB_HORZ, 0);
        vScrolled = true;
        break;
      case GridStep::kLeft:
        Scroll(SB_HORZ, SB_LINELEFT);
        hScrolled = true;
        break;
      case GridStep::kRight:
        Scroll(SB_HORZ, SB_LINERIGHT);
        hScrolled = true;
        break;
      case GridStep::kUp:
        Scroll(SB_VERT, SB_LINEUP);
        vScrolled = true;
        break;
      case GridStep::kDown:
        Scroll(SB_VERT, SB_LINEDOWN);
        vScrolled = true;
        break;
      case GridStep::kJump:
        break;
    }
    // After the single step, the rest of the distance is scrolled, and the whole window is
    // repainted because the horizontal jump of a wrap may have moved the fixed row too.
    EnsureVisible(cell.row, cell.col);
    m_Binding.Invalidate(nullptr, true);
  }
  // Runs for a cell already visible as well, so a partly shown cell is brought fully into view.
  EnsureVisible(cell.row, cell.col);
  // Each bar the move scrolled gets an end-scroll code once all the scrolling is done.
  if (hScrolled) Scroll(SB_HORZ, SB_ENDSCROLL);
  if (vScrolled) Scroll(SB_VERT, SB_ENDSCROLL);
}
