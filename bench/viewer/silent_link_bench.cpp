// The shipped viewer against the shipped simulator while the controller
// falls silent, on each path a user takes into the silence: the position
// poll of a robot shown, 切换 (detection again), 参数 → 确定 (the rebuild)
// and connecting to a controller that accepts the link but never answers.
// For each: the longest the window's loop goes without answering (a ping
// through the X server, answered by the toolkit from that loop), the time
// from the first request left unanswered to the first message box, and how
// many boxes stood at once; against one time-out of the link (5000 ms).
// Interleaved with rounds where the controller keeps answering, whose
// longest gap is the anchor of an ordinary window at work. Run it as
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
#include <thread>
#include <vector>

#include "child_process.h"
#include "x_windows.h"

namespace {

namespace xw = testsupport::xwindows;
using testsupport::ChildProcess;
using Clock = std::chrono::steady_clock;

constexpr double kTimeoutMs = 5000;  // the link's time-out (the library's default)
constexpr int kLong = 60000;
constexpr int kPanelWidth = 300;
constexpr double kBoxWatchMs = 1500;  // how long boxes are counted after the first
constexpr int kPingMs = 20;

enum class Path { kAnswering, kPoll, kRedetect, kSettingsOk, kConnect };
const char *const kPathNames[] = {"answering", "poll", "切换", "参数 → 确定", "connect"};

double MsBetween(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

double Worst(const std::vector<double> &v) { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }

struct Round {
  double longestGap = 0;  // ms the window's loop went without answering
  double notice = 0;      // ms from the first unanswered request to the first box
  int boxes = 0;          // most message boxes standing at once
  bool ok = false;
};

int Boxes(pid_t pid) {
  int n = 0;
  for (const xw::TopWindow &w : xw::Viewable()) n += w.pid == pid && w.title == "Orvanta";
  return n;
}

// 确定 of the settings dialog, 234 x 313 dialog units with the button at
// (100, 286, 45 x 20): its centre in the dialog's own pixels.
void ClickSettingsOk(xw::WindowId dialog) {
  const xw::Rect r = xw::Geometry(dialog);
  xw::Click(dialog, static_cast<int>(r.width * 122.5 / 234), static_cast<int>(r.height * 296.0 / 313));
}

Round Run(Path path, const std::filesystem::path &home) {
  Round out;
  ChildProcess sim({QMCSIM_PROGRAM, "--listen", "127.0.0.1:0", "--discovery", "127.0.0.1:0", "--robot", "scara4"});
  const std::string line = sim.WaitForLine("listening on ", kLong);
  const std::string discovery = sim.WaitForLine("discovery on ", kLong);
  if (line.empty() || discovery.empty()) {
    std::fprintf(stderr, "the simulator did not start\n");
    return out;
  }
  const std::string address = line.substr(line.find("listening on ") + 13);
  if (path == Path::kConnect) {
    sim.Signal(SIGUSR1);
    if (sim.WaitForLine("silent", kLong).empty()) return out;
  }
  ChildProcess::Env env{{"HOME", home.string()},
                        {"XDG_CONFIG_HOME", (home / ".config").string()},
                        {"QUELVO_DISCOVERY_PORT", discovery.substr(discovery.rfind(':') + 1)}};
  for (int port = 1; port <= 49; ++port) env["QUELVO_COM" + std::to_string(port)] = "/nonexistent/tty";
  ChildProcess viewer({ORVANTA_PROGRAM, "--connect", address}, env);
  const std::string wanted = path == Path::kConnect ? "Orvanta - " : "Orvanta - " + address + " - FRAME1";
  // A robot shown once no command is under way any more ("正在…").
  const xw::WindowId main = xw::WaitForWindow(
      viewer.Pid(),
      [&](const std::string &t) {
        return t.rfind(wanted, 0) == 0 && (path == Path::kConnect || t.find("…") == std::string::npos);
      },
      kLong).id;
  if (!main) {
    std::fprintf(stderr, "the viewer did not show %s; its windows:", path == Path::kConnect ? "its window" : "the robot");
    for (const xw::TopWindow &w : xw::Viewable())
      if (w.pid == viewer.Pid()) std::fprintf(stderr, " \"%s\"", w.title.c_str());
    std::fprintf(stderr, "\n");
    return out;
  }
  xw::WindowId settings = 0;
  if (path == Path::kSettingsOk) {
    const xw::Rect r = xw::Geometry(main);
    xw::Click(main, r.width - kPanelWidth + 215, 227);  // 参数
    settings = xw::WaitForWindow(viewer.Pid(), [](const std::string &t) { return t == "参数"; }, kLong).id;
    if (!settings) {
      std::fprintf(stderr, "参数 did not open\n");
      return out;
    }
  }

  if (path != Path::kAnswering && path != Path::kConnect) sim.Signal(SIGUSR1);
  const auto start = Clock::now();
  Clock::time_point unanswered{}, firstBox{}, waitingSince{};
  bool commanded = path == Path::kPoll || path == Path::kConnect;
  // A ping every 20 ms until the boxes have been watched (silent) or as
  // long as a silent round lasts (answering). A gap runs from the sending
  // of the first ping left unanswered to the answer of a later one; the
  // simulator and the screen are looked at between pings, whether or not
  // the window answers.
  for (;;) {
    const auto sent = Clock::now();
    if (waitingSince == Clock::time_point{}) waitingSince = sent;
    if (xw::Ping(main, kPingMs)) {
      out.longestGap = std::max(out.longestGap, MsBetween(waitingSince, Clock::now()));
      waitingSince = {};
      std::this_thread::sleep_until(sent + std::chrono::milliseconds(kPingMs));
    } else if (MsBetween(waitingSince, Clock::now()) > kLong) {
      std::fprintf(stderr, "the window did not answer\n");
      return out;
    }
    if (path == Path::kAnswering) {
      if (MsBetween(start, Clock::now()) > kTimeoutMs + 500) break;
      continue;
    }
    if (unanswered == Clock::time_point{} && !sim.WaitForLine("left a request unanswered", 0).empty())
      unanswered = Clock::now();
    if (!commanded && path == Path::kRedetect && unanswered != Clock::time_point{}) {
      const xw::Rect r = xw::Geometry(main);
      xw::Click(main, r.width - kPanelWidth + 75, 227);  // 切换
      commanded = true;
    }
    if (!commanded && path == Path::kSettingsOk && MsBetween(start, Clock::now()) >= 300) {
      ClickSettingsOk(settings);
      commanded = true;
    }
    const int boxes = Boxes(viewer.Pid());
    out.boxes = std::max(out.boxes, boxes);
    if (boxes > 0 && firstBox == Clock::time_point{}) {
      if (unanswered == Clock::time_point{}) {
        std::fprintf(stderr, "a box came before a request was left unanswered\n");
        return out;
      }
      firstBox = Clock::now();
      out.notice = MsBetween(unanswered, firstBox);
    }
    if (firstBox != Clock::time_point{} && MsBetween(firstBox, Clock::now()) > kBoxWatchMs) break;
    if (MsBetween(start, Clock::now()) > 4 * kTimeoutMs) {
      std::fprintf(stderr, "no box within four time-outs\n");
      return out;
    }
  }
  // A stall still under way at the end counts for what it has lasted.
  if (waitingSince != Clock::time_point{})
    out.longestGap = std::max(out.longestGap, MsBetween(waitingSince, Clock::now()));
  out.ok = true;
  return out;
}

}  // namespace

int main(int argc, char **argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const std::filesystem::path home =
      std::filesystem::temp_directory_path() / ("orvanta-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(home);
  if (!xw::Available()) {
    std::fprintf(stderr, "no X display with XTest\n");
    return 1;
  }
  const Path paths[] = {Path::kAnswering, Path::kPoll, Path::kRedetect, Path::kSettingsOk, Path::kConnect};
  constexpr size_t kPaths = std::size(paths);
  std::vector<double> gap[kPaths], notice[kPaths];
  int boxes[kPaths] = {};
  for (int r = 0; r < rounds; ++r) {
    for (size_t p = 0; p < kPaths; ++p) {
      const Round round = Run(paths[p], home);
      if (!round.ok) {
        std::fprintf(stderr, "round %d of %s failed\n", r, kPathNames[p]);
        continue;
      }
      gap[p].push_back(round.longestGap);
      notice[p].push_back(round.notice);
      boxes[p] = std::max(boxes[p], round.boxes);
      std::printf("round %d %-14s longest gap %7.1f ms", r, kPathNames[p], round.longestGap);
      if (paths[p] != Path::kAnswering)
        std::printf(", first box %7.1f ms after the first unanswered request, %d at once", round.notice,
                    round.boxes);
      std::printf("\n");
      std::fflush(stdout);
    }
  }
  std::filesystem::remove_all(home);
  const double anchor = Median(gap[0]);
  if (gap[0].empty()) return 1;
  std::printf("\nlongest window stall and lost-link notice, median and worst of the rounds "
              "(anchor: longest gap while answering, median %.1f ms)\n",
              anchor);
  for (size_t p = 1; p < kPaths; ++p) {
    if (gap[p].empty()) continue;
    std::printf("  %-14s stall %7.1f / %7.1f ms (%5.2f x anchor)   box after %7.1f / %7.1f ms (%.3f time-outs)"
                "   boxes at once %d\n",
                kPathNames[p], Median(gap[p]), Worst(gap[p]), Median(gap[p]) / anchor, Median(notice[p]),
                Worst(notice[p]), Median(notice[p]) / kTimeoutMs, boxes[p]);
  }
  return 0;
}
