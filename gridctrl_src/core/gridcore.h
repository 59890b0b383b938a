// The grid without a window. CGridCore is the grid's face: it makes one part
// per job, hands each the roles of the others it needs (gridroles.h), and
// binds the grid to the window it lives in (IGridHost), its owner and the
// platform. The window class CGridCtrl (gridctrl.h) puts it on screen; tests
// drive it through a fake IGridHost.
//
//   gridtable.h       the table: shape, cells, sizes, virtual mode, item access
//   gridselection.h   focus and selection
//   gridgeometry.h    where cells lie, what is visible
//   gridscroller.h    scroll bars and scrolling
//   gridsizing.h      row and column sizing
//   gridpainter.h     painting
//   gridediting.h     in-place editing
//   gridsorter.h      sorting
//   gridfileio.h      delimited text files
//   gridclipboard.h   the clipboard and the edit commands
//   gridprinter.h     printing
//   gridpress.h       the press under way, shared by the input parts:
//   gridpointer.h     the pointer
//   gridkeys.h        the keys (keynavigation.h: where a key leads)
//   griddragdrop.h    drag and drop
//   gridtiptracker.h  the title tip
//
// The overridable members below (creating a cell, ending an edit, a drop,
// a header press, printing a page header ...) are what the parts call for
// those steps, each through the Hooks it declares: a window or a test that
// overrides one changes what the part does.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gridbinding.h"
#include "gridcell.h"
#include "gridclipboard.h"
#include "griddragdrop.h"
#include "gridediting.h"
#include "gridfileio.h"
#include "gridgeometry.h"
#include "gridhost.h"
#include "gridkeys.h"
#include "gridpainter.h"
#include "gridpointer.h"
#include "gridpress.h"
#include "gridprinter.h"
#include "gridrecords.h"
#include "gridscroller.h"
#include "gridselection.h"
#include "gridsizing.h"
#include "gridsorter.h"
#include "gridtable.h"
#include "gridtiptracker.h"

class CGridCore : private IGridTableHooks,
                  private CGridScroller::Hooks,
                  private CGridEditing::Hooks,
                  private CGridSorter::Hooks,
                  private CGridClipboard::Hooks,
                  private CGridPrinter::Hooks,
                  private CGridTipTracker::Hooks,
                  private CGridDragDrop::Hooks,
                  private CGridPointer::Hooks,
                  private CGridKeys::Hooks {
 public:
  CGridCore(int nRows = 0, int nCols = 0, int nFixedRows = 0, int nFixedCols = 0,
            IGridPlatform* platform = nullptr);
  ~CGridCore() override;
  CGridCore(const CGridCore&) = delete;
  CGridCore& operator=(const CGridCore&) = delete;

  // --- Binding to the outside -------------------------------------------
  void SetHost(IGridHost* host) { m_Binding.SetHost(host); }
  IGridHost* GetHost() const { return m_Binding.Host(); }
  void SetOwner(IGridOwner* owner) { m_Binding.SetOwner(owner); }
  IGridOwner* GetOwner() const { return m_Binding.Owner(); }
  IGridPlatform& Platform() const { return m_Binding.Platform(); }
  // The window was created: size the rows and columns to the default cell.
  bool OnWindowCreated();

  // --- Shape and storage (gridtable.h) --------------------------------------
  bool SetRowCount(int nRows) { return m_Table.SetRowCount(nRows); }
  bool SetColumnCount(int nCols) { return m_Table.SetColumnCount(nCols); }
  bool SetFixedRowCount(int nFixedRows) { return m_Table.SetFixedRowCount(nFixedRows); }
  bool SetFixedColumnCount(int nFixedCols) { return m_Table.SetFixedColumnCount(nFixedCols); }
  int GetRowCount() const { return m_Table.GetRowCount(); }
  int GetColumnCount() const { return m_Table.GetColumnCount(); }
  int GetFixedRowCount() const { return m_Table.GetFixedRowCount(); }
  int GetFixedColumnCount() const { return m_Table.GetFixedColumnCount(); }
  // Measured from the running sums, which a query may bring up to date.
  int GetFixedRowHeight() const { return const_cast<CGridGeometry&>(m_Geometry).GetFixedRowHeight(); }
  int GetFixedColumnWidth() const { return const_cast<CGridGeometry&>(m_Geometry).GetFixedColumnWidth(); }
  int InsertColumn(const std::string& heading, uint32_t format = DT_CENTER | DT_VCENTER | DT_SINGLELINE,
                   int col = -1) {
    return m_Table.InsertColumn(heading, format, col);
  }
  int InsertRow(const std::string& heading, int row = -1) { return m_Table.InsertRow(heading, row); }
  bool DeleteColumn(int col) { return m_Table.DeleteColumn(col); }
  bool DeleteRow(int row) { return m_Table.DeleteRow(row); }
  bool DeleteScrollRows() { return m_Table.DeleteScrollRows(); }
  bool DeleteAllItems() { return m_Table.DeleteAllItems(); }
  CGridCellBase* CreateCell(int row, int col) override { return m_Table.CreateCell(row, col); }
  // The cell goes, and its selection with it.
  void DestroyCell(int row, int col) override;
  // Takes ownership of cell, whose selected bit selects or deselects the
  // cell. At the focus cell or the drop target it takes their bits; its
  // other bits are kept as they are, as SetItemState keeps them. The cell
  // it replaces is neither copied nor deleted: it is the caller's (taken
  // with GetCell before) to delete.
  bool SetCell(int row, int col, CGridCellBase* cell);
  // A new cell of the class copies the old one, state included, and takes
  // its place, selected as the old one was and with the focus and
  // drop-target bits where they are; the old one is deleted.
  bool SetCellType(int row, int col, const GridCellClass* cls);
  bool SetDefaultCellType(const GridCellClass* cls) { return m_Table.SetDefaultCellType(cls); }
  const GridCellClass* GetDefaultCellType() const { return m_Table.GetDefaultCellType(); }
  void InitDefaultCells() { m_Table.InitDefaultCells(); }
  CGridDefaultCell* GetDefaultCell(bool fixedRow, bool fixedCol) const {
    return m_Table.GetDefaultCell(fixedRow, fixedCol);
  }
  // Display column to storage column; a permutation of 0..count-1.
  const std::vector<int>& GetColumnOrder() const { return m_Table.GetColumnOrder(); }
  bool SetColumnOrder(const std::vector<int>& order) { return m_Table.SetColumnOrder(order); }
  // Virtual mode: display row to owner row; a permutation of 0..count-1.
  const std::vector<int>& GetRowOrder() const { return m_Table.GetRowOrder(); }
  bool SetRowOrder(const std::vector<int>& order) { return m_Table.SetRowOrder(order); }

  // --- Item access (gridtable.h) --------------------------------------------
  CGridCellBase* GetCell(int row, int col) const { return m_Table.GetCell(row, col); }
  std::string GetItemText(int row, int col) const { return m_Table.GetItemText(row, col); }
  uint32_t GetItemState(int row, int col) const { return m_Table.GetItemState(row, col); }
  uint32_t GetItemFormat(int row, int col) const { return m_Table.GetItemFormat(row, col); }
  int GetItemImage(int row, int col) const { return m_Table.GetItemImage(row, col); }
  intptr_t GetItemData(int row, int col) const { return m_Table.GetItemData(row, col); }
  COLORREF GetCellBackColour(int row, int col) const { return m_Table.GetCellBackColour(row, col); }
  COLORREF GetCellTextColour(int row, int col) const { return m_Table.GetCellTextColour(row, col); }
  const LOGFONT* GetItemFont(int row, int col) const { return m_Table.GetItemFont(row, col); }
  bool SetItemText(int row, int col, const std::string& text) { return m_Table.SetItemText(row, col, text); }
  bool SetItemTextFromFormat(int row, int col, const char* format, ...)
      __attribute__((format(printf, 4, 5)));
  bool SetItemData(int row, int col, intptr_t data) { return m_Table.SetItemData(row, col, data); }
  bool SetItemImage(int row, int col, int image) { return m_Table.SetItemImage(row, col, image); }
  bool SetItemFormat(int row, int col, uint32_t format) { return m_Table.SetItemFormat(row, col, format); }
  bool SetCellBackColour(int row, int col, COLORREF colour) { return m_Table.SetCellBackColour(row, col, colour); }
  bool SetCellTextColour(int row, int col, COLORREF colour) { return m_Table.SetCellTextColour(row, col, colour); }
  bool SetItemFont(int row, int col, const LOGFONT* font) { return m_Table.SetItemFont(row, col, font); }
  // The cell keeps every bit given; the selected bit selects or deselects
  // the cell (even in virtual mode, where there is no cell to take the
  // rest). The focus cell does not move.
  bool SetItemState(int row, int col, uint32_t state);
  bool SetItem(const CELL_INFO* item);
  bool GetItem(CELL_INFO* item) const { return m_Table.GetItem(item); }
  void SetModified(bool modified = true, int row = -1, int col = -1) { m_Table.SetModified(modified, row, col); }
  bool GetModified(int row = -1, int col = -1) const { return m_Table.GetModified(row, col); }
  CCellID GetNextItem(CCellID start, int flags) const { return m_Table.GetNextItem(start, flags); }
  GridPoint GetPointInCell(int row, int col, GridPoint point) {
    return m_Geometry.GetPointInCell(row, col, point);
  }
  void ModifyCellTextChecked(int row, int col, const std::string& text) {
    m_Editing.ModifyCellTextChecked(row, col, text);
  }
  // CELL_STATE_FOCUS, CELL_STATE_SELECTED and CELL_STATE_DROPTARGET that
  // the selection and drag and drop give (row, col): what a cell made on
  // demand is made with.
  uint32_t GetCellShownState(int row, int col) const override;

  // --- The owner ------------------------------------------------------------
  intptr_t NotifyParent(int row, int col, int code) const { return m_Binding.NotifyParent(row, col, code); }
  intptr_t RequestCellInfo(CELL_REQUEST* request) const { return m_Binding.RequestCellInfo(request); }
  intptr_t NotifyCacheRange(const CCellArea& range) const { return m_Binding.NotifyCacheRange(range); }

  void SetVirtualMode(bool on);
  bool GetVirtualMode() const { return m_Table.GetVirtualMode(); }
  void ResetRowOrder() { m_Table.ResetRowOrder(); }
  void AdjustRowOrder(int row, int delta) override { m_Table.AdjustRowOrder(row, delta); }

  // --- Grid-wide switches -----------------------------------------------
  void SetEditable(bool on) { m_Editing.SetEditable(on); }
  bool IsEditable() const { return m_Editing.IsEditable(); }
  void SetWholeRowMode(bool on);
  bool GetWholeRowMode() const { return m_Selection.GetWholeRowMode(); }
  void SetDividers(int style) { m_Painter.SetDividers(style); }
  // Which grid lines are drawn (DIVIDERS_*).
  int GetDividers() const { return m_Painter.GetDividers(); }
  void SetBackgroundColour(COLORREF c) { m_Painter.SetBackgroundColour(c); }
  COLORREF GetBackgroundColour() const { return m_Painter.GetBackgroundColour(); }
  void SetLineColour(COLORREF c) { m_Painter.SetLineColour(c); }
  COLORREF GetLineColour() const { return m_Painter.GetLineColour(); }
  void SetFitScope(int scope) { m_Sizing.SetFitScope(scope); }
  int GetFitScope() const { return m_Sizing.GetFitScope(); }
  using CompareFn = CGridSorter::CompareFn;
  void SetCompareCallback(CompareFn fn) { m_Sorter.SetCompareCallback(fn); }
  CompareFn GetCompareCallback() const { return m_Sorter.GetCompareCallback(); }
  void SetHeaderRowSelects(bool on) { m_Selection.SetHeaderRowSelects(on); }
  bool GetHeaderRowSelects() const { return m_Selection.GetHeaderRowSelects(); }
  void SetHeaderColumnSelects(bool on) { m_Selection.SetHeaderColumnSelects(on); }
  bool GetHeaderColumnSelects() const { return m_Selection.GetHeaderColumnSelects(); }
  void SetTipBackColour(COLORREF c) { m_Tips.SetTipBackColour(c); }
  void SetTipTextColour(COLORREF c) { m_Tips.SetTipTextColour(c); }
  COLORREF GetTipBackColour() const { return m_Tips.GetTipBackColour(); }
  COLORREF GetTipTextColour() const { return m_Tips.GetTipTextColour(); }
  bool GetTipsOn() const { return m_Tips.GetTipsOn(); }
  void SetDefaultCellBackColour(COLORREF c) { GetDefaultCell(false, false)->SetBackColour(c); }
  void SetImageList(IGridImageList* list) { m_pImageList = list; }
  IGridImageList* GetImageList() const { return m_pImageList; }
  bool GetTrackFocusCell() const { return m_Painter.GetTrackFocusCell(); }
  bool GetFrameFocusCell() const { return m_Painter.GetFrameFocusCell(); }
  void SetSortColumn(int col) { m_Sorter.SetSortColumn(col); }
  int GetSortColumn() const { return m_Sorter.GetSortColumn(); }
  void SetSortAscending(bool up) { m_Sorter.SetSortAscending(up); }
  bool GetSortAscending() const { return m_Sorter.GetSortAscending(); }

  // --- Focus and selection (gridselection.h) --------------------------------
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
  bool IsCellSelected(CCellID c) const { return IsCellSelected(c.row, c.col); }
  int GetSelectedCount() const { return m_Selection.GetSelectedCount(); }
  // The selected cells, in no order.
  std::vector<CCellID> GetSelectedCells() const { return m_Selection.GetSelectedCells(); }
  bool IsSelectionEnabled() const { return m_Selection.IsSelectionEnabled(); }

  // --- In-place editing (gridediting.h) ------------------------------------
  // Made by the creator of this grid (SetEditorCreator) or else the one
  // registered for the kind; null when there is none or it fails.
  virtual IGridEditor* CreateEditor(GridEditorRequest request) { return m_Editing.CreateEditor(std::move(request)); }
  void SetEditorCreator(GridEditorCreator creator) { m_Editing.SetEditorCreator(std::move(creator)); }
  void StartCellEdit(int row, int col, GridPoint point, unsigned ch, int startKind = GRID_START_MOUSE) override {
    m_Editing.StartCellEdit(row, col, point, ch, startKind);
  }
  // apply: what else the editor picked, for the cell found at (row, col)
  // once its new text is accepted (or unchanged).
  using GridEditApply = ::GridEditApply;
  void CommitCellEdit(int row, int col, const std::string& text, const GridEditApply& apply = {}) override {
    m_Editing.CommitCellEdit(row, col, text, apply);
  }
  bool ValidateText(int row, int col, const std::string& text) override;
  // Ends the open edit (with its report), if any.
  void StopEditing() override { m_Editing.StopEditing(); }
  // Ends the open edit, if any, as Escape would: the cell keeps the text it
  // had and the focus is left where it is.
  void CancelEditing() { m_Editing.CancelEditing(); }
  // An editor's one report: the record of code GRID_EDIT_ENDED and the
  // modifiers held when it ended. A navigation key that ended it moves on
  // and opens the next cell.
  void OnEditorClosed(const CELL_REQUEST& request, unsigned mods, const GridEditApply& apply = {});
  CCellID GetEditingCell() const { return m_Editing.GetEditingCell(); }
  // How the edit being opened began (GRID_START_*).
  int GetEditStartKind() const { return m_Editing.GetEditStartKind(); }

  // --- Pointer and keys (plain event records from the window) ---------------
  // flags: MK_* of the event; points in client coordinates.
  void OnLButtonDown(unsigned flags, GridPoint point) { m_Pointer.OnLButtonDown(flags, point); }
  void OnMouseMove(unsigned flags, GridPoint point) { m_Pointer.OnMouseMove(flags, point); }
  void OnLButtonUp(unsigned flags, GridPoint point) { m_Pointer.OnLButtonUp(flags, point); }
  void OnLButtonDblClk(unsigned flags, GridPoint point) { m_Pointer.OnLButtonDblClk(flags, point); }
  void OnRButtonUp(unsigned flags, GridPoint point) { m_Pointer.OnRButtonUp(flags, point); }
  void OnTimer(unsigned id) { m_Pointer.OnTimer(id); }
  // Sets the cursor for a pointer at point; false when the grid leaves it.
  bool OnSetCursor(GridPoint point) { return m_Pointer.OnSetCursor(point); }
  // The window lost the pointer capture.
  void OnCaptureChanged() { m_Pointer.OnCaptureChanged(); }
  // False when the key is not the grid's (the window's default handling).
  bool OnKeyDown(unsigned key, unsigned mods) { return m_Keys.OnKeyDown(key, mods); }
  void OnChar(unsigned ch, unsigned mods) { m_Keys.OnChar(ch, mods); }
  unsigned OnGetDlgCode(unsigned mods) const { return m_Keys.OnGetDlgCode(mods); }
  void PressInFixedColumn(CCellID cell) override { m_Pointer.PressInFixedColumn(cell); }
  void PressInFixedRow(CCellID cell) override { m_Pointer.PressInFixedRow(cell); }
  void SelectByMode(CCellID cell) { m_Pointer.SelectByMode(cell); }
  int GetPointerMode() const { return m_Press.GetMode(); }
  CCellID GetPressedCell() const { return m_Press.GetPressedCell(); }
  // The resize line while a border is dragged (exclusive rectangle).
  bool GetSizingLine(GridRect* r) const { return m_Pointer.GetSizingLine(r); }

  // --- Sorting (gridsorter.h) -------------------------------------------------
  // Virtual mode's order of two owner rows: true when the first goes before
  // the second. It reads the storage column being sorted with
  // GetDragColumn().
  using RowOrderCompareFn = CGridSorter::RowOrderCompareFn;
  void SetRowOrderCompare(RowOrderCompareFn fn) { m_Sorter.SetRowOrderCompare(std::move(fn)); }
  // The column whose header is being dragged; while a virtual-mode sort
  // runs, the storage column it sorts by.
  int GetDragColumn() const;
  bool SortItems(int col, bool ascending, intptr_t data = 0) override { return m_Sorter.SortItems(col, ascending, data); }
  bool SortByText(int col, bool ascending, intptr_t data = 0) {
    return SortItemsWithCompare(CompareCellText, col, ascending, data);
  }
  bool SortItemsWithCompare(CompareFn compare, int col, bool ascending, intptr_t data = 0) {
    return m_Sorter.SortItemsWithCompare(compare, col, ascending, data);
  }
  bool SortRows(CompareFn compare, int col, bool ascending, intptr_t data, int low, int high = -1) {
    return m_Sorter.SortRows(compare, col, ascending, data, low, high);
  }
  static int CompareCellText(intptr_t cell1, intptr_t cell2, intptr_t data) {
    return CGridSorter::CompareCellText(cell1, cell2, data);
  }
  static int CompareCellNumbers(intptr_t cell1, intptr_t cell2, intptr_t data) {
    return CGridSorter::CompareCellNumbers(cell1, cell2, data);
  }
  // Row low + k takes the cells and height of row order[k] (outside
  // virtual mode).
  void MoveRowCells(const std::vector<int>& order) { m_Table.MoveRowCells(order); }

  // --- Text files (gridfileio.h) -----------------------------------------------
  bool Load(const std::string& fileName, char separator) { return m_FileIO.Load(fileName, separator); }
  bool Save(const std::string& fileName, char separator) { return m_FileIO.Save(fileName, separator); }
  // Fills the grid from the bytes of a delimited text (what Load reads).
  bool LoadText(const std::string& bytes, char separator) { return m_FileIO.LoadText(bytes, separator); }
  std::string SaveText(char separator) const { return m_FileIO.SaveText(separator); }
  // A row of texts after the last (what a loaded file's record makes).
  void AppendLoadedRow(std::vector<std::string>& fields, IGridDC* dc) {
    m_Table.AppendLoadedRow(fields, dc);
    m_Table.EndLoadedRows();
  }
  std::vector<int> SaveColumnLayout() const { return m_Table.SaveColumnLayout(); }
  // False (and nothing changes) unless the record fits this grid.
  bool RestoreColumnLayout(const int* record, size_t count) { return m_Table.RestoreColumnLayout(record, count); }

  // The application's string table: id to UTF-8 text (format texts and
  // the title printed in the page header).
  static void RegisterStringResource(unsigned id, const std::string& text);
  static bool LoadStringResource(unsigned id, std::string* text);
  bool SetItemTextFromResource(int row, int col, unsigned id, ...);

  // --- Clipboard and edit commands (gridclipboard.h) -------------------------
  // The selection as clipboard text; false when nothing is selected.
  bool CopySelectionText(std::string* text) override { return m_Clipboard.CopySelectionText(text); }
  bool PasteTextAt(CCellID start, const std::string& text, bool selectPasted = true) override {
    return m_Clipboard.PasteTextAt(start, text, selectPasted);
  }
  void EmptySelectedCells() override { m_Clipboard.EmptySelectedCells(); }
  void OnEditCopy() override { m_Clipboard.OnEditCopy(); }
  void OnEditCut() override { m_Clipboard.OnEditCut(); }
  void OnEditPaste() override { m_Clipboard.OnEditPaste(); }
  void OnEditSelectAll() override { m_Clipboard.OnEditSelectAll(); }
  bool CanEditCopy() const { return m_Clipboard.CanEditCopy(); }
  bool CanEditCut() const { return m_Clipboard.CanEditCut(); }
  bool CanEditPaste() const { return m_Clipboard.CanEditPaste(); }
  bool CanEditSelectAll() const { return m_Selection.IsSelectionEnabled(); }

  // --- Drag and drop (griddragdrop.h) ----------------------------------------
  // text: the dragged text, null when the data offers none.
  void BeginSelectionDrag() override { m_DragDrop.BeginSelectionDrag(); }
  virtual int OnDragEnter(const std::string* text, unsigned keys, GridPoint point) {
    return m_DragDrop.OnDragEnter(text, keys, point);
  }
  int OnDragOver(const std::string* text, unsigned keys, GridPoint point) override {
    return m_DragDrop.OnDragOver(text, keys, point);
  }
  void OnDragLeave() override { m_DragDrop.OnDragLeave(); }
  bool OnDrop(const std::string* text, int effect, GridPoint point) override {
    return m_DragDrop.OnDrop(text, effect, point);
  }
  // Virtual mode: the row shown at from goes directly below the row at to.
  bool MoveRow(int from, int to) { return m_Table.MoveRow(from, to); }
  void SetDragDropOn(bool on) { m_DragDrop.SetDragDropOn(on); }
  bool GetDragDropOn() const { return m_DragDrop.GetDragDropOn(); }
  void SetMoveRowsOnDrop(bool on) { m_DragDrop.SetMoveRowsOnDrop(on); }
  bool GetMoveRowsOnDrop() const { return m_DragDrop.GetMoveRowsOnDrop(); }
  void SetColumnsMovable(bool on) { m_DragDrop.SetColumnsMovable(on); }
  bool GetColumnsMovable() const { return m_DragDrop.GetColumnsMovable(); }
  int GetDragRow() const { return m_Press.GetDragRow(); }
  CCellID GetDropTargetCell() const { return m_DragDrop.GetDropTargetCell(); }

  // --- Printing (gridprinter.h) ----------------------------------------------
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
  void PrintRowSpan(IGridDC* dc, int firstCol, int endCol, int row, GridRect& rect, bool& first) override {
    m_Printer.PrintRowSpan(dc, firstCol, endCol, row, rect, first);
  }
  void PrintColumnTitles(IGridDC* dc, GridPrintInfo* info) override { m_Printer.PrintColumnTitles(dc, info); }
  void PrintPageHeader(IGridDC* dc, GridPrintInfo* info) override { m_Printer.PrintPageHeader(dc, info); }
  void PrintPageFooter(IGridDC* dc, GridPrintInfo* info) override { m_Printer.PrintPageFooter(dc, info); }
  void PrintRowTitles(IGridDC* dc, GridPrintInfo* info) override { m_Printer.PrintRowTitles(dc, info); }
  GridSize GetPrintPageSize() const { return m_Printer.GetPageSize(); }
  int GetPrintPageCount() const { return m_Printer.GetPageCount(); }
  const std::vector<int>& GetPrintPageStarts() const { return m_Printer.GetPageStarts(); }
  // The application's title, else the nearest titled window around the grid.
  std::string GetPrintDocumentTitle() const { return m_Printer.GetDocumentTitle(); }

  // --- Title tip (gridtiptracker.h; the window shows it) ---------------------
  void SetTipsOn(bool on) { m_Tips.SetTipsOn(on); }
  // Shows the tip; false when the window cannot.
  bool ShowTitleTip(const GridTitleTip& tip) override { return false; }
  void HideTitleTip() override {}
  // The window hid the tip (HideTitleTip, or on its own).
  void TitleTipHidden() { m_Tips.TitleTipHidden(); }
  bool IsTitleTipShown() const { return m_Tips.IsTitleTipShown(); }
  // A press anywhere in the grid hides a tip shown (the tip lets presses
  // through to the grid, so the grid sees them first).
  void DismissTitleTip() { m_Tips.Dismiss(); }

  // --- Interaction switches ---------------------------------------------
  void SetSingleRowSelection(bool on) { m_Selection.SetSingleRowSelection(on); }
  bool GetSingleRowSelection() const { return m_Selection.GetSingleRowSelection(); }
  void SetSingleColumnSelection(bool on) { m_Selection.SetSingleColumnSelection(on); }
  bool GetSingleColumnSelection() const { return m_Selection.GetSingleColumnSelection(); }
  void EnableSelection(bool on) { m_Selection.EnableSelection(on); }
  void SetHighlightFocusHeaders(bool on) { m_Painter.SetHighlightFocusHeaders(on); }
  bool GetHighlightFocusHeaders() const { return m_Painter.GetHighlightFocusHeaders(); }
  void SetRowSelectIncludesFixedColumns(bool on) { m_Selection.SetRowSelectIncludesFixedColumns(on); }
  bool GetRowSelectIncludesFixedColumns() const { return m_Selection.GetRowSelectIncludesFixedColumns(); }
  void SetTrackFocusCell(bool on) { m_Painter.SetTrackFocusCell(on); }
  void SetFrameFocusCell(bool on) { m_Painter.SetFrameFocusCell(on); }
  void SetResizeHiddenColumns(bool on) { m_Pointer.SetResizeHiddenColumns(on); }
  bool GetResizeHiddenColumns() const { return m_Pointer.GetResizeHiddenColumns(); }
  void SetResizeHiddenRows(bool on) { m_Pointer.SetResizeHiddenRows(on); }
  bool GetResizeHiddenRows() const { return m_Pointer.GetResizeHiddenRows(); }
  void SetColumnsCanHide(bool on) { m_Pointer.SetColumnsCanHide(on); }
  bool GetColumnsCanHide() const { return m_Pointer.GetColumnsCanHide(); }
  void SetRowsCanHide(bool on) { m_Pointer.SetRowsCanHide(on); }
  bool GetRowsCanHide() const { return m_Pointer.GetRowsCanHide(); }
  void SetColumnsSizable(bool on) { m_Pointer.SetColumnsSizable(on); }
  bool GetColumnsSizable() const { return m_Pointer.GetColumnsSizable(); }
  void SetRowsSizable(bool on) { m_Pointer.SetRowsSizable(on); }
  bool GetRowsSizable() const { return m_Pointer.GetRowsSizable(); }
  void SetAutoScrollInterval(int ms) { m_Pointer.SetAutoScrollInterval(ms); }
  int GetAutoScrollInterval() const { return m_Pointer.GetAutoScrollInterval(); }
  void SetSortOnHeaderClick(bool on) { m_Pointer.SetSortOnHeaderClick(on); }
  bool GetSortOnHeaderClick() const { return m_Pointer.GetSortOnHeaderClick(); }
  void SetWantTabKey(bool on) { m_Keys.SetWantTabKey(on); }
  bool GetWantTabKey() const { return m_Keys.GetWantTabKey(); }
  void SetTabLeavesGrid(bool on) { m_Keys.SetTabLeavesGrid(on); }
  bool GetTabLeavesGrid() const { return m_Keys.GetTabLeavesGrid(); }

  // --- Geometry and scrolling (gridgeometry.h, gridscroller.h) --------------
  int GetRowHeight(int row) const { return m_Table.GetRowHeight(row); }
  int GetColumnWidth(int col) const { return m_Table.GetColumnWidth(col); }
  // Every row's height, by row.
  const std::vector<int>& GetRowHeights() const { return m_Table.GetRowHeights(); }
  int64_t GetTotalWidth64() const { return m_Table.GetTotalWidth64(); }
  int64_t GetTotalHeight64() const { return m_Table.GetTotalHeight64(); }
  int GetTotalWidth() const { return ClampToGridInt(GetTotalWidth64()); }
  int GetTotalHeight() const { return ClampToGridInt(GetTotalHeight64()); }
  bool GetCellCorner(int row, int col, GridPoint* p) { return m_Geometry.GetCellCorner(row, col, p); }
  bool GetCellCorner(const CCellID& c, GridPoint* p) { return GetCellCorner(c.row, c.col, p); }
  bool GetCellRect(int row, int col, GridRect* r) { return m_Geometry.GetCellRect(row, col, r); }
  bool GetCellRect(const CCellID& c, GridRect* r) { return GetCellRect(c.row, c.col, r); }
  bool GetAreaRect(const CCellArea& area, GridRect* r) { return m_Geometry.GetAreaRect(area, r); }
  CCellArea GetWholeArea() const { return CCellArea(0, 0, GetRowCount() - 1, GetColumnCount() - 1); }
  bool GetTextArea(int row, int col, GridRect* r);
  GridSize MeasureText(int row, int col, const char* text);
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

  bool IsValid(int row, int col) const { return m_Table.IsValid(row, col); }
  bool IsValid(const CCellID& c) const { return IsValid(c.row, c.col); }
  bool IsValid(const CCellArea& a) const { return m_Table.IsValid(a); }
  bool IsCellFixed(int row, int col) const { return m_Table.IsCellFixed(row, col); }
  bool IsCellVisible(int row, int col) { return m_Geometry.IsCellVisible(row, col); }
  bool IsCellVisible(const CCellID& c) { return IsCellVisible(c.row, c.col); }
  bool IsCellEditable(int row, int col) const { return m_Editing.IsCellEditable(row, col); }
  bool IsCellEditable(const CCellID& c) const { return IsCellEditable(c.row, c.col); }
  bool IsCellBeingEdited(int row, int col) const { return m_Editing.IsCellBeingEdited(row, col); }
  CCellArea GetSelectionBounds() const { return m_Selection.GetSelectionBounds(); }
  bool HasHorzScrollBar() const { return m_Scroller.HasHorzScrollBar(); }
  bool HasVertScrollBar() const { return m_Scroller.HasVertScrollBar(); }

  void RecalcScrollBars() { m_Scroller.RecalcScrollBars(); }
  void SwitchScrollBars(int bar, bool show) { m_Scroller.SwitchScrollBars(bar, show); }
  int ReadScrollPos(int bar, bool trackPos = false) const { return m_Scroller.ReadScrollPos(bar, trackPos); }
  bool WriteScrollPos(int bar, int pos) { return m_Scroller.WriteScrollPos(bar, pos); }
  // The window's thumb drag reports its position here before SB_THUMBTRACK.
  void SetScrollTrackPos(int bar, int pos) { m_Scroller.SetScrollTrackPos(bar, pos); }
  int GetScrollMax(int bar) const { return m_Scroller.GetScrollMax(bar); }
  int GetScrollPage(int bar) const { return m_Scroller.GetScrollPage(bar); }
  void EnsureVisible(int row, int col) { m_Scroller.EnsureVisible(row, col); }
  void EnsureVisible(const CCellID& c) { EnsureVisible(c.row, c.col); }
  int GetWheelScrollLines() const { return m_Scroller.GetWheelScrollLines(); }
  void SetWheelScrollLines(int lines) { m_Scroller.SetWheelScrollLines(lines); }
  void OnHScroll(int code) { m_Scroller.Scroll(SB_HORZ, code); }
  void OnVScroll(int code) { m_Scroller.Scroll(SB_VERT, code); }
  void OnMouseWheel(int delta) { m_Scroller.OnMouseWheel(delta); }
  void OnSize() { m_Scroller.OnSize(); }

  // --- Painting (gridpainter.h) --------------------------------------------
  virtual void OnDraw(IGridDC* dc);
  void FillBackground(IGridDC* dc) { m_Painter.FillBackground(dc); }
  bool RedrawCell(int row, int col, IGridDC* dc = nullptr) { return m_Painter.RedrawCell(row, col, dc); }
  bool RedrawCell(const CCellID& c, IGridDC* dc = nullptr) { return RedrawCell(c.row, c.col, dc); }
  bool RedrawRow(int row) { return m_Painter.RedrawRow(row); }
  bool RedrawColumn(int col) { return m_Painter.RedrawColumn(col); }
  bool InvalidateCells(int row, int col) { return m_Painter.InvalidateCell(row, col); }
  bool InvalidateCells(const CCellID& c) { return InvalidateCells(c.row, c.col); }
  bool InvalidateCells(const CCellArea& area) { return m_Painter.InvalidateArea(area); }
  void Refresh() { m_Painter.Refresh(); }
  void SetRedraw(bool allow, bool resetScrollBars = false);
  bool GetRedraw() const { return m_Painter.GetRedraw(); }
  void OnSysColorChange() { m_Painter.OnSysColorChange(); }
  void OnSetFont(const LOGFONT& font);
  const LOGFONT* OnGetFont() const { return GetDefaultCell(false, false)->GetGdiFont(); }

  // --- The window around the grid ------------------------------------------
  bool WindowExists() const { return m_Binding.WindowExists(); }
  GridRect ClientRect() const { return m_Binding.ClientRect(); }
  IGridDC* AcquireDC(bool forDrawing) const { return m_Binding.AcquireDC(forDrawing); }
  void ReleaseDC(IGridDC* dc) const { m_Binding.ReleaseDC(dc); }
  void InvalidateRect(const GridRect* r, bool erase) { m_Binding.Invalidate(r, erase); }

  // --- Sizing (gridsizing.h) ---------------------------------------------------
  bool SetRowHeight(int row, int height) { return m_Sizing.SetRowHeight(row, height); }
  bool SetColumnWidth(int col, int width) { return m_Sizing.SetColumnWidth(col, width); }
  bool FitColumnToContent(int col, unsigned style = FIT_SCOPE_DEFAULT, bool resetScroll = true) {
    return m_Sizing.FitColumnToContent(col, style, resetScroll);
  }
  void FitColumnsToContent(unsigned style = FIT_SCOPE_DEFAULT) { m_Sizing.FitColumnsToContent(style); }
  bool FitRowToContent(int row, bool resetScroll = true) { return m_Sizing.FitRowToContent(row, resetScroll); }
  void FitRowsToContent() { m_Sizing.FitRowsToContent(); }
  void FitAllToContent(unsigned style = FIT_SCOPE_DEFAULT) { m_Sizing.FitAllToContent(style); }
  void StretchColumns(bool expandFixed = false) { m_Sizing.StretchAxis(true, expandFixed); }
  void StretchRows(bool expandFixed = false) { m_Sizing.StretchAxis(false, expandFixed); }
  void StretchAll(bool expandFixed = false) {
    StretchColumns(expandFixed);
    StretchRows(expandFixed);
    StretchColumns(expandFixed);
    Refresh();
  }
  void StretchLastColumn() { m_Sizing.StretchLastColumn(); }
  // As many default-sized rows and columns as the window holds, one fixed
  // row and column, stretched to fill it.
  void FillClientArea();

  // The grid is being torn down: nothing is reported any more.
  bool IsDestroying() const { return m_Binding.IsDestroying(); }

 protected:
  // Closes the open editor without its report (the grid is going away).
  void EndEditWithoutReport() { m_Editing.EndWithoutReport(); }
  void SetDestroying() { m_Binding.SetDestroying(); }

 private:
  // Another cell object came to (row, col), selected or not.
  void CellReplaced(int row, int col, bool selected);

  // The outside: made first, the parts read the platform as they are made.
  CGridBinding m_Binding;
  // Read by the cells.
  IGridImageList* m_pImageList = nullptr;

  // The parts, each with its own state, in the order they are made: each
  // is given only parts made before it.
  CGridTable m_Table;
  CGridGeometry m_Geometry;
  CGridPainter m_Painter;
  CGridScroller m_Scroller;
  CGridSelection m_Selection;
  CGridSizing m_Sizing;
  CGridEditing m_Editing;
  CGridSorter m_Sorter;
  CGridFileIO m_FileIO;
  CGridPress m_Press;
  CGridTipTracker m_Tips;
  CGridDragDrop m_DragDrop;
  CGridPointer m_Pointer;
  CGridKeys m_Keys;
  CGridClipboard m_Clipboard;
  CGridPrinter m_Printer;
};
