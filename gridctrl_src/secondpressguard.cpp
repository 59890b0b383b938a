#include "secondpressguard.h"

#include <gtk/gtk.h>

#include <cstdlib>

CSecondPressGuard::CSecondPressGuard(wxWindow* editor) : m_pEditor(editor) {
  GdkEvent* current = gtk_get_current_event();
  if (!current) return;
  guint button = 0;
  double x = 0, y = 0;
  if (gdk_event_get_event_type(current) == GDK_BUTTON_RELEASE && gdk_event_get_button(current, &button) &&
      button == 1 && gdk_event_get_root_coords(current, &x, &y)) {
    m_nState = kWatching;
    m_nTime = gdk_event_get_time(current);
    m_ptAt = wxPoint(static_cast<int>(x), static_cast<int>(y));
    if (GtkSettings* settings = gtk_settings_get_default())
      g_object_get(settings, "gtk-double-click-time", &m_nMostMs, "gtk-double-click-distance", &m_nMostDistance,
                   nullptr);
    wxEvtHandler::AddFilter(this);
  }
  gdk_event_free(current);
}

CSecondPressGuard::~CSecondPressGuard() {
  if (m_nState != kIdle) wxEvtHandler::RemoveFilter(this);
}

// The editor, a window in it, or a window it dropped (owned by it).
bool CSecondPressGuard::OnEditor(const wxEvent& event) const {
  for (auto* w = dynamic_cast<wxWindow*>(event.GetEventObject()); w; w = w->GetParent())
    if (w == m_pEditor) return true;
  return false;
}

// Every event the press brings about on the editor is taken, whichever
// window of it the toolkit gives the press to (a dropped list that holds
// the pointer turns a press outside it into a loss of focus).
int CSecondPressGuard::FilterEvent(wxEvent& event) {
  if (m_nState != kWatching && m_nState != kTaking) return Event_Skip;
  if (!OnEditor(event)) return Event_Skip;
  GdkEvent* current = gtk_get_current_event();
  if (!current) return Event_Skip;
  const bool take = Takes(current);
  gdk_event_free(current);
  return take ? Event_Processed : Event_Skip;
}

bool CSecondPressGuard::Takes(GdkEvent* cause) {
  const GdkEventType type = gdk_event_get_event_type(cause);
  const uint32_t time = gdk_event_get_time(cause);
  guint button = 0;
  gdk_event_get_button(cause, &button);
  const bool press = type == GDK_BUTTON_PRESS || type == GDK_2BUTTON_PRESS;
  const bool late = time != GDK_CURRENT_TIME && static_cast<int32_t>(time - m_nTime) > m_nMostMs;
  if (m_nState == kWatching) {
    if (late) {
      m_nState = kDone;  // too late to make a double click
      return false;
    }
    if (!press) return false;  // the opening click's own release, a key, a move
    double x = 0, y = 0;
    gdk_event_get_root_coords(cause, &x, &y);
    const bool second = button == 1 && std::abs(static_cast<int>(x) - m_ptAt.x) <= m_nMostDistance &&
                        std::abs(static_cast<int>(y) - m_ptAt.y) <= m_nMostDistance;
    m_nState = second ? kTaking : kDone;
    m_nPressTime = time;
    return second;
  }
  // The second press, and the release that follows it; another press or
  // release ends the watch.
  if (press) {
    if (time == m_nPressTime) return true;
    m_nState = kDone;
    return false;
  }
  if (type != GDK_BUTTON_RELEASE) return false;
  if (!m_bReleased || time == m_nReleaseTime) {
    m_bReleased = true;
    m_nReleaseTime = time;
    return true;
  }
  m_nState = kDone;
  return false;
}
