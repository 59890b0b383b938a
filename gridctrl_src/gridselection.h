// Focus and selection: the focus cell, the anchor a block is drawn from,
// the selected cells (kept by cell key, so that a million-row virtual grid
// pays only for what is selected) and the selection switches. This is the
// one record of which cell has the focus and which are selected: a cell's
// focus and selected state bits are worked out from it wherever they are
// reported.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "gridhost.h"
#include "gridrecords.h"

class CGridCore;

class CGridSelection {
 public:
  explicit CGridSelection(CGridCore& grid) : m_Grid(grid) {}
  CGridSelection(const CGridSelection&) = delete;
  CGridSelection& operator=(const CGridSelection&) = delete;

  // Moves the focus (kept out of the fixed rows and columns) and redraws
  // the cells and headers it leaves and enters; the previous focus.
  CCellID SetFocusCell(CCellID cell);
  CCellID GetFocusCell() const { return m_idFocus; }
  void SetSelectionArea(int minRow, int minCol, int maxRow, int maxCol, bool forceRepaint, bool selectCells);
  void SelectAllScrollCells();
  void SelectCellBlock(CCellID cell, bool forceRepaint, bool selectCells);
  void SelectColumnBlock(CCellID cell, bool forceRepaint, bool selectCells);
  void SelectRowBlock(CCellID cell, bool forceRepaint, bool selectCells);
  void SetAnchor(CCellID cell) { m_idAnchor = cell; }
  CCellID GetAnchor() const { return m_idAnchor; }
  // Deselects everything and forgets the kept selection; the focus stays.
  void ResetSelection();
  void ClearSelection();
  bool IsCellSelected(int row, int col) const;
  // CELL_STATE_FOCUS and CELL_STATE_SELECTED as they stand for the cell
  // (selected even while selection is switched off).
  uint32_t StateBits(int row, int col) const;
  int GetSelectedCount() const { return static_cast<int>(m_mapSelection.size()); }
  std::vector<CCellID> GetSelectedCells() const;
  CCellArea GetSelectionBounds() const;
  // What a press with Ctrl adds to: the selection now (keep), or nothing.
  void KeepSelection(bool keep);

  void EnableSelection(bool on);
  bool IsSelectionEnabled() const { return m_bCanSelect; }
  void SetSingleRowSelection(bool on) { m_bSingleRowOnly = on; }
  bool GetSingleRowSelection() const { return m_bSingleRowOnly; }
  void SetSingleColumnSelection(bool on) { m_bSingleColumnOnly = on; }
  bool GetSingleColumnSelection() const { return m_bSingleColumnOnly; }
  void SetHighlightFocusHeaders(bool on) { m_bHighlightFocusHeaders = on; }
  bool GetHighlightFocusHeaders() const { return m_bHighlightFocusHeaders; }
  void SetRowSelectIncludesFixedColumns(bool on) { m_bRowSelectIncludesFixedColumns = on; }
  bool GetRowSelectIncludesFixedColumns() const { return m_bRowSelectIncludesFixedColumns; }
  void SetHeaderRowSelects(bool on) { m_bHeaderRowSelects = on; }
  bool GetHeaderRowSelects() const { return m_bHeaderRowSelects; }
  void SetHeaderColumnSelects(bool on) { m_bHeaderColumnSelects = on; }
  bool GetHeaderColumnSelects() const { return m_bHeaderColumnSelects; }

  // Kept in step by the cell storage as cells are set selected, move or go.
  void MarkSelected(int row, int col, bool selected);
  // Rows low + k take the selection of rows order[k].
  void MoveRows(const std::vector<int>& order);
  bool IsMarked(int row, int col) const { return m_mapSelection.count(CellKey(row, col)) != 0; }
  void DropOutside(int rows, int cols);
  void ForgetAll();
  // The focus follows a change of the table's shape; nothing is redrawn.
  void KeepFocusAt(CCellID cell) { m_idFocus = cell; }

 private:
  void RepaintSelectedCell(const CCellID& id, IGridDC* dc, bool forceRepaint, const CCellArea& visScroll,
                           const CCellArea& visFixed);

  CGridCore& m_Grid;
  CCellID m_idFocus;
  CCellID m_idAnchor;
  std::unordered_map<uint64_t, CCellID> m_mapSelection;
  std::unordered_map<uint64_t, CCellID> m_mapKeptSelection;
  bool m_bCanSelect = true;
  bool m_bSingleRowOnly = false;
  bool m_bSingleColumnOnly = false;
  bool m_bRowSelectIncludesFixedColumns = false;
  bool m_bHighlightFocusHeaders = true;
  bool m_bHeaderColumnSelects = true;
  bool m_bHeaderRowSelects = true;
};
