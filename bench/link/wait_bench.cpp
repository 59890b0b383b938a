// What waiting costs. A thread waits about 3 s in an export on a link whose
// controller went silent: for its reply on every kind of link (in-process
// devices and a qmcsim --devices child), on a callback channel, for the link
// lock behind a silent exchange and for the command lock another thread
// holds. Printed per wait: the share of a core the waiting thread used (goal
// under 1 %) and that of the whole process meanwhile. Then how long a close
// takes while eight callers wait on a silent link of each kind (goal within
// 100 ms), and how long until the last of them is back. Figures are medians
// of rounds; the machine's load average is printed beside them.
//   unshare -rn sh -c 'ip link set lo up && bench_link_waits [rounds]'
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "bench_support.h"
#include "controller.h"
#include "device_sim.h"
#include "link/conn_table.h"
#include "link/device_bus.h"
#include "pty_server.h"
#include "quelvo.h"
#include "tcp_server.h"

using namespace benchsupport;

namespace {

constexpr int32_t kWaitMs = 3000;

struct Cost {
  double wall = 0, thread_share = 0, process_share = 0;
  int32_t rc = 0;  // what the export gave at the end of its wait
};

// Runs `wait` on a thread of its own and measures it.
Cost Measure(const std::function<int32_t()> &wait) {
  Cost c;
  const double process0 = SelfCpuSeconds();
  const auto t0 = Clock::now();
  std::thread t([&] {
    const double cpu0 = ThreadCpuSeconds();
    const auto start = Clock::now();
    c.rc = wait();
    const double wall = Seconds(start);
    c.thread_share = (ThreadCpuSeconds() - cpu0) / wall;
  });
  t.join();
  c.wall = Seconds(t0);
  c.process_share = (SelfCpuSeconds() - process0) / c.wall;
  return c;
}

struct Case {
  std::string name;
  std::function<int32_t()> wait;
  std::vector<Cost> costs;
};

double Load() {
  double load[1] = {0};
  return getloadavg(load, 1) == 1 ? load[0] : 0;
}

QMC_HANDLE MustOpen(int32_t kind, const std::string &text) {
  QMC_HANDLE h = nullptr;
  if (QMC_Open(kind, text.c_str(), &h) != 0) {
    std::fprintf(stderr, "cannot open %s\n", text.c_str());
    std::exit(1);
  }
  QMC_SetTimeOut(h, kWaitMs);
  QMC_SetTimeOutAutoClose(h, 0);  // the silent rounds must not close it
  return h;
}

void Silence(qmcsim::Controller &sim, bool on) {
  sim.Faults().Clear();
  if (!on) return;
  qmcsim::Fault drop;
  drop.kind = qmcsim::FaultKind::kDrop;
  drop.count = -1;
  sim.Faults().Add(drop);
}

// Toggles the child's silence and reads its output up to its word for the
// new state ("silent" or "answering"; it also tells of unanswered requests).
void ToggleChild(pid_t child, int output, const char *word) {
  ::kill(child, SIGUSR1);
  for (std::string line; line != word;) {
    line.clear();
    char c;
    while (::read(output, &c, 1) == 1 && c != '\n') line += c;
    if (line.empty()) return;  // the child is gone
  }
}

int32_t GetState(QMC_HANDLE h) {
  uint8_t state = 0;
  return QMC_GetState(h, &state);
}

// One close while eight callers wait on a silent link: how long the close
// took and how long until the last caller was back, in ms.
struct CloseTimes {
  std::vector<double> close_ms, last_ms;
};

void CloseRound(qmcsim::Controller &sim, int32_t kind, const std::string &text, CloseTimes &out) {
  constexpr int kCallers = 8;
  Silence(sim, false);
  QMC_HANDLE h = MustOpen(kind, text);
  QMC_SetTimeOut(h, 10000);
  Silence(sim, true);
  const size_t logged = sim.CountLog(72, 5);
  std::atomic<int> back{0};
  std::atomic<int64_t> last_ns{0};
  std::vector<std::thread> callers;
  for (int i = 0; i < kCallers; ++i) {
    callers.emplace_back([&] {
      char reply[64];
      QMC_DirectCommand(h, "?1", reply, sizeof reply);
      last_ns = Clock::now().time_since_epoch().count();
      ++back;
    });
  }
  {
    quelvo::ConnRef r = quelvo::Conn_Use(h);
    const auto end = Clock::now() + std::chrono::seconds(30);
    while (r && (r->link_lock.Waiting() != kCallers - 1 || sim.CountLog(72, 5) != logged + 1) && Clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  const auto t0 = Clock::now();
  QMC_Close(h);
  out.close_ms.push_back(Micros(Clock::now() - t0) / 1000);
  for (auto &t : callers) t.join();
  out.last_ms.push_back((last_ns.load() - t0.time_since_epoch().count()) / 1e6);
  Silence(sim, false);
}

}  // namespace

int main(int argc, char **argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 3;
  const double load_before = Load();

  // The child's devices first, opened through the device folder.
  char folder[] = "/tmp/quelvo-waits-XXXXXX";
  if (!mkdtemp(folder)) return 1;
  int child_out = -1;
  const pid_t child =
      SpawnUntil({QMCSIM_PROGRAM, "--devices", folder, "--pci", "1", "--local"}, "devices in", nullptr, &child_out);
  if (child < 0) return 1;
  setenv("QUELVO_DEVICE_DIR", folder, 1);
  QMC_HANDLE x_pci = MustOpen(QMC_CONN_PCI, "PCI1");
  QMC_HANDLE x_local = MustOpen(QMC_CONN_LOCAL, "LOCAL");

  // One in-process controller behind every other link.
  qmcsim::Controller sim;
  qmcsim::TcpServer tcp(sim);
  qmcsim::PtyServer pty(sim);
  if (!tcp.Start("127.0.0.1", 0).empty() || !pty.Start().empty()) return 1;
  setenv("QUELVO_COM9", pty.SlavePath().c_str(), 1);
  qmcsim::SimDevices devices(sim);
  devices.AddCard(quelvo::DeviceClass::Pci);
  devices.AddLocal();
  quelvo::DeviceBus_SetProvider(&devices);
  const std::string eth_text = "127.0.0.1:" + std::to_string(tcp.Port());
  QMC_HANDLE eth = MustOpen(QMC_CONN_ETH, eth_text);
  QMC_HANDLE com = MustOpen(QMC_CONN_COM, "COM9");
  QMC_HANDLE pci = MustOpen(QMC_CONN_PCI, "PCI1");
  QMC_HANDLE local = MustOpen(QMC_CONN_LOCAL, "LOCAL");
  QMC_CallBack_Setup(local, 1);

  std::vector<Case> cases = {
      {"reply, Ethernet", [&] { return GetState(eth); }, {}},
      {"reply, serial line", [&] { return GetState(com); }, {}},
      {"reply, card", [&] { return GetState(pci); }, {}},
      {"reply, local controller", [&] { return GetState(local); }, {}},
      {"reply, card in another process", [&] { return GetState(x_pci); }, {}},
      {"reply, local in another process", [&] { return GetState(x_local); }, {}},
      {"callback channel", [&] { return QMC_Callback_CheckandWaitBuff(local, 0, kWaitMs); }, {}},
      {"link lock behind a silent request",
       [&] {
         std::thread first([&] { GetState(eth); });
         quelvo::ConnRef r = quelvo::Conn_Use(eth);
         while (r && !r->engine.waiting.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
         r.Reset();
         const int32_t rc = GetState(eth);  // waits for the lock, then for its own reply
         first.join();
         return rc;
       },
       {}},
      {"command lock another thread holds",
       [&] {
         std::atomic<bool> held{false};
         std::thread holder([&] {
           QMC_Signal_BasicP(eth);
           held = true;
           std::this_thread::sleep_for(std::chrono::milliseconds(kWaitMs));
           QMC_Signal_BasicV(eth);
         });
         while (!held) std::this_thread::sleep_for(std::chrono::milliseconds(1));
         const int32_t rc = QMC_Signal_BasicP(eth);
         QMC_Signal_BasicV(eth);
         holder.join();
         return rc;
       },
       {}},
  };
  for (int round = 0; round < rounds; ++round) {
    for (Case &c : cases) {
      const bool other_process = c.name.find("another process") != std::string::npos;
      Silence(sim, true);
      if (other_process) ToggleChild(child, child_out, "silent");
      c.costs.push_back(Measure(c.wait));
      if (other_process) ToggleChild(child, child_out, "answering");
      Silence(sim, false);
    }
    std::printf("round %d done, load average %.1f\n", round + 1, Load());
  }
  std::printf("a thread waiting about %d ms in an export, medians of %d rounds:\n", kWaitMs, rounds);
  for (Case &c : cases) {
    std::vector<double> wall, thread_share, process_share;
    for (const Cost &k : c.costs)
      wall.push_back(k.wall), thread_share.push_back(k.thread_share * 100), process_share.push_back(k.process_share * 100);
    std::printf("  %-36s %5.2f s, waiting thread %5.3f %% of a core (goal < 1), whole process %5.2f %%; rc %d\n",
                c.name.c_str(), Median(wall), Median(thread_share), Median(process_share), c.costs.back().rc);
  }

  for (QMC_HANDLE h : {eth, com, pci, local, x_pci, x_local}) QMC_Close(h);
  const struct {
    const char *name;
    int32_t kind;
    std::string text;
  } kinds[] = {{"Ethernet", QMC_CONN_ETH, eth_text},
               {"serial line", QMC_CONN_COM, "COM9"},
               {"card", QMC_CONN_PCI, "PCI1"},
               {"local controller", QMC_CONN_LOCAL, "LOCAL"}};
  CloseTimes times[4];
  for (int round = 0; round < 5; ++round)
    for (int k = 0; k < 4; ++k) CloseRound(sim, kinds[k].kind, kinds[k].text, times[k]);
  std::printf("a close while 8 callers wait on a silent link (10 s time-out), medians of 5 rounds:\n");
  for (int k = 0; k < 4; ++k)
    std::printf("  %-18s close %6.2f ms (goal <= 100), last caller back after %6.2f ms (max close %.2f ms)\n",
                kinds[k].name, Median(times[k].close_ms), Median(times[k].last_ms), Max(times[k].close_ms));
  std::printf("load average %.1f before, %.1f after\n", load_before, Load());

  quelvo::DeviceBus_SetProvider(nullptr);
  pty.Stop();
  tcp.Stop();
  ::kill(child, SIGTERM);
  ::waitpid(child, nullptr, 0);
  ::close(child_out);
  for (const char *name : {"pci0", "local0"}) ::unlink((std::string(folder) + "/" + name).c_str());
  ::rmdir(folder);
  return 0;
}
