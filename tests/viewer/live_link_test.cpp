// The viewer on a live link: the real program's windows and the real
// controller libraries against the simulated controller, over loopback TCP
// and over a pseudo-terminal.
#include "gui_fixture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include <wx/combobox.h>
#include <wx/listbox.h>

#include "condlg.h"
#include "connect_dispatch.h"
#include "controller.h"
#include "controller_live.h"
#include "device_server.h"
#include "device_sim.h"
#include "frame_table.h"
#include "number_text.h"
#include "options.h"
#include "pty_server.h"
#include "quelvo.h"
#include "resource.h"
#include "robot_globals.h"
#include "setdlg.h"
#include "switchdlg.h"
#include "tcp_server.h"
#include "gridctrl.h"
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

  void ChosenRobotMoves(const std::vector<const char *> &presets, int line, int frame, int axes,
                        const std::string &title, const std::string &png, long moved);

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

// The viewer opens "LOCAL" through the shared library, which finds the
// simulator's device front end in the device folder (another socket, as a
// device in another process would be).
TEST_F(LiveLink, LocalControllerThroughTheDeviceFolder) {
  char folder[] = "/tmp/orvanta-devices-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  qmcsim::SimDevices devices(Sim());
  devices.AddLocal();
  qmcsim::DeviceServer server(devices);
  ASSERT_EQ(server.Start(folder), "");
  setenv("QUELVO_DEVICE_DIR", folder, 1);
  Sim().FreezeTime(1.0);
  ConnectByName("LOCAL");
  ASSERT_NE(g_hController, nullptr) << testing::PrintToString(m_messages);
  EXPECT_EQ(g_iFrame, 1);
  EXPECT_TRUE(PumpUntil([&] { return m_frame->GetTitle().utf8_string() == "Orvanta - LOCAL - " + RobotName(); }))
      << m_frame->GetTitle();
  ASSERT_TRUE(Follows(1.0));
  ExpectPanelShowsJoints();
  const std::string before = Text(IDC_JOINT_MPOS);
  ASSERT_TRUE(Follows(3.5));
  ExpectPanelShowsJoints();
  EXPECT_NE(Text(IDC_JOINT_MPOS), before);
  EXPECT_GT(Screenshot("live_scara_local.png"), 2000) << "the robot is drawn";
  Click(IDC_DISCONNECT);
  ExpectNotConnected();
  EXPECT_TRUE(m_messages.empty()) << testing::PrintToString(m_messages);
  unsetenv("QUELVO_DEVICE_DIR");
  server.Stop();
  rmdir(folder);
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
    // The dialog comes with the fixed names; the network search fills in
    // the rest when it answers, off the window's thread.
    EXPECT_EQ(Items(con.Combo(IDC_IP)), orvanta::live::FixedConnectNames());
    ASSERT_TRUE(PumpUntil([&] { return !con.Searching(); }));
    names = Items(con.Combo(IDC_IP));
    ports = Items(con.Combo(IDC_COM_PORT));
    name = con.Combo(IDC_IP)->GetValue().utf8_string();
    baud = con.Combo(IDC_BAUD)->GetValue().utf8_string();
    parity = con.Combo(IDC_PARITY)->GetValue().utf8_string();
    con.OnDropdownIpList();  // searched again: the same names, none twice, the entry kept
    ASSERT_TRUE(PumpUntil([&] { return !con.Searching(); }));
    EXPECT_EQ(Items(con.Combo(IDC_IP)), names);
    EXPECT_EQ(con.Combo(IDC_IP)->GetValue().utf8_string(), name);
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

// "模型 1" picked on the panel is part of the match: a robot that has no
// second model is reported and not shown, and the combo keeps the pick.
TEST_F(LiveLink, PickedModelTheRobotLacksIsReported) {
  ASSERT_EQ(qmcsim::AddRobotSpec(m_config.machine, "frame=1;joints=8,9,10;virtuals=12,13,14;table=200;"
                                                   "params=300,250,3600,3600,3600,50"),
            "");
  const std::string name = ServeTcp();
  auto *combo = dynamic_cast<wxChoice *>(m_view->Panel()->Control(IDC_MODEL));
  struct Case {
    int line;  // robot chosen: 0 the 4-axis SCARA, which has a model 1; 1 the 3-axis one, which has not
    int axes;  // the robot shown, 0 none
    std::vector<std::string> messages;
  };
  const Case cases[] = {{1, 0, {"未找到预设的3D模型"}}, {0, 4, {}}, {1, 0, {"未找到预设的3D模型"}}};
  bool connected = false;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.line);
    m_messages.clear();
    Choose(IDC_MODEL, 1);
    ASSERT_EQ(g_iFrameVariant, 1);
    AnswerDialogs([name](ConDlg &dlg) { dlg.Combo(IDC_IP)->SetValue(name); }, IDC_CONNECT_IP,
                  [&c](CSwitchDlg &) { return c.line; });
    Click(connected ? IDC_REDETECT : IDC_CONNECT);
    connected = true;
    ASSERT_NE(g_hController, nullptr) << testing::PrintToString(m_messages);
    EXPECT_EQ(m_messages, c.messages);
    EXPECT_EQ(g_iFrameAxes, c.axes);
    EXPECT_EQ(g_iFrame, c.axes ? 1 : 0);
    EXPECT_EQ(g_iFrameVariant, 1);
    EXPECT_EQ(combo->GetSelection(), 1);
    EXPECT_EQ(combo->GetStringSelection().utf8_string(), "模型 1");
    const std::string robot = c.axes ? RobotName() : "无机械手";
    EXPECT_TRUE(PumpUntil([&] { return m_frame->GetTitle().utf8_string() == "Orvanta - " + name + " - " + robot; }))
        << m_frame->GetTitle();
    if (c.axes == 0) {
      EXPECT_EQ(LitPixels(ReadScene()), 0) << "no model is drawn";
    }
  }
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
// With several robots on one controller, the user picks line `line` of the
// choice: it is named in the title, drawn, and moves (screenshots taken at
// two times differ in at least `moved` pixels).
void LiveLink::ChosenRobotMoves(const std::vector<const char *> &presets, int line, int frame, int axes,
                                const std::string &title, const std::string &png, long moved) {
  for (const char *preset : presets) ASSERT_TRUE(qmcsim::AddPreset(m_config.machine, preset));
  const std::string name = ServeTcp();
  std::vector<std::string> lines;
  auto pick = [&](CSwitchDlg &dlg) {
    for (unsigned i = 0; i < dlg.List()->GetCount(); ++i) lines.push_back(dlg.List()->GetString(i).utf8_string());
    return line;
  };
  AnswerDialogs([name](ConDlg &dlg) { dlg.Combo(IDC_IP)->SetValue(name); }, IDC_CONNECT_IP, pick);
  Click(IDC_CONNECT);
  ASSERT_NE(g_hController, nullptr) << testing::PrintToString(m_messages);
  EXPECT_EQ(lines.size(), presets.size() + 1);  // the SCARA every test starts with, then the presets
  EXPECT_EQ(g_iFrame, frame);
  EXPECT_EQ(g_iFrameAxes, axes);
  EXPECT_TRUE(PumpUntil([&] { return m_frame->GetTitle().utf8_string() == "Orvanta - " + name + " - " + title; }))
      << m_frame->GetTitle();
  ASSERT_TRUE(Follows(1.0));
  const wxImage before = ReadScene();
  ASSERT_TRUE(Follows(3.5));
  const wxImage after = ReadScene();
  EXPECT_TRUE(before.SaveFile(VIEWER_TEST_OUT "/live_" + png + "_before.png", wxBITMAP_TYPE_PNG));
  EXPECT_TRUE(after.SaveFile(VIEWER_TEST_OUT "/live_" + png + "_after.png", wxBITMAP_TYPE_PNG));
  EXPECT_GT(LitPixels(before), 1000) << "the robot is drawn";
  long changed = 0;
  for (int y = 0; y < before.GetHeight(); ++y)
    for (int x = 0; x < before.GetWidth(); ++x)
      changed += before.GetRed(x, y) != after.GetRed(x, y) || before.GetGreen(x, y) != after.GetGreen(x, y);
  EXPECT_GT(changed, moved) << "the robot moves";
  EXPECT_TRUE(m_messages.empty()) << testing::PrintToString(m_messages);
}

TEST_F(LiveLink, CatalogueRobotIsChosenFromSeveralAndMoves) {
  ChosenRobotMoves({"frame17-5", "frame13-4"}, 2, 13, 4, "FRAME13-4轴垂直蜘蛛手，R类型控制器支持-4轴", "spider", 200);
}

// The stage's plate travels and turns with the virtual axes.
TEST_F(LiveLink, AlignmentStagePlateMoves) {
  ChosenRobotMoves({"frame33-3", "frame78-6"}, 1, 33, 3, "FRAME33-UVW 对位平台，虚拟轴定义3个-3轴", "stage", 100);
}

TEST_F(LiveLink, SixAxisArmMoves) {
  ChosenRobotMoves({"frame33-3", "frame78-6"}, 2, 78, 6, "FRAME78-6轴机械手-6轴", "six_axis", 200);
}

}  // namespace

namespace {

// The centre of the lit pixels of a scene.
wxRealPoint LitCentre(const wxImage &image) {
  double sx = 0, sy = 0;
  long n = 0;
  for (int y = 0; y < image.GetHeight(); ++y)
    for (int x = 0; x < image.GetWidth(); ++x)
      if (image.GetRed(x, y) + image.GetGreen(x, y) + image.GetBlue(x, y) > 30) sx += x, sy += y, ++n;
  return n ? wxRealPoint(sx / n, sy / n) : wxRealPoint(0, 0);
}

class SettingsLive : public LiveLink {
 protected:
  // Confirms the settings dialog with text in the value cell of row (none
  // when row is -1), as an edit through the grid leaves it.
  void AnswerSettings(int row, const std::string &text) {
    orvanta::SetModalHook([this, row, text](wxDialog &dlg) {
      m_dialogs.push_back(dlg.GetTitle().utf8_string());
      auto *set = dynamic_cast<CSetDlg *>(&dlg);
      if (!set) return;
      if (row >= 0) set->Grid()->SetItemText(row, 1, text);
      Press(dlg, wxID_OK);
    });
  }

  // How far the drawn robot's centre moves on screen between the
  // simulator's poses at times t1 and t2, once the model shows each.
  double Travel(double t1, double t2, const std::function<bool()> &shows) {
    Sim().FreezeTime(t1);
    EXPECT_TRUE(PumpUntil(shows));
    Pump(300);  // a poll after the one that matched: the picture is settled
    const wxRealPoint a = LitCentre(ReadScene());
    Sim().FreezeTime(t2);
    EXPECT_TRUE(PumpUntil(shows));
    Pump(300);
    const wxRealPoint b = LitCentre(ReadScene());
    return std::hypot(b.x - a.x, b.y - a.y);
  }

  size_t UnitsQueries() {
    size_t n = 0;
    for (const qmcsim::LogEntry &e : Sim().Log()) n += e.Text().rfind("?Units(", 0) == 0;
    return n;
  }
};

TEST_F(SettingsLive, YLengthScalesTheCarriagesTravel) {
  m_config.machine.robots.clear();
  ASSERT_TRUE(qmcsim::AddPreset(m_config.machine, "frame15-2"));
  ConnectByName(ServeTcp());
  ASSERT_EQ(g_iFrame, 15) << testing::PrintToString(m_messages);
  EXPECT_FLOAT_EQ(g_fAxisLength[1], 200);
  auto follows = [this] {
    for (int k = 0; k < 2; ++k)
      if (std::fabs(g_fJointPos[k] - Sim().Mpos(g_iJointAxis[k])) > 1e-3) return false;
    return true;
  };
  const double at200 = Travel(1.0, 3.0, follows);
  EXPECT_GT(at200, 5.0) << "the carriage moves";
  AnswerSettings(3, "400");
  Click(IDC_SETTINGS);
  EXPECT_EQ(m_dialogs.back(), "参数");
  EXPECT_FLOAT_EQ(g_fAxisLength[1], 400);
  const double at400 = Travel(1.0, 3.0, follows);
  EXPECT_NEAR(at400 / at200, 0.5, 0.12) << at200 << " -> " << at400;
  EXPECT_TRUE(m_messages.empty()) << testing::PrintToString(m_messages);
}

TEST_F(SettingsLive, ZLengthScalesTheDemoGantrysTravel) {
  // Travels that keep the whole gantry in view at the start's Z length.
  for (int axis = 0; axis < 3; ++axis) m_config.machine.motion[axis] = {1.0, 0, 30, 8, 0.5 * axis};
  ConnectByName(ServeTcp());
  ASSERT_NE(g_hController, nullptr);
  orvanta::SetModalHook([](wxDialog &dlg) { Press(dlg, wxID_OK); });  // the default axes 0, 1, 2
  Click(IDC_XYZ_DEMO);
  ASSERT_TRUE(g_bXyzDemo);
  EXPECT_FLOAT_EQ(g_fAxisLength[2], 100);
  auto follows = [this] {
    for (int i = 0; i < 3; ++i)
      if (std::fabs(g_fWorldPos[i] - Sim().Dpos(g_iJointAxis[i])) > 1e-3) return false;
    return true;
  };
  const double at100 = Travel(0.5, 2.0, follows);
  EXPECT_GT(at100, 5.0) << "the gantry moves";
  AnswerSettings(4, "200");
  Click(IDC_SETTINGS);
  EXPECT_FLOAT_EQ(g_fAxisLength[2], 200);
  const double at200 = Travel(0.5, 2.0, follows);
  EXPECT_NEAR(at200 / at100, 0.5, 0.12) << at100 << " -> " << at200;
  EXPECT_TRUE(m_messages.empty()) << testing::PrintToString(m_messages);
}

// Every OK rebuilds the SCARA and reads its angle scale again, once.
TEST_F(SettingsLive, EachOkReloadsTheAngleScaleOnce) {
  ConnectByName(ServeTcp());
  ASSERT_EQ(g_iFrame, 1);
  const size_t before = UnitsQueries();
  ASSERT_GE(before, 1u);
  AnswerSettings(-1, "");
  Click(IDC_SETTINGS);
  EXPECT_EQ(UnitsQueries(), before + 1);
  Click(IDC_SETTINGS);
  EXPECT_EQ(UnitsQueries(), before + 2);
  EXPECT_EQ(g_iFrame, 1);  // the model stays
  EXPECT_TRUE(m_messages.empty()) << testing::PrintToString(m_messages);
}

}  // namespace

namespace {

// The README's demo lines, each started as scripts/demo.sh starts it: the
// simulator with that robot or settings file, the viewer connected to it.
class ReadmeDemo : public LiveLink {
 protected:
  struct Line {
    std::string key;    // DEMO_ROBOT or DEMO_CONFIG
    std::string value;
  };

  // Lines of the form "DEMO_ROBOT=x bash scripts/demo.sh" or
  // "DEMO_CONFIG=x bash scripts/demo.sh".
  static std::vector<Line> DemoLines() {
    std::ifstream readme(QUELVO_SOURCE_DIR "/README.md");
    std::vector<Line> lines;
    std::string text;
    while (std::getline(readme, text)) {
      std::istringstream words(text);
      std::string setting, bash, script;
      if (!(words >> setting >> bash >> script) || bash != "bash" || script != "scripts/demo.sh") continue;
      const size_t eq = setting.find('=');
      if (eq == std::string::npos) continue;
      const std::string key = setting.substr(0, eq);
      if (key == "DEMO_ROBOT" || key == "DEMO_CONFIG") lines.push_back({key, setting.substr(eq + 1)});
    }
    return lines;
  }

  // The simulator as demo.sh configures it for one line.
  void Restart(const Line &line) {
    if (g_hController) Click(IDC_DISCONNECT);
    if (m_tcp) m_tcp->Stop();
    if (m_discovery) m_discovery->Stop();
    m_tcp.reset();
    m_discovery.reset();
    m_sim.reset();
    const std::string value =
        line.key == "DEMO_CONFIG" ? std::string(QUELVO_SOURCE_DIR) + "/" + line.value : line.value;
    const char *argv[] = {"qmcsim", "--listen", "127.0.0.1:0", line.key == "DEMO_CONFIG" ? "--config" : "--robot",
                          value.c_str()};
    qmcsim::Options options;
    ASSERT_EQ(qmcsim::ParseOptions(5, argv, options), "") << line.value;
    m_config = options.config;
  }
};

TEST_F(ReadmeDemo, EveryDemoLineShowsItsRobot) {
  const std::vector<Line> lines = DemoLines();
  ASSERT_GE(std::count_if(lines.begin(), lines.end(), [](const Line &l) { return l.key == "DEMO_ROBOT"; }), 1);
  ASSERT_GE(std::count_if(lines.begin(), lines.end(), [](const Line &l) { return l.key == "DEMO_CONFIG"; }), 1);
  for (const Line &line : lines) {
    SCOPED_TRACE(line.key + "=" + line.value);
    Restart(line);
    const size_t robots = m_config.machine.robots.size();
    std::vector<std::string> offered;
    const std::string name = ServeTcp();
    AnswerDialogs([name](ConDlg &dlg) { dlg.Combo(IDC_IP)->SetValue(wxString::FromUTF8(name)); }, IDC_CONNECT_IP,
                  [&](CSwitchDlg &dlg) {
                    for (unsigned i = 0; i < dlg.List()->GetCount(); ++i)
                      offered.push_back(dlg.List()->GetString(i).utf8_string());
                    return 0;
                  });
    Click(IDC_CONNECT);
    ASSERT_NE(g_hController, nullptr) << testing::PrintToString(m_messages);
    if (robots > 1) {
      EXPECT_EQ(offered.size(), robots) << "the viewer asks which robot to show";
    }
    EXPECT_EQ(g_iFrame, m_config.machine.robots[0].frame);
    const std::string robot = RobotName();
    EXPECT_FALSE(robot.empty());
    EXPECT_TRUE(PumpUntil([&] { return m_frame->GetTitle().utf8_string() == "Orvanta - " + name + " - " + robot; }))
        << m_frame->GetTitle();
    EXPECT_GT(Screenshot("readme_" + line.value.substr(line.value.rfind('/') + 1) + ".png"), 2000);
    EXPECT_TRUE(m_messages.empty()) << testing::PrintToString(m_messages);
    m_messages.clear();
  }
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
