/*
 * Answers the grid core's questions on system colours, metrics and the message font from
 * wxWidgets, passing indexes it does not map to the headless platform. One instance serves the
 * program; the check box side is asked of the theme once and kept until ForgetThemeMetrics resets
 * it.
 */
#include "wxgridplatform.h"

#include <wx/app.h>
#include <wx/renderer.h>
#include <wx/settings.h>

namespace {
int g_nCheckBoxSide = -1;  // the theme's, once asked
}  // namespace

CWxGridPlatform& CWxGridPlatform::Instance() {
  static CWxGridPlatform platform;
  return platform;
}

COLORREF CWxGridPlatform::SysColour(int index) {
  wxSystemColour which;
  switch (index) {
    case COLOR_WINDOW: which = wxSYS_COLOUR_WINDOW; break;
    case COLOR_WINDOWTEXT: which = wxSYS_COLOUR_WINDOWTEXT; break;
    case COLOR_HIGHLIGHT: which = wxSYS_COLOUR_HIGHLIGHT; break;
    case COLOR_HIGHLIGHTTEXT: which = wxSYS_COLOUR_HIGHLIGHTTEXT; break;
    case COLOR_BTNFACE: which = wxSYS_COLOUR_BTNFACE; break;
    case COLOR_BTNSHADOW: which = wxSYS_COLOUR_BTNSHADOW; break;
    case COLOR_3DHIGHLIGHT: which = wxSYS_COLOUR_BTNHIGHLIGHT; break;
    case COLOR_3DDKSHADOW: which = wxSYS_COLOUR_3DDKSHADOW; break;
    // Unmapped colours come from the headless platform.
    default: return HeadlessGridPlatform().SysColour(index);
  }
  return FromWxColour(wxSystemSettings::GetColour(which));
}

int CWxGridPlatform::SysMetric(int index) {
  int v = -1;
  switch (index) {
    case SM_CXVSCROLL: v = wxSystemSettings::GetMetric(wxSYS_VSCROLL_X); break;
    case SM_CYHSCROLL: v = wxSystemSettings::GetMetric(wxSYS_HSCROLL_Y); break;
    case SM_CXBORDER: v = wxSystemSettings::GetMetric(wxSYS_BORDER_X); break;
    case SM_CYBORDER: v = wxSystemSettings::GetMetric(wxSYS_BORDER_Y); break;
    case SM_CXCHECKBOX:
      // Asking the theme costs a style lookup; a theme change asks again.
      if (g_nCheckBoxSide < 0)
        g_nCheckBoxSide = wxRendererNative::Get().GetCheckBoxSize(wxTheApp ? wxTheApp->GetTopWindow() : nullptr).x;
      v = g_nCheckBoxSide;
      break;
    default: break;
  }
  // A negative answer, from the toolkit or an unmapped index, falls back to the headless
  // platform's metric.
  return v >= 0 ? v : HeadlessGridPlatform().SysMetric(index);
}

LOGFONT CWxGridPlatform::MessageFont() { return FromWxFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT)); }


// The next SM_CXCHECKBOX asks the theme again.
void CWxGridPlatform::ForgetThemeMetrics() { g_nCheckBoxSide = -1; }
