// Starting an in-place edit, taking its text back and carrying on to the
// next cell when a navigation key ended it.
#include "gridediting.h"

#include <map>
#include <mutex>

#include "gridcallercheck.h"
#include "gridcellbase.h"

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
// what a carried key is; a typed character with those codes ('!' to '('),
// and a typed blank, is text like any other. Tab is no character of the
// text.
GridFirstChar ClassifyFirstChar(unsigned ch, int startKind) {
  if (startKind == GRID_START_MOUSE || ch == VK_LBUTTON || ch == VK_RETURN) return {false, false};
  if (startKind == GRID_START_CARRIED || ch == VK_TAB) return {true, false};
  if (ch == VK_BACK) return {false, true};
  return {true, true};
}

CGridEditing::CGridEditing(const CGridBinding& binding, const IGridShape& shape, IGridCells& cells,
                           IGridLayout& layout, IGridScrolling& scrolling, IGridRepaint& repaint, Hooks& hooks,
                           CGridCore* grid)
    : m_Binding(binding),
      m_Shape(shape),
      m_Cells(cells),
      m_Layout(layout),
      m_Scrolling(scrolling),
      m_Repaint(repaint),
      m_Hooks(hooks),
      m_pGrid(grid) {}

// ---- Opening and closing ---------------------------------------------------

IGridEditor* CGridEditing::CreateEditor(GridEditorRequest request) {
  request.startKind = m_nEditStartKind;
  if (!m_pGrid) return nullptr;
  if (m_pfnEditorCreator) return m_pfnEditorCreator(*m_pGrid, request);
  GridEditorCreator creator;
  {
    std::lock_guard<std::mutex> lock(CreatorLock());
    auto it = Creators().find(request.kind);
    if (it != Creators().end()) creator = it->second;
  }
  return creator ? creator(*m_pGrid, request) : nullptr;
}

void CGridEditing::StartCellEdit(int row, int col, GridPoint point, unsigned ch, int startKind) {
  m_Hooks.HideTitleTip();
  if (!m_Shape.IsValid(row, col) || !IsCellEditable(row, col)) return;
  // One editor at a time: another cell's open edit reports first.
  if (m_Shape.IsValid(m_idEditing) && m_idEditing != CCellID(row, col)) m_Hooks.StopEditing();
  m_Scrolling.EnsureVisible(row, col);
  if (!m_Layout.IsCellVisible(row, col)) return;
  GridRect rect;
  if (!m_Layout.GetCellRect(row, col, &rect)) return;
  if (m_Binding.NotifyParent(row, col, GRID_EDIT_STARTING) < 0) return;
  CGridCellBase* cell = m_Cells.GetCell(row, col);
  if (!cell) return;
  m_nEditStartKind = startKind;
  if (cell->Edit(row, col, rect, point, IDC_CELL_EDITOR, ch) && cell->IsEditing()) m_idEditing = CCellID(row, col);
  m_nEditStartKind = GRID_START_MOUSE;
}

// The cell may be gone (rows deleted while the editor was open): then
// there is nothing to store.
void CGridEditing::CommitCellEdit(int row, int col, const std::string& text, const GridEditApply& apply) {
  if (m_idEditing == CCellID(row, col)) m_idEditing = CCellID();
  CGridCellBase* cell = m_Shape.IsValid(row, col) ? m_Cells.GetCell(row, col) : nullptr;
  if (!cell) return;
  const bool accepted = TakeEditedText(row, col, cell, text);
  // The owner may have replaced the cell while it was asked.
  CGridCellBase* again = m_Cells.GetCell(row, col);
  if (!again) return;
  if (accepted && apply) apply(*again);
  again->OnEditEnded();
}

// The grid keeps the cell being edited: the focus may have moved since.
void CGridEditing::StopEditing() {
  if (m_Binding.IsDestroying() || !m_Shape.IsValid(m_idEditing)) return;
  const CCellID id = m_idEditing;
  CGridCellBase* cell = m_Cells.GetCell(id.row, id.col);
  if (cell) cell->EndEdit();
  // An editor that could not report leaves nothing to wait for.
  if (m_idEditing == id && (!cell || !cell->IsEditing())) m_idEditing = CCellID();
}

void CGridEditing::CancelEditing() {
  if (m_Binding.IsDestroying() || !m_Shape.IsValid(m_idEditing)) return;
  const CCellID id = m_idEditing;
  CGridCellBase* cell = m_Cells.GetCell(id.row, id.col);
  if (cell) cell->CancelEdit();
  if (m_idEditing == id && (!cell || !cell->IsEditing())) m_idEditing = CCellID();
}

void CGridEditing::EndWithoutReport() {
  const CCellID id = m_idEditing;
  m_idEditing = CCellID();
  if (!m_Shape.IsValid(id)) return;
  CGridCellBase* cell = m_Cells.GetCell(id.row, id.col);
  if (cell && cell->IsEditing()) cell->AbandonEdit();
}

bool CGridEditing::OnEditorClosed(const CELL_REQUEST& request, const GridEditApply& apply) {
  if (m_Binding.IsDestroying()) return false;
  m_Hooks.CommitCellEdit(request.item.row, request.item.col, request.item.text, apply);
  return true;
}

// ---- Taking a text ----------------------------------------------------------

bool CGridEditing::IsCellEditable(int row, int col) const {
  if (!m_bCanEdit || !m_Shape.IsValid(row, col)) return false;
  CGridCellBase* cell = m_Cells.GetCell(row, col);
  return cell && !(cell->GetState() & CELL_STATE_READONLY);
}

bool CGridEditing::IsCellBeingEdited(int row, int col) const {
  CGridCellBase* cell = m_Cells.GetCell(row, col);
  return GRID_CHECK(cell) ? cell->IsEditing() : false;
}

void CGridEditing::ModifyCellTextChecked(int row, int col, const std::string& text) {
  if (!IsCellEditable(row, col)) return;
  if (m_Binding.NotifyParent(row, col, GRID_EDIT_STARTING) < 0) return;
  if (CGridCellBase* cell = m_Cells.GetCell(row, col)) TakeEditedText(row, col, cell, text);
}

bool CGridEditing::TakeEditedText(int row, int col, CGridCellBase* cell, const std::string& text) {
  const std::string old = cell->GetText();
  if (old == text) return true;
  cell->SetText(text);
  if (m_Hooks.ValidateText(row, col, text) && m_Binding.NotifyParent(row, col, GRID_EDIT_ENDED) >= 0) {
    m_Cells.SetModified(true, row, col);
    m_Repaint.RedrawCell(row, col);
    return true;
  }
  if (CGridCellBase* again = m_Cells.GetCell(row, col)) again->SetText(old);
  return false;
}
