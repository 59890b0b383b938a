// Painting onto a drawing surface, redrawing and invalidation.
#include "gridpainter.h"

#include <algorithm>

#include "gridcheck.h"
#include "gridcore.h"

// The system colours are cached so that OnSysColorChange can tell which colours are still system
// defaults. The area outside the cells starts in the button-shadow colour.
CGridPainter::CGridPainter(CGridCore& grid) : m_Grid(grid) {
  IGridPlatform& p = grid.Platform();
  m_crSysText = p.SysColour(COLOR_WINDOWTEXT);
  m_crSysWindow = p.SysColour(COLOR_WINDOW);
  m_crSysFace = p.SysColour(COLOR_BTNFACE);
  m_crSysShadow = p.SysColour(COLOR_BTNSHADOW);
  m_crBackground = m_crSysShadow;
}

// The dividers are drawn across the whole body, so the entire grid is repainted.
void CGridPainter::SetDividers(int style) {
  m_nDividers = style;
  m_Grid.Refresh();
}

// Draws cells from top/left onward. Rows and columns of size zero or less are skipped without
// taking room. Right and bottom are last pixels: a 20-pixel row at y 40 spans 40 to 59.
void CGridPainter::DrawBlock(IGridDC* dc, const GridRect& clip, int firstRow, int lastRow, int top, int firstCol,
                          int lastCol, int left, bool clipped) {
  GridRect rect;
  int y = top;
  for (int row = firstRow; row <= lastRow; ++row) {
    const int h = m_Grid.GetRowHeight(row);
    if (h <= 0) continue;
    rect.top = y;
    rect.bottom = y + h - 1;
    // y moves on before the clip tests, so rows skipped above the clip still push later rows down.
    y += h;
    if (clipped && rect.top >= clip.bottom) break;
    if (clipped && rect.bottom < clip.top) continue;
    int x = left;
    for (int col = firstCol; col <= lastCol; ++col) {
      const int w = m_Grid.GetColumnWidth(col);
      if (w <= 0) continue;
      rect.left = x;
      rect.right = x + w - 1;
      x += w;
      if (clipped && rect.left >= clip.right) break;
      if (clipped && rect.right < clip.left) continue;
      if (CGridCellBase* cell = m_Grid.GetCell(row, col)) {
        cell->SetCellPosition(row, col);
        cell->Draw(dc, row, col, rect, false);
      }
    }
  }
}

// Paints the background, then the four blocks: the fixed corner, the fixed columns beside the
// visible rows, the fixed rows above the visible columns, and the body. Dividers follow, and the
// sizing line comes last so it lies on top.
void CGridPainter::OnDraw(IGridDC* dc) {
  GridRect clip;
  if (!m_bRedrawOn || !dc || !dc->GetClipBox(&clip)) return;
  FillBackground(dc);
  const int fixedH = m_Grid.GetFixedRowHeight(), fixedW = m_Grid.GetFixedColumnWidth();
  const CCellID tl = m_Grid.GetFirstScrollCell();
  GridRect vis;
  const CCellArea visible = m_Grid.GetVisibleScrollArea(&vis);
  const int lastRow = visible.GetMaxRow(), lastCol = visible.GetMaxCol();
  // In virtual mode the visible area is announced as the cache range for this paint and cleared
  // with an empty area after it.
  if (m_Grid.GetVirtualMode()) m_Grid.NotifyCacheRange(visible);

  const int fr = m_Grid.GetFixedRowCount(), fc = m_Grid.GetFixedColumnCount();
  // The fixed corner is drawn without clip tests.
  DrawBlock(dc, clip, 0, fr - 1, 0, 0, fc - 1, 0, false);
  DrawBlock(dc, clip, tl.row, lastRow, fixedH, 0, fc - 1, 0, true);
  DrawBlock(dc, clip, 0, fr - 1, 0, tl.col, lastCol, fixedW, true);
  DrawBlock(dc, clip, tl.row, lastRow, fixedH, tl.col, lastCol, fixedW, true);

  if (m_nDividers & DIVIDERS_VERT) {
    // Each vertical line sits on the last pixel of a shown column: with fixedW 50 and widths 60
    // and 80, lines fall at x 109 and 189.
    int x = fixedW;
    // The col >= 0 test ends the loop at once when the first scrolling cell has a negative column.
    for (int col = tl.col; col >= 0 && col <= lastCol; ++col) {
      const int w = m_Grid.GetColumnWidth(col);
      if (w <= 0) continue;
      x += w;
      dc->DrawLine(x - 1, fixedH, x - 1, vis.bottom, m_crLines);
    }
  }
  if (m_nDividers & DIVIDERS_HORZ) {
    int y = fixedH;
    for (int row = tl.row; row >= 0 && row <= lastRow; ++row) {
      const int h = m_Grid.GetRowHeight(row);
      if (h <= 0) continue;
      y += h;
      dc->DrawLine(fixedW, y - 1, vis.right, y - 1, m_crLines);
    }
  }
  if (m_Grid.GetVirtualMode()) m_Grid.NotifyCacheRange(CCellArea());
  GridRect line;
  if (m_Grid.GetSizingLine(&line)) dc->FillSolidRect(line, m_crSysText);
}

// The bands start where the corner ends, so a corner colour of its own is
// not painted over by the fixed-column or fixed-row colour.
void CGridPainter::FillBackground(IGridDC* dc) {
  GridRect clip;
  if (!dc || !dc->GetClipBox(&clip)) return;
  const int fixedW = m_Grid.GetFixedColumnWidth(), fixedH = m_Grid.GetFixedRowHeight();
  GridRect v;
  m_Grid.GetVisibleScrollArea(&v);
  // The corner takes the fixed-row-and-column default cell's colour; the two bands start past the
  // corner through std::max.
  if (clip.left < fixedW && clip.top < fixedH)
    dc->FillSolidRect(GridRect{clip.left, clip.top, fixedW, fixedH}, m_Grid.GetDefaultCell(true, true)->GetBackColour());
  if (clip.left < fixedW && clip.top < v.bottom)
    dc->FillSolidRect(GridRect{clip.left, std::max(clip.top, fixedH), fixedW, v.bottom}, m_Grid.GetDefaultCell(false, true)->GetBackColour());
  if (clip.top < fixedH && clip.right > fixedW && clip.left < v.right)
    dc->FillSolidRect(GridRect{std::max(clip.left, fixedW), clip.top, v.right, fixedH}, m_Grid.GetDefaultCell(true, false)->GetBackColour());
  // The body is where the clip, the visible cells and the non-fixed area overlap; it is empty when
  // the clip lies wholly within the fixed bands.
  GridRect body{std::max({v.left, clip.left, fixedW}), std::max({v.top, clip.top, fixedH}), std::min(v.right, clip.right),
                std::min(v.bottom, clip.bottom)};
  if (!body.IsEmpty()) dc->FillSolidRect(body, m_Grid.GetDefaultCell(false, false)->GetBackColour());
  // The strip right of the cells spans the clip's full height; the strip below stops at v.right,
  // so the corner is not filled twice.
  if (v.right < clip.right) dc->FillSolidRect(GridRect{v.right, clip.top, clip.right, clip.bottom}, m_crBackground);
  if (v.bottom < clip.bottom && clip.left < v.right)
    dc->FillSolidRect(GridRect{clip.left, v.bottom, v.right, clip.bottom}, m_crBackground);
}

// Draws the cell now instead of waiting for a paint. Without a given DC it acquires its own. If
// none can be had, it invalidates the cell and returns true; it returns false when redraw is off,
// the cell is off screen or it has no rect.
bool CGridPainter::RedrawCell(int row, int col, IGridDC* dc) {
  GridRect rect;
  if (!m_bRedrawOn || !m_Grid.IsCellVisible(row, col) || !m_Grid.GetCellRect(row, col, &rect)) return false;
  IGridDC* own = nullptr;
  if (!dc) dc = own = m_Grid.AcquireDC(true);
  if (!dc) {
    GridRect inv = rect;
    // The right and bottom are the cell's last pixels, so each grows by one to cover them.
    inv.right++, inv.bottom++;
    m_Grid.InvalidateRect(&inv, true);
    return true;
  }
  bool result = false;
  if (CGridCellBase* cell = m_Grid.GetCell(row, col)) {
    cell->SetCellPosition(row, col);
    result = cell->Draw(dc, row, col, rect, true);
    // Fixed cells get no divider lines here, which matches OnDraw drawing dividers only over the
    // scrolling area.
    if (!m_Grid.IsCellFixed(row, col)) {
      if (m_nDividers & DIVIDERS_HORZ) dc->DrawLine(rect.left, rect.bottom, rect.right + 1, rect.bottom, m_crLines);
      if (m_nDividers & DIVIDERS_VERT) dc->DrawLine(rect.right, rect.top, rect.right, rect.bottom + 1, m_crLines);
    }
  }
  // Only a DC acquired here is released; a passed DC stays with the caller.
  if (own) m_Grid.ReleaseDC(own);
  return result;
}

// One DC serves the whole row; the result is false if any cell was not redrawn, such as one
// scrolled out of view.
bool CGridPainter::RedrawRow(int row) {
  IGridDC* dc = m_Grid.AcquireDC(true);
  bool all = true;
  for (int col = 0; col < m_Grid.GetColumnCount(); ++col)
    if (!RedrawCell(row, col, dc)) all = false;
  m_Grid.ReleaseDC(dc);
  return all;
}

bool CGridPainter::RedrawColumn(int col) {
  IGridDC* dc = m_Grid.AcquireDC(true);
  bool all = true;
  for (int row = 0; row < m_Grid.GetRowCount(); ++row)
    if (!RedrawCell(row, col, dc)) all = false;
  m_Grid.ReleaseDC(dc);
  return all;
}

// Schedules a repaint of one cell and returns false when there is no window, redraw is off, or the
// cell is invalid or off screen.
bool CGridPainter::InvalidateCell(int row, int col) {
  GridRect rect;
  if (!m_Grid.WindowExists() || !m_bRedrawOn || !m_Grid.IsValid(row, col) || !m_Grid.IsCellVisible(row, col) ||
      !m_Grid.GetCellRect(row, col, &rect))
    return false;
  rect.right++, rect.bottom++;
  m_Grid.InvalidateRect(&rect, true);
  return true;
}

bool CGridPainter::InvalidateArea(const CCellArea& area) {
  if (!GRID_CHECK(m_Grid.IsValid(area))) return false;
  if (!m_Grid.WindowExists() || !m_bRedrawOn) return false;
  GridRect rect;
  // Only the part of the area inside the visible scrolling cells is invalidated, and nothing when
  // GetAreaRect fails for that part.
  if (!m_Grid.GetAreaRect(area.Intersect(m_Grid.GetVisibleScrollArea()), &rect)) return false;
  rect.right++, rect.bottom++;
  m_Grid.InvalidateRect(&rect, true);
  return true;
}

void CGridPainter::Refresh() {
  if (m_Grid.WindowExists() && m_bRedrawOn) m_Grid.InvalidateRect(nullptr, true);
}

// The flag is set before Refresh so that a refresh which checks it, as CGridPainter::Refresh does,
// is not skipped. Re-enabling repaints everything.
void CGridPainter::SetRedraw(bool allow, bool resetScrollBars) {
  if (allow && !m_bRedrawOn) {
    m_bRedrawOn = true;
    m_Grid.Refresh();
  }
  m_bRedrawOn = allow;
  if (resetScrollBars) m_Grid.RecalcScrollBars();
}

// Only colours still equal to the old cached system colours follow the new ones, so colours set by
// the user are kept. The caches are updated afterwards, so the next change compares against these
// values.
void CGridPainter::OnSysColorChange() {
  IGridPlatform& p = m_Grid.Platform();
  for (CGridDefaultCell* cell : {m_Grid.GetDefaultCell(false, false), m_Grid.GetDefaultCell(false, true),
                                 m_Grid.GetDefaultCell(true, false), m_Grid.GetDefaultCell(true, true)}) {
    if (cell->GetTextColour() == m_crSysText) cell->SetTextColour(p.SysColour(COLOR_WINDOWTEXT));
    if (cell->GetBackColour() == m_crSysWindow) cell->SetBackColour(p.SysColour(COLOR_WINDOW));
  }
  if (m_crBackground == m_crSysShadow) m_crBackground = p.SysColour(COLOR_BTNSHADOW);
  m_crSysText = p.SysColour(COLOR_WINDOWTEXT);
  m_crSysWindow = p.SysColour(COLOR_WINDOW);
  m_crSysFace = p.SysColour(COLOR_BTNFACE);
  m_crSysShadow = p.SysColour(COLOR_BTNSHADOW);
}
