// The viewer's position poll on a live link to the simulated controller
// (the SCARA, 4 joints and 4 virtual axes: one query of 16 values; the
// hexapod, 6 and 6: 24 values), and one poll-and-repaint (poll, parse,
// panel record, robot frame at 800x600) against an empty frame plus one
// state request round trip, all measured in the same run with the raw TCP
// ping-pong anchor. Run it as
//   unshare -rn sh -c 'ip link set lo up && xvfb-run -a viewer_poll_bench'

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "bench_support.h"
#include "controller.h"
#include "controller_live.h"
#include "engine_link.h"
#include "gl_frame.h"
#include "gl_harness.h"
#include "live_session.h"
#include "model_store.h"
#include "quelvo.h"
#include "robot_state.h"
#include "tcp_server.h"

namespace {

using namespace benchsupport;
using orvanta::live::TimerId;

// The window side does nothing here: no timers, no widgets.
class QuietHost final : public orvanta::live::ViewHost {
 public:
  void StartTimer(TimerId, int32_t) override {}
  void StopTimer(TimerId) override {}
  void ShowMessage(const std::string &text) override { std::fprintf(stderr, "message: %s\n", text.c_str()); }
  void EndLinkDialogs() override {}
  void Invalidate() override {}
  void SetTitle(const std::string &) override {}
  void ResetView() override {}
  void ShowPanel(const orvanta::live::AxisPanel &) override {}
  void ShowPollStatus(int32_t code) override {
    if (code) std::fprintf(stderr, "poll failed: %d\n", code);
  }
  void ShowBusy(const std::string &) override {}
  orvanta::live::ConnectChoice RunConnectDialog() override { return {}; }
  int32_t ChooseRobot(const std::vector<std::string> &, int32_t) override { return -1; }
  bool AskDemoAxes(int32_t (&)[3]) override { return false; }
  bool RunSettingsDialog(orvanta::live::SettingsModel &) override { return false; }
};

// One robot's figures, measured against the simulator serving its preset.
struct PollFigures {
  double state = 0, poll = 0, empty = 0, frame = 0, pollFrame = 0, pacedMedian = 0, pacedMax = 0, cpuShare = 0;
  bool ok = false;
};

PollFigures Measure(const char *preset) {
  PollFigures out;
  qmcsim::Config cfg;
  qmcsim::AddPreset(cfg.machine, preset);
  qmcsim::Controller sim(cfg);
  qmcsim::TcpServer server(sim);
  if (!server.Start("127.0.0.1", 0).empty()) {
    std::fprintf(stderr, "simulator did not start\n");
    return out;
  }
  const std::string address = "127.0.0.1:" + std::to_string(server.Port());

  orvanta::LiveController api;
  orvanta::ControllerApi *previous = orvanta::SetController(&api);
  RobotState robot;
  QMC_HANDLE link = nullptr;
  CModelStore store;
  orvanta::live::EngineLink engine(store, robot);
  QuietHost host;
  orvanta::live::LiveSession session(orvanta::live::LiveStateOf(robot, link), engine, host);
  if (QMC_OpenEth(address.c_str(), &link) != 0 ||
      session.DetectRobot() != orvanta::live::Detection::kRobot) {
    std::fprintf(stderr, "no robot on the simulator\n");
    orvanta::SetController(previous);
    server.Stop();
    return out;
  }

  const int count = 2000;
  TimeEach(200, [&] { session.OnTimer(TimerId::kPositionPoll); });  // warm up
  // Interleaved rounds, so that drift hits every kind alike.
  std::vector<double> state, poll, empty, frame, pollFrame;
  for (int round = 0; round < 5; ++round) {
    for (double v : TimeEach(count / 5, [&] {
           uint8_t s;
           QMC_GetState(link, &s);
         }))
      state.push_back(v);
    for (double v : TimeEach(count / 5, [&] { session.OnTimer(TimerId::kPositionPoll); })) poll.push_back(v);
    for (double v : TimeEach(count / 10, [] { ViewerFrame([] {}); })) empty.push_back(v);
    for (double v : TimeEach(count / 10, [&] { ViewerFrame([&] { store.Draw(robot); }); })) frame.push_back(v);
    for (double v : TimeEach(count / 10, [&] {
           session.OnTimer(TimerId::kPositionPoll);
           ViewerFrame([&] { store.Draw(robot); });
         }))
      pollFrame.push_back(v);
  }

  // The viewer's pace: one poll-and-repaint every 50 ms for 3 s.
  std::vector<double> paced;
  const double cpu0 = ThreadCpuSeconds();
  const auto begin = Clock::now();
  for (int tick = 1; tick <= 60; ++tick) {
    const auto start = Clock::now();
    session.OnTimer(TimerId::kPositionPoll);
    ViewerFrame([&] { store.Draw(robot); });
    paced.push_back(Micros(Clock::now() - start));
    std::this_thread::sleep_until(begin + std::chrono::milliseconds(50 * tick));
  }
  const double cpu = (ThreadCpuSeconds() - cpu0) * 1e6, wall = Micros(Clock::now() - begin);
  session.Disconnect();
  orvanta::SetController(previous);
  server.Stop();

  out.state = Median(state), out.poll = Median(poll), out.empty = Median(empty), out.frame = Median(frame);
  out.pollFrame = Median(pollFrame), out.pacedMedian = Median(paced), out.pacedMax = Max(paced);
  out.cpuShare = 100 * cpu / wall;
  out.ok = true;
  return out;
}

void Report(const char *title, const PollFigures &f, double ping) {
  std::printf("%s\n", title);
  std::printf("  state request round trip     %8.1f us\n", f.state);
  std::printf("  poll round trip and parse    %8.1f us   %.2fx the state request, %.2fx tcp ping-pong\n", f.poll,
              f.poll / f.state, ping > 0 ? f.poll / ping : 0.0);
  std::printf("  empty frame                  %8.1f us\n", f.empty);
  std::printf("  robot frame without a poll   %8.1f us   %.2fx the empty frame (the drawing engine's own cost)\n",
              f.frame, f.frame / f.empty);
  std::printf("  poll and repaint             %8.1f us   %.2fx (empty frame + round trip) (goal <= 2x)\n", f.pollFrame,
              f.pollFrame / (f.empty + f.state));
  std::printf("                                           %.2fx (robot frame + round trip): the poll's share\n",
              f.pollFrame / (f.frame + f.state));
  std::printf("at 20 Hz for 3 s: poll and repaint median %.1f us, max %.1f us of the 50000 us tick (%.1f%%)\n",
              f.pacedMedian, f.pacedMax, 100 * f.pacedMedian / 50000);
  std::printf("  UI thread CPU share %.1f%% (goal: keeps up with the 50 ms poll)\n", f.cpuShare);
}

}  // namespace

int main() {
  gltest::EnsureContext();
  gltest::ApplyViewerCamera();
  const PollFigures scara = Measure("scara4");
  // The hexapod polls six virtual axes more and draws its platform from them.
  const PollFigures hexapod = Measure("frame66-6");
  const double ping = PingPongUs(20000, true);
  if (!scara.ok || !hexapod.ok) return 1;
  Report("SCARA poll: one query of 16 values over loopback TCP, frame 800x600", scara, ping);
  Report("Hexapod poll: one query of 24 values over loopback TCP, frame 800x600", hexapod, ping);
  return 0;
}
