// Painting onto a drawing surface, redrawing and invalidation.
#include <algorithm>

#include "gridcheck.h"
#include "gridcore.h"

// Rows are laid out downward from top and columns rightward from left, with each cell rect
// inclusive, so right is x + w - 1. Rows of height 0 and columns of width 0 are skipped and take
// no space. For example, top 20 with heights 15 and 10 gives rows 20..34 and 35..44. When firstRow
// is greater than lastRow, for instance fr - 1 = -1 with no fixed rows, nothing is drawn.
void CGridCore::DrawBlock(IGridDC* dc, const GridRect& clip, int firstRow, int lastRow, int top, int firstCol,
                          int lastCol, int left, bool clipped) {
  GridRect rect;
  int y = top;
  for (int row = firstRow; row <= lastRow; ++row) {
    const int h = m_arHeights[row];
    if (h <= 0) continue;
    rect.top = y;
    rect.bottom = y + h - 1;
    y += h;
    // Rows only move downward, so once a row starts at or below the clip bottom, no later row can
    // be visible. Rows that end above the clip top are skipped and the loop goes on.
    if (clipped && rect.top >= clip.bottom) break;
    if (clipped && rect.bottom < clip.top) continue;
    int x = left;
    for (int col = firstCol; col <= lastCol; ++col) {
      const int w = GetColumnWidth(col);
      if (w <= 0) continue;
      rect.left = x;
      rect.right = x + w - 1;
      x += w;
      if (clipped && rect.left >= clip.right) break;
      if (clipped && rect.right < clip.left) continue;
      // Each cell is told its position before it draws. The final false here contrasts with the
      // true passed by RedrawCell.
      if (CGridCellBase* cell = GetCell(row, col)) {
        cell->SetCellPosition(row, col);
        cell->Draw(dc, row, col, rect, false);
      }
    }
  }
}

// Nothing is painted when redraw is off, when there is no dc, or when the clip box can't be read.
// The background is filled first. Four blocks follow: the corner, the fixed columns beside the
// scrolled rows, the fixed rows above the scrolled columns, and the body. Dividers come next, and
// the sizing line comes last so it lies on top.
void CGridCore::OnDraw(IGridDC* dc) {
  GridRect clip;
  if (!m_bRedrawOn || !dc || !dc->GetClipBox(&clip)) return;
  FillBackground(dc);
  const int fixedH = GetFixedRowHeight(), fixedW = GetFixedColumnWidth();
  const CCellID tl = GetFirstScrollCell();
  GridRect vis;
  const CCellArea visible = GetVisibleScrollArea(&vis);
  const int lastRow = visible.GetMaxRow(), lastCol = visible.GetMaxCol();
  // In virtual mode the visible range is announced before the cells are fetched, and an empty area
  // is announced once drawing ends.
  if (m_bVirtual) NotifyCacheRange(visible);

  const int fr = m_nFixedRowCount, fc = m_nFixedColumnCount;
  // The corner is drawn without clip tests, because it sits at the origin and never scrolls.
  DrawBlock(dc, clip, 0, fr - 1, 0, 0, fc - 1, 0, false);
  DrawBlock(dc, clip, tl.row, lastRow, fixedH, 0, fc - 1, 0, true);
  DrawBlock(dc, clip, 0, fr - 1, 0, tl.col, lastCol, fixedW, true);
  DrawBlock(dc, clip, tl.row, lastRow, fixedH, tl.col, lastCol, fixedW, true);

  // x starts past the fixed columns and adds each visible width, so each line falls on a column's
  // last pixel. With fixedW 40 and widths 60 and 50, the lines fall at x 99 and 149. The col >= 0
  // test stops the loop when the first scroll cell is invalid.
  if (m_nDividers & DIVIDERS_VERT) {
    int x = fixedW;
    for (int col = tl.col; col >= 0 && col <= lastCol; ++col) {
      const int w = GetColumnWidth(col);
      if (w <= 0) continue;
      x += w;
      dc->DrawLine(x - 1, fixedH, x - 1, vis.bottom, m_crLines);
    }
  }
  if (m_nDividers & DIVIDERS_HORZ) {
    int y = fixedH;
    for (int row = tl.row; row >= 0 && row <= lastRow; ++row) {
      const int h = m_arHeights[row];
      if (h <= 0) continue;
      y += h;
      dc->DrawLine(fixedW, y - 1, vis.right, y - 1, m_crLines);
    }
  }
  if (m_bVirtual) NotifyCacheRange(CCellArea());
  GridRect line;
  if (GetSizingLine(&line)) dc->FillSolidRect(line, m_crSysText);
}

// The bands start where the corner ends, so a corner colour of its own is
// not painted over by the fixed-column or fixed-row colour.
void CGridCore::FillBackground(IGridDC* dc) {
  GridRect clip;
  if (!dc || !dc->GetClipBox(&clip)) return;
  const int fixedW = GetFixedColumnWidth(), fixedH = GetFixedRowHeight();
  GridRect v;
  GetVisibleScrollArea(&v);
  // Each fill covers only its part of the clip box. The corner, the fixed-column band, the
  // fixed-row band and the body each use their default cell's back colour.
  if (clip.left < fixedW && clip.top < fixedH)
    dc->FillSolidRect(GridRect{clip.left, clip.top, fixedW, fixedH}, m_defCorner.GetBackColour());
  if (clip.left < fixedW && clip.top < v.bottom)
    dc->FillSolidRect(GridRect{clip.left, std::max(clip.top, fixedH), fixedW, v.bottom}, m_defFixedCol.GetBackColour());
  if (clip.top < fixedH && clip.right > fixedW && clip.left < v.right)
    dc->FillSolidRect(GridRect{std::max(clip.left, fixedW), clip.top, v.right, fixedH}, m_defFixedRow.GetBackColour());
  // The body is the overlap of the visible area, the clip box and the non-fixed region, and it is
  // skipped when that overlap is empty.
  GridRect body{std::max({v.left, clip.left, fixedW}), std::max({v.top, clip.top, fixedH}), std::min(v.right, clip.right),
                std::min(v.bottom, clip.bottom)};
  if (!body.IsEmpty()) dc->FillSolidRect(body, m_defBody.GetBackColour());
  // The strip right of the last visible column and the strip below the last visible row get the
  // grid background colour. The lower strip stops at v.right so it doesn't refill the part the
  // right strip already covered.
  if (v.right < clip.right) dc->FillSolidRect(GridRect{v.right, clip.top, clip.right, clip.bottom}, m_crBackground);
  if (v.bottom < clip.bottom && clip.left < v.right)
    dc->FillSolidRect(GridRect{clip.left, v.bottom, v.right, clip.bottom}, m_crBackground);
}

// Returns false when redraw is off, the cell is not visible, or it has no rect. When no dc is
// passed, one is acquired here and released at the end.
bool CGridCore::RedrawCell(int row, int col, IGridDC* dc) {
  GridRect rect;
  if (!m_bRedrawOn || !IsCellVisible(row, col) || !GetCellRect(row, col, &rect)) return false;
  IGridDC* own = nullptr;
  if (!dc) dc = own = AcquireDC(true);
  // Without any dc, the cell's area is invalidated instead and true is returned, since a repaint
  // is queued. The rect is widened by one because its right and bottom edges are inclusive.
  if (!dc) {
    GridRect inv = rect;
    inv.right++, inv.bottom++;
    InvalidateRect(&inv, true);
    return true;
  }
  bool result = false;
  if (CGridCellBase* cell = GetCell(row, col)) {
    cell->SetCellPosition(row, col);
    result = cell->Draw(dc, row, col, rect, true);
    // The cell's right and bottom pixels are where OnDraw puts dividers, and Draw has just painted
    // over them, so they are drawn again. The lines run one pixel further so they meet the
    // neighbours' lines. Fixed cells get none, as in OnDraw.
    if (!IsCellFixed(row, col)) {
      if (m_nDividers & DIVIDERS_HORZ) dc->DrawLine(rect.left, rect.bottom, rect.right + 1, rect.bottom, m_crLines);
      if (m_nDividers & DIVIDERS_VERT) dc->DrawLine(rect.right, rect.top, rect.right, rect.bottom + 1, m_crLines);
    }
  }
  if (own) ReleaseDC(own);
  return result;
}

// One dc is shared by every cell of the row. The result is true only when each cell redrew, so a
// row only partly in view returns false. A grid with no columns returns true.
bool CGridCore::RedrawRow(int row) {
  IGridDC* dc = AcquireDC(true);
  bool all = true;
  for (int col = 0; col < m_nColumnCount; ++col)
    if (!RedrawCell(row, col, dc)) all = false;
  ReleaseDC(dc);
  return all;
}

bool CGridCore::RedrawColumn(int col) {
  IGridDC* dc = AcquireDC(true);
  bool all = true;
  for (int row = 0; row < m_nRowCount; ++row)
    if (!RedrawCell(row, col, dc)) all = false;
  ReleaseDC(dc);
  return all;
}

bool CGridCore::InvalidateCells(int row, int col) {
  GridRect rect;
  if (!WindowExists() || !m_bRedrawOn || !IsValid(row, col) || !IsCellVisible(row, col) ||
      !GetCellRect(row, col, &rect))
    return false;
  // The rect is inclusive, so right and bottom are bumped by one to cover the cell's last pixel.
  rect.right++, rect.bottom++;
  InvalidateRect(&rect, true);
  return true;
}

bool CGridCore::InvalidateCells(const CCellArea& area) {
  // Only the part of the area that GetVisibleScrollArea reports is invalidated. When that part has
  // no rect, nothing is invalidated and false is returned.
  if (!GRID_CHECK(IsValid(area))) return false;
  if (!WindowExists() || !m_bRedrawOn) return false;
  GridRect rect;
  if (!GetAreaRect(area.Intersect(GetVisibleScrollArea()), &rect)) return false;
  rect.right++, rect.bottom++;
  InvalidateRect(&rect, true);
  return true;
}

void CGridCore::Refresh() {
  if (WindowExists() && m_bRedrawOn) InvalidateRect(nullptr, true);
}

void CGridCore::SetRedraw(bool allow, bool resetScrollBars) {
  // The flag is set before Refresh because Refresh does nothing while redraw is off. Afterwards
  // the flag takes allow in every case.
  if (allow && !m_bRedrawOn) {
    m_bRedrawOn = true;
    Refresh();
  }
  m_bRedrawOn = allow;
  if (resetScrollBars) RecalcScrollBars();
}

// Default cells whose colours still equal the old system colours follow the new ones, and colours
// set to anything else are kept. The comparisons must run before the m_crSys fields are
// overwritten below. For example, body text equal to the old window text colour becomes the new
// window text colour.
void CGridCore::OnSysColorChange() {
  IGridPlatform& p = Platform();
  for (CGridDefaultCell* cell : {&m_defBody, &m_defFixedCol, &m_defFixedRow, &m_defCorner}) {
    if (cell->GetTextColour() == m_crSysText) cell->SetTextColour(p.SysColour(COLOR_WINDOWTEXT));
    if (cell->GetBackColour() == m_crSysWindow) cell->SetBackColour(p.SysColour(COLOR_WINDOW));
  }
  if (m_crBackground == m_crSysShadow) m_crBackground = p.SysColour(COLOR_BTNSHADOW);
  m_crSysText = p.SysColour(COLOR_WINDOWTEXT);
  m_crSysWindow = p.SysColour(COLOR_WINDOW);
  m_crSysFace = p.SysColour(COLOR_BTNFACE);
  m_crSysShadow = p.SysColour(COLOR_BTNSHADOW);
}

void CGridCore::OnSetFont(const LOGFONT& font) {
  // Every default cell gets the font, then the whole grid is repainted.
  for (CGridDefaultCell* cell : {&m_defBody, &m_defFixedCol, &m_defFixedRow, &m_defCorner}) cell->SetFont(&font);
  Refresh();
}
