// The grid's face: it makes its parts and wires them, and it is what binds
// the grid to the outside (the window it lives in, its owner and the
// platform).
#include "gridcore.h"

#include <cstdarg>
#include <cstdio>

#include "gridcallercheck.h"
#include "gridstringtable.h"

// Members are built in the order they are declared, so m_Binding exists before any part that reads
// it. With a null platform the headless one is used.
CGridCore::CGridCore(int nRows, int nCols, int nFixedRows, int nFixedCols, IGridPlatform* platform)
    : m_Binding(platform ? *platform : HeadlessGridPlatform()),
      m_Table(m_Binding, *this, this),
      m_Geometry(m_Binding, m_Table, m_Table, m_Table),
      m_Painter(m_Binding, m_Table, m_Table, m_Table, m_Geometry),
      m_Scroller(m_Binding, m_Table, m_Table, m_Geometry, m_Geometry, m_Painter, *this),
      m_Selection(m_Table, m_Table),
      m_Sizing(m_Binding, m_Table, m_Table, m_Table, m_Scroller, m_Painter),
      m_Editing(m_Binding, m_Table, m_Table, m_Geometry, m_Scroller, m_Painter, *this, this),
      m_Sorter(m_Table, m_Table, m_Table, m_Selection, m_Painter, *this),
      m_FileIO(m_Binding, m_Table, m_Table, m_Table, m_Painter, m_Scroller, m_Sizing),
      m_Press(m_Binding),
      m_Tips(m_Binding, m_Table, m_Table, m_Geometry, m_Editing, m_Press, *this),
      m_DragDrop(m_Binding, m_Table, m_Table, m_Table, m_Table, m_Geometry, m_Selection, m_Editing, m_Painter, m_Press,
                 *this),
      m_Pointer(m_Binding,
                CGridPointer::Parts{m_Table, m_Table, m_Table, m_Geometry, m_Scroller, m_Selection, m_Editing, m_Sizing,
                                    m_Sorter, m_Tips, m_DragDrop},
                m_Press, *this),
      m_Keys(m_Binding, CGridKeys::Parts{m_Table, m_Table, m_Geometry, m_Scroller, m_Selection, m_Sizing, m_Tips},
             m_Press, *this),
      m_Clipboard(m_Binding, m_Table, m_Table, m_Table, m_Geometry, m_Selection, m_Editing, m_Painter, m_Press, *this),
      m_Printer(m_Binding, m_Table, m_Table, m_Table, m_Geometry, m_Painter, *this) {
  // Who hears of the table's changes, in the order they act: an open edit
  // ends first, the bars follow the shape before the grid repaints.
  for (IGridTableObserver* observer : std::initializer_list<IGridTableObserver*>{
           &m_Editing, &m_Geometry, &m_Selection, &m_Sorter, &m_Scroller, &m_Painter})
    m_Table.AddObserver(observer);
  // The painter hears selection changes, so it can repaint the cells concerned.
  m_Selection.AddObserver(&m_Painter);
  InitDefaultCells();
  SetRowCount(nRows);
  SetColumnCount(nCols);
  SetFixedRowCount(nFixedRows);
  SetFixedColumnCount(nFixedCols);
  SetTipBackColour(CLR_DEFAULT_MARKER);
  SetTipTextColour(CLR_DEFAULT_MARKER);
}

CGridCore::~CGridCore() {
  // The open editor is closed first, without its report. The grid is then marked as destroying,
  // and the host and owner are detached, so deleting the items sends nothing outside.
  EndEditWithoutReport();
  SetDestroying();
  m_Binding.SetHost(nullptr);
  m_Binding.SetOwner(nullptr);
  DeleteAllItems();
}

void CGridCore::OnSetFont(const LOGFONT& font) {
  // Applies the font to all four default cells: body, fixed row, fixed column and the corner.
  for (bool fixedRow : {false, true})
    for (bool fixedCol : {false, true}) GetDefaultCell(fixedRow, fixedCol)->SetFont(&font);
  Refresh();
}

bool CGridCore::OnWindowCreated() {
  try {
    const CGridDefaultCell* body = GetDefaultCell(false, false);
    m_Table.AssignSizes(body->GetHeight(), body->GetWidth());
  } catch (const std::bad_alloc&) {
    m_Binding.ShowUserMessage("Out of memory.");
    return false;
  }
  return true;
}

void CGridCore::OnDraw(IGridDC* dc) {
  GridRect line;
  // The resize line is drawn only while a border is being dragged; otherwise null is passed.
  m_Painter.OnDraw(dc, m_Pointer.GetSizingLine(&line) ? &line : nullptr);
}

void CGridCore::SetRedraw(bool allow, bool resetScrollBars) {
  m_Painter.SetRedraw(allow);
  // The scroll bars are recalculated only when the caller asks for it.
  if (resetScrollBars) m_Scroller.RecalcScrollBars();
}

// ---- Cells and their state ------------------------------------------------

uint32_t CGridCore::GetCellShownState(int row, int col) const {
  uint32_t state = m_Selection.StateBits(row, col);
  // The drop-target bit comes from drag and drop, not from the selection.
  if (CCellID(row, col) == m_DragDrop.GetDropTargetCell()) state |= CELL_STATE_DROPTARGET;
  return state;
}

void CGridCore::DestroyCell(int row, int col) {
  // The selection mark is cleared before the cell object goes.
  m_Selection.MarkSelected(row, col, false);
  m_Table.DestroyCell(row, col);
}

bool CGridCore::SetCell(int row, int col, CGridCellBase* cell) {
  if (!m_Table.SetCell(row, col, cell)) return false;
  // The new cell's own selected bit decides whether the selection marks it.
  CellReplaced(row, col, (cell->GetState() & CELL_STATE_SELECTED) != 0);
  return true;
}

// The copy of the old cell keeps its selection.
bool CGridCore::SetCellType(int row, int col, const GridCellClass* cls) {
  if (!m_Table.SetCellType(row, col, cls)) return false;
  // The selection keeps the mark the old cell had.
  CellReplaced(row, col, m_Selection.IsMarked(row, col));
  return true;
}

// The owners of the focus, selected and drop-target bits write them into
// the cell that took the place, whatever its maker gave it.
void CGridCore::CellReplaced(int row, int col, bool selected) {
  m_Selection.CellReplaced(row, col, selected);
  m_DragDrop.CellReplaced(row, col);
}

bool CGridCore::SetItemState(int row, int col, uint32_t state) {
  const bool stored = m_Table.SetItemState(row, col, state);
  // The selection follows the selected bit for any valid cell, even when the table did not store
  // the state; the result reports only the storing.
  if (IsValid(row, col)) m_Selection.MarkSelected(row, col, (state & CELL_STATE_SELECTED) != 0);
  return stored;
}

bool CGridCore::SetItem(const CELL_INFO* item) {
  if (!m_Table.SetItem(item)) return false;
  // The selection is touched only when the record carries a state.
  if ((item->mask & CELL_INFO_STATE) && IsValid(item->row, item->col))
    m_Selection.MarkSelected(item->row, item->col, (item->state & CELL_STATE_SELECTED) != 0);
  return true;
}

bool CGridCore::SetItemTextFromFormat(int row, int col, const char* format, ...) {
  va_list args;
  va_start(args, format);
  // The argument list is handed on as a va_list and closed with va_end once the table has used it.
  const bool done = m_Table.SetItemTextFormatted(row, col, format, args);
  va_end(args);
  return done;
}

bool CGridCore::GetTextArea(int row, int col, GridRect* r) {
  CGridCellBase* cell = GetCell(row, col);
  // False when there is no cell object or no rectangle; otherwise the cell narrows the rectangle
  // to its text area.
  if (!cell || !GetCellRect(row, col, r)) return false;
  cell->GetTextArea(r);
  return true;
}

GridSize CGridCore::MeasureText(int row, int col, const char* text) {
  CGridCellBase* cell = GetCell(row, col);
  // Without a cell object the size is empty.
  return cell ? cell->MeasureText(text, nullptr) : GridSize{};
}

// ---- Switches that reach several parts ---------------------------------------

// Virtual mode holds no cells to edit, and only the headers are measured.
void CGridCore::SetVirtualMode(bool on) {
  m_Table.SetVirtualMode(on);
  // Turning virtual mode off changes only the table. Editing, fit scope and header selection stay
  // as turning it on left them.
  if (!on) return;
  m_Editing.SetEditable(false);
  m_Sizing.SetFitScope(FIT_SCOPE_HEADERS);
  m_Selection.SetHeaderColumnSelects(false);
  m_Selection.SetHeaderRowSelects(false);
}

void CGridCore::SetWholeRowMode(bool on) {
  m_Selection.SetWholeRowMode(on);
  // Whole-row mode drops the sort column and column selection by header.
  m_Sorter.SetSortColumn(-1);
  m_Selection.SetHeaderColumnSelects(false);
  m_Painter.Refresh();
}

void CGridCore::FillClientArea() {
  if (!WindowExists()) return;
  const GridRect client = ClientRect();
  const CGridDefaultCell* body = GetDefaultCell(false, false);
  // The +1 lets a partly shown last column fill the remainder. A 250-wide client with 100-wide
  // cells gives 3 columns. max(1, ...) prevents division by zero.
  SetColumnCount(client.Width() / std::max(1, body->GetWidth()) + 1);
  SetRowCount(client.Height() / std::max(1, body->GetHeight()) + 1);
  SetFixedRowCount(1);
  SetFixedColumnCount(1);
  StretchAll(true);
}

int CGridCore::GetDragColumn() const {
  const int sorting = m_Sorter.GetSortingColumn();
  // While a sort runs, its column takes precedence over the header being dragged.
  return sorting >= 0 ? sorting : m_Press.GetDragColumn();
}

// ---- Editing hooks -------------------------------------------------------

bool CGridCore::ValidateText(int row, int col, const std::string& text) {
  CGridCellBase* cell = GetCell(row, col);
  // A position with no cell object accepts any text.
  return cell ? cell->ValidateText(text) : true;
}

void CGridCore::OnEditorClosed(const CELL_REQUEST& request, unsigned mods, const GridEditApply& apply) {
  // Only when the editing part accepts the report does the edit carry on. The record's item data
  // goes to CarryEditOn as the key that ended the edit.
  if (!m_Editing.OnEditorClosed(request, apply)) return;
  m_Keys.CarryEditOn(static_cast<unsigned>(request.item.data), mods);
}

// ---- Texts from the string table -------------------------------------------

void CGridCore::RegisterStringResource(unsigned id, const std::string& text) { RegisterGridString(id, text); }

bool CGridCore::LoadStringResource(unsigned id, std::string* text) { return LoadGridString(id, text); }

bool CGridCore::SetItemTextFromResource(int row, int col, unsigned id, ...) {
  std::string format;
  // A missing id is logged and counted by GRID_CHECK, and then nothing is set.
  if (!GRID_CHECK(LoadStringResource(id, &format))) return false;
  va_list args;
  va_start(args, id);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  // The format is the registered text, so the arguments given must match its conversions.
  const bool done = m_Table.SetItemTextFormatted(row, col, format.c_str(), args);
#pragma GCC diagnostic pop
  va_end(args);
  return done;
}
