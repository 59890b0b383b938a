// The selection as clipboard text, pasting text into the cells, and the
// four edit commands with their enable rules.
#include "gridclipboard.h"

#include <algorithm>

#include "gridcellbase.h"

// Only references are kept, so every part given here must outlive the clipboard.
CGridClipboard::CGridClipboard(const CGridBinding& binding, const IGridShape& shape, const IGridCells& cells,
                               const IGridSizes& sizes, IGridLayout& layout, IGridSelection& selection,
                               IGridEditState& editing, IGridRepaint& repaint, const CGridPress& press, Hooks& hooks)
    : m_Binding(binding),
      m_Shape(shape),
      m_Cells(cells),
      m_Sizes(sizes),
      m_Layout(layout),
      m_Selection(selection),
      m_Editing(editing),
      m_Repaint(repaint),
      m_Press(press),
      m_Hooks(hooks) {}

// ---- Copy -------------------------------------------------------------------

// One line per shown row of the selection's bounds, one field per shown
// column; cells inside the bounds but not selected give empty fields.
bool CGridClipboard::CopySelectionText(std::string* text) {
  const CCellArea range = m_Selection.GetSelectionBounds();
  // Nothing is selected when the bounds are not a valid area, so there is nothing to copy.
  if (!m_Shape.IsValid(range)) return false;
  const bool virtualMode = m_Cells.GetVirtualMode();
  // Tells the owner which cells are about to be read; the all -1 range after the loop ends that
  // hint.
  if (virtualMode) m_Binding.NotifyCacheRange(range);
  // A block with every cell selected (the usual case) needs no look-up of
  // each cell.
  const int64_t area = static_cast<int64_t>(range.GetMaxRow() - range.GetMinRow() + 1) *
                       (range.GetMaxCol() - range.GetMinCol() + 1);
  const bool whole = m_Selection.GetSelectedCount() == area && (!virtualMode || m_Selection.IsSelectionEnabled());
  std::vector<int> columns;
  // Columns with zero or negative width are hidden and give no field.
  for (int col = range.GetMinCol(); col <= range.GetMaxCol(); ++col)
    if (m_Sizes.GetColumnWidth(col) > 0) columns.push_back(col);
  std::string out;
  for (int row = range.GetMinRow(); row <= range.GetMaxRow(); ++row) {
    if (m_Sizes.GetRowHeight(row) <= 0) continue;
    for (int col : columns) {
      CGridCellBase* cell = m_Cells.GetCell(row, col);
      const bool selected = whole || (virtualMode ? m_Selection.IsCellSelected(row, col) : cell && cell->IsSelected());
      if (cell && selected) out.append(cell->GetText());
      // A tab follows each field except the bounds' last column. Two rows of three cells give
      // "a\tb\tc\r\nd\te\tf", with no line break at the end.
      if (col != range.GetMaxCol()) out.push_back('\t');
    }
    if (row != range.GetMaxRow()) out.append("\r\n");
  }
  if (virtualMode) m_Binding.NotifyCacheRange(CCellArea(-1, -1, -1, -1));
  *text = std::move(out);
  return true;
}

void CGridClipboard::OnEditCopy() {
  std::string text;
  if (m_Hooks.CopySelectionText(&text) && m_Binding.Host()) m_Binding.Host()->SetClipboardText(text);
}

// The cells are emptied only once the clipboard holds their texts.
void CGridClipboard::OnEditCut() {
  if (!m_Editing.IsEditable()) return;
  std::string text;
  // The Hooks calls let an override replace copying or emptying.
  if (!m_Hooks.CopySelectionText(&text) || !m_Binding.Host() || !m_Binding.Host()->SetClipboardText(text)) return;
  m_Hooks.EmptySelectedCells();
}

void CGridClipboard::EmptySelectedCells() {
  if (!m_Editing.IsEditable()) return;
  const std::vector<CCellID> cells = m_Selection.GetSelectedCells();
  // Each selected cell is emptied through the checked edit path, one cell at a time.
  for (const CCellID& id : cells) m_Editing.ModifyCellTextChecked(id.row, id.col, "");
}

// ---- Paste ------------------------------------------------------------------

namespace {
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

std::string Trimmed(const std::string& s, size_t from, size_t to) {
  while (from < to && IsBlank(s[from])) ++from;
  while (to > from && IsBlank(s[to - 1])) --to;
  return s.substr(from, to - from);
}
}  // namespace

// Fields end at tabs only, as copying writes them: a comma is part of a
// text ("1,5", or a list of checked items).
bool CGridClipboard::PasteTextAt(CCellID start, const std::string& text, bool selectPasted) {
  // Only the start cell is checked for editability here; the other cells only need to be valid.
  if (!m_Shape.IsValid(start) || !m_Editing.IsCellEditable(start)) return false;
  // The max row and column stay -1 unless some field lands in the grid, and then no selection is
  // set below.
  CCellArea pasted(start.row, start.col, -1, -1);
  int rowOffset = 0;
  size_t lineStart = 0;
  for (;;) {
    // Lines split at "\n" only. The "\r" of "\r\n" stays at the end of the last field and Trimmed
    // removes it, so "a\tb\r\n" writes "a" and "b".
    size_t lineEnd = text.find('\n', lineStart);
    const bool last = lineEnd == std::string::npos;
    if (last) lineEnd = text.size();
    int row = start.row + rowOffset;
    while (row < m_Shape.GetRowCount() && m_Sizes.GetRowHeight(row) < 1) ++row, ++rowOffset;
    int colOffset = 0;
    size_t pos = lineStart;
    // An empty line writes no field but still uses up a row.
    while (pos < lineEnd) {
      size_t fieldEnd = text.find('\t', pos);
      if (fieldEnd == std::string::npos || fieldEnd > lineEnd) fieldEnd = lineEnd;
      int col = start.col + colOffset;
      while (col < m_Shape.GetColumnCount() && m_Sizes.GetColumnWidth(col) < 1) ++col, ++colOffset;
      // Fields that fall beyond the last row or column are dropped.
      if (m_Shape.IsValid(row, col)) {
        m_Editing.ModifyCellTextChecked(row, col, Trimmed(text, pos, fieldEnd));
        // Each written cell loses its selected mark; afterwards the selection is either set to the
        // pasted area or cleared.
        m_Selection.MarkSelected(row, col, false);
        pasted.SetMaxRow(std::max(pasted.GetMaxRow(), row));
        pasted.SetMaxCol(std::max(pasted.GetMaxCol(), col));
      }
      ++colOffset;
      // A trailing tab leaves pos at lineEnd, so no empty field is written after it.
      pos = fieldEnd + 1;
    }
    ++rowOffset;
    if (last) break;
    lineStart = lineEnd + 1;
  }
  if (selectPasted) {
    if (pasted.GetMaxRow() >= 0) m_Selection.SetSelectionArea(pasted, true, true);
  } else {
    m_Selection.ClearSelection();
    m_Repaint.Refresh();
  }
  return true;
}

// The paste starts at the top-left of the selection, else at the focus cell, else at the first
// scrollable cell.
CCellID CGridClipboard::PasteStartCell() {
  const CCellArea bounds = m_Selection.GetSelectionBounds();
  if (m_Shape.IsValid(bounds)) return bounds.GetTopLeft();
  if (m_Shape.IsValid(m_Selection.GetFocusCell())) return m_Selection.GetFocusCell();
  return m_Layout.GetFirstScrollCell();
}

void CGridClipboard::OnEditPaste() {
  IGridHost* host = m_Binding.Host();
  if (!m_Editing.IsEditable() || !host) return;
  const CCellID start = PasteStartCell();
  if (!m_Shape.IsValid(start)) return;
  // While a text-field editor is open on the start cell, the clipboard goes into that editor, not
  // into the cells.
  if (m_Editing.IsCellBeingEdited(start.row, start.col)) {
    CGridCellBase* cell = m_Cells.GetCell(start.row, start.col);
    IGridEditor* editor = cell ? cell->GetEditorWindow() : nullptr;
    if (editor && editor->IsTextField()) {
      editor->PasteClipboard();
      return;
    }
  }
  // Any other editor would write its text over the paste when it ends.
  m_Hooks.StopEditing();
  std::string text;
  if (host->GetClipboardText(&text)) m_Hooks.PasteTextAt(start, text, true);
}

void CGridClipboard::OnEditSelectAll() {
  const CCellID pressed = m_Press.GetPressedCell();
  // The changing notice carries the pressed cell; the changed notice carries the focus cell as it
  // is after selecting.
  m_Binding.NotifyParent(pressed.row, pressed.col, GRID_SEL_CHANGING);
  m_Selection.SelectAllScrollCells();
  const CCellID focus = m_Selection.GetFocusCell();
  m_Binding.NotifyParent(focus.row, focus.col, GRID_SEL_CHANGED);
}

bool CGridClipboard::CanEditCopy() const { return m_Selection.GetSelectedCount() > 0; }

bool CGridClipboard::CanEditCut() const { return m_Editing.IsEditable() && m_Selection.GetSelectedCount() > 0; }

// Enabling looks at the focus cell, while OnEditPaste starts at the selection's top-left when
// there is a selection.
bool CGridClipboard::CanEditPaste() const {
  const CCellID focus = m_Selection.GetFocusCell();
  return m_Shape.IsValid(focus) && m_Editing.IsCellEditable(focus) && m_Binding.Host() &&
         m_Binding.Host()->ClipboardHasText();
}
