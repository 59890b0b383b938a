// CTitleTip: the pop-up that shows a cell's whole text over the cell that
// cuts it off. It never takes the mouse capture (pop-up grabs on X are
// unreliable); what reaches it instead goes on to the window of ours under
// the point: presses (a quick second press as a double click), releases
// and moves. The grid decides when it shows and hides.
#pragma once

#include <wx/popupwin.h>

#include <functional>

#include "gridhost.h"

class CGridCtrl;

class CTitleTip : public wxPopupWindow {
 public:
  explicit CTitleTip(CGridCtrl* parent);

  // Shows tip.text over tip.displayRect (parent's client coordinates);
  // false when no window of the application has the focus or the rect is
  // empty. A tip already shown stays as it is.
  bool ShowTip(const GridTitleTip& tip);
  void HideTip();
  // Seams for tests: the largest gap between two presses that makes a
  // double click, and whether the application has the focus.
  void SetDoubleClickTime(long ms) { m_nDoubleClickMs = ms; }
  void SetFocusTest(std::function<bool()> test) { m_hasFocus = std::move(test); }

 private:
  void OnPaint(wxPaintEvent& event);
  void OnMouse(wxMouseEvent& event);
  // Our window under a screen point (the parent for the tip itself).
  wxWindow* TargetAt(const wxPoint& screen);

  CGridCtrl* m_pParent;
  std::string m_text;
  COLORREF m_textColour = CLR_DEFAULT_MARKER;
  COLORREF m_backColour = CLR_DEFAULT_MARKER;
  LOGFONT m_font;
  bool m_bHasFont = false;
  long m_nDoubleClickMs;
  long m_nLastPress = -1;
  std::function<bool()> m_hasFocus;

  wxDECLARE_EVENT_TABLE();
};
