// What QMC_Execute costs while the controller is busy, and what it costs
// when it is not. Two busy controllers: one whose command buffer has no room
// for the wait (free space 0, then room again) and one still running a
// command (DELAY). Per wait: the share of a core the calling thread used
// (goal under 5 %), that of the whole process (the simulator serving the
// polls included), the requests per second the controller saw (goal under
// 2,000) and how long after the controller was ready the call came back
// (goal about 1 ms). The floor of any such cadence is measured beside them:
// the share of a core a thread takes that only sleeps 1 ms at a time (each
// wake-up costs CPU, the more so on a loaded or virtual machine). Then the
// round trip of an Execute that does not wait, as a ratio to the raw TCP
// ping-pong anchor. Rounds interleave them all; figures are their medians,
// the load average printed beside them.
//   unshare -rn sh -c 'ip link set lo up && bench_cmdtext_busy [rounds] [wait ms]'
#include <stdlib.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bench_support.h"
#include "controller.h"
#include "link_open.h"
#include "quelvo.h"
#include "tcp_server.h"

using namespace benchsupport;

namespace {

struct Wait {
  double wall_s = 0, thread_share = 0, process_share = 0, requests_per_s = 0, late_ms = 0;
  int32_t rc = 0;
};

double Load() {
  double load[1] = {0};
  return getloadavg(load, 1) == 1 ? load[0] : 0;
}

// One Execute on a controller whose command buffer is full for `ms`: the
// room comes back from another thread.
Wait NoRoom(qmcsim::Controller &sim, QMC_HANDLE h, int ms) {
  Wait w;
  sim.SetCommandCapacity(0);
  sim.ClearLog();
  const double process0 = SelfCpuSeconds();
  const auto t0 = Clock::now();
  const auto ready = t0 + std::chrono::milliseconds(ms);
  std::thread room([&] {
    std::this_thread::sleep_until(ready);
    sim.SetCommandCapacity(256);
  });
  const double cpu0 = ThreadCpuSeconds();
  char reply[64];
  w.rc = QMC_Execute(h, "?1", 4 * ms, reply, sizeof reply);
  const auto back = Clock::now();
  w.thread_share = (ThreadCpuSeconds() - cpu0) / Seconds(t0);
  room.join();
  w.wall_s = std::chrono::duration<double>(back - t0).count();
  w.process_share = (SelfCpuSeconds() - process0) / Seconds(t0);
  w.requests_per_s = static_cast<double>(sim.CountLog(72, 3)) / w.wall_s;
  w.late_ms = Micros(back - ready) / 1000;
  return w;
}

// One Execute of a command that keeps the controller busy for `ms`.
Wait Running(qmcsim::Controller &sim, QMC_HANDLE h, int ms) {
  Wait w;
  sim.ClearLog();
  const std::string command = "DELAY(" + std::to_string(ms) + ")";
  const double process0 = SelfCpuSeconds();
  const auto t0 = Clock::now();
  const double cpu0 = ThreadCpuSeconds();
  w.rc = QMC_Execute(h, command.c_str(), 4 * ms, nullptr, 0);
  const auto back = Clock::now();
  w.thread_share = (ThreadCpuSeconds() - cpu0) / Seconds(t0);
  w.wall_s = std::chrono::duration<double>(back - t0).count();
  w.process_share = (SelfCpuSeconds() - process0) / Seconds(t0);
  w.requests_per_s = static_cast<double>(sim.CountLog(72, 4)) / w.wall_s;
  // The controller's delay began when the text reached it.
  const auto log = sim.Log();
  Clock::time_point began = t0;
  for (const auto &e : log)
    if (e.code == 2) began = e.time;
  w.late_ms = Micros(back - (began + std::chrono::milliseconds(ms))) / 1000;
  return w;
}

// The share of a core a thread takes that does nothing but sleep 1 ms at a
// time for `ms`.
double SleepFloor(int ms) {
  std::mutex mu;
  std::condition_variable cv;
  std::unique_lock<std::mutex> lock(mu);
  const auto t0 = Clock::now();
  const double cpu0 = ThreadCpuSeconds();
  while (Seconds(t0) * 1000 < ms) cv.wait_until(lock, Clock::now() + std::chrono::milliseconds(1));
  return (ThreadCpuSeconds() - cpu0) / Seconds(t0);
}

void Print(const char *name, const std::vector<Wait> &waits) {
  std::vector<double> wall, thread, process, rate, late;
  for (const Wait &w : waits) {
    wall.push_back(w.wall_s), thread.push_back(w.thread_share * 100), process.push_back(w.process_share * 100);
    rate.push_back(w.requests_per_s), late.push_back(w.late_ms);
  }
  std::printf("  %-28s %5.2f s; calling thread %6.2f %% of a core (goal < 5), process %6.2f %%; %8.0f requests/s "
              "(goal < 2000); back %6.3f ms after ready (max %.3f); rc %d\n",
              name, Median(wall), Median(thread), Median(process), Median(rate), Median(late), Max(late),
              waits.back().rc);
}

}  // namespace

int main(int argc, char **argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 5;
  const int wait_ms = argc > 2 ? std::atoi(argv[2]) : 3000;
  constexpr int kQuick = 2000;  // Executes per round-trip sample
  const double load_before = Load();
  qmcsim::Controller sim;
  qmcsim::TcpServer server(sim);
  if (!server.Start("127.0.0.1", 0).empty()) return 1;
  QMC_HANDLE h = testsupport::OpenLink(QMC_CONN_ETH, "127.0.0.1:" + std::to_string(server.Port()));
  if (!h) {
    std::printf("cannot open a link (run inside a network namespace with lo up)\n");
    return 1;
  }
  char reply[64];
  auto quick = [&] { QMC_Execute(h, "?1", 2000, reply, sizeof reply); };
  for (int i = 0; i < kQuick / 4; ++i) quick();  // warm-up
  std::vector<Wait> no_room, running;
  std::vector<double> quick_us, anchor_us, ratio, floor;
  for (int round = 0; round < rounds; ++round) {
    no_room.push_back(NoRoom(sim, h, wait_ms));
    floor.push_back(SleepFloor(1000) * 100);
    running.push_back(Running(sim, h, wait_ms));
    const auto t0 = Clock::now();
    for (int i = 0; i < kQuick; ++i) quick();
    quick_us.push_back(Micros(Clock::now() - t0) / kQuick);
    const double a = PingPongUs(4000);
    if (a > 0) anchor_us.push_back(a), ratio.push_back(quick_us.back() / a);
    std::printf("round %d done, load average %.1f\n", round + 1, Load());
  }
  if (std::strcmp(reply, "1\n") != 0) std::printf("unexpected reply '%s'\n", reply);
  std::printf("QMC_Execute on a busy controller for %d ms, medians of %d interleaved rounds:\n", wait_ms, rounds);
  Print("no room in the buffer", no_room);
  Print("a command still running", running);
  std::printf("  anchor: a thread sleeping 1 ms at a time takes %.2f %% of a core (max %.2f)\n", Median(floor),
              Max(floor));
  std::printf("QMC_Execute \"?1\" that does not wait: %.1f us", Median(quick_us));
  if (!anchor_us.empty())
    std::printf("; anchor raw TCP ping-pong %.1f us; %.2f x the anchor", Median(anchor_us), Median(ratio));
  std::printf("\nload average %.1f before, %.1f after\n", load_before, Load());
  testsupport::CloseLink(h);
  server.Stop();
  return 0;
}
