// The program's only view: the OpenGL area with its camera and navigation,
// and the control panel strip along its right edge.
#pragma once

#include <string>

#include <wx/docview.h>
#include <wx/glcanvas.h>

#include "engine_link.h"
#include "view_navigation.h"

class CRobotChildDlg;
class COrvantaCanvas;
class COrvantaViewWindow;

class COrvantaView : public wxView {
 public:
  COrvantaView();
  ~COrvantaView() override;

  bool OnCreate(wxDocument *doc, long flags) override;
  bool OnClose(bool deleteWindow) override;
  void OnDraw(wxDC *dc) override;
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
  void OnConnect();
  void Disconnect();
  void OnRedetect();
  void OnSettings();
  void StartXyzDemo();
  void RefreshView();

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

  CRobotChildDlg *m_pPanel = nullptr;
  wxGLContext *m_hRC = nullptr;
  COrvantaCanvas *m_pDC = nullptr;  // the GL drawable
  COrvantaViewWindow *m_pWindow = nullptr;
  CModelStore *m_pModelStore = nullptr;
  orvanta::ViewNavigation m_nav;  // m_ptDown, m_ptPanSaved, m_ptPan, m_bDragging, m_dZoom
  float m_fUnitPixels = 0.0f;
  bool m_bFastLink = false;
  wxArrayString m_arrRobots;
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
