// What a caller blocked on a silent Ethernet link costs. A thread waits 3 s
// in QMC_GetState for a reply that never comes; beside it, in interleaved
// rounds, the anchor: a thread blocked 3 s in one poll() on a socket that
// stays silent, the floor of any blocked wait. Printed per condition
// (quiet, then with spinning processes on every core): the share of a core
// the waiting thread used (goal under 0.1 %), its voluntary context switches
// (each one a wake-up) and the whole process's share meanwhile, medians of
// the rounds, ours next to the anchor's.
//   unshare -rn sh -c 'ip link set lo up && bench_link_eth_wait [rounds] [spinners]'
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "bench_support.h"
#include "controller.h"
#include "quelvo.h"
#include "tcp_server.h"

using namespace benchsupport;

namespace {

constexpr int32_t kWaitMs = 3000;

struct Sample {
  double thread_share = 0, process_share = 0, switches = 0;
};

long VoluntarySwitches() {
  rusage u{};
  getrusage(RUSAGE_THREAD, &u);
  return u.ru_nvcsw;
}

// Runs `wait` on a thread of its own and measures it.
Sample Measure(const std::function<void()> &wait) {
  Sample s;
  const double process0 = SelfCpuSeconds();
  const auto t0 = Clock::now();
  std::thread t([&] {
    const double cpu0 = ThreadCpuSeconds();
    const long switches0 = VoluntarySwitches();
    const auto start = Clock::now();
    wait();
    s.thread_share = (ThreadCpuSeconds() - cpu0) / Seconds(start);
    s.switches = static_cast<double>(VoluntarySwitches() - switches0);
  });
  t.join();
  s.process_share = (SelfCpuSeconds() - process0) / Seconds(t0);
  return s;
}

struct Series {
  std::vector<double> thread_share, process_share, switches;
  void Add(const Sample &s) {
    thread_share.push_back(s.thread_share * 100);
    process_share.push_back(s.process_share * 100);
    switches.push_back(s.switches);
  }
};

void Print(const char *what, Series &s) {
  std::printf("  %-28s waiting thread %6.4f %% of a core, %5.0f wake-ups; whole process %6.4f %%\n", what,
              Median(s.thread_share), Median(s.switches), Median(s.process_share));
}

double Load() {
  double load[1] = {0};
  return getloadavg(load, 1) == 1 ? load[0] : 0;
}

// Processes that keep every core busy until Stop.
class Spinners {
 public:
  void Start(int count) {
    for (int i = 0; i < count; ++i) {
      const pid_t pid = fork();
      if (pid == 0) {
        for (;;) {
        }
      }
      if (pid > 0) pids_.push_back(pid);
    }
  }
  void Stop() {
    for (pid_t pid : pids_) ::kill(pid, SIGKILL);
    for (pid_t pid : pids_) ::waitpid(pid, nullptr, 0);
    pids_.clear();
  }
  ~Spinners() { Stop(); }

 private:
  std::vector<pid_t> pids_;
};

}  // namespace

int main(int argc, char **argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 5;
  const int spinners = argc > 2 ? std::atoi(argv[2]) : static_cast<int>(std::thread::hardware_concurrency());

  qmcsim::Controller sim;
  qmcsim::TcpServer tcp(sim);
  if (!tcp.Start("127.0.0.1", 0).empty()) return 1;
  const std::string at = "127.0.0.1:" + std::to_string(tcp.Port());
  QMC_HANDLE h = nullptr;
  if (QMC_OpenEth(at.c_str(), &h) != 0) {
    std::fprintf(stderr, "cannot open %s\n", at.c_str());
    return 1;
  }
  QMC_SetTimeOut(h, kWaitMs);
  QMC_SetTimeOutAutoClose(h, 0);  // the silent rounds must not close it
  qmcsim::Fault drop;
  drop.kind = qmcsim::FaultKind::kDrop;
  drop.count = -1;
  sim.Faults().Add(drop);

  // The anchor's silent peer: a connected pair nobody writes to.
  int pair[2];
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0) return 1;
  auto ours = [h] {
    uint8_t state = 0;
    QMC_GetState(h, &state);
  };
  auto anchor = [&pair] {
    pollfd p{pair[0], POLLIN, 0};
    ::poll(&p, 1, kWaitMs);
  };

  for (const int load : {0, spinners}) {
    Spinners busy;
    busy.Start(load);
    Series mine, floor;
    for (int round = 0; round < rounds; ++round) {
      mine.Add(Measure(ours));
      floor.Add(Measure(anchor));
    }
    std::printf("a thread blocked %d ms, %s (load average %.1f), medians of %d interleaved rounds:\n", kWaitMs,
                load ? (std::to_string(load) + " spinning processes").c_str() : "quiet", Load(), rounds);
    Print("Ethernet reply (goal < 0.1)", mine);
    Print("anchor: one poll()", floor);
    busy.Stop();
  }
  QMC_Close(h);
  tcp.Stop();
  ::close(pair[0]);
  ::close(pair[1]);
  return 0;
}
