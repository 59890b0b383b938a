// The program's windows under a real X display: frame, view, GL canvas and
// control panel, driven through real events.
#include "gui_fixture.h"

#include <GL/freeglut.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include <wx/combobox.h>
#include <wx/clipbrd.h>
#include <wx/config.h>
#include <wx/fileconf.h>
#include <wx/stdpaths.h>
#include <wx/uiaction.h>

#include "condlg.h"
#include "controller_api.h"
#include "frame_table.h"
#include "gridcellcombo.h"
#include "gridctrl.h"
#include "idle_controller.h"
#include "model_store.h"
#include "resource.h"
#include "robot_globals.h"
#include "setdlg.h"
#include "toolkit_dialogs.h"
#include "x_input.h"
#include "xyzdamo.h"

namespace {

TEST_F(ViewerGui, StartsAsBareFrameWithTitleAndBlackScene) {
  EXPECT_EQ(m_frame->GetMenuBar(), nullptr);
  EXPECT_EQ(m_frame->GetToolBar(), nullptr);
  EXPECT_EQ(m_frame->GetStatusBar(), nullptr);
  EXPECT_EQ(m_frame->GetTitle().utf8_string(), "Orvanta - 未连接 - 无机械手");
  EXPECT_EQ(glutGet(GLUT_INIT_STATE), 1);

  // One model unit at the centre spans h / (10 tan 20°) pixels with the
  // camera 5 units away and a 40° field of view (w even, so no rounding).
  const int h = m_view->Canvas()->GetClientSize().y;
  EXPECT_NEAR(m_view->UnitPixels(), h / (10 * std::tan(20 * M_PI / 180)), 0.01);

  long lit = -1;
  auto black = [&] {
    m_view->RefreshView();
    Pump(20);
    wxImage scene = Capture(m_view->Canvas()->GetScreenRect());
    lit = 0;
    for (int y = 0; y < scene.GetHeight(); ++y)
      for (int x = 0; x < scene.GetWidth(); ++x)
        lit += scene.GetRed(x, y) + scene.GetGreen(x, y) + scene.GetBlue(x, y) > 0;
    return lit == 0;
  };
  EXPECT_TRUE(PumpUntil(black)) << lit << " lit pixels: the scene without a link is all black";

  wxImage shot = Capture(m_frame->GetScreenRect());
  EXPECT_TRUE(shot.SaveFile(VIEWER_TEST_OUT "/orvanta_start.png", wxBITMAP_TYPE_PNG));
}

// Every message box has the OK button of the viewer's language, whatever
// the process locale (the tests run under "C"): "确定", the word of its own
// dialogs, not the toolkit catalogue's "确认".
TEST_F(ViewerGui, MessageBoxesSayOkInChinese) {
  orvanta::SetMessageSink({});  // the real box
  std::vector<std::string> labels;
  ASSERT_TRUE(toolkitdialogs::AnswerNextDialog([&labels](const std::vector<std::string> &buttons) { labels = buttons; }));
  orvanta::ShowMessage(wxString::FromUTF8("连接已断开"));
  ASSERT_EQ(labels.size(), 1u) << testing::PrintToString(labels);
  EXPECT_EQ(labels[0], "确定") << "the word of the viewer's own dialogs";
}

TEST_F(ViewerGui, PanelIsStripOnTheRightAndFollowsResizes) {
  for (wxSize size : {wxSize(1000, 720), wxSize(760, 391), wxSize(1200, 800)}) {
    SCOPED_TRACE(testing::Message() << size.x << "x" << size.y);
    SetClientSize(size);
    EXPECT_EQ(m_view->Panel()->GetRect(), wxRect(size.x - 300, 0, 300, size.y));
    EXPECT_EQ(m_view->Canvas()->GetRect(), wxRect(0, 0, size.x - 300, size.y));
    EXPECT_TRUE(m_view->Canvas()->IsShown());
    // Every resize shows the top of the content and re-applies the camera.
    EXPECT_EQ(m_view->Panel()->Scroll().Position(), 0);
    EXPECT_EQ(m_view->Panel()->Control(IDC_CONNECT)->GetPosition(), wxPoint(15, 178));
    EXPECT_NEAR(m_view->UnitPixels(), size.y / (10 * std::tan(20 * M_PI / 180)), 0.01);
  }
  // A view no wider than the strip leaves no 3-D area and nothing to divide by.
  SetClientSize({280, 500});
  EXPECT_FALSE(m_view->Canvas()->IsShown());
  EXPECT_EQ(m_view->UnitPixels(), 0.0f);
  SetClientSize({900, 600});
  EXPECT_TRUE(m_view->Canvas()->IsShown());
  EXPECT_GT(m_view->UnitPixels(), 0.0f);
}

TEST_F(ViewerGui, PanelScrollsItsControlsByItsOwnSteps) {
  SetClientSize({900, 391});
  CRobotChildDlg *panel = m_view->Panel();
  const int line = panel->Scroll().LineStep();
  ASSERT_GT(panel->Scroll().Range(), 0);
  EXPECT_EQ(panel->GetScrollRange(wxVERTICAL), 691);
  EXPECT_EQ(panel->GetScrollThumb(wxVERTICAL), panel->GetClientSize().y);

  wxScrollWinEvent down(wxEVT_SCROLLWIN_LINEDOWN, 0, wxVERTICAL);
  down.SetEventObject(panel);
  for (int i = 0; i < 3; ++i) panel->GetEventHandler()->ProcessEvent(down);
  Pump(20);
  EXPECT_EQ(panel->Scroll().Position(), 3 * line);
  EXPECT_EQ(panel->GetScrollPos(wxVERTICAL), 3 * line);
  EXPECT_EQ(panel->Control(IDC_CONNECT)->GetPosition(), wxPoint(15, 178 - 3 * line));
  EXPECT_EQ(panel->Control(IDC_MODEL_LABEL)->GetPosition().y, 32 - 3 * line);

  SetClientSize({900, 392});  // any resize shows the top again
  EXPECT_EQ(panel->Scroll().Position(), 0);
  EXPECT_EQ(panel->Control(IDC_CONNECT)->GetPosition(), wxPoint(15, 178));
}

TEST_F(ViewerGui, PresetsTurnsAndKeysAgreeOnTheManualView) {
  CRobotChildDlg *panel = m_view->Panel();
  auto *angles = dynamic_cast<wxChoice *>(panel->Control(IDC_VIEW_ANGLE));

  Choose(IDC_VIEW_ANGLE, 6);  // "仰视角"
  EXPECT_EQ(g_iViewPitch, 11);
  EXPECT_FALSE(panel->ManualView());
  Click(IDC_YAW_LEFT);
  EXPECT_EQ(g_iViewYaw, 0) << "turn buttons rest outside the manual view";

  Key(WXK_LEFT);  // a keyboard turn goes back to the manual view, flag included
  EXPECT_EQ(g_iViewYaw, 5);
  EXPECT_EQ(angles->GetSelection(), 0);
  EXPECT_TRUE(panel->ManualView());
  Click(IDC_YAW_LEFT);
  Click(IDC_PITCH_DOWN);
  EXPECT_EQ(g_iViewYaw, 10);
  EXPECT_EQ(g_iViewPitch, 16);

  Choose(IDC_VIEW_ANGLE, 2);  // "后视角"
  Choose(IDC_MODEL, 1);
  EXPECT_EQ(g_iFrameVariant, 1);
  Click(IDC_VIEW_RESET);
  EXPECT_EQ(g_iViewYaw, 0);
  EXPECT_EQ(g_iViewPitch, 0);
  EXPECT_TRUE(panel->ManualView());
  Choose(IDC_MODEL, 0);
  EXPECT_EQ(g_iFrameVariant, 0);

  Key('D');
  Key('W');
  Key(WXK_NUMPAD_ADD);
  EXPECT_EQ(m_view->Navigation().m_ptPan, (orvanta::PixelPoint{5, 5}));
  EXPECT_NEAR(m_view->Navigation().m_dZoom, 1.02, 1e-6);
  Key(WXK_NUMPAD0);
  EXPECT_EQ(m_view->Navigation().m_ptPan, (orvanta::PixelPoint{0, 0}));
  EXPECT_EQ(m_view->Navigation().m_dZoom, 1.0);
}

// Keys typed by a user after clicking the 3-D area, through the X server:
// every navigation key must reach the view, also after the first one.
TEST_F(ViewerGui, TheViewKeepsTheKeyboardFocusForItsNavigationKeys) {
  namespace x = testsupport::xinput;
  ASSERT_TRUE(x::Available());
  ASSERT_TRUE(x::FocusTopLevel(m_frame));
  ASSERT_TRUE(x::Click(m_view->Canvas(), {200, 200}));
  ASSERT_EQ(wxWindow::FindFocus(), m_view->Canvas());
  const orvanta::ViewNavigation &nav = m_view->Navigation();

  struct Step {
    x::KeySym key;
    int yaw, pitch;
    orvanta::PixelPoint pan;
    double zoom;
  };
  const Step steps[] = {
      {XK_Left, 5, 0, {0, 0}, 1.0},       {XK_Left, 10, 0, {0, 0}, 1.0},
      {XK_Up, 10, -5, {0, 0}, 1.0},       {XK_Right, 5, -5, {0, 0}, 1.0},
      {XK_Down, 5, 0, {0, 0}, 1.0},       {XK_d, 5, 0, {5, 0}, 1.0},
      {XK_w, 5, 0, {5, 5}, 1.0},          {XK_a, 5, 0, {0, 5}, 1.0},
      {XK_s, 5, 0, {0, 0}, 1.0},          {XK_KP_Add, 5, 0, {0, 0}, 1.02},
      {XK_KP_Add, 5, 0, {0, 0}, 1.04},    {XK_KP_Subtract, 5, 0, {0, 0}, 1.02},
      {XK_Left, 10, 0, {0, 0}, 1.02},     {XK_KP_0, 0, 0, {0, 0}, 1.0},
      {XK_Right, -5, 0, {0, 0}, 1.0},
  };
  int i = 0;
  for (const Step &s : steps) {
    SCOPED_TRACE(testing::Message() << "step " << i++ << ", key 0x" << std::hex << s.key);
    ASSERT_TRUE(x::Key(s.key));
    EXPECT_EQ(g_iViewYaw, s.yaw);
    EXPECT_EQ(g_iViewPitch, s.pitch);
    EXPECT_EQ(nav.m_ptPan, s.pan);
    EXPECT_NEAR(nav.m_dZoom, s.zoom, 1e-6);
    ASSERT_EQ(wxWindow::FindFocus(), m_view->Canvas());
  }
}

TEST_F(ViewerGui, DragReleasedOverThePanelStopsPanning) {
  wxUIActionSimulator sim;
  wxRect canvas = m_view->Canvas()->GetScreenRect();
  wxPoint start = canvas.GetPosition() + wxPoint(200, 200);
  const orvanta::ViewNavigation &nav = m_view->Navigation();
  sim.MouseMove(start);
  Pump(50);
  sim.MouseDown();
  ASSERT_TRUE(PumpUntil([&] { return nav.m_bDragging; }));
  sim.MouseMove(start + wxPoint(40, -30));
  EXPECT_TRUE(PumpUntil([&] { return nav.m_ptPan == orvanta::PixelPoint{40, 30}; }));

  wxPoint overPanel = ScreenRectOf(IDC_CONNECT).GetPosition() + wxPoint(5, 5);
  sim.MouseMove(overPanel);
  Pump(50);
  sim.MouseUp();
  ASSERT_TRUE(PumpUntil([&] { return !nav.m_bDragging; })) << "the release over the panel ends the drag";
  const orvanta::PixelPoint pan = nav.m_ptPan;
  EXPECT_EQ(nav.m_ptPanSaved, pan);
  EXPECT_FALSE(m_view->Canvas()->HasCapture());

  sim.MouseMove(start + wxPoint(-100, 50));
  Pump(100);
  EXPECT_EQ(nav.m_ptPan, pan) << "moves without a button do not pan";
}

TEST_F(ViewerGui, EnterAndEscapeLeaveThePanelOpen) {
  wxUIActionSimulator sim;
  wxRect field = ScreenRectOf(IDC_JOINT_DPOS);
  sim.MouseMove(field.GetPosition() + wxPoint(10, 10));
  sim.MouseClick();
  Pump(50);
  sim.Char(WXK_RETURN);
  sim.Char(WXK_ESCAPE);
  Pump(100);
  EXPECT_TRUE(m_view->Panel()->IsShown());
  EXPECT_TRUE(m_frame->IsShown());
  EXPECT_EQ(m_view->Panel()->GetRect().width, 300);
}

TEST_F(ViewerGui, CommandsWithoutLinkDoWhatTheNotConnectedStateSays) {
  const std::string title = m_frame->GetTitle().utf8_string();
  Click(IDC_DISCONNECT);  // disabled, but its handler still only repaints
  Click(IDC_CONNECT);  // the connection dialog, cancelled
  Click(IDC_SETTINGS);  // the settings, every value "/", cancelled
  EXPECT_EQ(m_dialogs, (std::vector<std::string>{"连接控制器", "参数"}));
  EXPECT_TRUE(m_messages.empty());
  Click(IDC_REDETECT);
  Click(IDC_XYZ_DEMO);
  EXPECT_EQ(m_messages, (std::vector<std::string>{"请连接控制器后再进行此操作", "请连接控制器后再进行此操作"}));
  EXPECT_FALSE(g_bXyzDemo);
  EXPECT_EQ(m_frame->GetTitle().utf8_string(), title);
  EXPECT_FALSE(m_view->Panel()->Control(IDC_DISCONNECT)->IsEnabled());
  EXPECT_TRUE(m_view->Panel()->Control(IDC_CONNECT)->IsEnabled());
}

TEST_F(ViewerGui, TriadFlagSurvivesARestartPerUser) {
  auto label = [this] { return m_view->Panel()->Control(IDC_SHOW_COOR)->GetLabel().utf8_string(); };
  ASSERT_TRUE(g_bShowCoor);
  EXPECT_EQ(label(), "隐藏坐标系");
  Click(IDC_SHOW_COOR);
  EXPECT_FALSE(g_bShowCoor);
  EXPECT_EQ(label(), "显示坐标系");

  Stop();
  g_bShowCoor = true;
  std::ifstream file(wxStandardPaths::Get().GetUserConfigDir().utf8_string() + "/Orvanta.conf");
  std::stringstream text;
  text << file.rdbuf();
  EXPECT_NE(text.str().find("[SoftWare/Orvanta]\nOrvanta_Coor=0"), std::string::npos) << text.str();

  Start();
  EXPECT_FALSE(g_bShowCoor);
  EXPECT_EQ(label(), "显示坐标系");
  Click(IDC_SHOW_COOR);  // leave the next test a shown triad
}

// The framework's recent-file list lives in the application's own group of
// the per-user settings, keeps four names and comes back on the next start.
TEST_F(ViewerGui, RecentFilesAreKeptUnderTheApplicationGroup) {
  const std::vector<std::string> files = {"/srv/a.orv", "/srv/b.orv", "/srv/c.orv", "/srv/d.orv", "/srv/e.orv"};
  for (const std::string &f : files) m_app->GetDocManager()->AddFileToHistory(f);
  Stop();

  const wxString group = wxString::FromUTF8(kProfileGroup);
  wxFileConfig stored("", "", wxStandardPaths::Get().GetUserConfigDir() + "/Orvanta.conf", "",
                      wxCONFIG_USE_LOCAL_FILE);
  EXPECT_FALSE(stored.HasEntry("/file1")) << "nothing at the top level";
  EXPECT_TRUE(stored.HasGroup(group));
  EXPECT_EQ(stored.Read(group + "/file1").utf8_string(), "/srv/e.orv") << "the newest first";
  EXPECT_EQ(stored.Read(group + "/file4").utf8_string(), "/srv/b.orv");
  EXPECT_FALSE(stored.HasEntry(group + "/file5"));

  Start();
  wxDocManager *docs = m_app->GetDocManager();
  ASSERT_EQ(docs->GetHistoryFilesCount(), 4u);
  EXPECT_EQ(docs->GetHistoryFile(0).utf8_string(), "/srv/e.orv");
  EXPECT_EQ(docs->GetHistoryFile(3).utf8_string(), "/srv/b.orv");
  while (docs->GetHistoryFilesCount() > 0) docs->RemoveFileFromHistory(0);  // leave the next test none
}

// A controller that records which links the viewer closes.
class ClosingController : public testsupport::IdleController {
 public:
  int32_t AuxClose(QMC_HANDLE handle) override {
    closed.push_back(handle);
    return 0;
  }
  std::vector<QMC_HANDLE> closed;
};

TEST_F(ViewerGui, DisconnectClosesTheLinkThroughTheAuxiliaryLibraryAndResetsThePanel) {
  ClosingController controller;
  orvanta::ControllerApi *previous = orvanta::SetController(&controller);
  int token = 0;
  const auto link = reinterpret_cast<QMC_HANDLE>(&token);
  g_hController = link;
  g_strConnName = "127.0.0.1";
  g_iFrame = 1;
  g_iFrameAxes = 4;
  m_view->Panel()->Control(IDC_CONNECT)->Disable();
  m_view->Panel()->Control(IDC_DISCONNECT)->Enable();

  Click(IDC_DISCONNECT);
  orvanta::SetController(previous);
  EXPECT_EQ(controller.closed, std::vector<QMC_HANDLE>{link});
  EXPECT_EQ(g_hController, nullptr);
  EXPECT_EQ(g_strConnName, "未连接");
  EXPECT_EQ(g_iFrame, 0);
  EXPECT_EQ(g_iFrameAxes, 0);
  EXPECT_TRUE(m_messages.empty()) << "a disconnect shows no message";
  CRobotChildDlg *panel = m_view->Panel();
  EXPECT_TRUE(panel->Control(IDC_CONNECT)->IsEnabled());
  EXPECT_FALSE(panel->Control(IDC_DISCONNECT)->IsEnabled());
  for (int first : {IDC_JOINT_DPOS, IDC_VIRT_DPOS, IDC_WORLD_DPOS, IDC_JOINT_MPOS}) {
    auto *field = dynamic_cast<wxTextCtrl *>(panel->Control(first + 5));
    EXPECT_EQ(field->GetValue().utf8_string(), "无");
    EXPECT_FALSE(field->IsEnabled());
  }
  EXPECT_EQ(panel->Control(IDC_WORLD_AXIS_NO + 2)->GetLabel(), "");
  EXPECT_EQ(panel->Control(IDC_VIRT_AXIS_NAME + 3)->GetLabel(), "RX") << "the virtual-axis names stay";
  PumpUntil([this] { return m_frame->GetTitle().utf8_string() == "Orvanta - 未连接 - 无机械手"; });
  EXPECT_EQ(m_frame->GetTitle().utf8_string(), "Orvanta - 未连接 - 无机械手");
}

}  // namespace

namespace {

namespace x = testsupport::xinput;

wxPoint CellMiddle(CGridCtrl *grid, int row, int col) {
  GridRect r;
  EXPECT_TRUE(grid->GetCellRect(row, col, &r));
  return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

wxPoint Middle(wxWindow *w) { return {w->GetClientSize().x / 2, w->GetClientSize().y / 2}; }

// The start-up registers every editor and cell type the grid's cells may
// open, whatever the static link keeps: this test program links the
// application's library as the program does and names no editor itself.
TEST_F(ViewerGui, StartUpRegistersEveryCellEditor) {
  for (int kind : {GRID_EDITOR_TEXT, GRID_EDITOR_LIST, GRID_EDITOR_CHECKLIST, GRID_EDITOR_DATE, GRID_EDITOR_TIME})
    EXPECT_TRUE(HasGridEditor(kind)) << kind;
  for (const char *name : {"CGridCellCombo", "CGridCellCheck", "CGridURLCell", "CGridCellCheckCombo",
                           "CGridCellDateTime", "CGridCellNumeric"})
    EXPECT_NE(FindGridCellClass(name), nullptr) << name;
}

// The settings dialog shown for real over a table robot (FRAME 18, 4 axes,
// whose first two parameters leave the X length to the dialog): its grid,
// which cells are combos or read-only, and a length typed through the
// grid's own editing: a refused one keeps the dialog open on its cell, an
// accepted one is written on OK.
TEST_F(ViewerGui, SettingsDialogEditsALengthThroughItsGrid) {
  ASSERT_TRUE(x::Available());
  g_iFrame = 18;
  g_iFrameAxes = 4;
  std::fill(std::begin(g_fFrameParam), std::end(g_fFrameParam), 0.0f);
  g_fAxisLength[0] = 100;
  g_bFlipY = true;
  g_bFlipZ = false;
  ASSERT_EQ(m_view->ModelStore()->BuildAndSelect(g_RobotState), 0);
  int params = -1;
  for (int i = 0; i < g_nFrameCount && params < 0; ++i)
    if (g_FrameParamList[i].entry.iFrame == 18 && g_FrameParamList[i].entry.iAxes == 4)
      params = g_FrameParamList[i].nParams;
  ASSERT_GT(params, 0);

  int shown = 0;
  orvanta::SetModalHook([&](wxDialog &dlg) {
    auto *set = dynamic_cast<CSetDlg *>(&dlg);
    ASSERT_NE(set, nullptr);
    ++shown;
    EXPECT_EQ(dlg.GetTitle().utf8_string(), "参数");
    dlg.Show();
    ASSERT_TRUE(PumpUntil([&] { return dlg.IsShownOnScreen(); }));
    ASSERT_TRUE(x::FocusTopLevel(&dlg));
    x::Settle(100);
    CGridCtrl *grid = set->Grid();
    ASSERT_EQ(grid->GetColumnCount(), 2);
    ASSERT_EQ(grid->GetRowCount(), 5 + params);
    for (int r = 0; r < grid->GetRowCount(); ++r) {
      SCOPED_TRACE(r);
      EXPECT_EQ(grid->GetRowHeight(r), r <= 5 ? 25 : grid->GetRowHeight(grid->GetRowCount() - 1));
      EXPECT_FALSE(grid->IsCellEditable(r, 0));
      // Directions and the X length apply to this kind; Y and Z do not.
      const bool applies = r <= 2;
      EXPECT_EQ(grid->IsCellEditable(r, 1), applies);
      const bool combo = grid->GetCell(r, 1)->IsKindOf(CGridCellCombo::GetThisClass());
      EXPECT_EQ(combo, r <= 1);
      if (combo) {
        EXPECT_TRUE(IsDropListStyle(static_cast<CGridCellCombo *>(grid->GetCell(r, 1))->GetStyle()));
      }
      if (!applies && r < 5) {
        EXPECT_EQ(grid->GetItemText(r, 1), "/");
      }
    }
    EXPECT_EQ(grid->GetItemText(0, 1), "向屏幕里为正");
    EXPECT_EQ(grid->GetItemText(1, 1), "向屏幕上为正");
    EXPECT_EQ(grid->GetItemText(2, 1), "100.0000");
    const int width = std::max(100, (dlg.GetClientSize().x - 50) / 2);
    EXPECT_EQ(grid->GetColumnWidth(0), width);
    EXPECT_EQ(grid->GetColumnWidth(1), width);
    wxImage picture = Capture(dlg.GetScreenRect());
    EXPECT_TRUE(picture.SaveFile(VIEWER_TEST_OUT "/settings_dialog.png", wxBITMAP_TYPE_PNG));

    wxWindow *ok = dlg.FindWindow(wxID_OK);
    ASSERT_NE(ok, nullptr);
    // A click makes the cell current; typing then starts an edit that
    // replaces its text, and Return ends it.
    ASSERT_TRUE(x::Click(grid, CellMiddle(grid, 2, 1)));
    ASSERT_TRUE(x::Type("abc\n"));
    EXPECT_EQ(grid->GetItemText(2, 1), "abc");
    ASSERT_TRUE(x::Click(ok, Middle(ok)));
    EXPECT_EQ(m_messages, std::vector<std::string>{"长度必须是大于0的数字"});
    EXPECT_TRUE(dlg.IsShown());
    EXPECT_EQ(grid->GetFocusCell(), CCellID(2, 1));
    EXPECT_FLOAT_EQ(g_fAxisLength[0], 100);

    ASSERT_TRUE(x::Type("250\n"));  // the grid has the keyboard again
    EXPECT_EQ(grid->GetItemText(2, 1), "250");
    ASSERT_TRUE(x::Click(ok, Middle(ok)));
    EXPECT_FALSE(dlg.IsShown());
  });
  Click(IDC_SETTINGS);
  orvanta::SetModalHook({});
  EXPECT_EQ(shown, 1);
  EXPECT_FLOAT_EQ(g_fAxisLength[0], 250);
  EXPECT_TRUE(g_bFlipY);  // the directions were left as they were
  EXPECT_FALSE(g_bFlipZ);
  g_iFrame = g_iFrameAxes = 0;
  g_bFlipY = false;
}

// Esc closes the connection dialog as its 取消 does, also once the name
// list has been dropped (and closed again, by Esc or by a pick): the
// list's entry must not keep the key. Real input through the X server.
TEST_F(ViewerGui, ConnectionDialogClosesOnEscapeAlsoAfterItsListDropped) {
  ASSERT_TRUE(x::Available());
  enum class Before { kNothing, kDropAndEscape, kDropAndPick, kTypeInEntry };
  for (Before before : {Before::kNothing, Before::kDropAndEscape, Before::kDropAndPick, Before::kTypeInEntry}) {
    SCOPED_TRACE(static_cast<int>(before));
    bool shownAfterEscape = true;
    int rc = 0;
    orvanta::SetModalHook([&](wxDialog &dlg) {
      auto *con = dynamic_cast<ConDlg *>(&dlg);
      ASSERT_NE(con, nullptr);
      dlg.Show();
      ASSERT_TRUE(PumpUntil([&] { return dlg.IsShownOnScreen(); }));
      ASSERT_TRUE(x::FocusTopLevel(&dlg));
      x::Settle(100);
      wxComboBox *names = con->Combo(IDC_IP);
      bool dropped = false;
      names->Bind(wxEVT_COMBOBOX_DROPDOWN, [&](wxCommandEvent &e) { dropped = true, e.Skip(); });
      names->Bind(wxEVT_COMBOBOX_CLOSEUP, [&](wxCommandEvent &e) { dropped = false, e.Skip(); });
      const wxSize size = names->GetSize();
      const wxPoint arrow(size.x - 10, size.y / 2), entry(20, size.y / 2);
      switch (before) {
        case Before::kNothing: break;
        case Before::kDropAndEscape:
          ASSERT_TRUE(x::Click(names, arrow));
          ASSERT_TRUE(x::SettleUntil([&] { return dropped; }));
          ASSERT_TRUE(x::Key(XK_Escape));
          ASSERT_TRUE(x::SettleUntil([&] { return !dropped; }));
          ASSERT_TRUE(dlg.IsShown()) << "the first Esc is the list's";
          break;
        case Before::kDropAndPick:
          ASSERT_TRUE(x::Click(names, arrow));
          ASSERT_TRUE(x::SettleUntil([&] { return dropped; }));
          ASSERT_TRUE(x::Key(XK_Down));
          ASSERT_TRUE(x::Key(XK_Return));
          ASSERT_TRUE(x::SettleUntil([&] { return !dropped; }));
          break;
        case Before::kTypeInEntry:
          ASSERT_TRUE(x::Click(names, entry));
          ASSERT_TRUE(x::Type("10"));
          break;
      }
      ASSERT_TRUE(x::Key(XK_Escape));
      shownAfterEscape = dlg.IsShown();
      rc = dlg.GetReturnCode();
      if (dlg.IsShown()) dlg.Hide();
    });
    Click(IDC_CONNECT);
    orvanta::SetModalHook({});
    EXPECT_FALSE(shownAfterEscape);
    EXPECT_EQ(rc, wxID_CANCEL);
    EXPECT_EQ(g_hController, nullptr);
    EXPECT_TRUE(m_messages.empty()) << testing::PrintToString(m_messages);
  }
}

// The XYZ demo's axis dialog shown for real, worked with real input: a
// field left empty or holding what is no axis number (letters typed are
// kept out, but pasted text and too many digits get in) is refused, on 完成
// or on Return in another field, with the toolkit's own words in Chinese;
// the dialog stays open with that field focused and all its text selected,
// so that what is typed next replaces it. A number is taken as it reads.
// (Return presses the default button for a moment before it clicks: what
// it leads to is waited for.)
TEST_F(ViewerGui, AxisDialogRefusesWhatIsNoAxisNumber) {
  ASSERT_TRUE(x::Available());
  enum class Confirm { kButton, kReturnInAnotherField };
  struct Case {
    int field;
    const char *typed;   // once the field is cleared
    const char *pasted;  // then, when given
    Confirm confirm;
    const char *refusal;  // nullptr: taken
    int value;            // the field's number once taken
  };
  const Case cases[] = {
      {IDC_AXIS_X, "", nullptr, Confirm::kButton, "必要的信息项目为空。", 5},
      {IDC_AXIS_Z, "", nullptr, Confirm::kReturnInAnotherField, "必要的信息项目为空。", 5},
      {IDC_AXIS_Y, "4", "2a", Confirm::kReturnInAnotherField, "'42a' 包含无效字符。", 5},
      {IDC_AXIS_X, "", "-3", Confirm::kButton, "'-3' 包含无效字符。", 5},
      {IDC_AXIS_Z, "2147483648", nullptr, Confirm::kButton, "'2147483648' 不在有效的字符串中", 5},
      {IDC_AXIS_X, "2147483647", nullptr, Confirm::kButton, nullptr, 2147483647},
      {IDC_AXIS_Y, "a-0b07 ", nullptr, Confirm::kReturnInAnotherField, nullptr, 7},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.typed) + (c.pasted ? c.pasted : ""));
    m_messages.clear();
    CXYZDamo dlg(m_frame);
    int *const value = c.field == IDC_AXIS_X ? &dlg.m_nAxisX : c.field == IDC_AXIS_Y ? &dlg.m_nAxisY : &dlg.m_nAxisZ;
    orvanta::SetModalHook([&](wxDialog &) {
      dlg.Show();
      ASSERT_TRUE(PumpUntil([&] { return dlg.IsShownOnScreen(); }));
      ASSERT_TRUE(x::FocusTopLevel(&dlg));
      x::Settle(100);
      auto *field = dynamic_cast<wxTextCtrl *>(dlg.FindWindow(c.field));
      wxWindow *other = dlg.FindWindow(c.field == IDC_AXIS_X ? IDC_AXIS_Y : IDC_AXIS_X);
      wxWindow *done = dlg.FindWindow(wxID_OK);
      ASSERT_TRUE(field && other && done);
      ASSERT_TRUE(x::Click(field, Middle(field)));
      ASSERT_TRUE(x::Key(XK_a, x::kControl));
      ASSERT_TRUE(x::Key(XK_BackSpace));
      ASSERT_TRUE(x::Type(c.typed));
      if (c.pasted) {
        {
          wxClipboardLocker lock;
          ASSERT_TRUE(!!lock && wxTheClipboard->SetData(new wxTextDataObject(c.pasted)));
        }
        ASSERT_TRUE(x::Key(XK_v, x::kControl));
        ASSERT_TRUE(x::SettleUntil([&] { return field->GetValue() == std::string(c.typed) + c.pasted; }))
            << field->GetValue();
      }
      if (c.confirm == Confirm::kButton) {
        ASSERT_TRUE(x::Click(done, Middle(done)));
      } else {
        ASSERT_TRUE(x::Click(other, Middle(other)));
        ASSERT_TRUE(x::Key(XK_Return));
      }
      if (c.refusal) {
        ASSERT_TRUE(x::SettleUntil([&] { return !m_messages.empty(); })) << "refused without a word";
        EXPECT_EQ(m_messages, std::vector<std::string>{c.refusal});
        ASSERT_TRUE(dlg.IsShown()) << "the refusal ended the dialog";
        EXPECT_TRUE(x::SettleUntil([&] { return wxWindow::FindFocus() == field; })) << "the focus is elsewhere";
        long from = -1, to = -1;
        field->GetSelection(&from, &to);
        EXPECT_EQ(from, 0);
        EXPECT_EQ(to, field->GetLastPosition()) << "not all of the text is selected";
        ASSERT_TRUE(x::Type("5\n"));  // replaces the refused text, and Return takes it
      }
      EXPECT_TRUE(x::SettleUntil([&] { return !dlg.IsShown(); })) << "still open on " << field->GetValue();
      if (dlg.IsShown()) dlg.Hide();
    });
    EXPECT_EQ(orvanta::RunModal(dlg), wxID_OK);
    orvanta::SetModalHook({});
    EXPECT_EQ(*value, c.value);
    EXPECT_EQ(m_messages.size(), c.refusal ? 1u : 0u) << testing::PrintToString(m_messages);
  }
}

}  // namespace
