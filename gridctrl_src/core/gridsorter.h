// Sorting the non-fixed rows by a column: outside virtual mode the rows'
// cells and heights move, in virtual mode only the row order. It keeps the
// sort column and direction shown in the header, and clears them when the
// column's cells change.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "gridroles.h"
#include "gridtable.h"

class CGridSorter final : public IGridSortState, public IGridTableObserver {
 public:
  // What sorting asks of the grid's overridable members: an open edit would
  // write its text into another row.
  class Hooks {
   public:
    virtual ~Hooks() = default;
    virtual void StopEditing() = 0;
  };

  using CompareFn = int (*)(intptr_t, intptr_t, intptr_t);
  using RowOrderCompareFn = std::function<bool(int, int)>;

  CGridSorter(const IGridShape& shape, const IGridCells& cells, IGridStructure& structure, IGridSelection& selection,
              IGridRepaint& repaint, Hooks& hooks);
  CGridSorter(const CGridSorter&) = delete;
  CGridSorter& operator=(const CGridSorter&) = delete;

  void SetCompareCallback(CompareFn fn) { m_pfnSortCompare = fn; }
  CompareFn GetCompareCallback() const { return m_pfnSortCompare; }
  void SetRowOrderCompare(RowOrderCompareFn fn) { m_pfnRowOrderCompare = std::move(fn); }
  void SetSortColumn(int col);
  int GetSortColumn() const override { return m_nSortedColumn; }
  void SetSortAscending(bool up) { m_bSortUp = up; }
  bool GetSortAscending() const override { return m_bSortUp; }
  // While a virtual-mode sort runs, the storage column it sorts by (what
  // the row-order compare reads); -1 otherwise.
  int GetSortingColumn() const { return m_nSortingColumn; }

  bool SortItems(int col, bool ascending, intptr_t data);
  bool SortItemsWithCompare(CompareFn compare, int col, bool ascending, intptr_t data);
  bool SortRows(CompareFn compare, int col, bool ascending, intptr_t data, int low, int high);
  static int CompareCellText(intptr_t cell1, intptr_t cell2, intptr_t data);
  static int CompareCellNumbers(intptr_t cell1, intptr_t cell2, intptr_t data);

  // --- IGridTableObserver: a changed cell of the sort column unsorts it -----
  void OnCellsModified(int row, int col) override {
    if (col < 0 || col == m_nSortedColumn) SetSortColumn(-1);
  }

 private:
  const IGridShape& m_Shape;
  const IGridCells& m_Cells;
  IGridStructure& m_Structure;
  IGridSelection& m_Selection;
  IGridRepaint& m_Repaint;
  Hooks& m_Hooks;
  bool m_bSortUp = true;
  int m_nSortedColumn = -1;
  int m_nSortingColumn = -1;
  CompareFn m_pfnSortCompare = nullptr;
  RowOrderCompareFn m_pfnRowOrderCompare;
};
