// The left and right button, pointer moves, the auto-scroll timer and the
// cursor: selection by dragging, border resizing, click-to-edit.
#include "gridpointer.h"

#include <algorithm>
#include <cstdlib>

#include "gridcellbase.h"
#include "keynavigation.h"

// Parts is held by value but holds only references, so every part, the binding, the press and the
// hooks must outlive this object.
CGridPointer::CGridPointer(const CGridBinding& binding, const Parts& parts, CGridPress& press, Hooks& hooks)
    : m_Binding(binding), m_Parts(parts), m_Press(press), m_Hooks(hooks) {}

// ---- Selection by mode ----------------------------------------------------

void CGridPointer::SelectByMode(CCellID cell) {
  IGridSelection& selection = m_Parts.selection;
  // Only the four select modes change the selection; every other mode (idle, border, sizing,
  // pending) falls to the default and leaves it as it is, as does a grid with selection off.
  if (!selection.IsSelectionEnabled()) return;
  switch (m_Press.GetMode()) {
    case POINTER_SELECT_ALL: selection.SelectAllScrollCells(); break;
    case POINTER_SELECT_COLUMNS: selection.SelectColumnBlock(cell, false, true); break;
    case POINTER_SELECT_ROWS: selection.SelectRowBlock(cell, false, true); break;
    case POINTER_SELECT_CELLS: selection.SelectCellBlock(cell, false, true); break;
    default: break;
  }
}

// ---- Helpers ----------------------------------------------------------------

int CGridPointer::BorderModeAt(GridPoint pt) {
  // Columns are tested first, so a point on both a column and a row border reports the column; a
  // border whose kind is not sizable reports idle.
  if (m_bColumnsSizable && m_Parts.layout.IsOnColumnBorder(pt)) return POINTER_OVER_COLUMN_BORDER;
  if (m_bRowsSizable && m_Parts.layout.IsOnRowBorder(pt)) return POINTER_OVER_ROW_BORDER;
  return POINTER_IDLE;
}

bool CGridPointer::InCellText(CCellID id, GridPoint pt) {
  // True only when the cell exists, has a rectangle and a text area, and the point lies in that
  // area with its edges counted as inside; the text area starts as the cell rectangle for
  // GetTextArea to narrow.
  CGridCellBase* cell = m_Parts.shape.IsValid(id) ? m_Parts.cells.GetCell(id.row, id.col) : nullptr;
  GridRect rect;
  if (!cell || !m_Parts.layout.GetCellRect(id, &rect)) return false;
  GridRect text = rect;
  if (!cell->GetTextArea(&text)) return false;
  return pt.x >= text.left && pt.x <= text.right && pt.y >= text.top && pt.y <= text.bottom;
}

// The line is drawn by the paint handler from the grid's state (a toolkit
// may not draw outside its paint), so moving it means invalidating.
bool CGridPointer::GetSizingLine(GridRect* r) const {
  const GridRect client = m_Binding.ClientRect();
  // The line is two pixels thick at the last tracked coordinate and spans the whole client height
  // (width); for example x 100 gives {100, 0, 102, bottom}. Outside the sizing modes nothing is
  // returned, so callers invalidate nothing.
  if (m_Press.GetMode() == POINTER_SIZING_COLUMN) {
    *r = GridRect{m_ptLastMouse.x, 0, m_ptLastMouse.x + 2, client.bottom};
    return true;
  }
  if (m_Press.GetMode() == POINTER_SIZING_ROW) {
    *r = GridRect{0, m_ptLastMouse.y, client.right, m_ptLastMouse.y + 2};
    return true;
  }
  return false;
}

void CGridPointer::InvalidateSizingLine() {
  GridRect line;
  // Callers invalidate before and after m_ptLastMouse changes, so both the old and the new line
  // are repainted.
  if (GetSizingLine(&line)) m_Binding.Invalidate(&line, false);
}

GridPoint CGridPointer::ClampToSizingRange(GridPoint pt) const {
  // Only the coordinate along the sizing axis is clamped into [m_nSizingMin, m_nSizingMax]; with
  // min 40 and max 640, x 20 becomes 40. Outside the sizing modes the point is unchanged.
  if (m_Press.GetMode() == POINTER_SIZING_COLUMN) pt.x = std::max(m_nSizingMin, std::min(pt.x, m_nSizingMax));
  if (m_Press.GetMode() == POINTER_SIZING_ROW) pt.y = std::max(m_nSizingMin, std::min(pt.y, m_nSizingMax));
  return pt;
}

// Ends whatever the press began: line, capture, timer, mode.
void CGridPointer::EndPress() {
  // The line is invalidated while the mode is still a sizing mode; once it is idle GetSizingLine
  // returns nothing.
  InvalidateSizingLine();
  m_Press.ReleaseCapture();
  m_Press.StopAutoScroll();
  m_Press.SetButtonHeld(false);
  m_nSizingIndex = -1;
  m_Press.SetMode(POINTER_IDLE, GRID_CURSOR_ARROW);
}

// A border press: choose the column (row) to resize. The border at the
// left (top) of a cell belongs to the one before it.
bool CGridPointer::BeginSizing(bool columns, GridPoint pt) {
  IGridLayout& layout = m_Parts.layout;
  const IGridSizes& sizes = m_Parts.sizes;
  const CCellID pressed = m_Press.GetPressedCell();
  const int grip = layout.GetBorderGrip();
  const int count = columns ? m_Parts.shape.GetColumnCount() : m_Parts.shape.GetRowCount();
  auto size = [&](int i) { return columns ? sizes.GetColumnWidth(i) : sizes.GetRowHeight(i); };
  auto corner = [&](int i, GridPoint* p) {
    return columns ? layout.GetCellCorner(pressed.row, i, p) : layout.GetCellCorner(i, pressed.col, p);
  };
  const int at = columns ? pt.x : pt.y;
  int index = columns ? pressed.col : pressed.row;
  GridRect vis;
  layout.GetVisibleScrollArea(&vis);
  const int visEdge = columns ? vis.right : vis.bottom;
  bool lastNarrow = false;
  // A last row or column narrower than the grip has no reachable far border of its own, so a press
  // within the grip of the visible area's edge resizes it directly.
  if (count > 0 && size(count - 1) < grip && std::abs(at - visEdge) < grip) {
    index = count - 1;
    lastNarrow = true;
  }
  GridPoint start;
  if (!corner(index, &start)) return false;
  // A press at least a grip past the cell's start is on its far border and resizes the cell
  // itself; nearer, it is on the near border and resizes the one before. With grip 3 and start.x
  // 100, x 101 targets index - 1 and x 180 targets index.
  const bool farBorder = at - (columns ? start.x : start.y) >= grip;
  int target = (farBorder || lastNarrow) ? index : index - 1;
  const bool resizeHidden = columns ? m_bResizeHiddenColumns : m_bResizeHiddenRows;
  // Unless hidden ones may be resized, zero-sized rows or columns before are skipped so the border
  // drags the nearest shown one; the far border of the last one keeps its target.
  if (!resizeHidden && !(farBorder && index == count - 1)) {
    while (target >= 0 && size(target) <= 0) --target;
  }
  // A target below zero is the border before the first row or column; a moved target needs its own
  // corner as the sizing origin.
  if (target < 0 || (target != index && !corner(target, &start))) return false;
  const GridRect client = m_Binding.ClientRect();
  const int origin = columns ? start.x : start.y;
  // The line may travel the client extent less the fixed area past the target's start, at least 1;
  // client width 800, fixed width 60 and origin 200 give the range 200..940.
  const int room =
      columns ? client.Width() - layout.GetFixedColumnWidth() : client.Height() - layout.GetFixedRowHeight();
  m_nSizingIndex = target;
  m_nSizingMin = origin;
  m_nSizingMax = origin + std::max(room, 1);
  m_Press.SetMode(columns ? POINTER_SIZING_COLUMN : POINTER_SIZING_ROW,
                  columns ? GRID_CURSOR_SIZE_WE : GRID_CURSOR_SIZE_NS);
  // The starting point is clamped too, so the first line drawn is already inside the range.
  m_ptLastMouse = ClampToSizingRange(pt);
  InvalidateSizingLine();
  return true;
}

void CGridPointer::FinishSizing(GridPoint pt) {
  const bool columns = m_Press.GetMode() == POINTER_SIZING_COLUMN;
  InvalidateSizingLine();
  pt = ClampToSizingRange(pt);
  // Nothing changes when the release is at the press point, at (0, 0), or no target was chosen.
  if ((pt.x == m_ptClickDown.x && pt.y == m_ptClickDown.y) || (pt.x == 0 && pt.y == 0) || m_nSizingIndex < 0) return;
  const CCellID pressed = m_Press.GetPressedCell();
  GridPoint start;
  const bool placed = columns ? m_Parts.layout.GetCellCorner(pressed.row, m_nSizingIndex, &start)
                              : m_Parts.layout.GetCellCorner(m_nSizingIndex, pressed.col, &start);
  if (!placed) return;
  const bool canHide = columns ? m_bColumnsCanHide : m_bRowsCanHide;
  // The new size is the distance from the target's start to the clamped release, floored at 0 when
  // hiding is allowed and at 1 otherwise; start.x 200 and a release at 150 give -50, so 0 or 1.
  const int size = std::max(canHide ? 0 : 1, columns ? pt.x - start.x : pt.y - start.y);
  if (columns)
    m_Parts.sizing.SetColumnWidth(m_nSizingIndex, size);
  else
    m_Parts.sizing.SetRowHeight(m_nSizingIndex, size);
  // The total extent changed, so the scroll bars are recomputed before the whole window is
  // repainted.
  m_Parts.scrolling.RecalcScrollBars();
  m_Binding.Invalidate(nullptr, true);
}

// ---- Left button ------------------------------------------------------------

void CGridPointer::OnLButtonDown(unsigned flags, GridPoint pt) {
  const IGridShape& shape = m_Parts.shape;
  IGridSelection& selection = m_Parts.selection;
  m_Parts.tips.Dismiss();
  if (IGridHost* host = m_Binding.Host()) host->SetKeyboardFocus();
  m_Press.SetDragColumn(-1);
  m_Press.SetButtonHeld(true);
  // The press point is kept for the click-to-edit jitter test and for FinishSizing's
  // unchanged-release test.
  m_ptClickDown = pt;
  const CCellID pressed = m_Parts.layout.HitTestCell(pt, true);
  m_Press.SetPressedCell(pressed);
  // Outside every cell the press ends here: held, but with no mode change and no capture.
  if (!shape.IsValid(pressed)) return;
  m_Press.SetDragRow(pressed.row);

  // A plain press moves the anchor; with Shift the anchor stays, or becomes the focus cell when it
  // is not valid.
  if (!(flags & MK_SHIFT))
    selection.SetAnchor(pressed);
  else if (!shape.IsValid(selection.GetAnchor()))
    selection.SetAnchor(selection.GetFocusCell());

  // Any edit ends before the pressed cell hears of the press.
  m_Hooks.StopEditing();
  if (CGridCellBase* cell = m_Parts.cells.GetCell(pressed.row, pressed.col))
    cell->OnCellPress(m_Parts.layout.GetPointInCell(pressed.row, pressed.col, pt));

  const bool ctrl = flags & MK_CONTROL;
  // A press on the focus cell's text, without Ctrl, on an editable cell is deferred without
  // capture: the release opens the edit, or a move past the jitter begins a drag.
  if (pressed == selection.GetFocusCell() && !ctrl && InCellText(pressed, pt) &&
      m_Parts.editing.IsCellEditable(pressed)) {
    m_Press.SetMode(POINTER_PENDING_EDIT);
    return;
  }
  const bool fixed = shape.IsCellFixed(pressed.row, pressed.col);
  const int mode = m_Press.GetMode();
  // On a selected cell the focus moves there; with Ctrl the press ends after one row-block or
  // cell-block call and takes no capture, otherwise a drag may follow when drag-and-drop is on.
  if (selection.IsCellSelected(pressed)) {
    selection.SetFocusCell(pressed);
    if (ctrl) {
      if (selection.GetWholeRowMode())
        selection.SelectRowBlock(pressed, true, false);
      else
        selection.SelectCellBlock(pressed, true, false);
      return;
    }
    if (m_Parts.drag.GetDragDropOn()) m_Press.SetMode(POINTER_PENDING_DRAG);
  } else if (mode != POINTER_OVER_COLUMN_BORDER && mode != POINTER_OVER_ROW_BORDER) {
    // Off the selection the focus moves unless the pointer is over a border; a fixed cell leaves
    // the focus at an invalid id.
    selection.SetFocusCell(fixed ? CCellID() : pressed);
  }

  m_Press.Capture();
  // A press that arrives with no move before it may still be idle over a border, so the border is
  // tested here.
  if (m_Press.IsIdle()) {
    const int border = BorderModeAt(pt);
    if (border != POINTER_IDLE)
      m_Press.SetMode(border, border == POINTER_OVER_COLUMN_BORDER ? GRID_CURSOR_SIZE_WE : GRID_CURSOR_SIZE_NS);
  }

  if (m_Press.GetMode() == POINTER_OVER_COLUMN_BORDER || m_Press.GetMode() == POINTER_OVER_ROW_BORDER) {
    // A border press that finds no target ends at once, releasing the capture just taken.
    if (!BeginSizing(m_Press.GetMode() == POINTER_OVER_COLUMN_BORDER, pt)) EndPress();
    return;
  }
  if (m_Press.GetMode() != POINTER_PENDING_DRAG) {
    m_Binding.NotifyParent(pressed.row, pressed.col, GRID_SEL_CHANGING);
    selection.KeepSelection(ctrl);
    // A header-row press goes to the hook first; with movable columns a press on a scrolling
    // column's header then clears the selection and pends a drag of that column.
    if (pressed.row < shape.GetFixedRowCount()) {
      m_Hooks.PressInFixedRow(pressed);
      if (m_Parts.drag.GetColumnsMovable() && pressed.col >= shape.GetFixedColumnCount()) {
        selection.ClearSelection();
        m_Press.SetMode(POINTER_PENDING_DRAG);
        m_Press.SetDragColumn(pressed.col);
      }
    } else if (pressed.col < shape.GetFixedColumnCount()) {
      m_Hooks.PressInFixedColumn(pressed);
    } else {
      // In scrolling cells the mode follows the whole-row setting, and the timer keeps extending
      // the selection while the button is held beyond the cells.
      m_Press.SetMode(selection.GetWholeRowMode() ? POINTER_SELECT_ROWS : POINTER_SELECT_CELLS);
      SelectByMode(pressed);
      m_Press.StartAutoScroll(m_nAutoScrollInterval);
    }
  }
  m_ptLastMouse = pt;
}

void CGridPointer::PressInFixedColumn(CCellID cell) {
  if (!m_Parts.shape.IsValid(cell) || !m_Parts.selection.GetHeaderColumnSelects()) return;
  // A press in the fixed corner selects all, elsewhere in the fixed columns whole rows; nothing
  // happens when header-column selection is off.
  m_Press.SetMode(cell.row < m_Parts.shape.GetFixedRowCount() ? POINTER_SELECT_ALL : POINTER_SELECT_ROWS);
  SelectByMode(cell);
}

void CGridPointer::PressInFixedRow(CCellID cell) {
  if (!m_Parts.shape.IsValid(cell)) return;
  if (m_bSortOnHeaderClick) {
    m_Binding.SetWaitCursor(true);
    // Pressing the column already sorted ascending sorts it descending; any other press sorts
    // ascending. With column 2 sorted ascending, a press on column 2 calls SortItems(2, false, 0).
    const bool descending = cell.col == m_Parts.sorting.GetSortColumn() && m_Parts.sorting.GetSortAscending();
    m_Hooks.SortItems(cell.col, !descending, 0);
    m_Binding.SetWaitCursor(false);
    m_Binding.Invalidate(nullptr, true);
  }
  if (m_Parts.selection.GetHeaderRowSelects()) {
    m_Press.SetMode(cell.col < m_Parts.shape.GetFixedColumnCount() ? POINTER_SELECT_ALL : POINTER_SELECT_COLUMNS);
    SelectByMode(cell);
  }
}

void CGridPointer::OnMouseMove(unsigned flags, GridPoint pt) {
  const IGridShape& shape = m_Parts.shape;
  // A click-to-edit press has no capture: its release may have happened
  // outside the window.
  if (m_Press.GetMode() == POINTER_PENDING_EDIT && !(flags & MK_LBUTTON)) {
    m_Press.SetMode(POINTER_IDLE);
    m_Press.SetButtonHeld(false);
  }
  const int mode = m_Press.GetMode();
  const bool sizing = mode == POINTER_SIZING_COLUMN || mode == POINTER_SIZING_ROW;
  // Sizing is clamped before the containment test, and sizing and dragging keep tracking outside
  // the client area.
  if (sizing) pt = ClampToSizingRange(pt);
  const GridRect client = m_Binding.ClientRect();
  if (!sizing && mode != POINTER_DRAGGING && !client.Contains(pt.x, pt.y)) return;

  // A header drag only forwards the point to the drag-over hook.
  if (m_Press.HeaderDragUnderway()) {
    m_Hooks.OnDragOver(nullptr, flags, pt);
    m_ptLastMouse = pt;
    return;
  }
  // With no press under way, or one only idle or over a border, the mode and cursor follow the
  // border under the pointer.
  if (!m_Press.IsButtonHeld() || mode == POINTER_IDLE || mode == POINTER_OVER_COLUMN_BORDER ||
      mode == POINTER_OVER_ROW_BORDER) {
    const int border = BorderModeAt(pt);
    if (border != mode) {
      m_Press.SetMode(border, border == POINTER_OVER_COLUMN_BORDER ? GRID_CURSOR_SIZE_WE
                              : border == POINTER_OVER_ROW_BORDER  ? GRID_CURSOR_SIZE_NS
                                                                   : GRID_CURSOR_ARROW);
    }
    // Cells hear of hover only while idle, and in virtual mode only when tips are on.
    if (m_Press.IsIdle() && (!m_Parts.cells.GetVirtualMode() || m_Parts.tips.GetTipsOn())) {
      const CCellID id = m_Parts.layout.HitTestCell(pt, true);
      if (shape.IsValid(id))
        if (CGridCellBase* cell = m_Parts.cells.GetCell(id.row, id.col)) cell->OnCellHover();
    }
    m_Parts.tips.Update(pt);
    m_ptLastMouse = pt;
    return;
  }
  // A held press that began outside the cells, or whose button is no longer down, only tracks the
  // point.
  if (!shape.IsValid(m_Press.GetPressedCell()) || !(flags & MK_LBUTTON)) {
    m_ptLastMouse = pt;
    return;
  }
  switch (mode) {
    case POINTER_SELECT_COLUMNS:
    case POINTER_SELECT_ROWS:
    case POINTER_SELECT_CELLS: {
      const CCellID id = m_Parts.layout.HitTestCell(pt, true);
      if (!shape.IsValid(id)) return;
      // Only entering a new cell extends the selection; in cell mode a fixed cell does not take
      // the focus, while the rows and columns modes let a header cell take it.
      if (id != m_Parts.selection.GetFocusCell()) {
        SelectByMode(id);
        if (!shape.IsCellFixed(id.row, id.col) || mode != POINTER_SELECT_CELLS) m_Parts.selection.SetFocusCell(id);
      }
      break;
    }
    case POINTER_SIZING_ROW:
    case POINTER_SIZING_COLUMN:
      // The old line is invalidated, the point moved, then the new line invalidated.
      InvalidateSizingLine();
      m_ptLastMouse = pt;
      InvalidateSizingLine();
      break;
    case POINTER_PENDING_EDIT:
    case POINTER_PENDING_DRAG: {
      // A hand never holds still: a small jitter keeps a click a click.
      IGridHost* host = m_Binding.Host();
      // Thresholds come from the host, 4 pixels without one; only a pending edit tolerates jitter.
      // A press at x 100 moved to 104 stays a pending edit, at 105 it becomes a drag; a pending
      // drag starts on any move.
      const int dx = host ? host->DragThreshold(false) : 4;
      const int dy = host ? host->DragThreshold(true) : 4;
      if (mode == POINTER_PENDING_EDIT && std::abs(pt.x - m_ptClickDown.x) <= dx && std::abs(pt.y - m_ptClickDown.y) <= dy)
        return;
      m_Press.SetMode(POINTER_PENDING_DRAG);
      m_Hooks.BeginSelectionDrag();
      break;
    }
    default:
      break;
  }
  m_ptLastMouse = pt;
}

// The focus cell takes the release as a click, at its own coordinates.
void CGridPointer::ClickFocusCell(GridPoint pt) {
  const CCellID focus = m_Parts.selection.GetFocusCell();
  if (!m_Parts.shape.IsValid(focus)) return;
  if (CGridCellBase* cell = m_Parts.cells.GetCell(focus.row, focus.col))
    cell->OnCellClick(m_Parts.layout.GetPointInCell(focus.row, focus.col, pt));
}

void CGridPointer::OnLButtonUp(unsigned flags, GridPoint pt) {
  const IGridShape& shape = m_Parts.shape;
  IGridSelection& selection = m_Parts.selection;
  // A release with no held press, as after EndPress, sends no click and posts no command.
  const bool pressed = m_Press.IsButtonHeld();
  // Held flag, capture and timer end before the mode's handling, so the hooks see the press over.
  m_Press.SetButtonHeld(false);
  m_Press.ReleaseCapture();
  m_Press.StopAutoScroll();
  const CCellID press = m_Press.GetPressedCell();
  switch (m_Press.GetMode()) {
    case POINTER_DRAGGING:
      if (m_Press.HeaderDragUnderway()) m_Hooks.OnDrop(nullptr, GRID_DROP_MOVE, pt);
      break;
    case POINTER_PENDING_EDIT:
      if (pressed && shape.IsValid(selection.GetFocusCell())) {
        const CCellID focus = selection.GetFocusCell();
        const GridPoint inCell = m_Parts.layout.GetPointInCell(focus.row, focus.col, pt);
        // The edit opens at the focus cell, with the release point in that cell's coordinates.
        m_Hooks.StartCellEdit(focus.row, focus.col, inCell, VK_LBUTTON, GRID_START_MOUSE);
        // A cell that edits nothing in place (a link) takes the release as
        // the click it is.
        if (m_Parts.editing.GetEditingCell() != focus && shape.IsValid(focus))
          if (CGridCellBase* cell = m_Parts.cells.GetCell(focus.row, focus.col)) cell->OnCellClick(inCell);
      }
      break;
    case POINTER_PENDING_DRAG: {
      // A press on a selected cell that never moved is a click: the selection is cleared, leaving
      // the focus, with changing and changed sent around it.
      ClickFocusCell(pt);
      m_Binding.NotifyParent(press.row, press.col, NM_CLICK);
      m_Binding.NotifyParent(press.row, press.col, GRID_SEL_CHANGING);
      selection.ClearSelection();
      const CCellID focus = selection.GetFocusCell();
      m_Binding.NotifyParent(focus.row, focus.col, GRID_SEL_CHANGED);
      break;
    }
    case POINTER_SIZING_COLUMN:
    case POINTER_SIZING_ROW:
      FinishSizing(pt);
      break;
    default: {
      // An ordinary selection release sends changed, then the click, only for a press that began
      // on a cell.
      if (!pressed || !shape.IsValid(press)) break;
      const CCellID focus = selection.GetFocusCell();
      m_Binding.NotifyParent(focus.row, focus.col, GRID_SEL_CHANGED);
      ClickFocusCell(pt);
      m_Binding.NotifyParent(press.row, press.col, NM_CLICK);
      break;
    }
  }
  m_nSizingIndex = -1;
  m_Press.SetMode(POINTER_IDLE, GRID_CURSOR_ARROW);
  // The command is posted only for a press that began on a cell.
  if (pressed && shape.IsValid(press)) m_Binding.PostCommand();
}

void CGridPointer::AutoSizeAtBorder(bool columns, CCellID cell, GridPoint pt) {
  GridPoint start;
  if (!m_Parts.layout.GetCellCorner(cell, &start)) return;
  int index = columns ? cell.col : cell.row;
  // As in BeginSizing, a point within the grip of the cell's start is on the border of the one
  // before; zero-sized ones are skipped back whatever the resize-hidden settings say.
  if ((columns ? pt.x - start.x : pt.y - start.y) < m_Parts.layout.GetBorderGrip()) --index;
  while (index >= 0 && (columns ? m_Parts.sizes.GetColumnWidth(index) : m_Parts.sizes.GetRowHeight(index)) <= 0) --index;
  if (index < 0) return;
  if (columns)
    m_Parts.sizing.FitColumnToContent(index, static_cast<unsigned>(m_Parts.sizing.GetFitScope()), true);
  else
    m_Parts.sizing.FitRowToContent(index, true);
  m_Binding.Invalidate(nullptr, true);
}

// The toolkit may deliver down, up, down, double-click, up: the second
// down has then begun a press of its own, which the double click replaces.
void CGridPointer::OnLButtonDblClk(unsigned flags, GridPoint pt) {
  const IGridShape& shape = m_Parts.shape;
  m_Parts.tips.Dismiss();
  const CCellID id = m_Parts.layout.HitTestCell(pt, true);
  if (!shape.IsValid(id)) return;
  const int border = BorderModeAt(pt);
  // Sizing begun by the second down is ended so its line and capture do not outlast the double
  // click.
  if (m_Press.GetMode() == POINTER_SIZING_COLUMN || m_Press.GetMode() == POINTER_SIZING_ROW) EndPress();
  // The second down's pending edit is dropped; the double click opens its own edit below and the
  // release takes the default path.
  if (m_Press.GetMode() == POINTER_PENDING_EDIT) m_Press.SetMode(POINTER_IDLE);
  if (border == POINTER_OVER_COLUMN_BORDER) {
    AutoSizeAtBorder(true, id, pt);
    // The border mode is set again so the size cursor stays while the pointer is still on the
    // border.
    m_Press.SetMode(border, GRID_CURSOR_SIZE_WE);
    return;
  }
  if (border == POINTER_OVER_ROW_BORDER) {
    AutoSizeAtBorder(false, id, pt);
    m_Press.SetMode(border, GRID_CURSOR_SIZE_NS);
    return;
  }
  const GridPoint inCell = m_Parts.layout.GetPointInCell(id.row, id.col, pt);
  const bool inText = InCellText(id, pt);
  const bool fixed = shape.IsCellFixed(id.row, id.col);
  // The edit opens only on a scrolling cell's text, and only when the second down hit a cell or
  // whole-row mode is on; the cell hears of the double click either way.
  if (!fixed && inText && (shape.IsValid(m_Press.GetPressedCell()) || m_Parts.selection.GetWholeRowMode()))
    m_Hooks.StartCellEdit(id.row, id.col, inCell, VK_LBUTTON, GRID_START_MOUSE);
  if (CGridCellBase* cell = m_Parts.cells.GetCell(id.row, id.col)) cell->OnCellDoubleClick(inCell);
  m_Binding.NotifyParent(id.row, id.col, NM_DBLCLK);
}

// ---- Right button, timer, cursor, capture ----------------------------------

void CGridPointer::OnRButtonUp(unsigned flags, GridPoint pt) {
  const IGridShape& shape = m_Parts.shape;
  m_Parts.tips.Dismiss();
  m_Hooks.StopEditing();
  CCellID id = m_Parts.layout.HitTestCell(pt, true);
  if (!shape.IsValid(id)) {
    // A right click outside the cells is reported with row and column -1.
    m_Binding.NotifyParent(-1, -1, NM_RCLICK);
    return;
  }
  m_Parts.selection.SetFocusCell(CCellID());
  // A right click on a fixed cell puts the focus on the first scrolling row or column instead;
  // with one fixed row, a click at (0, 5) focuses (1, 5).
  m_Parts.selection.SetFocusCell(
      CCellID(std::max(id.row, shape.GetFixedRowCount()), std::max(id.col, shape.GetFixedColumnCount())));
  if (CGridCellBase* cell = m_Parts.cells.GetCell(id.row, id.col))
    cell->OnCellRightClick(m_Parts.layout.GetPointInCell(id.row, id.col, pt));
  m_Binding.NotifyParent(id.row, id.col, NM_RCLICK);
}

void CGridPointer::StepFocus(unsigned key) {
  m_Parts.tips.Dismiss();
  const CCellID focus = m_Parts.selection.GetFocusCell();
  if (!m_Parts.shape.IsValid(focus)) return;
  // Displayed column widths, raw row heights and the fixed counts make the space NextCellForKey
  // moves in, here with no modifier keys.
  const std::vector<int> widths = DisplayColumnWidths(m_Parts.shape, m_Parts.sizes);
  const GridKeySpace space{m_Parts.shape.GetFixedRowCount(), m_Parts.shape.GetFixedColumnCount(),
                           m_Parts.sizes.GetRowHeights(), widths};
  const GridKeyMove move = NextCellForKey(key, 0, focus, space);
  // At an edge the key leads nowhere and nothing scrolls.
  if (move.to == focus) return;
  m_Parts.selection.SetFocusCell(move.to);
  m_Parts.scrolling.ScrollStepIntoView(move.to, move.step, false, false);
}

// Scrolls by a row or column per tick towards the pointer: the focus moves
// on into view and the selection reaches the cell at the edge.
void CGridPointer::OnTimer(unsigned id) {
  if (id != GRID_AUTOSCROLL_TIMER) return;
  GridPoint pt;
  IGridHost* host = m_Binding.Host();
  // No host, or no pointer position from it, means no step this tick.
  if (!host || !host->GetPointerPos(&pt)) return;
  IGridLayout& layout = m_Parts.layout;
  const GridRect client = m_Binding.ClientRect();
  const int fixedW = layout.GetFixedColumnWidth(), fixedH = layout.GetFixedRowHeight();
  auto clamp = [](int v, int lo, int hi) { return std::max(lo, std::min(v, hi)); };
  // Vertical then horizontal, each at most one step per tick. With client 800x600, fixed area
  // 60x20 and the pointer at (900, 650), the focus steps down and the selection reaches the cell
  // at (799, 599), then steps right and reaches (799, 599) again.
  if (pt.y >= client.bottom) {
    StepFocus(VK_DOWN);
    SelectByMode(layout.HitTestCell(GridPoint{clamp(pt.x, fixedW, client.right - 1), client.bottom - 1}, true));
  } else if (pt.y < fixedH) {
    StepFocus(VK_UP);
    SelectByMode(layout.HitTestCell(GridPoint{clamp(pt.x, fixedW, client.right - 1), fixedH + 1}, true));
  }
  if (pt.x >= client.right) {
    StepFocus(VK_RIGHT);
    SelectByMode(layout.HitTestCell(GridPoint{client.right - 1, clamp(pt.y, fixedH, client.bottom - 1)}, true));
  } else if (pt.x < fixedW) {
    StepFocus(VK_LEFT);
    SelectByMode(layout.HitTestCell(GridPoint{fixedW + 1, clamp(pt.y, fixedH, client.bottom - 1)}, true));
  }
}

bool CGridPointer::OnSetCursor(GridPoint pt) {
  IGridHost* host = m_Binding.Host();
  if (!host) return false;
  // Border and sizing modes show the size cursor; a drag keeps whatever cursor it set.
  switch (m_Press.GetMode()) {
    case POINTER_OVER_ROW_BORDER:
    case POINTER_SIZING_ROW: host->SetPointerCursor(GRID_CURSOR_SIZE_NS); return true;
    case POINTER_OVER_COLUMN_BORDER:
    case POINTER_SIZING_COLUMN: host->SetPointerCursor(GRID_CURSOR_SIZE_WE); return true;
    case POINTER_DRAGGING: return true;
    default: break;
  }
  // Outside virtual mode the cell under the pointer sets the cursor and its answer is returned.
  if (!m_Parts.cells.GetVirtualMode()) {
    const CCellID id = m_Parts.layout.HitTestCell(pt, true);
    if (m_Parts.shape.IsValid(id))
      if (CGridCellBase* cell = m_Parts.cells.GetCell(id.row, id.col)) return cell->OnSetCursor();
  }
  host->SetPointerCursor(GRID_CURSOR_ARROW);
  return true;
}

// Losing the capture ends any press: no release will come.
void CGridPointer::OnCaptureChanged() {
  // The capture flag is cleared first, so EndPress's ReleaseCapture does not release a capture the
  // window already took away.
  m_Press.CaptureLost();
  if (m_Press.HeaderDragUnderway()) m_Hooks.OnDragLeave();
  // With no held button, no drag and no timer there is nothing to end.
  if (!m_Press.IsButtonHeld() && m_Press.GetMode() != POINTER_DRAGGING && !m_Press.IsAutoScrolling()) return;
  EndPress();
}
