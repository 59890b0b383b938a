// Drag and drop: dragging the selection out as text, dropping text onto a
// cell, moving a column by its header (a drag inside the grid, on its own
// capture) and moving a virtual-mode row by dropping it on another row.
#include "gridcheck.h"
#include "gridcore.h"

namespace {
int EffectFor(unsigned keys) { return (keys & MK_CONTROL) ? GRID_DROP_COPY : GRID_DROP_MOVE; }
}  // namespace

bool CGridCore::HeaderDragUnderway() const { return m_nDragColumn >= 0 && m_nPointerMode == POINTER_DRAGGING; }

// Rows move only for the grid's own drag, in virtual mode (where a row
// order exists) and from a row pressed in this grid; any other drop pastes.
bool CGridCore::RowDragMode() const {
  return m_bMoveRowsOnDrop && m_bOwnDrag && m_bVirtual && m_nDragRow >= m_nFixedRowCount &&
         m_nDragRow < m_nRowCount;
}

void CGridCore::BeginSelectionDrag() {
  if (!m_bDragDropOn && m_nDragColumn == -1) return;
  const bool header = m_nDragColumn >= 0;
  std::string text;
  if (!header && !CopySelectionText(&text)) return;
  const CCellID named = header ? m_idPressed : GetSelectionBounds().GetTopLeft();
  NotifyParent(named.row, named.col, GRID_DRAG_STARTING);
  m_nPointerMode = POINTER_DRAGGING;
  if (header) return;  // the moves and the release on the capture carry it on
  m_bButtonHeld = false;
  ReleaseCapture();
  StopAutoScroll();
  m_bOwnDrag = true;
  m_bOwnDropMovedRow = false;
  const int effect = m_pHost ? m_pHost->RunDrag(text) : GRID_DROP_NONE;
  m_bOwnDrag = false;
  if (m_idDropTarget != CCellID()) OnDragLeave();
  if (m_nPointerMode == POINTER_DRAGGING) SetPointerMode(POINTER_IDLE, GRID_CURSOR_ARROW);
  if ((effect & GRID_DROP_MOVE) && !m_bOwnDropMovedRow) EmptySelectedCells();
}

void CGridCore::MoveDropHighlight(CCellID cell) {
  if (cell == m_idDropTarget) return;
  OnDragLeave();
  m_idDropTarget = cell;
  if (!IsValid(cell)) return;
  if (!m_bVirtual) SetItemState(cell.row, cell.col, GetItemState(cell.row, cell.col) | CELL_STATE_DROPTARGET);
  RedrawCell(cell);
}

// Entering follows the same rules as moving over the grid.
int CGridCore::OnDragEnter(const std::string* text, unsigned keys, GridPoint point) {
  OnDragLeave();
  return OnDragOver(text, keys, point);
}

int CGridCore::OnDragOver(const std::string* text, unsigned keys, GridPoint point) {
  const bool header = HeaderDragUnderway();
  const CCellID cell = HitTestCell(point, header);
  bool acceptable;
  if (header) {
    acceptable = IsValid(cell) && cell.row < m_nFixedRowCount && cell.col >= m_nFixedColumnCount;
  } else if (RowDragMode()) {
    acceptable = IsValid(cell) && !IsCellFixed(cell.row, cell.col);
  } else {
    acceptable = m_bDragDropOn && IsEditable() && text && IsValid(cell) && IsCellEditable(cell);
  }
  if (!acceptable) {
    OnDragLeave();
    return GRID_DROP_NONE;
  }
  MoveDropHighlight(cell);
  return EffectFor(keys);
}

void CGridCore::OnDragLeave() {
  const CCellID old = m_idDropTarget;
  m_idDropTarget = CCellID();
  if (!IsValid(old)) return;
  if (!m_bVirtual) SetItemState(old.row, old.col, GetItemState(old.row, old.col) & ~CELL_STATE_DROPTARGET);
  RedrawCell(old);
}

bool CGridCore::OnDrop(const std::string* text, int effect, GridPoint point) {
  const bool header = HeaderDragUnderway();
  const bool rowMove = !header && RowDragMode();
  SetPointerMode(POINTER_IDLE, GRID_CURSOR_ARROW);
  OnDragLeave();
  const CCellID cell = HitTestCell(point, header);
  if (header) {
    const int from = m_nDragColumn;
    if (!IsValid(cell) || cell.col == from || cell.row >= m_nFixedRowCount || cell.col < m_nFixedColumnCount ||
        from >= m_nColumnCount)
      return false;
    std::vector<int> order = m_arColumnMap;
    const int moved = order[from];
    order.erase(order.begin() + from);
    order.insert(order.begin() + cell.col, moved);
    SetColumnOrder(order);
    m_nDragColumn = -1;
    InvalidateRect(nullptr, true);
    return true;
  }
  if (rowMove) {
    if (!IsValid(cell) || IsCellFixed(cell.row, cell.col) || !MoveRow(m_nDragRow, cell.row)) return false;
    m_bOwnDropMovedRow = true;
    InvalidateRect(nullptr, true);
    return true;
  }
  if (!m_bDragDropOn || !text || !IsValid(cell) || !IsCellEditable(cell)) return false;
  return PasteTextAt(cell, *text, false);
}

// The moved row comes directly below the drop row, in both directions.
bool CGridCore::MoveRow(int from, int to) {
  if (!m_bVirtual || static_cast<int>(m_arRowMap.size()) != m_nRowCount) return false;
  if (!GRID_CHECK(from >= m_nFixedRowCount && from < m_nRowCount && to >= m_nFixedRowCount - 1 && to < m_nRowCount))
    return false;
  if (from == to) return true;
  const int entry = m_arRowMap[from];
  m_arRowMap.erase(m_arRowMap.begin() + from);
  m_arRowMap.insert(m_arRowMap.begin() + (from > to ? to + 1 : to), entry);
  return true;
}
