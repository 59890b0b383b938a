#include "combolistpopup.h"

#include <gtk/gtk.h>

#include <wx/dc.h>
#include <wx/renderer.h>
#include <wx/settings.h>

#include <algorithm>

#include "gridline.h"
#include "inplaceedit.h"
#include "wxgriddc.h"

// Last: X's own names (None, Status ...) are macros.
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <gdk/gdkx.h>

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
// is the combo or none of ours is there; the window it went to (held for
// the caller), or null. The toolkit reported it to the list, whose grab
// held the pointer. It is given to that window's widget straight (and on
// to the widgets around it while none takes it): the toolkit's own
// dispatch may still route it by the grab that has gone.
GdkWindow* PassPressOn(GdkEvent* press, wxWindow* combo) {
  GdkDevice* device = gdk_event_get_device(press);
  if (!device) return nullptr;
  int x = 0, y = 0;
  GdkWindow* under = gdk_device_get_window_at_position(device, &x, &y);
  if (!under) return nullptr;
  gpointer data = nullptr;
  gdk_window_get_user_data(under, &data);
  auto* widget = static_cast<GtkWidget*>(data);
  auto* own = static_cast<GtkWidget*>(combo->GetHandle());
  if (!widget || !GTK_IS_WIDGET(widget) || !own || widget == own || gtk_widget_is_ancestor(widget, own))
    return nullptr;
  GdkEvent* copy = gdk_event_copy(press);
  g_object_unref(copy->button.window);
  copy->button.window = GDK_WINDOW(g_object_ref(under));
  copy->button.x = x;
  copy->button.y = y;
  gtk_propagate_event(widget, copy);
  gdk_event_free(copy);
  return GDK_WINDOW(g_object_ref(under));
}

// The release of a click whose press was handed on. When it came before
// the server had ended the list's grab (a tap, or any click the program
// handles late), the toolkit reads it as the grab's and drops it with the
// list gone: the window the press went to would be left pressed (a button
// drawn down, the grid with a press under way). Such a release is caught
// as it comes in and handed to that window. The end of the grab comes in
// as the pointer's move out of it (crossing events marked as an ungrab):
// a release after it, or one the server made after the requests already
// sent when the watch began, reaches its window as usual. One click at a
// time: the next press ends the watch.
class ReleaseHandOver {
 public:
  // target: the window the press went to, held until the watch ends.
  static void Await(GdkWindow* target, GdkEvent* press) { Instance().Start(target, press); }

 private:
  enum Seen { kOther, kPress, kRelease, kUngrab };

  static ReleaseHandOver& Instance() {
    static ReleaseHandOver one;
    return one;
  }

  void Start(GdkWindow* target, GdkEvent* press) {
    Stop();
    m_pTarget = target;
    m_pPress = gdk_event_copy(press);
    GdkDisplay* display = gdk_window_get_display(target);
    m_nSent = GDK_IS_X11_DISPLAY(display) ? NextRequest(GDK_DISPLAY_XDISPLAY(display)) : 0;
    gdk_window_add_filter(nullptr, &ReleaseHandOver::Filter, this);
  }

  void Stop() {
    if (!m_pPress) return;
    gdk_window_remove_filter(nullptr, &ReleaseHandOver::Filter, this);
    gdk_event_free(m_pPress);
    m_pPress = nullptr;
    g_object_unref(m_pTarget);
    m_pTarget = nullptr;
  }

  // What an event from the server is to the watch; for a release of the
  // first button, its time and where on the screen.
  static Seen Read(const XEvent* ev, Time* time, double* x, double* y) {
    if (ev->type == GenericEvent && ev->xcookie.data) {
      const int type = ev->xcookie.evtype;
      if (type == XI_Enter || type == XI_Leave)
        return static_cast<const XIEnterEvent*>(ev->xcookie.data)->mode == XINotifyUngrab ? kUngrab : kOther;
      if (type != XI_ButtonPress && type != XI_ButtonRelease) return kOther;
      const auto* d = static_cast<const XIDeviceEvent*>(ev->xcookie.data);
      if (type == XI_ButtonPress) return kPress;
      if (d->detail != 1) return kOther;
      *time = d->time, *x = d->root_x, *y = d->root_y;
      return kRelease;
    }
    switch (ev->type) {  // a server without XInput 2
      case EnterNotify:
      case LeaveNotify: return ev->xcrossing.mode == NotifyUngrab ? kUngrab : kOther;
      case ButtonPress: return kPress;
      case ButtonRelease:
        if (ev->xbutton.button != 1) return kOther;
        *time = ev->xbutton.time, *x = ev->xbutton.x_root, *y = ev->xbutton.y_root;
        return kRelease;
      default: return kOther;
    }
  }

  static GdkFilterReturn Filter(GdkXEvent* raw, GdkEvent*, gpointer data) {
    auto* self = static_cast<ReleaseHandOver*>(data);
    Time time = 0;
    double x = 0, y = 0;
    const auto* ev = static_cast<const XEvent*>(raw);
    const Seen seen = Read(ev, &time, &x, &y);
    if (seen == kOther) return GDK_FILTER_CONTINUE;
    const bool lost = seen == kRelease && static_cast<long>(ev->xany.serial - self->m_nSent) < 0;
    if (lost) {
      // Handed on once the toolkit is done with what it is reading now.
      g_idle_add_full(G_PRIORITY_HIGH, &ReleaseHandOver::Deliver,
                      self->ReleaseFor(static_cast<guint32>(time), x, y), nullptr);
    }
    self->Stop();
    return lost ? GDK_FILTER_REMOVE : GDK_FILTER_CONTINUE;
  }

  // The press made a release, at (x, y) on the screen, in the window it
  // went to.
  GdkEvent* ReleaseFor(guint32 time, double x, double y) const {
    GdkEvent* release = gdk_event_copy(m_pPress);
    g_object_unref(release->button.window);
    release->button.window = GDK_WINDOW(g_object_ref(m_pTarget));
    release->button.type = GDK_BUTTON_RELEASE;
    release->button.time = time;
    release->button.state = static_cast<GdkModifierType>(release->button.state | GDK_BUTTON1_MASK);
    int originX = 0, originY = 0;
    gdk_window_get_origin(m_pTarget, &originX, &originY);
    release->button.x = x - originX;
    release->button.y = y - originY;
    release->button.x_root = x;
    release->button.y_root = y;
    return release;
  }

  static gboolean Deliver(gpointer data) {
    auto* release = static_cast<GdkEvent*>(data);
    GdkWindow* window = release->button.window;
    gpointer widget = nullptr;
    if (window && !gdk_window_is_destroyed(window)) gdk_window_get_user_data(window, &widget);
    if (widget && GTK_IS_WIDGET(widget) && !gtk_widget_in_destruction(GTK_WIDGET(widget)))
      gtk_propagate_event(GTK_WIDGET(widget), release);
    gdk_event_free(release);
    return G_SOURCE_REMOVE;
  }

  GdkWindow* m_pTarget = nullptr;
  GdkEvent* m_pPress = nullptr;
  // The serial of the first request not yet sent when the watch began:
  // the list's grab had been given up before it.
  unsigned long m_nSent = 0;
};

}  // namespace

bool ComboHoldsKeyboard(wxComboCtrl& combo) {
  if (combo.IsPopupShown()) return true;
  wxWindow* list = combo.GetPopupControl() ? combo.GetPopupControl()->GetControl() : nullptr;
  return (HoldsFocus(&combo) || (list && HoldsFocus(list))) && IsWindowFocusIn(&combo);
}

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
  m_pOwner->OnListClosing();
  if (m_pPress) gdk_event_free(m_pPress);
  m_pPress = PressOutside(GetParent() ? GetParent() : this);
}

// The combo has closed the list and given itself the keyboard: the press
// goes on now, and its release after it.
void CComboListPopup::OnClosed(wxCommandEvent& event) {
  event.Skip();
  GdkEvent* press = m_pPress;
  m_pPress = nullptr;
  if (!press) return;
  if (GdkWindow* target = PassPressOn(press, m_pCombo)) ReleaseHandOver::Await(target, press);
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
