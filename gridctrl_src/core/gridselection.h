// Focus and selection: the focus cell, the anchor a block is drawn from,
// the selected cells (kept by cell key, so that a million-row virtual grid
// pays only for what is selected) and the selection switches. This is the
// one owner of the focus and the selection: whenever either changes it
// writes the CELL_STATE_FOCUS and CELL_STATE_SELECTED bits of the stored
// cells concerned (IGridCellStates), in one step with its own record, so
// that a cell's state and the grid's answers agree; it writes them too into
// a cell object put in another's place (CellReplaced), and a cell made on
// demand takes them from StateBits. It knows only the table's shape; what it
// changes it announces (IGridSelectionObserver), and the painting repaints.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "gridrecords.h"
#include "gridroles.h"
#include "gridtable.h"

// Changes of focus and selection as they happen.
class IGridSelectionObserver {
 public:
  virtual ~IGridSelectionObserver() = default;
  // A change of the selected cells begins; immediate: draw the cells it
  // changes at once rather than later.
  virtual void OnSelectionChanging(bool immediate) = 0;
  // The cells (a block, often one cell or a run along a row) changed.
  virtual void OnCellsSelectionChanged(const CCellArea& cells) = 0;
  virtual void OnSelectionChanged() = 0;
  virtual void OnFocusChanged(CCellID from, CCellID to) = 0;
};

class CGridSelection final : public IGridSelection, public IGridTableObserver {
 public:
  CGridSelection(const IGridShape& shape, IGridCellStates& states) : m_Shape(shape), m_States(states) {}
  CGridSelection(const CGridSelection&) = delete;
  CGridSelection& operator=(const CGridSelection&) = delete;

  void AddObserver(IGridSelectionObserver* observer) { m_arObservers.push_back(observer); }

  using IGridSelection::IsCellSelected;

  // Moves the focus (kept out of the fixed rows and columns); the previous
  // focus.
  CCellID SetFocusCell(CCellID cell) override;
  CCellID GetFocusCell() const override { return m_idFocus; }
  void SetSelectionArea(int minRow, int minCol, int maxRow, int maxCol, bool forceRepaint, bool selectCells);
  void SetSelectionArea(const CCellArea& r, bool forceRepaint, bool selectCells) override {
    SetSelectionArea(r.GetMinRow(), r.GetMinCol(), r.GetMaxRow(), r.GetMaxCol(), forceRepaint, selectCells);
  }
  void SelectAllScrollCells() override;
  void SelectCellBlock(CCellID cell, bool forceRepaint, bool selectCells) override;
  void SelectColumnBlock(CCellID cell, bool forceRepaint, bool selectCells) override;
  void SelectRowBlock(CCellID cell, bool forceRepaint, bool selectCells) override;
  void SetAnchor(CCellID cell) override { m_idAnchor = cell; }
  CCellID GetAnchor() const override { return m_idAnchor; }
  // Deselects everything and forgets the kept selection; the focus stays.
  void ResetSelection();
  void ClearSelection() override;
  bool IsCellSelected(int row, int col) const override { return m_bCanSelect && IsMarked(row, col); }
  // CELL_STATE_FOCUS and CELL_STATE_SELECTED as they stand for the cell
  // (selected even while selection is switched off).
  uint32_t StateBits(int row, int col) const;
  int GetSelectedCount() const override { return static_cast<int>(m_mapSelection.size()); }
  std::vector<CCellID> GetSelectedCells() const override;
  CCellArea GetSelectionBounds() const override;
  void KeepSelection(bool keep) override;
  // Selects or deselects one cell, its bit with it, whatever the switches,
  // with nothing repainted (a cell's state set through the item access).
  void MarkSelected(int row, int col, bool selected) override;
  // Another cell object came to (row, col) (SetCell, SetCellType): the cell
  // is selected or not as selected says, with its bit written either way,
  // and at the focus it takes the focus bit.
  void CellReplaced(int row, int col, bool selected);
  bool IsMarked(int row, int col) const { return m_mapSelection.count(CellKey(row, col)) != 0; }

  void EnableSelection(bool on);
  bool IsSelectionEnabled() const override { return m_bCanSelect; }
  // List mode: presses and keys select whole rows. Switching resets the
  // selection.
  void SetWholeRowMode(bool on);
  bool GetWholeRowMode() const override { return m_bWholeRowMode; }
  void SetSingleRowSelection(bool on) { m_bSingleRowOnly = on; }
  bool GetSingleRowSelection() const { return m_bSingleRowOnly; }
  void SetSingleColumnSelection(bool on) { m_bSingleColumnOnly = on; }
  bool GetSingleColumnSelection() const { return m_bSingleColumnOnly; }
  void SetRowSelectIncludesFixedColumns(bool on) { m_bRowSelectIncludesFixedColumns = on; }
  bool GetRowSelectIncludesFixedColumns() const { return m_bRowSelectIncludesFixedColumns; }
  void SetHeaderRowSelects(bool on) { m_bHeaderRowSelects = on; }
  bool GetHeaderRowSelects() const override { return m_bHeaderRowSelects; }
  void SetHeaderColumnSelects(bool on) { m_bHeaderColumnSelects = on; }
  bool GetHeaderColumnSelects() const override { return m_bHeaderColumnSelects; }

  // --- IGridTableObserver: the focus and the selection follow the table --------
  void OnCellsRenumbering() override { ResetSelection(); }
  void OnRowInserted(int row) override;
  void OnColumnInserted(int col) override;
  void OnRowDeleted(int row) override;
  void OnColumnDeleted(int col) override;
  void OnColumnsReordered(const std::vector<int>& before, const std::vector<int>& after) override;
  void OnCountsReduced(int rows, int cols) override;
  void OnFixedRowsChanging(int count) override { ClearSelection(); }
  void OnFixedColumnsChanging(int count) override;
  void OnTableEmptied() override;
  void OnRowsMoved(const std::vector<int>& order) override;

 private:
  // The focus follows a change of the table's shape, with nothing redrawn.
  // carrier: where the cell that had the focus (with its bit) is now; none
  // when that cell went.
  void KeepFocusAt(CCellID cell, CCellID carrier);
  // The selected-cell map alone; false when it holds (or lacks) the cell
  // already, whose bit is then as it should be. Inline: a drag step asks it
  // of every cell of its block.
  bool MapSelected(int row, int col, bool selected) {
    const uint64_t key = CellKey(row, col);
    return selected ? m_mapSelection.try_emplace(key, CCellID(row, col)).second : m_mapSelection.erase(key) != 0;
  }
  // The one place the cells' selected bits are written: columns first..last
  // of row.
  void WriteSelectedBits(int row, int first, int last, bool selected);
  // The focus bit of the cell stored at cell.
  void ShowFocus(CCellID cell, bool on);
  // Every cell deselected, its bit cleared.
  void DeselectAll();
  // Cells stay where they are stored and show elsewhere: row rowLow + k
  // at rowTo[k], column c at colTo[c] (an empty vector leaves that
  // coordinate as it is). The selection and the focus go with them.
  void FollowMovedCells(const std::vector<int>& rowTo, int rowLow, const std::vector<int>& colTo);
  void Changed(const CCellArea& cells) {
    for (IGridSelectionObserver* observer : m_arObservers) observer->OnCellsSelectionChanged(cells);
  }
  void Changed(CCellID cell) { Changed(CCellArea(cell.row, cell.col, cell.row, cell.col)); }

  const IGridShape& m_Shape;
  IGridCellStates& m_States;
  std::vector<IGridSelectionObserver*> m_arObservers;
  CCellID m_idFocus;
  CCellID m_idAnchor;
  std::unordered_map<uint64_t, CCellID> m_mapSelection;
  std::unordered_map<uint64_t, CCellID> m_mapKeptSelection;
  bool m_bCanSelect = true;
  bool m_bWholeRowMode = false;
  bool m_bSingleRowOnly = false;
  bool m_bSingleColumnOnly = false;
  bool m_bRowSelectIncludesFixedColumns = false;
  bool m_bHeaderColumnSelects = true;
  bool m_bHeaderRowSelects = true;
};
