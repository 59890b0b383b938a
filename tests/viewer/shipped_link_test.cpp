// The shipped `orvanta` against the shipped `qmcsim`, each a process of its
// own, worked through the X server with real input as a user would: the
// window while the controller falls silent, disconnecting and closing
// while a call waits, a link lost under the settings dialog or the XYZ
// demo's axis dialog and their boxes, and the window while the connection
// dialog searches the network. What the window waits for is told by the
// order of events (the viewer's controller calls, logged as they begin and
// end, against what its windows do), never by how long a crowded machine
// took.
#include <gtest/gtest.h>

#include <X11/keysym.h>
#include <link.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "x_windows.h"

namespace {

namespace xw = testsupport::xwindows;
using testsupport::ChildProcess;
using xw::WaitUntil;
using xw::WindowId;

constexpr int kLong = 60000;   // a deadline for what must come
constexpr int kPanelWidth = 300;
// The settings dialog: 234 x 313 dialog units; its grid's rows.
constexpr int kDialogUnitsWide = 234, kDialogUnitsHigh = 313;
constexpr int kRowHeight = 25;
// How much longer each network search of the viewer's lasts where a test
// asks: no stall a crowded machine has been seen to cause (a few tenths of
// a second) comes near it.
constexpr int kLongSearchMs = 3000;
// The result of a call that waited out the link's time-out.
constexpr long kTimedOut = 3402;

// Centres of panel buttons, from the panel's left edge.
struct Point {
  int x, y;
};
constexpr Point kTurnLeft{50, 104};
constexpr Point kConnect{75, 191};
constexpr Point kDisconnect{215, 191};
constexpr Point kRedetect{75, 227};
constexpr Point kSettings{215, 227};
constexpr Point kXyzDemo{215, 263};
// The connection dialog lays itself out (sizers, the test display's
// fonts) at 528 x 188 pixels, with the drop buttons of its lists here.
constexpr Point kConnectDialogSize{528, 188};
constexpr Point kNameListButton{233, 115};

const char kNotConnectedTitle[] = "Orvanta - 未连接 - 无机械手";

// One line of the viewer's call log: a controller call beginning (value: 1
// on the window's thread) or ending (value: its result).
struct CallEvent {
  std::string call;
  bool begins = false;
  long value = 0;
};

bool IsClose(const CallEvent &e) { return e.call == "QMC_Close" || e.call == "QAux_Close"; }
bool IsOpen(const CallEvent &e) {
  return e.call == "QMC_SearchAndOpenEth" || e.call == "QMC_OpenEth" || e.call == "QMC_Open" ||
         e.call == "QMC_OpenCom";
}

// The viewer's preload: the call log, after the sanitizer's runtime when
// this build has one (the runtime must be the first library of all).
std::string Preload() {
  std::string runtime;
  dl_iterate_phdr(
      [](dl_phdr_info *info, size_t, void *out) {
        const std::string path = info->dlpi_name ? info->dlpi_name : "";
        const std::string name = path.substr(path.rfind('/') + 1);
        if (name.rfind("libasan.so", 0) != 0 && name.rfind("libtsan.so", 0) != 0) return 0;
        *static_cast<std::string *>(out) = path;
        return 1;
      },
      &runtime);
  return runtime.empty() ? CALL_LOG_LIBRARY : runtime + ":" + CALL_LOG_LIBRARY;
}

class ShippedViewer : public testing::Test {
 protected:
  void SetUp() override {
    if (!xw::Available()) GTEST_SKIP() << "no X display with XTest";
    home_ = std::filesystem::temp_directory_path() / ("orvanta-home-" + std::to_string(::getpid()));
    std::filesystem::create_directories(home_);
    ASSERT_NO_FATAL_FAILURE(StartSimulator("scara4", "FRAME1-"));
  }

  // The simulator with the robot preset, in place of the one running;
  // robotTitle begins the name the viewer gives that robot.
  void StartSimulator(const std::string &preset, const std::string &robotTitle) {
    sim_.reset();
    robotTitle_ = robotTitle;
    // An address other than 127.0.0.1 itself is probed by discovery first:
    // the simulator answers it too, on a port of its own.
    sim_ = std::make_unique<ChildProcess>(std::vector<std::string>{
        QMCSIM_PROGRAM, "--listen", "127.0.0.1:0", "--discovery", "127.0.0.1:0", "--robot", preset});
    const std::string line = sim_->WaitForLine("listening on ", kLong);
    ASSERT_FALSE(line.empty()) << "the simulator did not start";
    address_ = line.substr(line.find("listening on ") + 13);
    const std::string discovery = sim_->WaitForLine("discovery on ", kLong);
    ASSERT_FALSE(discovery.empty());
    discoveryPort_ = discovery.substr(discovery.rfind(':') + 1);
  }

  void TearDown() override {
    viewer_.reset();
    sim_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(home_, ignored);
  }

  // Starts the viewer told to connect to the simulator; its main window
  // once its title starts with titled, by default once it shows the
  // detected robot and no longer tells of a command under way ("正在…").
  WindowId StartConnected(std::string titled = {}) {
    const bool idle = titled.empty();
    if (idle) titled = "Orvanta - " + address_ + " - " + robotTitle_;
    return StartViewer({"--connect", address_}, titled, [&](const std::string &t) {
      return t.rfind(titled, 0) == 0 && (!idle || t.find("…") == std::string::npos);
    });
  }

  // Starts the viewer with args; its main window once its title passes.
  WindowId StartViewer(const std::vector<std::string> &args, const std::string &titled,
                       const std::function<bool(const std::string &)> &passes) {
    // The network search goes to the loopback network, where the simulator
    // answers it.
    ChildProcess::Env env{{"HOME", home_.string()},
                          {"XDG_CONFIG_HOME", (home_ / ".config").string()},
                          {"QUELVO_DISCOVERY_PORT", discoveryPort_},
                          {"QUELVO_DISCOVERY_BROADCAST", "127.255.255.255"}};
    // The connection dialog probes the serial ports it lists: none of the machine's.
    for (int port = 1; port <= 49; ++port) env["QUELVO_COM" + std::to_string(port)] = "/nonexistent/tty";
    std::error_code ignored;
    std::filesystem::remove(CallLog(), ignored);
    env["LD_PRELOAD"] = Preload();
    env["QUELVO_TEST_CALL_LOG"] = CallLog().string();
    if (searchMs_ > 0) env["QUELVO_TEST_SEARCH_MS"] = std::to_string(searchMs_);
    std::vector<std::string> argv{ORVANTA_PROGRAM};
    argv.insert(argv.end(), args.begin(), args.end());
    viewer_ = std::make_unique<ChildProcess>(argv, env);
    main_ = xw::WaitForWindow(viewer_->Pid(), passes, kLong).id;
    if (!main_) {
      std::string titles;
      for (const xw::TopWindow &w : xw::Viewable())
        if (w.pid == viewer_->Pid()) titles += " \"" + w.title + "\"";
      ADD_FAILURE() << "no window titled " << titled << "; the viewer's windows:" << titles;
    }
    return main_;
  }

  void ClickPanel(Point p) { xw::Click(main_, xw::Geometry(main_).width - kPanelWidth + p.x, p.y); }

  // The 3-D area left of the panel, on the screen.
  xw::Rect Scene() {
    xw::Rect r = xw::Geometry(main_);
    r.width -= kPanelWidth;
    return r;
  }

  // The viewer's message box, 0 while none shows.
  WindowId MessageBox() { return xw::Find(viewer_->Pid(), "Orvanta").id; }

  // The middle of a value cell (column 1) of the settings dialog's grid:
  // the grid at (7, 7) dialog units, its columns max(100, (client width -
  // 50) / 2) wide, rows 25 pixels high.
  static Point ValueCell(WindowId settings, int row) {
    const xw::Rect dialog = xw::Geometry(settings);
    const int column = std::max(100, (dialog.width - 50) / 2);
    const int gridX = (7 * dialog.width + kDialogUnitsWide / 2) / kDialogUnitsWide;
    const int gridY = (7 * dialog.height + kDialogUnitsHigh / 2) / kDialogUnitsHigh;
    return {gridX + 2 + column + column / 2, gridY + 2 + row * kRowHeight + kRowHeight / 2};
  }

  // 确定 of the settings dialog, at (100, 286, 45 x 20) of its 234 x 313
  // dialog units.
  static void ClickSettingsOk(WindowId settings) {
    const xw::Rect r = xw::Geometry(settings);
    xw::Click(settings, static_cast<int>(r.width * 122.5 / kDialogUnitsWide),
              static_cast<int>(r.height * 296.0 / kDialogUnitsHigh));
  }

  // A pop-up of the viewer's (a dropped list) shown on the screen that is
  // not among before.
  WindowId NewPopup(const std::vector<WindowId> &before) {
    for (const xw::TopWindow &w : xw::Viewable())
      if (w.pid == viewer_->Pid() && w.popup && w.rect.x >= 0 && w.rect.y >= 0 &&
          std::find(before.begin(), before.end(), w.id) == before.end())
        return w.id;
    return 0;
  }

  std::filesystem::path CallLog() const { return home_ / "calls.log"; }

  // The viewer's controller calls so far, in the order they happened.
  std::vector<CallEvent> Calls() const {
    std::vector<CallEvent> events;
    std::ifstream in(CallLog());
    CallEvent e;
    std::string event;
    while (in >> e.call >> event >> e.value) {
      e.begins = event == "begin";
      events.push_back(e);
    }
    return events;
  }

  // Network searches begun and ended so far, and those the window's thread made.
  struct Searches {
    int begun = 0, ended = 0, onWindowThread = 0;
  };
  Searches SearchesSoFar() const {
    Searches n;
    for (const CallEvent &e : Calls()) {
      if (e.call != "QMC_SearchEth") continue;
      (e.begins ? n.begun : n.ended)++;
      n.onWindowThread += e.begins && e.value == 1;
    }
    return n;
  }

  // The calls that ran out the link's time-out before the viewer first
  // closed a link (or so far, when it has closed none): while one call
  // waits the others wait behind it, so a second one means the window
  // waited out a time-out after the first.
  int TimeOutsBeforeTheClose() const {
    int n = 0;
    for (const CallEvent &e : Calls()) {
      if (e.begins && IsClose(e)) break;
      n += !e.begins && e.value == kTimedOut;
    }
    return n;
  }

  // The log, for a failure's message.
  std::string CallsText() const {
    std::string text = "the viewer's calls:";
    for (const CallEvent &e : Calls())
      text += "\n  " + e.call + (e.begins ? " begin " : " end ") + std::to_string(e.value);
    return text;
  }

  int Ended(bool (*kind)(const CallEvent &)) const {
    int n = 0;
    for (const CallEvent &e : Calls()) n += !e.begins && kind(e);
    return n;
  }

  WindowId WaitForTitled(const std::string &title) {
    return xw::WaitForWindow(viewer_->Pid(), [&](const std::string &t) { return t == title; }, kLong).id;
  }

  // Silences the controller and waits until a request of the viewer is
  // left unanswered: from then on one of its calls waits.
  void SilenceAndWaitForAWaitingCall() {
    sim_->Signal(SIGUSR1);
    ASSERT_FALSE(sim_->WaitForLine("left a request unanswered", kLong).empty());
  }

  // The viewer's message boxes standing now.
  int MessageBoxes() {
    int n = 0;
    for (const xw::TopWindow &w : xw::Viewable()) n += w.pid == viewer_->Pid() && w.title == "Orvanta";
    return n;
  }

  // The one message of a lost link or a failed connect: it comes once one
  // call has waited out the link's time-out, not a second one after it
  // (how soon is the benchmark's to tell), alone (nothing more comes after
  // its OK), and its OK returns the viewer to no link, with no dialog
  // opened on the way.
  void ExpectOneMessageAfterOneTimeOut() {
    const WindowId box = WaitForTitled("Orvanta");
    ASSERT_NE(box, 0u) << "nothing was told";
    EXPECT_EQ(TimeOutsBeforeTheClose(), 1) << CallsText();
    xw::Focus(box);
    xw::Key(XK_Return);
    ASSERT_TRUE(WaitUntil([&] { return !xw::IsMapped(box); }, kLong));
    EXPECT_TRUE(WaitUntil([&] { return xw::Title(main_) == kNotConnectedTitle; }, kLong)) << xw::Title(main_);
    EXPECT_FALSE(WaitUntil([&] { return MessageBoxes() > 0; }, 1000)) << "a second message";
    for (const xw::TopWindow &w : xw::Viewable())
      EXPECT_FALSE(w.pid == viewer_->Pid() && w.title != xw::Title(main_)) << "left open: " << w.title;
  }

  // While a call waits for the controller the window answers and repaints:
  // a turn of the robot shown shows.
  void ExpectLive() {
    EXPECT_TRUE(xw::Ping(main_, kLong));
    const std::vector<uint8_t> before = xw::Grab(Scene());
    ClickPanel(kTurnLeft);
    EXPECT_TRUE(WaitUntil([&] { return xw::Grab(Scene()) != before; }, kLong)) << "the view did not turn";
  }

  // While connecting or detecting: the title tells what the window waits
  // for, the window answers (and repaints the robot shown), and another
  // command (参数 here) is not taken.
  void ExpectBusyAndLive(const std::string &status, bool robotShown = true) {
    ASSERT_TRUE(WaitUntil([&] { return xw::Title(main_).find(" - " + status) != std::string::npos; }, kLong))
        << xw::Title(main_);
    EXPECT_TRUE(xw::Ping(main_, kLong));
    if (robotShown) ExpectLive();
    ClickPanel(kSettings);
    EXPECT_FALSE(WaitUntil([&] { return xw::Find(viewer_->Pid(), "参数").id != 0; }, 300)) << "a second command";
    EXPECT_NE(xw::Title(main_).find(" - " + status), std::string::npos) << xw::Title(main_);
  }

  // The controller killed while `refused` stands over `dialog`: the dialog
  // ends and takes its box with it before "连接已断开" shows, and after
  // that one's OK nothing of the viewer's stands but its window.
  void ExpectTheLostLinkToTakeTheDialogAndItsBox(WindowId dialog, WindowId refused) {
    const std::string dialogTitle = xw::Title(dialog);
    sim_->Signal(SIGKILL);
    WindowId lost = 0;
    ASSERT_TRUE(WaitUntil([&] {
      for (const xw::TopWindow &w : xw::Viewable())
        if (w.pid == viewer_->Pid() && w.title == "Orvanta" && w.id != refused) lost = w.id;
      return lost != 0;
    }, kLong)) << "the lost link was not told";
    EXPECT_FALSE(xw::IsMapped(dialog)) << dialogTitle << " outlived the link";
    EXPECT_FALSE(xw::IsMapped(refused)) << "the box outlived its dialog";
    xw::Focus(lost);
    xw::Key(XK_Return);
    ASSERT_TRUE(WaitUntil([&] { return !xw::IsMapped(lost); }, kLong));
    ASSERT_TRUE(xw::Ping(main_, kLong));  // every loop the boxes ran has unwound
    EXPECT_TRUE(WaitUntil([&] { return xw::Title(main_) == kNotConnectedTitle; }, kLong)) << xw::Title(main_);
    for (const xw::TopWindow &w : xw::Viewable())
      EXPECT_FALSE(w.pid == viewer_->Pid() && (w.title == "Orvanta" || w.title == dialogTitle))
          << "left open: " << w.title;
  }

  std::filesystem::path home_;
  std::unique_ptr<ChildProcess> sim_;
  std::unique_ptr<ChildProcess> viewer_;
  std::string address_;
  std::string discoveryPort_;
  std::string robotTitle_;
  int searchMs_ = 0;  // added to each network search of the viewer
  WindowId main_ = 0;
};

// While a call waits for the silent controller, the window repaints and
// takes the panel's turn buttons, each turn shown while the link still
// stands (no failure in the title, no message); then, once the call has
// failed, "连接已断开" shows and its OK returns the viewer to no link.
TEST_F(ShippedViewer, WindowKeepsAnsweringWhileTheControllerIsSilent) {
  ASSERT_NE(StartConnected(), 0u) << "the viewer did not show the robot";
  SilenceAndWaitForAWaitingCall();
  const std::string connected = xw::Title(main_);
  for (int turn = 0; turn < 3; ++turn) {
    SCOPED_TRACE(turn);
    const std::vector<uint8_t> before = xw::Grab(Scene());
    ClickPanel(kTurnLeft);
    ASSERT_TRUE(WaitUntil([&] { return xw::Grab(Scene()) != before; }, kLong)) << "the view did not turn";
    EXPECT_EQ(xw::Title(main_), connected) << "the turn waited for the controller";
    EXPECT_EQ(MessageBox(), 0u);
  }
  const WindowId box = WaitForTitled("Orvanta");
  ASSERT_NE(box, 0u) << "the lost link was not reported";
  xw::Focus(box);
  xw::Key(XK_Return);
  EXPECT_TRUE(WaitUntil([&] { return !xw::IsMapped(box); }, kLong));
  EXPECT_TRUE(WaitUntil([&] { return xw::Title(main_) == kNotConnectedTitle; }, kLong)) << xw::Title(main_);
}

// Disconnecting while a call waits returns at once, without a message.
TEST_F(ShippedViewer, DisconnectWhileACallWaits) {
  ASSERT_NE(StartConnected(), 0u);
  SilenceAndWaitForAWaitingCall();
  ClickPanel(kDisconnect);
  ASSERT_TRUE(WaitUntil([&] { return xw::Title(main_) == kNotConnectedTitle; }, kLong)) << xw::Title(main_);
  EXPECT_TRUE(xw::Ping(main_, kLong));
  EXPECT_EQ(MessageBox(), 0u) << "a disconnect is not a lost link";
}

// Closing the window while connected ends the program with the link closed
// and every thread joined, nothing waited out: with a call waiting for the
// silent controller, the close of the link comes before that call has run
// out its time-out (and so ends it). How soon the program ends, on a quiet
// machine, is the benchmark's to tell (about a tenth of a second).
TEST_F(ShippedViewer, CloseWhileConnectedEndsAtOnce) {
  for (bool silent : {false, true}) {
    SCOPED_TRACE(silent ? "a call waits" : "answering");
    ASSERT_NE(StartConnected(), 0u);
    if (silent) SilenceAndWaitForAWaitingCall();
    xw::RequestClose(main_);
    const int code = viewer_->WaitForExit(kLong);
    ASSERT_NE(code, ChildProcess::kStillRunning) << "the viewer did not end";
    EXPECT_EQ(code, 0);
    EXPECT_GT(Ended(IsClose), 0) << "the link was not closed";
    EXPECT_EQ(TimeOutsBeforeTheClose(), 0) << "the end waited on the silent controller; " << CallsText();
  }
}

// Closing the window while it connects to a controller that never
// answers: the open has no link to close yet, so the program ends when it
// returns, but the window goes while the open still waits.
TEST_F(ShippedViewer, CloseWhileConnectingTakesTheWindowAtOnce) {
  sim_->Signal(SIGUSR1);
  ASSERT_FALSE(sim_->WaitForLine("silent", kLong).empty());
  ASSERT_NE(StartConnected("Orvanta - " + address_ + " - 无机械手 - 正在连接…"), 0u);
  ASSERT_FALSE(sim_->WaitForLine("left a request unanswered", kLong).empty());
  xw::RequestClose(main_);
  ASSERT_TRUE(WaitUntil([&] { return !xw::IsMapped(main_); }, kLong));
  EXPECT_EQ(Ended(IsOpen), 0) << "the window waited for the open; " << CallsText();
  EXPECT_EQ(viewer_->WaitForExit(kLong), 0);
  EXPECT_EQ(Ended(IsOpen), 1) << CallsText();
}

// 切换 while a poll waits for the silent controller: the detection waits
// behind it off the window's thread, the window stays live and busy, and
// the loss is told once, one time-out after the controller fell silent.
TEST_F(ShippedViewer, RedetectOnASilentControllerTellsTheLossOnce) {
  ASSERT_NE(StartConnected(), 0u);
  SilenceAndWaitForAWaitingCall();
  ClickPanel(kRedetect);
  ExpectBusyAndLive("正在识别机械手…");
  ExpectOneMessageAfterOneTimeOut();
}

// 参数 → 确定 just after the controller fell silent: the rebuild's units
// query waits off the window's thread, and the loss is told once.
TEST_F(ShippedViewer, SettingsOkOnASilentControllerTellsTheLossOnce) {
  ASSERT_NE(StartConnected(), 0u);
  ClickPanel(kSettings);
  const WindowId settings = WaitForTitled("参数");
  ASSERT_NE(settings, 0u);
  SilenceAndWaitForAWaitingCall();
  ClickSettingsOk(settings);
  ASSERT_TRUE(WaitUntil([&] { return !xw::IsMapped(settings); }, kLong)) << "确定 left it open";
  ExpectLive();
  ExpectOneMessageAfterOneTimeOut();
}

// Connecting to a controller that accepts the link but never answers: the
// window shows it is connecting and stays live, takes no second command
// (连接 again opens no dialog), and "链接失败!3402" comes once.
TEST_F(ShippedViewer, ConnectingToASilentControllerShowsBusyAndFailsOnce) {
  sim_->Signal(SIGUSR1);
  ASSERT_FALSE(sim_->WaitForLine("silent", kLong).empty());
  ASSERT_NE(StartConnected("Orvanta - " + address_ + " - 无机械手 - 正在连接…"), 0u);
  ASSERT_FALSE(sim_->WaitForLine("left a request unanswered", kLong).empty());
  ExpectBusyAndLive("正在连接…", false);
  ClickPanel(kConnect);
  EXPECT_FALSE(WaitUntil([&] { return xw::Find(viewer_->Pid(), "连接控制器").id != 0; }, 300)) << "a second command";
  ExpectOneMessageAfterOneTimeOut();
}

// A link lost while the parent-less 参数 dialog is open ends the dialog
// before the message shows, so nothing hidden is left to swallow clicks:
// after OK, the panel's 连接 opens the connection dialog.
TEST_F(ShippedViewer, LinkLostUnderTheSettingsDialog) {
  ASSERT_NE(StartConnected(), 0u);
  ClickPanel(kSettings);
  const WindowId settings = WaitForTitled("参数");
  ASSERT_NE(settings, 0u);
  sim_->Signal(SIGUSR1);
  const WindowId box = WaitForTitled("Orvanta");
  ASSERT_NE(box, 0u);
  EXPECT_FALSE(xw::IsMapped(settings)) << "the settings dialog outlived the link";
  xw::Focus(box);
  xw::Key(XK_Return);
  ASSERT_TRUE(WaitUntil([&] { return !xw::IsMapped(box); }, kLong));
  ClickPanel(kConnect);
  const WindowId dialog = WaitForTitled("连接控制器");
  ASSERT_NE(dialog, 0u) << "the click did not reach the panel";
  xw::Focus(dialog);
  xw::Key(XK_Escape);
  EXPECT_TRUE(WaitUntil([&] { return !xw::IsMapped(dialog); }, kLong));
}

// A link lost while 参数 has the Y direction's list dropped: the dialog
// ends as a Cancel and takes the list with it, so the "连接已断开" box is on
// top of everything and takes the click on its button.
TEST_F(ShippedViewer, LinkLostWithTheSettingsListDropped) {
  ASSERT_NE(StartConnected(), 0u);
  // 参数 once the window takes input (a click on a window still laying
  // itself out may miss the button: clicked again, the open dialog keeps
  // the window from taking it).
  WindowId settings = 0;
  for (int tries = 0; tries < 4 && !settings; ++tries) {
    ASSERT_TRUE(xw::Ping(main_, kLong));
    ClickPanel(kSettings);
    settings = xw::WaitForWindow(viewer_->Pid(), [](const std::string &t) { return t == "参数"; }, kLong / 4).id;
  }
  ASSERT_NE(settings, 0u);
  xw::Focus(settings);
  ASSERT_TRUE(xw::Ping(settings, kLong));  // shown and taking input
  std::vector<WindowId> before;
  for (const xw::TopWindow &w : xw::Viewable()) before.push_back(w.id);
  // The click makes the Y direction's cell the focus cell; F2 drops its list.
  const Point cell = ValueCell(settings, 0);
  xw::Click(settings, cell.x, cell.y);
  xw::Key(XK_F2);
  WindowId list = 0;
  WaitUntil([&] {
    for (const xw::TopWindow &w : xw::Viewable())
      if (w.popup && std::find(before.begin(), before.end(), w.id) == before.end()) list = w.id;
    return list != 0;
  }, kLong);
  ASSERT_NE(list, 0u) << "no list dropped";

  SilenceAndWaitForAWaitingCall();
  const WindowId box = WaitForTitled("Orvanta");
  ASSERT_NE(box, 0u) << "the lost link was not reported";
  EXPECT_FALSE(xw::IsMapped(settings));
  EXPECT_FALSE(xw::IsMapped(list)) << "the list outlived its dialog";
  const std::vector<xw::TopWindow> shown = xw::Viewable();
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.back().id, box) << "a window over the box: " << shown.back().title;
  // The box's one button runs along its bottom.
  const xw::Rect r = xw::Geometry(box);
  xw::Click(box, r.width / 2, r.height - 20);
  EXPECT_TRUE(WaitUntil([&] { return !xw::IsMapped(box); }, kLong)) << "the click did not reach the box";
  EXPECT_TRUE(WaitUntil([&] { return xw::Title(main_) == kNotConnectedTitle; }, kLong)) << xw::Title(main_);
}

// A box that belongs to a dialog goes with it. In 参数 a length that is no
// number is refused on 确定 by a box over the dialog; the controller killed
// then, the dialog ends and takes its box with it before "连接已断开" shows,
// and after that one's OK nothing of the viewer's stands but its window.
TEST_F(ShippedViewer, ABoxOfTheSettingsDialogGoesWithItWhenTheLinkIsLost) {
  // FRAME 15 with 2 axes takes a Y length (row 3).
  ASSERT_NO_FATAL_FAILURE(StartSimulator("frame15-2", "FRAME15-"));
  ASSERT_NE(StartConnected(), 0u);
  ClickPanel(kSettings);
  const WindowId settings = WaitForTitled("参数");
  ASSERT_NE(settings, 0u);
  xw::Focus(settings);
  ASSERT_TRUE(xw::Ping(settings, kLong));  // shown and taking input
  const Point cell = ValueCell(settings, 3);
  xw::Click(settings, cell.x, cell.y);
  for (const unsigned long key : {XK_a, XK_b, XK_c}) xw::Key(key);  // typing edits the focus cell
  ASSERT_TRUE(xw::Ping(settings, kLong));  // the dialog has taken them
  ClickSettingsOk(settings);
  const WindowId refused = WaitForTitled("Orvanta");
  ASSERT_NE(refused, 0u) << "确定 took a length that is no number";
  ASSERT_TRUE(xw::IsMapped(settings)) << "the refusal ended the dialog";

  ExpectTheLostLinkToTakeTheDialogAndItsBox(settings, refused);
}

// The same for the axis dialog of xyz演示: its X field (at (68, 17, 40 x
// 14) of its 148 x 118 dialog units) emptied and Return pressed there, the
// refusal stands over the dialog until the lost link takes both.
TEST_F(ShippedViewer, ABoxOfTheAxisDialogGoesWithItWhenTheLinkIsLost) {
  ASSERT_NE(StartConnected(), 0u);
  ClickPanel(kXyzDemo);
  const WindowId axes = WaitForTitled("请输入轴号");
  ASSERT_NE(axes, 0u);
  xw::Focus(axes);
  ASSERT_TRUE(xw::Ping(axes, kLong));  // shown and taking input
  const xw::Rect r = xw::Geometry(axes);
  xw::Click(axes, r.width * (68 + 20) / 148, r.height * (17 + 7) / 118);
  for (const unsigned long key : {XK_End, XK_BackSpace, XK_Return}) xw::Key(key);
  const WindowId refused = WaitForTitled("Orvanta");
  ASSERT_NE(refused, 0u) << "an empty field was refused without a word";
  ASSERT_TRUE(xw::IsMapped(axes)) << "the refusal ended the dialog";
  ExpectTheLostLinkToTakeTheDialogAndItsBox(axes, refused);
}

// The connection dialog searches the network for its name list off the
// window's thread: neither the click on 连接 nor a drop-down of the list
// holds the window until a search ends. Each search is made to last
// seconds longer here, so that no stall of a crowded machine can pass for
// one: once the dialog (or the list) shows and the window answers, no
// search begun since the click has ended, and no search runs on the
// window's thread.
TEST_F(ShippedViewer, ConnectionDialogAndItsNameListAnswerWhileTheNetworkIsSearched) {
  searchMs_ = kLongSearchMs;
  ASSERT_NE(StartViewer({}, kNotConnectedTitle, [](const std::string &t) { return t == kNotConnectedTitle; }), 0u);
  ASSERT_TRUE(xw::Ping(main_, kLong));
  // Calls run one at a time, in order: the searches begun after the first
  // `begun` have ended only when more than `begun` have.
  const auto noneSinceEnded = [&](int begun) { return SearchesSoFar().ended <= begun; };
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    int begun = SearchesSoFar().begun;
    ClickPanel(kConnect);
    const WindowId dialog = WaitForTitled("连接控制器");
    ASSERT_NE(dialog, 0u) << "连接 opened no dialog";
    xw::Focus(dialog);
    ASSERT_TRUE(xw::Ping(dialog, kLong));
    EXPECT_TRUE(noneSinceEnded(begun)) << "the dialog waited for its search; " << CallsText();
    ASSERT_TRUE(WaitUntil([&] { return SearchesSoFar().begun > begun; }, kLong)) << "the dialog searched nothing";
    const xw::Rect r = xw::Geometry(dialog);
    ASSERT_TRUE(r.width == kConnectDialogSize.x && r.height == kConnectDialogSize.y)
        << "the dialog is laid out at " << r.width << " x " << r.height << ": its list's button moved";

    // A drop-down searches unless the dialog's search has yet to hand it
    // its names: dropped again until one has searched.
    bool searched = false;
    for (int drop = 0; !searched; ++drop) {
      ASSERT_LT(drop, 30) << "no drop-down searched";
      begun = SearchesSoFar().begun;
      std::vector<WindowId> before;
      for (const xw::TopWindow &w : xw::Viewable()) before.push_back(w.id);
      xw::Click(dialog, kNameListButton.x, kNameListButton.y);
      WindowId list = 0;
      ASSERT_TRUE(WaitUntil([&] { return (list = NewPopup(before)) != 0; }, kLong)) << "the name list did not drop";
      ASSERT_TRUE(xw::Ping(dialog, kLong));
      EXPECT_TRUE(noneSinceEnded(begun)) << "the list waited for its search; " << CallsText();
      xw::Key(XK_Escape);  // the list's
      ASSERT_TRUE(WaitUntil([&] { return !xw::IsMapped(list); }, kLong));
      ASSERT_TRUE(xw::Ping(dialog, kLong));
      searched = WaitUntil([&] { return SearchesSoFar().begun > begun; }, 1000);
    }
    xw::Key(XK_Escape);  // the dialog's
    ASSERT_TRUE(WaitUntil([&] { return !xw::IsMapped(dialog); }, kLong));
  }
  EXPECT_EQ(SearchesSoFar().onWindowThread, 0) << CallsText();
}

}  // namespace
