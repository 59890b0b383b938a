// The control panel: a 300-pixel strip along the view's right edge with the
// view-angle and model choices, the turn buttons, the connection and command
// buttons and the 24 value fields. It lays itself out and scrolls by the
// arithmetic of panel_layout.h and forwards every command to the view
// through PanelCommands.
#pragma once

#include <cstdint>
#include <map>

#include <wx/panel.h>

#include "axis_panel.h"
#include "panel_layout.h"

class wxChoice;
class PanelCommands;

class CRobotChildDlg : public wxPanel {
 public:
  CRobotChildDlg(PanelCommands *view, wxWindow *parent);

  // The view-angle combo on "手动视角" with the manual view on.
  void SelectManualView();
  // The model combo on the variant in force (0 or 1), as a choice of the
  // user's own would leave it but without its effects.
  void ShowModelVariant(int32_t variant);
  // Shows the connection buttons and the axis fields as the record says,
  // writing a text only where it changes.
  void ShowAxisPanel(const orvanta::live::AxisPanel &panel);

  wxWindow *Control(int id) const;
  const orvanta::PanelScroll &Scroll() const { return m_scroll; }
  bool ManualView() const { return m_bManualView; }

  void OnOK() {}      // Enter never closes the panel
  void OnCancel() {}  // nor does Esc

 private:
  void CreateControls();
  void DoDataExchange();
  void LayoutControls();
  void ApplyScroll(int delta);

  void OnSize(wxSizeEvent &event);
  void OnVScroll(wxScrollWinEvent &event);
  void OnMouseWheel(wxMouseEvent &event);
  void OnLButtonDown(wxMouseEvent &event);
  void OnLButtonUp(wxMouseEvent &event);
  void OnKillFocus(wxFocusEvent &event);
  void OnCaptureLost(wxMouseCaptureLostEvent &) {}
  void OnCharHook(wxKeyEvent &event);

  void OnSelchangeViewAngle(wxCommandEvent &);
  void OnSelchangeModel(wxCommandEvent &);
  void OnPitchUp(wxCommandEvent &);
  void OnPitchDown(wxCommandEvent &);
  void OnYawLeft(wxCommandEvent &);
  void OnYawRight(wxCommandEvent &);
  void OnViewReset(wxCommandEvent &);
  void OnConnect(wxCommandEvent &);
  void OnDisconnect(wxCommandEvent &);
  void OnRedetect(wxCommandEvent &);
  void OnSettings(wxCommandEvent &);
  void OnShowCoor(wxCommandEvent &);
  void OnHelp(wxCommandEvent &);
  void OnXyzDemo(wxCommandEvent &);

  PanelCommands *m_pView;
  orvanta::PanelScroll m_scroll;  // content height, scroll position, client height
  wxPoint m_ptDown;
  bool m_bManualView = true;
  wxChoice *m_cbViewAngle = nullptr;
  wxChoice *m_cbModel = nullptr;
  std::map<int, wxWindow *> m_controls;

  wxDECLARE_EVENT_TABLE();
};
