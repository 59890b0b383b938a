/*
 * Builds the check-combo editor over a cell, ticks its options from the cell's text and drops the
 * list at once, then watches keys, focus loss and the list closing to end the edit. Every ending
 * path runs through Report, which sets m_bDone first, so the grid hears of the edit once and later
 * calls return early. Focus checks wait for CallAfter so the focus has settled before deciding
 * whether it left the combo and its list.
 */
#include "inplacechecklist.h"

#include "checkcombotext.h"
#include "inplaceedit.h"
#include "wxgriddc.h"

CInPlaceCheckList::CInPlaceCheckList(CGridCore& grid, wxWindow* parent, const GridEditorRequest& request)
    : m_Grid(grid), m_strInitText(request.text), m_nEditRow(request.row), m_nEditCol(request.col) {
  // Width and height each grow by one over the request's rect, the same widening the other editors
  // use.
  const wxRect cell(request.rect.left, request.rect.top, request.rect.Width() + 1, request.rect.Height() + 1);
  m_nLineHeight = cell.height;
  // On failure m_bCreated stays false, which IsOk reports, and nothing is bound.
  if (!Create(parent, static_cast<wxWindowID>(request.id), cell.GetPosition(), cell.GetSize(), wxBORDER_SIMPLE))
    return;
  m_bCreated = true;
  if (const LOGFONT* font = grid.GetDefaultCell(false, false)->GetFont()) SetFont(ToWxFont(*font));
  SetSize(cell);
  for (const std::string& option : request.options) AddString(option);
  const std::vector<bool> ticks = TicksFromText(request.options, request.text);
  for (size_t i = 0; i < ticks.size(); ++i)
    if (ticks[i]) SetCheck(static_cast<int>(i), true);
  // The popup shows at most m_nDropLines rows one cell high, plus 2 pixels: for example, 8 lines
  // of 20 give 162.
  SetPopupMaxHeight(m_nDropLines * m_nLineHeight + 2);
  UpdateDisplay();
  // The list may hold the focus while it is open.
  Bind(wxEVT_KILL_FOCUS, &CInPlaceCheckList::OnKillFocus, this);
  // Binding the dropped list as well means the focus leaving either one schedules a check.
  if (wxWindow* list = GetPopupControl() ? GetPopupControl()->GetControl() : nullptr)
    list->Bind(wxEVT_KILL_FOCUS, &CInPlaceCheckList::OnKillFocus, this);
  Bind(wxEVT_COMBOBOX_CLOSEUP, &CInPlaceCheckList::OnCloseUp, this);
  m_pSecondPress = std::make_unique<CSecondPressGuard>(this);
  SetFocus();
  Popup();
}

bool CInPlaceCheckList::HandleKey(wxKeyEvent& event) {
  // System keys are claimed as handled without ending the edit.
  if (IsSystemKey(event)) return true;
  const unsigned key = EditorEndingKey(event, false);
  if (!key) return false;
  EndByKey(key, GridKeyMods(event));
  return true;
}

void CInPlaceCheckList::OnKillFocus(wxFocusEvent& event) {
  event.Skip();
  ScheduleFocusCheck();
}

// Once the list has closed, the focus may already be elsewhere.
void CInPlaceCheckList::OnCloseUp(wxCommandEvent& event) {
  event.Skip();
  ScheduleFocusCheck();
}

// The focus may move into the list; only a move elsewhere ends the edit.
void CInPlaceCheckList::ScheduleFocusCheck() {
  if (m_bDone) return;
  CallAfter([this] {
    if (!m_bDone && !ComboHoldsKeyboard(*this)) EndEdit();
  });
}

void CInPlaceCheckList::EndByKey(unsigned key, unsigned mods) {
  if (m_bDone) return;
  m_nExitChar = key;
  if (IsPopupShown()) Dismiss();
  // The focus goes back to the grid window before the grid is told of the end.
  if (GetParent()) GetParent()->SetFocus();
  Report(mods);
}

void CInPlaceCheckList::Report(unsigned mods) {
  if (m_bDone) return;
  m_bDone = true;
  if (IsPopupShown()) Dismiss();
  // The cell's own text is reported as it came, not copied.
  const bool kept = m_nExitChar == VK_ESCAPE || !m_bChanged;
  const std::string joined = kept ? std::string() : GetText();
  ReportEditEnd(m_Grid, this, m_nEditRow, m_nEditCol, kept ? m_strInitText : joined, m_nExitChar, mods);
}

void CInPlaceCheckList::CancelEdit() {
  if (m_bDone) return;
  m_nExitChar = VK_ESCAPE;
  Report(0);
}

// Marks the edit done without reporting, so pending focus checks and later keys end nothing.
void CInPlaceCheckList::EndWithoutReport() {
  m_bDone = true;
  if (IsPopupShown()) Dismiss();
  Hide();
}

void RegisterInPlaceCheckList() {
  // The static initializer runs the registration on the first call only.
  static const bool once = (RegisterWxEditor<CInPlaceCheckList>(GRID_EDITOR_CHECKLIST), true);
  (void)once;
}
