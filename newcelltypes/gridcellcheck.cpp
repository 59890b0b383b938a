/*
 * Draws a standard cell with a check box at its top left and moves the text past it. Draw records
 * the cell rectangle, and box placement, click hit tests and repaints all read it. A cell never
 * drawn therefore has an empty rectangle, and SetChecked does not repaint it.
 */
#include "gridcellcheck.h"

#include <algorithm>

#include "gridcore.h"

IMPLEMENT_GRID_CELL(CGridCellCheck, CGridCell)

CGridCellCheck::CGridCellCheck() = default;

// Read at each use: the toolkit's theme may change it.
int CGridCellCheck::BoxSide() const {
  CGridCore* grid = GetOwnerGrid();
  return (grid ? grid->Platform() : HeadlessGridPlatform()).SysMetric(SM_CXCHECKBOX);
}

void CGridCellCheck::InvalidateLastRect() {
  CGridCore* grid = GetOwnerGrid();
  IGridHost* host = grid ? grid->GetHost() : nullptr;
  if (!host || !host->WindowExists()) return;
  // m_rcCell is inclusive, so the invalidated rectangle takes right and bottom one further.
  const GridRect r{m_rcCell.left, m_rcCell.top, m_rcCell.right + 1, m_rcCell.bottom + 1};
  host->Invalidate(&r, true);
}

bool CGridCellCheck::SetChecked(bool checked) {
  const bool old = m_bChecked;
  m_bChecked = checked;
  if (!m_rcCell.IsEmpty()) InvalidateLastRect();
  return old;
}

GridRect CGridCellCheck::GetBoxRect() const {
  const int s = BoxSide(), m = static_cast<int>(GetMargin());
  GridRect box{m_rcCell.left + m, m_rcCell.top + m, 0, 0};
  // A cell shorter than the box plus both margins centres the box: height 15, side 13 and margin 2
  // put it 1 below the top.
  if (m_rcCell.Height() < s + 2 * m) box.top = m_rcCell.top + (m_rcCell.Height() - s) / 2;
  box.right = box.left + s;
  box.bottom = box.top + s;
  return box;
}

bool CGridCellCheck::Draw(IGridDC* dc, int row, int col, GridRect rect, bool eraseBackground) {
  m_rcCell = rect;
  const bool drawn = CGridCell::Draw(dc, row, col, rect, eraseBackground);
  // A cell too small to draw gets no box spilling over its neighbours.
  if (drawn) dc->DrawCheckBox(GetBoxRect(), m_bChecked);
  return drawn;
}

bool CGridCellCheck::GetTextArea(GridRect* rect) {
  if (!CGridCell::GetTextArea(rect)) return false;
  // The text starts after the box and a margin on each side, never past the right edge.
  rect->left = std::min(rect->left + BoxSide() + 2 * static_cast<int>(GetMargin()), rect->right);
  return true;
}

GridSize CGridCellCheck::GetContentSize(IGridDC* dc) {
  GridSize size = CGridCell::GetContentSize(dc);
  const int box = BoxSide() + 2 * static_cast<int>(GetMargin());
  size.cx += box;
  size.cy = std::max(size.cy, box);
  return size;
}

void CGridCellCheck::OnCellClick(GridPoint point) {
  CGridCore* grid = GetOwnerGrid();
  if (!grid) return;
  // The point comes relative to the cell; hit testing needs grid client coordinates.
  const GridPoint p{point.x + m_rcCell.left, point.y + m_rcCell.top};
  if (!grid->IsCellEditable(grid->HitTestCell(p, true))) return;
  if (!GetBoxRect().Contains(p.x, p.y)) return;
  m_bChecked = !m_bChecked;
  InvalidateLastRect();
}
