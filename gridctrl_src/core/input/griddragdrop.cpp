/*
 * Sends each drag event to one of three behaviours, chosen per event: a header drag reorders
 * columns, a row drag in virtual mode moves a row, and anything else pastes text into an editable
 * cell. BeginSelectionDrag starts the outgoing drag and hands it to the host's RunDrag. m_bOwnDrag
 * is true only during that call, so RowDragMode counts a drop as the grid's own only then. The
 * drop target is kept in m_idDropTarget, and its state bit is written only through ShowDropTarget.
 */
#include "griddragdrop.h"

namespace {
// Holding Ctrl asks for a copy; anything else is a move.
int EffectFor(unsigned keys) { return (keys & MK_CONTROL) ? GRID_DROP_COPY : GRID_DROP_MOVE; }
}  // namespace

CGridDragDrop::CGridDragDrop(const CGridBinding& binding, const IGridShape& shape, const IGridCells& cells,
                             IGridStructure& structure, IGridCellStates& states, IGridLayout& layout,
                             const IGridSelection& selection, const IGridEditState& editing, IGridRepaint& repaint,
                             CGridPress& press, Hooks& hooks)
    : m_Binding(binding),
      m_Shape(shape),
      m_Cells(cells),
      m_Structure(structure),
      m_States(states),
      m_Layout(layout),
      m_Selection(selection),
      m_Editing(editing),
      m_Repaint(repaint),
      m_Press(press),
      m_Hooks(hooks) {}

// Rows move only for the grid's own drag, in virtual mode (where a row
// order exists) and from a row pressed in this grid; any other drop pastes.
bool CGridDragDrop::RowDragMode() const {
  const int dragRow = m_Press.GetDragRow();
  return m_bMoveRowsOnDrop && m_bOwnDrag && m_Cells.GetVirtualMode() && dragRow >= m_Shape.GetFixedRowCount() &&
         dragRow < m_Shape.GetRowCount();
}

void CGridDragDrop::BeginSelectionDrag() {
  const int dragColumn = m_Press.GetDragColumn();
  // With drag and drop off, only a header drag (a column recorded by the press) still goes on.
  if (!m_bDragDropOn && dragColumn == -1) return;
  const bool header = dragColumn >= 0;
  std::string text;
  // A selection drag needs its text; if copying fails it stops before the parent is told anything.
  if (!header && !m_Hooks.CopySelectionText(&text)) return;
  const CCellID named = header ? m_Press.GetPressedCell() : m_Selection.GetSelectionBounds().GetTopLeft();
  m_Binding.NotifyParent(named.row, named.col, GRID_DRAG_STARTING);
  m_Press.SetMode(POINTER_DRAGGING);
  // A header drag never reaches RunDrag.
  if (header) return;  // the moves and the release on the capture carry it on
  m_Press.HandOverToDrag();
  m_bOwnDrag = true;
  m_bOwnDropMovedRow = false;
  IGridHost* host = m_Binding.Host();
  // Without a host the effect is none, so nothing is emptied afterwards.
  const int effect = host ? host->RunDrag(text) : GRID_DROP_NONE;
  m_bOwnDrag = false;
  // Clears any highlight the drag left behind.
  if (m_idDropTarget != CCellID()) m_Hooks.OnDragLeave();
  if (m_Press.GetMode() == POINTER_DRAGGING) m_Press.SetMode(POINTER_IDLE, GRID_CURSOR_ARROW);
  // A move that landed elsewhere empties the source cells. A row move inside the grid has already
  // moved the data, so it is excluded.
  if ((effect & GRID_DROP_MOVE) && !m_bOwnDropMovedRow) m_Hooks.EmptySelectedCells();
}

void CGridDragDrop::MoveDropHighlight(CCellID cell) {
  // Re-entering the same cell writes and redraws nothing.
  if (cell == m_idDropTarget) return;
  m_Hooks.OnDragLeave();
  m_idDropTarget = cell;
  ShowDropTarget(cell, true);
}

void CGridDragDrop::ShowDropTarget(CCellID cell, bool on) {
  // Cells outside the grid are skipped, so the bit is written only on a real cell.
  if (!m_Shape.IsValid(cell)) return;
  m_States.WriteStateBits(cell.row, cell.col, CELL_STATE_DROPTARGET, on ? CELL_STATE_DROPTARGET : 0);
  m_Repaint.RedrawCell(cell.row, cell.col);
}

void CGridDragDrop::CellReplaced(int row, int col) {
  // A new cell object does not carry the old object's drop target bit, so the bit is written
  // again.
  if (CCellID(row, col) == m_idDropTarget) ShowDropTarget(m_idDropTarget, true);
}

// Entering follows the same rules as moving over the grid.
int CGridDragDrop::OnDragEnter(const std::string* text, unsigned keys, GridPoint point) {
  m_Hooks.OnDragLeave();
  return m_Hooks.OnDragOver(text, keys, point);
}

int CGridDragDrop::OnDragOver(const std::string* text, unsigned keys, GridPoint point) {
  const bool header = m_Press.HeaderDragUnderway();
  // During a header drag the point is hit-tested the same way the header press was.
  const CCellID cell = m_Layout.HitTestCell(point, header);
  bool acceptable;
  if (header) {
    // A column can only be dropped on a fixed-row cell that lies outside the fixed columns.
    acceptable = m_Shape.IsValid(cell) && cell.row < m_Shape.GetFixedRowCount() &&
                 cell.col >= m_Shape.GetFixedColumnCount();
  } else if (RowDragMode()) {
    acceptable = m_Shape.IsValid(cell) && !m_Shape.IsCellFixed(cell.row, cell.col);
  } else {
    // Pasting needs drag and drop on, an editable grid and cell, and text offered by the data.
    acceptable = m_bDragDropOn && m_Editing.IsEditable() && text && m_Shape.IsValid(cell) &&
                 m_Editing.IsCellEditable(cell);
  }
  if (!acceptable) {
    m_Hooks.OnDragLeave();
    return GRID_DROP_NONE;
  }
  MoveDropHighlight(cell);
  return EffectFor(keys);
}

void CGridDragDrop::OnDragLeave() {
  // The target is emptied before its old cell is cleared, so it never still names that cell.
  const CCellID old = m_idDropTarget;
  m_idDropTarget = CCellID();
  ShowDropTarget(old, false);
}

bool CGridDragDrop::OnDrop(const std::string* text, int effect, GridPoint point) {
  const bool header = m_Press.HeaderDragUnderway();
  // Both modes are read before the press goes idle.
  const bool rowMove = !header && RowDragMode();
  m_Press.SetMode(POINTER_IDLE, GRID_CURSOR_ARROW);
  m_Hooks.OnDragLeave();
  const CCellID cell = m_Layout.HitTestCell(point, header);
  if (header) {
    const int from = m_Press.GetDragColumn();
    if (!m_Shape.IsValid(cell) || cell.col == from || cell.row >= m_Shape.GetFixedRowCount() ||
        cell.col < m_Shape.GetFixedColumnCount() || from >= m_Shape.GetColumnCount())
      return false;
    // Example: order [0,1,2,3], from 1, dropped on column 3. moved is 1, the erase leaves [0,2,3],
    // and the insert gives [0,2,3,1], so the moved column ends at the drop position.
    std::vector<int> order = m_Cells.GetColumnOrder();
    const int moved = order[static_cast<size_t>(from)];
    order.erase(order.begin() + from);
    order.insert(order.begin() + cell.col, moved);
    m_Structure.SetColumnOrder(order);
    m_Press.SetDragColumn(-1);
    m_Binding.Invalidate(nullptr, true);
    return true;
  }
  if (rowMove) {
    if (!m_Shape.IsValid(cell) || m_Shape.IsCellFixed(cell.row, cell.col) ||
        !m_Structure.MoveRow(m_Press.GetDragRow(), cell.row))
      return false;
    // BeginSelectionDrag reads this flag after RunDrag and leaves the selection as it is.
    m_bOwnDropMovedRow = true;
    m_Binding.Invalidate(nullptr, true);
    return true;
  }
  if (!m_bDragDropOn || !text || !m_Shape.IsValid(cell) || !m_Editing.IsCellEditable(cell)) return false;
  return m_Hooks.PasteTextAt(cell, *text, false);
}
