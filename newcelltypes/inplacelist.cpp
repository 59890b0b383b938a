#include "inplacelist.h"

#include <dlfcn.h>
#include <glib.h>

#include <algorithm>

#include <wx/log.h>

#include "gridline.h"
#include "gridutf8.h"
#include "inplaceedit.h"
#include "wxgriddc.h"

namespace {

// The toolkit's dropped list holds a grab that sends every key of its
// window group to the list window, wherever the focus is. In a group of
// its own the grab keeps the pointer on the list and leaves the keys to
// the window they come to. Looked up at run time: the toolkit is loaded
// by wx, its headers are not needed for two calls.
void GroupOnItsOwn(wxWindow* popup) {
  using NewFn = void* (*)();
  using AddFn = void (*)(void*, void*);
  using UnrefFn = void (*)(void*);
  static auto make = reinterpret_cast<NewFn>(dlsym(RTLD_DEFAULT, "gtk_window_group_new"));
  static auto add = reinterpret_cast<AddFn>(dlsym(RTLD_DEFAULT, "gtk_window_group_add_window"));
  static auto unref = reinterpret_cast<UnrefFn>(dlsym(RTLD_DEFAULT, "g_object_unref"));
  if (!make || !add || !unref || !popup || !popup->GetHandle()) return;
  void* group = make();
  add(group, popup->GetHandle());
  unref(group);  // the window holds it now
}

// The first character of text case-folded by Unicode's own rules, which
// are the same whatever the process's locale (ä and Ä, д and Д fold
// alike); empty when text starts with no well-formed character.
std::string FoldedFirstChar(const std::string& text) {
  const size_t first = GridUtf8CharLength(text, 0);
  if (first == 0) return std::string();
  gchar* folded = g_utf8_casefold(text.data(), static_cast<gssize>(first));
  std::string out(folded);
  g_free(folded);
  return out;
}

}  // namespace

CInPlaceList::CInPlaceList(CGridCore& grid, wxWindow* parent, const GridEditorRequest& request)
    : m_Grid(grid),
      m_dwStyle(request.style),
      m_Options(request.options),
      m_nLineHeight(request.rect.Height() + 1),
      m_strInitText(request.text),
      m_nEditRow(request.row),
      m_nEditCol(request.col) {
  if (IsTextField() && !TextFieldHolds(m_strInitText)) {
    DeclineEdit(grid, m_strInitText);
    return;
  }
  const wxRect cell(request.rect.left, request.rect.top, request.rect.Width() + 1, request.rect.Height() + 1);
  const long style = IsDropListStyle(m_dwStyle) ? wxCB_READONLY : 0;
  if (!Create(parent, static_cast<wxWindowID>(request.id), wxEmptyString, cell.GetPosition(), cell.GetSize(),
              style | wxBORDER_SIMPLE))
    return;
  if (const LOGFONT* font = grid.GetDefaultCell(false, false)->GetFont()) SetFont(ToWxFont(*font));
  if (GetTextCtrl()) FitEditorToRow(GetTextCtrl());
  SetSize(cell);
  m_pPopup = new CComboListPopup(this, this, false);
  UseAltPopupWindow();  // a child-free popup that leaves the focus in the combo
  SetPopupControl(m_pPopup);
  SetPopupMaxHeight(m_nDropLines * m_nLineHeight + 2);
  // Any text is shown, even one that is no option.
  ShowValue();
  // The field's own word that it holds the text whole, whatever the
  // check above thought of it.
  if (IsTextField() && GetTextCtrl()->GetValue().utf8_string() != m_strInitText) {
    DeclineEdit(grid, m_strInitText);
    return;
  }
  m_bCreated = true;
  if (IsTextField()) {
    m_pFieldGuard = std::make_unique<CEditorFieldGuard>(grid, GetTextCtrl());
    // The combo hands every key of its field to its list while the list
    // is shown (the key, and then the character the toolkit makes of a
    // key nobody took); the field's own keys (the caret's, the
    // selection's, a blank) stay with the field.
    for (const wxEventTypeTag<wxKeyEvent>& type : {wxEVT_KEY_DOWN, wxEVT_CHAR}) {
      if (!GetTextCtrl()->Unbind(type, &CInPlaceList::OnTextKey, static_cast<wxComboCtrlBase*>(this)))
        wxLogDebug("grid: the combo's field keys could not be kept from its list");
      GetTextCtrl()->Bind(type, &CInPlaceList::OnFieldKey, this);
    }
  }
  m_pSecondPress = std::make_unique<CSecondPressGuard>(this);
  Bind(wxEVT_CHAR_HOOK, &CInPlaceList::OnCharHook, this);
  Bind(wxEVT_KILL_FOCUS, &CInPlaceList::OnKillFocus, this);
  Bind(wxEVT_COMBOBOX_CLOSEUP, &CInPlaceList::OnCloseUp, this);
  if (GetTextCtrl()) GetTextCtrl()->Bind(wxEVT_KILL_FOCUS, &CInPlaceList::OnKillFocus, this);
  if (IsTextField()) GroupOnItsOwn(GetPopupWindow());
  SetFocus();
  Popup();
  if (!IsTextField()) return;
  wxTextEntry& field = *GetTextCtrl();
  GetTextCtrl()->SetFocus();
  const GridFirstChar first = ClassifyFirstChar(request.ch, request.startKind);
  if (first.selectAll)
    field.SelectAll();
  else
    field.SetInsertionPointEnd();
  if (first.typeIt) m_pFieldGuard->Type(request.ch);
}

// A selection-only combo keeps a copy for the toolkit only where a toolkit
// text holds it whole; its field is drawn from Value() either way, so a
// long value costs what its shown start costs.
void CInPlaceList::ShowValue() {
  if (IsTextField()) {
    // A field given only the start of the value takes no typing: what it
    // holds would be reported as typed, the rest of the value dropped.
    const bool holds = TextFieldHolds(Value());
    GetTextCtrl()->SetEditable(holds);
    ChangeValue(wxString::FromUTF8(holds ? Value() : GridShownLineWithin(Value(), kFieldMostBytes)));
    m_strFieldGiven = GetTextCtrl()->GetValue();
    if (m_pFieldGuard) m_pFieldGuard->Rebase();
  } else {
    ChangeValue(TextFieldHolds(Value()) ? wxString::FromUTF8(Value()) : wxString());
    Refresh();
  }
  if (m_pPopup && m_pPopup->GetHandle()) m_pPopup->SetSelection(GetValueItem());
}

bool CInPlaceList::FieldChanged(std::string* typed) const {
  if (!IsTextField() || !GetTextCtrl()) return false;
  const wxString field = GetTextCtrl()->GetValue();
  if (field == m_strFieldGiven) return false;
  *typed = field.utf8_string();
  return true;
}

// Escape: the cell's text as it came, whatever was chosen or typed.
const std::string& CInPlaceList::Result(std::string* typed) const {
  if (m_nExitChar == VK_ESCAPE) return m_strInitText;
  return FieldChanged(typed) ? *typed : Value();
}

// The option chosen last while it is still the value (options may repeat),
// else the first option that is the value.
int CInPlaceList::GetValueItem() const {
  std::string typed;
  const bool changed = FieldChanged(&typed);
  if (!changed && m_nChosen >= 0) return m_nChosen;
  const std::string& value = changed ? typed : m_strInitText;
  const auto it = std::find(m_Options.begin(), m_Options.end(), value);
  return it == m_Options.end() ? wxNOT_FOUND : static_cast<int>(it - m_Options.begin());
}

int CInPlaceList::CalcDropWidth() {
  CWxMeasureDC dc;
  if (const LOGFONT* font = m_Grid.GetDefaultCell(false, false)->GetFont()) dc.SelectFont(*font);
  return ::CalcDropWidth(dc, m_Options, m_Grid.Platform().SysMetric(SM_CXVSCROLL));
}

void CInPlaceList::OnListClosing() {
  if (IsTextField() || m_bHoldsKeys) return;
  m_bHoldsKeys = true;
  SetCanFocus(true);
}

// After the list's own handling of the click: the choice ends the edit.
void CInPlaceList::OnItemClicked(int index) {
  CallAfter([this, index] { Choose(index); });
}

void CInPlaceList::SendChar(unsigned ch) {
  if (!m_bDone && IsTextField()) m_pFieldGuard->Type(ch);
}

void CInPlaceList::Choose(int index) {
  if (m_bDone || index < 0 || index >= static_cast<int>(m_Options.size())) return;
  m_nChosen = index;
  ShowValue();
  EndByKey(0, 0);
}

// The keys that walk the options choose as they walk (opening the list
// when it is closed): the option shown highlighted is the value.
void CInPlaceList::Step(int delta) {
  const int at = m_pPopup->StepSelection(delta);
  if (at == wxNOT_FOUND) return;
  m_nChosen = at;
  ShowValue();
}

void CInPlaceList::ChooseItem(int index) {
  if (index < 0 || index >= static_cast<int>(m_Options.size())) return;
  m_pPopup->SelectItem(index);
  m_nChosen = index;
  ShowValue();
}

// The next option after the one shown whose first character is ch, any
// case, going round; -1 when none is.
int CInPlaceList::NextStartingWith(unsigned ch) const {
  const int count = static_cast<int>(m_Options.size());
  char typed[8] = {};
  const std::string wanted = FoldedFirstChar(std::string(typed, g_unichar_to_utf8(ch, typed)));
  if (wanted.empty()) return -1;
  const int from = GetValueItem();
  for (int i = 1; i <= count; ++i) {
    const int at = (from + i + count) % count;
    if (FoldedFirstChar(m_Options[static_cast<size_t>(at)]) == wanted) return at;
  }
  return -1;
}

// Taken before a dialog around the grid sees them: Escape, Return and Tab
// end the edit. Up, Down and the page keys walk the options; in a list
// without a text field Home and End go to the first and the last, and a
// typed character to the next option that starts with it. Other keys of
// a text field are the field's own.
void CInPlaceList::OnCharHook(wxKeyEvent& event) {
  if (IsSystemKey(event)) return;
  const unsigned key = EditorEndingKey(event, false);
  if (key) {
    EndByKey(key, GridKeyMods(event));
    return;
  }
  const int page = std::max(1, m_nDropLines - 1);
  switch (GridKeyMods(event) & MK_CONTROL ? 0 : GridVirtualKey(event.GetKeyCode())) {
    case VK_UP: Step(-1); return;
    case VK_DOWN: Step(1); return;
    case VK_PRIOR: Step(-page); return;
    case VK_NEXT: Step(page); return;
    case VK_HOME:
    case VK_END:
      if (IsTextField()) break;
      ChooseItem(GridVirtualKey(event.GetKeyCode()) == VK_HOME ? 0 : static_cast<int>(m_Options.size()) - 1);
      return;
    default: break;
  }
  const unsigned ch = GridTypedChar(event);
  if (!IsTextField() && ch > ' ') {
    ChooseItem(NextStartingWith(ch));
    return;
  }
  event.Skip();
}

void CInPlaceList::OnFieldKey(wxKeyEvent& event) {
  if (IsPopupShown()) {
    event.Skip();
    return;
  }
  OnTextKey(event);
}

void CInPlaceList::OnCloseUp(wxCommandEvent& event) {
  event.Skip();
  ScheduleFocusCheck();
}

void CInPlaceList::OnKillFocus(wxFocusEvent& event) {
  event.Skip();
  ScheduleFocusCheck();
}

// Ends the edit when the keyboard has gone elsewhere than the combo, its
// text field and its list: an editor is open only while it holds it.
void CInPlaceList::ScheduleFocusCheck() {
  if (m_bDone) return;
  CallAfter([this] {
    if (!m_bDone && !ComboHoldsKeyboard(*this)) EndEdit();
  });
}

void CInPlaceList::EndByKey(unsigned key, unsigned mods) {
  if (m_bDone) return;
  // The line shown highlighted in a dropped list without a text field is
  // what Return and Tab take, wherever the pointer put it.
  if (!IsTextField() && IsPopupShown() && (key == VK_RETURN || key == VK_TAB)) {
    const int at = m_pPopup->GetSelection();
    if (at != wxNOT_FOUND && at != GetValueItem()) m_nChosen = at;
  }
  m_nExitChar = key;
  if (IsPopupShown()) Dismiss();
  if (GetParent()) GetParent()->SetFocus();
  Report(mods);
}

void CInPlaceList::EndEdit() { Report(0); }

void CInPlaceList::CancelEdit() {
  if (m_bDone) return;
  m_nExitChar = VK_ESCAPE;
  Report(0);
}

void CInPlaceList::Report(unsigned mods) {
  if (m_bDone) return;
  m_bDone = true;
  if (m_pFieldGuard) m_pFieldGuard->Settle();
  if (IsPopupShown()) Dismiss();
  std::string typed;
  ReportEditEnd(m_Grid, this, m_nEditRow, m_nEditCol, Result(&typed), m_nExitChar, mods);
}

void CInPlaceList::EndWithoutReport() {
  m_bDone = true;
  if (IsPopupShown()) Dismiss();
  Hide();
}

void RegisterInPlaceList() {
  static const bool once = (RegisterWxEditor<CInPlaceList>(GRID_EDITOR_LIST), true);
  (void)once;
}
