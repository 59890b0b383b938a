/*
 * Items and their ticks live in two parallel vectors that AddString keeps the same length, and
 * every tick change goes through UpdateDisplay to rebuild the joined field text. The dropped
 * CComboListPopup reads items and ticks back through the owner interface and calls Toggle on a
 * click. A char hook sends Space and the arrows to the list.
 */
#include "checkcombobox.h"

#include <wx/renderer.h>
#include <wx/settings.h>

#include "checkcombotext.h"
#include "gridcellcheckcombo.h"
#include "inplaceedit.h"
#include "wxgriddc.h"

bool CCheckComboBox::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style) {
  // wxCB_READONLY is forced so the combo has no text field; the popup paints the field itself from
  // GetFieldText.
  if (!wxComboCtrl::Create(parent, id, wxEmptyString, pos, size, style | wxCB_READONLY)) return false;
  // A line height a subclass set before Create is kept; otherwise it is the font's character
  // height plus two pixels.
  if (m_nLineHeight <= 0) m_nLineHeight = GetCharHeight() + 2;
  m_pPopup = new CComboListPopup(this, this, true);
  UseAltPopupWindow();  // the focus stays in the combo, which takes the keys
  SetPopupControl(m_pPopup);
  Bind(wxEVT_CHAR_HOOK, &CCheckComboBox::OnCharHook, this);
  return true;
}

int CCheckComboBox::AddString(const std::string& text) {
  m_arItems.push_back(text);
  m_arTicks.push_back(false);
  // The popup's line count is updated only once its window exists.
  if (m_pPopup && m_pPopup->GetHandle()) m_pPopup->SetItemCount(m_arItems.size());
  return GetCount() - 1;
}

int CCheckComboBox::GetCheck(int index) const {
  if (index < 0 || index >= GetCount()) return -1;
  return m_arTicks[index] ? 1 : 0;
}

int CCheckComboBox::SetCheck(int index, bool check) {
  if (index < 0 || index >= GetCount()) return -1;
  m_arTicks[index] = check;
  // Unlike Toggle, this sends no event and skips OnTicksChanged.
  UpdateDisplay();
  if (m_pPopup && m_pPopup->GetHandle()) m_pPopup->RefreshRow(index);
  return 0;
}

void CCheckComboBox::CheckAll(bool check) {
  for (int i = 0; i < GetCount(); ++i) SetCheck(i, check);
}

std::string CCheckComboBox::GetText() const { return JoinChecked(m_arItems, m_arTicks); }

void CCheckComboBox::UpdateDisplay() {
  m_strJoined = GetText();
  if (!GetHandle()) return;
  const std::string& shown = GetFieldText();
  // A text that a toolkit field cannot hold whole leaves the value empty; the field is still drawn
  // from m_strJoined.
  SetValue(TextFieldHolds(shown) ? wxString::FromUTF8(shown) : wxString());
  Refresh();
}

void CCheckComboBox::OnListClosing() {
  // Runs once: after it, SetCanFocus always lets the control take the keyboard.
  if (m_bHoldsKeys) return;
  m_bHoldsKeys = true;
  SetCanFocus(true);
}

void CCheckComboBox::Toggle(int index) {
  if (index < 0 || index >= GetCount()) return;
  m_arTicks[index] = !m_arTicks[index];
  // The subclass sees the new tick before the shown text is rebuilt.
  OnTicksChanged();
  UpdateDisplay();
  if (m_pPopup && m_pPopup->GetHandle()) m_pPopup->RefreshRow(index);
  wxCommandEvent event(wxEVT_COMBOBOX, GetId());
  event.SetEventObject(this);
  event.SetInt(index);
  ProcessWindowEvent(event);
}

// The native check box's width plus six pixels; the renderer takes a non-const window.
int CCheckComboBox::GetBoxWidth() const { return wxRendererNative::Get().GetCheckBoxSize(const_cast<CCheckComboBox*>(this)).x + 6; }

int CCheckComboBox::CalcDropWidth() {
  CWxMeasureDC dc;
  dc.SelectFont(FromWxFont(GetFont()));
  return CalcCheckDropWidth(dc, m_arItems, wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, this), GetBoxWidth());
}

// Space ticks the item under the list's selection; Up and Down move it.
void CCheckComboBox::OnCharHook(wxKeyEvent& event) {
  // A subclass gets the key first.
  if (HandleKey(event)) return;
  const int code = event.GetKeyCode();
  // Space ticks only while the list is dropped; otherwise it falls through and is skipped on.
  if (code == WXK_SPACE && IsPopupShown()) {
    const int at = m_pPopup->GetSelection();
    if (at != wxNOT_FOUND) Toggle(at);
    return;
  }
  if ((code == WXK_UP || code == WXK_DOWN) && !event.HasAnyModifiers()) {
    // StepSelection drops a closed list; arrows with modifiers are skipped on.
    m_pPopup->StepSelection(code == WXK_DOWN ? 1 : -1);
    return;
  }
  event.Skip();
}
