// Focus and selection: the focus cell, the anchor a block is drawn from,
// the selected cells (kept by cell key, so that a million-row virtual grid
// pays only for what is selected) and the selection switches. This is the
// one record of which cell has the focus and which are selected: a cell's
// focus and selected state bits are worked out from it wherever they are
// reported. It knows only the table's shape; what it changes it announces
// (IGridSelectionObserver), and the painting repaints.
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
  virtual void OnCellSelectionChanged(CCellID cell) = 0;
  virtual void OnSelectionChanged() = 0;
  virtual void OnFocusChanged(CCellID from, CCellID to) = 0;
};

class CGridSelection final : public IGridSelection, public IGridTableObserver {
 public:
  explicit CGridSelection(const IGridShape& shape) : m_Shape(shape) {}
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
  uint32_t StateBits(int row, int col) const override;
  int GetSelectedCount() const override { return static_cast<int>(m_mapSelection.size()); }
  std::vector<CCellID> GetSelectedCells() const override;
  CCellArea GetSelectionBounds() const override;
  void KeepSelection(bool keep) override;
  // Selects or deselects one cell, whatever the switches, with nothing
  // repainted (a cell's state set through the item access).
  void MarkSelected(int row, int col, bool selected) override;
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
  void OnColumnDeleted(int storage, const std::vector<int>& orderBefore) override;
  void OnCountsReduced(int rows, int cols) override;
  void OnFixedRowsChanging(int count) override { ClearSelection(); }
  void OnFixedColumnsChanging(int count) override;
  void OnTableEmptied() override;
  void OnRowsMoved(const std::vector<int>& order) override;

 private:
  // The focus follows a change of the table's shape; nothing is redrawn.
  void KeepFocusAt(CCellID cell) { m_idFocus = cell; }
  void Changed(CCellID cell) {
    for (IGridSelectionObserver* observer : m_arObservers) observer->OnCellSelectionChanged(cell);
  }

  const IGridShape& m_Shape;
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
