// The left and right button, pointer moves, the auto-scroll timer and the
// cursor: selection by dragging, border resizing, click-to-edit.
#include <algorithm>
#include <cstdlib>

#include "gridcheck.h"
#include "gridcore.h"

// ---- Selection by mode ----------------------------------------------------

void CGridCore::SelectByMode(CCellID cell) {
  // Nothing is selected while selection is disabled. Modes with no selection meaning, such as
  // sizing or pending drag, do nothing.
  if (!m_bCanSelect) return;
  switch (m_nPointerMode) {
    case POINTER_SELECT_ALL: SelectAllScrollCells(); break;
    case POINTER_SELECT_COLUMNS: SelectColumnBlock(cell, false, true); break;
    case POINTER_SELECT_ROWS: SelectRowBlock(cell, false, true); break;
    case POINTER_SELECT_CELLS: SelectCellBlock(cell, false, true); break;
    default: break;
  }
}

void CGridCore::EnableSelection(bool on) {
  // The selection is reset before the flag is cleared.
  if (!on) ResetSelection();
  m_bCanSelect = on;
}

// ---- Helpers ----------------------------------------------------------------

void CGridCore::Capture() {
  // The m_bCaptured flag makes repeated calls harmless, and without a host nothing is captured.
  if (m_bCaptured || !m_pHost) return;
  m_pHost->CapturePointer();
  m_bCaptured = true;
}

// Released once: a window system complains about a second release.
void CGridCore::ReleaseCapture() {
  if (!m_bCaptured) return;
  // The flag is cleared before the host is called, so a call that re-enters here during the
  // release returns at once.
  m_bCaptured = false;
  if (m_pHost) m_pHost->ReleasePointer();
}

void CGridCore::StopAutoScroll() {
  // A timer id of 0 means no timer. It is reset even when no host was there to stop it.
  if (m_nAutoScrollTimer && m_pHost) m_pHost->StopTimer(m_nAutoScrollTimer);
  m_nAutoScrollTimer = 0;
}

void CGridCore::SetPointerMode(int mode, int cursor) {
  m_nPointerMode = mode;
  if (m_pHost) m_pHost->SetPointerCursor(cursor);
}

int CGridCore::BorderModeAt(GridPoint pt) {
  // When the point is on both a column and a row border, the column border wins.
  if (m_bColumnsSizable && IsOnColumnBorder(pt)) return POINTER_OVER_COLUMN_BORDER;
  if (m_bRowsSizable && IsOnRowBorder(pt)) return POINTER_OVER_ROW_BORDER;
  return POINTER_IDLE;
}

// True only when the point lies inside the cell's text area, edges included. GetTextArea narrows
// that area from the cell rect. Returns false for an invalid id, a missing cell, or an unavailable
// area.
bool CGridCore::InCellText(CCellID id, GridPoint pt) {
  CGridCellBase* cell = IsValid(id) ? GetCell(id.row, id.col) : nullptr;
  GridRect rect;
  if (!cell || !GetCellRect(id, &rect)) return false;
  GridRect text = rect;
  if (!cell->GetTextArea(&text)) return false;
  return pt.x >= text.left && pt.x <= text.right && pt.y >= text.top && pt.y <= text.bottom;
}

// The line is drawn by the paint handler from the grid's state (a toolkit
// may not draw outside its paint), so moving it means invalidating.
bool CGridCore::GetSizingLine(GridRect* r) const {
  // Without a host the client rect is empty, so the line has zero length along the other axis. The
  // line is a band 2 pixels thick at the last pointer position.
  const GridRect client = m_pHost ? m_pHost->ClientRect() : GridRect{};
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

void CGridCore::InvalidateSizingLine() {
  GridRect line;
  if (GetSizingLine(&line)) InvalidateRect(&line, false);
}

// Only the axis being sized is clamped. For example, with a range of 100..600 an x of 50 becomes
// 100 and an x of 700 becomes 600.
GridPoint CGridCore::ClampToSizingRange(GridPoint pt) const {
  if (m_nPointerMode == POINTER_SIZING_COLUMN) pt.x = std::max(m_nSizingMin, std::min(pt.x, m_nSizingMax));
  if (m_nPointerMode == POINTER_SIZING_ROW) pt.y = std::max(m_nSizingMin, std::min(pt.y, m_nSizingMax));
  return pt;
}

// Ends whatever the press began: line, capture, timer, mode.
void CGridCore::EndPress() {
  // The line is invalidated while the mode still says sizing. Once the mode is idle, GetSizingLine
  // reports no line and the old one would stay on screen.
  InvalidateSizingLine();
  ReleaseCapture();
  StopAutoScroll();
  m_bButtonHeld = false;
  m_nSizingIndex = -1;
  SetPointerMode(POINTER_IDLE, GRID_CURSOR_ARROW);
}

// A border press: choose the column (row) to resize. The border at the
// left (top) of a cell belongs to the one before it.
bool CGridCore::BeginSizing(bool columns, GridPoint pt) {
  // index is the pressed column or row, and start is its top-left corner. With grip 3 and column 4
  // starting at x 200, a press at x 201 (1 < 3) resizes column 3, while a press at 259 resizes
  // column 4. A last item narrower than grip, pressed within grip of the visible edge, is taken as
  // that item's far border.
  const int grip = m_nBorderGrip;
  const int count = columns ? m_nColumnCount : m_nRowCount;
  auto size = [&](int i) { return columns ? GetColumnWidth(i) : GetRowHeight(i); };
  auto corner = [&](int i, GridPoint* p) {
    return columns ? GetCellCorner(m_idPressed.row, i, p) : GetCellCorner(i, m_idPressed.col, p);
  };
  const int at = columns ? pt.x : pt.y;
  int index = columns ? m_idPressed.col : m_idPressed.row;
  GridRect vis;
  GetVisibleScrollArea(&vis);
  const int visEdge = columns ? vis.right : vis.bottom;
  bool lastNarrow = false;
  if (count > 0 && size(count - 1) < grip && std::abs(at - visEdge) < grip) {
    index = count - 1;
    lastNarrow = true;
  }
  GridPoint start;
  if (!corner(index, &start)) return false;
  const bool farBorder = at - (columns ? start.x : start.y) >= grip;
  int target = (farBorder || lastNarrow) ? index : index - 1;
  const bool resizeHidden = columns ? m_bResizeHiddenColumns : m_bResizeHiddenRows;
  // Hidden items, of size 0 or less, are passed over backward to the nearest visible one. This is
  // skipped when hidden items may be resized, or when the press is on the far border of the last
  // item.
  if (!resizeHidden && !(farBorder && index == count - 1)) {
    while (target >= 0 && size(target) <= 0) --target;
  }
  // The corner is read again for the target so that the sizing range starts at its own edge.
  if (target < 0 || (target != index && !corner(target, &start))) return false;
  const GridRect client = ClientRect();
  const int origin = columns ? start.x : start.y;
  const int room = columns ? client.Width() - GetFixedColumnWidth() : client.Height() - GetFixedRowHeight();
  m_nSizingIndex = target;
  m_nSizingMin = origin;
  // The range runs from the target's start to its start plus the client size outside the fixed
  // part. It is kept at least 1 wide when the client is no larger than the fixed area.
  m_nSizingMax = origin + std::max(room, 1);
  SetPointerMode(columns ? POINTER_SIZING_COLUMN : POINTER_SIZING_ROW,
                 columns ? GRID_CURSOR_SIZE_WE : GRID_CURSOR_SIZE_NS);
  m_ptLastMouse = ClampToSizingRange(pt);
  InvalidateSizingLine();
  return true;
}

// The old line is invalidated first, while the mode is still sizing. No size changes when the
// release is at the press point, at (0, 0), or with no target.
void CGridCore::FinishSizing(GridPoint pt) {
  const bool columns = m_nPointerMode == POINTER_SIZING_COLUMN;
  InvalidateSizingLine();
  pt = ClampToSizingRange(pt);
  if ((pt.x == m_ptClickDown.x && pt.y == m_ptClickDown.y) || (pt.x == 0 && pt.y == 0) || m_nSizingIndex < 0) return;
  GridPoint start;
  const bool placed = columns ? GetCellCorner(m_idPressed.row, m_nSizingIndex, &start)
                              : GetCellCorner(m_nSizingIndex, m_idPressed.col, &start);
  if (!placed) return;
  const bool canHide = columns ? m_bColumnsCanHide : m_bRowsCanHide;
  // The new size is the pointer's distance from the target's start. For example, start 200 and
  // release 250 give 50. A release left of the start is clamped to the start, which gives 0 when
  // hiding is allowed and 1 otherwise.
  const int size = std::max(canHide ? 0 : 1, columns ? pt.x - start.x : pt.y - start.y);
  if (columns)
    SetColumnWidth(m_nSizingIndex, size);
  else
    SetRowHeight(m_nSizingIndex, size);
  RecalcScrollBars();
  InvalidateRect(nullptr, true);
}

// ---- Left button ------------------------------------------------------------

void CGridCore::OnLButtonDown(unsigned flags, GridPoint pt) {
  DismissTitleTip();
  if (m_pHost) m_pHost->SetKeyboardFocus();
  m_nDragColumn = -1;
  m_bButtonHeld = true;
  m_ptClickDown = pt;
  // On a press outside every cell, the method returns with m_bButtonHeld set but with no capture.
  m_idPressed = HitTestCell(pt, true);
  if (!IsValid(m_idPressed)) return;
  m_nDragRow = m_idPressed.row;

  // A plain press moves the anchor to the pressed cell. Shift keeps the existing anchor, or falls
  // back to the focus cell when there is none.
  if (!(flags & MK_SHIFT))
    m_idAnchor = m_idPressed;
  else if (!IsValid(m_idAnchor))
    m_idAnchor = m_idFocus;

  StopEditing();
  if (CGridCellBase* cell = GetCell(m_idPressed.row, m_idPressed.col))
    cell->OnCellPress(GetPointInCell(m_idPressed.row, m_idPressed.col, pt));

  const bool ctrl = flags & MK_CONTROL;
  // A press inside the text of the already focused, editable cell, without Ctrl, only marks a
  // pending edit and takes no capture. The release starts the edit, and moving past the drag
  // threshold turns it into a drag.
  if (m_idPressed == m_idFocus && !ctrl && InCellText(m_idPressed, pt) && IsCellEditable(m_idPressed)) {
    m_nPointerMode = POINTER_PENDING_EDIT;
    return;
  }
  const bool fixed = IsCellFixed(m_idPressed.row, m_idPressed.col);
  // On a selected cell, Ctrl ends the press here after the block call, without capture. Otherwise
  // a drag becomes pending if drag and drop is on.
  if (IsCellSelected(m_idPressed)) {
    SetFocusCell(m_idPressed);
    if (ctrl) {
      if (m_bWholeRowMode)
        SelectRowBlock(m_idPressed, true, false);
      else
        SelectCellBlock(m_idPressed, true, false);
      return;
    }
    if (m_bDragDropOn) m_nPointerMode = POINTER_PENDING_DRAG;
  } else if (m_nPointerMode != POINTER_OVER_COLUMN_BORDER && m_nPointerMode != POINTER_OVER_ROW_BORDER) {
    // Pressing a fixed cell clears the focus. While the mode says the pointer is over a border,
    // the focus stays where it is.
    SetFocusCell(fixed ? CCellID() : m_idPressed);
  }

  Capture();
  // The border test runs again here because the press may come with no move before it to set the
  // mode.
  if (m_nPointerMode == POINTER_IDLE) {
    const int border = BorderModeAt(pt);
    if (border != POINTER_IDLE)
      SetPointerMode(border, border == POINTER_OVER_COLUMN_BORDER ? GRID_CURSOR_SIZE_WE : GRID_CURSOR_SIZE_NS);
  }

  if (m_nPointerMode == POINTER_OVER_COLUMN_BORDER || m_nPointerMode == POINTER_OVER_ROW_BORDER) {
    // If no item can be sized, the press ends and the capture just taken is released.
    if (!BeginSizing(m_nPointerMode == POINTER_OVER_COLUMN_BORDER, pt)) EndPress();
    return;
  }
  if (m_nPointerMode != POINTER_PENDING_DRAG) {
    NotifyParent(m_idPressed.row, m_idPressed.col, GRID_SEL_CHANGING);
    m_mapKeptSelection.clear();
    // With Ctrl, the current selection is kept in m_mapKeptSelection. Otherwise the kept set stays
    // empty.
    if (ctrl) m_mapKeptSelection = m_mapSelection;
    if (m_idPressed.row < m_nFixedRowCount) {
      PressInFixedRow(m_idPressed);
      // When columns can be moved, a press on a non-fixed header clears the selection and makes
      // that column's drag pending.
      if (m_bColumnsMovable && m_idPressed.col >= m_nFixedColumnCount) {
        ClearSelection();
        m_nPointerMode = POINTER_PENDING_DRAG;
        m_nDragColumn = m_idPressed.col;
      }
    } else if (m_idPressed.col < m_nFixedColumnCount) {
      PressInFixedColumn(m_idPressed);
    } else {
      m_nPointerMode = m_bWholeRowMode ? POINTER_SELECT_ROWS : POINTER_SELECT_CELLS;
      SelectByMode(m_idPressed);
      // Any earlier timer is stopped first. The id is stored only when StartTimer succeeds, so
      // StopAutoScroll never stops a timer that never ran.
      StopAutoScroll();
      if (m_pHost && m_pHost->StartTimer(GRID_AUTOSCROLL_TIMER, m_nAutoScrollInterval))
        m_nAutoScrollTimer = GRID_AUTOSCROLL_TIMER;
    }
  }
  m_ptLastMouse = pt;
}

void CGridCore::PressInFixedColumn(CCellID cell) {
  if (!IsValid(cell) || !m_bHeaderColumnSelects) return;
  // A press in the corner, where the row is fixed too, selects everything. A press lower down
  // selects whole rows.
  m_nPointerMode = cell.row < m_nFixedRowCount ? POINTER_SELECT_ALL : POINTER_SELECT_ROWS;
  SelectByMode(cell);
}

void CGridCore::PressInFixedRow(CCellID cell) {
  if (!IsValid(cell)) return;
  if (m_bSortOnHeaderClick) {
    if (m_pHost) m_pHost->SetWaitCursor(true);
    // The second argument is false only when this column is already the sorted one and m_bSortUp
    // is set. In every other case it is true.
    const bool descending = cell.col == m_nSortedColumn && m_bSortUp;
    SortItems(cell.col, !descending);
    if (m_pHost) m_pHost->SetWaitCursor(false);
    InvalidateRect(nullptr, true);
  }
  if (m_bHeaderRowSelects) {
    m_nPointerMode = cell.col < m_nFixedColumnCount ? POINTER_SELECT_ALL : POINTER_SELECT_COLUMNS;
    SelectByMode(cell);
  }
}

void CGridCore::OnMouseMove(unsigned flags, GridPoint pt) {
  // A click-to-edit press has no capture: its release may have happened
  // outside the window.
  if (m_nPointerMode == POINTER_PENDING_EDIT && !(flags & MK_LBUTTON)) {
    m_nPointerMode = POINTER_IDLE;
    m_bButtonHeld = false;
  }
  const bool sizing = m_nPointerMode == POINTER_SIZING_COLUMN || m_nPointerMode == POINTER_SIZING_ROW;
  // During sizing the point is clamped, and sizing and dragging go on outside the client area. Any
  // other move outside the client is ignored.
  if (sizing) pt = ClampToSizingRange(pt);
  const GridRect client = ClientRect();
  if (!sizing && m_nPointerMode != POINTER_DRAGGING && !client.Contains(pt.x, pt.y)) return;

  if (HeaderDragUnderway()) {
    OnDragOver(nullptr, flags, pt);
    m_ptLastMouse = pt;
    return;
  }
  // Hover phase: the mode and cursor follow the border under the pointer. The cell under it gets a
  // hover call, skipped in virtual mode unless tips are on, and the title tip is updated.
  if (!m_bButtonHeld || m_nPointerMode == POINTER_IDLE || m_nPointerMode == POINTER_OVER_COLUMN_BORDER ||
      m_nPointerMode == POINTER_OVER_ROW_BORDER) {
    const int border = BorderModeAt(pt);
    if (border != m_nPointerMode) {
      SetPointerMode(border, border == POINTER_OVER_COLUMN_BORDER ? GRID_CURSOR_SIZE_WE
                             : border == POINTER_OVER_ROW_BORDER  ? GRID_CURSOR_SIZE_NS
                                                                  : GRID_CURSOR_ARROW);
    }
    if (m_nPointerMode == POINTER_IDLE && (!m_bVirtual || m_bTipsOn)) {
      const CCellID id = HitTestCell(pt, true);
      if (IsValid(id))
        if (CGridCellBase* cell = GetCell(id.row, id.col)) cell->OnCellHover();
    }
    UpdateTitleTip(pt);
    m_ptLastMouse = pt;
    return;
  }
  // The button is held but the press was outside any cell, or the button is already up, so only
  // the position is tracked.
  if (!IsValid(m_idPressed) || !(flags & MK_LBUTTON)) {
    m_ptLastMouse = pt;
    return;
  }
  switch (m_nPointerMode) {
    case POINTER_SELECT_COLUMNS:
    case POINTER_SELECT_ROWS:
    case POINTER_SELECT_CELLS: {
      const CCellID id = HitTestCell(pt, true);
      if (!IsValid(id)) return;
      // Selection changes only when the pointer reaches a cell other than the focus. The focus
      // follows, except onto a fixed cell in cell-selection mode.
      if (id != m_idFocus) {
        SelectByMode(id);
        if (!IsCellFixed(id.row, id.col) || m_nPointerMode != POINTER_SELECT_CELLS) SetFocusCell(id);
      }
      break;
    }
    case POINTER_SIZING_ROW:
    case POINTER_SIZING_COLUMN:
      // The line is invalidated at its old and at its new place, so both get repainted.
      InvalidateSizingLine();
      m_ptLastMouse = pt;
      InvalidateSizingLine();
      break;
    case POINTER_PENDING_EDIT:
    case POINTER_PENDING_DRAG: {
      // A hand never holds still: a small jitter keeps a click a click.
      const int dx = m_pHost ? m_pHost->DragThreshold(false) : 4;
      const int dy = m_pHost ? m_pHost->DragThreshold(true) : 4;
      if (m_nPointerMode == POINTER_PENDING_EDIT && std::abs(pt.x - m_ptClickDown.x) <= dx &&
          std::abs(pt.y - m_ptClickDown.y) <= dy)
        return;
      m_nPointerMode = POINTER_PENDING_DRAG;
      BeginSelectionDrag();
      break;
    }
    default:
      break;
  }
  m_ptLastMouse = pt;
}

void CGridCore::OnLButtonUp(unsigned flags, GridPoint pt) {
  // pressed is read before the flag is cleared, so the branches below know whether a real press
  // preceded this release.
  const bool pressed = m_bButtonHeld;
  m_bButtonHeld = false;
  ReleaseCapture();
  StopAutoScroll();
  const CCellID press = m_idPressed;
  switch (m_nPointerMode) {
    case POINTER_DRAGGING:
      if (HeaderDragUnderway()) OnDrop(nullptr, GRID_DROP_MOVE, pt);
      break;
    case POINTER_PENDING_EDIT:
      if (pressed && IsValid(m_idFocus)) {
        const CCellID focus = m_idFocus;
        const GridPoint inCell = GetPointInCell(focus.row, focus.col, pt);
        StartCellEdit(focus.row, focus.col, inCell, VK_LBUTTON, GRID_START_MOUSE);
        // A cell that edits nothing in place (a link) takes the release as
        // the click it is.
        if (m_idEditing != focus && IsValid(focus))
          if (CGridCellBase* cell = GetCell(focus.row, focus.col)) cell->OnCellClick(inCell);
      }
      break;
    case POINTER_PENDING_DRAG:
      // A pending drag that never moved is a plain click on a selected cell. The click is
      // delivered, and the selection is cleared between the changing and changed notifications.
      if (IsValid(m_idFocus))
        if (CGridCellBase* cell = GetCell(m_idFocus.row, m_idFocus.col))
          cell->OnCellClick(GetPointInCell(m_idFocus.row, m_idFocus.col, pt));
      NotifyParent(press.row, press.col, NM_CLICK);
      NotifyParent(press.row, press.col, GRID_SEL_CHANGING);
      ClearSelection();
      NotifyParent(m_idFocus.row, m_idFocus.col, GRID_SEL_CHANGED);
      break;
    case POINTER_SIZING_COLUMN:
    case POINTER_SIZING_ROW:
      FinishSizing(pt);
      break;
    default:
      if (!pressed || !IsValid(press)) break;
      NotifyParent(m_idFocus.row, m_idFocus.col, GRID_SEL_CHANGED);
      if (IsValid(m_idFocus))
        if (CGridCellBase* cell = GetCell(m_idFocus.row, m_idFocus.col))
          cell->OnCellClick(GetPointInCell(m_idFocus.row, m_idFocus.col, pt));
      NotifyParent(press.row, press.col, NM_CLICK);
      break;
  }
  m_nSizingIndex = -1;
  SetPointerMode(POINTER_IDLE, GRID_CURSOR_ARROW);
  // The owner is notified only after a release that followed a press on a valid cell.
  if (pressed && IsValid(press) && m_pOwner && m_pHost) m_pOwner->OnGridCommand(m_pHost->ControlId());
}

void CGridCore::AutoSizeAtBorder(bool columns, CCellID cell, GridPoint pt) {
  GridPoint start;
  if (!GetCellCorner(cell, &start)) return;
  int index = columns ? cell.col : cell.row;
  // The same border rule as in BeginSizing applies: within grip of the cell's start, the item
  // before it is fitted. Hidden items are skipped backward, and if none is left nothing is fitted.
  if ((columns ? pt.x - start.x : pt.y - start.y) < m_nBorderGrip) --index;
  while (index >= 0 && (columns ? GetColumnWidth(index) : GetRowHeight(index)) <= 0) --index;
  if (index < 0) return;
  if (columns)
    FitColumnToContent(index, GetFitScope(), true);
  else
    FitRowToContent(index, true);
  InvalidateRect(nullptr, true);
}

// The toolkit may deliver down, up, down, double-click, up: the second
// down has then begun a press of its own, which the double click replaces.
void CGridCore::OnLButtonDblClk(unsigned flags, GridPoint pt) {
  DismissTitleTip();
  const CCellID id = HitTestCell(pt, true);
  if (!IsValid(id)) return;
  const int border = BorderModeAt(pt);
  // A sizing begun by the second press is ended, and its capture and timer go with it.
  if (m_nPointerMode == POINTER_SIZING_COLUMN || m_nPointerMode == POINTER_SIZING_ROW) {
    EndPress();
  }
  // The pending edit is dropped so that the release that follows takes the default branch instead
  // of starting an edit.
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
  const GridPoint inCell = GetPointInCell(id.row, id.col, pt);
  const bool inText = InCellText(id, pt);
  const bool fixed = IsCellFixed(id.row, id.col);
  // An edit starts only for a non-fixed cell with the pointer in its text, and only with a valid
  // press or in whole-row mode.
  if (!fixed && inText && (IsValid(m_idPressed) || m_bWholeRowMode))
    StartCellEdit(id.row, id.col, inCell, VK_LBUTTON, GRID_START_MOUSE);
  if (CGridCellBase* cell = GetCell(id.row, id.col)) cell->OnCellDoubleClick(inCell);
  NotifyParent(id.row, id.col, NM_DBLCLK);
}

// ---- Right button, timer, cursor, capture ----------------------------------

void CGridCore::OnRButtonUp(unsigned flags, GridPoint pt) {
  DismissTitleTip();
  StopEditing();
  CCellID id = HitTestCell(pt, true);
  if (!IsValid(id)) {
    NotifyParent(-1, -1, NM_RCLICK);
    return;
  }
  // The focus is cleared first, then set to the clicked cell moved out of the fixed area. With one
  // fixed row, a click at row 0, column 3 focuses (1, 3).
  SetFocusCell(-1, -1);
  SetFocusCell(std::max(id.row, m_nFixedRowCount), std::max(id.col, m_nFixedColumnCount));
  if (CGridCellBase* cell = GetCell(id.row, id.col)) cell->OnCellRightClick(GetPointInCell(id.row, id.col, pt));
  NotifyParent(id.row, id.col, NM_RCLICK);
}

// Scrolls by a row or column per tick towards the pointer and extends the
// selection to the cell at the edge.
void CGridCore::OnTimer(unsigned id) {
  if (id != GRID_AUTOSCROLL_TIMER) return;
  GridPoint pt;
  if (!m_pHost || !m_pHost->GetPointerPos(&pt)) return;
  const GridRect client = ClientRect();
  const int fixedW = GetFixedColumnWidth(), fixedH = GetFixedRowHeight();
  auto clamp = [](int v, int lo, int hi) { return std::max(lo, std::min(v, hi)); };
  // Each axis is handled on its own, so a pointer past a corner scrolls both ways in one tick. The
  // hit-test point is clamped along the other axis. With client bottom 400 and pointer y 420, the
  // grid scrolls down and the cell at y 399 is selected.
  if (pt.y >= client.bottom) {
    OnKeyDown(VK_DOWN, 0);
    SelectByMode(HitTestCell(GridPoint{clamp(pt.x, fixedW, client.right - 1), client.bottom - 1}, true));
  } else if (pt.y < fixedH) {
    OnKeyDown(VK_UP, 0);
    SelectByMode(HitTestCell(GridPoint{clamp(pt.x, fixedW, client.right - 1), fixedH + 1}, true));
  }
  if (pt.x >= client.right) {
    OnKeyDown(VK_RIGHT, 0);
    SelectByMode(HitTestCell(GridPoint{client.right - 1, clamp(pt.y, fixedH, client.bottom - 1)}, true));
  } else if (pt.x < fixedW) {
    OnKeyDown(VK_LEFT, 0);
    SelectByMode(HitTestCell(GridPoint{fixedW + 1, clamp(pt.y, fixedH, client.bottom - 1)}, true));
  }
}

bool CGridCore::OnSetCursor(GridPoint pt) {
  if (!m_pHost) return false;
  // Border and sizing modes force the resize cursors. A drag leaves the cursor as it is. Otherwise
  // a non-virtual grid lets the cell under the pointer choose, and the arrow is the fallback.
  switch (m_nPointerMode) {
    case POINTER_OVER_ROW_BORDER:
    case POINTER_SIZING_ROW: m_pHost->SetPointerCursor(GRID_CURSOR_SIZE_NS); return true;
    case POINTER_OVER_COLUMN_BORDER:
    case POINTER_SIZING_COLUMN: m_pHost->SetPointerCursor(GRID_CURSOR_SIZE_WE); return true;
    case POINTER_DRAGGING: return true;
    default: break;
  }
  if (!m_bVirtual) {
    const CCellID id = HitTestCell(pt, true);
    if (IsValid(id))
      if (CGridCellBase* cell = GetCell(id.row, id.col)) return cell->OnSetCursor();
  }
  m_pHost->SetPointerCursor(GRID_CURSOR_ARROW);
  return true;
}

// Losing the capture ends any press: no release will come.
void CGridCore::OnCaptureChanged() {
  m_bCaptured = false;
  if (HeaderDragUnderway()) OnDragLeave();
  // With no press, drag or timer active there is nothing to end.
  if (!m_bButtonHeld && m_nPointerMode != POINTER_DRAGGING && !m_nAutoScrollTimer) return;
  EndPress();
}

// ---- Title tip --------------------------------------------------------------

void CGridCore::SetTipsOn(bool on) {
  m_bTipsOn = on;
  if (!on && m_bTipShown) {
    m_bTipShown = false;
    HideTitleTip();
  }
}

void CGridCore::DismissTitleTip() {
  if (!m_bTipShown) return;
  m_bTipShown = false;
  HideTitleTip();
}

// The tip goes when the pointer leaves the cell it covers; a cell whose
// text is cut off gets one while the pointer rests over it.
void CGridCore::UpdateTitleTip(GridPoint pt) {
  if (m_bTipShown) {
    const GridRect& h = m_rcTipHover;
    // Edges count as inside, so a pointer on the hover rect's border keeps the tip.
    if (pt.x >= h.left && pt.x <= h.right && pt.y >= h.top && pt.y <= h.bottom) return;
    m_bTipShown = false;
    HideTitleTip();
  }
  if (!m_bTipsOn || m_nPointerMode != POINTER_IDLE) return;
  const CCellID id = HitTestCell(pt, true);
  CGridCellBase* cell = IsValid(id) ? GetCell(id.row, id.col) : nullptr;
  if (!cell || cell->IsEditing() || IsCellBeingEdited(id.row, id.col)) return;
  GridTitleTip tip;
  tip.text = cell->GetTitleTipText();
  if (tip.text.empty() || !GetCellRect(id, &tip.hoverRect)) return;
  tip.titleRect = tip.hoverRect;
  // The cell narrows the title rect. A tip needs text, a cell rect and a title rect of positive
  // width.
  if (!cell->GetTitleTipRect(&tip.titleRect) || tip.titleRect.right <= tip.titleRect.left) return;
  const LOGFONT* font = cell->GetFont();
  // When the cell has no font, the default cell for its fixed or non-fixed row and column is
  // asked.
  if (!font) font = GetDefaultCell(id.row < m_nFixedRowCount, id.col < m_nFixedColumnCount)->GetFont();
  if (font) tip.font = *font, tip.hasFont = true;
  tip.textColour = m_crTipText;
  tip.backColour = m_crTipBack;
  IGridDC* dc = AcquireDC(false);
  if (!dc) return;
  if (tip.hasFont) dc->SelectFont(tip.font);
  // The text is measured with a space on each side.
  const int width = dc->GetTextExtent(" " + tip.text + " ").cx;
  ReleaseDC(dc);
  tip.displayRect = tip.titleRect;
  tip.displayRect.left += tip.xoffset;
  // The text spans from left + xoffset to that plus width + xoffset. With a title rect of 100..200
  // and an xoffset of 2, text up to 94 wide fits and gets no tip.
  tip.displayRect.right = tip.displayRect.left + width + tip.xoffset;
  if (tip.displayRect.right <= tip.titleRect.right - tip.xoffset) return;  // the text fits
  if (!ShowTitleTip(tip)) return;
  // The shown state and hover rect are recorded only once the tip actually appeared.
  m_bTipShown = true;
  m_rcTipHover = tip.hoverRect;
}
