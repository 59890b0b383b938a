#include "checkcombobox.h"

#include <wx/dc.h>
#include <wx/renderer.h>
#include <wx/settings.h>
#include <wx/vlbox.h>

#include <algorithm>

#include "checkcombotext.h"
#include "gridcellcheckcombo.h"
#include "wxgriddc.h"

// The dropped list: a box and a text per item. It hit-tests its own lines,
// so a click below the last item finds none.
class CCheckListPopup : public wxVListBox, public wxComboPopup {
 public:
  explicit CCheckListPopup(CCheckComboBox* owner) : m_owner(owner) {}
  bool Create(wxWindow* parent) override {
    if (!wxVListBox::Create(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_SIMPLE)) return false;
    SetItemCount(m_owner->GetCount());
    Bind(wxEVT_LEFT_DOWN, &CCheckListPopup::OnClick, this);
    Bind(wxEVT_LEFT_DCLICK, &CCheckListPopup::OnClick, this);
    Bind(wxEVT_LEFT_UP, [](wxMouseEvent&) {});  // a click leaves the list open
    Bind(wxEVT_MOTION, &CCheckListPopup::OnMotion, this);
    return true;
  }
  wxWindow* GetControl() override { return this; }
  // The value is the ticks, not a line of the list.
  void SetStringValue(const wxString&) override {}
  wxString GetStringValue() const override { return m_owner->GetValue(); }
  wxSize GetAdjustedSize(int minWidth, int, int) override {
    return wxSize(std::max(minWidth, m_owner->CalcDropWidth()),
                  m_owner->GetDropLines() * m_owner->GetLineHeight() + 2);
  }

 protected:
  void OnDrawItem(wxDC& dc, const wxRect& rect, size_t n) const override {
    const int side = std::min(wxRendererNative::Get().GetCheckBoxSize(m_owner).x, rect.height);
    const wxRect box(rect.x + 2, rect.y + (rect.height - side) / 2, side, side);
    wxRendererNative::Get().DrawCheckBox(const_cast<CCheckListPopup*>(this), dc, box,
                                         m_owner->GetCheck(static_cast<int>(n)) > 0 ? int(wxCONTROL_CHECKED) : 0);
    dc.SetFont(m_owner->GetFont());
    dc.SetTextForeground(IsSelected(n) ? wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT)
                                       : wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT));
    const wxString text = wxString::FromUTF8(m_owner->GetItems()[n]);
    dc.DrawText(text, rect.x + m_owner->GetBoxWidth(), rect.y + (rect.height - dc.GetCharHeight()) / 2);
  }
  wxCoord OnMeasureItem(size_t) const override { return m_owner->GetLineHeight(); }

 private:
  void OnMotion(wxMouseEvent& event) {
    const int n = VirtualHitTest(event.GetPosition().y);
    if (n != wxNOT_FOUND) SetSelection(n);
  }
  void OnClick(wxMouseEvent& event) {
    const int n = VirtualHitTest(event.GetPosition().y);
    if (n == wxNOT_FOUND) return;
    SetSelection(n);
    m_owner->Toggle(n);
  }
  CCheckComboBox* m_owner;
};

bool CCheckComboBox::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style) {
  if (!wxComboCtrl::Create(parent, id, wxEmptyString, pos, size, style | wxCB_READONLY)) return false;
  if (m_nLineHeight <= 0) m_nLineHeight = GetCharHeight() + 2;
  m_popup = new CCheckListPopup(this);
  UseAltPopupWindow();  // the focus stays in the combo, which takes the keys
  SetPopupControl(m_popup);
  Bind(wxEVT_CHAR_HOOK, &CCheckComboBox::OnCharHook, this);
  return true;
}

int CCheckComboBox::AddString(const std::string& text) {
  m_items.push_back(text);
  m_ticks.push_back(false);
  if (m_popup && m_popup->GetHandle()) m_popup->SetItemCount(m_items.size());
  return GetCount() - 1;
}

int CCheckComboBox::GetCheck(int index) const {
  if (index < 0 || index >= GetCount()) return -1;
  return m_ticks[index] ? 1 : 0;
}

int CCheckComboBox::SetCheck(int index, bool check) {
  if (index < 0 || index >= GetCount()) return -1;
  m_ticks[index] = check;
  UpdateDisplay();
  if (m_popup && m_popup->GetHandle()) m_popup->RefreshRow(index);
  return 0;
}

void CCheckComboBox::CheckAll(bool check) {
  for (int i = 0; i < GetCount(); ++i) SetCheck(i, check);
}

std::string CCheckComboBox::GetText() const { return JoinChecked(m_items, m_ticks); }

wxString CCheckComboBox::DisplayText() const { return wxString::FromUTF8(GetText()); }

void CCheckComboBox::UpdateDisplay() {
  if (GetHandle()) SetValue(DisplayText());
}

void CCheckComboBox::Toggle(int index) {
  if (index < 0 || index >= GetCount()) return;
  m_ticks[index] = !m_ticks[index];
  OnTicksChanged();
  UpdateDisplay();
  if (m_popup && m_popup->GetHandle()) m_popup->RefreshRow(index);
  wxCommandEvent event(wxEVT_COMBOBOX, GetId());
  event.SetEventObject(this);
  event.SetInt(index);
  ProcessWindowEvent(event);
}

int CCheckComboBox::GetBoxWidth() const { return wxRendererNative::Get().GetCheckBoxSize(const_cast<CCheckComboBox*>(this)).x + 6; }

int CCheckComboBox::CalcDropWidth() {
  CWxMeasureDC dc;
  dc.SelectFont(FromWxFont(GetFont()));
  return CalcCheckDropWidth(dc, m_items, wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, this), GetBoxWidth());
}

void CCheckComboBox::MoveSelection(int delta) {
  if (m_items.empty()) return;
  if (!IsPopupShown()) Popup();
  int at = m_popup->GetSelection();
  at = at == wxNOT_FOUND ? (delta > 0 ? 0 : GetCount() - 1) : std::max(0, std::min(at + delta, GetCount() - 1));
  m_popup->SetSelection(at);
}

// Space ticks the item under the list's selection; Up and Down move it.
void CCheckComboBox::OnCharHook(wxKeyEvent& event) {
  if (HandleKey(event)) return;
  const int code = event.GetKeyCode();
  if (code == WXK_SPACE && IsPopupShown()) {
    const int at = m_popup->GetSelection();
    if (at != wxNOT_FOUND) Toggle(at);
    return;
  }
  if ((code == WXK_UP || code == WXK_DOWN) && !event.HasAnyModifiers()) {
    MoveSelection(code == WXK_DOWN ? 1 : -1);
    return;
  }
  event.Skip();
}
