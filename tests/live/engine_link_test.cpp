// The adapter to the real drawing engine: its table, the names and axis
// kinds its definitions write, the build from the robot state value, and
// the angle scale read afterwards. A detection over it shows the engine's
// own robot names, and says so when a kind has no model yet.
#include <gtest/gtest.h>

#include "engine_link.h"
#include "live_fakes.h"
#include "live_texts.h"
#include "model_store.h"

namespace orvanta::live {
namespace {

using testing::FakeController;
using testing::FakeHost;
using testing::Handle;

struct EngineTest : ::testing::Test {
  ControllerApi *previous = nullptr;
  FakeController api;
  RobotState state;
  QMC_HANDLE controller = nullptr;
  CModelStore store;
  EngineLink engine{store, state};
  FakeHost host;
  LiveSession session{LiveStateOf(state, controller), engine, host};
  void SetUp() override {
    previous = SetController(&api);
    host.choose = [] { return 0; };
    host.choice = {ConnectChoice::kByName, "", "", 0, "127.0.0.1"};
  }
  void TearDown() override { SetController(previous); }
};

TEST_F(EngineTest, AnswersFromTheModelTableAndBuilds) {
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

  state.iFrame = 1, state.iFrameAxes = 4;
  state.iJointAxis[0] = 6;
  state.fFrameParam[2] = 3600;
  EXPECT_TRUE(engine.ClearAndBuild());
  EXPECT_EQ(store.m_Current.entry.iFrame, 1);
  int32_t axis = -1;
  float pulses = 0;
  ASSERT_TRUE(engine.UnitsAxis(&axis, &pulses));
  EXPECT_EQ(axis, 6);
  EXPECT_EQ(pulses, 3600.0f);
  state.iFrame = 42;
  EXPECT_FALSE(engine.ClearAndBuild());
  EXPECT_EQ(store.m_Current.entry.iFrame, 0);  // emptied: nothing left to draw
  EXPECT_FALSE(engine.UnitsAxis(&axis, &pulses));
}

TEST_F(EngineTest, DetectionOverTheRealEngine) {
  api.frameReply = "BASE(0,1,2,3)\r\nCONNFRAME(1,100,6,7,8,9)\r\nBASE(4,5)\r\nCONNFRAME(1,140)\r\n";
  api.table[0] = 250;   // the big arm's length
  api.table[2] = 3600;  // pulses per turn of the big arm
  api.unitsReply = "5";
  session.OnConnect();
  EXPECT_EQ(host.shownLines, (std::vector<std::string>{"FRAME1-标准SCARA机械手-4轴 - BASE(0,1,2,3)",
                                                       "FRAME1-标准SCARA机械手-2轴 - BASE(4,5)"}));
  EXPECT_TRUE(host.messages.empty());
  EXPECT_EQ(controller, Handle(1));
  EXPECT_EQ(store.m_Current.entry.iAxes, 4);
  EXPECT_EQ(state.fFrameParam[0], 250.0f);
  // After the parameters, the units of joint 0 (axis 0) give the angle scale.
  const std::vector<std::string> reads = api.Calls("Aux");
  ASSERT_GE(reads.size(), 3u);
  EXPECT_EQ(reads[1], "AuxDirectGetTable(100,32)");
  EXPECT_EQ(reads[2], "AuxExecute(?Units(0),32)");
  EXPECT_FLOAT_EQ(state.fAngleScale, 0.5f);
  EXPECT_EQ(host.panel.worldAxisNo[5], "8");  // virtual axis 8 is RZ (kind 6)
}

// The kinds whose draw methods came last are built like every other: no
// message, a model to draw, and the angle scale asked of the units axis
// when it has one (the hexapod's is its fourth virtual axis, here none).
TEST_F(EngineTest, KindsWithTheirOwnDrawMethodsAreBuilt) {
  const struct {
    const char *reply;
    int frame;
    bool asksUnits;
  } cases[] = {{"BASE(0,1,2,3,4)\r\nCONNFRAME(101,100,6,7,8,9,10)\r\n", 101, true},
               {"BASE(0,1,2,3)\r\nCONNFRAME(12,100,6,7,8)\r\n", 12, true},
               {"BASE(0,1,2)\r\nCONNFRAME(3,100,6,7,8)\r\n", 3, true},
               {"BASE(0,1,2,3,4,5)\r\nCONNFRAME(66,100)\r\n", 66, false}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.reply);
    api.calls.clear();
    host.messages.clear();
    api.frameReply = c.reply;
    session.OnConnect();
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(state.iFrame, c.frame);
    EXPECT_NE(store.m_Current.entry.pfnDraw, nullptr);
    EXPECT_EQ(api.Calls("AuxExecute(?Units").empty(), !c.asksUnits);
  }
}

// The rebuild after the settings dialog keeps the model shown when the
// robot state names none (here a variant the kind lacks), where the build
// of a detection empties it.
TEST_F(EngineTest, RebuildKeepsTheModelShownWhenNoneMatches) {
  state.iFrame = 15, state.iFrameAxes = 2;
  state.fAxisLength[1] = 200;
  ASSERT_TRUE(engine.ClearAndBuild());
  EXPECT_EQ(engine.DrawnVariant(), 0);
  state.fAxisLength[1] = 400;
  EXPECT_TRUE(engine.Rebuild());
  ASSERT_FALSE(engine.HasVariant(15, 2, 1));
  state.iFrameVariant = 1;
  EXPECT_FALSE(engine.Rebuild());
  EXPECT_EQ(store.m_Current.entry.iFrame, 15);  // still drawn
  EXPECT_NE(store.m_Current.entry.pfnDraw, nullptr);
  EXPECT_EQ(engine.DrawnVariant(), 0);
  EXPECT_FALSE(engine.ClearAndBuild());
  EXPECT_EQ(store.m_Current.entry.iFrame, 0);
  EXPECT_EQ(engine.DrawnVariant(), -1);
}

TEST_F(EngineTest, ParameterListsComeThroughTheNameReader) {
  state.iFrame = 1, state.iFrameAxes = 4;
  ASSERT_TRUE(engine.ClearAndBuild());
  int32_t count = 0;
  std::vector<std::string> names;
  ASSERT_TRUE(engine.Params(1, 4, &count, &names));
  EXPECT_EQ(count, 7);
  EXPECT_EQ(names.size(), 7u);
  EXPECT_FALSE(engine.Params(999, 4, &count, &names));
}

}  // namespace
}  // namespace orvanta::live
