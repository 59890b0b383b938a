// The grid without a window: storage of rows, columns and cells, item
// access and virtual mode, selection state, geometry and scrolling for a
// client size, painting onto an IGridDC and row and column sizing. The
// window class CGridCtrl (gridctrl.h) puts it on screen; tests drive it
// through a fake IGridHost.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "gridcell.h"
#include "gridhost.h"
#include "gridprint.h"
#include "gridrecords.h"
#include "sizeaxis.h"

// Grid-line styles.
constexpr int DIVIDERS_NONE = 0;
constexpr int DIVIDERS_HORZ = 1;
constexpr int DIVIDERS_VERT = 2;
constexpr int DIVIDERS_BOTH = 3;

// Auto-size styles.
constexpr unsigned FIT_SCOPE_DEFAULT = 0;
constexpr unsigned FIT_SCOPE_HEADERS = 1;
constexpr unsigned FIT_SCOPE_BODY = 2;
constexpr unsigned FIT_SCOPE_BOTH = 3;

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

// Pointer modes: what a left press under way does.
constexpr int POINTER_IDLE = 0;
constexpr int POINTER_SELECT_ALL = 1;
constexpr int POINTER_SELECT_COLUMNS = 2;
constexpr int POINTER_SELECT_ROWS = 3;
constexpr int POINTER_SELECT_CELLS = 4;
constexpr int POINTER_OVER_ROW_BORDER = 6;
constexpr int POINTER_SIZING_ROW = 7;
constexpr int POINTER_OVER_COLUMN_BORDER = 8;
constexpr int POINTER_SIZING_COLUMN = 9;
constexpr int POINTER_PENDING_EDIT = 10;
constexpr int POINTER_PENDING_DRAG = 11;
constexpr int POINTER_DRAGGING = 12;

// The timer that scrolls while the button is held outside the cells.
constexpr unsigned GRID_AUTOSCROLL_TIMER = 0x201;
// Control id of the in-place editors.
constexpr unsigned IDC_CELL_EDITOR = 8;

// Dialog codes: what keys the grid wants from a dialog around it.
constexpr unsigned DLGC_WANTARROWS = 0x01;
constexpr unsigned DLGC_WANTTAB = 0x02;
constexpr unsigned DLGC_WANTCHARS = 0x80;

class CGridCore;
using GridEditorCreator = std::function<IGridEditor*(CGridCore& grid, const GridEditorRequest& request)>;
// Process-wide creators by editor kind (the toolkit layers register theirs).
void RegisterGridEditor(int kind, GridEditorCreator creator);
// A creator is registered for the kind.
bool HasGridEditor(int kind);

// What an editor does with the character that started it: whether the
// whole text is selected (else the caret goes after it) and whether the
// character is then typed. listTable: the combo list's table.
struct GridFirstChar {
  bool selectAll;
  bool typeIt;
};
GridFirstChar ClassifyFirstChar(unsigned ch, int startKind, bool listTable);

class CGridCore {
 public:
  CGridCore(int nRows = 0, int nCols = 0, int nFixedRows = 0, int nFixedCols = 0,
            IGridPlatform* platform = nullptr);
  virtual ~CGridCore();
  CGridCore(const CGridCore&) = delete;
  CGridCore& operator=(const CGridCore&) = delete;

  // --- Binding to the outside -------------------------------------------
  void SetHost(IGridHost* host) { m_pHost = host; }
  IGridHost* GetHost() const { return m_pHost; }
  void SetOwner(IGridOwner* owner) { m_pOwner = owner; }
  IGridOwner* GetOwner() const { return m_pOwner; }
  IGridPlatform& Platform() const { return *m_pPlatform; }
  // The window was created: size the rows and columns to the default cell.
  bool OnWindowCreated();

  // --- Shape and storage ------------------------------------------------
  bool SetRowCount(int nRows);
  bool SetColumnCount(int nCols);
  bool SetFixedRowCount(int nFixedRows);
  bool SetFixedColumnCount(int nFixedCols);
  int GetRowCount() const { return m_nRowCount; }
  int GetColumnCount() const { return m_nColumnCount; }
  int GetFixedRowCount() const { return m_nFixedRowCount; }
  int GetFixedColumnCount() const { return m_nFixedColumnCount; }
  int GetFixedRowHeight() const;
  int GetFixedColumnWidth() const;
  int InsertColumn(const std::string& heading, uint32_t format = DT_CENTER | DT_VCENTER | DT_SINGLELINE,
                   int col = -1);
  int InsertRow(const std::string& heading, int row = -1);
  bool DeleteColumn(int col);
  bool DeleteRow(int row);
  bool DeleteScrollRows();
  bool DeleteAllItems();
  virtual CGridCellBase* CreateCell(int row, int col);
  virtual void DestroyCell(int row, int col);
  // Takes ownership of cell; the cell it replaces is deleted.
  bool SetCell(int row, int col, CGridCellBase* cell);
  bool SetCellType(int row, int col, const GridCellClass* cls);
  bool SetDefaultCellType(const GridCellClass* cls);
  const GridCellClass* GetDefaultCellType() const { return m_pDefaultCellClass; }
  void InitDefaultCells();
  CGridDefaultCell* GetDefaultCell(bool fixedRow, bool fixedCol) const;
  // Display column to storage column; a permutation of 0..count-1.
  const std::vector<int>& GetColumnOrder() const { return m_arColumnMap; }
  bool SetColumnOrder(const std::vector<int>& order);
  // Virtual mode: display row to owner row; a permutation of 0..count-1.
  const std::vector<int>& GetRowOrder() const { return m_arRowMap; }
  bool SetRowOrder(const std::vector<int>& order);

  // --- Item access ------------------------------------------------------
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
  bool SetItemTextFromFormat(int row, int col, const char* format, ...)
      __attribute__((format(printf, 4, 5)));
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
  GridPoint GetPointInCell(int row, int col, GridPoint point);
  void ModifyCellTextChecked(int row, int col, const std::string& text);

  intptr_t NotifyParent(int row, int col, int code) const;
  intptr_t RequestCellInfo(CELL_REQUEST* request) const;
  intptr_t NotifyCacheRange(const CCellArea& range) const;

  void SetVirtualMode(bool on);
  bool GetVirtualMode() const { return m_bVirtual; }
  void ResetRowOrder();
  virtual void AdjustRowOrder(int row, int delta);

  // --- Grid-wide switches -----------------------------------------------
  void SetEditable(bool on) { m_bCanEdit = on; }
  bool IsEditable() const { return m_bCanEdit; }
  void SetWholeRowMode(bool on);
  bool GetWholeRowMode() const { return m_bWholeRowMode; }
  void SetDividers(int style);
  int GetDividers() const { return m_nDividers; }
  // Nonzero when some grid lines are drawn.
  int GetGridLines() const { return m_nDividers; }
  void SetBackgroundColour(COLORREF c) { m_crBackground = c; }
  COLORREF GetBackgroundColour() const { return m_crBackground; }
  void SetLineColour(COLORREF c) { m_crLines = c; }
  COLORREF GetLineColour() const { return m_crLines; }
  void SetFitScope(int scope) { m_nFitScope = scope; }
  int GetFitScope() const { return m_nFitScope; }
  using CompareFn = int (*)(intptr_t, intptr_t, intptr_t);
  void SetCompareCallback(CompareFn fn) { m_pfnSortCompare = fn; }
  CompareFn GetCompareCallback() const { return m_pfnSortCompare; }
  void SetHeaderRowSelects(bool on) { m_bHeaderRowSelects = on; }
  bool GetHeaderRowSelects() const { return m_bHeaderRowSelects; }
  void SetHeaderColumnSelects(bool on) { m_bHeaderColumnSelects = on; }
  bool GetHeaderColumnSelects() const { return m_bHeaderColumnSelects; }
  void SetTipBackColour(COLORREF c) { m_crTipBack = c; }
  void SetTipTextColour(COLORREF c) { m_crTipText = c; }
  COLORREF GetTipBackColour() const { return m_crTipBack; }
  COLORREF GetTipTextColour() const { return m_crTipText; }
  bool GetTipsOn() const { return m_bTipsOn; }
  void SetDefaultCellBackColour(COLORREF c) { m_defBody.SetBackColour(c); }
  void SetImageList(IGridImageList* list) { m_pImageList = list; }
  IGridImageList* GetImageList() const { return m_pImageList; }
  bool GetTrackFocusCell() const { return m_bTrackFocusCell; }
  bool GetFrameFocusCell() const { return m_bFrameFocus; }
  bool GetShadedPrintOut() const { return m_bShadedPrintOut; }
  void SetSortColumn(int col);
  int GetSortColumn() const { return m_nSortedColumn; }
  void SetSortAscending(bool up) { m_bSortUp = up; }
  bool GetSortAscending() const { return m_bSortUp; }

  // --- Focus and selection ----------------------------------------------
  CCellID SetFocusCell(CCellID cell);
  CCellID SetFocusCell(int row, int col) { return SetFocusCell(CCellID(row, col)); }
  CCellID GetFocusCell() const { return m_idFocus; }
  void SetSelectionArea(int minRow, int minCol, int maxRow, int maxCol, bool forceRepaint = false,
                        bool selectCells = true);
  void SetSelectionArea(const CCellArea& r, bool forceRepaint = false, bool selectCells = true) {
    SetSelectionArea(r.GetMinRow(), r.GetMinCol(), r.GetMaxRow(), r.GetMaxCol(), forceRepaint, selectCells);
  }
  void SelectAllScrollCells();
  void SelectCellBlock(CCellID cell, bool forceRepaint = false, bool selectCells = true);
  void SelectColumnBlock(CCellID cell, bool forceRepaint = false, bool selectCells = true);
  void SelectRowBlock(CCellID cell, bool forceRepaint = false, bool selectCells = true);
  void SetAnchor(CCellID cell) { m_idAnchor = cell; }
  CCellID GetAnchor() const { return m_idAnchor; }
  void ClearSelection();
  bool IsCellSelected(int row, int col) const;
  bool IsCellSelected(CCellID c) const { return IsCellSelected(c.row, c.col); }
  int GetSelectedCount() const { return static_cast<int>(m_mapSelection.size()); }
  bool IsSelectionEnabled() const { return m_bCanSelect; }

  // --- In-place editing -------------------------------------------------
  // Made by the creator of this grid (SetEditorCreator) or else the one
  // registered for the kind; null when there is none or it fails.
  virtual IGridEditor* CreateEditor(GridEditorRequest request);
  void SetEditorCreator(GridEditorCreator creator) { m_editorCreator = std::move(creator); }
  virtual void StartCellEdit(int row, int col, GridPoint point, unsigned ch, int startKind = GRID_START_MOUSE);
  // apply: what else the editor picked, for the cell found at (row, col)
  // once its new text is accepted (or unchanged).
  using GridEditApply = std::function<void(CGridCellBase& cell)>;
  virtual void CommitCellEdit(int row, int col, const std::string& text, const GridEditApply& apply = {});
  virtual bool ValidateText(int row, int col, const std::string& text);
  // Ends the open edit (with its report), if any.
  virtual void StopEditing();
  // An editor's one report: the record of code GRID_EDIT_ENDED and the
  // modifiers held when it ended.
  void OnEditorClosed(const CELL_REQUEST& request, unsigned mods, const GridEditApply& apply = {});
  CCellID GetEditingCell() const { return m_idEditing; }
  // How the edit being opened began (GRID_START_*).
  int GetEditStartKind() const { return m_nEditStartKind; }
  virtual void HideTitleTip() {}

  // --- Pointer and keys (plain event records from the window) -----------
  // flags: MK_* of the event; points in client coordinates.
  void OnLButtonDown(unsigned flags, GridPoint point);
  void OnMouseMove(unsigned flags, GridPoint point);
  void OnLButtonUp(unsigned flags, GridPoint point);
  void OnLButtonDblClk(unsigned flags, GridPoint point);
  void OnRButtonUp(unsigned flags, GridPoint point);
  void OnTimer(unsigned id);
  // Sets the cursor for a pointer at point; false when the grid leaves it.
  bool OnSetCursor(GridPoint point);
  // The window lost the pointer capture.
  void OnCaptureChanged();
  // False when the key is not the grid's (the window's default handling).
  bool OnKeyDown(unsigned key, unsigned mods);
  void OnChar(unsigned ch, unsigned mods);
  unsigned OnGetDlgCode(unsigned mods) const;
  virtual void PressInFixedColumn(CCellID cell);
  virtual void PressInFixedRow(CCellID cell);
  void SelectByMode(CCellID cell);
  int GetPointerMode() const { return m_nPointerMode; }
  CCellID GetPressedCell() const { return m_idPressed; }
  // The resize line while a border is dragged (exclusive rectangle).
  bool GetSizingLine(GridRect* r) const;

  // --- Sorting (gridcore_sort.cpp) ---------------------------------------
  // Virtual mode's order of two owner rows: true when the first goes before
  // the second. It reads the storage column being sorted with
  // GetDragColumn().
  using RowOrderCompareFn = std::function<bool(int, int)>;
  void SetRowOrderCompare(RowOrderCompareFn fn) { m_pfnRowOrderCompare = std::move(fn); }
  int GetDragColumn() const { return m_nDragColumn; }
  virtual bool SortItems(int col, bool ascending, intptr_t data = 0);
  bool SortByText(int col, bool ascending, intptr_t data = 0);
  bool SortItemsWithCompare(CompareFn compare, int col, bool ascending, intptr_t data = 0);
  bool SortRows(CompareFn compare, int col, bool ascending, intptr_t data, int low, int high = -1);
  static int CompareCellText(intptr_t cell1, intptr_t cell2, intptr_t data);
  static int CompareCellNumbers(intptr_t cell1, intptr_t cell2, intptr_t data);

  // --- Text files and the column layout (gridcore_file.cpp) ---------------
  bool Load(const std::string& fileName, char separator);
  bool Save(const std::string& fileName, char separator);
  // Fills the grid from the bytes of a delimited text (what Load reads).
  bool LoadText(const std::string& bytes, char separator);
  std::string SaveText(char separator) const;
  std::vector<int> SaveColumnLayout() const;
  // False (and nothing changes) unless the record fits this grid.
  bool RestoreColumnLayout(const int* record, size_t count);

  // --- Resource texts (gridcore_clipboard.cpp) ----------------------------
  // The application's string table: id to UTF-8 text (format texts and
  // the title printed in the page header).
  static void RegisterStringResource(unsigned id, const std::string& text);
  static bool LoadStringResource(unsigned id, std::string* text);
  bool SetItemTextFromResource(int row, int col, unsigned id, ...);

  // --- Clipboard and edit commands (gridcore_clipboard.cpp) ---------------
  // The selection as clipboard text; false when nothing is selected.
  virtual bool CopySelectionText(std::string* text);
  virtual bool PasteTextAt(CCellID start, const std::string& text, bool selectPasted = true);
  virtual void EmptySelectedCells();
  virtual void OnEditCopy();
  virtual void OnEditCut();
  virtual void OnEditPaste();
  virtual void OnEditSelectAll();
  bool CanEditCopy() const;
  bool CanEditCut() const;
  bool CanEditPaste() const;
  bool CanEditSelectAll() const { return m_bCanSelect; }

  // --- Drag and drop (gridcore_drag.cpp) ----------------------------------
  // text: the dragged text, null when the data offers none.
  virtual void BeginSelectionDrag();
  virtual int OnDragEnter(const std::string* text, unsigned keys, GridPoint point);
  virtual int OnDragOver(const std::string* text, unsigned keys, GridPoint point);
  virtual void OnDragLeave();
  virtual bool OnDrop(const std::string* text, int effect, GridPoint point);
  bool MoveRow(int from, int to);
  void SetDragDropOn(bool on) { m_bDragDropOn = on; }
  bool GetDragDropOn() const { return m_bDragDropOn; }
  void SetMoveRowsOnDrop(bool on) { m_bMoveRowsOnDrop = on; }
  bool GetMoveRowsOnDrop() const { return m_bMoveRowsOnDrop; }
  void SetColumnsMovable(bool on) { m_bColumnsMovable = on; }
  bool GetColumnsMovable() const { return m_bColumnsMovable; }
  int GetDragRow() const { return m_nDragRow; }
  CCellID GetDropTargetCell() const { return m_idDropTarget; }

  // --- Printing (gridcore_print.cpp) --------------------------------------
  // Negative values keep their setting.
  void SetPrintMargins(int header, int footer, int left, int right, int top, int bottom, int gap);
  GridPrintMargins GetPrintMargins() const { return m_printMargins; }
  // Lays the pages out for paper of the given size (device pixels); false,
  // with a message to the user where it helps, when nothing can be printed.
  virtual bool OnBeginPrinting(GridSize paper, GridPrintInfo* info);
  // dc draws in grid units scaled to the paper (GetPrintPageSize onto it).
  virtual void OnPrint(IGridDC* dc, GridPrintInfo* info);
  virtual void OnEndPrinting() { m_printPageStarts.clear(); }
  virtual void PrintRowSpan(IGridDC* dc, int firstCol, int endCol, int row, GridRect& rect, bool& first);
  virtual void PrintColumnTitles(IGridDC* dc, GridPrintInfo* info);
  virtual void PrintPageHeader(IGridDC* dc, GridPrintInfo* info);
  virtual void PrintPageFooter(IGridDC* dc, GridPrintInfo* info);
  virtual void PrintRowTitles(IGridDC* dc, GridPrintInfo* info);
  GridSize GetPrintPageSize() const { return m_printPageSize; }
  int GetPrintPageCount() const { return static_cast<int>(m_printPageStarts.size()); }
  const std::vector<int>& GetPrintPageStarts() const { return m_printPageStarts; }
  // The application's title, else the nearest titled window around the grid.
  std::string GetPrintDocumentTitle();

  // --- Title tip (the window shows it) -------------------------------------
  void SetTipsOn(bool on);
  // Shows the tip; false when the window cannot.
  virtual bool ShowTitleTip(const GridTitleTip& tip) { return false; }
  // The window hid the tip (HideTitleTip, or on its own).
  void TitleTipHidden() { m_bTipShown = false; }
  bool IsTitleTipShown() const { return m_bTipShown; }
  // A press anywhere in the grid hides a tip shown (the tip lets presses
  // through to the grid, so the grid sees them first).
  void DismissTitleTip();

  // --- Interaction switches ---------------------------------------------
  void SetSingleRowSelection(bool on) { m_bSingleRowOnly = on; }
  bool GetSingleRowSelection() const { return m_bSingleRowOnly; }
  void SetSingleColumnSelection(bool on) { m_bSingleColumnOnly = on; }
  bool GetSingleColumnSelection() const { return m_bSingleColumnOnly; }
  void EnableSelection(bool on);
  void SetHighlightFocusHeaders(bool on) { m_bHighlightFocusHeaders = on; }
  bool GetHighlightFocusHeaders() const { return m_bHighlightFocusHeaders; }
  void SetRowSelectIncludesFixedColumns(bool on) { m_bRowSelectIncludesFixedColumns = on; }
  bool GetRowSelectIncludesFixedColumns() const { return m_bRowSelectIncludesFixedColumns; }
  void SetTrackFocusCell(bool on) { m_bTrackFocusCell = on; }
  void SetFrameFocusCell(bool on) { m_bFrameFocus = on; }
  void SetResizeHiddenColumns(bool on) { m_bResizeHiddenColumns = on; }
  bool GetResizeHiddenColumns() const { return m_bResizeHiddenColumns; }
  void SetResizeHiddenRows(bool on) { m_bResizeHiddenRows = on; }
  bool GetResizeHiddenRows() const { return m_bResizeHiddenRows; }
  void SetColumnsCanHide(bool on) { m_bColumnsCanHide = on; }
  bool GetColumnsCanHide() const { return m_bColumnsCanHide; }
  void SetRowsCanHide(bool on) { m_bRowsCanHide = on; }
  bool GetRowsCanHide() const { return m_bRowsCanHide; }
  void SetColumnsSizable(bool on) { m_bColumnsSizable = on; }
  bool GetColumnsSizable() const { return m_bColumnsSizable; }
  void SetRowsSizable(bool on) { m_bRowsSizable = on; }
  bool GetRowsSizable() const { return m_bRowsSizable; }
  void SetAutoScrollInterval(int ms) { m_nAutoScrollInterval = ms > 0 ? ms : 1; }
  int GetAutoScrollInterval() const { return m_nAutoScrollInterval; }
  void SetSortOnHeaderClick(bool on) { m_bSortOnHeaderClick = on; }
  bool GetSortOnHeaderClick() const { return m_bSortOnHeaderClick; }
  void SetWantTabKey(bool on) { m_bWantTabKey = on; }
  bool GetWantTabKey() const { return m_bWantTabKey; }
  void SetTabLeavesGrid(bool on) { m_bTabLeavesGrid = on; }
  bool GetTabLeavesGrid() const { return m_bTabLeavesGrid; }

  // --- Geometry ---------------------------------------------------------
  int GetRowHeight(int row) const;
  int GetColumnWidth(int col) const;
  int64_t GetTotalWidth64() const { return m_nTotalWidth; }
  int64_t GetTotalHeight64() const { return m_nTotalHeight; }
  int GetTotalWidth() const;
  int GetTotalHeight() const;
  bool GetCellCorner(int row, int col, GridPoint* p);
  bool GetCellCorner(const CCellID& c, GridPoint* p) { return GetCellCorner(c.row, c.col, p); }
  bool GetCellRect(int row, int col, GridRect* r);
  bool GetCellRect(const CCellID& c, GridRect* r) { return GetCellRect(c.row, c.col, r); }
  bool GetAreaRect(const CCellArea& area, GridRect* r);
  CCellArea GetWholeArea() const { return CCellArea(0, 0, m_nRowCount - 1, m_nColumnCount - 1); }
  bool GetTextArea(int row, int col, GridRect* r);
  GridSize MeasureText(int row, int col, const char* text);
  CCellID HitTestCell(GridPoint pt, bool allowFixed = false);
  CCellID GetFirstScrollCell(bool forceRecalc = false);
  CCellArea GetVisibleScrollArea(GridRect* r = nullptr, bool forceRecalc = false);
  CCellArea GetVisibleFixedArea(GridRect* r = nullptr, bool forceRecalc = false);
  CCellArea GetFullyVisibleScrollArea(bool forceRecalc = false);
  bool IsOnColumnBorder(GridPoint pt);
  bool IsOnRowBorder(GridPoint pt);
  int GetBorderGrip() const { return m_nBorderGrip; }

  bool IsValid(int row, int col) const {
    return row >= 0 && row < m_nRowCount && col >= 0 && col < m_nColumnCount;
  }
  bool IsValid(const CCellID& c) const { return IsValid(c.row, c.col); }
  bool IsValid(const CCellArea& a) const;
  bool IsCellFixed(int row, int col) const { return row < m_nFixedRowCount || col < m_nFixedColumnCount; }
  bool IsCellVisible(int row, int col);
  bool IsCellVisible(const CCellID& c) { return IsCellVisible(c.row, c.col); }
  bool IsCellEditable(int row, int col) const;
  bool IsCellEditable(const CCellID& c) const { return IsCellEditable(c.row, c.col); }
  bool IsCellBeingEdited(int row, int col) const;
  CCellArea GetSelectionBounds() const;
  bool HasHorzScrollBar() const { return m_nBarState & 0x1; }
  bool HasVertScrollBar() const { return m_nBarState & 0x2; }

  // --- Scrolling --------------------------------------------------------
  void RecalcScrollBars();
  void SwitchScrollBars(int bar, bool show);
  int ReadScrollPos(int bar, bool trackPos = false) const;
  bool WriteScrollPos(int bar, int pos, bool redraw = true);
  // The window's thumb drag reports its position here before SB_THUMBTRACK.
  void SetScrollTrackPos(int bar, int pos);
  int GetScrollMax(int bar) const { return m_scroll[bar == SB_VERT].max; }
  int GetScrollPage(int bar) const { return m_scroll[bar == SB_VERT].page; }
  void EnsureVisible(int row, int col);
  void EnsureVisible(const CCellID& c) { EnsureVisible(c.row, c.col); }
  int GetWheelScrollLines() const { return m_nWheelScrollLines; }
  void SetWheelScrollLines(int lines) { m_nWheelScrollLines = lines; }
  void OnHScroll(int code);
  void OnVScroll(int code);
  void OnMouseWheel(int delta);
  void OnSize();

  // --- Painting ---------------------------------------------------------
  virtual void OnDraw(IGridDC* dc);
  void FillBackground(IGridDC* dc);
  bool RedrawCell(int row, int col, IGridDC* dc = nullptr);
  bool RedrawCell(const CCellID& c, IGridDC* dc = nullptr) { return RedrawCell(c.row, c.col, dc); }
  bool RedrawRow(int row);
  bool RedrawColumn(int col);
  bool InvalidateCells(int row, int col);
  bool InvalidateCells(const CCellID& c) { return InvalidateCells(c.row, c.col); }
  bool InvalidateCells(const CCellArea& area);
  void Refresh();
  void SetRedraw(bool allow, bool resetScrollBars = false);
  bool GetRedraw() const { return m_bRedrawOn; }
  void OnSysColorChange();
  void OnSetFont(const LOGFONT& font);
  const LOGFONT* OnGetFont() const { return m_defBody.GetGdiFont(); }

  // --- Sizing -----------------------------------------------------------
  bool SetRowHeight(int row, int height);
  bool SetColumnWidth(int col, int width);
  bool FitColumnToContent(int col, unsigned style = FIT_SCOPE_DEFAULT, bool resetScroll = true);
  void FitColumnsToContent(unsigned style = FIT_SCOPE_DEFAULT);
  bool FitRowToContent(int row, bool resetScroll = true);
  void FitRowsToContent();
  void FitAllToContent(unsigned style = FIT_SCOPE_DEFAULT);
  void StretchColumns(bool expandFixed = false);
  void StretchRows(bool expandFixed = false);
  void StretchAll(bool expandFixed = false);
  void StretchLastColumn();
  void FillClientArea();

 protected:
  bool WindowExists() const { return m_pHost && m_pHost->WindowExists(); }
  GridRect ClientRect() const;
  IGridDC* AcquireDC(bool forDrawing) const;
  void ReleaseDC(IGridDC* dc) const;
  void InvalidateRect(const GridRect* r, bool erase);
  // Closes the open editor without its report (the grid is going away).
  void EndEditWithoutReport();
  bool m_bDestroying = false;

 private:
  using RowArray = std::vector<CGridCellBase*>;

  int64_t RowPrefix(int k);
  int64_t ColPrefix(int k);
  int RowAtOffset(int64_t target);
  int ColAtOffset(int64_t target);
  void RowHeightsChanged() { m_rowSums.MarkStale(); }
  void ColumnWidthsChanged() { m_colSums.MarkStale(); }
  void RecountTotals();
  void StoreRowHeight(int row, int height);
  void StoreColumnWidth(int col, int width);
  void ResetColumnOrder();
  void DropSelectionOutside(int rows, int cols);
  // Deselects everything and forgets the kept selection; the focus stays.
  void ResetSelection();
  void MarkFixedRows(int from, int to, bool fixed);
  void MarkFixedColumns(int from, int to, bool fixed);
  void DestroyRowArray(RowArray* rowArray, int row);
  CGridCellBase* GetVirtualCell(int row, int col) const;
  void UpdateScrollBar(int bar);
  void Scroll(int bar, int code);
  void ScrollByLines(int bar, int lines);
  void ClampScrollPos(int bar);
  void RepaintSelectedCell(const CCellID& id, IGridDC* dc, bool forceRepaint, const CCellArea& visScroll,
                           const CCellArea& visFixed);
  void DrawBlock(IGridDC* dc, const GridRect& clip, int firstRow, int lastRow, int top, int firstCol,
                 int lastCol, int left, bool clipped);
  void ResolveFitRows(unsigned style, int* first, int* last) const;
  // False when the text was refused (by the cell or the owner).
  bool TakeEditedText(int row, int col, CGridCellBase* cell, const std::string& text);
  // Pointer helpers (gridcore_pointer.cpp).
  void Capture();
  void ReleaseCapture();
  void StopAutoScroll();
  void SetPointerMode(int mode, int cursor);
  int BorderModeAt(GridPoint pt);
  bool BeginSizing(bool columns, GridPoint pt);
  void EndPress();
  GridPoint ClampToSizingRange(GridPoint pt) const;
  void InvalidateSizingLine();
  void FinishSizing(GridPoint pt);
  void AutoSizeAtBorder(bool columns, CCellID cell, GridPoint pt);
  bool InCellText(CCellID cell, GridPoint pt);
  void UpdateTitleTip(GridPoint pt);
  // Drop helpers (gridcore_drag.cpp).
  bool RowDragMode() const;
  bool HeaderDragUnderway() const;
  CCellID PasteStartCell();
  // Printing helpers: drawing at the page's current origin.
  GridRect AtPrintOrigin(GridRect r) const;
  void PrintLine(IGridDC* dc, int x1, int y1, int x2, int y2);
  void PrintCellAt(IGridDC* dc, int row, int col, const GridRect& rect);
  void PrintCellLines(IGridDC* dc, int row, int col, const GridRect& rect, int hOverlap, int vOverlap);
  void MoveDropHighlight(CCellID cell);
  void MoveRowCells(const std::vector<int>& order);
  void AppendLoadedRow(std::vector<std::string>& fields, IGridDC* dc);
  bool SetItemTextFormatted(int row, int col, const char* format, va_list args)
      __attribute__((format(printf, 4, 0)));

  void StretchAxis(bool columns, bool expandFixed);

  IGridPlatform* m_pPlatform;
  IGridHost* m_pHost = nullptr;
  IGridOwner* m_pOwner = nullptr;

  COLORREF m_crBackground = 0;
  COLORREF m_crLines = 0xC0C0C0;
  COLORREF m_crSysText = 0;
  COLORREF m_crSysWindow = 0;
  COLORREF m_crSysFace = 0;
  COLORREF m_crSysShadow = 0;
  COLORREF m_crTipBack = CLR_DEFAULT_MARKER;
  COLORREF m_crTipText = CLR_DEFAULT_MARKER;
  bool m_bVirtual = false;
  int m_nDividers = DIVIDERS_BOTH;
  bool m_bCanEdit = true;
  bool m_bChanged = false;
  bool m_bWholeRowMode = false;
  bool m_bRedrawOn = true;
  bool m_bCanSelect = true;
  bool m_bHeaderColumnSelects = true;
  bool m_bHeaderRowSelects = true;
  bool m_bTipsOn = true;
  int m_nFitScope = FIT_SCOPE_BOTH;
  int m_nRowCount = 0;
  int m_nFixedRowCount = 0;
  int m_nColumnCount = 0;
  int m_nFixedColumnCount = 0;
  std::vector<int> m_arHeights;
  std::vector<int> m_arWidths;  // by storage column
  int64_t m_nTotalHeight = 0;
  int64_t m_nTotalWidth = 0;
  SizeAxis m_rowSums;  // display rows
  SizeAxis m_colSums;  // display columns
  const GridCellClass* m_pDefaultCellClass;
  CGridDefaultCell m_defBody, m_defFixedCol, m_defFixedRow, m_defCorner;
  std::vector<RowArray*> m_arRowCells;
  CCellID m_idFocus;
  CCellID m_idAnchor;
  CCellID m_idFirstScroll;
  int m_nBorderGrip = 3;
  int m_nWheelScrollLines = 3;
  std::unordered_map<uint64_t, CCellID> m_mapSelection;
  std::unordered_map<uint64_t, CCellID> m_mapKeptSelection;
  bool m_bSortUp = true;
  int m_nSortedColumn = -1;
  CompareFn m_pfnSortCompare = nullptr;
  int m_nDragColumn = -1;
  std::vector<int> m_arRowMap;
  RowOrderCompareFn m_pfnRowOrderCompare;
  bool m_bMoveRowsOnDrop = true;
  CCellID m_idDropTarget;
  // The grid's own selection drag is under way, and whether its drop moved
  // a row inside the grid.
  bool m_bOwnDrag = false;
  bool m_bOwnDropMovedRow = false;
  bool m_bTipShown = false;
  // Printing.
  GridPrintMargins m_printMargins;
  LOGFONT m_printFont;
  GridSize m_printCharSize;
  GridSize m_printPageSize;
  int m_nPrintPageHeight = 0;
  int m_nPrintPageWidth = 0;
  int m_nPrintRow = 0;
  int m_nPrintRowEnd = 0;
  int m_nPrintColumn = 0;
  GridPoint m_ptPrintOrigin;
  std::vector<int> m_printPageStarts;
  GridRect m_rcTipHover;

  // Pointer state.
  bool m_bResizeHiddenColumns = true;
  bool m_bResizeHiddenRows = true;
  bool m_bColumnsCanHide = true;
  bool m_bRowsCanHide = true;
  int m_nPointerMode = POINTER_IDLE;
  bool m_bButtonHeld = false;
  GridPoint m_ptClickDown;
  GridPoint m_ptLastMouse;
  CCellID m_idPressed;
  unsigned m_nAutoScrollTimer = 0;
  int m_nAutoScrollInterval = 25;
  bool m_bRowsSizable = true;
  bool m_bColumnsSizable = true;
  int m_nDragRow = -1;
  bool m_bSortOnHeaderClick = false;
  bool m_bDragDropOn = false;
  bool m_bColumnsMovable = false;
  bool m_bCaptured = false;
  // The row or column a border press resizes, and the range the tracked
  // coordinate is kept in (the window system cannot clip the cursor).
  int m_nSizingIndex = -1;
  int m_nSizingMin = 0;
  int m_nSizingMax = 0;
  // Keys.
  bool m_bWantTabKey = true;
  bool m_bTabLeavesGrid = false;
  // Editing.
  CCellID m_idEditing;
  int m_nEditStartKind = GRID_START_MOUSE;
  GridEditorCreator m_editorCreator;
  std::vector<int> m_arColumnMap;

  // Read by the cells.
  IGridImageList* m_pImageList = nullptr;
  bool m_bTrackFocusCell = true;
  bool m_bFrameFocus = true;
  bool m_bShadedPrintOut = true;
  bool m_bHighlightFocusHeaders = true;
  bool m_bSingleRowOnly = false;
  bool m_bSingleColumnOnly = false;
  bool m_bRowSelectIncludesFixedColumns = false;

  struct ScrollInfo {
    int pos = 0;
    int trackPos = 0;
    int max = 0;
    int page = 0;
  };
  ScrollInfo m_scroll[2];  // [0] horizontal, [1] vertical
  int m_nBarState = 0;
  bool m_bInSize = false;

  // The cell handed out in virtual mode: one per grid, refilled by each
  // GetCell, valid until the next one.
  mutable CGridCell m_virtualCell;
};
