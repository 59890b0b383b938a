#include "combolistpopup.h"

#include <wx/dc.h>
#include <wx/renderer.h>
#include <wx/settings.h>

#include <algorithm>

#include "gridline.h"
#include "wxgriddc.h"

bool CComboListPopup::Create(wxWindow* parent) {
  if (!wxVListBox::Create(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_SIMPLE)) return false;
  SetItemCount(m_pOwner->GetListItems().size());
  Bind(wxEVT_MOTION, &CComboListPopup::OnMotion, this);
  if (m_bChecks) {
    // Ticked on the press; the release leaves the list open.
    Bind(wxEVT_LEFT_DOWN, &CComboListPopup::OnClick, this);
    Bind(wxEVT_LEFT_DCLICK, &CComboListPopup::OnClick, this);
    Bind(wxEVT_LEFT_UP, [](wxMouseEvent&) {});
  } else {
    Bind(wxEVT_LEFT_UP, &CComboListPopup::OnClick, this);
  }
  return true;
}

void CComboListPopup::SetStringValue(const wxString&) {
  if (!m_bChecks) SetSelection(m_pOwner->GetValueItem());
}

// What the toolkit draws for the field, from the owner's text as shown:
// laid out whole within the bound, its start where the field begins.
void CComboListPopup::PaintComboControl(wxDC& dc, const wxRect& rect) {
  if (!m_pCombo->HasFlag(wxCB_READONLY)) {
    wxComboPopup::PaintComboControl(dc, rect);
    return;
  }
  m_pCombo->PrepareBackground(dc, rect, 0);
  std::string holder;
  const wxString shown = ToWxText(GridShownText(m_pOwner->GetFieldText(), &holder));
  dc.DrawText(shown, rect.x + m_pCombo->GetMargins().x, (rect.height - dc.GetCharHeight()) / 2 + rect.y);
}

int CComboListPopup::StepSelection(int delta) {
  const int count = static_cast<int>(m_pOwner->GetListItems().size());
  if (count == 0) return wxNOT_FOUND;
  if (!m_pCombo->IsPopupShown()) m_pCombo->Popup();
  int at = GetSelection();
  at = at == wxNOT_FOUND ? (delta > 0 ? 0 : count - 1) : std::max(0, std::min(at + delta, count - 1));
  SetSelection(at);
  return at;
}

wxSize CComboListPopup::GetAdjustedSize(int minWidth, int, int) {
  return wxSize(std::max(minWidth, m_pOwner->CalcDropWidth()), m_pOwner->GetDropLines() * m_pOwner->GetLineHeight() + 2);
}

void CComboListPopup::OnDrawItem(wxDC& dc, const wxRect& rect, size_t n) const {
  if (m_bChecks) {
    const int side = std::min(wxRendererNative::Get().GetCheckBoxSize(m_pCombo).x, rect.height);
    const wxRect box(rect.x + 2, rect.y + (rect.height - side) / 2, side, side);
    wxRendererNative::Get().DrawCheckBox(const_cast<CComboListPopup*>(this), dc, box,
                                         m_pOwner->IsItemChecked(static_cast<int>(n)) ? int(wxCONTROL_CHECKED) : 0);
  }
  dc.SetFont(m_pCombo->GetFont());
  dc.SetTextForeground(IsSelected(n) ? wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT)
                                     : wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT));
  std::string holder;
  const wxString text = ToWxText(GridShownText(m_pOwner->GetListItems()[n], &holder));
  dc.DrawText(text, rect.x + m_pOwner->GetItemTextIndent(), rect.y + (rect.height - dc.GetCharHeight()) / 2);
}

void CComboListPopup::OnMotion(wxMouseEvent& event) {
  const int n = VirtualHitTest(event.GetPosition().y);
  if (n != wxNOT_FOUND) SetSelection(n);
}

// The list hit-tests its own lines, so a click below the last item finds
// none.
void CComboListPopup::OnClick(wxMouseEvent& event) {
  const int n = VirtualHitTest(event.GetPosition().y);
  if (n == wxNOT_FOUND) return;
  if (m_bChecks) SetSelection(n);
  m_pOwner->OnItemClicked(n);
}
