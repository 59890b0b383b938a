// The viewer on a live link: the real program's windows and the real
// controller libraries against the simulated controller, over loopback TCP
// and over a pseudo-terminal.
#include "gui_fixture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include <wx/combobox.h>
#include <wx/listbox.h>

#include "condlg.h"
#include "controller.h"
#include "controller_live.h"
#include "frame_table.h"
#include "number_text.h"
#include "pty_server.h"
#include "quelvo.h"
#include "resource.h"
#include "robot_globals.h"
#include "switchdlg.h"
#include "tcp_server.h"
#include "udp_responder.h"
#include "xyzdamo.h"

namespace {

using orvanta::live::TimerId;

void Press(wxDialog &dlg, int id) {
  wxCommandEvent event(wxEVT_BUTTON, id);
  event.SetEventObject(&dlg);
  dlg.GetEventHandler()->ProcessEvent(event);
}

// Lit pixels of an image: anything but the black background.
long LitPixels(const wxImage &image) {
  long lit = 0;
  for (int y = 0; y < image.GetHeight(); ++y)
    for (int x = 0; x < image.GetWidth(); ++x)
      lit += image.GetRed(x, y) + image.GetGreen(x, y) + image.GetBlue(x, y) > 30;
  return lit;
}

class LiveLink : public ViewerGui {
 protected:
  void SetUp() override {
    qmcsim::AddPreset(m_config.machine, m_preset);
    ViewerGui::SetUp();
    m_previous = orvanta::SetController(&m_api);
  }

  void TearDown() override {
    if (g_hController) Click(IDC_DISCONNECT);
    orvanta::SetController(m_previous);
    if (m_tcp) m_tcp->Stop();
    if (m_pty) m_pty->Stop();
    if (m_discovery) m_discovery->Stop();
    unsetenv("QUELVO_DISCOVERY_PORT");
    setenv("QUELVO_COM1", "/nonexistent/tty", 1);
    setenv("QUELVO_COM5", "/nonexistent/tty", 1);
    ViewerGui::TearDown();
  }

  qmcsim::Controller &Sim() {
    if (!m_sim) m_sim = std::make_unique<qmcsim::Controller>(m_config);
    return *m_sim;
  }

  // The simulator on a loopback port; the name the dialog is given for it
  // is probed first, so a discovery responder answers there too.
  std::string ServeTcp() {
    m_tcp = std::make_unique<qmcsim::TcpServer>(Sim());
    EXPECT_EQ(m_tcp->Start("127.0.0.1", 0), "");
    m_discovery = std::make_unique<qmcsim::UdpResponder>();
    EXPECT_EQ(m_discovery->Start("127.0.0.1", 0), "");
    setenv("QUELVO_DISCOVERY_PORT", std::to_string(m_discovery->Port()).c_str(), 1);
    return "127.0.0.1:" + std::to_string(m_tcp->Port());
  }

  void ServeSerial(int port) {
    m_pty = std::make_unique<qmcsim::PtyServer>(Sim());
    ASSERT_EQ(m_pty->Start(), "");
    setenv(("QUELVO_COM" + std::to_string(port)).c_str(), m_pty->SlavePath().c_str(), 1);
  }

  // Answers the connection dialog with fill, then presses button; answers a
  // robot choice with choose (cancel when it returns -1).
  void AnswerDialogs(std::function<void(ConDlg &)> fill, int button,
                     std::function<int(CSwitchDlg &)> choose = [](CSwitchDlg &) { return -1; }) {
    orvanta::SetModalHook([this, fill, button, choose](wxDialog &dlg) {
      m_dialogs.push_back(dlg.GetTitle().utf8_string());
      if (auto *con = dynamic_cast<ConDlg *>(&dlg)) {
        fill(*con);
        Press(dlg, button);
      } else if (auto *robots = dynamic_cast<CSwitchDlg *>(&dlg)) {
        const int line = choose(*robots);
        if (line >= 0) robots->List()->SetSelection(line);
        Press(dlg, line >= 0 ? wxID_OK : wxID_CANCEL);
      }
    });
  }

  void ConnectByName(const std::string &name) {
    AnswerDialogs([name](ConDlg &dlg) { dlg.Combo(IDC_IP)->SetValue(wxString::FromUTF8(name)); }, IDC_CONNECT_IP);
    Click(IDC_CONNECT);
  }

  std::string RobotName() const {
    for (int i = 0; i < g_nFrameCount; ++i)
      if (g_FrameDescription[i].entry.iFrame == g_iFrame && g_FrameDescription[i].entry.iAxes == g_iFrameAxes)
        return g_FrameDescription[i].strName;
    return "";
  }

  // With the simulator's clock held at t, the model's positions and the
  // panel come to show the simulator's measured joint and world positions.
  bool Follows(double t) {
    Sim().FreezeTime(t);
    return PumpUntil([&] {
      for (int k = 0; k < 6; ++k) {
        if (g_iJointAxis[k] >= 0 && std::fabs(g_fJointPos[k] - Sim().Mpos(g_iJointAxis[k])) > 1e-3) return false;
        if (g_iWorldAxis[k] >= 0 && std::fabs(g_fWorldPos[k] - Sim().WorldDpos(g_iWorldAxis[k])) > 1e-2) return false;
      }
      return true;
    });
  }

  void ExpectPanelShowsJoints() {
    for (int k = 0; k < 4; ++k) {
      SCOPED_TRACE(k);
      EXPECT_EQ(Text(IDC_JOINT_AXIS_NO + k), std::to_string(g_iJointAxis[k]));
      EXPECT_NEAR(std::atof(Text(IDC_JOINT_MPOS + k).c_str()), Sim().Mpos(g_iJointAxis[k]) * g_fAngleScale, 2e-3);
    }
    EXPECT_EQ(Text(IDC_JOINT_MPOS + 4), "无");
  }

  // Saves the 3-D area into the build folder; returns its lit pixels.
  long Screenshot(const std::string &file) {
    wxImage scene = ReadScene();
    EXPECT_TRUE(scene.SaveFile(VIEWER_TEST_OUT "/" + file, wxBITMAP_TYPE_PNG));
    return LitPixels(scene);
  }

  void ExpectNotConnected() {
    EXPECT_EQ(g_hController, nullptr);
    EXPECT_EQ(m_view->TimerPeriod(TimerId::kLinkCheck), 0);
    EXPECT_EQ(m_view->TimerPeriod(TimerId::kPositionPoll), 0);
    CRobotChildDlg *panel = m_view->Panel();
    EXPECT_TRUE(panel->Control(IDC_CONNECT)->IsEnabled());
    EXPECT_FALSE(panel->Control(IDC_DISCONNECT)->IsEnabled());
    for (int first : {IDC_JOINT_DPOS, IDC_VIRT_DPOS, IDC_WORLD_DPOS, IDC_JOINT_MPOS}) {
      for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(Text(first + i), "无");
        EXPECT_FALSE(panel->Control(first + i)->IsEnabled());
      }
    }
    for (int first : {IDC_JOINT_AXIS_NO, IDC_WORLD_AXIS_NO, IDC_MPOS_AXIS_NO})
      for (int i = 0; i < 6; ++i) EXPECT_EQ(Text(first + i), "");
    EXPECT_TRUE(PumpUntil([this] { return m_frame->GetTitle().utf8_string() == "Orvanta - 未连接 - 无机械手"; }))
        << m_frame->GetTitle();
  }

  std::string m_preset = "scara4";  // the robot the simulator starts with
  qmcsim::Config m_config;
  std::unique_ptr<qmcsim::Controller> m_sim;
  std::unique_ptr<qmcsim::TcpServer> m_tcp;
  std::unique_ptr<qmcsim::PtyServer> m_pty;
  std::unique_ptr<qmcsim::UdpResponder> m_discovery;
  orvanta::LiveController m_api;
  orvanta::ControllerApi *m_previous = nullptr;
};

TEST_F(LiveLink, TcpLinkDetectsTheScaraDrawsItAndFollowsItsMotion) {
  const std::string name = ServeTcp();
  Sim().FreezeTime(1.0);
  ConnectByName(name);
  ASSERT_NE(g_hController, nullptr) << testing::PrintToString(m_messages);
  EXPECT_TRUE(m_messages.empty()) << testing::PrintToString(m_messages);
  EXPECT_EQ(g_iFrame, 1);
  EXPECT_EQ(g_iFrameAxes, 4);
  EXPECT_EQ(std::vector<int32_t>(g_iJointAxis, g_iJointAxis + 4), (std::vector<int32_t>{0, 1, 2, 3}));
  EXPECT_FLOAT_EQ(g_fFrameParam[0], 250.0f);
  ASSERT_FALSE(RobotName().empty());
  EXPECT_TRUE(PumpUntil([&] { return m_frame->GetTitle().utf8_string() == "Orvanta - " + name + " - " + RobotName(); }))
      << m_frame->GetTitle();
  // A network link is checked every 100 ms and polled every 50 ms.
  EXPECT_EQ(m_view->TimerPeriod(TimerId::kLinkCheck), 100);
  EXPECT_EQ(m_view->TimerPeriod(TimerId::kPositionPoll), 50);
  EXPECT_FALSE(m_view->Panel()->Control(IDC_CONNECT)->IsEnabled());

  ASSERT_TRUE(Follows(1.0));
  ExpectPanelShowsJoints();
  const std::string before = Text(IDC_JOINT_MPOS);
  EXPECT_GT(Screenshot("live_scara_tcp.png"), 2000) << "the robot is drawn";

  ASSERT_TRUE(Follows(3.5));
  ExpectPanelShowsJoints();
  EXPECT_NE(Text(IDC_JOINT_MPOS), before);
  EXPECT_EQ(Text(IDC_WORLD_AXIS_NO), "4");
  EXPECT_NEAR(std::atof(Text(IDC_WORLD_DPOS).c_str()), Sim().WorldDpos(4), 2e-2) << "X";
  EXPECT_GT(Screenshot("live_scara_tcp_moved.png"), 2000);
  EXPECT_EQ(m_dialogs, std::vector<std::string>{"连接控制器"}) << "one robot: no choice";
}

TEST_F(LiveLink, SilentControllerEndsTheLinkWithOneMessage) {
  ConnectByName(ServeTcp());
  ASSERT_NE(g_hController, nullptr);
  ASSERT_EQ(QMC_SetTimeOut(g_hController, 300), 0);
  ASSERT_TRUE(Follows(2.0));

  qmcsim::Fault silence;
  silence.kind = qmcsim::FaultKind::kDrop;
  silence.count = -1;  // until cleared: the controller says nothing more
  Sim().Faults().Add(silence);
  EXPECT_TRUE(PumpUntil([] { return g_hController == nullptr; }, 15000));
  Pump(1000);  // nothing more comes of the lost link
  EXPECT_EQ(m_messages, std::vector<std::string>{"连接已断开"});
  ExpectNotConnected();
  EXPECT_EQ(g_iFrame, 0);
}

TEST_F(LiveLink, DisconnectClosesTheLinkAndResetsThePanel) {
  ConnectByName(ServeTcp());
  const QMC_HANDLE link = g_hController;
  ASSERT_NE(link, nullptr);
  ASSERT_TRUE(Follows(1.5));
  Click(IDC_DISCONNECT);
  EXPECT_TRUE(m_messages.empty());
  ExpectNotConnected();
  uint8_t state = 0;
  EXPECT_NE(QMC_GetState(link, &state), 0) << "the link is closed";
  EXPECT_EQ(Screenshot("live_disconnected.png"), 0) << "nothing is drawn without a link";
}

TEST_F(LiveLink, SerialLinkOverAPseudoTerminal) {
  ServeSerial(5);
  AnswerDialogs([](ConDlg &dlg) { dlg.Combo(IDC_COM_PORT)->SetValue("5"); }, IDC_CONNECT_COM);
  Click(IDC_CONNECT);
  ASSERT_NE(g_hController, nullptr) << testing::PrintToString(m_messages);
  EXPECT_EQ(g_iFrame, 1);
  EXPECT_TRUE(PumpUntil([&] { return m_frame->GetTitle().utf8_string() == "Orvanta - COM5 - " + RobotName(); }))
      << m_frame->GetTitle();
  // A serial link is slower: checked and polled every 200 ms.
  EXPECT_EQ(m_view->TimerPeriod(TimerId::kLinkCheck), 200);
  EXPECT_EQ(m_view->TimerPeriod(TimerId::kPositionPoll), 200);
  ASSERT_TRUE(Follows(0.5));
  ExpectPanelShowsJoints();
  ASSERT_TRUE(Follows(2.5));
  ExpectPanelShowsJoints();
  EXPECT_GT(Screenshot("live_scara_serial.png"), 2000);
  Click(IDC_DISCONNECT);
  ExpectNotConnected();
  EXPECT_TRUE(m_messages.empty()) << testing::PrintToString(m_messages);
}

TEST_F(LiveLink, SerialScanOpensThePortThatAnswers) {
  ServeSerial(1);
  AnswerDialogs([](ConDlg &dlg) { dlg.Combo(IDC_COM_PORT)->SetValue("9"); }, IDC_AUTO_CONNECT);
  Click(IDC_CONNECT);
  ASSERT_NE(g_hController, nullptr) << testing::PrintToString(m_messages);
  EXPECT_EQ(g_iFrame, 1);
  EXPECT_TRUE(PumpUntil([&] { return m_frame->GetTitle().utf8_string() == "Orvanta - COM1 - " + RobotName(); }))
      << m_frame->GetTitle();
  ASSERT_TRUE(Follows(1.0));
  EXPECT_TRUE(m_messages.empty()) << testing::PrintToString(m_messages);
}

std::vector<std::string> Items(wxComboBox *combo) {
  std::vector<std::string> items;
  for (unsigned i = 0; i < combo->GetCount(); ++i) items.push_back(combo->GetString(i).utf8_string());
  return items;
}

TEST_F(LiveLink, ConnectionDialogListsWhatTheLibraryFindsAndStartsOnItsDefaults) {
  qmcsim::UdpResponder other;  // a controller elsewhere on the (loopback) network
  ASSERT_EQ(other.Start("127.0.0.2", 0, "127.255.255.255"), "");
  setenv("QUELVO_DISCOVERY_PORT", std::to_string(other.Port()).c_str(), 1);
  setenv("QUELVO_DISCOVERY_BROADCAST", "127.255.255.255", 1);
  ServeSerial(3);
  std::vector<std::string> names, ports;
  std::string name, baud, parity;
  orvanta::SetModalHook([&](wxDialog &dlg) {
    auto &con = dynamic_cast<ConDlg &>(dlg);
    names = Items(con.Combo(IDC_IP));
    ports = Items(con.Combo(IDC_COM_PORT));
    name = con.Combo(IDC_IP)->GetValue().utf8_string();
    baud = con.Combo(IDC_BAUD)->GetValue().utf8_string();
    parity = con.Combo(IDC_PARITY)->GetValue().utf8_string();
    con.OnDropdownComList();  // a listed port is not opened again, nor listed twice
    ports.push_back(std::to_string(con.Combo(IDC_COM_PORT)->GetCount()));
    Press(dlg, wxID_CANCEL);
  });
  Click(IDC_CONNECT);
  unsetenv("QUELVO_DISCOVERY_BROADCAST");
  other.Stop();
  EXPECT_EQ(names, (std::vector<std::string>{"127.0.0.1", "192.168.0.11", "LOCAL", "192.168.1.11", "127.0.0.2"}));
  EXPECT_EQ(ports, (std::vector<std::string>{"3", "1"}));
  EXPECT_EQ(name, "127.0.0.1");
  EXPECT_EQ(baud, "38400");
  EXPECT_EQ(parity, "无校验");
  EXPECT_EQ(g_hController, nullptr) << "cancelled";
  EXPECT_TRUE(m_messages.empty()) << testing::PrintToString(m_messages);
}

TEST_F(LiveLink, TwoRobotsAreChosenByLineAndTheChoiceIsPreselectedLater) {
  ASSERT_EQ(qmcsim::AddRobotSpec(m_config.machine,
                                 "frame=1;joints=8,9,10,11;virtuals=12,13,14,15;table=200;"
                                 "params=300,250,3600,3600,3600,50,20"),
            "");
  const std::string name = ServeTcp();
  std::vector<std::string> lines;
  int preselected = -1;
  auto second = [&](CSwitchDlg &dlg) {
    lines.clear();
    for (unsigned i = 0; i < dlg.List()->GetCount(); ++i) lines.push_back(dlg.List()->GetString(i).utf8_string());
    preselected = dlg.List()->GetSelection();
    return 1;
  };
  AnswerDialogs([name](ConDlg &dlg) { dlg.Combo(IDC_IP)->SetValue(name); }, IDC_CONNECT_IP, second);
  Click(IDC_CONNECT);
  ASSERT_NE(g_hController, nullptr);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(preselected, 0);
  EXPECT_NE(lines[0], lines[1]) << "the BASE text tells the robots apart";
  EXPECT_EQ(g_iJointAxis[0], 8);
  EXPECT_FLOAT_EQ(g_fFrameParam[0], 300.0f) << "the second robot's parameters";
  ASSERT_TRUE(Follows(1.0));

  // Redetect: the robot shown is preselected; cancelling keeps it.
  AnswerDialogs([](ConDlg &) {}, wxID_CANCEL, [&](CSwitchDlg &dlg) {
    preselected = dlg.List()->GetSelection();
    return -1;
  });
  Click(IDC_REDETECT);
  EXPECT_EQ(preselected, 1);
  EXPECT_EQ(g_iJointAxis[0], 8);
  EXPECT_EQ(m_view->TimerPeriod(TimerId::kPositionPoll), 50);
  EXPECT_TRUE(m_messages.empty()) << testing::PrintToString(m_messages);
}

// The model combo names the variant the view draws: a remembered "模型 1"
// that the detected robot lacks gives way to "模型 0" on the combo too.
TEST_F(LiveLink, ModelComboShowsTheVariantDrawn) {
  ASSERT_EQ(qmcsim::AddRobotSpec(m_config.machine, "frame=1;joints=8,9,10;virtuals=12,13,14;table=200;"
                                                   "params=300,250,3600,3600,3600,50"),
            "");
  const std::string name = ServeTcp();
  auto *combo = dynamic_cast<wxChoice *>(m_view->Panel()->Control(IDC_MODEL));
  struct Case {
    int line;  // robot chosen: 0 the 4-axis SCARA, which has a model 1; 1 the 3-axis one, which has not
    int axes;
    int variant;
  };
  const Case cases[] = {{1, 3, 0}, {0, 4, 1}, {1, 3, 0}};
  bool connected = false;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.line);
    Choose(IDC_MODEL, 1);
    ASSERT_EQ(g_iFrameVariant, 1);
    AnswerDialogs([name](ConDlg &dlg) { dlg.Combo(IDC_IP)->SetValue(name); }, IDC_CONNECT_IP,
                  [&c](CSwitchDlg &) { return c.line; });
    Click(connected ? IDC_REDETECT : IDC_CONNECT);
    connected = true;
    ASSERT_NE(g_hController, nullptr) << testing::PrintToString(m_messages);
    EXPECT_EQ(g_iFrameAxes, c.axes);
    EXPECT_EQ(g_iFrameVariant, c.variant);
    EXPECT_EQ(combo->GetSelection(), c.variant);
    EXPECT_EQ(combo->GetStringSelection().utf8_string(), "模型 " + std::to_string(c.variant));
  }
  EXPECT_TRUE(m_messages.empty()) << testing::PrintToString(m_messages);
}

TEST_F(LiveLink, XyzDemoMovesTheGantryByThreeAxes) {
  ConnectByName(ServeTcp());
  ASSERT_NE(g_hController, nullptr);
  orvanta::SetModalHook([this](wxDialog &dlg) {
    m_dialogs.push_back(dlg.GetTitle().utf8_string());
    const std::pair<int, const char *> axes[] = {{IDC_AXIS_X, "4"}, {IDC_AXIS_Y, "5"}, {IDC_AXIS_Z, "7"}};
    for (const auto &[id, text] : axes) dynamic_cast<wxTextCtrl *>(dlg.FindWindow(id))->SetValue(text);
    Press(dlg, wxID_OK);
  });
  Click(IDC_XYZ_DEMO);
  EXPECT_EQ(m_dialogs.back(), "请输入轴号");
  ASSERT_TRUE(g_bXyzDemo);
  EXPECT_EQ(std::vector<int32_t>(g_iJointAxis, g_iJointAxis + 4), (std::vector<int32_t>{4, 5, 7, -1}));
  EXPECT_EQ(m_view->TimerPeriod(TimerId::kPositionPoll), 100);
  EXPECT_TRUE(PumpUntil([this] { return m_frame->GetTitle().utf8_string().find(" - xyz演示") != std::string::npos; }));

  Sim().FreezeTime(2.0);
  EXPECT_TRUE(PumpUntil([&] {
    for (int i = 0; i < 3; ++i)
      if (std::fabs(g_fWorldPos[i] - Sim().Dpos(g_iJointAxis[i])) > 1e-3) return false;
    return true;
  }));
  // The demo shows the values read as numbers in every group; the last one
  // came with the reply's line break.
  for (int row = 0; row < 3; ++row) {
    SCOPED_TRACE(row);
    for (int first : {IDC_JOINT_DPOS, IDC_JOINT_MPOS, IDC_VIRT_DPOS, IDC_WORLD_DPOS})
      EXPECT_EQ(Text(first + row), orvanta::live::Fixed3(g_fWorldPos[row]));
  }
  EXPECT_NEAR(std::atof(Text(IDC_JOINT_DPOS + 1).c_str()), Sim().Dpos(5), 1e-3);
  EXPECT_EQ(Text(IDC_JOINT_DPOS + 3), "无");
  EXPECT_GT(Screenshot("live_xyz_demo.png"), 2000) << "the gantry is drawn";
  EXPECT_TRUE(m_messages.empty()) << testing::PrintToString(m_messages);
}

}  // namespace

namespace {

// Two catalogue robots on one controller beside the SCARA: the choice
// lists all three, and the one chosen is built, named and seen moving.
TEST_F(LiveLink, CatalogueRobotIsChosenFromSeveralAndMoves) {
  ASSERT_TRUE(qmcsim::AddPreset(m_config.machine, "frame17-5"));
  ASSERT_TRUE(qmcsim::AddPreset(m_config.machine, "frame13-4"));
  const std::string name = ServeTcp();
  std::vector<std::string> lines;
  auto spider = [&](CSwitchDlg &dlg) {
    for (unsigned i = 0; i < dlg.List()->GetCount(); ++i) lines.push_back(dlg.List()->GetString(i).utf8_string());
    return 2;
  };
  AnswerDialogs([name](ConDlg &dlg) { dlg.Combo(IDC_IP)->SetValue(name); }, IDC_CONNECT_IP, spider);
  Click(IDC_CONNECT);
  ASSERT_NE(g_hController, nullptr) << testing::PrintToString(m_messages);
  EXPECT_EQ(lines.size(), 3u);
  EXPECT_EQ(g_iFrame, 13);
  EXPECT_EQ(g_iFrameAxes, 4);
  EXPECT_TRUE(PumpUntil([&] {
    return m_frame->GetTitle().utf8_string() == "Orvanta - " + name + " - FRAME13-4轴垂直蜘蛛手，R类型控制器支持-4轴";
  })) << m_frame->GetTitle();
  ASSERT_TRUE(Follows(1.0));
  const wxImage before = ReadScene();
  ASSERT_TRUE(Follows(3.5));
  const wxImage after = ReadScene();
  EXPECT_TRUE(before.SaveFile(VIEWER_TEST_OUT "/live_spider_before.png", wxBITMAP_TYPE_PNG));
  EXPECT_TRUE(after.SaveFile(VIEWER_TEST_OUT "/live_spider_after.png", wxBITMAP_TYPE_PNG));
  EXPECT_GT(LitPixels(before), 2000) << "the robot is drawn";
  long changed = 0;
  for (int y = 0; y < before.GetHeight(); ++y)
    for (int x = 0; x < before.GetWidth(); ++x)
      changed += before.GetRed(x, y) != after.GetRed(x, y) || before.GetGreen(x, y) != after.GetGreen(x, y);
  EXPECT_GT(changed, 200) << "the spider moves";
  EXPECT_TRUE(m_messages.empty()) << testing::PrintToString(m_messages);
}

}  // namespace

namespace {

// The hexapod draws its platform from the virtual axes the position poll
// reads: it moves with the simulator, a repaint asks the controller
// nothing, a failing poll leaves the last pose drawn, and a silent
// controller ends the link as for any robot.
class LiveHexapod : public LiveLink {
 protected:
  LiveHexapod() { m_preset = "frame66-6"; }

  long Changed(const wxImage &a, const wxImage &b, int rows) {
    long changed = 0;
    for (int y = 0; y < rows && y < a.GetHeight(); ++y)
      for (int x = 0; x < a.GetWidth(); ++x)
        changed += a.GetRed(x, y) != b.GetRed(x, y) || a.GetGreen(x, y) != b.GetGreen(x, y) ||
                   a.GetBlue(x, y) != b.GetBlue(x, y);
    return changed;
  }

  void ExpectPanelShowsTheWorld() {
    for (int k = 0; k < 6; ++k) {
      SCOPED_TRACE(k);
      ASSERT_GE(g_iWorldAxis[k], 0);
      EXPECT_NEAR(std::atof(Text(IDC_WORLD_DPOS + k).c_str()), Sim().WorldDpos(g_iWorldAxis[k]), 2e-2);
    }
  }
};

TEST_F(LiveHexapod, PlatformFollowsThePollAndRepaintsAskNothing) {
  const std::string name = ServeTcp();
  Sim().FreezeTime(1.0);
  ConnectByName(name);
  ASSERT_NE(g_hController, nullptr) << testing::PrintToString(m_messages);
  ASSERT_EQ(QMC_SetTimeOut(g_hController, 300), 0);
  EXPECT_EQ(g_iFrame, 66);
  EXPECT_TRUE(PumpUntil([&] { return m_frame->GetTitle().utf8_string() == "Orvanta - " + name + " - " + RobotName(); }))
      << m_frame->GetTitle();

  ASSERT_TRUE(Follows(1.0));
  ExpectPanelShowsTheWorld();
  const wxImage before = ReadScene();
  ASSERT_TRUE(Follows(3.0));
  ExpectPanelShowsTheWorld();
  const wxImage after = ReadScene();
  EXPECT_TRUE(before.SaveFile(VIEWER_TEST_OUT "/live_hexapod_before.png", wxBITMAP_TYPE_PNG));
  EXPECT_TRUE(after.SaveFile(VIEWER_TEST_OUT "/live_hexapod_after.png", wxBITMAP_TYPE_PNG));
  EXPECT_GT(LitPixels(before), 2000) << "the hexapod is drawn";
  // The platform rides above the base, in the upper half of the picture.
  EXPECT_GT(Changed(before, after, before.GetHeight() / 2), 200) << "the platform moves";

  // The poll's query, as the simulator logged it.
  int query = -1;
  for (const qmcsim::LogEntry &e : Sim().Log())
    if (e.Text().find("WORLD_DPOS") != std::string::npos) query = e.code;
  ASSERT_GE(query, 0);

  // Without the poll, repaints send nothing but the link check goes on.
  m_view->StopTimer(TimerId::kPositionPoll);
  Pump(300);
  Sim().ClearLog();
  for (int i = 0; i < 5; ++i) {
    m_view->RefreshView();
    Pump(60);
  }
  EXPECT_EQ(LitPixels(ReadScene()), LitPixels(after));
  for (const qmcsim::LogEntry &e : Sim().Log()) EXPECT_EQ(e.Text().find("DPOS"), std::string::npos) << e.Text();

  // A poll that fails leaves the last pose drawn. (It fails at once: a
  // poll left waiting for its time-out would hold the test's event loop.)
  qmcsim::Fault noPoll;
  noPoll.kind = qmcsim::FaultKind::kStatus;
  noPoll.value = 1;
  noPoll.count = -1;
  noPoll.function = 72;
  noPoll.code = query;
  Sim().Faults().Add(noPoll);
  Sim().FreezeTime(5.0);
  m_view->StartTimer(TimerId::kPositionPoll, 50);
  Pump(1500);
  ASSERT_NE(g_hController, nullptr) << "the link check still gets its answers";
  EXPECT_EQ(Changed(after, ReadScene(), after.GetHeight()), 0) << "the last pose stays";

  // Silent altogether: the link ends with the one message, as for the SCARA.
  Sim().Faults().Clear();
  qmcsim::Fault silence;
  silence.kind = qmcsim::FaultKind::kDrop;
  silence.count = -1;
  Sim().Faults().Add(silence);
  EXPECT_TRUE(PumpUntil([] { return g_hController == nullptr; }, 15000));
  Pump(500);
  EXPECT_EQ(m_messages, std::vector<std::string>{"连接已断开"});
  ExpectNotConnected();
}

}  // namespace
