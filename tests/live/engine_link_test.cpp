// The adapter to the real drawing engine: its table, the names and axis
// kinds its definitions write, the build, and the robot-state globals. A
// detection over it shows the engine's own robot names.
#include <gtest/gtest.h>

#include "engine_link.h"
#include "live_fakes.h"
#include "model_store.h"
#include "robot_state.h"

namespace orvanta::live {
namespace {

using testing::FakeController;
using testing::FakeHost;
using testing::Handle;

// Puts the globals back the way the program starts.
struct EngineGlobals : ::testing::Test {
  ControllerApi *previous = nullptr;
  FakeController api;
  void SetUp() override { previous = SetController(&api); }
  void TearDown() override {
    SetController(previous);
    g_hController = nullptr;
    g_iFrame = g_iFrameAxes = g_iFrameVariant = 0;
    std::fill(std::begin(g_iJointAxis), std::end(g_iJointAxis), -1);
    std::fill(std::begin(g_iWorldAxis), std::end(g_iWorldAxis), -1);
    std::fill(std::begin(g_fAxisValue), std::end(g_fAxisValue), 0.0f);
    std::fill(std::begin(g_fFrameParam), std::end(g_fFrameParam), 0.0f);
    g_bXyzDemo = g_bFlipY = g_bFlipZ = false;
    g_fAngleScale = 1.0f;
  }
};

TEST_F(EngineGlobals, AnswersFromTheModelTableAndBuilds) {
  CModelStore store;
  EngineLink engine(store);
  EXPECT_TRUE(engine.HasEntry(1, 4));
  EXPECT_TRUE(engine.HasEntry(66, 6));
  EXPECT_FALSE(engine.HasEntry(1, 7));
  EXPECT_TRUE(engine.HasVariant(1, 4, 1));
  EXPECT_FALSE(engine.HasVariant(1, 3, 1));
  EXPECT_EQ(engine.Description(1, 4), "FRAME1-标准SCARA机械手-4轴");  // before any build
  EXPECT_EQ(engine.Description(999, 4), "");
  AxisKinds kinds;
  ASSERT_TRUE(engine.Kinds(1, 4, &kinds));
  EXPECT_EQ(kinds.joint[0], 2);
  EXPECT_EQ(kinds.world[3], 3);
  EXPECT_FALSE(engine.Kinds(999, 4, &kinds));

  g_iFrame = 1, g_iFrameAxes = 4;
  EXPECT_TRUE(engine.ClearAndBuild());
  EXPECT_EQ(store.m_Current.entry.iFrame, 1);
  g_iFrame = 42;
  EXPECT_FALSE(engine.ClearAndBuild());
  EXPECT_EQ(store.m_Current.entry.iFrame, 0);  // emptied: nothing left to draw
}

TEST_F(EngineGlobals, StateRefersToTheGlobals) {
  RobotState s = EngineRobotState();
  s.frame = 7;
  s.jointAxis[5] = 3;
  s.WorldPos()[2] = 1.5f;
  s.JointPos()[1] = 2.5f;
  s.flipZ = true;
  EXPECT_EQ(g_iFrame, 7);
  EXPECT_EQ(g_iJointAxis[5], 3);
  EXPECT_EQ(g_fWorldPos[2], 1.5f);
  EXPECT_EQ(g_fJointPos[1], 2.5f);
  EXPECT_TRUE(g_bFlipZ);
}

TEST_F(EngineGlobals, DetectionOverTheRealEngine) {
  CModelStore store;
  EngineLink engine(store);
  FakeHost host;
  LiveSession session(EngineRobotState(), engine, host);
  api.frameReply = "BASE(0,1,2,3)\r\nCONNFRAME(1,100,6,7,8,9)\r\nBASE(4,5)\r\nCONNFRAME(1,140)\r\n";
  api.table[0] = 250;  // the big arm's length
  host.choose = [] { return 0; };
  host.choice = {ConnectChoice::kByName, "", "", 0, "127.0.0.1"};
  session.OnConnect();
  EXPECT_EQ(host.shownLines, (std::vector<std::string>{"FRAME1-标准SCARA机械手-4轴 - BASE(0,1,2,3)",
                                                       "FRAME1-标准SCARA机械手-2轴 - BASE(4,5)"}));
  EXPECT_TRUE(host.messages.empty());
  EXPECT_EQ(g_hController, Handle(1));
  EXPECT_EQ(store.m_Current.entry.iAxes, 4);
  EXPECT_EQ(g_fFrameParam[0], 250.0f);
  // The units of joint 0 were asked for the angle scale.
  EXPECT_EQ(api.Calls("AuxExecute(?Units").size(), 1u);
  EXPECT_EQ(host.panel.worldAxisNo[5], "8");  // virtual axis 8 is RZ (kind 6)
}

}  // namespace
}  // namespace orvanta::live
