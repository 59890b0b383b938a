// Opening a link (which library call for which choice), losing it and
// closing it.
#include <gtest/gtest.h>

#include "connect_dispatch.h"
#include "live_fakes.h"
#include "live_texts.h"

namespace orvanta::live {
namespace {

using testing::Handle;
using testing::Rig;

// One connection: BASE names joints 0 to 3 and CONNFRAME gives frame 1 with 4 axes, which the
// Rig's {1,4} model knows, so detection sets state.frame to 1.
constexpr char kOneScara[] = "BASE(0,1,2,3)\nCONNFRAME(1,100,6,7,8)\n";

// Keeps only the calls that open, peek at or close a link, and the baud setup, so tests compare
// those and ignore GetState, AuxExecute and polling. The "Open" prefix also matches OpenCom and
// OpenEth.
std::vector<std::string> OpenCalls(const testing::FakeController &api) {
  std::vector<std::string> out;
  for (const std::string &c : api.calls)
    if (c.rfind("Open", 0) == 0 || c.rfind("SearchAndOpenEth", 0) == 0 || c.rfind("PeakCom", 0) == 0 ||
        c.rfind("Close", 0) == 0 || c.rfind("AuxClose", 0) == 0 || c.rfind("SetComDefaultBaud", 0) == 0)
      out.push_back(c);
  return out;
}

TEST(Connect, ByNamePicksTheCallFromTheName) {
  const std::pair<const char *, const char *> cases[] = {
      {"PCI1", "Open(4,PCI1)"},
      {"pcie2", "Open(4,pcie2)"},
      {"LOCAL", "Open(5,LOCAL)"},
      {"local1", "Open(5,local1)"},
      {"127.0.0.1", "OpenEth(127.0.0.1)"},
      {"10.1.2.3", "SearchAndOpenEth(10.1.2.3,500)"},
      {"127.0.0.1:503", "SearchAndOpenEth(127.0.0.1:503,500)"},
  };
  for (auto [name, call] : cases) {
    SCOPED_TRACE(name);
    Rig rig;
    rig.api.frameReply = kOneScara;
    // The fourth choice field becomes the third SetComDefaultBaud argument; the serial cases pass
    // 2 and see SetComDefaultBaud(19200,8,2,0).
    rig.host.choice = {ConnectChoice::kByName, "", "", 0, name};
    rig.session.OnConnect();
    EXPECT_EQ(OpenCalls(rig.api), (std::vector<std::string>{call}));
    EXPECT_EQ(rig.state.controller, Handle(1));
    // A name link counts as fast: link check every 100 ms and position poll every 50 ms, against
    // 200 and 200 for serial.
    EXPECT_TRUE(rig.session.FastLink());
    EXPECT_EQ(rig.host.timers.at(TimerId::kLinkCheck), 100);
    EXPECT_EQ(rig.host.timers.at(TimerId::kPositionPoll), 50);
    EXPECT_EQ(rig.host.titles, (std::vector<std::string>{std::string("Orvanta - ") + name + " - 无机械手"}));
    EXPECT_TRUE(rig.host.panel.connected);
    EXPECT_EQ(rig.host.viewResets, 1);
    EXPECT_EQ(rig.state.frame, 1);
  }
}

TEST(Connect, SerialPortNumbersOutsideTheLibrarysRangeAreRefused) {
  struct Case {
    const char *port;
    std::vector<std::string> calls;
    std::string name;
  };
  // Ports 1 to 1024 are opened as given. Port 1025, 0, non-numbers and negatives get the baud
  // setup but no OpenCom.
  const Case cases[] = {
      {"3", {"SetComDefaultBaud(19200,8,2,0)", "OpenCom(3)"}, "COM3"},
      {"257", {"SetComDefaultBaud(19200,8,2,0)", "OpenCom(257)"}, "COM257"},  // not port 1
      {"1024", {"SetComDefaultBaud(19200,8,2,0)", "OpenCom(1024)"}, "COM1024"},
      {"1025", {"SetComDefaultBaud(19200,8,2,0)"}, ""},
      {"0", {"SetComDefaultBaud(19200,8,2,0)"}, ""},
      {"COM", {"SetComDefaultBaud(19200,8,2,0)"}, ""},
      {"-1", {"SetComDefaultBaud(19200,8,2,0)"}, ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.port);
    Rig rig;
    rig.api.frameReply = kOneScara;
    rig.host.choice = {ConnectChoice::kSerial, c.port, "19200", 2, ""};
    rig.session.OnConnect();
    EXPECT_EQ(OpenCalls(rig.api), c.calls);
    if (c.name.empty()) {
      // A refused port reports code 20007 and leaves no handle, no timers and the not-connected
      // name.
      EXPECT_EQ(rig.host.messages, (std::vector<std::string>{"链接失败!20007"}));
      EXPECT_EQ(rig.session.ConnName(), text::kNotConnected);
      EXPECT_EQ(rig.state.controller, nullptr);
      EXPECT_TRUE(rig.host.timers.empty());
    } else {
      EXPECT_EQ(rig.session.ConnName(), c.name);
      EXPECT_FALSE(rig.session.FastLink());
      EXPECT_EQ(rig.host.timers.at(TimerId::kLinkCheck), 200);
      EXPECT_EQ(rig.host.timers.at(TimerId::kPositionPoll), 200);
    }
  }
}

// The failing open's own code appears in the message. No "?*FRAME" query is sent without a handle,
// and the window is repainted at least once.
TEST(Connect, FailedOpenLeavesTheViewerNotConnected) {
  Rig rig;
  rig.api.result["SearchAndOpenEth"] = 20008;
  rig.host.choice = {ConnectChoice::kByName, "", "", 0, "10.1.2.3"};
  rig.session.OnConnect();
  EXPECT_EQ(rig.host.messages, (std::vector<std::string>{"链接失败!20008"}));
  EXPECT_EQ(rig.state.controller, nullptr);
  EXPECT_EQ(rig.session.ConnName(), text::kNotConnected);
  EXPECT_TRUE(rig.host.timers.empty());
  EXPECT_GE(rig.host.invalidations, 1);
  EXPECT_TRUE(rig.api.Calls("AuxExecute").empty());
}

// The scan peeks ports in turn with 300 ms each. PeakCom1 (20007) and PeakCom2 (3401) both count
// as silent. Port 3 answers with h1, which is closed; the baud is set again and the port reopened
// with OpenCom, giving a serial-speed link.
TEST(Connect, SerialScanReopensTheFirstPortThatAnswers) {
  Rig rig;
  rig.api.frameReply = kOneScara;
  rig.api.result["PeakCom1"] = 20007;
  rig.api.result["PeakCom2"] = 3401;
  rig.host.choice = {ConnectChoice::kScan, "", "9600", 0, ""};
  rig.session.OnConnect();
  EXPECT_EQ(OpenCalls(rig.api),
            (std::vector<std::string>{"SetComDefaultBaud(9600,8,0,0)", "PeakCom(1,300)", "PeakCom(2,300)",
                                      "PeakCom(3,300)", "Close(h1)", "SetComDefaultBaud(9600,8,0,0)",
                                      "OpenCom(3)"}));
  EXPECT_EQ(rig.session.ConnName(), "COM3");
  EXPECT_EQ(rig.session.ComPort(), 3);
  EXPECT_EQ(rig.host.timers.at(TimerId::kLinkCheck), 200);

  Rig silent;
  // With all 19 ports silent, each is peeked once, then the scan-failed message shows and no
  // timers start.
  for (int port = 1; port <= 19; ++port) silent.api.result["PeakCom" + std::to_string(port)] = 20007;
  silent.host.choice = {ConnectChoice::kScan, "", "9600", 0, ""};
  silent.session.OnConnect();
  EXPECT_EQ(silent.api.Calls("PeakCom").size(), 19u);
  EXPECT_EQ(silent.host.messages, (std::vector<std::string>{text::kScanFailed}));
  EXPECT_EQ(silent.session.ConnName(), text::kNotConnected);
  EXPECT_TRUE(silent.host.timers.empty());
}

TEST(Connect, ANewLinkClosesTheOpenOneAndItsTimers) {
  // Each pair is a new choice and the close call the old Ethernet handle h1 must get exactly once
  // when that choice is made.
  for (auto [button, close] : {std::pair{ConnectChoice::kByName, "AuxClose(h1)"},
                               std::pair{ConnectChoice::kSerial, "Close(h1)"}}) {
    Rig rig;
    rig.api.frameReply = kOneScara;
    rig.host.choice = {ConnectChoice::kByName, "", "", 0, "127.0.0.1"};
    rig.session.OnConnect();
    ASSERT_EQ(rig.host.timers.size(), 2u);
    rig.api.calls.clear();
    // A second handle lets a successful open be told apart from h1, although here the open fails.
    rig.api.next = Handle(2);
    rig.api.result["OpenEth"] = rig.api.result["OpenCom"] = 3401;  // and the new one fails
    rig.host.choice = {button, "4", "9600", 0, "127.0.0.1"};
    rig.session.OnConnect();
    EXPECT_EQ(rig.api.Calls(close).size(), 1u) << close;
    EXPECT_TRUE(rig.host.timers.empty()) << close;
    EXPECT_EQ(rig.state.controller, nullptr);
    EXPECT_FALSE(rig.host.panel.connected) << close;
    EXPECT_EQ(rig.host.panel.jointDpos[0].text, text::kNone) << close;
  }
}

// A default choice, as from a cancelled dialog, makes no library call and keeps the handle and
// both timers.
TEST(Connect, CancelLeavesAnOpenLinkAlone) {
  Rig rig;
  rig.api.frameReply = kOneScara;
  rig.host.choice = {ConnectChoice::kByName, "", "", 0, "127.0.0.1"};
  rig.session.OnConnect();
  const auto calls = rig.api.calls.size();
  rig.host.choice = {};
  rig.session.OnConnect();
  EXPECT_EQ(rig.api.calls.size(), calls);
  EXPECT_EQ(rig.host.timers.size(), 2u);
  EXPECT_EQ(rig.state.controller, Handle(1));
}

TEST(Connect, NameListHasTheFixedEntriesThenWhatTheLibraryFound) {
  testing::FakeController api;
  api.result["GetMaxPciCards"] = 2;
  api.result["GetMaxLocalRTes"] = 2;
  api.searchReply = " 10.0.0.5 10.0.0.6  10.0.0.5\t127.0.0.1 ";
  EXPECT_EQ(ConnectNames(api), (std::vector<std::string>{"127.0.0.1", "192.168.0.11", "LOCAL", "192.168.1.11",
                                                         "PCI1", "PCI2", "LOCAL1", "10.0.0.5", "10.0.0.6"}));
  EXPECT_EQ(api.calls.front(), "SearchEth(10240,100)");

  std::string many;
  for (int i = 0; i < 25; ++i) many += "10.0.1." + std::to_string(i) + " ";
  api.searchReply = many;
  api.result["GetMaxPciCards"] = api.result["GetMaxLocalRTes"] = 0;
  // Only 20 of the 25 found addresses are kept after the four fixed names.
  EXPECT_EQ(ConnectNames(api).size(), 4u + 20u);

  api.result["SearchEth"] = -1;
  api.result["GetMaxPciCards"] = 2;
  // A failing search leaves just the four fixed names, with no PCI entries although two cards are
  // reported.
  EXPECT_EQ(ConnectNames(api).size(), 4u);
}

// The link check ends a dead link once: one message, both timers stopped,
// the panel back to "无".
TEST(LinkSupervision, LostLinkIsReportedOnceAndResetsThePanel) {
  Rig rig;
  rig.api.frameReply = kOneScara;
  rig.host.choice = {ConnectChoice::kByName, "", "", 0, "127.0.0.1"};
  rig.session.OnConnect();
  // A healthy check (GetState 0) shows nothing and leaves the panel showing zeros.
  rig.session.OnTimer(TimerId::kLinkCheck);
  EXPECT_TRUE(rig.host.messages.empty());
  ASSERT_EQ(rig.host.panel.jointDpos[0].text, text::kZero);

  rig.api.result["GetState"] = 3401;
  rig.session.OnTimer(TimerId::kLinkCheck);
  // Once the link is ended, further check ticks and poll ticks make no controller call: GetState
  // runs twice in all and no AuxDirectCommand goes out.
  rig.session.OnTimer(TimerId::kLinkCheck);  // ticks already queued
  rig.session.OnTimer(TimerId::kPositionPoll);
  EXPECT_EQ(rig.host.messages, (std::vector<std::string>{text::kLinkLost}));
  EXPECT_EQ(rig.api.Calls("GetState").size(), 2u);
  EXPECT_EQ(rig.api.Calls("AuxClose"), (std::vector<std::string>{"AuxClose(h1)"}));
  EXPECT_TRUE(rig.api.Calls("AuxDirectCommand").empty());
  EXPECT_TRUE(rig.host.timers.empty());
  EXPECT_EQ(rig.state.controller, nullptr);
  EXPECT_EQ(rig.state.frame, 0);
  EXPECT_EQ(rig.session.ConnName(), text::kNotConnected);
  const AxisPanel &p = rig.host.panel;
  EXPECT_FALSE(p.connected);
  for (int k = 0; k < 6; ++k) {
    for (const PanelField *f : {&p.jointDpos[k], &p.jointMpos[k], &p.virtDpos[k], &p.worldDpos[k]}) {
      EXPECT_EQ(f->text, text::kNone);
      EXPECT_FALSE(f->enabled);
    }
    // The joined string is empty only if all three axis-number labels are empty.
    EXPECT_EQ(p.jointAxisNo[k] + p.worldAxisNo[k] + p.mposAxisNo[k], "");
  }
}

TEST(LinkSupervision, DisconnectClosesQuietly) {
  Rig rig;
  rig.api.frameReply = kOneScara;
  rig.host.choice = {ConnectChoice::kByName, "", "", 0, "127.0.0.1"};
  rig.session.OnConnect();
  // Index 18 holds the first joint's MPOS, the value the panel's jointMpos[0] shows.
  const float joint = rig.state.axisValue[18] = 12.5f;

  rig.session.Disconnect();
  // A second Disconnect finds no link and does nothing: AuxClose stays at one call.
  rig.session.Disconnect();
  EXPECT_TRUE(rig.host.messages.empty());
  EXPECT_EQ(rig.api.Calls("AuxClose"), (std::vector<std::string>{"AuxClose(h1)"}));
  EXPECT_TRUE(rig.host.timers.empty());
  EXPECT_EQ(rig.host.panel.jointMpos[0].text, text::kNone);
  EXPECT_FALSE(rig.host.panel.connected);
  EXPECT_EQ(rig.session.ConnName(), text::kNotConnected);
  EXPECT_EQ(rig.state.axisValue[18], joint);  // positions survive a disconnect
  rig.session.OnTimer(TimerId::kPositionPoll);
  EXPECT_TRUE(rig.api.Calls("AuxDirectCommand").empty());
}

TEST(LinkSupervision, DemoStartsItsPollOnlyOnALiveLink) {
  Rig rig;
  rig.api.frameReply = kOneScara;
  rig.host.choice = {ConnectChoice::kByName, "", "", 0, "127.0.0.1"};
  rig.session.OnConnect();
  // The dialog offers axis 2 in its third slot; the test changes the first slot to 4.
  rig.host.askAxes = [](int32_t (&axes)[3]) {
    EXPECT_EQ(axes[2], 2);
    axes[0] = 4;
    return true;
  };
  rig.session.StartXyzDemo();
  EXPECT_TRUE(rig.state.xyzDemo);
  // The demo drops the robot (frame 0) and polls the three chosen axes every 100 ms. The first
  // value of "5 6 7" lands in axisValue[12].
  EXPECT_EQ(rig.state.frame, 0);
  EXPECT_EQ(rig.host.timers.at(TimerId::kPositionPoll), 100);
  rig.api.answer = [](const std::string &) { return "5 6 7"; };
  rig.session.OnTimer(TimerId::kPositionPoll);
  EXPECT_EQ(rig.api.Calls("AuxDirectCommand").back(), "AuxDirectCommand(?DPOS(4),DPOS(1),DPOS(2))");
  EXPECT_EQ(rig.state.axisValue[12], 5.0f);

  // The link dies while the axis dialog is open: no poll is started.
  rig.host.askAxes = [&](int32_t (&)[3]) {
    rig.api.result["GetState"] = 3401;
    rig.session.OnTimer(TimerId::kLinkCheck);
    return true;
  };
  // Reconnect first: clearing the results lets the new open and detection succeed.
  rig.session.Disconnect();
  rig.api.result.clear();
  rig.host.choice = {ConnectChoice::kByName, "", "", 0, "127.0.0.1"};
  rig.session.OnConnect();
  rig.session.StartXyzDemo();
  EXPECT_TRUE(rig.host.timers.empty());
  EXPECT_EQ(rig.host.messages, (std::vector<std::string>{text::kLinkLost}));
}

// The timer calls run away from the window's thread, one at a time: ticks
// that find one under way start none, and the result is taken only when it
// comes back.
TEST(LinkSupervision, TimerCallsRunOneAtATimeAndTheirResultsComeLater) {
  // Calls are held until the test finishes them; FinishAll completes the detection that connecting
  // starts.
  Rig rig(true);
  rig.api.frameReply = kOneScara;
  rig.api.answer = [](const std::string &) { return "1 2 3 4 5 6 7 8 9 10 11 12 13 14"; };
  rig.host.choice = {ConnectChoice::kByName, "", "", 0, "127.0.0.1"};
  rig.session.OnConnect();
  rig.calls.FinishAll();
  ASSERT_EQ(rig.state.frame, 1);
  rig.api.calls.clear();

  rig.session.OnTimer(TimerId::kPositionPoll);
  rig.session.OnTimer(TimerId::kLinkCheck);
  rig.session.OnTimer(TimerId::kPositionPoll);
  // Poll, check, poll holds only the first poll. The check tick and the second poll tick start
  // nothing while it is out.
  ASSERT_EQ(rig.calls.held.size(), 1u);
  EXPECT_TRUE(rig.api.calls.empty()) << "nothing runs on the window's thread";
  EXPECT_EQ(rig.state.axisValue[18], 0.0f);
  const int repaints = rig.host.invalidations;
  rig.calls.FinishOne();
  ASSERT_EQ(rig.api.calls.size(), 1u);
  EXPECT_EQ(rig.api.calls[0].rfind("AuxDirectCommand(?DPOS(0),", 0), 0u) << rig.api.calls[0];
  // The 14-number reply puts 11 into the first MPOS slot, shown through Fixed3 as "11.000".
  EXPECT_EQ(rig.state.axisValue[18], 11.0f) << "the first MPOS of the reply";
  EXPECT_EQ(rig.host.panel.jointMpos[0].text, "11.000");
  EXPECT_GT(rig.host.invalidations, repaints);

  // The poll tick that found it out gets its turn now, and one only: a
  // check in flight at every poll tick must not starve the poll.
  ASSERT_EQ(rig.calls.held.size(), 1u);
  // Only the waiting poll runs. The check tick that met the busy poll was not kept, since no
  // GetState is logged until a later check.
  rig.calls.FinishOne();
  EXPECT_EQ(rig.api.Calls("AuxDirectCommand").size(), 2u);
  EXPECT_TRUE(rig.calls.held.empty());

  // Then the next tick starts the next call.
  rig.session.OnTimer(TimerId::kLinkCheck);
  ASSERT_EQ(rig.calls.held.size(), 1u);
  rig.session.OnTimer(TimerId::kPositionPoll);
  rig.calls.FinishOne();
  EXPECT_EQ(rig.api.Calls("GetState"), (std::vector<std::string>{"GetState(h1)"}));
  // A poll tick that finds the check out waits and runs once the check's result is handed over.
  ASSERT_EQ(rig.calls.held.size(), 1u) << "the poll that waited for the check";
  rig.calls.FinishOne();
  EXPECT_EQ(rig.api.Calls("AuxDirectCommand").size(), 3u);
  EXPECT_TRUE(rig.host.messages.empty());
}

// A poll the controller leaves unanswered, or that finds the link gone,
// ends the link at once; any other failure is only shown.
TEST(LinkSupervision, APollThatFindsTheLinkDeadEndsIt) {
  // Codes 3402, 20009 and 20010 from the poll end the link. 3401 and 2033 are only passed to
  // ShowPollStatus and keep the link.
  const std::pair<int32_t, bool> cases[] = {{3402, true}, {20009, true}, {20010, true}, {3401, false}, {2033, false}};
  for (auto [code, lost] : cases) {
    SCOPED_TRACE(code);
    Rig rig(true);
    rig.api.frameReply = kOneScara;
    rig.host.choice = {ConnectChoice::kByName, "", "", 0, "127.0.0.1"};
    rig.session.OnConnect();
    rig.calls.FinishAll();
    rig.api.result["AuxDirectCommand"] = code;
    rig.session.OnTimer(TimerId::kPositionPoll);
    rig.calls.FinishOne();
    // The poll's own code decides; no GetState is made to confirm it.
    EXPECT_TRUE(rig.api.Calls("GetState").empty());
    if (lost) {
      EXPECT_EQ(rig.host.messages, (std::vector<std::string>{text::kLinkLost}));
      EXPECT_EQ(rig.api.Calls("AuxClose"), (std::vector<std::string>{"AuxClose(h1)"}));
      EXPECT_TRUE(rig.host.timers.empty());
      EXPECT_EQ(rig.state.controller, nullptr);
      EXPECT_FALSE(rig.host.panel.connected);
    } else {
      EXPECT_TRUE(rig.host.messages.empty());
      EXPECT_EQ(rig.host.pollStatus, (std::vector<int32_t>{code}));
      EXPECT_EQ(rig.state.controller, Handle(1));
    }
  }
}

// A result that comes back after its link ended, or after a detection
// changed the robot, changes nothing.
TEST(LinkSupervision, StaleResultsAreDropped) {
  for (TimerId tick : {TimerId::kLinkCheck, TimerId::kPositionPoll}) {
    Rig rig(true);
    rig.api.frameReply = kOneScara;
    rig.host.choice = {ConnectChoice::kByName, "", "", 0, "127.0.0.1"};
    rig.session.OnConnect();
    rig.calls.FinishAll();
    // A call is started, then the link is closed before it finishes; its failing result must then
    // raise no message, no second close and no poll status.
    rig.session.OnTimer(tick);
    rig.session.Disconnect();
    rig.api.result["GetState"] = rig.api.result["AuxDirectCommand"] = 3402;
    rig.calls.FinishOne();
    EXPECT_TRUE(rig.host.messages.empty());
    EXPECT_EQ(rig.api.Calls("AuxClose").size(), 1u);
    EXPECT_TRUE(rig.host.pollStatus.empty());

    // The next link's ticks are not held up by the dropped call.
    rig.api.result.clear();
    // A new handle for the next link; its tick must start a fresh held call, so the dropped call
    // leaves nothing marked busy.
    rig.api.next = Handle(2);
    rig.session.OnConnect();
    rig.calls.FinishAll();
    rig.session.OnTimer(tick);
    EXPECT_EQ(rig.calls.held.size(), 1u);
  }

  // The demo takes over from the robot while its poll is out.
  Rig rig(true);
  rig.api.frameReply = kOneScara;
  rig.api.answer = [](const std::string &) { return "1 2 3 4 5 6 7 8 9 10 11 12 13 14"; };
  rig.host.choice = {ConnectChoice::kByName, "", "", 0, "127.0.0.1"};
  rig.session.OnConnect();
  rig.calls.FinishAll();
  // A robot poll is out when the demo starts. Its reply, finished afterwards, must not fill the
  // demo's slot at index 12 or change the panel.
  rig.session.OnTimer(TimerId::kPositionPoll);
  rig.session.StartXyzDemo();
  ASSERT_TRUE(rig.state.xyzDemo);
  rig.calls.FinishOne();
  EXPECT_EQ(rig.state.axisValue[12], 0.0f) << "the robot's reply is not the demo's";
  EXPECT_EQ(rig.host.panel.jointDpos[0].text, text::kZero);
}

// Losing the link while the settings dialog is open ends the dialog as
// cancelled before the message shows: nothing is written, nothing rebuilt.
TEST(LinkSupervision, ALostLinkEndsTheSettingsDialogFirst) {
  Rig rig;
  rig.api.frameReply = kOneScara;
  rig.host.choice = {ConnectChoice::kByName, "", "", 0, "127.0.0.1"};
  rig.session.OnConnect();
  // Row texts that would be applied if OK went through; flipY and flipZ staying false shows
  // nothing was written.
  rig.host.settingsTexts = std::array<std::string, kSettingsValueRows>{"向屏幕里为正", "向屏幕下为正", "/", "/", "/"};
  // The link is lost while the dialog is open. EndLinkDialogs closes it as cancelled, so
  // RunSettingsDialog returns false before Apply and no rebuild follows.
  rig.host.onSettings = [&] {
    rig.api.result["GetState"] = 3402;
    rig.session.OnTimer(TimerId::kLinkCheck);
  };
  rig.session.OnSettings();
  EXPECT_EQ(rig.host.messages, (std::vector<std::string>{text::kLinkLost}));
  EXPECT_EQ(rig.host.dialogsEnded, 1);
  EXPECT_EQ(rig.host.dialogsOpenAtMessage, (std::vector<bool>{false}));
  EXPECT_FALSE(rig.state.flipY);
  EXPECT_FALSE(rig.state.flipZ);
  EXPECT_EQ(rig.engine.rebuilds, 0);
}

}  // namespace
}  // namespace orvanta::live
