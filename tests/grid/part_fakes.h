// Fakes of the roles the grid's parts play for one another (gridroles.h),
// for testing one part alone: a table of plain cells, a layout of equal
// rows and columns, and recorders of scrolling, repainting, selection,
// editing and sizing. The window, owner and platform are fake_host.h's.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "fake_host.h"
#include "gridroles.h"

// rows x cols cells of the standard class, each row `height` and each
// column `width` pixels, shown in storage order.
class FakeTable : public IGridShape,
                  public IGridCells,
                  public IGridSizes,
                  public IGridStructure,
                  public IGridCellStates {
 public:
  // Delegates to Shape, so every row is height pixels and every column width pixels.
  FakeTable(int rows = 0, int cols = 0, int fixedRows = 0, int fixedCols = 0, int height = 20, int width = 50);

  // Run this before adjusting heights, widths or the orders directly, since it overwrites them.
  void Shape(int rows, int cols, int fixedRows, int fixedCols, int height = 20, int width = 50);
  // The cell at (row, col), made on first use with the text "r,c".
  CGridCell& Cell(int row, int col);
  // Takes ownership and replaces whatever cell was there, including one made lazily. Cell's cast
  // assumes a CGridCell.
  void Put(int row, int col, std::unique_ptr<CGridCellBase> cell);

  int GetRowCount() const override { return m_nRows; }
  int GetColumnCount() const override { return m_nCols; }
  int GetFixedRowCount() const override { return m_nFixedRows; }
  int GetFixedColumnCount() const override { return m_nFixedCols; }

  // Returns nullptr outside the shape. Otherwise it makes the cell if need be.
  CGridCellBase* GetCell(int row, int col) const override;
  std::string GetItemText(int row, int col) const override;
  bool GetVirtualMode() const override { return virtualMode; }
  // The pointer is into this table's four defaults and lives as long as the table.
  CGridDefaultCell* GetDefaultCell(bool fixedRow, bool fixedCol) const override;
  const std::vector<int>& GetColumnOrder() const override { return order; }
  // Texts measured as FakeDC does, 7 pixels a character.
  int WidestContent(int col, int first, int last, IGridDC* dc) const override;
  // Only records the position; nothing is marked as modified.
  void SetModified(bool modified, int row, int col) override { modifiedCalls.push_back({row, col}); }

  // Indexed by storage row, without going through rowOrder.
  int GetRowHeight(int row) const override { return heights[static_cast<size_t>(row)]; }
  // The column is a display index mapped through order to storage. With order {0,2,3,1,4}, column
  // 3 reads widths[1].
  int GetColumnWidth(int col) const override { return widths[static_cast<size_t>(order[static_cast<size_t>(col)])]; }
  const std::vector<int>& GetRowHeights() const override { return heights; }
  const std::vector<int>& GetStorageWidths() const override { return widths; }
  int64_t GetTotalHeight64() const override;
  int64_t GetTotalWidth64() const override;
  void StoreRowHeight(int row, int height) override { heights[static_cast<size_t>(row)] = height; }
  // Uses the same display-to-storage mapping through order as GetColumnWidth.
  void StoreColumnWidth(int col, int width) override { widths[static_cast<size_t>(order[static_cast<size_t>(col)])] = width; }

  bool DeleteAllItems() override;
  int InsertColumn(const std::string& heading, uint32_t format, int col) override;
  void AppendLoadedRow(std::vector<std::string>& fields, IGridDC* dc) override;
  // Only logs "rows loaded".
  void EndLoadedRows() override { log.push_back("rows loaded"); }
  bool SetColumnOrder(const std::vector<int>& newOrder) override;
  const std::vector<int>& GetRowOrder() const override { return rowOrder; }
  bool SetRowOrder(const std::vector<int>& newOrder) override;
  void MoveRowCells(const std::vector<int>& moved) override;
  bool MoveRow(int from, int to) override;

  // Into the cells (made if need be) outside virtual mode.
  using IGridCellStates::WriteStateBits;
  void WriteStateBits(const CCellArea& cells, uint32_t mask, uint32_t bits) override;

  // Read by WriteStateBits, which stores nothing while this is true.
  bool virtualMode = false;
  // These are public so tests can set sizes and orders directly. heights and widths are indexed by
  // storage position, and order maps a display column to a storage column.
  std::vector<int> heights, widths, order, rowOrder;
  // Each SetModified call as (row, col), in call order.
  std::vector<std::pair<int, int>> modifiedCalls;
  std::vector<std::string> log;  // structure changes, in order

 private:
  int m_nRows = 0, m_nCols = 0, m_nFixedRows = 0, m_nFixedCols = 0;
  // The table owns its cells, and a cell is made when first asked for, so the map only holds cells
  // that have been touched or Put.
  std::map<std::pair<int, int>, std::unique_ptr<CGridCellBase>> m_Cells;
  // These are mutable so that the const GetDefaultCell can hand out non-const pointers.
  mutable CGridDefaultCell m_Defaults[4];
};

// Rows and columns of one size each, laid out in the window's client area
// from the scroll offsets it keeps.
class FakeLayout : public IGridLayout, public IGridViewport {
 public:
  // Keeps references, so the binding and shape must outlive the layout. Counts are read from the
  // shape on each call.
  FakeLayout(const CGridBinding& binding, const IGridShape& shape, int height = 20, int width = 50)
      : height(height), width(width), m_Binding(binding), m_Shape(shape) {}

  using IGridLayout::GetCellCorner;
  using IGridLayout::GetCellRect;
  using IGridLayout::IsCellVisible;

  int GetFixedRowHeight() override { return m_Shape.GetFixedRowCount() * height; }
  int GetFixedColumnWidth() override { return m_Shape.GetFixedColumnCount() * width; }
  // The argument is ignored; nothing is cached, so each call recomputes.
  CCellID GetFirstScrollCell(bool forceRecalc = false) override;
  bool GetCellCorner(int row, int col, GridPoint* p) override;
  bool GetCellRect(int row, int col, GridRect* r) override;
  bool GetAreaRect(const CCellArea& area, GridRect* r) override;
  CCellID HitTestCell(GridPoint pt, bool allowFixed = false) override;
  CCellArea GetVisibleScrollArea(GridRect* r = nullptr, bool forceRecalc = false) override;
  CCellArea GetVisibleFixedArea(GridRect* r = nullptr, bool forceRecalc = false) override;
  bool IsCellVisible(int row, int col) override;
  bool IsOnColumnBorder(GridPoint pt) override;
  bool IsOnRowBorder(GridPoint pt) override;
  // The number of pixels on either side of a line that count as a border.
  int GetBorderGrip() const override { return 3; }

  // Index 1 is vertical and 0 is every other bar, the same split GetFirstScrollCell reads.
  int GetScrollOffset(int bar) const override { return offset[bar == SB_VERT]; }
  void SetScrollOffset(int bar, int pos) override { offset[bar == SB_VERT] = pos; }
  // There is no cached first cell, so there is nothing to forget.
  void ForgetFirstScrollCell() override {}

  int height, width;
  // Scroll offsets in pixels: [0] horizontal, [1] vertical.
  int offset[2] = {0, 0};

 private:
  const CGridBinding& m_Binding;
  const IGridShape& m_Shape;
};

// Records what is asked of it.
class FakeScrolling : public IGridScrolling {
 public:
  // Counts recalculations only; nothing is resized.
  void RecalcScrollBars() override { ++recalcs; }
  void SwitchScrollBars(int bar, bool show) override { switches.push_back({bar, show}); }
  void Scroll(int bar, int code) override { scrolls.push_back({bar, code}); }
  // trackPos is ignored. Positions are split by bar the way the layout's offsets are.
  int ReadScrollPos(int bar, bool trackPos = false) const override { return pos[bar == SB_VERT]; }
  bool WriteScrollPos(int bar, int p) override {
    pos[bar == SB_VERT] = p;
    return true;
  }
  // The maximum is always 0, whatever the positions written.
  int GetScrollMax(int bar) const override { return 0; }
  void EnsureVisible(int row, int col) override { ensured.push_back(CCellID(row, col)); }
  // Only the cell and step are kept; the two flags are dropped.
  void ScrollStepIntoView(CCellID cell, GridStep step, bool hScrolled, bool vScrolled) override {
    steps.push_back({cell, step});
  }

  int recalcs = 0;
  int pos[2] = {0, 0};
  std::vector<std::pair<int, bool>> switches;
  std::vector<std::pair<int, int>> scrolls;
  std::vector<CCellID> ensured;
  std::vector<std::pair<CCellID, GridStep>> steps;
};

// Records each redraw and invalidation without drawing, and always succeeds.
class FakeRepaint : public IGridRepaint {
 public:
  bool RedrawCell(int row, int col, IGridDC* dc = nullptr) override {
    redrawn.push_back(CCellID(row, col));
    return true;
  }
  bool InvalidateCell(int row, int col) override {
    invalidated.push_back(CCellID(row, col));
    return true;
  }
  void Refresh() override { ++refreshes; }
  bool GetRedraw() const override { return redraw; }
  // Every switch is logged, even when the value does not change.
  void SetRedraw(bool allow) override {
    redraw = allow;
    redrawSwitches.push_back(allow);
  }
  int GetDividers() const override { return dividers; }

  bool redraw = true;
  // Returned as is by GetDividers.
  int dividers = 3;
  int refreshes = 0;
  std::vector<CCellID> redrawn, invalidated;
  std::vector<bool> redrawSwitches;
};

// A selection model that keeps focus, anchor and cells, and logs each call
// ("focus 2,3", "cells 4,3", "rows 4,3", "clear" ...).
class FakeSelection : public IGridSelection {
 public:
  // Logs "focus r,c".
  CCellID SetFocusCell(CCellID cell) override;
  CCellID GetFocusCell() const override { return focus; }
  void SetAnchor(CCellID cell) override { anchor = cell; }
  CCellID GetAnchor() const override { return anchor; }
  // Logs "area r1,c1-r2,c2", then marks or unmarks each cell of the area.
  void SetSelectionArea(const CCellArea& area, bool forceRepaint, bool selectCells) override;
  void SelectAllScrollCells() override { log.push_back("all"); }
  // The block calls only log and leave the set of selected cells alone.
  void SelectCellBlock(CCellID cell, bool, bool) override { Log("cells", cell); }
  void SelectColumnBlock(CCellID cell, bool, bool) override { Log("columns", cell); }
  void SelectRowBlock(CCellID cell, bool, bool) override { Log("rows", cell); }
  void KeepSelection(bool keep) override { log.push_back(keep ? "keep" : "drop kept"); }
  // Updates the set and, when states is given, that cell's selected bit.
  void MarkSelected(int row, int col, bool selected) override;
  // Logs "clear", empties the set and resets the focus.
  void ClearSelection() override;
  bool IsCellSelected(int row, int col) const override { return selected.count({row, col}) != 0; }
  int GetSelectedCount() const override { return static_cast<int>(selected.size()); }
  std::vector<CCellID> GetSelectedCells() const override;
  CCellArea GetSelectionBounds() const override;
  bool IsSelectionEnabled() const override { return true; }
  bool GetWholeRowMode() const override { return wholeRow; }
  bool GetHeaderRowSelects() const override { return true; }
  bool GetHeaderColumnSelects() const override { return true; }

  CCellID focus, anchor;
  // Selected (row, col) pairs, kept in sorted order.
  std::set<std::pair<int, int>> selected;
  bool wholeRow = false;
  std::vector<std::string> log;
  // Where the selected bits go, as the selection writes them (none: kept
  // here only).
  IGridCellStates* states = nullptr;

 private:
  // Formats entries as "what row,col", for example "cells 4,3".
  void Log(const char* what, CCellID cell) {
    log.push_back(std::string(what) + " " + std::to_string(cell.row) + "," + std::to_string(cell.col));
  }
};

// Edit state set directly by a test, and edits recorded instead of applied.
class FakeEditState : public IGridEditState {
 public:
  bool IsEditable() const override { return editable; }
  // A cell is editable when editing is on and it is not in readOnly.
  bool IsCellEditable(int row, int col) const override { return editable && !readOnly.count({row, col}); }
  // With editing left default, only a default CCellID compares equal.
  bool IsCellBeingEdited(int row, int col) const override { return editing == CCellID(row, col); }
  CCellID GetEditingCell() const override { return editing; }
  // Recorded as (cell, text); the table's text is left unchanged.
  void ModifyCellTextChecked(int row, int col, const std::string& text) override {
    modified.push_back({CCellID(row, col), text});
  }

  bool editable = true;
  std::set<std::pair<int, int>> readOnly;
  CCellID editing;
  std::vector<std::pair<CCellID, std::string>> modified;
};

// Each request is logged as "what index value" and reported as done.
class FakeSizing : public IGridSizing {
 public:
  bool SetRowHeight(int row, int height) override { return Log("row", row, height); }
  bool SetColumnWidth(int col, int width) override { return Log("column", col, width); }
  bool FitColumnToContent(int col, unsigned style, bool) override { return Log("fit column", col, style); }
  // Logged with index -1 since it covers all columns.
  void FitColumnsToContent(unsigned style) override { Log("fit columns", -1, style); }
  // Logged with value 0.
  bool FitRowToContent(int row, bool) override { return Log("fit row", row, 0); }
  // A fixed scope of 3, returned as is.
  int GetFitScope() const override { return 3; }

  std::vector<std::string> log;

 private:
  bool Log(const char* what, int index, unsigned value) {
    log.push_back(std::string(what) + " " + std::to_string(index) + " " + std::to_string(value));
    return true;
  }
};

class FakeTips : public IGridTitleTips {
 public:
  // Only counted; the point is ignored.
  void Update(GridPoint) override { ++updates; }
  void Dismiss() override { ++dismissals; }
  bool GetTipsOn() const override { return true; }
  int updates = 0, dismissals = 0;
};

// The outside of a part: a window of width x height, its owner and the
// platform, bound.
struct FakeOutside {
  // The platform is declared first, so it exists when the binding is built from it. The host and
  // owner are attached once all members exist.
  explicit FakeOutside(int width = 400, int height = 300) : host(width, height), binding(platform) {
    binding.SetHost(&host);
    binding.SetOwner(&owner);
  }
  FakePlatform platform;
  FakeHost host;
  FakeOwner owner;
  // The binding the parts under test are built on; it points at this struct's host and owner.
  CGridBinding binding;
};
