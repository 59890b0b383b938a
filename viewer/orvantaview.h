// The program's only view: the OpenGL area with its camera and navigation,
// the control panel strip along its right edge, and the window side of the
// controller link (timers, dialogs, messages) that its LiveSession drives.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include <wx/dialog.h>
#include <wx/docview.h>
#include <wx/glcanvas.h>

#include "panel_commands.h"
#include "robot_globals.h"
#include "view_host.h"
#include "view_navigation.h"

class CModelStore;
class CRobotChildDlg;
class COrvantaCanvas;
class COrvantaTimer;
class COrvantaViewWindow;

namespace orvanta::live {
class CallThread;
class EngineLink;
class LiveSession;
}  // namespace orvanta::live

class COrvantaView : public wxView, public orvanta::live::ViewHost, public PanelCommands {
 public:
  COrvantaView();
  ~COrvantaView() override;

  bool OnCreate(wxDocument *doc, long flags) override;
  bool OnClose(bool deleteWindow) override;
  void OnDraw(wxDC *dc) override;
  // One repaint into the back buffer, without the swap that shows it
  // (tests read it back); false when there is no usable context.
  bool RenderScene();
  // The document's name never reaches the title: the repaint sets it.
  void OnChangeFilename() override {}

  // Window events (forwarded by the view's windows).
  void OnSize(int cx, int cy);
  void OnLButtonDown(wxMouseEvent &event);
  void OnLButtonUp(wxMouseEvent &event);
  void OnMouseMove(wxMouseEvent &event);
  void OnMouseWheel(wxMouseEvent &event);
  void OnCaptureLost();
  void OnKeyDown(wxKeyEvent &event);

  // Commands of the control panel.
  void OnConnect() override;
  void Disconnect() override;
  void OnRedetect() override;
  void OnSettings() override;
  void StartXyzDemo() override;
  void OpenHelp() override;
  void RefreshView() override;
  bool ApplyViewPreset(const std::string &item) override;
  void TurnView(orvanta::TurnButton button, bool manualView) override;
  void ResetViewAngles() override;
  void SelectVariant(int32_t variant) override;
  bool ToggleCoordinates() override;
  bool ShowsCoordinates() const override { return g_bShowCoor; }
  // Connects by name as if it had been chosen in the connection dialog.
  void ConnectTo(const std::string &name);
  // Ticks of the link-check and position-poll timers.
  void OnTimer(orvanta::live::TimerId id);

  // The window side of the controller link.
  void StartTimer(orvanta::live::TimerId id, int32_t milliseconds) override;
  void StopTimer(orvanta::live::TimerId id) override;
  void ShowMessage(const std::string &text) override;
  void EndLinkDialogs() override;
  void Invalidate() override { RefreshView(); }
  void SetTitle(const std::string &title) override;
  void ResetView() override;
  void ShowPanel(const orvanta::live::AxisPanel &panel) override;
  void ShowPollStatus(int32_t code) override;
  void ShowBusy(const std::string &status) override;
  orvanta::live::ConnectChoice RunConnectDialog() override;
  int32_t ChooseRobot(const std::vector<std::string> &lines, int32_t preselected) override;
  bool AskDemoAxes(int32_t (&axes)[3]) override;
  bool RunSettingsDialog(orvanta::live::SettingsModel &model) override;

  // Joins what is left of the link threads of views already gone: a call
  // that no close could end (an open under way) returns at its time-out.
  static void JoinEndingLinkThreads();

  // Writes g_bShowCoor to the user's configuration.
  static void WriteCoordinateFlag(wxConfigBase &config);

  bool InitOpenGL();
  void SetPerspective(double aspect);
  void SetCamera();
  void SetupLights();
  float *ProjectToScreenX(float x, float *out);

  // Access for the panel and for tests.
  CRobotChildDlg *Panel() const { return m_pPanel; }
  COrvantaCanvas *Canvas() const { return m_pDC; }
  wxWindow *ViewWindow() const;
  orvanta::ViewNavigation &Navigation() { return m_nav; }
  float UnitPixels() const { return m_fUnitPixels; }
  bool GlReady() const { return m_hRC != nullptr && !m_bGlFailed; }
  CModelStore *ModelStore() const { return m_pModelStore; }
  orvanta::live::LiveSession &Session() const { return *m_session; }
  // The period of a running timer in ms; 0 when it is stopped.
  int TimerPeriod(orvanta::live::TimerId id) const;
  // Hands the results of the link calls to the session (window's thread).
  void DeliverCalls();

 private:
  // The one place that draws through the drawing engine's model store.
  void DrawModel();
  // The display name of the current robot from the engine ("" for none).
  std::string CurrentRobotName() const;

  void UpdateTitle();
  bool MakeCurrent();
  void ApplyProjection();
  // Reports a GL failure once, outside any paint handler, and stops drawing.
  void ReportGlFailure(const wxString &text);
  void ResetNavigation();
  // Runs a dialog that works on the link, so that a lost link can end it.
  int RunLinkDialog(wxDialog &dlg);

  CRobotChildDlg *m_pPanel = nullptr;
  wxGLContext *m_hRC = nullptr;
  COrvantaCanvas *m_pDC = nullptr;  // the GL drawable
  COrvantaViewWindow *m_pWindow = nullptr;
  CModelStore *m_pModelStore = nullptr;
  orvanta::ViewNavigation m_nav;  // m_ptDown, m_ptPanSaved, m_ptPan, m_bDragging, m_dZoom
  float m_fUnitPixels = 0.0f;
  // The link, its kind (fast or serial) and the robot candidates live in the
  // session; the view only carries out what it asks of the window.
  std::unique_ptr<orvanta::live::EngineLink> m_engine;
  // Every controller call runs here, off the window's thread; it goes
  // before the session whose results it holds.
  std::unique_ptr<orvanta::live::CallThread> m_calls;
  std::unique_ptr<orvanta::live::LiveSession> m_session;
  wxDialog *m_pLinkDialog = nullptr;  // the link dialog running now
  std::unique_ptr<COrvantaTimer> m_linkTimer;
  std::unique_ptr<COrvantaTimer> m_pollTimer;
  std::optional<orvanta::live::ConnectChoice> m_autoConnect;  // answers the next connection dialog
  int32_t m_nPollStatus = 0;  // result of the failing position polls, 0 while they succeed
  std::string m_strBusy;      // what a command under way waits for, empty when none
  bool m_bBusyCursor = false;
  bool m_bGlFailed = false;
  int m_nAreaWidth = 0;   // width of the 3-D area
  int m_nAreaHeight = 0;

  wxDECLARE_DYNAMIC_CLASS(COrvantaView);
};

// The GL drawable of the view.
class COrvantaCanvas : public wxGLCanvas {
 public:
  COrvantaCanvas(COrvantaView *view, wxWindow *parent, const wxGLAttributes &attrs);

 private:
  void OnPaint(wxPaintEvent &event);
  void OnEraseBkgnd(wxEraseEvent &) {}
  void OnLButtonDown(wxMouseEvent &e) { m_pView->OnLButtonDown(e); }
  void OnLButtonUp(wxMouseEvent &e) { m_pView->OnLButtonUp(e); }
  void OnMouseMove(wxMouseEvent &e) { m_pView->OnMouseMove(e); }
  void OnMouseWheel(wxMouseEvent &e) { m_pView->OnMouseWheel(e); }
  void OnCaptureLost(wxMouseCaptureLostEvent &) { m_pView->OnCaptureLost(); }
  void OnKeyDown(wxKeyEvent &e) { m_pView->OnKeyDown(e); }

  COrvantaView *m_pView;
  wxDECLARE_EVENT_TABLE();
};

// The view's window: the 3-D area on the left, the panel strip on the right.
class COrvantaViewWindow : public wxWindow {
 public:
  COrvantaViewWindow(COrvantaView *view, wxWindow *parent);

 private:
  void OnSize(wxSizeEvent &event);
  void OnEraseBkgnd(wxEraseEvent &) {}

  COrvantaView *m_pView;
  wxDECLARE_EVENT_TABLE();
};

// Opens the help file next to the program; a missing file is not reported.
void OpenHelpFile();
