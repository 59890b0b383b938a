// The left and right button, pointer moves, the auto-scroll timer and the
// cursor: selection by dragging, border resizing, click-to-edit.
#include "gridinput.h"

#include <algorithm>
#include <cstdlib>

#include "gridcheck.h"
#include "gridcore.h"

// ---- Selection by mode ----------------------------------------------------

void CGridInput::SelectByMode(CCellID cell) {
  // Turns the current pointer mode into the matching selection call on the grid. Modes that are
  // not selection modes leave the selection as it is, and nothing happens at all while selection
  // is disabled.
  if (!m_Grid.IsSelectionEnabled()) return;
  switch (m_nPointerMode) {
    case POINTER_SELECT_ALL: m_Grid.SelectAllScrollCells(); break;
    case POINTER_SELECT_COLUMNS: m_Grid.SelectColumnBlock(cell, false, true); break;
    case POINTER_SELECT_ROWS: m_Grid.SelectRowBlock(cell, false, true); break;
    case POINTER_SELECT_CELLS: m_Grid.SelectCellBlock(cell, false, true); break;
    default: break;
  }
}

// ---- Helpers ----------------------------------------------------------------

void CGridInput::Capture() {
  // The flag makes a second Capture a no-op until ReleaseCapture or OnCaptureChanged clears it;
  // without a host nothing is captured and the flag stays false.
  if (m_bCaptured || !m_Grid.GetHost()) return;
  m_Grid.GetHost()->CapturePointer();
  m_bCaptured = true;
}

// Released once: a window system complains about a second release.
void CGridInput::ReleaseCapture() {
  if (!m_bCaptured) return;
  // The flag is cleared before the host call, so if the release raises OnCaptureChanged at once,
  // its EndPress finds no capture held and does not release again.
  m_bCaptured = false;
  if (m_Grid.GetHost()) m_Grid.GetHost()->ReleasePointer();
}

void CGridInput::StopAutoScroll() {
  // Zero means no timer. Clearing the field even without a host lets OnCaptureChanged see that no
  // auto-scroll is running.
  if (m_nAutoScrollTimer && m_Grid.GetHost()) m_Grid.GetHost()->StopTimer(m_nAutoScrollTimer);
  m_nAutoScrollTimer = 0;
}

void CGridInput::SetPointerMode(int mode, int cursor) {
  m_nPointerMode = mode;
  if (m_Grid.GetHost()) m_Grid.GetHost()->SetPointerCursor(cursor);
}

int CGridInput::BorderModeAt(GridPoint pt) {
  // Column borders are tested first, so a point on both a column border and a row border counts as
  // a column border.
  if (m_bColumnsSizable && m_Grid.IsOnColumnBorder(pt)) return POINTER_OVER_COLUMN_BORDER;
  if (m_bRowsSizable && m_Grid.IsOnRowBorder(pt)) return POINTER_OVER_ROW_BORDER;
  return POINTER_IDLE;
}

bool CGridInput::InCellText(CCellID id, GridPoint pt) {
  // The text area starts as the whole cell rectangle and the cell narrows it; the point counts
  // only inside that area, edges included.
  CGridCellBase* cell = m_Grid.IsValid(id) ? m_Grid.GetCell(id.row, id.col) : nullptr;
  GridRect rect;
  if (!cell || !m_Grid.GetCellRect(id, &rect)) return false;
  GridRect text = rect;
  if (!cell->GetTextArea(&text)) return false;
  return pt.x >= text.left && pt.x <= text.right && pt.y >= text.top && pt.y <= text.bottom;
}

// The line is drawn by the paint handler from the grid's state (a toolkit
// may not draw outside its paint), so moving it means invalidating.
bool CGridInput::GetSizingLine(GridRect* r) const {
  const GridRect client = m_Grid.GetHost() ? m_Grid.GetHost()->ClientRect() : GridRect{};
  // The line is 2 units thick at the last pointer position and spans the client height. For
  // example, x 120 with client bottom 300 gives {120, 0, 122, 300}; without a host the client rect
  // is empty, so the line has zero length.
  if (m_nPointerMode == POINTER_SIZING_COLUMN) {
    *r = GridRect{m_ptLastMouse.x, 0, m_ptLastMouse.x + 2, client.bottom};
    return true;
  }
  if (m_nPointerMode == POINTER_SIZING_ROW) {
    *r = GridRect{0, m_ptLastMouse.y, client.right, m_ptLastMouse.y + 2};
    return true;
  }
  return false;
}

void CGridInput::InvalidateSizingLine() {
  GridRect line;
  // Callers invalidate once before and once after moving m_ptLastMouse, so both the old and the
  // new line positions get repainted.
  if (GetSizingLine(&line)) m_Grid.InvalidateRect(&line, false);
}

GridPoint CGridInput::ClampToSizingRange(GridPoint pt) const {
  // Keeps the sizing line inside the range BeginSizing set. With min 80 and max 480, an x of 30
  // becomes 80, so a drag can never give a negative size. Other modes pass the point through
  // unchanged.
  if (m_nPointerMode == POINTER_SIZING_COLUMN) pt.x = std::max(m_nSizingMin, std::min(pt.x, m_nSizingMax));
  if (m_nPointerMode == POINTER_SIZING_ROW) pt.y = std::max(m_nSizingMin, std::min(pt.y, m_nSizingMax));
  return pt;
}

// Ends whatever the press began: line, capture, timer, mode.
void CGridInput::EndPress() {
  // The line is invalidated while the mode is still a sizing mode: once SetPointerMode makes it
  // idle, GetSizingLine returns nothing and the old line would stay on screen.
  InvalidateSizingLine();
  ReleaseCapture();
  StopAutoScroll();
  m_bButtonHeld = false;
  m_nSizingIndex = -1;
  SetPointerMode(POINTER_IDLE, GRID_CURSOR_ARROW);
}

// A border press: choose the column (row) to resize. The border at the
// left (top) of a cell belongs to the one before it.
bool CGridInput::BeginSizing(bool columns, GridPoint pt) {
  // The lambdas let one body serve both columns and rows. Corners are read along the pressed
  // cell's row (or column).
  const int grip = m_Grid.GetBorderGrip();
  const int count = columns ? m_Grid.GetColumnCount() : m_Grid.GetRowCount();
  auto size = [&](int i) { return columns ? m_Grid.GetColumnWidth(i) : m_Grid.GetRowHeight(i); };
  auto corner = [&](int i, GridPoint* p) {
    return columns ? m_Grid.GetCellCorner(m_idPressed.row, i, p) : m_Grid.GetCellCorner(i, m_idPressed.col, p);
  };
  const int at = columns ? pt.x : pt.y;
  int index = columns ? m_idPressed.col : m_idPressed.row;
  GridRect vis;
  m_Grid.GetVisibleScrollArea(&vis);
  const int visEdge = columns ? vis.right : vis.bottom;
  bool lastNarrow = false;
  // A last column (row) narrower than the grip is hard to hit on its own. A press within the grip
  // of the visible edge therefore sizes that last one directly.
  if (count > 0 && size(count - 1) < grip && std::abs(at - visEdge) < grip) {
    index = count - 1;
    lastNarrow = true;
  }
  GridPoint start;
  if (!corner(index, &start)) return false;
  // farBorder means the press lies at least one grip past the cell's start, so it is on the cell's
  // own far border. For example, with start 100 and grip 3, x 101 is the near border and sizes
  // index-1, while x 150 sizes index.
  const bool farBorder = at - (columns ? start.x : start.y) >= grip;
  int target = (farBorder || lastNarrow) ? index : index - 1;
  const bool resizeHidden = columns ? m_bResizeHiddenColumns : m_bResizeHiddenRows;
  // Unless hidden ones may be resized, a border is handed back to the nearest earlier column (row)
  // of nonzero size. The far border of the last one is exempt from this. If none remains, target
  // becomes -1 and the press fails.
  if (!resizeHidden && !(farBorder && index == count - 1)) {
    while (target >= 0 && size(target) <= 0) --target;
  }
  // The corner is re-read when the target moved, so that origin is the target's own start.
  if (target < 0 || (target != index && !corner(target, &start))) return false;
  const GridRect client = m_Grid.ClientRect();
  const int origin = columns ? start.x : start.y;
  // The line may travel from the target's start over one client extent less the fixed band. For
  // example, start 100, client width 600 and fixed width 50 give the range 100..650. std::max
  // keeps the range at least 1 when the fixed part fills the window.
  const int room = columns ? client.Width() - m_Grid.GetFixedColumnWidth() : client.Height() - m_Grid.GetFixedRowHeight();
  m_nSizingIndex = target;
  m_nSizingMin = origin;
  m_nSizingMax = origin + std::max(room, 1);
  SetPointerMode(columns ? POINTER_SIZING_COLUMN : POINTER_SIZING_ROW,
                 columns ? GRID_CURSOR_SIZE_WE : GRID_CURSOR_SIZE_NS);
  m_ptLastMouse = ClampToSizingRange(pt);
  InvalidateSizingLine();
  return true;
}

void CGridInput::FinishSizing(GridPoint pt) {
  const bool columns = m_nPointerMode == POINTER_SIZING_COLUMN;
  InvalidateSizingLine();
  pt = ClampToSizingRange(pt);
  // A release at the press point, one at exactly (0,0), or one with no chosen index leaves the
  // size untouched.
  if ((pt.x == m_ptClickDown.x && pt.y == m_ptClickDown.y) || (pt.x == 0 && pt.y == 0) || m_nSizingIndex < 0) return;
  GridPoint start;
  const bool placed = columns ? m_Grid.GetCellCorner(m_idPressed.row, m_nSizingIndex, &start)
                              : m_Grid.GetCellCorner(m_nSizingIndex, m_idPressed.col, &start);
  if (!placed) return;
  const bool canHide = columns ? m_bColumnsCanHide : m_bRowsCanHide;
  // The new size is the distance from the target's start to the clamped pointer: start 100 and x
  // 160 give 60. It can be 0 only when hiding is allowed; otherwise it is at least 1.
  const int size = std::max(canHide ? 0 : 1, columns ? pt.x - start.x : pt.y - start.y);
  if (columns)
    m_Grid.SetColumnWidth(m_nSizingIndex, size);
  else
    m_Grid.SetRowHeight(m_nSizingIndex, size);
  // The bars follow the new total size, and the whole window repaints because everything after the
  // target has shifted.
  m_Grid.RecalcScrollBars();
  m_Grid.InvalidateRect(nullptr, true);
}

// ---- Left button ------------------------------------------------------------

void CGridInput::OnLButtonDown(unsigned flags, GridPoint pt) {
  DismissTitleTip();
  if (m_Grid.GetHost()) m_Grid.GetHost()->SetKeyboardFocus();
  m_nDragColumn = -1;
  m_bButtonHeld = true;
  m_ptClickDown = pt;
  // A press outside every cell still leaves m_bButtonHeld set. OnLButtonUp then ends it in its
  // default branch without a click.
  m_idPressed = m_Grid.HitTestCell(pt, true);
  if (!m_Grid.IsValid(m_idPressed)) return;
  m_nDragRow = m_idPressed.row;

  // Shift keeps the existing anchor so that the selection extends from it. If there is none yet,
  // the focus cell becomes the anchor.
  if (!(flags & MK_SHIFT))
    m_Grid.SetAnchor(m_idPressed);
  else if (!m_Grid.IsValid(m_Grid.GetAnchor()))
    m_Grid.SetAnchor(m_Grid.GetFocusCell());

  m_Grid.StopEditing();
  if (CGridCellBase* cell = m_Grid.GetCell(m_idPressed.row, m_idPressed.col))
    cell->OnCellPress(m_Grid.GetPointInCell(m_idPressed.row, m_idPressed.col, pt));

  const bool ctrl = flags & MK_CONTROL;
  // A plain press on the text of the focused, editable cell only marks a pending edit, which
  // OnLButtonUp turns into an edit. It returns before Capture, and a move past the drag threshold
  // turns it into a drag instead.
  if (m_idPressed == m_Grid.GetFocusCell() && !ctrl && InCellText(m_idPressed, pt) && m_Grid.IsCellEditable(m_idPressed)) {
    m_nPointerMode = POINTER_PENDING_EDIT;
    return;
  }
  const bool fixed = m_Grid.IsCellFixed(m_idPressed.row, m_idPressed.col);
  if (m_Grid.IsCellSelected(m_idPressed)) {
    m_Grid.SetFocusCell(m_idPressed);
    // Ctrl on an already selected cell goes to the row or cell block selection and returns before
    // capture. Without Ctrl, and with drag and drop on, the press may later become a drag.
    if (ctrl) {
      if (m_Grid.GetWholeRowMode())
        m_Grid.SelectRowBlock(m_idPressed, true, false);
      else
        m_Grid.SelectCellBlock(m_idPressed, true, false);
      return;
    }
    if (m_bDragDropOn) m_nPointerMode = POINTER_PENDING_DRAG;
  } else if (m_nPointerMode != POINTER_OVER_COLUMN_BORDER && m_nPointerMode != POINTER_OVER_ROW_BORDER) {
    // A press on an unselected cell moves the focus there, but a fixed cell clears the focus. A
    // press while over a border keeps the focus as it is.
    m_Grid.SetFocusCell(fixed ? CCellID() : m_idPressed);
  }

  Capture();
  // The border mode is normally set by OnMouseMove; this picks it up for a press that arrives with
  // no move before it.
  if (m_nPointerMode == POINTER_IDLE) {
    const int border = BorderModeAt(pt);
    if (border != POINTER_IDLE)
      SetPointerMode(border, border == POINTER_OVER_COLUMN_BORDER ? GRID_CURSOR_SIZE_WE : GRID_CURSOR_SIZE_NS);
  }

  if (m_nPointerMode == POINTER_OVER_COLUMN_BORDER || m_nPointerMode == POINTER_OVER_ROW_BORDER) {
    // A border press with no column or row to size is ended at once, which also releases the
    // capture just taken.
    if (!BeginSizing(m_nPointerMode == POINTER_OVER_COLUMN_BORDER, pt)) EndPress();
    return;
  }
  if (m_nPointerMode != POINTER_PENDING_DRAG) {
    m_Grid.NotifyParent(m_idPressed.row, m_idPressed.col, GRID_SEL_CHANGING);
    m_Grid.Selection().KeepSelection(ctrl);
    // In a fixed header row the press may sort and select columns. With movable columns, a press
    // on a scrolling header cell instead clears the selection and waits to become a column drag.
    if (m_idPressed.row < m_Grid.GetFixedRowCount()) {
      m_Grid.PressInFixedRow(m_idPressed);
      if (m_bColumnsMovable && m_idPressed.col >= m_Grid.GetFixedColumnCount()) {
        m_Grid.ClearSelection();
        m_nPointerMode = POINTER_PENDING_DRAG;
        m_nDragColumn = m_idPressed.col;
      }
    } else if (m_idPressed.col < m_Grid.GetFixedColumnCount()) {
      m_Grid.PressInFixedColumn(m_idPressed);
    } else {
      m_nPointerMode = m_Grid.GetWholeRowMode() ? POINTER_SELECT_ROWS : POINTER_SELECT_CELLS;
      SelectByMode(m_idPressed);
      StopAutoScroll();
      // The old timer is stopped first so only one runs. If the host cannot start a timer the
      // field stays 0, and StopAutoScroll will not try to stop it.
      if (m_Grid.GetHost() && m_Grid.GetHost()->StartTimer(GRID_AUTOSCROLL_TIMER, m_nAutoScrollInterval))
        m_nAutoScrollTimer = GRID_AUTOSCROLL_TIMER;
    }
  }
  m_ptLastMouse = pt;
}

void CGridInput::PressInFixedColumn(CCellID cell) {
  if (!m_Grid.IsValid(cell) || !m_Grid.GetHeaderColumnSelects()) return;
  // A cell that is in both the fixed rows and the fixed columns (the corner) selects everything;
  // other fixed-column cells select rows.
  m_nPointerMode = cell.row < m_Grid.GetFixedRowCount() ? POINTER_SELECT_ALL : POINTER_SELECT_ROWS;
  SelectByMode(cell);
}

void CGridInput::PressInFixedRow(CCellID cell) {
  if (!m_Grid.IsValid(cell)) return;
  if (m_bSortOnHeaderClick) {
    if (m_Grid.GetHost()) m_Grid.GetHost()->SetWaitCursor(true);
    // SortItems gets false only for a click on the current sort column while it sorts ascending.
    // For example, a second click on column 2 after an ascending sort passes false, and any other
    // click passes true.
    const bool descending = cell.col == m_Grid.GetSortColumn() && m_Grid.GetSortAscending();
    m_Grid.SortItems(cell.col, !descending);
    if (m_Grid.GetHost()) m_Grid.GetHost()->SetWaitCursor(false);
    m_Grid.InvalidateRect(nullptr, true);
  }
  if (m_Grid.GetHeaderRowSelects()) {
    m_nPointerMode = cell.col < m_Grid.GetFixedColumnCount() ? POINTER_SELECT_ALL : POINTER_SELECT_COLUMNS;
    SelectByMode(cell);
  }
}

void CGridInput::OnMouseMove(unsigned flags, GridPoint pt) {
  // A click-to-edit press has no capture: its release may have happened
  // outside the window.
  if (m_nPointerMode == POINTER_PENDING_EDIT && !(flags & MK_LBUTTON)) {
    m_nPointerMode = POINTER_IDLE;
    m_bButtonHeld = false;
  }
  const bool sizing = m_nPointerMode == POINTER_SIZING_COLUMN || m_nPointerMode == POINTER_SIZING_ROW;
  // While sizing, the point is clamped and may lie outside the window, and a drag also keeps going
  // outside. Every other mode ignores moves outside the client area.
  if (sizing) pt = ClampToSizingRange(pt);
  const GridRect client = m_Grid.ClientRect();
  if (!sizing && m_nPointerMode != POINTER_DRAGGING && !client.Contains(pt.x, pt.y)) return;

  if (HeaderDragUnderway()) {
    // A header column drag is fed to the grid's drag-over handling with no data object, as if it
    // were an external drag.
    m_Grid.OnDragOver(nullptr, flags, pt);
    m_ptLastMouse = pt;
    return;
  }
  // With no press under way, or while idle or over a border, a move only tracks hovering: the mode
  // and cursor follow the border under the pointer, the hovered cell is told, and the title tip
  // updates.
  if (!m_bButtonHeld || m_nPointerMode == POINTER_IDLE || m_nPointerMode == POINTER_OVER_COLUMN_BORDER ||
      m_nPointerMode == POINTER_OVER_ROW_BORDER) {
    const int border = BorderModeAt(pt);
    if (border != m_nPointerMode) {
      SetPointerMode(border, border == POINTER_OVER_COLUMN_BORDER ? GRID_CURSOR_SIZE_WE
                             : border == POINTER_OVER_ROW_BORDER  ? GRID_CURSOR_SIZE_NS
                                                                  : GRID_CURSOR_ARROW);
    }
    // In virtual mode cells hear about hovering only when tips are on.
    if (m_nPointerMode == POINTER_IDLE && (!m_Grid.GetVirtualMode() || m_bTipsOn)) {
      const CCellID id = m_Grid.HitTestCell(pt, true);
      if (m_Grid.IsValid(id))
        if (CGridCellBase* cell = m_Grid.GetCell(id.row, id.col)) cell->OnCellHover();
    }
    UpdateTitleTip(pt);
    m_ptLastMouse = pt;
    return;
  }
  // A press outside any cell, or flags that no longer show the left button, only record the point.
  if (!m_Grid.IsValid(m_idPressed) || !(flags & MK_LBUTTON)) {
    m_ptLastMouse = pt;
    return;
  }
  switch (m_nPointerMode) {
    case POINTER_SELECT_COLUMNS:
    case POINTER_SELECT_ROWS:
    case POINTER_SELECT_CELLS: {
      const CCellID id = m_Grid.HitTestCell(pt, true);
      if (!m_Grid.IsValid(id)) return;
      // Selection and focus change only when the pointer reaches a cell other than the focus cell.
      // In cell mode a fixed cell is selected towards but does not take the focus.
      if (id != m_Grid.GetFocusCell()) {
        SelectByMode(id);
        if (!m_Grid.IsCellFixed(id.row, id.col) || m_nPointerMode != POINTER_SELECT_CELLS) m_Grid.SetFocusCell(id);
      }
      break;
    }
    case POINTER_SIZING_ROW:
    case POINTER_SIZING_COLUMN:
      InvalidateSizingLine();
      m_ptLastMouse = pt;
      InvalidateSizingLine();
      break;
    case POINTER_PENDING_EDIT:
    case POINTER_PENDING_DRAG: {
      // A hand never holds still: a small jitter keeps a click a click.
      const int dx = m_Grid.GetHost() ? m_Grid.GetHost()->DragThreshold(false) : 4;
      const int dy = m_Grid.GetHost() ? m_Grid.GetHost()->DragThreshold(true) : 4;
      // Only a pending edit gets the jitter allowance. With a threshold of 4 and a press at
      // (100,50), a move to (103,52) stays a click, while (105,50) begins a selection drag. A
      // pending drag begins on its first move. Without a host the threshold is 4.
      if (m_nPointerMode == POINTER_PENDING_EDIT && std::abs(pt.x - m_ptClickDown.x) <= dx &&
          std::abs(pt.y - m_ptClickDown.y) <= dy)
        return;
      m_nPointerMode = POINTER_PENDING_DRAG;
      m_Grid.BeginSelectionDrag();
      break;
    }
    default:
      break;
  }
  m_ptLastMouse = pt;
}

void CGridInput::OnLButtonUp(unsigned flags, GridPoint pt) {
  // pressed is read before it is cleared, so a release with no press of its own causes no click or
  // command. The capture and timer end before any notification goes out.
  const bool pressed = m_bButtonHeld;
  m_bButtonHeld = false;
  ReleaseCapture();
  StopAutoScroll();
  const CCellID press = m_idPressed;
  switch (m_nPointerMode) {
    case POINTER_DRAGGING:
      if (HeaderDragUnderway()) m_Grid.OnDrop(nullptr, GRID_DROP_MOVE, pt);
      break;
    case POINTER_PENDING_EDIT:
      if (pressed && m_Grid.IsValid(m_Grid.GetFocusCell())) {
        const CCellID focus = m_Grid.GetFocusCell();
        const GridPoint inCell = m_Grid.GetPointInCell(focus.row, focus.col, pt);
        m_Grid.StartCellEdit(focus.row, focus.col, inCell, VK_LBUTTON, GRID_START_MOUSE);
        // A cell that edits nothing in place (a link) takes the release as
        // the click it is.
        if (m_Grid.GetEditingCell() != focus && m_Grid.IsValid(focus))
          if (CGridCellBase* cell = m_Grid.GetCell(focus.row, focus.col)) cell->OnCellClick(inCell);
      }
      break;
    case POINTER_PENDING_DRAG:
      // The press was on an already selected cell and never moved, so the release is a click: the
      // cell and the parent hear of it and the selection collapses to nothing.
      if (m_Grid.IsValid(m_Grid.GetFocusCell()))
        if (CGridCellBase* cell = m_Grid.GetCell(m_Grid.GetFocusCell().row, m_Grid.GetFocusCell().col))
          cell->OnCellClick(m_Grid.GetPointInCell(m_Grid.GetFocusCell().row, m_Grid.GetFocusCell().col, pt));
      m_Grid.NotifyParent(press.row, press.col, NM_CLICK);
      m_Grid.NotifyParent(press.row, press.col, GRID_SEL_CHANGING);
      m_Grid.ClearSelection();
      m_Grid.NotifyParent(m_Grid.GetFocusCell().row, m_Grid.GetFocusCell().col, GRID_SEL_CHANGED);
      break;
    case POINTER_SIZING_COLUMN:
    case POINTER_SIZING_ROW:
      FinishSizing(pt);
      break;
    default:
      if (!pressed || !m_Grid.IsValid(press)) break;
      m_Grid.NotifyParent(m_Grid.GetFocusCell().row, m_Grid.GetFocusCell().col, GRID_SEL_CHANGED);
      if (m_Grid.IsValid(m_Grid.GetFocusCell()))
        if (CGridCellBase* cell = m_Grid.GetCell(m_Grid.GetFocusCell().row, m_Grid.GetFocusCell().col))
          cell->OnCellClick(m_Grid.GetPointInCell(m_Grid.GetFocusCell().row, m_Grid.GetFocusCell().col, pt));
      m_Grid.NotifyParent(press.row, press.col, NM_CLICK);
      break;
  }
  m_nSizingIndex = -1;
  SetPointerMode(POINTER_IDLE, GRID_CURSOR_ARROW);
  // Each release that ended a press on a valid cell also sends the owner a command with the host's
  // control id.
  if (pressed && m_Grid.IsValid(press) && m_Grid.GetOwner() && m_Grid.GetHost()) m_Grid.GetOwner()->OnGridCommand(m_Grid.GetHost()->ControlId());
}

void CGridInput::AutoSizeAtBorder(bool columns, CCellID cell, GridPoint pt) {
  GridPoint start;
  if (!m_Grid.GetCellCorner(cell, &start)) return;
  int index = columns ? cell.col : cell.row;
  // This uses the same near/far border rule as BeginSizing, without the narrow-last case. With
  // start 100 and grip 3, x 101 fits the previous column; hidden ones are always skipped.
  if ((columns ? pt.x - start.x : pt.y - start.y) < m_Grid.GetBorderGrip()) --index;
  while (index >= 0 && (columns ? m_Grid.GetColumnWidth(index) : m_Grid.GetRowHeight(index)) <= 0) --index;
  if (index < 0) return;
  if (columns)
    m_Grid.FitColumnToContent(index, m_Grid.GetFitScope(), true);
  else
    m_Grid.FitRowToContent(index, true);
  m_Grid.InvalidateRect(nullptr, true);
}

// The toolkit may deliver down, up, down, double-click, up: the second
// down has then begun a press of its own, which the double click replaces.
void CGridInput::OnLButtonDblClk(unsigned flags, GridPoint pt) {
  DismissTitleTip();
  const CCellID id = m_Grid.HitTestCell(pt, true);
  if (!m_Grid.IsValid(id)) return;
  const int border = BorderModeAt(pt);
  // The second down may have started sizing on this border. That press is ended before the
  // auto-size so its line and capture go away.
  if (m_nPointerMode == POINTER_SIZING_COLUMN || m_nPointerMode == POINTER_SIZING_ROW) {
    EndPress();
  }
  // The pending edit begun by the second down is dropped; the checks below decide whether to edit
  // instead.
  if (m_nPointerMode == POINTER_PENDING_EDIT) m_nPointerMode = POINTER_IDLE;
  if (border == POINTER_OVER_COLUMN_BORDER) {
    AutoSizeAtBorder(true, id, pt);
    SetPointerMode(border, GRID_CURSOR_SIZE_WE);
    return;
  }
  if (border == POINTER_OVER_ROW_BORDER) {
    AutoSizeAtBorder(false, id, pt);
    SetPointerMode(border, GRID_CURSOR_SIZE_NS);
    return;
  }
  const GridPoint inCell = m_Grid.GetPointInCell(id.row, id.col, pt);
  const bool inText = InCellText(id, pt);
  const bool fixed = m_Grid.IsCellFixed(id.row, id.col);
  // Editing starts only on the text of a non-fixed cell, and only when the preceding press hit a
  // cell or whole-row mode is on. The cell and the parent hear of the double click either way.
  if (!fixed && inText && (m_Grid.IsValid(m_idPressed) || m_Grid.GetWholeRowMode()))
    m_Grid.StartCellEdit(id.row, id.col, inCell, VK_LBUTTON, GRID_START_MOUSE);
  if (CGridCellBase* cell = m_Grid.GetCell(id.row, id.col)) cell->OnCellDoubleClick(inCell);
  m_Grid.NotifyParent(id.row, id.col, NM_DBLCLK);
}

// ---- Right button, timer, cursor, capture ----------------------------------

void CGridInput::OnRButtonUp(unsigned flags, GridPoint pt) {
  DismissTitleTip();
  m_Grid.StopEditing();
  CCellID id = m_Grid.HitTestCell(pt, true);
  // A right click off the cells still notifies the parent, with row and column -1.
  if (!m_Grid.IsValid(id)) {
    m_Grid.NotifyParent(-1, -1, NM_RCLICK);
    return;
  }
  m_Grid.SetFocusCell(-1, -1);
  // The focus is clamped into the scrolling area. With one fixed row and one fixed column, a right
  // click on header cell (0,3) focuses (1,3), while the cell and the parent still get (0,3).
  m_Grid.SetFocusCell(std::max(id.row, m_Grid.GetFixedRowCount()), std::max(id.col, m_Grid.GetFixedColumnCount()));
  if (CGridCellBase* cell = m_Grid.GetCell(id.row, id.col)) cell->OnCellRightClick(m_Grid.GetPointInCell(id.row, id.col, pt));
  m_Grid.NotifyParent(id.row, id.col, NM_RCLICK);
}

// Scrolls by a row or column per tick towards the pointer and extends the
// selection to the cell at the edge.
void CGridInput::OnTimer(unsigned id) {
  if (id != GRID_AUTOSCROLL_TIMER) return;
  GridPoint pt;
  if (!m_Grid.GetHost() || !m_Grid.GetHost()->GetPointerPos(&pt)) return;
  const GridRect client = m_Grid.ClientRect();
  const int fixedW = m_Grid.GetFixedColumnWidth(), fixedH = m_Grid.GetFixedRowHeight();
  auto clamp = [](int v, int lo, int hi) { return std::max(lo, std::min(v, hi)); };
  // Vertical and horizontal are handled separately, so a pointer beyond a corner scrolls both ways
  // in one tick. The edge cell is found with the other coordinate clamped to the scrolling area:
  // with fixed width 50 and client right 600, an x of -20 tests x 50.
  if (pt.y >= client.bottom) {
    OnKeyDown(VK_DOWN, 0);
    SelectByMode(m_Grid.HitTestCell(GridPoint{clamp(pt.x, fixedW, client.right - 1), client.bottom - 1}, true));
  } else if (pt.y < fixedH) {
    OnKeyDown(VK_UP, 0);
    SelectByMode(m_Grid.HitTestCell(GridPoint{clamp(pt.x, fixedW, client.right - 1), fixedH + 1}, true));
  }
  if (pt.x >= client.right) {
    OnKeyDown(VK_RIGHT, 0);
    SelectByMode(m_Grid.HitTestCell(GridPoint{client.right - 1, clamp(pt.y, fixedH, client.bottom - 1)}, true));
  } else if (pt.x < fixedW) {
    OnKeyDown(VK_LEFT, 0);
    SelectByMode(m_Grid.HitTestCell(GridPoint{fixedW + 1, clamp(pt.y, fixedH, client.bottom - 1)}, true));
  }
}

bool CGridInput::OnSetCursor(GridPoint pt) {
  if (!m_Grid.GetHost()) return false;
  // Border and sizing modes force the resize cursor, and a drag keeps whatever cursor it has.
  // Otherwise a hit cell picks its own cursor (not in virtual mode), and the arrow is the
  // fallback.
  switch (m_nPointerMode) {
    case POINTER_OVER_ROW_BORDER:
    case POINTER_SIZING_ROW: m_Grid.GetHost()->SetPointerCursor(GRID_CURSOR_SIZE_NS); return true;
    case POINTER_OVER_COLUMN_BORDER:
    case POINTER_SIZING_COLUMN: m_Grid.GetHost()->SetPointerCursor(GRID_CURSOR_SIZE_WE); return true;
    case POINTER_DRAGGING: return true;
    default: break;
  }
  if (!m_Grid.GetVirtualMode()) {
    const CCellID id = m_Grid.HitTestCell(pt, true);
    if (m_Grid.IsValid(id))
      if (CGridCellBase* cell = m_Grid.GetCell(id.row, id.col)) return cell->OnSetCursor();
  }
  m_Grid.GetHost()->SetPointerCursor(GRID_CURSOR_ARROW);
  return true;
}

// Losing the capture ends any press: no release will come.
void CGridInput::OnCaptureChanged() {
  // The flag is cleared first so that EndPress's ReleaseCapture does not release a capture no
  // longer held.
  m_bCaptured = false;
  if (HeaderDragUnderway()) m_Grid.OnDragLeave();
  // There is nothing to end when no button is held, no drag runs and no timer ticks.
  if (!m_bButtonHeld && m_nPointerMode != POINTER_DRAGGING && !m_nAutoScrollTimer) return;
  EndPress();
}

// ---- Title tip --------------------------------------------------------------

void CGridInput::SetTipsOn(bool on) {
  m_bTipsOn = on;
  // Turning tips off also hides a tip that is showing.
  if (!on && m_bTipShown) {
    m_bTipShown = false;
    m_Grid.HideTitleTip();
  }
}

void CGridInput::DismissTitleTip() {
  if (!m_bTipShown) return;
  m_bTipShown = false;
  m_Grid.HideTitleTip();
}

// The tip goes when the pointer leaves the cell it covers; a cell whose
// text is cut off gets one while the pointer rests over it.
void CGridInput::UpdateTitleTip(GridPoint pt) {
  if (m_bTipShown) {
    const GridRect& h = m_rcTipHover;
    if (pt.x >= h.left && pt.x <= h.right && pt.y >= h.top && pt.y <= h.bottom) return;
    m_bTipShown = false;
    m_Grid.HideTitleTip();
  }
  if (!m_bTipsOn || m_nPointerMode != POINTER_IDLE) return;
  const CCellID id = m_Grid.HitTestCell(pt, true);
  CGridCellBase* cell = m_Grid.IsValid(id) ? m_Grid.GetCell(id.row, id.col) : nullptr;
  // A cell that is being edited gets no tip, nor does one without tip text or without a rectangle.
  if (!cell || cell->IsEditing() || m_Grid.IsCellBeingEdited(id.row, id.col)) return;
  GridTitleTip tip;
  tip.text = cell->GetTitleTipText();
  if (tip.text.empty() || !m_Grid.GetCellRect(id, &tip.hoverRect)) return;
  tip.titleRect = tip.hoverRect;
  if (!cell->GetTitleTipRect(&tip.titleRect) || tip.titleRect.right <= tip.titleRect.left) return;
  const LOGFONT* font = cell->GetFont();
  // The text is measured in the cell's own font, or else in the default cell's font for its
  // fixed-row and fixed-column kind.
  if (!font) font = m_Grid.GetDefaultCell(id.row < m_Grid.GetFixedRowCount(), id.col < m_Grid.GetFixedColumnCount())->GetFont();
  if (font) tip.font = *font, tip.hasFont = true;
  tip.textColour = m_crTipText;
  tip.backColour = m_crTipBack;
  IGridDC* dc = m_Grid.AcquireDC(false);
  if (!dc) return;
  if (tip.hasFont) dc->SelectFont(tip.font);
  // A space is padded on each side of the text before measuring, so the width includes a small
  // margin.
  const int width = dc->GetTextExtent(" " + tip.text + " ").cx;
  m_Grid.ReleaseDC(dc);
  tip.displayRect = tip.titleRect;
  tip.displayRect.left += tip.xoffset;
  // For example, titleRect 100..180, xoffset 2 and width 90 give a display rect of 102..194. That
  // exceeds 178, so the tip is shown.
  tip.displayRect.right = tip.displayRect.left + width + tip.xoffset;
  if (tip.displayRect.right <= tip.titleRect.right - tip.xoffset) return;  // the text fits
  if (!m_Grid.ShowTitleTip(tip)) return;
  m_bTipShown = true;
  // The hover rectangle is kept so that moves inside the same cell leave the tip up.
  m_rcTipHover = tip.hoverRect;
}
