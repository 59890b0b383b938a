// Cell storage and virtual mode: the table's shape (rows, columns, fixed
// bands), a cell object per cell in rows of storage columns, the column
// order shown, the default cells and cell class, and virtual mode, where
// the owner answers for every cell and a row order maps shown rows to the
// owner's. Item access reads and writes the cells' attributes.
//
// Rows read from a text file keep their fields as plain text: a standard
// cell holding nothing but its text is made only when something asks for
// the cell (GetCell); its text, the saved text and the fitted column widths
// come from the plain text without one.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <string>
#include <vector>

#include "gridcell.h"
#include "gridhost.h"
#include "gridrecords.h"

class CGridCore;

class CGridCellStore {
 public:
  explicit CGridCellStore(CGridCore& grid);
  ~CGridCellStore();
  CGridCellStore(const CGridCellStore&) = delete;
  CGridCellStore& operator=(const CGridCellStore&) = delete;

  // --- Shape (gridcellstore.cpp) ------------------------------------------------
  bool SetRowCount(int nRows);
  bool SetColumnCount(int nCols);
  bool SetFixedRowCount(int nFixedRows);
  bool SetFixedColumnCount(int nFixedCols);
  int GetRowCount() const { return m_nRowCount; }
  int GetColumnCount() const { return m_nColumnCount; }
  int GetFixedRowCount() const { return m_nFixedRowCount; }
  int GetFixedColumnCount() const { return m_nFixedColumnCount; }
  bool IsValid(int row, int col) const {
    return row >= 0 && row < m_nRowCount && col >= 0 && col < m_nColumnCount;
  }
  int InsertColumn(const std::string& heading, uint32_t format, int col);
  int InsertRow(const std::string& heading, int row);
  bool DeleteColumn(int col);
  bool DeleteRow(int row);
  bool DeleteScrollRows();
  bool DeleteAllItems();
  CGridCellBase* CreateCell(int row, int col);
  void DestroyCell(int row, int col);
  bool SetCell(int row, int col, CGridCellBase* cell);
  bool SetCellType(int row, int col, const GridCellClass* cls);
  bool SetDefaultCellType(const GridCellClass* cls);
  const GridCellClass* GetDefaultCellType() const { return m_pDefaultCellClass; }
  void InitDefaultCells();
  CGridDefaultCell* GetDefaultCell(bool fixedRow, bool fixedCol) const;
  const std::vector<int>& GetColumnOrder() const { return m_arColumnMap; }
  bool SetColumnOrder(const std::vector<int>& order);
  const std::vector<int>& GetRowOrder() const { return m_arRowMap; }
  bool SetRowOrder(const std::vector<int>& order);
  void ResetRowOrder();
  void AdjustRowOrder(int row, int delta);
  bool MoveRow(int from, int to);
  void MoveRowCells(const std::vector<int>& order);
  void AppendLoadedRow(std::vector<std::string>& fields, IGridDC* dc);
  // The widest content (GetContentSize) of the cells of display column col
  // in rows first..last; plain text is measured without making its cells.
  int WidestContent(int col, int first, int last, IGridDC* dc) const;
  std::vector<int> SaveColumnLayout() const;
  bool RestoreColumnLayout(const int* record, size_t count);

  // --- Item access (griditems.cpp) ----------------------------------------------
  CGridCellBase* GetCell(int row, int col) const;
  std::string GetItemText(int row, int col) const;
  uint32_t GetItemState(int row, int col) const;
  uint32_t GetItemFormat(int row, int col) const;
  int GetItemImage(int row, int col) const;
  intptr_t GetItemData(int row, int col) const;
  COLORREF GetCellBackColour(int row, int col) const;
  COLORREF GetCellTextColour(int row, int col) const;
  const LOGFONT* GetItemFont(int row, int col) const;
  bool SetItemText(int row, int col, const std::string& text);
  bool SetItemTextFormatted(int row, int col, const char* format, va_list args)
      __attribute__((format(printf, 4, 0)));
  bool SetItemData(int row, int col, intptr_t data);
  bool SetItemImage(int row, int col, int image);
  bool SetItemFormat(int row, int col, uint32_t format);
  bool SetCellBackColour(int row, int col, COLORREF colour);
  bool SetCellTextColour(int row, int col, COLORREF colour);
  bool SetItemFont(int row, int col, const LOGFONT* font);
  bool SetItemState(int row, int col, uint32_t state);
  bool SetItem(const CELL_INFO* item);
  bool GetItem(CELL_INFO* item) const;
  void SetModified(bool modified = true, int row = -1, int col = -1);
  bool GetModified(int row = -1, int col = -1) const;
  CCellID GetNextItem(CCellID start, int flags) const;
  void SetVirtualMode(bool on);
  bool GetVirtualMode() const { return m_bVirtual; }

 private:
  static constexpr uint32_t kFixedRowBits = CELL_STATE_FIXED | CELL_STATE_FIXEDROW;
  static constexpr uint32_t kFixedColBits = CELL_STATE_FIXED | CELL_STATE_FIXEDCOL;
  // Bits a stored cell never keeps: the selection holds them.
  static constexpr uint32_t kSelectionBits = CELL_STATE_FOCUS | CELL_STATE_SELECTED;

  // The cells of one row by storage column. An empty slot below
  // plain.size() holds the plain cell whose text is plain[slot]: a cell of
  // the standard class in format plainFormat, modified while plainModified.
  // Every other empty slot is a cell being taken away.
  struct RowArray : std::vector<CGridCellBase*> {
    using std::vector<CGridCellBase*>::vector;
    std::vector<std::string> plain;
    uint32_t plainFormat = 0;
    bool plainModified = false;
    bool IsPlain(int storage) const {
      return storage < static_cast<int>(plain.size()) && !(*this)[static_cast<size_t>(storage)];
    }
  };

  uint32_t StateOf(const CGridCellBase& cell, int row, int col) const;
  // Puts cell in the slot of (row, col) and deletes the one it replaces.
  void PlaceCell(int row, int col, CGridCellBase* cell);
  void ResetColumnOrder();
  void MarkFixedRows(int from, int to, bool fixed);
  void MarkFixedColumns(int from, int to, bool fixed);
  void DestroyRowArray(RowArray* rowArray, int row);
  CGridCellBase* GetVirtualCell(int row, int col) const;
  // Plain cells (gridplaincells.cpp).
  bool LoadsPlainCells() const;
  uint32_t PlainState(const RowArray& cells, int row, int col) const;
  CGridCellBase* MakePlainCell(RowArray& cells, int row, int col) const;
  void MakeAllPlainCells();
  CGridCellBase& PlainStandIn(const RowArray& cells, int row, int col, const std::string& text) const;

  CGridCore& m_Grid;
  bool m_bVirtual = false;
  bool m_bChanged = false;
  int m_nRowCount = 0;
  int m_nFixedRowCount = 0;
  int m_nColumnCount = 0;
  int m_nFixedColumnCount = 0;
  const GridCellClass* m_pDefaultCellClass;
  CGridDefaultCell m_defBody, m_defFixedCol, m_defFixedRow, m_defCorner;
  std::vector<RowArray*> m_arRowCells;
  // Virtual mode: display row to owner row.
  std::vector<int> m_arRowMap;
  // Display column to storage column.
  std::vector<int> m_arColumnMap;
  // The cell handed out in virtual mode: one per grid, refilled by each
  // GetCell, valid until the next one.
  mutable CGridCell m_VirtualCell;
  // Stands in for a plain cell that is measured, in place of making it.
  mutable CGridCell m_PlainStandIn;
};
