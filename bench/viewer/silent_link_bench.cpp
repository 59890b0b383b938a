// The shipped viewer against the shipped simulator while the controller
// falls silent: the longest the window's loop goes without answering (a
// ping through the X server, answered by the toolkit from that loop), and
// the time from the first request left unanswered to the "连接已断开" box,
// both against one time-out of the link (5000 ms). Interleaved with rounds
// where the controller keeps answering, whose longest gap is the anchor of
// an ordinary window at work. Run it as
//   unshare -rn sh -c 'ip link set lo up && xvfb-run -a -s "-screen 0 1280x1024x24" silent_link_bench [rounds]'
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "child_process.h"
#include "x_windows.h"

namespace {

namespace xw = testsupport::xwindows;
using testsupport::ChildProcess;
using Clock = std::chrono::steady_clock;

constexpr double kTimeoutMs = 5000;  // the link's time-out (the library's default)
constexpr int kLong = 60000;

double MsBetween(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

struct Round {
  double longestGap = 0;  // ms the window's loop went without answering
  double notice = 0;      // ms from the first unanswered request to the box
  bool ok = false;
};

Round Run(bool silence, const std::filesystem::path &home) {
  Round out;
  ChildProcess sim({QMCSIM_PROGRAM, "--listen", "127.0.0.1:0", "--discovery", "127.0.0.1:0", "--robot", "scara4"});
  const std::string line = sim.WaitForLine("listening on ", kLong);
  const std::string discovery = sim.WaitForLine("discovery on ", kLong);
  if (line.empty() || discovery.empty()) {
    std::fprintf(stderr, "the simulator did not start\n");
    return out;
  }
  const std::string address = line.substr(line.find("listening on ") + 13);
  ChildProcess::Env env{{"HOME", home.string()},
                                         {"XDG_CONFIG_HOME", (home / ".config").string()},
                                         {"QUELVO_DISCOVERY_PORT", discovery.substr(discovery.rfind(':') + 1)}};
  ChildProcess viewer({ORVANTA_PROGRAM, "--connect", address}, env);
  const std::string connected = "Orvanta - " + address + " - FRAME1";
  const xw::WindowId main =
      xw::WaitForWindow(viewer.Pid(), [&](const std::string &t) { return t.rfind(connected, 0) == 0; }, kLong).id;
  if (!main) {
    std::fprintf(stderr, "the viewer did not show the robot\n");
    return out;
  }
  auto boxShown = [&] { return xw::Find(viewer.Pid(), "Orvanta").id != 0; };

  if (silence) sim.Signal(SIGUSR1);
  const auto start = Clock::now();
  Clock::time_point unanswered{};
  // Ping after ping until the box shows (silent) or as long as a silent
  // round lasts (answering).
  for (;;) {
    const auto sent = Clock::now();
    if (!xw::Ping(main, kLong)) {
      std::fprintf(stderr, "the window did not answer\n");
      return out;
    }
    out.longestGap = std::max(out.longestGap, MsBetween(sent, Clock::now()));
    if (silence && unanswered == Clock::time_point{} && !sim.WaitForLine("left a request unanswered", 0).empty())
      unanswered = Clock::now();
    if (silence && boxShown()) {
      if (unanswered == Clock::time_point{}) {
        std::fprintf(stderr, "the box came before a request was left unanswered\n");
        return out;
      }
      out.notice = MsBetween(unanswered, Clock::now());
      break;
    }
    if (!silence && MsBetween(start, Clock::now()) > kTimeoutMs + 500) break;
    if (MsBetween(start, Clock::now()) > 4 * kTimeoutMs) {
      std::fprintf(stderr, "no lost-link box within four time-outs\n");
      return out;
    }
  }
  out.ok = true;
  return out;
}

}  // namespace

int main(int argc, char **argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  const std::filesystem::path home =
      std::filesystem::temp_directory_path() / ("orvanta-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(home);
  if (!xw::Available()) {
    std::fprintf(stderr, "no X display with XTest\n");
    return 1;
  }
  std::vector<double> silentGap, notice, answeringGap;
  for (int r = 0; r < rounds; ++r) {
    const Round answering = Run(false, home);
    const Round silent = Run(true, home);
    if (!answering.ok || !silent.ok) {
      std::fprintf(stderr, "round %d failed\n", r);
      continue;
    }
    answeringGap.push_back(answering.longestGap);
    silentGap.push_back(silent.longestGap);
    notice.push_back(silent.notice);
    std::printf("round %d: longest gap %.1f ms answering, %.1f ms silent; box %.1f ms after the first unanswered "
                "request\n",
                r, answering.longestGap, silent.longestGap, silent.notice);
  }
  std::filesystem::remove_all(home);
  if (silentGap.empty()) return 1;
  const double gap = Median(silentGap), anchor = Median(answeringGap), told = Median(notice);
  std::printf("median of %zu rounds: longest window stall while silent %.1f ms = %.3f time-outs "
              "(%.2f x the longest gap while answering, %.1f ms)\n",
              silentGap.size(), gap, gap / kTimeoutMs, anchor > 0 ? gap / anchor : 0.0, anchor);
  std::printf("lost link told %.1f ms after the first unanswered request = %.3f time-outs\n", told,
              told / kTimeoutMs);
  return 0;
}
