// Drag and drop: dragging the selection out as text, dropping text onto a
// cell, moving a column by its header (a drag inside the grid, on its own
// capture) and moving a virtual-mode row by dropping it on another row.
#include "gridinput.h"

#include "gridcheck.h"
#include "gridcore.h"

namespace {
int EffectFor(unsigned keys) { return (keys & MK_CONTROL) ? GRID_DROP_COPY : GRID_DROP_MOVE; }
}  // namespace

bool CGridInput::HeaderDragUnderway() const { return m_nDragColumn >= 0 && m_nPointerMode == POINTER_DRAGGING; }

// Rows move only for the grid's own drag, in virtual mode (where a row
// order exists) and from a row pressed in this grid; any other drop pastes.
bool CGridInput::RowDragMode() const {
  return m_bMoveRowsOnDrop && m_bOwnDrag && m_Grid.GetVirtualMode() && m_nDragRow >= m_Grid.GetFixedRowCount() &&
         m_nDragRow < m_Grid.GetRowCount();
}

void CGridInput::BeginSelectionDrag() {
  if (!m_bDragDropOn && m_nDragColumn == -1) return;
  const bool header = m_nDragColumn >= 0;
  std::string text;
  if (!header && !m_Grid.CopySelectionText(&text)) return;
  const CCellID named = header ? m_idPressed : m_Grid.GetSelectionBounds().GetTopLeft();
  m_Grid.NotifyParent(named.row, named.col, GRID_DRAG_STARTING);
  m_nPointerMode = POINTER_DRAGGING;
  if (header) return;  // the moves and the release on the capture carry it on
  m_bButtonHeld = false;
  ReleaseCapture();
  StopAutoScroll();
  m_bOwnDrag = true;
  m_bOwnDropMovedRow = false;
  const int effect = m_Grid.GetHost() ? m_Grid.GetHost()->RunDrag(text) : GRID_DROP_NONE;
  m_bOwnDrag = false;
  if (m_idDropTarget != CCellID()) m_Grid.OnDragLeave();
  if (m_nPointerMode == POINTER_DRAGGING) SetPointerMode(POINTER_IDLE, GRID_CURSOR_ARROW);
  if ((effect & GRID_DROP_MOVE) && !m_bOwnDropMovedRow) m_Grid.EmptySelectedCells();
}

void CGridInput::MoveDropHighlight(CCellID cell) {
  if (cell == m_idDropTarget) return;
  m_Grid.OnDragLeave();
  m_idDropTarget = cell;
  if (!m_Grid.IsValid(cell)) return;
  if (!m_Grid.GetVirtualMode()) m_Grid.SetItemState(cell.row, cell.col, m_Grid.GetItemState(cell.row, cell.col) | CELL_STATE_DROPTARGET);
  m_Grid.RedrawCell(cell);
}

// Entering follows the same rules as moving over the grid.
int CGridInput::OnDragEnter(const std::string* text, unsigned keys, GridPoint point) {
  m_Grid.OnDragLeave();
  return m_Grid.OnDragOver(text, keys, point);
}

int CGridInput::OnDragOver(const std::string* text, unsigned keys, GridPoint point) {
  const bool header = HeaderDragUnderway();
  const CCellID cell = m_Grid.HitTestCell(point, header);
  bool acceptable;
  if (header) {
    acceptable = m_Grid.IsValid(cell) && cell.row < m_Grid.GetFixedRowCount() && cell.col >= m_Grid.GetFixedColumnCount();
  } else if (RowDragMode()) {
    acceptable = m_Grid.IsValid(cell) && !m_Grid.IsCellFixed(cell.row, cell.col);
  } else {
    acceptable = m_bDragDropOn && m_Grid.IsEditable() && text && m_Grid.IsValid(cell) && m_Grid.IsCellEditable(cell);
  }
  if (!acceptable) {
    m_Grid.OnDragLeave();
    return GRID_DROP_NONE;
  }
  MoveDropHighlight(cell);
  return EffectFor(keys);
}

void CGridInput::OnDragLeave() {
  const CCellID old = m_idDropTarget;
  m_idDropTarget = CCellID();
  if (!m_Grid.IsValid(old)) return;
  if (!m_Grid.GetVirtualMode()) m_Grid.SetItemState(old.row, old.col, m_Grid.GetItemState(old.row, old.col) & ~CELL_STATE_DROPTARGET);
  m_Grid.RedrawCell(old);
}

bool CGridInput::OnDrop(const std::string* text, int effect, GridPoint point) {
  const bool header = HeaderDragUnderway();
  const bool rowMove = !header && RowDragMode();
  SetPointerMode(POINTER_IDLE, GRID_CURSOR_ARROW);
  m_Grid.OnDragLeave();
  const CCellID cell = m_Grid.HitTestCell(point, header);
  if (header) {
    const int from = m_nDragColumn;
    if (!m_Grid.IsValid(cell) || cell.col == from || cell.row >= m_Grid.GetFixedRowCount() || cell.col < m_Grid.GetFixedColumnCount() ||
        from >= m_Grid.GetColumnCount())
      return false;
    std::vector<int> order = m_Grid.GetColumnOrder();
    const int moved = order[from];
    order.erase(order.begin() + from);
    order.insert(order.begin() + cell.col, moved);
    m_Grid.SetColumnOrder(order);
    m_nDragColumn = -1;
    m_Grid.InvalidateRect(nullptr, true);
    return true;
  }
  if (rowMove) {
    if (!m_Grid.IsValid(cell) || m_Grid.IsCellFixed(cell.row, cell.col) || !m_Grid.MoveRow(m_nDragRow, cell.row)) return false;
    m_bOwnDropMovedRow = true;
    m_Grid.InvalidateRect(nullptr, true);
    return true;
  }
  if (!m_bDragDropOn || !text || !m_Grid.IsValid(cell) || !m_Grid.IsCellEditable(cell)) return false;
  return m_Grid.PasteTextAt(cell, *text, false);
}

