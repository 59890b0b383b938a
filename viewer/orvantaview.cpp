#include "orvantaview.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>
#include <vector>

#include <wx/config.h>
#include <wx/dcclient.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/mimetype.h>
#include <wx/stdpaths.h>
#include <wx/timer.h>
#include <wx/utils.h>

#include "call_runner.h"
#include "condlg.h"
#include "controller_api.h"
#include "engine_link.h"
#include "frame_table.h"
#include "live_session.h"
#include "view_presets.h"
#include "live_texts.h"
#include "message_box.h"
#include "modal_run.h"
#include "model_store.h"
#include "robotchilddlg.h"
#include "setdlg.h"
#include "switchdlg.h"
#include "triad_flag.h"
#include "viewer_state.h"
#include "xyzdamo.h"

wxIMPLEMENT_DYNAMIC_CLASS(COrvantaView, wxView);

namespace {

// The link threads of views gone while a call of theirs was still under
// way, joined at exit (at the latest when the program's statics go).
std::vector<std::unique_ptr<orvanta::live::CallThread>> &EndingLinkThreads() {
  static std::vector<std::unique_ptr<orvanta::live::CallThread>> threads;
  return threads;
}

using orvanta::NavKey;
using orvanta::live::TimerId;

NavKey KeyFromCode(int code) {
  switch (code) {
    case WXK_LEFT: return NavKey::TurnLeft;
    case WXK_UP: return NavKey::TurnUp;
    case WXK_RIGHT: return NavKey::TurnRight;
    case WXK_DOWN: return NavKey::TurnDown;
    case 'A': return NavKey::PanLeft;
    case 'D': return NavKey::PanRight;
    case 'S': return NavKey::PanDown;
    case 'W': return NavKey::PanUp;
    case WXK_NUMPAD0: return NavKey::ResetView;
    case WXK_NUMPAD_ADD: return NavKey::ZoomIn;
    case WXK_NUMPAD_SUBTRACT: return NavKey::ZoomOut;
    case WXK_F1: return NavKey::Help;
    default: return NavKey::Other;
  }
}

// RGBA, double buffered, 24-bit depth: what the toolkit's GLX visuals offer
// in place of the 32-bit depth request, which GLX refuses on Mesa.
wxGLAttributes CanvasAttributes() {
  wxGLAttributes attrs;
  attrs.PlatformDefaults().RGBA().DoubleBuffer().Depth(24).EndList();
  return attrs;
}

}  // namespace

// ---------------------------------------------------------------- windows

wxBEGIN_EVENT_TABLE(COrvantaCanvas, wxGLCanvas)
  EVT_PAINT(COrvantaCanvas::OnPaint)
  EVT_ERASE_BACKGROUND(COrvantaCanvas::OnEraseBkgnd)
  EVT_LEFT_DOWN(COrvantaCanvas::OnLButtonDown)
  EVT_LEFT_UP(COrvantaCanvas::OnLButtonUp)
  EVT_MOTION(COrvantaCanvas::OnMouseMove)
  EVT_MOUSEWHEEL(COrvantaCanvas::OnMouseWheel)
  EVT_MOUSE_CAPTURE_LOST(COrvantaCanvas::OnCaptureLost)
  EVT_KEY_DOWN(COrvantaCanvas::OnKeyDown)
wxEND_EVENT_TABLE()

COrvantaCanvas::COrvantaCanvas(COrvantaView *view, wxWindow *parent, const wxGLAttributes &attrs)
    : wxGLCanvas(parent, attrs, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxWANTS_CHARS | wxFULL_REPAINT_ON_RESIZE),
      m_pView(view) {
  SetBackgroundStyle(wxBG_STYLE_PAINT);
}

void COrvantaCanvas::OnPaint(wxPaintEvent &) {
  wxPaintDC dc(this);
  m_pView->OnDraw(&dc);
}

// Posted from the call thread when a link call has finished.
wxDEFINE_EVENT(EVT_LINK_CALL_DONE, wxThreadEvent);

wxBEGIN_EVENT_TABLE(COrvantaViewWindow, wxWindow)
  EVT_SIZE(COrvantaViewWindow::OnSize)
  EVT_ERASE_BACKGROUND(COrvantaViewWindow::OnEraseBkgnd)
wxEND_EVENT_TABLE()

COrvantaViewWindow::COrvantaViewWindow(COrvantaView *view, wxWindow *parent)
    : wxWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxCLIP_CHILDREN), m_pView(view) {
  SetBackgroundColour(*wxBLACK);
  Bind(EVT_LINK_CALL_DONE, [this](wxThreadEvent &) { m_pView->DeliverCalls(); });
}

void COrvantaViewWindow::OnSize(wxSizeEvent &event) {
  wxSize size = GetClientSize();
  m_pView->OnSize(size.x, size.y);
  event.Skip();
}

// The view's two timers; each tick goes to the view with the timer's id.
class COrvantaTimer : public wxTimer {
 public:
  COrvantaTimer(COrvantaView *view, TimerId id) : m_pView(view), m_id(id) {}
  void Notify() override { m_pView->OnTimer(m_id); }

 private:
  COrvantaView *m_pView;
  TimerId m_id;
};

// ---------------------------------------------------------------- view

COrvantaView::COrvantaView()
    : m_pModelStore(new CModelStore),
      m_engine(std::make_unique<orvanta::live::EngineLink>(*m_pModelStore, g_RobotState)),
      // The window exists before any link call can run: a call needs a link,
      // and linking goes through the window's panel or its start-up event.
      m_calls(std::make_unique<orvanta::live::CallThread>([this] {
        if (m_pWindow) wxQueueEvent(m_pWindow, new wxThreadEvent(EVT_LINK_CALL_DONE));
      })),
      m_session(std::make_unique<orvanta::live::LiveSession>(orvanta::live::LiveStateOf(g_RobotState, g_hController),
                                                             *m_engine, *this, *m_calls)),
      m_linkTimer(std::make_unique<COrvantaTimer>(this, TimerId::kLinkCheck)),
      m_pollTimer(std::make_unique<COrvantaTimer>(this, TimerId::kPositionPoll)) {}

COrvantaView::~COrvantaView() {
  // No tick may reach the session once it is gone. The link is closed
  // here, which also ends at once a call still waiting on it (a silent
  // controller): the program ends without waiting out a time-out, and
  // with no thread of its link left behind.
  m_linkTimer.reset();
  m_pollTimer.reset();
  m_session->CloseForExit();
  // An open under way has no link to close yet and ends only at its
  // time-out: its thread is joined at exit, once the windows are gone,
  // rather than here, where the closing window would hang for as long.
  m_calls->RequestStop();
  if (m_calls->Busy())
    EndingLinkThreads().push_back(std::move(m_calls));
  else
    m_calls->Stop();
  if (m_bBusyCursor) wxEndBusyCursor();
  m_session.reset();
  m_calls.reset();
  m_engine.reset();
  // The context goes before its drawable.
  if (m_hRC) {
    delete m_hRC;
    m_hRC = nullptr;
  }
  if (m_pWindow) {
    m_pWindow->Destroy();  // takes the canvas and the panel with it
    m_pWindow = nullptr;
    m_pDC = nullptr;
    m_pPanel = nullptr;
  }
  delete m_pModelStore;
  m_pModelStore = nullptr;
  wxConfigBase *config = wxConfigBase::Get();
  WriteCoordinateFlag(*config);
  wxLogNull quiet;  // a flag that cannot be written is not reported
  config->Flush();
}

void COrvantaView::JoinEndingLinkThreads() {
  for (auto &thread : EndingLinkThreads()) thread->Stop();
  EndingLinkThreads().clear();
}

wxWindow *COrvantaView::ViewWindow() const { return m_pWindow; }

bool COrvantaView::OnCreate(wxDocument *doc, long flags) {
  if (!wxView::OnCreate(doc, flags)) return false;
  wxFrame *frame = dynamic_cast<wxFrame *>(wxTheApp->GetTopWindow());
  if (!frame) return false;
  SetFrame(frame);
  m_pWindow = new COrvantaViewWindow(this, frame);
  wxGLAttributes attrs = CanvasAttributes();
  if (!wxGLCanvas::IsDisplaySupported(attrs)) {
    ReportGlFailure(wxString::FromUTF8("像素读取错误"));
    attrs = wxGLAttributes();
    attrs.Defaults().EndList();
  }
  m_pDC = new COrvantaCanvas(this, m_pWindow, attrs);
  frame->SendSizeEvent();
  UpdateTitle();
  Activate(true);
  return true;
}

bool COrvantaView::OnClose(bool deleteWindow) {
  if (!wxView::OnClose(deleteWindow)) return false;
  Activate(false);
  return true;
}

// The toolkit realises windows late: no GL call before the canvas is on
// screen, so the context is made on the first paint or resize after that.
bool COrvantaView::InitOpenGL() {
  if (m_bGlFailed) return false;
  if (m_hRC) return true;
  if (!m_pDC || !m_pDC->IsShownOnScreen()) return false;
  auto *context = new wxGLContext(m_pDC);
  if (!context->IsOK()) {
    delete context;
    ReportGlFailure(wxString::FromUTF8("创建hRC失败"));
    return false;
  }
  m_hRC = context;
  if (!m_hRC->SetCurrent(*m_pDC)) {
    ReportGlFailure(wxString::FromUTF8("使用hRC失败"));
    return false;
  }
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClearDepth(1.0);
  glEnable(GL_DEPTH_TEST);
  ApplyProjection();
  return true;
}

bool COrvantaView::MakeCurrent() {
  if (!InitOpenGL()) return false;
  if (!m_hRC->SetCurrent(*m_pDC)) {
    ReportGlFailure(wxString::FromUTF8("使用hRC失败"));
    return false;
  }
  return true;
}

void COrvantaView::ReportGlFailure(const wxString &text) {
  if (m_bGlFailed) return;
  m_bGlFailed = true;
  CallAfter([text] { orvanta::ShowMessage(text); });
}

void COrvantaView::OnSize(int cx, int cy) {
  if (cx <= 0 || cy <= 0) return;
  if (!m_pPanel) m_pPanel = new CRobotChildDlg(this, m_pWindow);
  const int w = cx - orvanta::kPanelWidth;
  m_pPanel->SetSize(w, 0, orvanta::kPanelWidth, cy);
  m_pPanel->Show();
  m_pPanel->Refresh();
  m_nAreaWidth = w;
  m_nAreaHeight = cy;
  // A 3-D area without width has nothing to show and nothing to divide by.
  if (w > 0) {
    m_pDC->SetSize(0, 0, w, cy);
    m_pDC->Show();
  } else {
    m_pDC->Hide();
  }
  if (m_hRC && MakeCurrent()) ApplyProjection();
}

void COrvantaView::ApplyProjection() {
  const int w = m_nAreaWidth, h = m_nAreaHeight;
  if (w <= 0 || h <= 0) {
    m_fUnitPixels = 0.0f;
    return;
  }
  glViewport(0, 0, w, h);
  const double aspect = static_cast<double>(w) / h;
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  SetPerspective(aspect);
  SetCamera();  // the camera transform lies on the projection matrix
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  SetupLights();  // light position given in the identity model-view space
  float x = 0.0f;
  m_fUnitPixels = static_cast<float>(w / 2) - *ProjectToScreenX(1.0f, &x);
}

void COrvantaView::SetPerspective(double aspect) {
  gluPerspective(40.0, aspect, static_cast<double>(0.1f), 20.0);
}

void COrvantaView::SetCamera() {
  const float fCenter[3] = {0.0f, 0.0f, 1.0f};
  const float fEye[3] = {0.0f, 5.0f, 1.0f};
  float fEye_dir[3];
  for (int i = 0; i < 3; ++i) fEye_dir[i] = fCenter[i] - fEye[i];
  float len = std::sqrt(fEye_dir[0] * fEye_dir[0] + fEye_dir[1] * fEye_dir[1] + fEye_dir[2] * fEye_dir[2]);
  for (float &v : fEye_dir) v /= len;
  const float *d = fEye_dir;
  // Up lies in the vertical plane through the view direction, perpendicular to it.
  float fUp[3] = {-d[0] * d[2], -d[1] * d[2], d[0] * d[0] + d[1] * d[1]};
  len = std::sqrt(fUp[0] * fUp[0] + fUp[1] * fUp[1] + fUp[2] * fUp[2]);
  for (float &v : fUp) v /= len;
  gluLookAt(fEye[0], fEye[1], fEye[2], fCenter[0], fCenter[1], fCenter[2], fUp[0], fUp[1], fUp[2]);
}

void COrvantaView::SetupLights() {
  const GLfloat model_ambient[4] = {2.0f, 2.0f, 2.0f, 1.0f};
  const GLfloat light_position0[4] = {0.0f, 0.0f, 5.0f, 1.0f};
  const GLfloat light_color0[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, model_ambient);
  glLightfv(GL_LIGHT0, GL_POSITION, light_position0);
  glLightfv(GL_LIGHT0, GL_DIFFUSE, light_color0);
  glEnable(GL_LIGHTING);
  glEnable(GL_LIGHT0);
}

float *COrvantaView::ProjectToScreenX(float x, float *out) {
  GLdouble modelview[16], projection[16];
  GLint viewport[4];
  glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
  glGetDoublev(GL_PROJECTION_MATRIX, projection);
  glGetIntegerv(GL_VIEWPORT, viewport);
  GLdouble wx = 0, wy = 0, wz = 0;
  gluProject(x, 0.0, 0.0, modelview, projection, viewport, &wx, &wy, &wz);
  *out = static_cast<float>(wx);
  return out;
}

void COrvantaView::UpdateTitle() {
  wxFrame *frame = dynamic_cast<wxFrame *>(GetFrame());
  if (!frame) return;
  g_strConnName = m_session->ConnName();
  std::string robot = orvanta::TitleRobotName(CurrentRobotName(), g_bXyzDemo);
  std::string text = orvanta::WindowTitle(g_strConnName, robot);
  // No status bar: what a command waits for and failing polls are told at
  // the end of the title.
  if (!m_strBusy.empty()) text += " - " + m_strBusy;
  if (m_nPollStatus != 0)
    text += " - " + orvanta::live::WithCode(orvanta::live::text::kPollFailedCode, m_nPollStatus);
  wxString title = wxString::FromUTF8(text);
  if (frame->GetTitle() != title) frame->SetTitle(title);
}

void COrvantaView::OnDraw(wxDC *) {
  if (RenderScene() && !m_pDC->SwapBuffers()) ReportGlFailure(wxString::FromUTF8("读取缓冲区失败"));
}

bool COrvantaView::RenderScene() {
  if (!GetDocument()) return false;
  UpdateTitle();
  if (!MakeCurrent()) return false;
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glPushMatrix();
  float panX = 0.0f, panZ = 0.0f;
  if (orvanta::PanToModel(m_nav.m_ptPan, m_fUnitPixels, &panX, &panZ)) {
    glTranslatef(panX, 0.0f, panZ);
    glRotatef(static_cast<GLfloat>(g_iViewPitch), 1.0f, 0.0f, 0.0f);
    glRotatef(static_cast<GLfloat>(g_iViewYaw), 0.0f, 0.0f, 1.0f);
    DrawModel();
  }
  glPopMatrix();
  glFinish();
  return true;
}

void COrvantaView::DrawModel() {
  m_pModelStore->BeginDraw();
  if (!g_hController) return;  // nothing is drawn without a link
  const auto zoom = static_cast<GLfloat>(m_nav.m_dZoom);
  glScalef(zoom, zoom, zoom);
  if (g_RobotState.bXyzDemo)
    m_pModelStore->DrawGantry(g_RobotState);
  else
    m_pModelStore->Draw(g_RobotState);
}

std::string COrvantaView::CurrentRobotName() const {
  // Any variant: the name is the robot kind's.
  for (int i = 0; i < g_nFrameCount; ++i) {
    const FrameDescription &d = g_FrameDescription[i];
    if (d.entry.iFrame == g_iFrame && d.entry.iAxes == g_iFrameAxes) return d.strName;
  }
  return {};
}

void COrvantaView::RefreshView() {
  if (m_pDC) m_pDC->Refresh(true);
}

void COrvantaView::WriteCoordinateFlag(wxConfigBase &config) {
  config.Write(orvanta::kTriadFlagPath, wxString::FromUTF8(orvanta::FormatCoordinateFlag(g_bShowCoor)));
}

// ---------------------------------------------------------------- navigation

void COrvantaView::OnLButtonDown(wxMouseEvent &event) {
  m_pDC->SetFocus();
  m_nav.ButtonDown({event.GetX(), event.GetY()});
  // Capture so that a button released outside the view still ends the drag.
  if (!m_pDC->HasCapture()) m_pDC->CaptureMouse();
  event.Skip();
}

void COrvantaView::OnLButtonUp(wxMouseEvent &event) {
  m_nav.ButtonUp();
  if (m_pDC->HasCapture()) m_pDC->ReleaseMouse();
  event.Skip();
}

void COrvantaView::OnCaptureLost() { m_nav.CaptureLost(); }

void COrvantaView::OnMouseMove(wxMouseEvent &event) {
  if (m_nav.MouseMove({event.GetX(), event.GetY()})) {
    m_pDC->Refresh(true);
    m_pDC->Update();
  }
  event.Skip();
}

void COrvantaView::OnMouseWheel(wxMouseEvent &event) {
  wxPoint screen = m_pDC->ClientToScreen(event.GetPosition());
  wxRect r = m_pWindow->GetScreenRect();
  orvanta::ScreenRect rect{r.x, r.y, r.x + r.width, r.y + r.height};
  if (m_nav.Wheel(event.GetWheelRotation(), {screen.x, screen.y}, rect)) {
    m_pDC->Refresh(true);
    m_pDC->Update();
  }
}

void COrvantaView::OnKeyDown(wxKeyEvent &event) {
  const NavKey key = KeyFromCode(event.GetKeyCode());
  orvanta::KeyOutcome out = m_nav.Key(key, g_iViewYaw, g_iViewPitch);
  if (out.selectManualView && m_pPanel) m_pPanel->SelectManualView();
  if (out.openHelp) OpenHelpFile();
  m_pDC->Refresh(true);
  // A navigation key passed on reaches the toolkit's own key bindings,
  // which move the focus to the panel with the arrows and keypad keys; the
  // next key would then miss the view.
  if (key == NavKey::Other) event.Skip();
}

void COrvantaView::ResetNavigation() {
  m_nav.Reset(g_iViewYaw, g_iViewPitch);
  if (m_pPanel) m_pPanel->SelectManualView();
}

// ---------------------------------------------------------------- commands

void COrvantaView::OnConnect() { m_session->OnConnect(); }
void COrvantaView::Disconnect() { m_session->Disconnect(); }
void COrvantaView::OnRedetect() { m_session->OnRedetect(); }
void COrvantaView::StartXyzDemo() { m_session->StartXyzDemo(); }

void COrvantaView::OpenHelp() { OpenHelpFile(); }

bool COrvantaView::ApplyViewPreset(const std::string &item) {
  const bool manual = orvanta::ApplyViewPreset(item, g_iViewYaw, g_iViewPitch);
  RefreshView();
  return manual;
}

void COrvantaView::TurnView(orvanta::TurnButton button, bool manualView) {
  if (orvanta::ApplyTurnButton(button, manualView, g_iViewYaw, g_iViewPitch)) RefreshView();
}

void COrvantaView::ResetViewAngles() {
  g_iViewYaw = 0;
  g_iViewPitch = 0;
  RefreshView();
}

void COrvantaView::SelectVariant(int32_t variant) {
  g_iFrameVariant = variant;
  RefreshView();
}

bool COrvantaView::ToggleCoordinates() {
  g_bShowCoor = !g_bShowCoor;
  RefreshView();
  return g_bShowCoor;
}

void COrvantaView::OnSettings() { m_session->OnSettings(); }

void COrvantaView::ConnectTo(const std::string &name) {
  orvanta::live::ConnectChoice choice;
  choice.button = orvanta::live::ConnectChoice::kByName;
  choice.nameText = name;
  m_autoConnect = choice;
  m_session->OnConnect();
  m_autoConnect.reset();
}

void COrvantaView::OnTimer(TimerId id) { m_session->OnTimer(id); }

// ---------------------------------------------------------------- link host

void COrvantaView::StartTimer(TimerId id, int32_t milliseconds) {
  (id == TimerId::kLinkCheck ? m_linkTimer : m_pollTimer)->Start(milliseconds);
}

void COrvantaView::StopTimer(TimerId id) { (id == TimerId::kLinkCheck ? m_linkTimer : m_pollTimer)->Stop(); }

int COrvantaView::TimerPeriod(TimerId id) const {
  const COrvantaTimer &timer = *(id == TimerId::kLinkCheck ? m_linkTimer : m_pollTimer);
  return timer.IsRunning() ? timer.GetInterval() : 0;
}

void COrvantaView::ShowMessage(const std::string &text) { orvanta::ShowMessage(wxString::FromUTF8(text)); }

void COrvantaView::DeliverCalls() { m_calls->Deliver(); }

int COrvantaView::RunLinkDialog(wxDialog &dlg) {
  wxDialog *outer = m_pLinkDialog;
  m_pLinkDialog = &dlg;
  const int result = orvanta::RunModal(dlg);
  m_pLinkDialog = outer;
  return result;
}

void COrvantaView::EndLinkDialogs() {
  // Hidden at once, before anything else shows: a parent-less dialog left
  // under the main window would swallow every click while it runs.
  if (m_pLinkDialog) orvanta::FinishDialog(*m_pLinkDialog, wxID_CANCEL);
}

void COrvantaView::SetTitle(const std::string &title) {
  g_strConnName = m_session->ConnName();
  if (wxFrame *frame = dynamic_cast<wxFrame *>(GetFrame())) frame->SetTitle(wxString::FromUTF8(title));
}

void COrvantaView::ResetView() {
  ResetNavigation();
  RefreshView();
}

void COrvantaView::ShowPanel(const orvanta::live::AxisPanel &panel) {
  if (!m_pPanel) return;
  m_pPanel->ShowAxisPanel(panel);
  // A rebuild that found no model for the picked variant keeps the one
  // drawn, and the combo names that.
  m_pPanel->ShowModelVariant(g_iFrameVariant);
}

void COrvantaView::ShowPollStatus(int32_t code) {
  m_nPollStatus = code;
  UpdateTitle();
}

void COrvantaView::ShowBusy(const std::string &status) {
  const bool busy = !status.empty();
  if (busy != m_bBusyCursor) {
    busy ? wxBeginBusyCursor() : wxEndBusyCursor();
    m_bBusyCursor = busy;
  }
  m_strBusy = status;
  UpdateTitle();
}

orvanta::live::ConnectChoice COrvantaView::RunConnectDialog() {
  if (m_autoConnect) return *m_autoConnect;
  ConDlg dlg(GetFrame(), *m_calls);
  orvanta::RunModal(dlg);
  return dlg.Choice();
}

int32_t COrvantaView::ChooseRobot(const std::vector<std::string> &lines, int32_t preselected) {
  CSwitchDlg dlg(GetFrame(), lines, preselected);
  return RunLinkDialog(dlg) == wxID_OK ? dlg.Chosen() : -1;
}

bool COrvantaView::AskDemoAxes(int32_t (&axes)[3]) {
  CXYZDamo dlg(GetFrame());
  dlg.m_nAxisX = axes[0];
  dlg.m_nAxisY = axes[1];
  dlg.m_nAxisZ = axes[2];
  if (RunLinkDialog(dlg) != wxID_OK) return false;
  axes[0] = dlg.m_nAxisX;
  axes[1] = dlg.m_nAxisY;
  axes[2] = dlg.m_nAxisZ;
  return true;
}

bool COrvantaView::RunSettingsDialog(orvanta::live::SettingsModel &model) {
  CSetDlg dlg(nullptr, model);
  return RunLinkDialog(dlg) == wxID_OK;
}

void OpenHelpFile() {
  wxFileName help(wxStandardPaths::Get().GetExecutablePath());
  help.SetFullName("OrvantaHelp.chm");
  if (help.FileExists()) wxLaunchDefaultApplication(help.GetFullPath());
}
