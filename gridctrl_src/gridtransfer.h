// Data in and out of the grid: sorting rows by a column, delimited text
// files, the clipboard with the edit commands, and the application's string
// table the grid formats texts from.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "gridrecords.h"

class CGridCore;

// Each operation works on the one CGridCore it holds a reference to, and the sort column,
// direction and compare callbacks are kept here between calls. Copying is deleted.
class CGridTransfer {
 public:
  explicit CGridTransfer(CGridCore& grid) : m_Grid(grid) {}
  CGridTransfer(const CGridTransfer&) = delete;
  CGridTransfer& operator=(const CGridTransfer&) = delete;

  // --- Sorting (gridsort.cpp) -----------------------------------------------
  using CompareFn = int (*)(intptr_t, intptr_t, intptr_t);
  using RowOrderCompareFn = std::function<bool(int, int)>;
  // nullptr until set.
  void SetCompareCallback(CompareFn fn) { m_pfnSortCompare = fn; }
  CompareFn GetCompareCallback() const { return m_pfnSortCompare; }
  void SetRowOrderCompare(RowOrderCompareFn fn) { m_pfnRowOrderCompare = std::move(fn); }
  void SetSortColumn(int col);
  int GetSortColumn() const { return m_nSortedColumn; }
  void SetSortAscending(bool up) { m_bSortUp = up; }
  bool GetSortAscending() const { return m_bSortUp; }
  bool SortItems(int col, bool ascending, intptr_t data);
  bool SortItemsWithCompare(CompareFn compare, int col, bool ascending, intptr_t data);
  // Unlike SortItems, this takes the row range low..high to sort.
  bool SortRows(CompareFn compare, int col, bool ascending, intptr_t data, int low, int high);
  static int CompareCellText(intptr_t cell1, intptr_t cell2, intptr_t data);
  static int CompareCellNumbers(intptr_t cell1, intptr_t cell2, intptr_t data);

  // --- Text files (gridtextio.cpp) ------------------------------------------
  bool Load(const std::string& fileName, char separator);
  bool Save(const std::string& fileName, char separator);
  bool LoadText(const std::string& bytes, char separator);
  std::string SaveText(char separator) const;

  // --- Clipboard and edit commands (gridclipboard.cpp) -----------------------
  static void RegisterStringResource(unsigned id, const std::string& text);
  // Static, so the string table is shared by every grid in the process.
  static bool LoadStringResource(unsigned id, std::string* text);
  bool CopySelectionText(std::string* text);
  bool PasteTextAt(CCellID start, const std::string& text, bool selectPasted);
  void EmptySelectedCells();
  void OnEditCopy();
  void OnEditCut();
  void OnEditPaste();
  void OnEditSelectAll();
  bool CanEditCopy() const;
  bool CanEditCut() const;
  bool CanEditPaste() const;

 private:
  CCellID PasteStartCell();

  CGridCore& m_Grid;
  bool m_bSortUp = true;
  // -1 until a sort column is set.
  int m_nSortedColumn = -1;
  CompareFn m_pfnSortCompare = nullptr;
  RowOrderCompareFn m_pfnRowOrderCompare;
};
