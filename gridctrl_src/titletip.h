// CTitleTip: the pop-up that shows a cell's whole text over the cell that
// cuts it off. It takes no pointer input at all: presses, releases, moves
// and the wheel go straight to the window beneath it, as if it were not
// there, so a click on a cell under its tip is a click on the cell, with
// the pointer grab, the coordinates and the double-click timing of the
// window system. (Forwarding them from a pop-up of its own lost the
// release to a grab now and then.) The grid decides when it shows and
// hides; a press or a key in the grid hides it.
#pragma once

#include <wx/popupwin.h>

#include <functional>

#include "gridhost.h"

class CGridCtrl;

class CTitleTip : public wxPopupWindow {
 public:
  explicit CTitleTip(CGridCtrl* parent);

  // Shows tip.text over tip.displayRect (parent's client coordinates),
  // ending where it would run off the screen's work area;
  // false when no window of the application has the focus, the rect is
  // empty, or the pop-up could not be made to let the pointer through.
  // A tip already shown stays as it is.
  bool ShowTip(const GridTitleTip& tip);
  void HideTip();
  // Seam for tests: whether the application has the focus.
  void SetFocusTest(std::function<bool()> test) { m_pfnHasFocus = std::move(test); }

 private:
  void OnPaint(wxPaintEvent& event);

  CGridCtrl* m_pParent;
  bool m_bPassesPointer = false;
  std::string m_strText;
  COLORREF m_crText = CLR_DEFAULT_MARKER;
  COLORREF m_crBack = CLR_DEFAULT_MARKER;
  LOGFONT m_lfFont;
  bool m_bHasFont = false;
  std::function<bool()> m_pfnHasFocus;

  wxDECLARE_EVENT_TABLE();
};
