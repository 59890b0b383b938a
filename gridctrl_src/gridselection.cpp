// Moving the focus, selecting areas and blocks, and the selected-cell map.
#include "gridselection.h"

#include <algorithm>

#include "gridcheck.h"
#include "gridcore.h"

// ---- Focus and selection -------------------------------------------------

CCellID CGridSelection::SetFocusCell(CCellID cell) {
  // When the requested cell already has the focus, nothing is clamped or redrawn, and the return
  // value is that same cell, which is also the previous focus.
  if (cell == m_idFocus) return cell;
  const CCellID prev = m_idFocus;
  // Row -1 and column -1 pass through unclamped, so (-1,-1) can clear the focus. Any other row
  // inside the fixed rows moves to the first scrollable row: with 1 fixed row, (0,3) becomes
  // (1,3). Column 16 does the same for columns.
  if (cell.row != -1 && cell.row < m_Grid.GetFixedRowCount()) cell.row = m_Grid.GetFixedRowCount();
  if (cell.col != -1 && cell.col < m_Grid.GetFixedColumnCount()) cell.col = m_Grid.GetFixedColumnCount();
  // A cell outside the table is no focus: the keys would act on nothing.
  if (!m_Grid.IsValid(cell)) cell = CCellID();
  // Clamping or invalidating can land back on the current focus, for example a press on a fixed
  // cell beside it; then nothing changes and nothing is redrawn.
  if (cell == prev) return prev;
  m_idFocus = cell;
  // Worked out before the redraws so that the header cells are redrawn only along the axis the
  // focus actually crossed.
  const bool colChanged = prev.col != cell.col, rowChanged = prev.row != cell.row;
  // Redraws the fixed-row cells of id's column and the fixed-column cells of id's row, so any
  // header highlight follows the focus. Nothing is redrawn unless m_bHighlightFocusHeaders is set.
  auto redrawHeaders = [&](const CCellID& id) {
    if (!m_bHighlightFocusHeaders) return;
    if (colChanged)
      for (int r = 0; r < m_Grid.GetFixedRowCount(); ++r) m_Grid.RedrawCell(r, id.col);
    if (rowChanged)
      for (int c = 0; c < m_Grid.GetFixedColumnCount(); ++c) m_Grid.RedrawCell(id.row, c);
  };
  // The old cell is redrawn first so it loses its focus look. An invalid previous focus, such as
  // (-1,-1) before any focus was set, is skipped.
  if (m_Grid.IsValid(prev)) {
    m_Grid.RedrawCell(prev);
    redrawHeaders(prev);
  }
  if (m_Grid.IsValid(m_idFocus)) {
    m_Grid.RedrawCell(m_idFocus);
    redrawHeaders(m_idFocus);
  }
  // The caller gets the previous focus, not the new one.
  return prev;
}

// With selection switched off this reports nothing as selected, though the marks stay in the map
// and StateBits still shows them.
bool CGridSelection::IsCellSelected(int row, int col) const { return m_bCanSelect && IsMarked(row, col); }

uint32_t CGridSelection::StateBits(int row, int col) const {
  uint32_t state = CCellID(row, col) == m_idFocus ? CELL_STATE_FOCUS : 0;
  // The empty() test skips the hash lookup in the common case where nothing is selected.
  if (!m_mapSelection.empty() && IsMarked(row, col)) state |= CELL_STATE_SELECTED;
  return state;
}

void CGridSelection::RepaintSelectedCell(const CCellID& id, IGridDC* dc, bool forceRepaint, const CCellArea& visScroll,
                                    const CCellArea& visFixed) {
  // Cells outside both visible areas are skipped because nothing on screen shows them. Visible
  // cells are drawn at once when there is a DC and forceRepaint is set; otherwise they are
  // invalidated for the next paint.
  const bool onScreen = (visScroll.IsValid() && visScroll.Contains(id)) || (visFixed.IsValid() && visFixed.Contains(id));
  if (!onScreen) return;
  if (forceRepaint && dc)
    m_Grid.RedrawCell(id.row, id.col, dc);
  else
    m_Grid.InvalidateCells(id.row, id.col);
}

void CGridSelection::SetSelectionArea(int minRow, int minCol, int maxRow, int maxCol, bool forceRepaint,
                                 bool selectCells) {
  if (!m_bCanSelect) return;
  // The wait cursor stays on for the whole call and is turned off again after the DC is released.
  if (IGridHost* host = m_Grid.GetHost()) host->SetWaitCursor(true);
  IGridDC* dc = forceRepaint ? m_Grid.AcquireDC(true) : nullptr;
  CCellArea visScroll, visFixed;
  if (m_Grid.WindowExists()) {
    visScroll = m_Grid.GetVisibleScrollArea();
    visFixed = m_Grid.GetVisibleFixedArea();
  }
  // Rows inside the fixed rows move to the first scrollable row, and -1 stays -1. Columns do the
  // same below colLimit. When m_bRowSelectIncludesFixedColumns sets colLimit to 0, column 0 is
  // kept, so a row selection can take in the fixed columns.
  auto clampRow = [this](int r) { return r >= 0 && r < m_Grid.GetFixedRowCount() ? m_Grid.GetFixedRowCount() : r; };
  const int colLimit = m_bRowSelectIncludesFixedColumns ? 0 : m_Grid.GetFixedColumnCount();
  auto clampCol = [this, colLimit](int c) { return c >= 0 && c < colLimit ? m_Grid.GetFixedColumnCount() : c; };
  minRow = clampRow(minRow), maxRow = clampRow(maxRow);
  minCol = clampCol(minCol), maxCol = clampCol(maxCol);
  const CCellArea area(minRow, minCol, maxRow, maxCol);
  // The reset call with all four corners at -1 leaves this false, so no area is filled and the
  // kept selection is not put back.
  const bool allSet = minRow >= 0 && minCol >= 0 && maxRow >= 0 && maxCol >= 0;
  // An area with reversed corners or one past the table's end selects nothing new, but the old
  // selection is still dropped.
  const bool fillsArea =
      allSet && maxRow < m_Grid.GetRowCount() && maxCol < m_Grid.GetColumnCount() && maxRow >= minRow && maxCol >= minCol;

  if (selectCells) {
    // The selected cells are copied out first because the loop below erases from the map it would
    // otherwise be iterating over.
    std::vector<CCellID> previous;
    previous.reserve(m_mapSelection.size());
    for (const auto& entry : m_mapSelection) previous.push_back(entry.second);
    for (const CCellID& id : previous) {
      // A cell the new area selects again keeps its bit: a drag step then
      // costs the cells it adds or drops, not the whole block twice.
      if (fillsArea && area.Contains(id) && m_Grid.IsValid(id)) continue;
      m_mapSelection.erase(CellKey(id.row, id.col));
      // Only a dropped cell that lies outside the new area and is still valid is repainted here,
      // so it loses its highlight.
      if (m_Grid.IsValid(id) && !area.Contains(id)) RepaintSelectedCell(id, dc, forceRepaint, visScroll, visFixed);
    }
    // The snapshot taken by KeepSelection is added back on top of the new area. This is skipped
    // when single-row whole-row mode is on and on a reset call.
    if (!(m_Grid.GetWholeRowMode() && m_bSingleRowOnly) && allSet) {
      for (const auto& entry : m_mapKeptSelection) {
        const CCellID& id = entry.second;
        if (!m_Grid.IsValid(id)) continue;
        MarkSelected(id.row, id.col, true);
        RepaintSelectedCell(id, dc, forceRepaint, visScroll, visFixed);
      }
    }
  }

  if (fillsArea) {
    for (int row = minRow; row <= maxRow; ++row) {
      for (int col = minCol; col <= maxCol; ++col) {
        // Cells already in the wanted state are skipped, so only cells that change are repainted.
        // With selectCells false the area is deselected instead.
        if (IsMarked(row, col) == selectCells) continue;
        MarkSelected(row, col, selectCells);
        RepaintSelectedCell(CCellID(row, col), dc, forceRepaint, visScroll, visFixed);
      }
    }
  }
  if (dc) m_Grid.ReleaseDC(dc);
  if (IGridHost* host = m_Grid.GetHost()) host->SetWaitCursor(false);
}

void CGridSelection::ResetSelection() {
  m_mapKeptSelection.clear();
  // The kept selection is emptied first. The -1 area then drops every mark and repaints the
  // visible cells that lose one.
  SetSelectionArea(-1, -1, -1, -1, false, true);
  // Without selection enabled the map can still hold entries set through
  // SetItemState; they go too.
  m_mapSelection.clear();
}

void CGridSelection::ClearSelection() {
  ResetSelection();
  // Unlike ResetSelection, this also clears the focus by setting (-1,-1) through the grid.
  m_Grid.SetFocusCell(-1, -1);
}

void CGridSelection::SelectAllScrollCells() {
  if (!m_bCanSelect) return;
  // The area runs from the first scrollable cell to the last cell in the table and replaces the
  // old selection; cells are invalidated, not drawn at once.
  SetSelectionArea(m_Grid.GetFixedRowCount(), m_Grid.GetFixedColumnCount(), m_Grid.GetRowCount() - 1, m_Grid.GetColumnCount() - 1, false, true);
}

void CGridSelection::SelectCellBlock(CCellID cell, bool forceRepaint, bool selectCells) {
  if (!m_bCanSelect || !m_Grid.IsValid(cell)) return;
  if (cell.row < m_Grid.GetFixedRowCount() || cell.col < m_Grid.GetFixedColumnCount()) return;
  // The corners come from the anchor and the cell in either direction: anchor (5,2) and cell (3,4)
  // give rows 3..5 and columns 2..4.
  SetSelectionArea(std::min(m_idAnchor.row, cell.row), std::min(m_idAnchor.col, cell.col),
                   std::max(m_idAnchor.row, cell.row), std::max(m_idAnchor.col, cell.col), forceRepaint, selectCells);
}

void CGridSelection::SelectColumnBlock(CCellID cell, bool forceRepaint, bool selectCells) {
  if (!m_bCanSelect || !m_Grid.IsValid(cell) || cell.col < m_Grid.GetFixedColumnCount()) return;
  // The columns take their full height from the first scrollable row. In single-column mode only
  // the cell's own column is used.
  SetSelectionArea(m_Grid.GetFixedRowCount(), m_bSingleColumnOnly ? cell.col : std::min(m_idAnchor.col, cell.col),
                   m_Grid.GetRowCount() - 1, m_bSingleColumnOnly ? cell.col : std::max(m_idAnchor.col, cell.col),
                   forceRepaint, selectCells);
}

void CGridSelection::SelectRowBlock(CCellID cell, bool forceRepaint, bool selectCells) {
  if (!m_bCanSelect || !m_Grid.IsValid(cell) || cell.row < m_Grid.GetFixedRowCount()) return;
  // Single-row selection applies only in whole-row mode.
  const bool single = m_Grid.GetWholeRowMode() && m_bSingleRowOnly;
  SetSelectionArea(single ? cell.row : std::min(m_idAnchor.row, cell.row),
                   m_bRowSelectIncludesFixedColumns ? 0 : m_Grid.GetFixedColumnCount(),
                   single ? cell.row : std::max(m_idAnchor.row, cell.row), m_Grid.GetColumnCount() - 1, forceRepaint,
                   selectCells);
}

CCellArea CGridSelection::GetSelectionBounds() const {
  // The starting area has each minimum above its maximum, and each cell then tightens it: cells
  // (2,3) and (4,1) give rows 2..4 and columns 1..3. An empty selection keeps this inverted area.
  if (m_mapSelection.empty()) return CCellArea(m_Grid.GetRowCount(), m_Grid.GetColumnCount(), -1, -1);
  CCellArea bounds(m_Grid.GetRowCount(), m_Grid.GetColumnCount(), -1, -1);
  for (const auto& entry : m_mapSelection) {
    const CCellID& id = entry.second;
    bounds.SetMinRow(std::min(bounds.GetMinRow(), id.row));
    bounds.SetMinCol(std::min(bounds.GetMinCol(), id.col));
    bounds.SetMaxRow(std::max(bounds.GetMaxRow(), id.row));
    bounds.SetMaxCol(std::max(bounds.GetMaxCol(), id.col));
  }
  return bounds;
}

std::vector<CCellID> CGridSelection::GetSelectedCells() const {
  std::vector<CCellID> cells;
  cells.reserve(m_mapSelection.size());
  // The cells come in hash-map order, not in row or column order.
  for (const auto& entry : m_mapSelection) cells.push_back(entry.second);
  return cells;
}

void CGridSelection::KeepSelection(bool keep) {
  m_mapKeptSelection.clear();
  // The snapshot is re-added by each SetSelectionArea call that selects cells; passing false
  // empties it.
  if (keep) m_mapKeptSelection = m_mapSelection;
}

void CGridSelection::EnableSelection(bool on) {
  // The selection is reset while the old switch still holds, so when selection was on, the cells
  // that lose their marks are repainted.
  if (!on) ResetSelection();
  m_bCanSelect = on;
}

void CGridSelection::MarkSelected(int row, int col, bool selected) {
  if (selected)
    m_mapSelection[CellKey(row, col)] = CCellID(row, col);
  else
    m_mapSelection.erase(CellKey(row, col));
}

void CGridSelection::MoveRows(const std::vector<int>& order) {
  if (order.empty() || m_mapSelection.empty()) return;
  // The order must hold each row of low..low+size-1 exactly once. For order {4,2,3}, low is 2 and
  // to[] maps row 4 to 2, row 2 to 3 and row 3 to 4.
  const int low = *std::min_element(order.begin(), order.end());
  const int high = low + static_cast<int>(order.size());
  std::vector<int> to(order.size());
  for (size_t k = 0; k < order.size(); ++k) to[static_cast<size_t>(order[k] - low)] = low + static_cast<int>(k);
  // A new map is built because rewriting keys in place could overwrite an entry that has not been
  // visited yet.
  std::unordered_map<uint64_t, CCellID> moved;
  moved.reserve(m_mapSelection.size());
  for (const auto& entry : m_mapSelection) {
    CCellID id = entry.second;
    // Rows outside low..high-1 keep their place.
    if (id.row >= low && id.row < high) id.row = to[static_cast<size_t>(id.row - low)];
    moved[CellKey(id.row, id.col)] = id;
  }
  m_mapSelection.swap(moved);
}

void CGridSelection::DropOutside(int rows, int cols) {
  // Both the live selection and the kept snapshot lose any cell at or past the new row or column
  // count, for example after the table shrinks.
  for (auto* map : {&m_mapSelection, &m_mapKeptSelection}) {
    for (auto it = map->begin(); it != map->end();) {
      if (it->second.row >= rows || it->second.col >= cols)
        it = map->erase(it);
      else
        ++it;
    }
  }
}

void CGridSelection::ForgetAll() {
  m_mapSelection.clear();
  m_mapKeptSelection.clear();
}
