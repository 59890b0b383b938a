// Starting an in-place edit, taking its text back and carrying on to the
// next cell when a navigation key ended it.
#include <map>
#include <mutex>

#include "gridcheck.h"
#include "gridcore.h"

namespace {
std::mutex& CreatorLock() {
  static std::mutex m;
  return m;
}
std::map<int, GridEditorCreator>& Creators() {
  static std::map<int, GridEditorCreator> c;
  return c;
}
}  // namespace

void RegisterGridEditor(int kind, GridEditorCreator creator) {
  std::lock_guard<std::mutex> lock(CreatorLock());
  Creators()[kind] = std::move(creator);
}

bool HasGridEditor(int kind) {
  std::lock_guard<std::mutex> lock(CreatorLock());
  return Creators().count(kind) != 0;
}

// The first-character tables read 0x21-0x28 as Page Up .. Down, which is
// what a carried key is; a typed character with those codes ('!' to '(')
// is text like any other.
GridFirstChar ClassifyFirstChar(unsigned ch, int startKind, bool listTable) {
  if (startKind == GRID_START_MOUSE || ch == VK_LBUTTON || ch == VK_RETURN) return {false, false};
  if (startKind == GRID_START_CARRIED) return {true, false};
  if (ch == VK_BACK) return {false, true};
  if (!listTable && (ch == VK_TAB || ch == VK_SPACE)) return {true, false};
  if (listTable && ch == VK_TAB) return {true, false};
  return {true, true};
}

IGridEditor* CGridCore::CreateEditor(GridEditorRequest request) {
  request.startKind = m_nEditStartKind;
  if (m_editorCreator) return m_editorCreator(*this, request);
  GridEditorCreator creator;
  {
    std::lock_guard<std::mutex> lock(CreatorLock());
    auto it = Creators().find(request.kind);
    if (it != Creators().end()) creator = it->second;
  }
  return creator ? creator(*this, request) : nullptr;
}

void CGridCore::StartCellEdit(int row, int col, GridPoint point, unsigned ch, int startKind) {
  HideTitleTip();
  if (!IsValid(row, col) || !IsCellEditable(row, col)) return;
  // One editor at a time: another cell's open edit reports first.
  if (IsValid(m_idEditing) && m_idEditing != CCellID(row, col)) StopEditing();
  EnsureVisible(row, col);
  if (!IsCellVisible(row, col)) return;
  GridRect rect;
  if (!GetCellRect(row, col, &rect)) return;
  if (NotifyParent(row, col, GRID_EDIT_STARTING) < 0) return;
  CGridCellBase* cell = GetCell(row, col);
  if (!cell) return;
  m_nEditStartKind = startKind;
  if (cell->Edit(row, col, rect, point, IDC_CELL_EDITOR, ch) && cell->IsEditing()) m_idEditing = CCellID(row, col);
  m_nEditStartKind = GRID_START_MOUSE;
}

// The cell may be gone (rows deleted while the editor was open): then
// there is nothing to store.
void CGridCore::CommitCellEdit(int row, int col, const std::string& text, const GridEditApply& apply) {
  if (m_idEditing == CCellID(row, col)) m_idEditing = CCellID();
  CGridCellBase* cell = IsValid(row, col) ? GetCell(row, col) : nullptr;
  if (!cell) return;
  const bool accepted = TakeEditedText(row, col, cell, text);
  // The owner may have replaced the cell while it was asked.
  CGridCellBase* again = GetCell(row, col);
  if (!again) return;
  if (accepted && apply) apply(*again);
  again->OnEditEnded();
}

// The grid keeps the cell being edited: the focus may have moved since.
void CGridCore::StopEditing() {
  if (m_bDestroying || !IsValid(m_idEditing)) return;
  const CCellID id = m_idEditing;
  CGridCellBase* cell = IsValid(id) ? GetCell(id.row, id.col) : nullptr;
  if (cell) cell->EndEdit();
  // An editor that could not report leaves nothing to wait for.
  if (m_idEditing == id && (!cell || !cell->IsEditing())) m_idEditing = CCellID();
}

void CGridCore::EndEditWithoutReport() {
  const CCellID id = m_idEditing;
  m_idEditing = CCellID();
  if (!IsValid(id)) return;
  CGridCellBase* cell = GetCell(id.row, id.col);
  if (cell && cell->IsEditing()) cell->AbandonEdit();
}

void CGridCore::OnEditorClosed(const CELL_REQUEST& request, unsigned mods, const GridEditApply& apply) {
  if (m_bDestroying) return;
  CommitCellEdit(request.item.row, request.item.col, request.item.text, apply);
  const unsigned key = static_cast<unsigned>(request.item.data);
  if (key == VK_TAB || (key >= VK_PRIOR && key <= VK_DOWN)) {
    OnKeyDown(key, mods);
    StartCellEdit(m_idFocus.row, m_idFocus.col, GridPoint{-1, -1}, key, GRID_START_CARRIED);
  }
}
