#include "inplacelist.h"

#include <wx/dc.h>
#include <wx/settings.h>
#include <wx/vlbox.h>

#include <algorithm>

#include "inplaceedit.h"
#include "wxgriddc.h"

// The dropped list: one line per option, as high as the cell.
class CListPopup : public wxVListBox, public wxComboPopup {
 public:
  explicit CListPopup(CInPlaceList* owner) : m_owner(owner) {}
  bool Create(wxWindow* parent) override {
    if (!wxVListBox::Create(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_SIMPLE)) return false;
    SetItemCount(m_owner->GetOptions().size());
    Bind(wxEVT_LEFT_UP, &CListPopup::OnClick, this);
    Bind(wxEVT_MOTION, &CListPopup::OnMotion, this);
    return true;
  }
  wxWindow* GetControl() override { return this; }
  // The value is the combo's text; the list only shows where it is.
  void SetStringValue(const wxString& value) override { SetSelection(IndexOf(value)); }
  wxString GetStringValue() const override { return m_owner->GetValue(); }
  wxSize GetAdjustedSize(int minWidth, int, int) override {
    return wxSize(std::max(minWidth, m_owner->CalcDropWidth()), m_owner->GetDropLines() * m_owner->GetLineHeight() + 2);
  }
  int IndexOf(const wxString& value) const {
    const auto& options = m_owner->GetOptions();
    auto it = std::find(options.begin(), options.end(), value.utf8_string());
    return it == options.end() ? wxNOT_FOUND : static_cast<int>(it - options.begin());
  }

 protected:
  void OnDrawItem(wxDC& dc, const wxRect& rect, size_t n) const override {
    dc.SetFont(m_owner->GetFont());
    dc.SetTextForeground(IsSelected(n) ? wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT)
                                       : wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT));
    const wxString text = wxString::FromUTF8(m_owner->GetOptions()[n]);
    dc.DrawText(text, rect.x + 2, rect.y + (rect.height - dc.GetCharHeight()) / 2);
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
    // After the popup's own handling: the choice ends the edit.
    m_owner->CallAfter([owner = m_owner, n] { owner->Choose(n); });
  }
  CInPlaceList* m_owner;
};

CInPlaceList::CInPlaceList(CGridCore& grid, wxWindow* parent, const GridEditorRequest& request)
    : m_grid(grid),
      m_dwStyle(request.style),
      m_options(request.options),
      m_nLineHeight(request.rect.Height() + 1),
      m_strInitText(request.text),
      m_nEditRow(request.row),
      m_nEditCol(request.col) {
  const wxRect cell(request.rect.left, request.rect.top, request.rect.Width() + 1, request.rect.Height() + 1);
  const long style = IsDropListStyle(m_dwStyle) ? wxCB_READONLY : 0;
  if (!Create(parent, static_cast<wxWindowID>(request.id), wxString::FromUTF8(m_strInitText), cell.GetPosition(),
              cell.GetSize(), style | wxBORDER_SIMPLE))
    return;
  m_bCreated = true;
  if (const LOGFONT* font = grid.GetDefaultCell(false, false)->GetFont()) SetFont(ToWxFont(*font));
  if (GetTextCtrl()) FitEditorToRow(GetTextCtrl());
  SetSize(cell);
  m_popup = new CListPopup(this);
  UseAltPopupWindow();  // a child-free popup that leaves the focus in the combo
  SetPopupControl(m_popup);
  SetPopupMaxHeight(m_nDropLines * m_nLineHeight + 2);
  // Any text is shown, even one that is no option.
  SetValue(wxString::FromUTF8(m_strInitText));
  Bind(wxEVT_CHAR_HOOK, &CInPlaceList::OnCharHook, this);
  Bind(wxEVT_KILL_FOCUS, &CInPlaceList::OnKillFocus, this);
  if (GetTextCtrl()) GetTextCtrl()->Bind(wxEVT_KILL_FOCUS, &CInPlaceList::OnKillFocus, this);
  SetFocus();
  Popup();
  if (!IsTextField()) return;
  wxTextEntry& field = *GetTextCtrl();
  GetTextCtrl()->SetFocus();
  const GridFirstChar first = ClassifyFirstChar(request.ch, request.startKind, true);
  if (first.selectAll)
    field.SelectAll();
  else
    field.SetInsertionPointEnd();
  if (first.typeIt) TypeIntoField(field, request.ch);
}

int CInPlaceList::CalcDropWidth() {
  CWxMeasureDC dc;
  if (const LOGFONT* font = m_grid.GetDefaultCell(false, false)->GetFont()) dc.SelectFont(*font);
  return ::CalcDropWidth(dc, m_options, m_grid.Platform().SysMetric(SM_CXVSCROLL));
}

void CInPlaceList::SendChar(unsigned ch) {
  if (!m_bDone && IsTextField()) TypeIntoField(*GetTextCtrl(), ch);
}

void CInPlaceList::Choose(int index) {
  if (m_bDone || index < 0 || index >= static_cast<int>(m_options.size())) return;
  SetValue(wxString::FromUTF8(m_options[index]));
  EndByKey(0, 0);
}

// Up and Down walk the options (opening the list when it is closed).
void CInPlaceList::Step(int delta) {
  if (m_options.empty()) return;
  if (!IsPopupShown()) Popup();
  int at = m_popup->GetSelection();
  at = at == wxNOT_FOUND ? (delta > 0 ? 0 : static_cast<int>(m_options.size()) - 1)
                         : std::max(0, std::min(at + delta, static_cast<int>(m_options.size()) - 1));
  m_popup->SetSelection(at);
  SetValue(wxString::FromUTF8(m_options[at]));
}

// Taken before a dialog around the grid sees them: Escape, Return and Tab
// end the edit and nothing else.
void CInPlaceList::OnCharHook(wxKeyEvent& event) {
  if (event.AltDown()) return;
  const unsigned key = EditorEndingKey(event, false);
  if (key == VK_ESCAPE) SetValue(wxString::FromUTF8(m_strInitText));
  if (key) {
    EndByKey(key, GridKeyMods(event));
    return;
  }
  const unsigned vk = GridVirtualKey(event.GetKeyCode());
  if (vk == VK_UP || vk == VK_DOWN) {
    Step(vk == VK_DOWN ? 1 : -1);
    return;
  }
  event.Skip();
}

void CInPlaceList::OnKillFocus(wxFocusEvent& event) {
  event.Skip();
  ScheduleFocusCheck();
}

// Ends the edit when the focus has gone elsewhere than the combo, its
// text field and its list.
void CInPlaceList::ScheduleFocusCheck() {
  if (m_bDone) return;
  CallAfter([this] {
    if (m_bDone) return;
    for (wxWindow* w = wxWindow::FindFocus(); w; w = w->GetParent())
      if (w == this || w == m_popup) return;
    if (IsPopupShown()) return;
    EndEdit();
  });
}

void CInPlaceList::EndByKey(unsigned key, unsigned mods) {
  if (m_bDone) return;
  m_nExitChar = key;
  if (IsPopupShown()) Dismiss();
  if (GetParent()) GetParent()->SetFocus();
  Report(mods);
}

void CInPlaceList::EndEdit() { Report(0); }

void CInPlaceList::Report(unsigned mods) {
  if (m_bDone) return;
  m_bDone = true;
  if (IsPopupShown()) Dismiss();
  ReportEditEnd(m_grid, this, m_nEditRow, m_nEditCol, GetValue().utf8_string(), m_nExitChar, mods);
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
