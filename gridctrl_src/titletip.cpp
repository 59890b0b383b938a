#include "titletip.h"

#include <wx/dcclient.h>
#include <wx/settings.h>

#include "gridctrl.h"
#include "wxgriddc.h"

wxBEGIN_EVENT_TABLE(CTitleTip, wxPopupWindow)
  EVT_PAINT(CTitleTip::OnPaint)
  EVT_MOUSE_EVENTS(CTitleTip::OnMouse)
wxEND_EVENT_TABLE()

CTitleTip::CTitleTip(CGridCtrl* parent)
    : wxPopupWindow(parent, wxBORDER_SIMPLE), m_pParent(parent) {
  const int ms = wxSystemSettings::GetMetric(wxSYS_DCLICK_MSEC);
  m_nDoubleClickMs = ms > 0 ? ms : 500;
  m_hasFocus = [] { return wxWindow::FindFocus() != nullptr; };
  SetBackgroundStyle(wxBG_STYLE_PAINT);
}

bool CTitleTip::ShowTip(const GridTitleTip& tip) {
  if (IsShown()) return true;
  const GridRect& r = tip.displayRect;
  if (r.right <= r.left || r.bottom <= r.top) return false;
  if (m_hasFocus && !m_hasFocus()) return false;
  m_text = " " + tip.text + " ";
  m_textColour = tip.textColour;
  m_backColour = tip.backColour;
  m_font = tip.font;
  m_bHasFont = tip.hasFont;
  const wxPoint at = m_pParent->ClientToScreen(wxPoint(r.left, r.top));
  const wxSize border = GetWindowBorderSize();
  SetSize(at.x, at.y, r.right - r.left + 1 + border.x, tip.titleRect.bottom - tip.titleRect.top + 1 + border.y);
  Show();
  Refresh();
  return true;
}

void CTitleTip::HideTip() {
  if (IsShown()) Hide();
}

void CTitleTip::OnPaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  const wxColour back = m_backColour == CLR_DEFAULT_MARKER ? wxSystemSettings::GetColour(wxSYS_COLOUR_INFOBK)
                                                           : ToWxColour(m_backColour);
  const wxColour text = m_textColour == CLR_DEFAULT_MARKER ? wxSystemSettings::GetColour(wxSYS_COLOUR_INFOTEXT)
                                                           : ToWxColour(m_textColour);
  dc.SetBackground(wxBrush(back));
  dc.Clear();
  dc.SetFont(m_bHasFont ? ToWxFont(m_font) : m_pParent->GetFont());
  dc.SetTextForeground(text);
  dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
  dc.DrawText(wxString::FromUTF8(m_text), 0, 0);
}

wxWindow* CTitleTip::TargetAt(const wxPoint& screen) {
  wxWindow* target = wxFindWindowAtPoint(screen);
  if (!target || target == this) target = m_pParent;
  return target;
}

// A press hides the tip first, so the window under the point is the one
// beneath it.
void CTitleTip::OnMouse(wxMouseEvent& event) {
  const wxEventType type = event.GetEventType();
  const wxPoint screen = ClientToScreen(event.GetPosition());
  wxEventType forward = type;
  if (type == wxEVT_LEFT_DOWN || type == wxEVT_LEFT_DCLICK) {
    const long now = event.GetTimestamp();
    const bool twice = m_nLastPress >= 0 && now - m_nLastPress >= 0 && now - m_nLastPress <= m_nDoubleClickMs;
    m_nLastPress = now;
    forward = twice ? wxEVT_LEFT_DCLICK : wxEVT_LEFT_DOWN;
  } else if (type == wxEVT_MOTION) {
    // The grid decides whether the pointer left the cell.
  } else if (type != wxEVT_RIGHT_DOWN && type != wxEVT_MIDDLE_DOWN && type != wxEVT_LEFT_UP &&
             type != wxEVT_RIGHT_UP && type != wxEVT_MIDDLE_UP) {
    return;
  }
  if (type != wxEVT_MOTION) {
    HideTip();
    m_pParent->TitleTipHidden();
  }
  wxWindow* target = TargetAt(screen);
  wxMouseEvent moved(event);
  moved.SetEventType(forward);
  moved.SetEventObject(target);
  moved.SetId(target->GetId());
  const wxPoint client = target->ScreenToClient(screen);
  moved.SetPosition(client);
  // At once, not queued: the release that X sends straight to the window
  // beneath must not overtake the press.
  target->GetEventHandler()->ProcessEvent(moved);
}
