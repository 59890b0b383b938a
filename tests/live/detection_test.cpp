// Robot detection: which reported robots become candidates, which one is
// chosen, what the view is left with, and the kind-dependent settings.
#include <gtest/gtest.h>

#include "live_fakes.h"
#include "live_texts.h"
#include "robot_detection.h"

namespace orvanta::live {
namespace {

using testing::FakeEngine;
using testing::Handle;
using testing::Rig;
using testing::StateStorage;

// Two known robots that differ in axis count, on parameter tables 100 and 200 with world axes 6-8
// and 16-18; the choice tests read these values back to tell which robot was taken.
constexpr char kTwoScaras[] =
    "BASE(0,1,2,3)\r\nCONNFRAME(1,100,6,7,8)\r\nBASE(10,11,12)\r\nCONNFRAME(1,200,16,17,18)\r\n";

TEST(RobotCandidates, TableMatchesInReplyOrderAndFindsThePreviousChoice) {
  FakeEngine engine;
  engine.models[{1, 4}] = {"FRAME1-SCARA-4轴", {}, {0, 1}};
  engine.models[{13, 3}] = {"", {}, {0}};  // a kind the engine has no name for
  const std::string reply = "BASE(0,1,2,3)\nCONNFRAME(1,100)\nBASE(4,5,6)\nCONNFRAME(1,110)\n"
                            "BASE(7,8,9)\nCONNREFRAME(13,120,0,1,2)\nBASE(0,1,2,3)\nCONNFRAME(1,130)\n";
  // One connection per BASE line and the connection line after it, whether CONNFRAME or
  // CONNREFRAME, so the four pairs give four.
  const auto connections = ScanFrameReply(reply.data(), reply.size());
  ASSERT_EQ(connections.size(), 4u);

  // Kind 0 with 0 axes and an empty base name no previous robot, so previous is -1 and the first
  // candidate is preselected. Only frame and axis counts in the engine's table become candidates,
  // kept in reply order; a kind with an empty name gets the unrecognised-robot text.
  const CandidateList first = MatchCandidates(connections, engine, 0, 0, "");
  ASSERT_EQ(first.candidates.size(), 3u);  // FRAME 1 with 3 axes is not in the table
  EXPECT_EQ(first.candidates[0].Line(), "FRAME1-SCARA-4轴 - BASE(0,1,2,3)");
  EXPECT_EQ(first.candidates[1].Line(), "未识别的机械手 - BASE(7,8,9)");
  EXPECT_EQ(first.candidates[2].connection.paramTable, 130);
  EXPECT_EQ(first.previous, -1);
  EXPECT_EQ(first.Preselected(), 0);

  // The previous robot is found by kind and base text together: 13/3 with " - BASE(7,8,9)\n" is
  // candidate 1.
  const CandidateList again = MatchCandidates(connections, engine, 13, 3, " - BASE(7,8,9)\n");
  EXPECT_EQ(again.previous, 1);
  // Same kind on other axes is another robot.
  EXPECT_EQ(MatchCandidates(connections, engine, 13, 3, " - BASE(7,8)\n").previous, -1);
}

TEST(RobotCandidates, KindDefaultsFollowFrameAxesAndParameters) {
  struct Case {
    int32_t frame, axes;
    float p0, p5;
    bool flipZ;
    std::array<float, 3> lengths;  // from lengths of {1, 2, 3}
  };
  // flipY is cleared in every row. Frame 105 or 101 with five axes sets flipZ when parameter 5 is
  // negative. The lengths read 1, 2 and 3 are either kept with one of them set to 200 or 100, or
  // all zeroed. Frame 18 shows parameter 0 deciding this: at 0 the first length becomes 200, at 1
  // all three are zeroed.
  const Case cases[] = {
      {105, 5, 0, -1, true, {0, 0, 0}},   {105, 5, 0, 0, false, {0, 0, 0}},
      {101, 5, 0, -0.5f, true, {0, 0, 0}}, {101, 4, 0, -1, false, {0, 0, 0}},
      {15, 2, 0, 0, false, {1, 200, 3}},  {104, 4, 0, 0, false, {1, 2, 200}},
      {18, 4, 0, 0, false, {200, 2, 3}},  {18, 4, 1, 0, false, {0, 0, 0}},
      {11, 3, 0, 0, false, {200, 2, 3}},  {17, 5, 0, 0, false, {100, 2, 3}},
      {19, 5, 0, 0, false, {100, 2, 3}},  {1, 4, 0, 0, false, {0, 0, 0}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.frame) + "/" + std::to_string(c.axes));
    StateStorage state;
    LiveState s = state.Refs();
    state.frame = c.frame, state.frameAxes = c.axes;
    state.frameParam[0] = c.p0, state.frameParam[5] = c.p5;
    state.axisLength[0] = 1, state.axisLength[1] = 2, state.axisLength[2] = 3;
    state.flipY = true;
    ApplyKindDefaults(s);
    EXPECT_FALSE(state.flipY);
    EXPECT_EQ(state.flipZ, c.flipZ);
    EXPECT_EQ((std::array<float, 3>{state.axisLength[0], state.axisLength[1], state.axisLength[2]}), c.lengths);
  }
}

// How one detection ends, from the reply and the results of the calls.
TEST(RobotDetection, OutcomesAndWhatTheViewIsLeftWith) {
  struct Case {
    const char *name;
    std::string reply;
    int32_t frameQueryResult, tableResult;
    bool buildResult;
    Detection outcome;
    std::string message;
    int32_t frame;
    bool pollRuns;
    int builds;
  };
  // Only one known candidate, so it is taken without a choice; frame 42 is not in the table, and
  // FRAME 1 with seven axes is not either. A failed query or table read shows its text followed by
  // the result code, 3401 here.
  const Case cases[] = {
      {"one known robot, unknown ones after it", "BASE(0,1,2,3)\nCONNFRAME(1,100,6,7,8)\nBASE(5)\nCONNFRAME(42,9)\n",
       0, 0, true, Detection::kRobot, "", 1, true, 1},
      {"only unknown robots", "BASE(0,1)\nCONNFRAME(42,100)\nBASE(0,1,2,3,4,5,6)\nCONNFRAME(1,100)\n", 0, 0, true,
       Detection::kNoRobot, text::kNoMatchingRobot, 0, false, 0},
      {"empty reply", "", 0, 0, true, Detection::kNoRobot, text::kNoMatchingRobot, 0, false, 0},
      {"query fails", "BASE(0,1,2,3)\nCONNFRAME(1,100)\n", 3401, 0, true, Detection::kQueryFailed,
       "读取机械手配置失败!3401", 0, false, 0},
      {"parameter read fails", "BASE(0,1,2,3)\nCONNFRAME(1,100)\n", 0, 3401, true, Detection::kParamReadFailed,
       "读取机械手参数失败!3401", 0, false, 0},
      {"no model", "BASE(0,1,2,3)\nCONNFRAME(1,100)\n", 0, 0, false, Detection::kNoModel, text::kNoModel, 0, true,
       1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    rig.state.controller = Handle(1);
    rig.state.frameParam[0] = 77;  // left from a previous robot
    rig.api.frameReply = c.reply;
    rig.api.result["AuxExecute"] = c.frameQueryResult;
    rig.api.result["AuxDirectGetTable"] = c.tableResult;
    // A parameter read that works copies this 250 into frameParam[0], replacing the 77.
    rig.api.table[0] = 250;
    rig.engine.buildResult = c.buildResult;

    EXPECT_EQ(rig.session.DetectRobot(), c.outcome);
    // Each outcome, including the failures, sends exactly this one frame query.
    EXPECT_EQ(rig.api.Calls("AuxExecute"), (std::vector<std::string>{"AuxExecute(?*FRAME,10240)"}));
    EXPECT_EQ(rig.host.messages, c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message});
    EXPECT_EQ(rig.state.frame, c.frame);
    // The position poll starts whenever a robot was chosen and a build attempted, so kNoModel runs
    // it too; the earlier failures leave it off.
    EXPECT_EQ(rig.host.timers.count(TimerId::kPositionPoll) == 1, c.pollRuns);
    EXPECT_EQ(rig.engine.builds, c.builds);
    EXPECT_TRUE(rig.host.shownLines.empty());  // never a choice with fewer than two
    // Parameters are taken only from a read that worked.
    EXPECT_EQ(rig.state.frameParam[0], c.builds ? 250.0f : 77.0f);
    if (c.outcome == Detection::kRobot) {
      EXPECT_EQ(rig.state.frameAxes, 4);
      EXPECT_EQ(rig.session.ParamTable(), 100);
      EXPECT_EQ(rig.api.Calls("AuxDirectGetTable"), (std::vector<std::string>{"AuxDirectGetTable(100,32)"}));
      // Joint axes come from the BASE list and world axes from the numbers after the table in
      // CONNFRAME(1,100,6,7,8); both are padded with -1 to six.
      EXPECT_EQ((std::vector<int32_t>(rig.state.jointAxis, rig.state.jointAxis + 6)),
                (std::vector<int32_t>{0, 1, 2, 3, -1, -1}));
      EXPECT_EQ((std::vector<int32_t>(rig.state.worldAxis, rig.state.worldAxis + 6)),
                (std::vector<int32_t>{6, 7, 8, -1, -1, -1}));
      // Kept in the form MatchCandidates takes as the previous base, so the next detection can
      // find this robot again.
      EXPECT_EQ(rig.session.RobotBase(), " - BASE(0,1,2,3)\n");
      EXPECT_EQ(rig.host.panel.worldAxisNo[2], "8");
    }
  }
}

TEST(RobotDetection, ChoiceStartsOnThePreviousRobotAndReturnsAnIndex) {
  Rig rig;
  rig.state.controller = Handle(1);
  rig.api.frameReply = kTwoScaras;
  // Choosing index 1 takes the three-axis robot: joint axis 10 and parameter table 200.
  rig.host.choose = [] { return 1; };
  ASSERT_EQ(rig.session.DetectRobot(), Detection::kRobot);
  EXPECT_EQ(rig.host.shownLines,
            (std::vector<std::string>{"FRAME1-SCARA-4轴 - BASE(0,1,2,3)", "FRAME1-SCARA-3轴 - BASE(10,11,12)"}));
  EXPECT_EQ(rig.host.shownPreselect, 0);
  EXPECT_EQ(rig.state.frameAxes, 3);
  EXPECT_EQ(rig.state.jointAxis[0], 10);
  EXPECT_EQ(rig.session.ParamTable(), 200);

  // Again: the robot chosen before is preselected, and cancelling keeps it.
  rig.host.choose = [] { return -1; };
  // The base kept from the first run preselects index 1; a cancel (-1) leaves that robot in place,
  // its world axis 2 still 18.
  ASSERT_EQ(rig.session.DetectRobot(), Detection::kRobot);
  EXPECT_EQ(rig.host.shownPreselect, 1);
  EXPECT_EQ(rig.state.frameAxes, 3);
  EXPECT_EQ(rig.state.worldAxis[2], 18);
}

// The variant picked on the panel is part of the match: a robot without it
// has no model to show, and the pick is kept.
TEST(RobotDetection, PickedVariantTheRobotLacksFindsNoModel) {
  struct Case {
    const char *reply;
    Detection result;
    int32_t frameAxes;
    std::vector<std::string> messages;
  };
  const Case cases[] = {
      {"BASE(0,1,2,3)\nCONNFRAME(1,100)\n", Detection::kRobot, 4, {}},
      {"BASE(0,1,2)\nCONNFRAME(1,100)\n", Detection::kNoModel, 0, {"未找到预设的3D模型"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.reply);
    Rig rig;
    rig.state.controller = Handle(1);
    // Variant 1 is part of the match: the four-axis kind has it, the three-axis one does not, and
    // neither outcome resets it.
    rig.state.frameVariant = 1;
    rig.api.frameReply = c.reply;
    EXPECT_EQ(rig.session.DetectRobot(), c.result);
    EXPECT_EQ(rig.state.frameVariant, 1);
    EXPECT_EQ(rig.state.frame, c.frameAxes ? 1 : 0);
    EXPECT_EQ(rig.state.frameAxes, c.frameAxes);
    EXPECT_EQ(rig.host.messages, c.messages);
    EXPECT_EQ(rig.host.timers.count(TimerId::kPositionPoll), 1u) << "the poll runs either way";
    EXPECT_EQ(rig.session.RobotBase().empty(), c.frameAxes == 0);
  }
}

// The choice callback fails the link check in the middle of the choice, which drops the link;
// after the choice returns, the detection must not read parameters or build, and only the
// lost-link message is shown.
TEST(RobotDetection, LinkLostDuringTheChoiceStopsTheDetection) {
  Rig rig;
  rig.host.choice = {ConnectChoice::kByName, "", "", 0, "127.0.0.1"};
  rig.api.frameReply = kTwoScaras;
  rig.host.choose = [&] {
    rig.api.result["GetState"] = 3401;
    rig.session.OnTimer(TimerId::kLinkCheck);
    return 1;
  };
  rig.session.OnConnect();
  EXPECT_EQ(rig.host.messages, (std::vector<std::string>{text::kLinkLost}));
  EXPECT_EQ(rig.state.controller, nullptr);
  EXPECT_TRUE(rig.host.timers.empty());
  EXPECT_EQ(rig.engine.builds, 0);
  EXPECT_TRUE(rig.api.Calls("AuxDirectGetTable").empty());
}

// With no controller, both entry points show the connect-first text and make no call or timer.
TEST(RobotDetection, NeedsALink) {
  Rig rig;
  rig.session.OnRedetect();
  rig.session.StartXyzDemo();
  EXPECT_EQ(rig.host.messages, (std::vector<std::string>{text::kConnectFirst, text::kConnectFirst}));
  EXPECT_TRUE(rig.api.calls.empty());
  EXPECT_TRUE(rig.host.timers.empty());
}

}  // namespace
}  // namespace orvanta::live
