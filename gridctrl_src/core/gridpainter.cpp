// Painting onto a drawing surface, redrawing and invalidation.
#include "gridpainter.h"

#include <algorithm>

#include "gridcallercheck.h"
#include "gridcell.h"

// The background starts as the shadow colour. The three system colours are kept as read, so
// OnSysColorChange can tell which colours still follow the system.
CGridPainter::CGridPainter(const CGridBinding& binding, const IGridShape& shape, const IGridCells& cells,
                           const IGridSizes& sizes, IGridLayout& layout)
    : m_Binding(binding), m_Shape(shape), m_Cells(cells), m_Sizes(sizes), m_Layout(layout) {
  IGridPlatform& p = binding.Platform();
  m_crSysText = p.SysColour(COLOR_WINDOWTEXT);
  m_crSysWindow = p.SysColour(COLOR_WINDOW);
  m_crSysShadow = p.SysColour(COLOR_BTNSHADOW);
  m_crBackground = m_crSysShadow;
}

// Any divider may appear or go, so the whole window is invalidated rather than single cells.
void CGridPainter::SetDividers(int style) {
  m_nDividers = style;
  Refresh();
}

// Draws the cells of rows firstRow..lastRow and columns firstCol..lastCol from (left, top); each
// rect includes its right and bottom pixel. Rows and columns of no size take no room: with top 20
// and heights 18, 0, 25 the rects run 20..37 and 38..62. When clipped, cells wholly outside clip
// are skipped, and a row or column that starts past clip's far edge ends its loop, since all after
// it lie further on.
void CGridPainter::DrawBlock(IGridDC* dc, const GridRect& clip, int firstRow, int lastRow, int top, int firstCol,
                             int lastCol, int left, bool clipped) {
  GridRect rect;
  int y = top;
  for (int row = firstRow; row <= lastRow; ++row) {
    const int h = m_Sizes.GetRowHeight(row);
    if (h <= 0) continue;
    rect.top = y;
    rect.bottom = y + h - 1;
    // y (and x below) advance before the clip tests, so rows skipped above the clip still push the
    // next row down.
    y += h;
    if (clipped && rect.top >= clip.bottom) break;
    if (clipped && rect.bottom < clip.top) continue;
    int x = left;
    for (int col = firstCol; col <= lastCol; ++col) {
      const int w = m_Sizes.GetColumnWidth(col);
      if (w <= 0) continue;
      rect.left = x;
      rect.right = x + w - 1;
      x += w;
      if (clipped && rect.left >= clip.right) break;
      if (clipped && rect.right < clip.left) continue;
      if (CGridCellBase* cell = m_Cells.GetCell(row, col)) {
        cell->SetCellPosition(row, col);
        cell->Draw(dc, row, col, rect, false);
      }
    }
  }
}

// Nothing is drawn while redraw is off, without a surface, or when the surface gives no clip box.
void CGridPainter::OnDraw(IGridDC* dc, const GridRect* sizingLine) {
  GridRect clip;
  if (!m_bRedrawOn || !dc || !dc->GetClipBox(&clip)) return;
  FillBackground(dc);
  const int fixedH = m_Layout.GetFixedRowHeight(), fixedW = m_Layout.GetFixedColumnWidth();
  const CCellID tl = m_Layout.GetFirstScrollCell();
  GridRect vis;
  const CCellArea visible = m_Layout.GetVisibleScrollArea(&vis);
  const int lastRow = visible.GetMaxRow(), lastCol = visible.GetMaxCol();
  const bool virtualMode = m_Cells.GetVirtualMode();
  // In virtual mode the binding is told which cells are about to be asked for, and is told an
  // empty area once drawing ends.
  if (virtualMode) m_Binding.NotifyCacheRange(visible);

  // The corner block is drawn unclipped. Then come the fixed columns of the scrolled rows, the
  // fixed rows of the scrolled columns, and the body; these start past fixedH and fixedW at the
  // first scrolled cell. Cells are drawn before the dividers, which lie on the cells' last pixels.
  const int fr = m_Shape.GetFixedRowCount(), fc = m_Shape.GetFixedColumnCount();
  DrawBlock(dc, clip, 0, fr - 1, 0, 0, fc - 1, 0, false);
  DrawBlock(dc, clip, tl.row, lastRow, fixedH, 0, fc - 1, 0, true);
  DrawBlock(dc, clip, 0, fr - 1, 0, tl.col, lastCol, fixedW, true);
  DrawBlock(dc, clip, tl.row, lastRow, fixedH, tl.col, lastCol, fixedW, true);

  // A divider runs on each cell's last pixel (x - 1), from the fixed band to the edge of the
  // visible area. The col >= 0 test keeps the loop from running when the first scroll cell has a
  // negative column.
  if (m_nDividers & DIVIDERS_VERT) {
    int x = fixedW;
    for (int col = tl.col; col >= 0 && col <= lastCol; ++col) {
      const int w = m_Sizes.GetColumnWidth(col);
      if (w <= 0) continue;
      x += w;
      dc->DrawLine(x - 1, fixedH, x - 1, vis.bottom, m_crLines);
    }
  }
  if (m_nDividers & DIVIDERS_HORZ) {
    int y = fixedH;
    for (int row = tl.row; row >= 0 && row <= lastRow; ++row) {
      const int h = m_Sizes.GetRowHeight(row);
      if (h <= 0) continue;
      y += h;
      dc->DrawLine(fixedW, y - 1, vis.right, y - 1, m_crLines);
    }
  }
  if (virtualMode) m_Binding.NotifyCacheRange(CCellArea());
  // The sizing line is filled last, so it lies over the cells and the dividers.
  if (sizingLine) dc->FillSolidRect(*sizingLine, m_crSysText);
}

// The bands start where the corner ends, so a corner colour of its own is
// not painted over by the fixed-column or fixed-row colour.
void CGridPainter::FillBackground(IGridDC* dc) {
  GridRect clip;
  if (!dc || !dc->GetClipBox(&clip)) return;
  const int fixedW = m_Layout.GetFixedColumnWidth(), fixedH = m_Layout.GetFixedRowHeight();
  GridRect v;
  m_Layout.GetVisibleScrollArea(&v);
  // The corner, then the fixed-column band down to the visible bottom, then the fixed-row band
  // across to the visible right. Each is filled only where the clip reaches it, with the default
  // cell colour of its kind.
  if (clip.left < fixedW && clip.top < fixedH)
    dc->FillSolidRect(GridRect{clip.left, clip.top, fixedW, fixedH}, m_Cells.GetDefaultCell(true, true)->GetBackColour());
  if (clip.left < fixedW && clip.top < v.bottom)
    dc->FillSolidRect(GridRect{clip.left, std::max(clip.top, fixedH), fixedW, v.bottom},
                      m_Cells.GetDefaultCell(false, true)->GetBackColour());
  if (clip.top < fixedH && clip.right > fixedW && clip.left < v.right)
    dc->FillSolidRect(GridRect{std::max(clip.left, fixedW), clip.top, v.right, fixedH},
                      m_Cells.GetDefaultCell(true, false)->GetBackColour());
  // The body is the visible scroll area inside the clip, less the fixed bands.
  GridRect body{std::max({v.left, clip.left, fixedW}), std::max({v.top, clip.top, fixedH}), std::min(v.right, clip.right),
                std::min(v.bottom, clip.bottom)};
  if (!body.IsEmpty()) dc->FillSolidRect(body, m_Cells.GetDefaultCell(false, false)->GetBackColour());
  // Right of the last visible column and below the last visible row, the grid's own background is
  // used. The lower band stops at v.right, so the two fills do not overlap.
  if (v.right < clip.right) dc->FillSolidRect(GridRect{v.right, clip.top, clip.right, clip.bottom}, m_crBackground);
  if (v.bottom < clip.bottom && clip.left < v.right)
    dc->FillSolidRect(GridRect{clip.left, v.bottom, v.right, clip.bottom}, m_crBackground);
}

// Only a visible cell that has a rect is redrawn. With no dc given, one is acquired and released
// here; when none can be had, the cell is invalidated instead and true is returned.
bool CGridPainter::RedrawCell(int row, int col, IGridDC* dc) {
  GridRect rect;
  if (!m_bRedrawOn || !m_Layout.IsCellVisible(row, col) || !m_Layout.GetCellRect(row, col, &rect)) return false;
  IGridDC* own = nullptr;
  if (!dc) dc = own = m_Binding.AcquireDC(true);
  if (!dc) {
    // rect includes its last pixel, while Invalidate takes the far edges one past the cell: a cell
    // at 20..37 invalidates 20 to 38.
    GridRect inv = rect;
    inv.right++, inv.bottom++;
    m_Binding.Invalidate(&inv, true);
    return true;
  }
  bool result = false;
  if (CGridCellBase* cell = m_Cells.GetCell(row, col)) {
    cell->SetCellPosition(row, col);
    result = cell->Draw(dc, row, col, rect, true);
    // A scrolling cell's dividers are drawn again over it, on its bottom and right pixels and one
    // pixel beyond, since drawing the cell may cover them. Fixed cells get no dividers here.
    if (!m_Shape.IsCellFixed(row, col)) {
      if (m_nDividers & DIVIDERS_HORZ) dc->DrawLine(rect.left, rect.bottom, rect.right + 1, rect.bottom, m_crLines);
      if (m_nDividers & DIVIDERS_VERT) dc->DrawLine(rect.right, rect.top, rect.right, rect.bottom + 1, m_crLines);
    }
  }
  if (own) m_Binding.ReleaseDC(own);
  return result;
}

// One surface serves every cell of the row. The result is false when any cell was not redrawn, as
// for a cell off the screen.
bool CGridPainter::RedrawRow(int row) {
  IGridDC* dc = m_Binding.AcquireDC(true);
  bool all = true;
  for (int col = 0; col < m_Shape.GetColumnCount(); ++col)
    if (!RedrawCell(row, col, dc)) all = false;
  m_Binding.ReleaseDC(dc);
  return all;
}

// As RedrawRow, down a column.
bool CGridPainter::RedrawColumn(int col) {
  IGridDC* dc = m_Binding.AcquireDC(true);
  bool all = true;
  for (int row = 0; row < m_Shape.GetRowCount(); ++row)
    if (!RedrawCell(row, col, dc)) all = false;
  m_Binding.ReleaseDC(dc);
  return all;
}

// A cell is invalidated only when the window exists, redraw is on, and the cell is valid, on the
// screen and has a rect. Its rect grows by one at the right and bottom.
bool CGridPainter::InvalidateCell(int row, int col) {
  GridRect rect;
  if (!m_Binding.WindowExists() || !m_bRedrawOn || !m_Shape.IsValid(row, col) || !m_Layout.IsCellVisible(row, col) ||
      !m_Layout.GetCellRect(row, col, &rect))
    return false;
  rect.right++, rect.bottom++;
  m_Binding.Invalidate(&rect, true);
  return true;
}

// An area not valid for the grid fails the caller check. Only the part inside the visible scroll
// area is invalidated, as one rectangle.
bool CGridPainter::InvalidateArea(const CCellArea& area) {
  if (!GRID_CHECK(m_Shape.IsValid(area))) return false;
  if (!m_Binding.WindowExists() || !m_bRedrawOn) return false;
  GridRect rect;
  if (!m_Layout.GetAreaRect(area.Intersect(m_Layout.GetVisibleScrollArea()), &rect)) return false;
  rect.right++, rect.bottom++;
  m_Binding.Invalidate(&rect, true);
  return true;
}

void CGridPainter::Refresh() {
  if (m_Binding.WindowExists() && m_bRedrawOn) m_Binding.Invalidate(nullptr, true);
}

void CGridPainter::SetRedraw(bool allow) {
  // m_bRedrawOn is set before Refresh, which does nothing while redraw is off.
  if (allow && !m_bRedrawOn) {
    m_bRedrawOn = true;
    Refresh();
  }
  m_bRedrawOn = allow;
}

// A default cell's colour that still equals the system colour last read takes the new one; a
// colour set to anything else is kept. The last-read colours are replaced only after the
// comparisons, which need the old values.
void CGridPainter::OnSysColorChange() {
  IGridPlatform& p = m_Binding.Platform();
  for (CGridDefaultCell* cell : {m_Cells.GetDefaultCell(false, false), m_Cells.GetDefaultCell(false, true),
                                 m_Cells.GetDefaultCell(true, false), m_Cells.GetDefaultCell(true, true)}) {
    if (cell->GetTextColour() == m_crSysText) cell->SetTextColour(p.SysColour(COLOR_WINDOWTEXT));
    if (cell->GetBackColour() == m_crSysWindow) cell->SetBackColour(p.SysColour(COLOR_WINDOW));
  }
  if (m_crBackground == m_crSysShadow) m_crBackground = p.SysColour(COLOR_BTNSHADOW);
  m_crSysText = p.SysColour(COLOR_WINDOWTEXT);
  m_crSysWindow = p.SysColour(COLOR_WINDOW);
  m_crSysShadow = p.SysColour(COLOR_BTNSHADOW);
}

// ---- Changes of the selection -------------------------------------------------

// One change of the selection shows the wait cursor while it lasts, and
// repaints each cell it touches that is on the screen: drawn at once when
// asked (and the window can), else invalidated.
void CGridPainter::OnSelectionChanging(bool immediate) {
  m_Binding.SetWaitCursor(true);
  m_bSelectionImmediate = immediate;
  m_pSelectionDC = immediate ? m_Binding.AcquireDC(true) : nullptr;
  // Both areas stay empty when there is no window, so OnCellsSelectionChanged then repaints
  // nothing. The surface is held until OnSelectionChanged, so that call has to close every
  // OnSelectionChanging.
  m_VisibleScroll = m_VisibleFixed = CCellArea();
  if (m_Binding.WindowExists()) {
    m_VisibleScroll = m_Layout.GetVisibleScrollArea();
    m_VisibleFixed = m_Layout.GetVisibleFixedArea();
  }
}

// The cells off the screen are passed over by the block, not one by one.
void CGridPainter::OnCellsSelectionChanged(const CCellArea& cells) {
  for (const CCellArea* shown : {&m_VisibleScroll, &m_VisibleFixed}) {
    if (!shown->IsValid()) continue;
    const CCellArea on = cells.Intersect(*shown);
    for (int row = on.GetMinRow(); row <= on.GetMaxRow(); ++row) {
      for (int col = on.GetMinCol(); col <= on.GetMaxCol(); ++col) {
        // A cell in both the fixed and the scroll area is repainted only on the scroll pass.
        if (shown != &m_VisibleScroll && m_VisibleScroll.IsValid() && m_VisibleScroll.Contains(row, col)) continue;
        // Immediate drawing needs the surface taken at the start; if none was got, the cell is
        // invalidated instead.
        if (m_bSelectionImmediate && m_pSelectionDC)
          RedrawCell(row, col, m_pSelectionDC);
        else
          InvalidateCell(row, col);
      }
    }
  }
}

void CGridPainter::OnSelectionChanged() {
  // Clearing the pointer makes a later call release nothing.
  if (m_pSelectionDC) m_Binding.ReleaseDC(m_pSelectionDC);
  m_pSelectionDC = nullptr;
  m_Binding.SetWaitCursor(false);
}

// A change of column redraws the fixed rows of the cell's column; a change of row redraws the
// fixed columns of its row.
void CGridPainter::RedrawFocusHeaders(CCellID cell, bool rowChanged, bool colChanged) {
  if (!m_bHighlightFocusHeaders) return;
  if (colChanged)
    for (int r = 0; r < m_Shape.GetFixedRowCount(); ++r) RedrawCell(r, cell.col);
  if (rowChanged)
    for (int c = 0; c < m_Shape.GetFixedColumnCount(); ++c) RedrawCell(cell.row, c);
}

// The cell losing focus and the one gaining it are both redrawn, with their headers, so the old
// highlight goes and the new one shows. A move within one column leaves the column headers alone.
void CGridPainter::OnFocusChanged(CCellID from, CCellID to) {
  const bool colChanged = from.col != to.col, rowChanged = from.row != to.row;
  if (m_Shape.IsValid(from)) {
    RedrawCell(from.row, from.col);
    RedrawFocusHeaders(from, rowChanged, colChanged);
  }
  if (m_Shape.IsValid(to)) {
    RedrawCell(to.row, to.col);
    RedrawFocusHeaders(to, rowChanged, colChanged);
  }
}
