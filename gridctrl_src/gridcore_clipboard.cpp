// The selection as clipboard text, pasting text into the cells, the four
// edit commands with their enable rules, and texts from the application's
// string table.
#include <map>
#include <mutex>

#include "gridcheck.h"
#include "gridcore.h"

// ---- String table ---------------------------------------------------------

namespace {
// Function-local statics are built on first call, so the lock and the table exist before any
// registration, whatever the order of static initialization.
std::mutex& StringTableLock() {
  static std::mutex lock;
  return lock;
}
std::map<unsigned, std::string>& StringTable() {
  static std::map<unsigned, std::string> table;
  return table;
}
}  // namespace

// Registering an id again replaces its text; the lock lets registration and lookup run on
// different threads.
void CGridCore::RegisterStringResource(unsigned id, const std::string& text) {
  std::lock_guard<std::mutex> hold(StringTableLock());
  StringTable()[id] = text;
}

// An unknown id returns false and leaves *text as it was.
bool CGridCore::LoadStringResource(unsigned id, std::string* text) {
  std::lock_guard<std::mutex> hold(StringTableLock());
  const auto it = StringTable().find(id);
  if (it == StringTable().end()) return false;
  *text = it->second;
  return true;
}

// The registered string is the format for the arguments after id; an unregistered id fails
// GRID_CHECK, returns false and writes nothing.
bool CGridCore::SetItemTextFromResource(int row, int col, unsigned id, ...) {
  std::string format;
  if (!GRID_CHECK(LoadStringResource(id, &format))) return false;
  va_list args;
  // va_start names id, the last fixed parameter, so args begin with the first value after it.
  va_start(args, id);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  const bool done = SetItemTextFormatted(row, col, format.c_str(), args);
#pragma GCC diagnostic pop
  va_end(args);
  return done;
}

// ---- Copy -------------------------------------------------------------------

// One line per shown row of the selection's bounds, one field per shown
// column; cells inside the bounds but not selected give empty fields.
bool CGridCore::CopySelectionText(std::string* text) {
  const CCellArea range = GetSelectionBounds();
  if (!IsValid(range)) return false;
  // In virtual mode the host is told which range to fill before cells are read; the range is reset
  // to all -1 once the text is built.
  if (m_bVirtual) NotifyCacheRange(range);
  std::vector<int> columns;
  for (int col = range.GetMinCol(); col <= range.GetMaxCol(); ++col)
    if (GetColumnWidth(col) > 0) columns.push_back(col);
  std::string out;
  for (int row = range.GetMinRow(); row <= range.GetMaxRow(); ++row) {
    if (GetRowHeight(row) <= 0) continue;
    for (int col : columns) {
      // Outside virtual mode the cell's own state bit follows the map.
      CGridCellBase* cell = GetCell(row, col);
      const bool selected =
          m_bVirtual ? IsCellSelected(row, col) : cell && (cell->GetState() & CELL_STATE_SELECTED);
      if (cell && selected) out.append(cell->GetText());
      if (col != range.GetMaxCol()) out.push_back('\t');
    }
    // Rows end with CRLF except the last, so a 2x2 selection a,b / c,d gives "a\tb\r\nc\td".
    if (row != range.GetMaxRow()) out.append("\r\n");
  }
  if (m_bVirtual) NotifyCacheRange(CCellArea(-1, -1, -1, -1));
  *text = std::move(out);
  return true;
}

void CGridCore::OnEditCopy() {
  std::string text;
  if (CopySelectionText(&text) && m_pHost) m_pHost->SetClipboardText(text);
}

// The cells are emptied only once the clipboard holds their texts.
void CGridCore::OnEditCut() {
  if (!IsEditable()) return;
  std::string text;
  if (!CopySelectionText(&text) || !m_pHost || !m_pHost->SetClipboardText(text)) return;
  EmptySelectedCells();
}

void CGridCore::EmptySelectedCells() {
  if (!IsEditable()) return;
  std::vector<CCellID> cells;
  // The ids are gathered first, so the emptying loop walks a copy rather than the selection map
  // itself.
  cells.reserve(m_mapSelection.size());
  for (const auto& entry : m_mapSelection) cells.push_back(entry.second);
  for (const CCellID& id : cells) ModifyCellTextChecked(id.row, id.col, "");
}

// ---- Paste ------------------------------------------------------------------

namespace {
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// Blanks are cut from both ends of [from, to): " 7 \r" gives "7", which also drops the \r left by
// CRLF lines.
std::string Trimmed(const std::string& s, size_t from, size_t to) {
  while (from < to && IsBlank(s[from])) ++from;
  while (to > from && IsBlank(s[to - 1])) --to;
  return s.substr(from, to - from);
}
}  // namespace

// Fields end at tabs only, as copying writes them: a comma is part of a
// text ("1,5", or a list of checked items).
bool CGridCore::PasteTextAt(CCellID start, const std::string& text, bool selectPasted) {
  if (!IsValid(start) || !IsCellEditable(start)) return false;
  // The max row and column start at -1 and grow only when a cell is written, so -1 afterwards
  // means nothing was pasted.
  CCellArea pasted(start.row, start.col, -1, -1);
  int rowOffset = 0;
  size_t lineStart = 0;
  for (;;) {
    size_t lineEnd = text.find('\n', lineStart);
    const bool last = lineEnd == std::string::npos;
    if (last) lineEnd = text.size();
    int row = start.row + rowOffset;
    while (row < m_nRowCount && GetRowHeight(row) < 1) ++row, ++rowOffset;
    int colOffset = 0;
    size_t pos = lineStart;
    while (pos < lineEnd) {
      size_t fieldEnd = text.find('\t', pos);
      // A tab found past this line belongs to a later line, so the field stops at the line end.
      if (fieldEnd == std::string::npos || fieldEnd > lineEnd) fieldEnd = lineEnd;
      int col = start.col + colOffset;
      while (col < m_nColumnCount && GetColumnWidth(col) < 1) ++col, ++colOffset;
      // Fields beyond the last row or column are dropped but still advance the offsets.
      if (IsValid(row, col)) {
        ModifyCellTextChecked(row, col, Trimmed(text, pos, fieldEnd));
        SetItemState(row, col, GetItemState(row, col) & ~CELL_STATE_SELECTED);
        pasted.SetMaxRow(std::max(pasted.GetMaxRow(), row));
        pasted.SetMaxCol(std::max(pasted.GetMaxCol(), col));
      }
      ++colOffset;
      // A trailing tab leaves pos at lineEnd, so "a\t" writes one field; an empty line writes
      // nothing but still uses up a row.
      pos = fieldEnd + 1;
    }
    ++rowOffset;
    if (last) break;
    lineStart = lineEnd + 1;
  }
  if (selectPasted) {
    // A paste that wrote no cell leaves the selection unchanged.
    if (pasted.GetMaxRow() >= 0) SetSelectionArea(pasted, true, true);
  } else {
    ClearSelection();
    Refresh();
  }
  return true;
}

// Prefers the selection's top-left, then the focus cell, then the first scroll cell.
CCellID CGridCore::PasteStartCell() {
  const CCellArea bounds = GetSelectionBounds();
  if (IsValid(bounds)) return bounds.GetTopLeft();
  if (IsValid(m_idFocus)) return m_idFocus;
  return GetFirstScrollCell();
}

void CGridCore::OnEditPaste() {
  if (!IsEditable() || !m_pHost) return;
  const CCellID start = PasteStartCell();
  if (!IsValid(start)) return;
  if (IsCellBeingEdited(start.row, start.col)) {
    CGridCellBase* cell = GetCell(start.row, start.col);
    IGridEditor* editor = cell ? cell->GetEditorWindow() : nullptr;
    // An open text field takes the paste itself instead of the cells.
    if (editor && editor->IsTextField()) {
      editor->PasteClipboard();
      return;
    }
  }
  // Any other editor would write its text over the paste when it ends.
  StopEditing();
  std::string text;
  if (m_pHost->GetClipboardText(&text)) PasteTextAt(start, text, true);
}

void CGridCore::OnEditSelectAll() {
  // The changing notice names the pressed cell and the changed notice the focus cell.
  NotifyParent(m_idPressed.row, m_idPressed.col, GRID_SEL_CHANGING);
  SelectAllScrollCells();
  NotifyParent(m_idFocus.row, m_idFocus.col, GRID_SEL_CHANGED);
}

bool CGridCore::CanEditCopy() const { return !m_mapSelection.empty(); }

bool CGridCore::CanEditCut() const { return IsEditable() && !m_mapSelection.empty(); }

// Paste is enabled from the focus cell, while OnEditPaste starts at the selection's top-left when
// there is a selection.
bool CGridCore::CanEditPaste() const {
  return IsValid(m_idFocus) && IsCellEditable(m_idFocus) && m_pHost && m_pHost->ClipboardHasText();
}
