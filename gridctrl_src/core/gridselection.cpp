// Moving the focus, selecting areas and blocks, and the selected-cell map.
#include "gridselection.h"

#include <algorithm>

// ---- Focus and selection -------------------------------------------------

CCellID CGridSelection::SetFocusCell(CCellID cell) {
  if (cell == m_idFocus) return cell;
  const CCellID prev = m_idFocus;
  if (cell.row != -1 && cell.row < m_Shape.GetFixedRowCount()) cell.row = m_Shape.GetFixedRowCount();
  if (cell.col != -1 && cell.col < m_Shape.GetFixedColumnCount()) cell.col = m_Shape.GetFixedColumnCount();
  // A cell outside the table is no focus: the keys would act on nothing.
  if (!m_Shape.IsValid(cell)) cell = CCellID();
  if (cell == prev) return prev;
  m_idFocus = cell;
  ShowFocus(prev, false);
  ShowFocus(cell, true);
  for (IGridSelectionObserver* observer : m_arObservers) observer->OnFocusChanged(prev, cell);
  return prev;
}

void CGridSelection::ShowFocus(CCellID cell, bool on) {
  if (m_Shape.IsValid(cell)) m_States.WriteStateBits(cell.row, cell.col, CELL_STATE_FOCUS, on ? CELL_STATE_FOCUS : 0);
}

void CGridSelection::KeepFocusAt(CCellID cell, CCellID carrier) {
  m_idFocus = cell;
  if (carrier == cell) return;
  ShowFocus(carrier, false);
  ShowFocus(cell, true);
}

uint32_t CGridSelection::StateBits(int row, int col) const {
  uint32_t state = CCellID(row, col) == m_idFocus ? CELL_STATE_FOCUS : 0;
  if (!m_mapSelection.empty() && IsMarked(row, col)) state |= CELL_STATE_SELECTED;
  return state;
}

void CGridSelection::SetSelectionArea(int minRow, int minCol, int maxRow, int maxCol, bool forceRepaint,
                                      bool selectCells) {
  if (!m_bCanSelect) return;
  for (IGridSelectionObserver* observer : m_arObservers) observer->OnSelectionChanging(forceRepaint);
  const int fixedRows = m_Shape.GetFixedRowCount(), fixedCols = m_Shape.GetFixedColumnCount();
  auto clampRow = [fixedRows](int r) { return r >= 0 && r < fixedRows ? fixedRows : r; };
  const int colLimit = m_bRowSelectIncludesFixedColumns ? 0 : fixedCols;
  auto clampCol = [fixedCols, colLimit](int c) { return c >= 0 && c < colLimit ? fixedCols : c; };
  minRow = clampRow(minRow), maxRow = clampRow(maxRow);
  minCol = clampCol(minCol), maxCol = clampCol(maxCol);
  const CCellArea area(minRow, minCol, maxRow, maxCol);
  const bool allSet = minRow >= 0 && minCol >= 0 && maxRow >= 0 && maxCol >= 0;
  const bool fillsArea = allSet && maxRow < m_Shape.GetRowCount() && maxCol < m_Shape.GetColumnCount() &&
                         maxRow >= minRow && maxCol >= minCol;

  if (selectCells) {
    // A cell the new area selects again stays: a drag step then costs the
    // cells it adds or drops, not the whole block twice. The others go in
    // one pass and are repainted after it (a repaint may ask the owner,
    // who may look at the selection).
    std::vector<CCellID> dropped;
    for (auto it = m_mapSelection.begin(); it != m_mapSelection.end();) {
      const CCellID id = it->second;
      const bool valid = m_Shape.IsValid(id);
      if (fillsArea && valid && area.Contains(id)) {
        ++it;
        continue;
      }
      it = m_mapSelection.erase(it);
      WriteSelectedBits(id.row, id.col, id.col, false);
      if (valid && !area.Contains(id)) dropped.push_back(id);
    }
    for (const CCellID& id : dropped) Changed(id);
    if (!(m_bWholeRowMode && m_bSingleRowOnly) && allSet) {
      for (const auto& entry : m_mapKeptSelection) {
        const CCellID& id = entry.second;
        if (!m_Shape.IsValid(id)) continue;
        MarkSelected(id.row, id.col, true);
        Changed(id);
      }
    }
  }

  if (fillsArea) {
    // Each run of cells along a row whose selection changes gets its bits
    // in one write and is announced as one (a select-all writes every
    // cell's bit).
    for (int row = minRow; row <= maxRow; ++row) {
      int first = minCol;
      for (int col = minCol; col <= maxCol + 1; ++col) {
        if (col <= maxCol && MapSelected(row, col, selectCells)) continue;
        if (first < col) {
          WriteSelectedBits(row, first, col - 1, selectCells);
          Changed(CCellArea(row, first, row, col - 1));
        }
        first = col + 1;
      }
    }
  }
  for (IGridSelectionObserver* observer : m_arObservers) observer->OnSelectionChanged();
}

void CGridSelection::ResetSelection() {
  m_mapKeptSelection.clear();
  SetSelectionArea(-1, -1, -1, -1, false, true);
  // Without selection enabled the map can still hold cells set selected
  // through the item access; they go too.
  DeselectAll();
}

// The map keeps its buckets for the next selection, as clearing leaves them.
void CGridSelection::DeselectAll() {
  for (const auto& entry : m_mapSelection) {
    const CCellID& id = entry.second;
    WriteSelectedBits(id.row, id.col, id.col, false);
  }
  m_mapSelection.clear();
}

void CGridSelection::ClearSelection() {
  ResetSelection();
  SetFocusCell(CCellID());
}

void CGridSelection::SelectAllScrollCells() {
  if (!m_bCanSelect) return;
  SetSelectionArea(m_Shape.GetFixedRowCount(), m_Shape.GetFixedColumnCount(), m_Shape.GetRowCount() - 1,
                   m_Shape.GetColumnCount() - 1, false, true);
}

void CGridSelection::SelectCellBlock(CCellID cell, bool forceRepaint, bool selectCells) {
  if (!m_bCanSelect || !m_Shape.IsValid(cell)) return;
  if (cell.row < m_Shape.GetFixedRowCount() || cell.col < m_Shape.GetFixedColumnCount()) return;
  SetSelectionArea(std::min(m_idAnchor.row, cell.row), std::min(m_idAnchor.col, cell.col),
                   std::max(m_idAnchor.row, cell.row), std::max(m_idAnchor.col, cell.col), forceRepaint, selectCells);
}

void CGridSelection::SelectColumnBlock(CCellID cell, bool forceRepaint, bool selectCells) {
  if (!m_bCanSelect || !m_Shape.IsValid(cell) || cell.col < m_Shape.GetFixedColumnCount()) return;
  SetSelectionArea(m_Shape.GetFixedRowCount(), m_bSingleColumnOnly ? cell.col : std::min(m_idAnchor.col, cell.col),
                   m_Shape.GetRowCount() - 1, m_bSingleColumnOnly ? cell.col : std::max(m_idAnchor.col, cell.col),
                   forceRepaint, selectCells);
}

void CGridSelection::SelectRowBlock(CCellID cell, bool forceRepaint, bool selectCells) {
  if (!m_bCanSelect || !m_Shape.IsValid(cell) || cell.row < m_Shape.GetFixedRowCount()) return;
  const bool single = m_bWholeRowMode && m_bSingleRowOnly;
  SetSelectionArea(single ? cell.row : std::min(m_idAnchor.row, cell.row),
                   m_bRowSelectIncludesFixedColumns ? 0 : m_Shape.GetFixedColumnCount(),
                   single ? cell.row : std::max(m_idAnchor.row, cell.row), m_Shape.GetColumnCount() - 1, forceRepaint,
                   selectCells);
}

CCellArea CGridSelection::GetSelectionBounds() const {
  CCellArea bounds(m_Shape.GetRowCount(), m_Shape.GetColumnCount(), -1, -1);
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
  for (const auto& entry : m_mapSelection) cells.push_back(entry.second);
  return cells;
}

void CGridSelection::KeepSelection(bool keep) {
  m_mapKeptSelection.clear();
  if (keep) m_mapKeptSelection = m_mapSelection;
}

void CGridSelection::EnableSelection(bool on) {
  if (!on) ResetSelection();
  m_bCanSelect = on;
}

void CGridSelection::SetWholeRowMode(bool on) {
  m_bWholeRowMode = on;
  ResetSelection();
}

void CGridSelection::MarkSelected(int row, int col, bool selected) {
  if (MapSelected(row, col, selected)) WriteSelectedBits(row, col, col, selected);
}

// The new cell's bits are whatever its maker gave it: both are written.
void CGridSelection::CellReplaced(int row, int col, bool selected) {
  MapSelected(row, col, selected);
  WriteSelectedBits(row, col, col, selected);
  if (CCellID(row, col) == m_idFocus) ShowFocus(m_idFocus, true);
}

void CGridSelection::WriteSelectedBits(int row, int first, int last, bool selected) {
  m_States.WriteStateBits(CCellArea(row, first, row, last), CELL_STATE_SELECTED, selected ? CELL_STATE_SELECTED : 0);
}

// ---- Following the table ---------------------------------------------------------
//
// Inserted and deleted rows and columns move the cells after them, with
// their bits: the focus moves with its cell, except that a row or column
// inserted at the focus leaves the focus where it is (on the new cell,
// which takes the bit).

void CGridSelection::OnRowInserted(int row) {
  const CCellID focus = m_idFocus, carrier(focus.row + 1, focus.col);
  if (focus.row != -1 && row <= focus.row) KeepFocusAt(row < focus.row ? carrier : focus, carrier);
}

void CGridSelection::OnColumnInserted(int col) {
  const CCellID focus = m_idFocus, carrier(focus.row, focus.col + 1);
  if (focus.col != -1 && col <= focus.col) KeepFocusAt(col < focus.col ? carrier : focus, carrier);
}

void CGridSelection::OnRowDeleted(int row) {
  if (m_idFocus.row == row)
    KeepFocusAt(CCellID(), CCellID());
  else if (m_idFocus.row != -1 && row < m_idFocus.row)
    KeepFocusAt(CCellID(m_idFocus.row - 1, m_idFocus.col), CCellID(m_idFocus.row - 1, m_idFocus.col));
}

void CGridSelection::OnColumnDeleted(int col) {
  if (m_idFocus.col == col)
    KeepFocusAt(CCellID(), CCellID());
  else if (m_idFocus.col != -1 && col < m_idFocus.col)
    KeepFocusAt(CCellID(m_idFocus.row, m_idFocus.col - 1), CCellID(m_idFocus.row, m_idFocus.col - 1));
}

// The cells beyond went, with their bits.
void CGridSelection::OnCountsReduced(int rows, int cols) {
  if (m_idFocus.row >= rows || m_idFocus.col >= cols) KeepFocusAt(CCellID(), CCellID());
  for (auto* map : {&m_mapSelection, &m_mapKeptSelection}) {
    for (auto it = map->begin(); it != map->end();) {
      if (it->second.row >= rows || it->second.col >= cols)
        it = map->erase(it);
      else
        ++it;
    }
  }
}

// A focus in a column that becomes fixed goes without a redraw.
void CGridSelection::OnFixedColumnsChanging(int count) {
  if (m_idFocus.col < count) KeepFocusAt(CCellID(), m_idFocus);
  ClearSelection();
}

void CGridSelection::OnTableEmptied() {
  KeepFocusAt(CCellID(), CCellID());
  m_mapSelection.clear();
  m_mapKeptSelection.clear();
}

// Rows low + k take the cells of rows order[k].
void CGridSelection::OnRowsMoved(const std::vector<int>& order) {
  if (order.empty()) return;
  const int low = *std::min_element(order.begin(), order.end());
  std::vector<int> to(order.size());
  for (size_t k = 0; k < order.size(); ++k) to[static_cast<size_t>(order[k] - low)] = low + static_cast<int>(k);
  FollowMovedCells(to, low, {});
}

// The column shown at d showed storage column before[d]; it shows at that
// storage column's place in after now.
void CGridSelection::OnColumnsReordered(const std::vector<int>& before, const std::vector<int>& after) {
  std::vector<int> place(after.size());
  for (size_t d = 0; d < after.size(); ++d) place[static_cast<size_t>(after[d])] = static_cast<int>(d);
  std::vector<int> to(before.size());
  for (size_t d = 0; d < before.size(); ++d) to[d] = place[static_cast<size_t>(before[d])];
  FollowMovedCells({}, 0, to);
}

void CGridSelection::FollowMovedCells(const std::vector<int>& rowTo, int rowLow, const std::vector<int>& colTo) {
  auto moved = [&](CCellID id) {
    const int k = id.row - rowLow;
    if (k >= 0 && k < static_cast<int>(rowTo.size())) id.row = rowTo[static_cast<size_t>(k)];
    if (id.col >= 0 && id.col < static_cast<int>(colTo.size())) id.col = colTo[static_cast<size_t>(id.col)];
    return id;
  };
  for (auto* map : {&m_mapSelection, &m_mapKeptSelection}) {
    if (map->empty()) continue;
    std::unordered_map<uint64_t, CCellID> next;
    next.reserve(map->size());
    for (const auto& entry : *map) {
      const CCellID id = moved(entry.second);
      next[CellKey(id.row, id.col)] = id;
    }
    map->swap(next);
  }
  const CCellID focus = moved(m_idFocus);
  KeepFocusAt(focus, focus);
}
