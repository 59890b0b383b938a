// The table: its shape (rows, columns, fixed bands), a cell object per cell
// in rows of storage columns, every row's height and column's width, the
// column order shown, the default cells and cell class, and virtual mode,
// where the owner answers for every cell and a row order maps shown rows to
// the owner's. Item access reads and writes the cells' attributes.
//
// The table holds data and says when it changes (IGridTableObserver): the
// parts that show it or point into it (geometry, selection, sorting,
// editing, the scroll bars and the painting) listen. A stored cell's state
// word is the whole of its state: the parts that own the focus, selected
// and drop-target bits write them into it as they change (IGridCellStates)
// and when another cell object takes its place (SetCell, SetCellType: the
// grid has them write it), and a cell made on demand takes them from those
// parts when it is made (IGridTableHooks::GetCellShownState).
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

#include "gridbinding.h"
#include "gridcell.h"
#include "gridrecords.h"
#include "gridroles.h"

class CGridCore;

// GetNextItem request and direction bits.
constexpr int GRID_FIND_FOCUSED = 0x01;
constexpr int GRID_FIND_SELECTED = 0x02;
constexpr int GRID_FIND_DROPHILITED = 0x04;
constexpr int GRID_FIND_READONLY = 0x08;
constexpr int GRID_FIND_FIXED = 0x10;
constexpr int GRID_FIND_MODIFIED = 0x20;
constexpr int GRID_FIND_ABOVE = 0x100;
constexpr int GRID_FIND_BELOW = 0x200;
constexpr int GRID_FIND_TOLEFT = 0x400;
constexpr int GRID_FIND_TORIGHT = 0x800;

// The steps of the table that a grid may override, and the state bits the
// grid's parts give a position.
class IGridTableHooks {
 public:
  virtual ~IGridTableHooks() = default;
  virtual CGridCellBase* CreateCell(int row, int col) = 0;
  virtual void DestroyCell(int row, int col) = 0;
  virtual void AdjustRowOrder(int row, int delta) = 0;
  // CELL_STATE_FOCUS, CELL_STATE_SELECTED and CELL_STATE_DROPTARGET of
  // (row, col): what a cell made on demand is made with.
  virtual uint32_t GetCellShownState(int row, int col) const = 0;
};

// What a size change was, so that running sums can follow it cheaply.
struct GridSizeChange {
  enum Kind {
    kAppended,     // count entries added after the last, from index on
    kResized,      // the entry shown at index changed by delta
    kRemovedLast,  // the last entry went
    kRebuilt,      // anything else
  };
  bool rows = true;
  Kind kind = kRebuilt;
  int index = 0;
  int count = 0;
  int64_t delta = 0;
};

// Changes of the table, each announced when it happens. Every method does
// nothing unless a listener has something to do.
class IGridTableObserver {
 public:
  virtual ~IGridTableObserver() = default;
  // The shape is about to change: an edit under way ends first, into the
  // shape it began in.
  virtual void OnTableChanging() {}
  // Rows or columns are about to be inserted or deleted, or every cell to
  // go: cells are about to change their numbers.
  virtual void OnCellsRenumbering() {}
  virtual void OnRowInserted(int row) {}
  virtual void OnColumnInserted(int col) {}
  virtual void OnRowDeleted(int row) {}
  // The column at col went (the column order is the identity then).
  virtual void OnColumnDeleted(int col) {}
  // The columns shown in order before are shown in order after now (a
  // permutation of as many): every cell stays where it is stored and shows
  // at another place.
  virtual void OnColumnsReordered(const std::vector<int>& before, const std::vector<int>& after) {}
  // The counts were cut to rows x cols: cells beyond them are gone.
  virtual void OnCountsReduced(int rows, int cols) {}
  // The fixed rows or columns are about to become count.
  virtual void OnFixedRowsChanging(int count) {}
  virtual void OnFixedColumnsChanging(int count) {}
  // Every cell went.
  virtual void OnTableEmptied() {}
  // Rows low + k now hold what rows order[k] held (low the least of them).
  virtual void OnRowsMoved(const std::vector<int>& order) {}
  virtual void OnSizesChanged(const GridSizeChange& change) {}
  // Counts, orders or sizes changed: which cell shows first may differ.
  virtual void OnLayoutChanged() {}
  // A change of shape is complete (repaint: all of the grid is to be drawn
  // again).
  virtual void OnTableReshaped(bool repaint) {}
  // Cells were modified: (row, col), or the whole table with a negative
  // row or column.
  virtual void OnCellsModified(int row, int col) {}
};

// Sizes of one axis of the table (every row's height, or every column's
// width by storage column) and their total.
class CGridAxisSizes {
 public:
  const std::vector<int>& Sizes() const { return m_arSizes; }
  int Size(int i) const { return m_arSizes[static_cast<size_t>(i)]; }
  int Count() const { return static_cast<int>(m_arSizes.size()); }
  int64_t Total() const { return m_nTotal; }
  // Room for n entries (may throw std::bad_alloc); Grow doubles the room
  // when it is short, so that loops of single inserts stay linear.
  void Reserve(size_t n) { m_arSizes.reserve(n); }
  void Grow(size_t n);
  void Append(int size);
  void Insert(int at, int size);
  void Erase(int at);
  // Only the first n entries stay; or n entries with the new ones at fill.
  void Resize(int n, int fill = 0);
  void Assign(int n, int size);
  // The change of the total.
  int64_t Set(int i, int size);
  // Sets entry i and leaves the total (RecountTotal after a batch).
  void Put(int i, int size) { m_arSizes[static_cast<size_t>(i)] = size; }
  void RecountTotal();

 private:
  std::vector<int> m_arSizes;
  int64_t m_nTotal = 0;
};

class CGridTable final : public IGridShape,
                         public IGridCells,
                         public IGridSizes,
                         public IGridStructure,
                         public IGridCellStates {
 public:
  // grid: what the cells report to (may be null where nothing is drawn or
  // edited).
  CGridTable(CGridBinding& binding, IGridTableHooks& hooks, CGridCore* grid);
  ~CGridTable() override;
  CGridTable(const CGridTable&) = delete;
  CGridTable& operator=(const CGridTable&) = delete;

  // Listeners hear of changes in the order they were added.
  void AddObserver(IGridTableObserver* observer) { m_arObservers.push_back(observer); }

  // --- Shape (gridtable.cpp) ----------------------------------------------------
  bool SetRowCount(int nRows);
  bool SetColumnCount(int nCols);
  bool SetFixedRowCount(int nFixedRows);
  bool SetFixedColumnCount(int nFixedCols);
  int GetRowCount() const override { return m_nRowCount; }
  int GetColumnCount() const override { return m_nColumnCount; }
  int GetFixedRowCount() const override { return m_nFixedRowCount; }
  int GetFixedColumnCount() const override { return m_nFixedColumnCount; }
  int InsertColumn(const std::string& heading, uint32_t format, int col) override;
  int InsertRow(const std::string& heading, int row);
  bool DeleteColumn(int col);
  bool DeleteRow(int row);
  bool DeleteScrollRows();
  bool DeleteAllItems() override;
  CGridCellBase* CreateCell(int row, int col);
  // False when there was no cell to destroy.
  bool DestroyCell(int row, int col);
  // Takes ownership of cell. The cell it replaces is neither copied nor
  // deleted: it is the caller's, who took it from GetCell.
  bool SetCell(int row, int col, CGridCellBase* cell);
  // A cell of the class copies the old one and replaces it; the old one is
  // deleted.
  bool SetCellType(int row, int col, const GridCellClass* cls);
  bool SetDefaultCellType(const GridCellClass* cls);
  const GridCellClass* GetDefaultCellType() const { return m_pDefaultCellClass; }
  void InitDefaultCells();
  CGridDefaultCell* GetDefaultCell(bool fixedRow, bool fixedCol) const override;
  const std::vector<int>& GetColumnOrder() const override { return m_arColumnMap; }
  bool SetColumnOrder(const std::vector<int>& order) override;
  const std::vector<int>& GetRowOrder() const override { return m_arRowMap; }
  bool SetRowOrder(const std::vector<int>& order) override;
  void ResetRowOrder();
  void AdjustRowOrder(int row, int delta);
  bool MoveRow(int from, int to) override;
  void MoveRowCells(const std::vector<int>& order) override;
  void AppendLoadedRow(std::vector<std::string>& fields, IGridDC* dc) override;
  void EndLoadedRows() override { AnnounceSizes(true, GridSizeChange::kRebuilt); }
  // The widest content (GetContentSize) of the cells of display column col
  // in rows first..last; plain text is measured without making its cells.
  int WidestContent(int col, int first, int last, IGridDC* dc) const override;
  std::vector<int> SaveColumnLayout() const;
  bool RestoreColumnLayout(const int* record, size_t count);

  // --- Sizes (gridtable.cpp) ------------------------------------------------------
  int GetRowHeight(int row) const override;
  int GetColumnWidth(int col) const override;
  const std::vector<int>& GetRowHeights() const override { return m_Heights.Sizes(); }
  const std::vector<int>& GetStorageWidths() const override { return m_Widths.Sizes(); }
  int64_t GetTotalHeight64() const override { return m_Heights.Total(); }
  int64_t GetTotalWidth64() const override { return m_Widths.Total(); }
  void StoreRowHeight(int row, int height) override;
  void StoreColumnWidth(int col, int width) override;
  // Every row at height and every column at width (a window was made).
  void AssignSizes(int height, int width);

  // --- Item access (gridtableitems.cpp) -------------------------------------------
  CGridCellBase* GetCell(int row, int col) const override;
  std::string GetItemText(int row, int col) const override;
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
  // The cell takes the whole state word (the selected-cell map is the
  // grid's to follow).
  bool SetItemState(int row, int col, uint32_t state);
  bool SetItem(const CELL_INFO* item);
  bool GetItem(CELL_INFO* item) const;
  void SetModified(bool modified = true, int row = -1, int col = -1) override;
  bool GetModified(int row = -1, int col = -1) const;
  CCellID GetNextItem(CCellID start, int flags) const;
  // Empties the table, then switches.
  void SetVirtualMode(bool on);
  bool GetVirtualMode() const override { return m_bVirtual; }

  // --- IGridCellStates (gridtableitems.cpp) ---------------------------------------
  using IGridCellStates::WriteStateBits;
  void WriteStateBits(const CCellArea& cells, uint32_t mask, uint32_t bits) override;

 private:
  static constexpr uint32_t kFixedRowBits = CELL_STATE_FIXED | CELL_STATE_FIXEDROW;
  static constexpr uint32_t kFixedColBits = CELL_STATE_FIXED | CELL_STATE_FIXEDCOL;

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

  template <class Event, class... Args>
  void Announce(Event event, const Args&... args) {
    for (IGridTableObserver* observer : m_arObservers) (observer->*event)(args...);
  }
  void AnnounceSizes(bool rows, GridSizeChange::Kind kind, int index = 0, int count = 0, int64_t delta = 0);
  void ReportOutOfMemory() const { m_Binding.ShowUserMessage("Out of memory."); }
  // Puts cell in the slot of (row, col); the one it replaces stays alive.
  void PlaceCell(int row, int col, CGridCellBase* cell);
  static void SetStateBits(CGridCellBase& cell, uint32_t mask, uint32_t bits);
  void ResetColumnOrder();
  void MarkFixedRows(int from, int to, bool fixed);
  void MarkFixedColumns(int from, int to, bool fixed);
  void DestroyRowArray(RowArray* rowArray);
  CGridCellBase* GetVirtualCell(int row, int col) const;
  // Plain cells (gridtableplain.cpp).
  bool LoadsPlainCells() const;
  uint32_t PlainState(const RowArray& cells, int row, int col) const;
  CGridCellBase* MakePlainCell(RowArray& cells, int row, int col) const;
  void MakeAllPlainCells();
  CGridCellBase& PlainStandIn(const RowArray& cells, int row, int col, const std::string& text) const;

  CGridBinding& m_Binding;
  IGridTableHooks& m_Hooks;
  CGridCore* m_pGrid;
  std::vector<IGridTableObserver*> m_arObservers;
  bool m_bVirtual = false;
  bool m_bChanged = false;
  int m_nRowCount = 0;
  int m_nFixedRowCount = 0;
  int m_nColumnCount = 0;
  int m_nFixedColumnCount = 0;
  const GridCellClass* m_pDefaultCellClass;
  CGridDefaultCell m_defBody, m_defFixedCol, m_defFixedRow, m_defCorner;
  std::vector<RowArray*> m_arRowCells;
  CGridAxisSizes m_Heights;
  CGridAxisSizes m_Widths;  // by storage column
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
