// Position polling: the query, the reply read back into the same slots, the
// values kept unscaled and shown scaled, and polls that fail.
#include <gtest/gtest.h>

#include <cstring>

#include "axis_poll.h"
#include "live_fakes.h"
#include "live_texts.h"

namespace orvanta::live {
namespace {

using testing::Handle;
using testing::Rig;
using testing::StateStorage;

// Builds a robot poll without a session: the axis numbers are copied into the storage before the
// panel is prepared and the poll planned, so both see them. s must stay declared after state,
// because it refers into it.
struct PollRig {
  StateStorage state;
  LiveState s = state.Refs();
  AxisPanel panel;
  PollPlan plan;

  PollRig(std::array<int32_t, 6> joints, std::array<int32_t, 6> worlds, const AxisKinds &kinds) {
    std::copy(joints.begin(), joints.end(), state.jointAxis);
    std::copy(worlds.begin(), worlds.end(), state.worldAxis);
    PrepareAxisPanel(s, kinds, panel);
    plan = PlanRobotPoll(s, kinds);
  }
  void Reply(const std::string &text) {
    // The reply goes into a zero-filled 1024-byte buffer, so shorter text always ends in a zero
    // byte; the whole buffer size is passed, not the text length.
    std::vector<char> buffer(1024, 0);
    std::memcpy(buffer.data(), text.data(), text.size());
    ApplyPollReply(plan, buffer.data(), buffer.size(), s, panel);
  }
  // World values start at axisValue[12] and joint values at axisValue[18]; the session test below
  // reads these same indices through the state.
  const float *World() const { return state.axisValue + 12; }
  const float *Joint() const { return state.axisValue + 18; }
};

// Marks an unused entry in a joint or world axis list.
constexpr int kNoAxis = -1;

TEST(PositionPoll, TwelveFieldQueryFillsWorldAndJointPositions) {
  PollRig rig({0, 1, 2, kNoAxis, kNoAxis, kNoAxis}, {6, 7, 8, kNoAxis, kNoAxis, kNoAxis}, {{1, 1, 1, 0, 0, 0}, {1, 2, 3, 0, 0, 0}});
  // Fields come in four groups, each in list order: the joints' DPOS, the virtual axes' DPOS,
  // their WORLD_DPOS, then the joints' MPOS. Each field ends with a comma.
  EXPECT_EQ(rig.plan.query,
            "?DPOS(0),DPOS(1),DPOS(2),DPOS(6),DPOS(7),DPOS(8),WORLD_DPOS(6),WORLD_DPOS(7),WORLD_DPOS(8),"
            "MPOS(0),MPOS(1),MPOS(2),");
  EXPECT_EQ(rig.panel.jointAxisNo[2], "2");
  EXPECT_EQ(rig.panel.worldAxisNo[1], "7");
  EXPECT_FALSE(rig.panel.jointDpos[3].enabled);
  EXPECT_EQ(rig.panel.jointDpos[3].text, text::kNone);

  // Fields 7 to 9 (WORLD_DPOS) land in the world slots and fields 10 to 12 (MPOS) in the joint
  // slots. The panel shows every field with three decimals; virtDpos[2], for example, is field 6,
  // DPOS(8).
  rig.Reply("1 2 3 4 5 6 7.5 8.25 -9 10 11 12.125");
  EXPECT_EQ((std::vector<float>(rig.World(), rig.World() + 3)), (std::vector<float>{7.5f, 8.25f, -9}));
  EXPECT_EQ((std::vector<float>(rig.Joint(), rig.Joint() + 3)), (std::vector<float>{10, 11, 12.125f}));
  EXPECT_EQ(rig.panel.jointDpos[0].text, "1.000");
  EXPECT_EQ(rig.panel.virtDpos[2].text, "6.000");
  EXPECT_EQ(rig.panel.worldDpos[1].text, "8.250");
  EXPECT_EQ(rig.panel.jointMpos[2].text, "12.125");

  // A short reply leaves the slots it does not reach as they were.
  rig.Reply("0 0 0 0 0 0 1");
  // Seven fields reach only the first world slot: 1 replaces 7.5, while 8.25 and the MPOS text
  // stay.
  EXPECT_EQ(rig.World()[0], 1.0f);
  EXPECT_EQ(rig.World()[1], 8.25f);
  EXPECT_EQ(rig.panel.jointMpos[2].text, "12.125");
}

TEST(PositionPoll, AnglesAreStoredAsPolledAndShownScaled) {
  // Joint 0 rotary; the second virtual axis is the RZ orientation (kind 6).
  PollRig rig({0, 1, kNoAxis, kNoAxis, kNoAxis, kNoAxis}, {6, 9, kNoAxis, kNoAxis, kNoAxis, kNoAxis}, {{2, 1, 0, 0, 0, 0}, {1, 6, 0, 0, 0, 0}});
  rig.state.angleScale = 0.5f;
  // Eight fields: DPOS(0), DPOS(1), DPOS(6), DPOS(9), WORLD_DPOS(6), WORLD_DPOS(9), MPOS(0),
  // MPOS(1).
  rig.Reply("90 10 1 90 1 90 90 10");
  // Only rotary values are scaled for display: joint 0 (kind 2) shows 90 × 0.5 = 45, while joint 1
  // (kind 1) shows its 10 unchanged.
  EXPECT_EQ(rig.panel.jointDpos[0].text, "45.000");
  EXPECT_EQ(rig.panel.jointDpos[1].text, "10.000");
  // DPOS(9) = 90 shows in row 5, the row of kind 6, not in row 1, where axis 9 sits in the list.
  EXPECT_EQ(rig.panel.virtDpos[5].text, "45.000");
  EXPECT_EQ(rig.panel.worldDpos[5].text, "45.000");   // by kind: the RZ row
  EXPECT_EQ(rig.panel.worldAxisNo[5], "9");
  EXPECT_EQ(rig.World()[1], 90.0f);                   // by slot: the axis's place in the list
  EXPECT_EQ(rig.World()[5], 0.0f);
  EXPECT_EQ(rig.panel.jointMpos[0].text, "45.000");
  // The stored values stay unscaled: 90, not 45.
  EXPECT_EQ(rig.Joint()[0], 90.0f);
  EXPECT_EQ(rig.Joint()[1], 10.0f);
}

TEST(PositionPoll, DroppedAxesCannotShiftLaterValues) {
  struct Case {
    const char *name;
    std::array<int32_t, 6> worlds;
    std::array<int32_t, 6> worldKinds;
    const char *query;
  };
  // In each case the first virtual axis drops out, leaving ten fields, yet the later axes keep
  // their own slots and rows.
  const Case cases[] = {
      {"virtual axis 2 is also joint 2", {2, 7, 8, kNoAxis, kNoAxis, kNoAxis}, {1, 2, 3, 0, 0, 0},
       "?DPOS(0),DPOS(1),DPOS(2),DPOS(7),DPOS(8),WORLD_DPOS(7),WORLD_DPOS(8),MPOS(0),MPOS(1),MPOS(2),"},
      {"virtual axis 6 has kind 0", {6, 7, 8, kNoAxis, kNoAxis, kNoAxis}, {0, 2, 3, 0, 0, 0},
       "?DPOS(0),DPOS(1),DPOS(2),DPOS(7),DPOS(8),WORLD_DPOS(7),WORLD_DPOS(8),MPOS(0),MPOS(1),MPOS(2),"},
      {"kind without an axis", {kNoAxis, 7, 8, kNoAxis, kNoAxis, kNoAxis}, {1, 2, 3, 0, 0, 0},
       "?DPOS(0),DPOS(1),DPOS(2),DPOS(7),DPOS(8),WORLD_DPOS(7),WORLD_DPOS(8),MPOS(0),MPOS(1),MPOS(2),"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    PollRig rig({0, 1, 2, kNoAxis, kNoAxis, kNoAxis}, c.worlds, {{1, 1, 1, 0, 0, 0}, c.worldKinds});
    EXPECT_EQ(rig.plan.query, c.query);
    // Only a virtual axis equal to a joint axis is cleared to -1 in the state; a kind-0 axis keeps
    // its number 6.
    EXPECT_EQ(rig.state.worldAxis[0], c.worlds[0] == 2 ? -1 : c.worlds[0]);
    EXPECT_FALSE(rig.panel.worldDpos[0].enabled);
    rig.Reply("10 11 12 20 30 21 31 40 41 42");
    // Traced: DPOS(7)=20, DPOS(8)=30, WORLD_DPOS(7)=21, WORLD_DPOS(8)=31, then MPOS 40 to 42. Slot
    // 0 stays 0, and slot 1 takes 21, not 20.
    EXPECT_EQ(rig.World()[0], 0.0f);
    EXPECT_EQ(rig.World()[1], 21.0f);
    EXPECT_EQ(rig.World()[2], 31.0f);
    EXPECT_EQ(rig.panel.worldDpos[0].text, text::kNone);
    EXPECT_EQ(rig.panel.worldDpos[1].text, "21.000");
    // Row 2 follows kind 3, so it shows DPOS(8).
    EXPECT_EQ(rig.panel.virtDpos[2].text, "30.000");
    EXPECT_EQ((std::vector<float>(rig.Joint(), rig.Joint() + 3)), (std::vector<float>{40, 41, 42}));
  }
}

TEST(PositionPoll, DemoAsksThreeAxesAndShowsTheirValuesAsNumbers) {
  StateStorage state;
  LiveState s = state.Refs();
  state.xyzDemo = true;
  state.jointAxis[0] = 3, state.jointAxis[1] = 4, state.jointAxis[2] = 5;
  AxisPanel panel;
  // The demo prepares the panel with no kinds: its axes are numbered from jointAxis, rows 0 to 2
  // start at the zero text, and row 3 is disabled.
  PrepareAxisPanel(s, {}, panel);
  EXPECT_EQ(panel.mposAxisNo[1], "4");
  EXPECT_EQ(panel.worldDpos[2].text, text::kZero);
  EXPECT_FALSE(panel.worldDpos[3].enabled);
  const PollPlan plan = PlanDemoPoll(s);
  // Unlike the robot query, this one has no trailing comma.
  EXPECT_EQ(plan.query, "?DPOS(3),DPOS(4),DPOS(5)");
  // The controller ends its reply with a line break, which stays out of the
  // last field's text.
  const char reply[1024] = "1.50 -2 7\r\n";
  ApplyPollReply(plan, reply, sizeof reply, s, panel);
  // Each value shows in all four groups and is stored in world slots 12 to 14.
  for (auto *group : {&panel.jointDpos, &panel.jointMpos, &panel.virtDpos, &panel.worldDpos}) {
    EXPECT_EQ((*group)[0].text, "1.500");
    EXPECT_EQ((*group)[2].text, "7.000");
  }
  EXPECT_EQ(panel.worldDpos[1].text, "-2.000");
  EXPECT_EQ((std::vector<float>(state.axisValue + 12, state.axisValue + 15)), (std::vector<float>{1.5f, -2, 7}));
}

// Through the session: a failed poll keeps the model and the panel where
// they were and is reported once, until a poll succeeds again.
TEST(PositionPoll, FailedPollKeepsTheLastValuesAndIsReported) {
  Rig rig;
  rig.api.frameReply = "BASE(0,1,2)\nCONNFRAME(1,100,6,7,8)\n";
  rig.host.choice = {ConnectChoice::kByName, "", "", 0, "127.0.0.1"};
  rig.session.OnConnect();
  // Without held calls the whole detection runs inside OnConnect, which leaves the position poll
  // timer set to 50.
  ASSERT_EQ(rig.host.timers.at(TimerId::kPositionPoll), 50);
  std::string reply = "1 2 3 4 5 6 7 8 9 10 11 12";
  // The answer captures reply by reference, so each later assignment changes what the next poll
  // receives.
  rig.api.answer = [&](const std::string &) { return reply; };
  rig.session.OnTimer(TimerId::kPositionPoll);
  EXPECT_EQ(rig.state.axisValue[18], 10.0f);
  const AxisPanel shown = rig.host.panel;

  // A non-zero AuxDirectCommand result fails the poll, so the zero reply set below must not be
  // applied.
  rig.api.result["AuxDirectCommand"] = 3401;
  reply = "0 0 0 0 0 0 0 0 0 0 0 0";
  rig.session.OnTimer(TimerId::kPositionPoll);
  rig.session.OnTimer(TimerId::kPositionPoll);
  EXPECT_EQ(rig.state.axisValue[18], 10.0f);
  EXPECT_EQ(rig.state.axisValue[12], 7.0f);
  EXPECT_EQ(rig.host.panel.jointMpos[0].text, shown.jointMpos[0].text);
  // Two failed polls report 3401 only once.
  EXPECT_EQ(rig.host.pollStatus, (std::vector<int32_t>{3401}));

  // The first successful poll after a failure reports 0 once.
  rig.api.result["AuxDirectCommand"] = 0;
  reply = "1 2 3 4 5 6 7 8 9 -10 11 12";
  rig.session.OnTimer(TimerId::kPositionPoll);
  EXPECT_EQ(rig.state.axisValue[18], -10.0f);
  EXPECT_EQ(rig.host.panel.jointMpos[0].text, "-10.000");
  EXPECT_EQ(rig.host.pollStatus, (std::vector<int32_t>{3401, 0}));
}

TEST(PositionPoll, NoRobotSendsNoQuery) {
  Rig rig;
  rig.api.frameReply = "BASE(0,1)\nCONNFRAME(1,100)\n";  // FRAME 1 with 2 axes: not in the table
  rig.host.choice = {ConnectChoice::kByName, "", "", 0, "127.0.0.1"};
  rig.session.OnConnect();
  // With no robot detected, a direct poll sends nothing and the panel keeps the none text.
  rig.session.PollAxisPositions();
  EXPECT_TRUE(rig.api.Calls("AuxDirectCommand").empty());
  EXPECT_EQ(rig.host.panel.jointDpos[0].text, text::kNone);
}

}  // namespace
}  // namespace orvanta::live
