// Commands whose controller calls run off the window's thread: connecting,
// a detection and the rebuild after the settings go on step by step as
// each call's result comes back; while connecting or detecting the window
// shows it is busy and refuses a second command; and a link lost on the
// way is told once.
#include <gtest/gtest.h>

#include "live_fakes.h"
#include "live_texts.h"

namespace orvanta::live {
namespace {

using testing::Handle;
using testing::Rig;

constexpr char kScaraReply[] = "BASE(0,1,2,3)\nCONNFRAME(1,100,6,7,8)\n";
constexpr char kTwoRobotsReply[] = "BASE(0,1,2,3)\nCONNFRAME(1,100,6,7,8)\nBASE(10,11,12)\nCONNFRAME(1,200,16,17,18)\n";

// Every link command but the one under way: none may start anything.
void TrySecondCommands(Rig &rig) {
  const size_t held = rig.calls.held.size();
  const int dialogs = rig.host.dialogsRun;
  rig.session.OnConnect();
  rig.session.OnRedetect();
  rig.session.OnSettings();
  rig.session.StartXyzDemo();
  rig.session.Disconnect();
  EXPECT_EQ(rig.calls.held.size(), held);
  EXPECT_EQ(rig.host.dialogsRun, dialogs);
  EXPECT_TRUE(rig.host.messages.empty());
  EXPECT_TRUE(rig.api.Calls("AuxClose").empty());
}

TEST(OffThread, ConnectingAndDetectingWaitForEachResultAndRefuseASecondCommand) {
  Rig rig(true);
  rig.api.frameReply = kTwoRobotsReply;
  rig.engine.unitsAxis = 3, rig.engine.unitsPulses = 3600;
  rig.api.unitsReply = "5";
  rig.host.choice = {ConnectChoice::kByName, "", "", 0, "127.0.0.1"};
  rig.session.OnConnect();
  EXPECT_TRUE(rig.api.calls.empty()) << "nothing runs on the window's thread";
  EXPECT_EQ(rig.host.busy, (std::vector<std::string>{text::kBusyConnecting}));
  TrySecondCommands(rig);

  rig.calls.FinishOne();  // the open
  EXPECT_EQ(rig.api.calls, (std::vector<std::string>{"OpenEth(127.0.0.1)"}));
  EXPECT_EQ(rig.state.controller, Handle(1));
  EXPECT_EQ(rig.host.busy.back(), text::kBusyDetecting);
  // The detection's call tells whether the controller answers: no check
  // waits behind it.
  rig.session.OnTimer(TimerId::kLinkCheck);
  ASSERT_EQ(rig.calls.held.size(), 1u);
  TrySecondCommands(rig);

  // The user's turn in the choice: the window is not busy meanwhile.
  bool busyWhileChoosing = true;
  rig.host.choose = [&] {
    busyWhileChoosing = rig.host.Busy();
    return 1;
  };
  rig.calls.FinishOne();  // "?*FRAME", then the choice
  EXPECT_FALSE(busyWhileChoosing);
  EXPECT_EQ(rig.host.busy.back(), text::kBusyDetecting);
  EXPECT_EQ(rig.state.frame, 0) << "the robot comes with its parameters";
  rig.calls.FinishOne();  // the TABLE read
  EXPECT_EQ(rig.state.frameAxes, 3);
  EXPECT_EQ(rig.engine.builds, 1);
  EXPECT_EQ(rig.session.LastDetection(), Detection::kUnderWay);
  TrySecondCommands(rig);
  rig.calls.FinishOne();  // the angle scale
  EXPECT_FLOAT_EQ(rig.state.angleScale, 0.5f) << "UNITS 5 against 3600 pulses a turn";
  EXPECT_EQ(rig.session.LastDetection(), Detection::kRobot);
  EXPECT_FALSE(rig.session.Busy());
  EXPECT_EQ(rig.host.busy.back(), "");
  EXPECT_TRUE(rig.calls.held.empty());
  EXPECT_EQ(rig.api.Calls("Aux"), (std::vector<std::string>{"AuxExecute(?*FRAME,10240)", "AuxDirectGetTable(200,32)",
                                                            "AuxExecute(?Units(3),32)"}));

  // Idle again: the next command goes through.
  rig.session.OnRedetect();
  EXPECT_EQ(rig.calls.held.size(), 1u);
  EXPECT_TRUE(rig.host.messages.empty());
}

// A failed open or detection says so once the window is no longer busy.
TEST(OffThread, FailuresAreToldOnceTheWindowIsNoLongerBusy) {
  Rig rig(true);
  rig.api.result["OpenEth"] = 3402;
  rig.host.choice = {ConnectChoice::kByName, "", "", 0, "127.0.0.1"};
  rig.session.OnConnect();
  rig.calls.FinishAll();
  EXPECT_EQ(rig.host.messages, (std::vector<std::string>{"链接失败!3402"}));
  EXPECT_EQ(rig.host.busyAtMessage, (std::vector<bool>{false}));
  EXPECT_FALSE(rig.session.Busy());
  EXPECT_EQ(rig.session.ConnName(), text::kNotConnected);

  rig.api.result.clear();
  rig.api.frameReply = "BASE(0,1)\nCONNFRAME(42,100)\n";
  rig.session.OnConnect();
  rig.calls.FinishAll();
  EXPECT_EQ(rig.host.messages.back(), text::kNoMatchingRobot);
  EXPECT_EQ(rig.host.busyAtMessage, (std::vector<bool>{false, false}));
  EXPECT_EQ(rig.session.LastDetection(), Detection::kNoRobot);
}

// Whichever call of a command first finds the controller silent or the
// link gone, the loss is told once, as "连接已断开", and nothing of the
// command is applied after it; a call queued behind the one that failed
// changes nothing when it comes back.
TEST(OffThread, ALinkLostOnTheWayIsToldOnce) {
  struct Case {
    const char *name;
    bool settings;     // 参数 → 确定 (else 切换)
    bool pollFirst;    // a poll is out when the command starts
    const char *lost;  // the call that finds the link lost
    int32_t code;
  };
  const Case cases[] = {
      {"切换: ?*FRAME unanswered", false, false, "AuxExecute(?*FRAME", 3402},
      {"切换: the TABLE read finds the link closed", false, false, "AuxDirectGetTable", 20009},
      {"切换: the units query cannot be sent", false, false, "AuxExecute(?Units", 20010},
      {"切换 behind an unanswered poll", false, true, "AuxDirectCommand", 3402},
      {"确定: the units query unanswered", true, false, "AuxExecute(?Units", 3402},
      {"确定 behind an unanswered poll", true, true, "AuxDirectCommand", 3402},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig(true);
    rig.api.frameReply = kScaraReply;
    rig.engine.unitsAxis = 3, rig.engine.unitsPulses = 3600;
    rig.api.unitsReply = "5";
    rig.host.choice = {ConnectChoice::kByName, "", "", 0, "127.0.0.1"};
    rig.session.OnConnect();
    rig.calls.FinishAll();
    ASSERT_EQ(rig.state.frame, 1);
    const float scale = rig.state.angleScale;

    if (c.pollFirst) rig.session.OnTimer(TimerId::kPositionPoll);
    rig.api.lostAt = c.lost, rig.api.lostCode = c.code;
    rig.api.unitsReply = "20";  // would change the scale, were it taken
    if (c.settings) {
      rig.host.settingsTexts = std::array<std::string, kSettingsValueRows>{"向屏幕里为正", "向屏幕下为正", "/", "/", "/"};
      rig.session.OnSettings();
    } else {
      rig.session.OnRedetect();
    }
    EXPECT_EQ(rig.session.Busy(), !c.settings) << "a detection is under way; the rebuild's query is no command";
    rig.calls.FinishAll();
    EXPECT_EQ(rig.host.messages, (std::vector<std::string>{text::kLinkLost}));
    EXPECT_EQ(rig.host.busyAtMessage, (std::vector<bool>{false}));
    EXPECT_EQ(rig.api.Calls("AuxClose"), (std::vector<std::string>{"AuxClose(h1)"}));
    EXPECT_EQ(rig.state.controller, nullptr);
    EXPECT_EQ(rig.state.frame, 0);
    EXPECT_FALSE(rig.session.Busy());
    EXPECT_TRUE(rig.host.timers.empty());
    EXPECT_FLOAT_EQ(rig.state.angleScale, scale) << "nothing read after the loss is applied";
    if (!c.settings) {
      EXPECT_EQ(rig.session.LastDetection(), Detection::kLinkLost);
    }
  }
}

}  // namespace
}  // namespace orvanta::live
