// The roles the grid's parts play for one another. A part takes the roles
// it needs as references when it is made and sees the others through
// nothing else; the core (gridcore.h) makes the parts and hands each the
// ones it needs, and a test hands a part fakes of them.
//
//   IGridShape, IGridCells, IGridSizes,
//   IGridStructure, IGridCellStates     the table (gridtable.h)
//   IGridLayout                         geometry (gridgeometry.h)
//   IGridScrolling                      scroll bars (gridscroller.h)
//   IGridRepaint                        painting (gridpainter.h)
//   IGridSelection                      focus and selection (gridselection.h)
//   IGridEditState                      in-place editing (gridediting.h)
//   IGridSizing                         row and column sizing (gridsizing.h)
//   IGridSortState                      sorting (gridsorter.h)
//   IGridTitleTips                      the title tip (gridtiptracker.h)
//   IGridDragSettings                   drag and drop (griddragdrop.h)
//
// What a part asks of the overridable members of the grid (ending an edit,
// a drop, a header press ...) it declares itself, as its Hooks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gridhost.h"
#include "gridrecords.h"

class CGridCellBase;
class CGridDefaultCell;

// The numbers of rows and columns and of the fixed ones among them.
class IGridShape {
 public:
  virtual ~IGridShape() = default;
  virtual int GetRowCount() const = 0;
  virtual int GetColumnCount() const = 0;
  virtual int GetFixedRowCount() const = 0;
  virtual int GetFixedColumnCount() const = 0;

  bool IsValid(int row, int col) const {
    return row >= 0 && row < GetRowCount() && col >= 0 && col < GetColumnCount();
  }
  bool IsValid(const CCellID& c) const { return IsValid(c.row, c.col); }
  bool IsValid(const CCellArea& a) const {
    return a.GetMinRow() >= 0 && a.GetMinCol() >= 0 && a.GetMaxRow() >= 0 && a.GetMaxCol() >= 0 &&
           a.GetMaxRow() < GetRowCount() && a.GetMaxCol() < GetColumnCount() && a.GetMinRow() <= a.GetMaxRow() &&
           a.GetMinCol() <= a.GetMaxCol();
  }
  bool IsCellFixed(int row, int col) const { return row < GetFixedRowCount() || col < GetFixedColumnCount(); }
};

// The cells: the object behind a position (in virtual mode one refilled
// object, valid until the next call), the default cells, the order the
// columns are shown in, and the modified marks.
class IGridCells {
 public:
  virtual ~IGridCells() = default;
  virtual CGridCellBase* GetCell(int row, int col) const = 0;
  virtual std::string GetItemText(int row, int col) const = 0;
  virtual bool GetVirtualMode() const = 0;
  virtual CGridDefaultCell* GetDefaultCell(bool fixedRow, bool fixedCol) const = 0;
  // Display column to storage column.
  virtual const std::vector<int>& GetColumnOrder() const = 0;
  // The widest content (GetContentSize) of the cells of display column col
  // in rows first..last.
  virtual int WidestContent(int col, int first, int last, IGridDC* dc) const = 0;
  // A negative row or column: the whole table.
  virtual void SetModified(bool modified, int row, int col) = 0;
};

// The state words of the stored cells. A part that owns a state bit (the
// selection the focus and selected bits, drag and drop the drop target's)
// writes it here whenever it changes, so that whatever reads a cell's state
// sees its answer. A cell the table makes later (virtual mode, a loaded
// field) is made with the bits of their owners (IGridTableHooks).
class IGridCellStates {
 public:
  virtual ~IGridCellStates() = default;
  // The bits of mask in the state of each cell stored in cells become those
  // of bits; nothing where no cell object is stored.
  virtual void WriteStateBits(const CCellArea& cells, uint32_t mask, uint32_t bits) = 0;

  void WriteStateBits(int row, int col, uint32_t mask, uint32_t bits) {
    WriteStateBits(CCellArea(row, col, row, col), mask, bits);
  }
};

// Changing the table's structure beyond its counts: building it from a
// file, and the orders of its rows and columns.
class IGridStructure {
 public:
  virtual ~IGridStructure() = default;
  virtual bool DeleteAllItems() = 0;
  virtual int InsertColumn(const std::string& heading, uint32_t format, int col) = 0;
  // A row of texts after the last (what a loaded file's record makes).
  // The rows a load appends are announced together by EndLoadedRows, so
  // that a large file pays for no announcement per row.
  virtual void AppendLoadedRow(std::vector<std::string>& fields, IGridDC* dc) = 0;
  virtual void EndLoadedRows() = 0;
  virtual bool SetColumnOrder(const std::vector<int>& order) = 0;
  // Virtual mode: display row to owner row.
  virtual const std::vector<int>& GetRowOrder() const = 0;
  virtual bool SetRowOrder(const std::vector<int>& order) = 0;
  // Row low + k takes the cells and height of row order[k].
  virtual void MoveRowCells(const std::vector<int>& order) = 0;
  // Virtual mode: the row shown at from goes directly below the row at to.
  virtual bool MoveRow(int from, int to) = 0;
};

// Every row's height and column's width; a size of 0 hides its row or
// column.
class IGridSizes {
 public:
  virtual ~IGridSizes() = default;
  // -1 (and a failed check) for a row or column that does not exist.
  virtual int GetRowHeight(int row) const = 0;
  virtual int GetColumnWidth(int col) const = 0;
  // By row, and by storage column.
  virtual const std::vector<int>& GetRowHeights() const = 0;
  virtual const std::vector<int>& GetStorageWidths() const = 0;
  virtual int64_t GetTotalHeight64() const = 0;
  virtual int64_t GetTotalWidth64() const = 0;
  // Sets one size (no check); the parts that show sizes hear of it.
  virtual void StoreRowHeight(int row, int height) = 0;
  virtual void StoreColumnWidth(int col, int width) = 0;
};

// Where cells lie in the client area, what is visible and what a point hits.
class IGridLayout {
 public:
  virtual ~IGridLayout() = default;
  virtual int GetFixedRowHeight() = 0;
  virtual int GetFixedColumnWidth() = 0;
  // The top-left scrolling cell shown.
  virtual CCellID GetFirstScrollCell(bool forceRecalc = false) = 0;
  virtual bool GetCellCorner(int row, int col, GridPoint* p) = 0;
  // Inclusive rectangle in client coordinates; false when not shown.
  virtual bool GetCellRect(int row, int col, GridRect* r) = 0;
  virtual bool GetAreaRect(const CCellArea& area, GridRect* r) = 0;
  virtual CCellID HitTestCell(GridPoint pt, bool allowFixed = false) = 0;
  virtual CCellArea GetVisibleScrollArea(GridRect* r = nullptr, bool forceRecalc = false) = 0;
  virtual CCellArea GetVisibleFixedArea(GridRect* r = nullptr, bool forceRecalc = false) = 0;
  virtual bool IsCellVisible(int row, int col) = 0;
  virtual bool IsOnColumnBorder(GridPoint pt) = 0;
  virtual bool IsOnRowBorder(GridPoint pt) = 0;
  virtual int GetBorderGrip() const = 0;

  bool GetCellCorner(const CCellID& c, GridPoint* p) { return GetCellCorner(c.row, c.col, p); }
  bool GetCellRect(const CCellID& c, GridRect* r) { return GetCellRect(c.row, c.col, r); }
  bool IsCellVisible(const CCellID& c) { return IsCellVisible(c.row, c.col); }
  // The point relative to the cell's top-left corner; (0, 0) when the cell
  // is not shown.
  GridPoint GetPointInCell(int row, int col, GridPoint point) {
    GridPoint corner;
    if (!GetCellCorner(row, col, &corner)) return GridPoint{};
    return GridPoint{point.x - corner.x, point.y - corner.y};
  }
};

// How the focus moved, for bringing the new focus into view: a step to a
// neighbour, a wrap to the next or previous line (Tab, Shift+Tab), or a
// jump (page, home, end).
enum class GridStep { kLeft, kRight, kUp, kDown, kNextLine, kPreviousLine, kJump };

// The scroll bars and scrolling (SB_* bars and codes).
class IGridScrolling {
 public:
  virtual ~IGridScrolling() = default;
  virtual void RecalcScrollBars() = 0;
  virtual void SwitchScrollBars(int bar, bool show) = 0;
  virtual void Scroll(int bar, int code) = 0;
  virtual int ReadScrollPos(int bar, bool trackPos = false) const = 0;
  virtual bool WriteScrollPos(int bar, int pos) = 0;
  virtual int GetScrollMax(int bar) const = 0;
  virtual void EnsureVisible(int row, int col) = 0;
  // After the focus moved to cell: scrolls it into view, a line the way
  // the step goes first when it is out of sight, and ends the scrolls made
  // (hScrolled, vScrolled: the bars the move itself scrolled already).
  virtual void ScrollStepIntoView(CCellID cell, GridStep step, bool hScrolled, bool vScrolled) = 0;
};

// Repainting cells and the whole grid (nothing while drawing is off).
class IGridRepaint {
 public:
  virtual ~IGridRepaint() = default;
  // Draws the cell now through dc (or one of the window's), else
  // invalidates it.
  virtual bool RedrawCell(int row, int col, IGridDC* dc = nullptr) = 0;
  virtual bool InvalidateCell(int row, int col) = 0;
  virtual void Refresh() = 0;
  virtual bool GetRedraw() const = 0;
  virtual void SetRedraw(bool allow) = 0;
  // DIVIDERS_*: which grid lines are drawn.
  virtual int GetDividers() const = 0;
};

// The focus cell, the anchor and the selected cells.
class IGridSelection {
 public:
  virtual ~IGridSelection() = default;
  virtual CCellID SetFocusCell(CCellID cell) = 0;
  virtual CCellID GetFocusCell() const = 0;
  virtual void SetAnchor(CCellID cell) = 0;
  virtual CCellID GetAnchor() const = 0;
  virtual void SetSelectionArea(const CCellArea& area, bool forceRepaint, bool selectCells) = 0;
  virtual void SelectAllScrollCells() = 0;
  virtual void SelectCellBlock(CCellID cell, bool forceRepaint, bool selectCells) = 0;
  virtual void SelectColumnBlock(CCellID cell, bool forceRepaint, bool selectCells) = 0;
  virtual void SelectRowBlock(CCellID cell, bool forceRepaint, bool selectCells) = 0;
  // What a press with Ctrl adds to: the selection now (keep), or nothing.
  virtual void KeepSelection(bool keep) = 0;
  // Selects or deselects one cell, whatever the switches, with nothing
  // repainted.
  virtual void MarkSelected(int row, int col, bool selected) = 0;
  virtual void ClearSelection() = 0;
  // Selected, and selection switched on.
  virtual bool IsCellSelected(int row, int col) const = 0;
  virtual int GetSelectedCount() const = 0;
  virtual std::vector<CCellID> GetSelectedCells() const = 0;
  virtual CCellArea GetSelectionBounds() const = 0;
  virtual bool IsSelectionEnabled() const = 0;
  virtual bool GetWholeRowMode() const = 0;
  virtual bool GetHeaderRowSelects() const = 0;
  virtual bool GetHeaderColumnSelects() const = 0;

  bool IsCellSelected(const CCellID& c) const { return IsCellSelected(c.row, c.col); }
};

// Whether and where cells are edited, and the text change an edit makes.
class IGridEditState {
 public:
  virtual ~IGridEditState() = default;
  virtual bool IsEditable() const = 0;
  virtual bool IsCellEditable(int row, int col) const = 0;
  virtual bool IsCellBeingEdited(int row, int col) const = 0;
  virtual CCellID GetEditingCell() const = 0;
  // A text change the owner may veto, as an edit would make it.
  virtual void ModifyCellTextChecked(int row, int col, const std::string& text) = 0;

  bool IsCellEditable(const CCellID& c) const { return IsCellEditable(c.row, c.col); }
};

// Setting row heights and column widths, directly or to their content.
class IGridSizing {
 public:
  virtual ~IGridSizing() = default;
  virtual bool SetRowHeight(int row, int height) = 0;
  virtual bool SetColumnWidth(int col, int width) = 0;
  virtual bool FitColumnToContent(int col, unsigned style, bool resetScroll) = 0;
  virtual void FitColumnsToContent(unsigned style) = 0;
  virtual bool FitRowToContent(int row, bool resetScroll) = 0;
  virtual int GetFitScope() const = 0;
};

// The sort order shown: the column sorted by (-1: none) and its direction.
class IGridSortState {
 public:
  virtual ~IGridSortState() = default;
  virtual int GetSortColumn() const = 0;
  virtual bool GetSortAscending() const = 0;
};

// The title tip that shows a cut-off text under the pointer.
class IGridTitleTips {
 public:
  virtual ~IGridTitleTips() = default;
  // The tip for the cell under pt: shown, kept or hidden.
  virtual void Update(GridPoint pt) = 0;
  // Hides a tip that is shown.
  virtual void Dismiss() = 0;
  virtual bool GetTipsOn() const = 0;
};

// Whether presses may start drags: of the selection's text, and of a
// column by its header.
class IGridDragSettings {
 public:
  virtual ~IGridDragSettings() = default;
  virtual bool GetDragDropOn() const = 0;
  virtual bool GetColumnsMovable() const = 0;
};
