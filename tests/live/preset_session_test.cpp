// Every simulator preset through the live logic as the viewer runs it: the
// real controller libraries over loopback TCP to the simulator, the real
// drawing engine behind the session. Each preset's robot is detected,
// built under its own description, and every axis the panel shows is
// filled by the position poll with what the simulator reports.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "controller.h"
#include "controller_live.h"
#include "engine_link.h"
#include "frame_table.h"
#include "live_fakes.h"
#include "model_store.h"
#include "robot.h"
#include "tcp_server.h"
#include "udp_responder.h"
#include "viewer_state.h"

namespace orvanta::live {
namespace {

struct PresetSession {
  qmcsim::Config config;
  std::unique_ptr<qmcsim::Controller> sim;
  std::unique_ptr<qmcsim::TcpServer> tcp;
  qmcsim::UdpResponder discovery;  // a name is probed before it is opened
  LiveController api;
  ControllerApi *previous = nullptr;
  RobotState state;
  QMC_HANDLE controller = nullptr;
  CModelStore store;
  EngineLink engine{store, state};
  testing::FakeHost host;
  LiveSession session{LiveStateOf(state, controller), engine, host};

  explicit PresetSession(const std::string &preset) {
    EXPECT_TRUE(qmcsim::AddPreset(config.machine, preset));
    sim = std::make_unique<qmcsim::Controller>(config);
    tcp = std::make_unique<qmcsim::TcpServer>(*sim);
    EXPECT_EQ(tcp->Start("127.0.0.1", 0), "");
    EXPECT_EQ(discovery.Start("127.0.0.1", 0), "");
    setenv("QUELVO_DISCOVERY_PORT", std::to_string(discovery.Port()).c_str(), 1);
    previous = SetController(&api);
    host.choice = {ConnectChoice::kByName, "", "", 0, "127.0.0.1:" + std::to_string(tcp->Port())};
    host.choose = [] { return 0; };
  }
  ~PresetSession() {
    if (controller) session.Disconnect();
    SetController(previous);
    tcp->Stop();
    discovery.Stop();
    unsetenv("QUELVO_DISCOVERY_PORT");
  }
};

TEST(PresetSession, EveryPresetIsDetectedBuiltAndPolled) {
  for (const std::string &name : qmcsim::PresetNames()) {
    SCOPED_TRACE(name);
    PresetSession live(name);
    const qmcsim::RobotConfig r = live.config.machine.robots.front();
    // Every kind is built as its first model (frame76-6 as the
    // collaborative arm of entry 37).
    const int first = FindFrameEntry(r.frame, r.AxisCount(), 0);
    ASSERT_GE(first, 0);
    live.sim->FreezeTime(2.3);
    live.session.OnConnect();
    ASSERT_NE(live.controller, nullptr);
    EXPECT_TRUE(live.host.messages.empty()) << ::testing::PrintToString(live.host.messages);
    EXPECT_EQ(live.state.iFrame, r.frame);
    EXPECT_EQ(live.state.iFrameAxes, r.AxisCount());
    EXPECT_EQ(live.store.m_Current.entry.iFrame, r.frame) << "the model is built";
    EXPECT_EQ(live.store.m_Current.entry.iAxes, r.AxisCount());
    EXPECT_EQ(live.store.m_Current.entry.iVariant, 0);
    EXPECT_EQ(live.store.m_Current.entry.pfnDraw, g_FrameTable[first].pfnDraw);

    // The window's title names the robot by its description.
    const std::string description = live.engine.Description(r.frame, r.AxisCount());
    EXPECT_EQ(description.rfind("FRAME" + std::to_string(r.frame) + "-", 0), 0u) << description;
    const std::string axes = "-" + std::to_string(r.AxisCount()) + "轴";
    ASSERT_GE(description.size(), axes.size());
    EXPECT_EQ(description.substr(description.size() - axes.size()), axes) << description;
    EXPECT_EQ(WindowTitle(live.session.ConnName(), description),
              "Orvanta - " + live.session.ConnName() + " - " + description);

    live.session.PollAxisPositions();
    EXPECT_TRUE(live.host.pollStatus.empty()) << "every poll succeeds";
    const AxisPanel &panel = live.session.Panel();
    for (size_t i = 0; i < r.joints.size(); ++i) {
      SCOPED_TRACE("joint " + std::to_string(i));
      EXPECT_EQ(live.state.iJointAxis[i], r.joints[i]);
      EXPECT_NEAR(live.state.fJointPos()[i], live.sim->Mpos(r.joints[i]), 1e-3);
      EXPECT_TRUE(panel.jointDpos[i].enabled);
      EXPECT_TRUE(panel.jointMpos[i].enabled);
      EXPECT_NE(panel.jointMpos[i].text, "无");
    }
    for (size_t v = 0; v < r.virtuals.size(); ++v) {
      SCOPED_TRACE("virtual " + std::to_string(v));
      EXPECT_EQ(live.state.iWorldAxis[v], r.virtuals[v]);
      EXPECT_NEAR(live.state.fWorldPos()[v], live.sim->WorldDpos(r.virtuals[v]), 1e-2);
    }
  }
}

}  // namespace
}  // namespace orvanta::live
