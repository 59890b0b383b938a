// The grid without a window. CGridCore is the grid's face: it owns one part
// per job, wires them together and binds the grid to the window it lives in
// (IGridHost), its owner and the platform. The window class CGridCtrl
// (gridctrl.h) puts it on screen; tests drive it through a fake IGridHost.
//
//   gridcellstore.h  cell storage and virtual mode (griditems.cpp: item access)
//   gridselection.h  focus and selection
//   gridgeometry.h   geometry (gridscroll.cpp: scrolling, gridsizing.cpp:
//                    row and column sizing)
//   gridpainter.h    painting
//   gridediting.h    in-place editing
//   gridinput.h      pointer (gridpointer.cpp), keys (gridkeys.cpp), drag and
//                    drop (griddragdrop.cpp) and the title tip
//   gridtransfer.h   sorting (gridsort.cpp), text files (gridtextio.cpp) and
//                    the clipboard (gridclipboard.cpp)
//   gridprint.h      printing
//
// Each part keeps its own state and reaches the others through this face,
// whose virtual members (cell creation, editing, clipboard, drag and drop,
// printing) a window or a test may override.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gridcell.h"
#include "gridcellstore.h"
#include "gridediting.h"
#include "gridgeometry.h"
#include "gridhost.h"
#include "gridinput.h"
#include "gridpainter.h"
#include "gridprint.h"
#include "gridrecords.h"
#include "gridselection.h"
#include "gridtransfer.h"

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

// Control id of the in-place editors.
constexpr unsigned IDC_CELL_EDITOR = 8;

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

  // --- Shape and storage (gridcellstore.h) ----------------------------------
  CGridCellStore& Cells() { return m_Cells; }
  bool SetRowCount(int nRows) { return m_Cells.SetRowCount(nRows); }
  bool SetColumnCount(int nCols) { return m_Cells.SetColumnCount(nCols); }
  bool SetFixedRowCount(int nFixedRows) { return m_Cells.SetFixedRowCount(nFixedRows); }
  bool SetFixedColumnCount(int nFixedCols) { return m_Cells.SetFixedColumnCount(nFixedCols); }
  int GetRowCount() const { return m_Cells.GetRowCount(); }
  int GetColumnCount() const { return m_Cells.GetColumnCount(); }
  int GetFixedRowCount() const { return m_Cells.GetFixedRowCount(); }
  int GetFixedColumnCount() const { return m_Cells.GetFixedColumnCount(); }
  int GetFixedRowHeight() const { return const_cast<CGridGeometry&>(m_Geometry).GetFixedRowHeight(); }
  int GetFixedColumnWidth() const { return const_cast<CGridGeometry&>(m_Geometry).GetFixedColumnWidth(); }
  int InsertColumn(const std::string& heading, uint32_t format = DT_CENTER | DT_VCENTER | DT_SINGLELINE,
                   int col = -1) {
    return m_Cells.InsertColumn(heading, format, col);
  }
  int InsertRow(const std::string& heading, int row = -1) { return m_Cells.InsertRow(heading, row); }
  bool DeleteColumn(int col) { return m_Cells.DeleteColumn(col); }
  bool DeleteRow(int row) { return m_Cells.DeleteRow(row); }
  bool DeleteScrollRows() { return m_Cells.DeleteScrollRows(); }
  bool DeleteAllItems() { return m_Cells.DeleteAllItems(); }
  virtual CGridCellBase* CreateCell(int row, int col) { return m_Cells.CreateCell(row, col); }
  virtual void DestroyCell(int row, int col) { m_Cells.DestroyCell(row, col); }
  // Takes ownership of cell; the cell it replaces is deleted.
  bool SetCell(int row, int col, CGridCellBase* cell) { return m_Cells.SetCell(row, col, cell); }
  bool SetCellType(int row, int col, const GridCellClass* cls) { return m_Cells.SetCellType(row, col, cls); }
  bool SetDefaultCellType(const GridCellClass* cls) { return m_Cells.SetDefaultCellType(cls); }
  const GridCellClass* GetDefaultCellType() const { return m_Cells.GetDefaultCellType(); }
  void InitDefaultCells() { m_Cells.InitDefaultCells(); }
  CGridDefaultCell* GetDefaultCell(bool fixedRow, bool fixedCol) const {
    return m_Cells.GetDefaultCell(fixedRow, fixedCol);
  }
  // Display column to storage column; a permutation of 0..count-1.
  const std::vector<int>& GetColumnOrder() const { return m_Cells.GetColumnOrder(); }
  bool SetColumnOrder(const std::vector<int>& order) { return m_Cells.SetColumnOrder(order); }
  // Virtual mode: display row to owner row; a permutation of 0..count-1.
  const std::vector<int>& GetRowOrder() const { return m_Cells.GetRowOrder(); }
  bool SetRowOrder(const std::vector<int>& order) { return m_Cells.SetRowOrder(order); }

  // --- Item access (griditems.cpp) ------------------------------------------
  CGridCellBase* GetCell(int row, int col) const { return m_Cells.GetCell(row, col); }
  std::string GetItemText(int row, int col) const { return m_Cells.GetItemText(row, col); }
  uint32_t GetItemState(int row, int col) const { return m_Cells.GetItemState(row, col); }
  uint32_t GetItemFormat(int row, int col) const { return m_Cells.GetItemFormat(row, col); }
  int GetItemImage(int row, int col) const { return m_Cells.GetItemImage(row, col); }
  intptr_t GetItemData(int row, int col) const { return m_Cells.GetItemData(row, col); }
  COLORREF GetCellBackColour(int row, int col) const { return m_Cells.GetCellBackColour(row, col); }
  COLORREF GetCellTextColour(int row, int col) const { return m_Cells.GetCellTextColour(row, col); }
  const LOGFONT* GetItemFont(int row, int col) const { return m_Cells.GetItemFont(row, col); }
  bool SetItemText(int row, int col, const std::string& text) { return m_Cells.SetItemText(row, col, text); }
  bool SetItemTextFromFormat(int row, int col, const char* format, ...)
      __attribute__((format(printf, 4, 5)));
  bool SetItemData(int row, int col, intptr_t data) { return m_Cells.SetItemData(row, col, data); }
  bool SetItemImage(int row, int col, int image) { return m_Cells.SetItemImage(row, col, image); }
  bool SetItemFormat(int row, int col, uint32_t format) { return m_Cells.SetItemFormat(row, col, format); }
  bool SetCellBackColour(int row, int col, COLORREF colour) { return m_Cells.SetCellBackColour(row, col, colour); }
  bool SetCellTextColour(int row, int col, COLORREF colour) { return m_Cells.SetCellTextColour(row, col, colour); }
  bool SetItemFont(int row, int col, const LOGFONT* font) { return m_Cells.SetItemFont(row, col, font); }
  bool SetItemState(int row, int col, uint32_t state) { return m_Cells.SetItemState(row, col, state); }
  bool SetItem(const CELL_INFO* item) { return m_Cells.SetItem(item); }
  bool GetItem(CELL_INFO* item) const { return m_Cells.GetItem(item); }
  void SetModified(bool modified = true, int row = -1, int col = -1) { m_Cells.SetModified(modified, row, col); }
  bool GetModified(int row = -1, int col = -1) const { return m_Cells.GetModified(row, col); }
  CCellID GetNextItem(CCellID start, int flags) const { return m_Cells.GetNextItem(start, flags); }
  GridPoint GetPointInCell(int row, int col, GridPoint point);
  void ModifyCellTextChecked(int row, int col, const std::string& text) {
    m_Editing.ModifyCellTextChecked(row, col, text);
  }

  // --- The owner ------------------------------------------------------------
  intptr_t NotifyParent(int row, int col, int code) const;
  intptr_t RequestCellInfo(CELL_REQUEST* request) const;
  intptr_t NotifyCacheRange(const CCellArea& range) const;

  void SetVirtualMode(bool on) { m_Cells.SetVirtualMode(on); }
  bool GetVirtualMode() const { return m_Cells.GetVirtualMode(); }
  void ResetRowOrder() { m_Cells.ResetRowOrder(); }
  virtual void AdjustRowOrder(int row, int delta) { m_Cells.AdjustRowOrder(row, delta); }

  // --- Grid-wide switches -----------------------------------------------
  void SetEditable(bool on) { m_Editing.SetEditable(on); }
  bool IsEditable() const { return m_Editing.IsEditable(); }
  void SetWholeRowMode(bool on);
  bool GetWholeRowMode() const { return m_bWholeRowMode; }
  void SetDividers(int style) { m_Painter.SetDividers(style); }
  int GetDividers() const { return m_Painter.GetDividers(); }
  // Nonzero when some grid lines are drawn.
  int GetGridLines() const { return m_Painter.GetDividers(); }
  void SetBackgroundColour(COLORREF c) { m_Painter.SetBackgroundColour(c); }
  COLORREF GetBackgroundColour() const { return m_Painter.GetBackgroundColour(); }
  void SetLineColour(COLORREF c) { m_Painter.SetLineColour(c); }
  COLORREF GetLineColour() const { return m_Painter.GetLineColour(); }
  void SetFitScope(int scope) { m_Geometry.SetFitScope(scope); }
  int GetFitScope() const { return m_Geometry.GetFitScope(); }
  using CompareFn = CGridTransfer::CompareFn;
  void SetCompareCallback(CompareFn fn) { m_Transfer.SetCompareCallback(fn); }
  CompareFn GetCompareCallback() const { return m_Transfer.GetCompareCallback(); }
  void SetHeaderRowSelects(bool on) { m_Selection.SetHeaderRowSelects(on); }
  bool GetHeaderRowSelects() const { return m_Selection.GetHeaderRowSelects(); }
  void SetHeaderColumnSelects(bool on) { m_Selection.SetHeaderColumnSelects(on); }
  bool GetHeaderColumnSelects() const { return m_Selection.GetHeaderColumnSelects(); }
  void SetTipBackColour(COLORREF c) { m_Input.SetTipBackColour(c); }
  void SetTipTextColour(COLORREF c) { m_Input.SetTipTextColour(c); }
  COLORREF GetTipBackColour() const { return m_Input.GetTipBackColour(); }
  COLORREF GetTipTextColour() const { return m_Input.GetTipTextColour(); }
  bool GetTipsOn() const { return m_Input.GetTipsOn(); }
  void SetDefaultCellBackColour(COLORREF c) { GetDefaultCell(false, false)->SetBackColour(c); }
  void SetImageList(IGridImageList* list) { m_pImageList = list; }
  IGridImageList* GetImageList() const { return m_pImageList; }
  bool GetTrackFocusCell() const { return m_Painter.GetTrackFocusCell(); }
  bool GetFrameFocusCell() const { return m_Painter.GetFrameFocusCell(); }
  bool GetShadedPrintOut() const { return m_Painter.GetShadedPrintOut(); }
  void SetSortColumn(int col) { m_Transfer.SetSortColumn(col); }
  int GetSortColumn() const { return m_Transfer.GetSortColumn(); }
  void SetSortAscending(bool up) { m_Transfer.SetSortAscending(up); }
  bool GetSortAscending() const { return m_Transfer.GetSortAscending(); }

  // --- Focus and selection (gridselection.h) --------------------------------
  CGridSelection& Selection() { return m_Selection; }
  CCellID SetFocusCell(CCellID cell) { return m_Selection.SetFocusCell(cell); }
  CCellID SetFocusCell(int row, int col) { return SetFocusCell(CCellID(row, col)); }
  CCellID GetFocusCell() const { return m_Selection.GetFocusCell(); }
  void SetSelectionArea(int minRow, int minCol, int maxRow, int maxCol, bool forceRepaint = false,
                        bool selectCells = true) {
    m_Selection.SetSelectionArea(minRow, minCol, maxRow, maxCol, forceRepaint, selectCells);
  }
  void SetSelectionArea(const CCellArea& r, bool forceRepaint = false, bool selectCells = true) {
    SetSelectionArea(r.GetMinRow(), r.GetMinCol(), r.GetMaxRow(), r.GetMaxCol(), forceRepaint, selectCells);
  }
  void SelectAllScrollCells() { m_Selection.SelectAllScrollCells(); }
  void SelectCellBlock(CCellID cell, bool forceRepaint = false, bool selectCells = true) {
    m_Selection.SelectCellBlock(cell, forceRepaint, selectCells);
  }
  void SelectColumnBlock(CCellID cell, bool forceRepaint = false, bool selectCells = true) {
    m_Selection.SelectColumnBlock(cell, forceRepaint, selectCells);
  }
  void SelectRowBlock(CCellID cell, bool forceRepaint = false, bool selectCells = true) {
    m_Selection.SelectRowBlock(cell, forceRepaint, selectCells);
  }
  void SetAnchor(CCellID cell) { m_Selection.SetAnchor(cell); }
  CCellID GetAnchor() const { return m_Selection.GetAnchor(); }
  void ClearSelection() { m_Selection.ClearSelection(); }
  bool IsCellSelected(int row, int col) const { return m_Selection.IsCellSelected(row, col); }
  // CELL_STATE_FOCUS and CELL_STATE_SELECTED of the cell at (row, col):
  // what a cell's drawing shows.
  uint32_t GetCellSelectionState(int row, int col) const { return m_Selection.StateBits(row, col); }
  bool IsCellSelected(CCellID c) const { return IsCellSelected(c.row, c.col); }
  int GetSelectedCount() const { return m_Selection.GetSelectedCount(); }
  // The selected cells, in no order.
  std::vector<CCellID> GetSelectedCells() const { return m_Selection.GetSelectedCells(); }
  bool IsSelectionEnabled() const { return m_Selection.IsSelectionEnabled(); }

  // --- In-place editing (gridediting.h) ------------------------------------
  CGridEditing& Editing() { return m_Editing; }
  // Made by the creator of this grid (SetEditorCreator) or else the one
  // registered for the kind; null when there is none or it fails.
  virtual IGridEditor* CreateEditor(GridEditorRequest request) { return m_Editing.CreateEditor(std::move(request)); }
  void SetEditorCreator(GridEditorCreator creator) { m_Editing.SetEditorCreator(std::move(creator)); }
  virtual void StartCellEdit(int row, int col, GridPoint point, unsigned ch, int startKind = GRID_START_MOUSE) {
    m_Editing.StartCellEdit(row, col, point, ch, startKind);
  }
  // apply: what else the editor picked, for the cell found at (row, col)
  // once its new text is accepted (or unchanged).
  using GridEditApply = ::GridEditApply;
  virtual void CommitCellEdit(int row, int col, const std::string& text, const GridEditApply& apply = {}) {
    m_Editing.CommitCellEdit(row, col, text, apply);
  }
  virtual bool ValidateText(int row, int col, const std::string& text);
  // Ends the open edit (with its report), if any.
  virtual void StopEditing() { m_Editing.StopEditing(); }
  // Ends the open edit, if any, as Escape would: the cell keeps the text it
  // had and the focus is left where it is.
  void CancelEditing() { m_Editing.CancelEditing(); }
  // An editor's one report: the record of code GRID_EDIT_ENDED and the
  // modifiers held when it ended.
  void OnEditorClosed(const CELL_REQUEST& request, unsigned mods, const GridEditApply& apply = {}) {
    m_Editing.OnEditorClosed(request, mods, apply);
  }
  CCellID GetEditingCell() const { return m_Editing.GetEditingCell(); }
  // How the edit being opened began (GRID_START_*).
  int GetEditStartKind() const { return m_Editing.GetEditStartKind(); }
  virtual void HideTitleTip() {}

  // --- Pointer and keys (gridinput.h; plain event records from the window) --
  CGridInput& Input() { return m_Input; }
  // flags: MK_* of the event; points in client coordinates.
  void OnLButtonDown(unsigned flags, GridPoint point) { m_Input.OnLButtonDown(flags, point); }
  void OnMouseMove(unsigned flags, GridPoint point) { m_Input.OnMouseMove(flags, point); }
  void OnLButtonUp(unsigned flags, GridPoint point) { m_Input.OnLButtonUp(flags, point); }
  void OnLButtonDblClk(unsigned flags, GridPoint point) { m_Input.OnLButtonDblClk(flags, point); }
  void OnRButtonUp(unsigned flags, GridPoint point) { m_Input.OnRButtonUp(flags, point); }
  void OnTimer(unsigned id) { m_Input.OnTimer(id); }
  // Sets the cursor for a pointer at point; false when the grid leaves it.
  bool OnSetCursor(GridPoint point) { return m_Input.OnSetCursor(point); }
  // The window lost the pointer capture.
  void OnCaptureChanged() { m_Input.OnCaptureChanged(); }
  // False when the key is not the grid's (the window's default handling).
  bool OnKeyDown(unsigned key, unsigned mods) { return m_Input.OnKeyDown(key, mods); }
  void OnChar(unsigned ch, unsigned mods) { m_Input.OnChar(ch, mods); }
  unsigned OnGetDlgCode(unsigned mods) const { return m_Input.OnGetDlgCode(mods); }
  virtual void PressInFixedColumn(CCellID cell) { m_Input.PressInFixedColumn(cell); }
  virtual void PressInFixedRow(CCellID cell) { m_Input.PressInFixedRow(cell); }
  void SelectByMode(CCellID cell) { m_Input.SelectByMode(cell); }
  int GetPointerMode() const { return m_Input.GetPointerMode(); }
  CCellID GetPressedCell() const { return m_Input.GetPressedCell(); }
  // The resize line while a border is dragged (exclusive rectangle).
  bool GetSizingLine(GridRect* r) const { return m_Input.GetSizingLine(r); }

  // --- Sorting, text files and the clipboard (gridtransfer.h) --------------
  CGridTransfer& Transfer() { return m_Transfer; }
  // Virtual mode's order of two owner rows: true when the first goes before
  // the second. It reads the storage column being sorted with
  // GetDragColumn().
  using RowOrderCompareFn = CGridTransfer::RowOrderCompareFn;
  void SetRowOrderCompare(RowOrderCompareFn fn) { m_Transfer.SetRowOrderCompare(std::move(fn)); }
  int GetDragColumn() const { return m_Input.GetDragColumn(); }
  void SetDragColumn(int storageCol) { m_Input.SetDragColumn(storageCol); }
  virtual bool SortItems(int col, bool ascending, intptr_t data = 0) {
    return m_Transfer.SortItems(col, ascending, data);
  }
  bool SortByText(int col, bool ascending, intptr_t data = 0) {
    return SortItemsWithCompare(CompareCellText, col, ascending, data);
  }
  bool SortItemsWithCompare(CompareFn compare, int col, bool ascending, intptr_t data = 0) {
    return m_Transfer.SortItemsWithCompare(compare, col, ascending, data);
  }
  bool SortRows(CompareFn compare, int col, bool ascending, intptr_t data, int low, int high = -1) {
    return m_Transfer.SortRows(compare, col, ascending, data, low, high);
  }
  static int CompareCellText(intptr_t cell1, intptr_t cell2, intptr_t data) {
    return CGridTransfer::CompareCellText(cell1, cell2, data);
  }
  static int CompareCellNumbers(intptr_t cell1, intptr_t cell2, intptr_t data) {
    return CGridTransfer::CompareCellNumbers(cell1, cell2, data);
  }
  // Row low + k takes the cells and height of row order[k] (outside
  // virtual mode).
  void MoveRowCells(const std::vector<int>& order) { m_Cells.MoveRowCells(order); }

  bool Load(const std::string& fileName, char separator) { return m_Transfer.Load(fileName, separator); }
  bool Save(const std::string& fileName, char separator) { return m_Transfer.Save(fileName, separator); }
  // Fills the grid from the bytes of a delimited text (what Load reads).
  bool LoadText(const std::string& bytes, char separator) { return m_Transfer.LoadText(bytes, separator); }
  std::string SaveText(char separator) const { return m_Transfer.SaveText(separator); }
  // A row of texts after the last (what a loaded file's record makes).
  void AppendLoadedRow(std::vector<std::string>& fields, IGridDC* dc) { m_Cells.AppendLoadedRow(fields, dc); }
  std::vector<int> SaveColumnLayout() const { return m_Cells.SaveColumnLayout(); }
  // False (and nothing changes) unless the record fits this grid.
  bool RestoreColumnLayout(const int* record, size_t count) { return m_Cells.RestoreColumnLayout(record, count); }

  // The application's string table: id to UTF-8 text (format texts and
  // the title printed in the page header).
  static void RegisterStringResource(unsigned id, const std::string& text) {
    CGridTransfer::RegisterStringResource(id, text);
  }
  static bool LoadStringResource(unsigned id, std::string* text) {
    return CGridTransfer::LoadStringResource(id, text);
  }
  bool SetItemTextFromResource(int row, int col, unsigned id, ...);

  // The selection as clipboard text; false when nothing is selected.
  virtual bool CopySelectionText(std::string* text) { return m_Transfer.CopySelectionText(text); }
  virtual bool PasteTextAt(CCellID start, const std::string& text, bool selectPasted = true) {
    return m_Transfer.PasteTextAt(start, text, selectPasted);
  }
  virtual void EmptySelectedCells() { m_Transfer.EmptySelectedCells(); }
  virtual void OnEditCopy() { m_Transfer.OnEditCopy(); }
  virtual void OnEditCut() { m_Transfer.OnEditCut(); }
  virtual void OnEditPaste() { m_Transfer.OnEditPaste(); }
  virtual void OnEditSelectAll() { m_Transfer.OnEditSelectAll(); }
  bool CanEditCopy() const { return m_Transfer.CanEditCopy(); }
  bool CanEditCut() const { return m_Transfer.CanEditCut(); }
  bool CanEditPaste() const { return m_Transfer.CanEditPaste(); }
  bool CanEditSelectAll() const { return m_Selection.IsSelectionEnabled(); }

  // --- Drag and drop (gridinput.h) ----------------------------------------
  // text: the dragged text, null when the data offers none.
  virtual void BeginSelectionDrag() { m_Input.BeginSelectionDrag(); }
  virtual int OnDragEnter(const std::string* text, unsigned keys, GridPoint point) {
    return m_Input.OnDragEnter(text, keys, point);
  }
  virtual int OnDragOver(const std::string* text, unsigned keys, GridPoint point) {
    return m_Input.OnDragOver(text, keys, point);
  }
  virtual void OnDragLeave() { m_Input.OnDragLeave(); }
  virtual bool OnDrop(const std::string* text, int effect, GridPoint point) {
    return m_Input.OnDrop(text, effect, point);
  }
  // Virtual mode: the row shown at from goes directly below the row at to.
  bool MoveRow(int from, int to) { return m_Cells.MoveRow(from, to); }
  void SetDragDropOn(bool on) { m_Input.SetDragDropOn(on); }
  bool GetDragDropOn() const { return m_Input.GetDragDropOn(); }
  void SetMoveRowsOnDrop(bool on) { m_Input.SetMoveRowsOnDrop(on); }
  bool GetMoveRowsOnDrop() const { return m_Input.GetMoveRowsOnDrop(); }
  void SetColumnsMovable(bool on) { m_Input.SetColumnsMovable(on); }
  bool GetColumnsMovable() const { return m_Input.GetColumnsMovable(); }
  int GetDragRow() const { return m_Input.GetDragRow(); }
  CCellID GetDropTargetCell() const { return m_Input.GetDropTargetCell(); }

  // --- Printing (gridprint.h) ----------------------------------------------
  CGridPrinter& Printer() { return m_Printer; }
  // Negative values keep their setting.
  void SetPrintMargins(int header, int footer, int left, int right, int top, int bottom, int gap) {
    m_Printer.SetMargins(header, footer, left, right, top, bottom, gap);
  }
  GridPrintMargins GetPrintMargins() const { return m_Printer.GetMargins(); }
  // Lays the pages out for paper of the given size (device pixels); false,
  // with a message to the user where it helps, when nothing can be printed.
  virtual bool OnBeginPrinting(GridSize paper, GridPrintInfo* info) { return m_Printer.OnBeginPrinting(paper, info); }
  // dc draws in grid units scaled to the paper (GetPrintPageSize onto it).
  virtual void OnPrint(IGridDC* dc, GridPrintInfo* info) { m_Printer.OnPrint(dc, info); }
  virtual void OnEndPrinting() { m_Printer.OnEndPrinting(); }
  virtual void PrintRowSpan(IGridDC* dc, int firstCol, int endCol, int row, GridRect& rect, bool& first) {
    m_Printer.PrintRowSpan(dc, firstCol, endCol, row, rect, first);
  }
  virtual void PrintColumnTitles(IGridDC* dc, GridPrintInfo* info) { m_Printer.PrintColumnTitles(dc, info); }
  virtual void PrintPageHeader(IGridDC* dc, GridPrintInfo* info) { m_Printer.PrintPageHeader(dc, info); }
  virtual void PrintPageFooter(IGridDC* dc, GridPrintInfo* info) { m_Printer.PrintPageFooter(dc, info); }
  virtual void PrintRowTitles(IGridDC* dc, GridPrintInfo* info) { m_Printer.PrintRowTitles(dc, info); }
  GridSize GetPrintPageSize() const { return m_Printer.GetPageSize(); }
  int GetPrintPageCount() const { return m_Printer.GetPageCount(); }
  const std::vector<int>& GetPrintPageStarts() const { return m_Printer.GetPageStarts(); }
  // The application's title, else the nearest titled window around the grid.
  std::string GetPrintDocumentTitle() const { return m_Printer.GetDocumentTitle(); }

  // --- Title tip (the window shows it) -------------------------------------
  void SetTipsOn(bool on) { m_Input.SetTipsOn(on); }
  // Shows the tip; false when the window cannot.
  virtual bool ShowTitleTip(const GridTitleTip& tip) { return false; }
  // The window hid the tip (HideTitleTip, or on its own).
  void TitleTipHidden() { m_Input.TitleTipHidden(); }
  bool IsTitleTipShown() const { return m_Input.IsTitleTipShown(); }
  // A press anywhere in the grid hides a tip shown (the tip lets presses
  // through to the grid, so the grid sees them first).
  void DismissTitleTip() { m_Input.DismissTitleTip(); }

  // --- Interaction switches ---------------------------------------------
  void SetSingleRowSelection(bool on) { m_Selection.SetSingleRowSelection(on); }
  bool GetSingleRowSelection() const { return m_Selection.GetSingleRowSelection(); }
  void SetSingleColumnSelection(bool on) { m_Selection.SetSingleColumnSelection(on); }
  bool GetSingleColumnSelection() const { return m_Selection.GetSingleColumnSelection(); }
  void EnableSelection(bool on) { m_Selection.EnableSelection(on); }
  void SetHighlightFocusHeaders(bool on) { m_Selection.SetHighlightFocusHeaders(on); }
  bool GetHighlightFocusHeaders() const { return m_Selection.GetHighlightFocusHeaders(); }
  void SetRowSelectIncludesFixedColumns(bool on) { m_Selection.SetRowSelectIncludesFixedColumns(on); }
  bool GetRowSelectIncludesFixedColumns() const { return m_Selection.GetRowSelectIncludesFixedColumns(); }
  void SetTrackFocusCell(bool on) { m_Painter.SetTrackFocusCell(on); }
  void SetFrameFocusCell(bool on) { m_Painter.SetFrameFocusCell(on); }
  void SetResizeHiddenColumns(bool on) { m_Input.SetResizeHiddenColumns(on); }
  bool GetResizeHiddenColumns() const { return m_Input.GetResizeHiddenColumns(); }
  void SetResizeHiddenRows(bool on) { m_Input.SetResizeHiddenRows(on); }
  bool GetResizeHiddenRows() const { return m_Input.GetResizeHiddenRows(); }
  void SetColumnsCanHide(bool on) { m_Input.SetColumnsCanHide(on); }
  bool GetColumnsCanHide() const { return m_Input.GetColumnsCanHide(); }
  void SetRowsCanHide(bool on) { m_Input.SetRowsCanHide(on); }
  bool GetRowsCanHide() const { return m_Input.GetRowsCanHide(); }
  void SetColumnsSizable(bool on) { m_Input.SetColumnsSizable(on); }
  bool GetColumnsSizable() const { return m_Input.GetColumnsSizable(); }
  void SetRowsSizable(bool on) { m_Input.SetRowsSizable(on); }
  bool GetRowsSizable() const { return m_Input.GetRowsSizable(); }
  void SetAutoScrollInterval(int ms) { m_Input.SetAutoScrollInterval(ms); }
  int GetAutoScrollInterval() const { return m_Input.GetAutoScrollInterval(); }
  void SetSortOnHeaderClick(bool on) { m_Input.SetSortOnHeaderClick(on); }
  bool GetSortOnHeaderClick() const { return m_Input.GetSortOnHeaderClick(); }
  void SetWantTabKey(bool on) { m_Input.SetWantTabKey(on); }
  bool GetWantTabKey() const { return m_Input.GetWantTabKey(); }
  void SetTabLeavesGrid(bool on) { m_Input.SetTabLeavesGrid(on); }
  bool GetTabLeavesGrid() const { return m_Input.GetTabLeavesGrid(); }

  // --- Geometry and scrolling (gridgeometry.h) ------------------------------
  CGridGeometry& Geometry() { return m_Geometry; }
  int GetRowHeight(int row) const { return m_Geometry.GetRowHeight(row); }
  int GetColumnWidth(int col) const { return m_Geometry.GetColumnWidth(col); }
  // Every row's height, by row.
  const std::vector<int>& GetRowHeights() const { return m_Geometry.GetRowHeights(); }
  int64_t GetTotalWidth64() const { return m_Geometry.GetTotalWidth64(); }
  int64_t GetTotalHeight64() const { return m_Geometry.GetTotalHeight64(); }
  int GetTotalWidth() const { return m_Geometry.GetTotalWidth(); }
  int GetTotalHeight() const { return m_Geometry.GetTotalHeight(); }
  bool GetCellCorner(int row, int col, GridPoint* p) { return m_Geometry.GetCellCorner(row, col, p); }
  bool GetCellCorner(const CCellID& c, GridPoint* p) { return GetCellCorner(c.row, c.col, p); }
  bool GetCellRect(int row, int col, GridRect* r) { return m_Geometry.GetCellRect(row, col, r); }
  bool GetCellRect(const CCellID& c, GridRect* r) { return GetCellRect(c.row, c.col, r); }
  bool GetAreaRect(const CCellArea& area, GridRect* r) { return m_Geometry.GetAreaRect(area, r); }
  CCellArea GetWholeArea() const { return CCellArea(0, 0, GetRowCount() - 1, GetColumnCount() - 1); }
  bool GetTextArea(int row, int col, GridRect* r) { return m_Geometry.GetTextArea(row, col, r); }
  GridSize MeasureText(int row, int col, const char* text) { return m_Geometry.MeasureText(row, col, text); }
  CCellID HitTestCell(GridPoint pt, bool allowFixed = false) { return m_Geometry.HitTestCell(pt, allowFixed); }
  CCellID GetFirstScrollCell(bool forceRecalc = false) { return m_Geometry.GetFirstScrollCell(forceRecalc); }
  CCellArea GetVisibleScrollArea(GridRect* r = nullptr, bool forceRecalc = false) {
    return m_Geometry.GetVisibleScrollArea(r, forceRecalc);
  }
  CCellArea GetVisibleFixedArea(GridRect* r = nullptr, bool forceRecalc = false) {
    return m_Geometry.GetVisibleFixedArea(r, forceRecalc);
  }
  CCellArea GetFullyVisibleScrollArea(bool forceRecalc = false) {
    return m_Geometry.GetFullyVisibleScrollArea(forceRecalc);
  }
  bool IsOnColumnBorder(GridPoint pt) { return m_Geometry.IsOnColumnBorder(pt); }
  bool IsOnRowBorder(GridPoint pt) { return m_Geometry.IsOnRowBorder(pt); }
  int GetBorderGrip() const { return m_Geometry.GetBorderGrip(); }

  bool IsValid(int row, int col) const { return m_Cells.IsValid(row, col); }
  bool IsValid(const CCellID& c) const { return IsValid(c.row, c.col); }
  bool IsValid(const CCellArea& a) const;
  bool IsCellFixed(int row, int col) const { return row < GetFixedRowCount() || col < GetFixedColumnCount(); }
  bool IsCellVisible(int row, int col) { return m_Geometry.IsCellVisible(row, col); }
  bool IsCellVisible(const CCellID& c) { return IsCellVisible(c.row, c.col); }
  bool IsCellEditable(int row, int col) const { return m_Editing.IsCellEditable(row, col); }
  bool IsCellEditable(const CCellID& c) const { return IsCellEditable(c.row, c.col); }
  bool IsCellBeingEdited(int row, int col) const { return m_Editing.IsCellBeingEdited(row, col); }
  CCellArea GetSelectionBounds() const { return m_Selection.GetSelectionBounds(); }
  bool HasHorzScrollBar() const { return m_Geometry.HasHorzScrollBar(); }
  bool HasVertScrollBar() const { return m_Geometry.HasVertScrollBar(); }

  void RecalcScrollBars() { m_Geometry.RecalcScrollBars(); }
  void SwitchScrollBars(int bar, bool show) { m_Geometry.SwitchScrollBars(bar, show); }
  int ReadScrollPos(int bar, bool trackPos = false) const { return m_Geometry.ReadScrollPos(bar, trackPos); }
  bool WriteScrollPos(int bar, int pos, bool redraw = true) { return m_Geometry.WriteScrollPos(bar, pos); }
  // The window's thumb drag reports its position here before SB_THUMBTRACK.
  void SetScrollTrackPos(int bar, int pos) { m_Geometry.SetScrollTrackPos(bar, pos); }
  int GetScrollMax(int bar) const { return m_Geometry.GetScrollMax(bar); }
  int GetScrollPage(int bar) const { return m_Geometry.GetScrollPage(bar); }
  void EnsureVisible(int row, int col) { m_Geometry.EnsureVisible(row, col); }
  void EnsureVisible(const CCellID& c) { EnsureVisible(c.row, c.col); }
  int GetWheelScrollLines() const { return m_Geometry.GetWheelScrollLines(); }
  void SetWheelScrollLines(int lines) { m_Geometry.SetWheelScrollLines(lines); }
  void OnHScroll(int code) { m_Geometry.Scroll(SB_HORZ, code); }
  void OnVScroll(int code) { m_Geometry.Scroll(SB_VERT, code); }
  void OnMouseWheel(int delta) { m_Geometry.OnMouseWheel(delta); }
  void OnSize() { m_Geometry.OnSize(); }

  // --- Painting (gridpainter.h) --------------------------------------------
  CGridPainter& Painter() { return m_Painter; }
  virtual void OnDraw(IGridDC* dc) { m_Painter.OnDraw(dc); }
  void FillBackground(IGridDC* dc) { m_Painter.FillBackground(dc); }
  bool RedrawCell(int row, int col, IGridDC* dc = nullptr) { return m_Painter.RedrawCell(row, col, dc); }
  bool RedrawCell(const CCellID& c, IGridDC* dc = nullptr) { return RedrawCell(c.row, c.col, dc); }
  bool RedrawRow(int row) { return m_Painter.RedrawRow(row); }
  bool RedrawColumn(int col) { return m_Painter.RedrawColumn(col); }
  bool InvalidateCells(int row, int col) { return m_Painter.InvalidateCell(row, col); }
  bool InvalidateCells(const CCellID& c) { return InvalidateCells(c.row, c.col); }
  bool InvalidateCells(const CCellArea& area) { return m_Painter.InvalidateArea(area); }
  void Refresh() { m_Painter.Refresh(); }
  void SetRedraw(bool allow, bool resetScrollBars = false) { m_Painter.SetRedraw(allow, resetScrollBars); }
  bool GetRedraw() const { return m_Painter.GetRedraw(); }
  void OnSysColorChange() { m_Painter.OnSysColorChange(); }
  void OnSetFont(const LOGFONT& font);
  const LOGFONT* OnGetFont() const { return GetDefaultCell(false, false)->GetGdiFont(); }

  // --- The window around the grid ------------------------------------------
  bool WindowExists() const { return m_pHost && m_pHost->WindowExists(); }
  GridRect ClientRect() const;
  IGridDC* AcquireDC(bool forDrawing) const;
  void ReleaseDC(IGridDC* dc) const;
  void InvalidateRect(const GridRect* r, bool erase);

  // --- Sizing (gridsizing.cpp) --------------------------------------------------
  bool SetRowHeight(int row, int height) { return m_Geometry.SetRowHeight(row, height); }
  bool SetColumnWidth(int col, int width) { return m_Geometry.SetColumnWidth(col, width); }
  bool FitColumnToContent(int col, unsigned style = FIT_SCOPE_DEFAULT, bool resetScroll = true) {
    return m_Geometry.FitColumnToContent(col, style, resetScroll);
  }
  void FitColumnsToContent(unsigned style = FIT_SCOPE_DEFAULT) { m_Geometry.FitColumnsToContent(style); }
  bool FitRowToContent(int row, bool resetScroll = true) { return m_Geometry.FitRowToContent(row, resetScroll); }
  void FitRowsToContent() { m_Geometry.FitRowsToContent(); }
  void FitAllToContent(unsigned style = FIT_SCOPE_DEFAULT) { m_Geometry.FitAllToContent(style); }
  void StretchColumns(bool expandFixed = false) { m_Geometry.StretchAxis(true, expandFixed); }
  void StretchRows(bool expandFixed = false) { m_Geometry.StretchAxis(false, expandFixed); }
  void StretchAll(bool expandFixed = false) {
    StretchColumns(expandFixed);
    StretchRows(expandFixed);
    StretchColumns(expandFixed);
    Refresh();
  }
  void StretchLastColumn() { m_Geometry.StretchLastColumn(); }
  void FillClientArea() { m_Geometry.FillClientArea(); }

  // The grid is being torn down: nothing is reported any more.
  bool IsDestroying() const { return m_bDestroying; }

 protected:
  // Closes the open editor without its report (the grid is going away).
  void EndEditWithoutReport() { m_Editing.EndWithoutReport(); }
  bool m_bDestroying = false;

 private:
  // The outside: set first, the parts read the platform as they are made.
  IGridPlatform* m_pPlatform;
  IGridHost* m_pHost = nullptr;
  IGridOwner* m_pOwner = nullptr;
  // Read by the cells.
  IGridImageList* m_pImageList = nullptr;
  // Selection, keys and sorting all follow it.
  bool m_bWholeRowMode = false;

  // The parts, each with its own state.
  CGridCellStore m_Cells{*this};
  CGridGeometry m_Geometry{*this};
  CGridInput m_Input{*this};
  CGridSelection m_Selection{*this};
  CGridPainter m_Painter{*this};
  CGridEditing m_Editing{*this};
  CGridTransfer m_Transfer{*this};
  CGridPrinter m_Printer{*this};
};
