// The selection as clipboard text, pasting text into the cells, the four
// edit commands with their enable rules, and texts from the application's
// string table.
#include "gridtransfer.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "gridcheck.h"
#include "gridcore.h"

// ---- String table ---------------------------------------------------------

namespace {
// The lock and the table are function-local statics, so each exists on first use. Every read and
// write of the table holds this lock.
std::mutex& StringTableLock() {
  static std::mutex lock;
  return lock;
}
std::map<unsigned, std::string>& StringTable() {
  static std::map<unsigned, std::string> table;
  return table;
}
}  // namespace

// Registering an id again replaces its text.
void CGridTransfer::RegisterStringResource(unsigned id, const std::string& text) {
  std::lock_guard<std::mutex> hold(StringTableLock());
  StringTable()[id] = text;
}

// On a miss it returns false and leaves *text as it was.
bool CGridTransfer::LoadStringResource(unsigned id, std::string* text) {
  std::lock_guard<std::mutex> hold(StringTableLock());
  const auto it = StringTable().find(id);
  if (it == StringTable().end()) return false;
  *text = it->second;
  return true;
}

// ---- Copy -------------------------------------------------------------------

// One line per shown row of the selection's bounds, one field per shown
// column; cells inside the bounds but not selected give empty fields.
bool CGridTransfer::CopySelectionText(std::string* text) {
  // Example: bounds (1,1)-(2,3) with only (1,1) holding x and (2,3) holding z selected give x,
  // tab, tab, CRLF, tab, tab, z. Each row has one field per shown column, with tabs only between
  // fields.
  const CCellArea range = m_Grid.GetSelectionBounds();
  if (!m_Grid.IsValid(range)) return false;
  // In virtual mode the owner is told the range before any cell is read, and it is told
  // (-1,-1,-1,-1) once copying is over.
  if (m_Grid.GetVirtualMode()) m_Grid.NotifyCacheRange(range);
  std::vector<int> columns;
  for (int col = range.GetMinCol(); col <= range.GetMaxCol(); ++col)
    if (m_Grid.GetColumnWidth(col) > 0) columns.push_back(col);
  std::string out;
  for (int row = range.GetMinRow(); row <= range.GetMaxRow(); ++row) {
    if (m_Grid.GetRowHeight(row) <= 0) continue;
    for (int col : columns) {
      CGridCellBase* cell = m_Grid.GetCell(row, col);
      // Virtual mode asks the selection directly; otherwise the cell's selection state bits are
      // read.
      const bool selected = m_Grid.GetVirtualMode() ? m_Grid.IsCellSelected(row, col)
                                                    : (m_Grid.GetCellSelectionState(row, col) & CELL_STATE_SELECTED) != 0;
      if (cell && selected) out.append(cell->GetText());
      if (col != range.GetMaxCol()) out.push_back('\t');
    }
    if (row != range.GetMaxRow()) out.append("\r\n");
  }
  if (m_Grid.GetVirtualMode()) m_Grid.NotifyCacheRange(CCellArea(-1, -1, -1, -1));
  *text = std::move(out);
  return true;
}

void CGridTransfer::OnEditCopy() {
  std::string text;
  if (m_Grid.CopySelectionText(&text) && m_Grid.GetHost()) m_Grid.GetHost()->SetClipboardText(text);
}

// The cells are emptied only once the clipboard holds their texts.
void CGridTransfer::OnEditCut() {
  if (!m_Grid.IsEditable()) return;
  std::string text;
  if (!m_Grid.CopySelectionText(&text) || !m_Grid.GetHost() || !m_Grid.GetHost()->SetClipboardText(text)) return;
  m_Grid.EmptySelectedCells();
}

void CGridTransfer::EmptySelectedCells() {
  if (!m_Grid.IsEditable()) return;
  // The selected cells are copied out before any text changes. Each one is emptied through
  // ModifyCellTextChecked, the same path pasted text takes.
  const std::vector<CCellID> cells = m_Grid.GetSelectedCells();
  for (const CCellID& id : cells) m_Grid.ModifyCellTextChecked(id.row, id.col, "");
}

// ---- Paste ------------------------------------------------------------------

namespace {
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// Returns s[from, to) with blanks stripped from both ends, or an empty string when it is all
// blanks. This also drops the carriage return that a CRLF line leaves before its line feed.
std::string Trimmed(const std::string& s, size_t from, size_t to) {
  while (from < to && IsBlank(s[from])) ++from;
  while (to > from && IsBlank(s[to - 1])) --to;
  return s.substr(from, to - from);
}
}  // namespace

// Fields end at tabs only, as copying writes them: a comma is part of a
// text ("1,5", or a list of checked items).
bool CGridTransfer::PasteTextAt(CCellID start, const std::string& text, bool selectPasted) {
  if (!m_Grid.IsValid(start) || !m_Grid.IsCellEditable(start)) return false;
  // pasted starts at the start cell with no far corner. It grows to the furthest row and column
  // written, and its max row stays -1 when nothing was written, as with empty text.
  CCellArea pasted(start.row, start.col, -1, -1);
  int rowOffset = 0;
  size_t lineStart = 0;
  for (;;) {
    size_t lineEnd = text.find('\n', lineStart);
    const bool last = lineEnd == std::string::npos;
    if (last) lineEnd = text.size();
    int row = start.row + rowOffset;
    while (row < m_Grid.GetRowCount() && m_Grid.GetRowHeight(row) < 1) ++row, ++rowOffset;
    int colOffset = 0;
    size_t pos = lineStart;
    // Example: "a\tb\r\nc" pasted at (2,1) with everything shown writes a to (2,1), b to (2,2) and
    // c to (3,1). A tab that closes a line opens no empty field, and an empty line writes nothing
    // but still uses a row.
    while (pos < lineEnd) {
      size_t fieldEnd = text.find('\t', pos);
      if (fieldEnd == std::string::npos || fieldEnd > lineEnd) fieldEnd = lineEnd;
      int col = start.col + colOffset;
      while (col < m_Grid.GetColumnCount() && m_Grid.GetColumnWidth(col) < 1) ++col, ++colOffset;
      // Fields past the last row or column are dropped, while the rest of the text still runs.
      if (m_Grid.IsValid(row, col)) {
        m_Grid.ModifyCellTextChecked(row, col, Trimmed(text, pos, fieldEnd));
        // Each written cell loses its selected bit before the pasted area is selected at the end.
        m_Grid.SetItemState(row, col, m_Grid.GetItemState(row, col) & ~CELL_STATE_SELECTED);
        pasted.SetMaxRow(std::max(pasted.GetMaxRow(), row));
        pasted.SetMaxCol(std::max(pasted.GetMaxCol(), col));
      }
      ++colOffset;
      pos = fieldEnd + 1;
    }
    ++rowOffset;
    if (last) break;
    lineStart = lineEnd + 1;
  }
  // With selectPasted, the area written becomes the selection and is repainted; otherwise the
  // selection is cleared and the whole grid is refreshed.
  if (selectPasted) {
    if (pasted.GetMaxRow() >= 0) m_Grid.SetSelectionArea(pasted, true, true);
  } else {
    m_Grid.ClearSelection();
    m_Grid.Refresh();
  }
  return true;
}

// The paste starts at the top left of the selection, else at the focus cell, else at the first
// scrolling cell.
CCellID CGridTransfer::PasteStartCell() {
  const CCellArea bounds = m_Grid.GetSelectionBounds();
  if (m_Grid.IsValid(bounds)) return bounds.GetTopLeft();
  if (m_Grid.IsValid(m_Grid.GetFocusCell())) return m_Grid.GetFocusCell();
  return m_Grid.GetFirstScrollCell();
}

void CGridTransfer::OnEditPaste() {
  if (!m_Grid.IsEditable() || !m_Grid.GetHost()) return;
  const CCellID start = PasteStartCell();
  if (!m_Grid.IsValid(start)) return;
  // When the start cell has an open text-field editor, the clipboard goes into that editor and no
  // cell text changes.
  if (m_Grid.IsCellBeingEdited(start.row, start.col)) {
    CGridCellBase* cell = m_Grid.GetCell(start.row, start.col);
    IGridEditor* editor = cell ? cell->GetEditorWindow() : nullptr;
    if (editor && editor->IsTextField()) {
      editor->PasteClipboard();
      return;
    }
  }
  // Any other editor would write its text over the paste when it ends.
  m_Grid.StopEditing();
  std::string text;
  if (m_Grid.GetHost()->GetClipboardText(&text)) m_Grid.PasteTextAt(start, text, true);
}

void CGridTransfer::OnEditSelectAll() {
  // Two notices bracket the change: the first carries the pressed cell, and the second carries the
  // focus cell after selecting.
  m_Grid.NotifyParent(m_Grid.GetPressedCell().row, m_Grid.GetPressedCell().col, GRID_SEL_CHANGING);
  m_Grid.SelectAllScrollCells();
  m_Grid.NotifyParent(m_Grid.GetFocusCell().row, m_Grid.GetFocusCell().col, GRID_SEL_CHANGED);
}

bool CGridTransfer::CanEditCopy() const { return m_Grid.GetSelectedCount() > 0; }

bool CGridTransfer::CanEditCut() const { return m_Grid.IsEditable() && m_Grid.GetSelectedCount() > 0; }

// Paste is offered only for a valid, editable focus cell and a host whose clipboard holds text.
bool CGridTransfer::CanEditPaste() const {
  const CCellID focus = m_Grid.GetFocusCell();
  return m_Grid.IsValid(focus) && m_Grid.IsCellEditable(focus) && m_Grid.GetHost() && m_Grid.GetHost()->ClipboardHasText();
}
