#include "combolistpopup.h"

#include <gtk/gtk.h>

#include <wx/dc.h>
#include <wx/renderer.h>
#include <wx/settings.h>

#include <algorithm>

#include "gridline.h"
#include "wxgriddc.h"

namespace {

// The press now being handled if it is one of the first button outside
// window (on the screen); a copy, or null.
GdkEvent* PressOutside(wxWindow* window) {
  GdkEvent* current = gtk_get_current_event();
  if (!current) return nullptr;
  double x = 0, y = 0;
  guint button = 0;
  const bool outside = gdk_event_get_event_type(current) == GDK_BUTTON_PRESS &&
                       gdk_event_get_button(current, &button) && button == 1 &&
                       gdk_event_get_root_coords(current, &x, &y) &&
                       !window->GetScreenRect().Contains(static_cast<int>(x), static_cast<int>(y));
  if (outside) return current;
  gdk_event_free(current);
  return nullptr;
}

// Hands press to the window of this program under the pointer, unless it
// is the combo or none of ours is there. The toolkit reported it to the
// list, whose grab held the pointer; the release that follows comes to
// the window under the pointer as usual. It is given to that window's
// widget straight (and on to the widgets around it while none takes it):
// the toolkit's own dispatch may still route it by the grab that has gone.
void PassPressOn(GdkEvent* press, wxWindow* combo) {
  GdkDevice* device = gdk_event_get_device(press);
  if (!device) return;
  int x = 0, y = 0;
  GdkWindow* under = gdk_device_get_window_at_position(device, &x, &y);
  if (!under) return;
  gpointer data = nullptr;
  gdk_window_get_user_data(under, &data);
  auto* widget = static_cast<GtkWidget*>(data);
  auto* own = static_cast<GtkWidget*>(combo->GetHandle());
  if (!widget || !GTK_IS_WIDGET(widget) || !own || widget == own || gtk_widget_is_ancestor(widget, own)) return;
  GdkEvent* copy = gdk_event_copy(press);
  g_object_unref(copy->button.window);
  copy->button.window = GDK_WINDOW(g_object_ref(under));
  copy->button.x = x;
  copy->button.y = y;
  gtk_propagate_event(widget, copy);
  gdk_event_free(copy);
}

}  // namespace

CComboListPopup::~CComboListPopup() {
  if (m_pPress) gdk_event_free(m_pPress);
}

bool CComboListPopup::Create(wxWindow* parent) {
  if (!wxVListBox::Create(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_SIMPLE)) return false;
  SetItemCount(m_pOwner->GetListItems().size());
  Bind(wxEVT_MOTION, &CComboListPopup::OnMotion, this);
  m_pCombo->Bind(wxEVT_COMBOBOX_CLOSEUP, &CComboListPopup::OnClosed, this);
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
  int at = GetSelection();
  at = at == wxNOT_FOUND ? (delta > 0 ? 0 : count - 1) : std::max(0, std::min(at + delta, count - 1));
  SelectItem(at);
  return at;
}

void CComboListPopup::SelectItem(int index) {
  if (!m_pCombo->IsPopupShown()) m_pCombo->Popup();
  SetSelection(index);
}

void CComboListPopup::OnDismiss() {
  if (m_pPress) gdk_event_free(m_pPress);
  m_pPress = PressOutside(GetParent() ? GetParent() : this);
}

// The combo has closed the list and given itself the keyboard: the press
// goes on now.
void CComboListPopup::OnClosed(wxCommandEvent& event) {
  event.Skip();
  GdkEvent* press = m_pPress;
  m_pPress = nullptr;
  if (!press) return;
  PassPressOn(press, m_pCombo);
  gdk_event_free(press);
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
