#include "titletip.h"

#include <wx/dcclient.h>
#include <wx/settings.h>

#include <algorithm>

#include "gridctrl.h"
#include "gridtiptracker.h"
#include "popupwindows.h"
#include "textlayout.h"
#include "wxgriddc.h"

namespace {

// How wide a window at `at` can be before it runs off the work area of
// the screen it opens on.
int RoomRightOf(const wxPoint& at, wxWindow* window) {
  const wxRect area = ScreenAreaAt(at, window);
  if (area.IsEmpty()) return kGridTextExtentLimit;
  return std::max(1, area.GetRight() + 1 - at.x);
}

}  // namespace

wxBEGIN_EVENT_TABLE(CTitleTip, wxPopupWindow)
  EVT_PAINT(CTitleTip::OnPaint)
wxEND_EVENT_TABLE()

CTitleTip::CTitleTip(CGridCtrl* parent)
    : wxPopupWindow(parent, wxBORDER_SIMPLE), m_pParent(parent) {
  m_pfnHasFocus = [] { return wxWindow::FindFocus() != nullptr; };
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  m_bPassesPointer = LetPointerThrough(this);
}

bool CTitleTip::ShowTip(const GridTitleTip& tip) {
  if (IsShown()) return true;
  if (!m_bPassesPointer) return false;
  const GridRect& r = tip.displayRect;
  if (r.right <= r.left || r.bottom <= r.top) return false;
  if (m_pfnHasFocus && !m_pfnHasFocus()) return false;
  m_strText = CGridTipTracker::ShownText(tip.text);
  m_crText = tip.textColour;
  m_crBack = tip.backColour;
  m_lfFont = tip.font;
  m_bHasFont = tip.hasFont;
  const wxPoint at = m_pParent->ClientToScreen(wxPoint(r.left, r.top));
  const wxSize border = GetWindowBorderSize();
  // A text wider than the screen ends at its edge.
  const int whole = r.right - r.left + 1 + border.x, room = RoomRightOf(at, m_pParent);
  const wxRect place(at.x, at.y, std::min(whole, room), tip.titleRect.bottom - tip.titleRect.top + 1 + border.y);
  PlacePopup(this, place);
  Show();
  Refresh();
  return true;
}

void CTitleTip::HideTip() {
  if (IsShown()) Hide();
}

void CTitleTip::OnPaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  const wxColour back = m_crBack == CLR_DEFAULT_MARKER ? wxSystemSettings::GetColour(wxSYS_COLOUR_INFOBK)
                                                       : ToWxColour(m_crBack);
  const wxColour text = m_crText == CLR_DEFAULT_MARKER ? wxSystemSettings::GetColour(wxSYS_COLOUR_INFOTEXT)
                                                       : ToWxColour(m_crText);
  dc.SetBackground(wxBrush(back));
  dc.Clear();
  dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
  // Laid out whole by the text engine, as it was measured; a window cut
  // at the screen's edge shows the start of it.
  dc.SetFont(m_bHasFont ? ToWxFont(m_lfFont) : m_pParent->GetFont());
  dc.SetTextForeground(text);
  dc.DrawText(ToWxText(m_strText), 0, 0);
}
