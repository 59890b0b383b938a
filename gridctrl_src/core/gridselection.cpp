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
  for (IGridSelectionObserver* observer : m_arObservers) observer->OnFocusChanged(prev, cell);
  return prev;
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
    std::vector<CCellID> previous;
    previous.reserve(m_mapSelection.size());
    for (const auto& entry : m_mapSelection) previous.push_back(entry.second);
    for (const CCellID& id : previous) {
      // A cell the new area selects again stays: a drag step then costs
      // the cells it adds or drops, not the whole block twice.
      const bool valid = m_Shape.IsValid(id);
      if (fillsArea && area.Contains(id) && valid) continue;
      m_mapSelection.erase(CellKey(id.row, id.col));
      if (valid && !area.Contains(id)) Changed(id);
    }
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
    for (int row = minRow; row <= maxRow; ++row) {
      for (int col = minCol; col <= maxCol; ++col) {
        if (IsMarked(row, col) == selectCells) continue;
        MarkSelected(row, col, selectCells);
        Changed(CCellID(row, col));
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
  if (selected)
    m_mapSelection[CellKey(row, col)] = CCellID(row, col);
  else
    m_mapSelection.erase(CellKey(row, col));
}

// ---- Following the table ---------------------------------------------------------

void CGridSelection::OnRowInserted(int row) {
  if (m_idFocus.row != -1 && row <= m_idFocus.row) KeepFocusAt(CCellID(m_idFocus.row + 1, m_idFocus.col));
}

void CGridSelection::OnColumnInserted(int col) {
  if (m_idFocus.col != -1 && col <= m_idFocus.col) KeepFocusAt(CCellID(m_idFocus.row, m_idFocus.col + 1));
}

void CGridSelection::OnRowDeleted(int row) {
  if (m_idFocus.row == row)
    KeepFocusAt(CCellID());
  else if (m_idFocus.row != -1 && row < m_idFocus.row)
    KeepFocusAt(CCellID(m_idFocus.row - 1, m_idFocus.col));
}

// The focus stays with its cell's storage column, which is its display
// column now that the order is the identity.
void CGridSelection::OnColumnDeleted(int storage, const std::vector<int>& orderBefore) {
  const int focusCol = m_idFocus.col;
  const int focusStorage =
      focusCol >= 0 && focusCol < static_cast<int>(orderBefore.size()) ? orderBefore[static_cast<size_t>(focusCol)] : -1;
  if (focusStorage == storage)
    KeepFocusAt(CCellID());
  else if (focusStorage >= 0)
    KeepFocusAt(CCellID(m_idFocus.row, focusStorage > storage ? focusStorage - 1 : focusStorage));
}

void CGridSelection::OnCountsReduced(int rows, int cols) {
  if (m_idFocus.row >= rows || m_idFocus.col >= cols) KeepFocusAt(CCellID());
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
  if (m_idFocus.col < count) KeepFocusAt(CCellID());
  ClearSelection();
}

void CGridSelection::OnTableEmptied() {
  KeepFocusAt(CCellID());
  m_mapSelection.clear();
  m_mapKeptSelection.clear();
}

// Rows low + k take the selection of rows order[k].
void CGridSelection::OnRowsMoved(const std::vector<int>& order) {
  if (order.empty() || m_mapSelection.empty()) return;
  const int low = *std::min_element(order.begin(), order.end());
  const int high = low + static_cast<int>(order.size());
  std::vector<int> to(order.size());
  for (size_t k = 0; k < order.size(); ++k) to[static_cast<size_t>(order[k] - low)] = low + static_cast<int>(k);
  std::unordered_map<uint64_t, CCellID> moved;
  moved.reserve(m_mapSelection.size());
  for (const auto& entry : m_mapSelection) {
    CCellID id = entry.second;
    if (id.row >= low && id.row < high) id.row = to[static_cast<size_t>(id.row - low)];
    moved[CellKey(id.row, id.col)] = id;
  }
  m_mapSelection.swap(moved);
}
