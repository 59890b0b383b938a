// The shipped `orvanta` against the shipped `qmcsim`, each a process of its
// own, worked through the X server with real input as a user would: the
// window while the controller falls silent, disconnecting and closing
// while a call waits, and a link lost under the settings dialog.
#include <gtest/gtest.h>

#include <X11/keysym.h>
#include <signal.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "shipped_program.h"

namespace {

using shipped::WaitFor;

constexpr int kLong = 60000;   // a deadline for what must come
constexpr int kPanelWidth = 300;

// Centres of panel buttons, from the panel's left edge.
struct Point {
  int x, y;
};
constexpr Point kTurnLeft{50, 104};
constexpr Point kConnect{75, 191};
constexpr Point kDisconnect{215, 191};
constexpr Point kSettings{215, 227};

const char kNotConnectedTitle[] = "Orvanta - 未连接 - 无机械手";

class ShippedViewer : public testing::Test {
 protected:
  void SetUp() override {
    if (!x_.Ok()) GTEST_SKIP() << "no X display with XTest";
    home_ = std::filesystem::temp_directory_path() / ("orvanta-home-" + std::to_string(::getpid()));
    std::filesystem::create_directories(home_);
    // An address other than 127.0.0.1 itself is probed by discovery first:
    // the simulator answers it too, on a port of its own.
    sim_ = std::make_unique<shipped::Child>(
        QMCSIM_PROGRAM,
        std::vector<std::string>{"--listen", "127.0.0.1:0", "--discovery", "127.0.0.1:0", "--robot", "scara4"});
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

  // Starts the viewer connected to the simulator; its main window once it
  // shows the detected robot.
  Window StartConnected() {
    std::map<std::string, std::string> env{{"HOME", home_.string()},
                                           {"XDG_CONFIG_HOME", (home_ / ".config").string()},
                                           {"QUELVO_DISCOVERY_PORT", discoveryPort_}};
    // The connection dialog probes the serial ports it lists: none of the machine's.
    for (int port = 1; port <= 49; ++port) env["QUELVO_COM" + std::to_string(port)] = "/nonexistent/tty";
    viewer_ = std::make_unique<shipped::Child>(ORVANTA_PROGRAM, std::vector<std::string>{"--connect", address_}, env);
    const std::string connected = "Orvanta - " + address_ + " - FRAME1";
    main_ = x_.WaitForWindow(
        viewer_->Pid(), [&](const std::string &t) { return t.rfind(connected, 0) == 0; }, kLong);
    return main_;
  }

  void ClickPanel(Point p) { x_.Click(main_, x_.Geometry(main_).width - kPanelWidth + p.x, p.y); }

  // The 3-D area left of the panel, on the screen.
  shipped::Rect Scene() {
    shipped::Rect r = x_.Geometry(main_);
    r.width -= kPanelWidth;
    return r;
  }

  // The viewer's message box, 0 while none shows.
  Window MessageBox() {
    for (const auto &[w, title] : x_.TopLevels(viewer_->Pid()))
      if (title == "Orvanta") return w;
    return 0;
  }

  Window WaitForTitled(const std::string &title) {
    return x_.WaitForWindow(viewer_->Pid(), [&](const std::string &t) { return t == title; }, kLong);
  }

  // Silences the controller and waits until a request of the viewer is
  // left unanswered: from then on one of its calls waits.
  void SilenceAndWaitForAWaitingCall() {
    sim_->Signal(SIGUSR1);
    ASSERT_FALSE(sim_->WaitForLine("left a request unanswered", kLong).empty());
  }

  shipped::Display x_;
  std::filesystem::path home_;
  std::unique_ptr<shipped::Child> sim_;
  std::unique_ptr<shipped::Child> viewer_;
  std::string address_;
  std::string discoveryPort_;
  Window main_ = 0;
};

// While a call waits for the silent controller, the window repaints and
// takes the panel's turn buttons, each turn shown while the link still
// stands (no failure in the title, no message); then, once the call has
// failed, "连接已断开" shows and its OK returns the viewer to no link.
TEST_F(ShippedViewer, WindowKeepsAnsweringWhileTheControllerIsSilent) {
  ASSERT_NE(StartConnected(), 0u) << "the viewer did not show the robot";
  SilenceAndWaitForAWaitingCall();
  const std::string connected = x_.Title(main_);
  for (int turn = 0; turn < 3; ++turn) {
    SCOPED_TRACE(turn);
    const std::vector<uint8_t> before = x_.Grab(Scene());
    ClickPanel(kTurnLeft);
    ASSERT_TRUE(WaitFor([&] { return x_.Grab(Scene()) != before; }, kLong)) << "the view did not turn";
    EXPECT_EQ(x_.Title(main_), connected) << "the turn waited for the controller";
    EXPECT_EQ(MessageBox(), 0u);
  }
  const Window box = x_.WaitForWindow(viewer_->Pid(), [](const std::string &t) { return t == "Orvanta"; }, kLong);
  ASSERT_NE(box, 0u) << "the lost link was not reported";
  x_.Focus(box);
  x_.Key(XK_Return);
  EXPECT_TRUE(WaitFor([&] { return !x_.IsMapped(box); }, kLong));
  EXPECT_TRUE(WaitFor([&] { return x_.Title(main_) == kNotConnectedTitle; }, kLong)) << x_.Title(main_);
}

// Disconnecting while a call waits returns at once, without a message.
TEST_F(ShippedViewer, DisconnectWhileACallWaits) {
  ASSERT_NE(StartConnected(), 0u);
  SilenceAndWaitForAWaitingCall();
  ClickPanel(kDisconnect);
  ASSERT_TRUE(WaitFor([&] { return x_.Title(main_) == kNotConnectedTitle; }, kLong)) << x_.Title(main_);
  EXPECT_TRUE(x_.Ping(main_, kLong));
  EXPECT_EQ(MessageBox(), 0u) << "a disconnect is not a lost link";
}

// Closing the window while a call waits for the silent controller ends the
// program cleanly.
TEST_F(ShippedViewer, CloseWhileACallWaitsEndsTheProgram) {
  ASSERT_NE(StartConnected(), 0u);
  SilenceAndWaitForAWaitingCall();
  x_.RequestClose(main_);
  const int status = viewer_->WaitForExit(kLong);
  ASSERT_NE(status, -1) << "the viewer did not end";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// A link lost while the parent-less 参数 dialog is open ends the dialog
// before the message shows, so nothing hidden is left to swallow clicks:
// after OK, the panel's 连接 opens the connection dialog.
TEST_F(ShippedViewer, LinkLostUnderTheSettingsDialog) {
  ASSERT_NE(StartConnected(), 0u);
  ClickPanel(kSettings);
  const Window settings = WaitForTitled("参数");
  ASSERT_NE(settings, 0u);
  sim_->Signal(SIGUSR1);
  const Window box = x_.WaitForWindow(viewer_->Pid(), [](const std::string &t) { return t == "Orvanta"; }, kLong);
  ASSERT_NE(box, 0u);
  EXPECT_FALSE(x_.IsMapped(settings)) << "the settings dialog outlived the link";
  x_.Focus(box);
  x_.Key(XK_Return);
  ASSERT_TRUE(WaitFor([&] { return !x_.IsMapped(box); }, kLong));
  ClickPanel(kConnect);
  const Window dialog = WaitForTitled("连接控制器");
  ASSERT_NE(dialog, 0u) << "the click did not reach the panel";
  x_.Focus(dialog);
  x_.Key(XK_Escape);
  EXPECT_TRUE(WaitFor([&] { return !x_.IsMapped(dialog); }, kLong));
}

}  // namespace
