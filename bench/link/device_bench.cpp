// Round trip of one state request on card and local-controller links, in-process
// (simulated devices installed as the device bus's provider) and against a
// qmcsim --devices child (the cross-process device bus), beside the Ethernet
// round trip to the simulator and the raw TCP ping-pong anchor of the same
// run; device calls and CPU per request printed beside each. Then a callback
// wake-up against a bare eventfd wake-up, and the idle cost of an open link.
// Every figure is the median of interleaved rounds.
//   unshare -rn sh -c 'ip link set lo up && bench_link_devices [count] [rounds] [idle_s]'
#include <signal.h>
#include <stdlib.h>
#include <sys/eventfd.h>
#include <sys/wait.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench_support.h"
#include "controller.h"
#include "device_sim.h"
#include "link/device_bus.h"
#include "quelvo.h"
#include "tcp_server.h"

using namespace benchsupport;

namespace {

struct Figure {
  std::vector<double> us, calls, cpu_us, ratio;
};

void RoundTrip(QMC_HANDLE h, int count, double ping, Figure &f) {
  const uint64_t calls0 = quelvo::DeviceBus_CallCount();
  const double cpu0 = SelfCpuSeconds();
  const auto t0 = Clock::now();
  for (int i = 0; i < count; ++i) {
    uint8_t state;
    if (QMC_GetState(h, &state) != 0) {
      std::fprintf(stderr, "request failed\n");
      std::exit(1);
    }
  }
  const double us = Micros(Clock::now() - t0) / count;
  f.us.push_back(us);
  f.calls.push_back(double(quelvo::DeviceBus_CallCount() - calls0) / count);
  f.cpu_us.push_back((SelfCpuSeconds() - cpu0) * 1e6 / count);
  if (ping > 0) f.ratio.push_back(us / ping);
}

void Print(const char *name, const Figure &f, const char *goal) {
  std::printf("%-28s %7.1f us/req  %5.2fx ping-pong  %5.1f device calls/req  %6.1f us CPU/req  %s\n", name,
              Median(f.us), Median(f.ratio), Median(f.calls), Median(f.cpu_us), goal);
}

QMC_HANDLE MustOpen(int32_t kind, const char *text) {
  QMC_HANDLE h = nullptr;
  if (QMC_Open(kind, text, &h) != 0) {
    std::fprintf(stderr, "cannot open %s\n", text);
    std::exit(1);
  }
  return h;
}

// Microseconds from a device filling a callback mailbox to the waiting
// program seeing it, and the same hand-over through a bare eventfd.
double CallbackWake(QMC_HANDLE h, qmcsim::SimLocal &dev, int count) {
  std::atomic<bool> stop{false};
  std::thread program([&] {
    while (!stop) {
      QMC_Callback_CheckandWaitBuff(h, 0, 100);
      if (QMC_Callback_CheckBuff(h, 0)) QMC_Callback_WriteAck(h, 0, 0, "");
    }
  });
  const auto t0 = Clock::now();
  for (int i = 0; i < count; ++i) dev.RaiseCallback("BENCH", i, "", 5000);
  const double us = Micros(Clock::now() - t0) / count;
  stop = true;
  program.join();
  return us;
}

double EventfdWake(int count) {
  const int there = ::eventfd(0, EFD_CLOEXEC), back = ::eventfd(0, EFD_CLOEXEC);
  std::thread other([&] {
    for (int i = 0; i < count; ++i) {
      pollfd p{there, POLLIN, 0};
      ::poll(&p, 1, -1);
      uint64_t v;
      if (::read(there, &v, sizeof v) < 0) break;
      v = 1;
      if (::write(back, &v, sizeof v) < 0) break;
    }
  });
  const auto t0 = Clock::now();
  for (int i = 0; i < count; ++i) {
    uint64_t v = 1;
    if (::write(there, &v, sizeof v) < 0) break;
    if (::read(back, &v, sizeof v) < 0) break;
  }
  const double us = Micros(Clock::now() - t0) / count;
  other.join();
  ::close(there);
  ::close(back);
  return us;
}

// Device calls per second and CPU share of an idle open link.
void Idle(const char *name, QMC_HANDLE h, double seconds, double part_rate) {
  (void)h;
  const uint64_t calls0 = quelvo::DeviceBus_CallCount();
  const double cpu0 = SelfCpuSeconds();
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  const double rate = (quelvo::DeviceBus_CallCount() - calls0) / seconds;
  std::printf("idle %-8s %7.0f device calls/s (%.2fx the %g/s of one look per period; goal <= 1.0), CPU %.2f%%\n",
              name, rate, rate / part_rate, part_rate, (SelfCpuSeconds() - cpu0) / seconds * 100);
}

pid_t SpawnDevices(const std::string &folder) {
  const pid_t pid = SpawnUntil({QMCSIM_PROGRAM, "--devices", folder, "--pci", "1", "--local"}, "devices in", nullptr);
  if (pid < 0) std::exit(1);
  return pid;
}

}  // namespace

int main(int argc, char **argv) {
  const int count = argc > 1 ? std::atoi(argv[1]) : 5000;
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
  const double idle_s = argc > 3 ? std::atof(argv[3]) : 10.0;

  // Cross-process first: the child serves a PCI card and a local device.
  char folder[] = "/tmp/quelvo-bench-XXXXXX";
  if (!mkdtemp(folder)) return 1;
  const pid_t child = SpawnDevices(folder);
  setenv("QUELVO_DEVICE_DIR", folder, 1);
  QMC_HANDLE x_pci = MustOpen(QMC_CONN_PCI, "PCI1");
  QMC_HANDLE x_local = MustOpen(QMC_CONN_LOCAL, "LOCAL");

  // In-process devices next to it.
  qmcsim::Controller sim;
  qmcsim::SimDevices devices(sim);
  const uint16_t sizes[] = {16, 512, 4096};
  for (uint16_t size : sizes) {
    qmcsim::CardFaults f;
    f.packet_size = size;
    devices.AddCard(quelvo::DeviceClass::Pci, f);
  }
  auto local = devices.AddLocal();
  quelvo::DeviceBus_SetProvider(&devices);
  QMC_HANDLE pci[3] = {MustOpen(QMC_CONN_PCI, "PCI1"), MustOpen(QMC_CONN_PCI, "PCI2"), MustOpen(QMC_CONN_PCI, "PCI3")};
  QMC_HANDLE in_local = MustOpen(QMC_CONN_LOCAL, "LOCAL");
  qmcsim::TcpServer tcp(sim);
  if (!tcp.Start("127.0.0.1", 0).empty()) return 1;
  QMC_HANDLE eth = MustOpen(QMC_CONN_ETH, ("127.0.0.1:" + std::to_string(tcp.Port())).c_str());

  Figure f_pci[3], f_local, f_xpci, f_xlocal, f_eth;
  std::vector<double> ping;
  for (int round = 0; round < rounds; ++round) {
    const double p = PingPongUs(count);
    if (p > 0) ping.push_back(p);
    for (int i = 0; i < 3; ++i) RoundTrip(pci[i], count, p, f_pci[i]);
    RoundTrip(in_local, count, p, f_local);
    RoundTrip(x_pci, count, p, f_xpci);
    RoundTrip(x_local, count, p, f_xlocal);
    RoundTrip(eth, count, p, f_eth);
    std::printf("round %d: ping-pong %.1f us, local %.1f, pci4096 %.1f, local x-proc %.1f, pci x-proc %.1f\n",
                round + 1, p, f_local.us.back(), f_pci[2].us.back(), f_xlocal.us.back(), f_xpci.us.back());
  }
  std::printf("median of %d interleaved rounds (tcp ping-pong %.1f us):\n", rounds, Median(ping));
  Print("PCI in-process, 16 B", f_pci[0], "");
  Print("PCI in-process, 512 B", f_pci[1], "");
  Print("PCI in-process, 4096 B", f_pci[2], "(goal <= 0.5x)");
  Print("LOCAL in-process", f_local, "(goal <= 0.5x)");
  Print("PCI cross-process, 64 B", f_xpci, "(goal <= 1.2x per device call)");
  std::printf("%-28s %5.2fx ping-pong per device call\n", "", Median(f_xpci.ratio) / Median(f_xpci.calls));
  Print("LOCAL cross-process", f_xlocal, "(goal <= 1.2x)");
  Print("Ethernet to the simulator", f_eth, "");

  // Callback wake-up (in-process device) against a bare eventfd.
  QMC_CallBack_Setup(in_local, 1);
  QMC_CallBack_AddCmd(in_local, "BENCH", 0, 0, 0);
  QMC_CallBack_InitDown(in_local);
  std::vector<double> cb, ev, cb_ratio;
  for (int round = 0; round < rounds; ++round) {
    const double c = CallbackWake(in_local, *local, count / 10 + 1);
    const double e = EventfdWake(count);
    cb.push_back(c), ev.push_back(e), cb_ratio.push_back(c / e);
  }
  std::printf("callback wake-up %.1f us, eventfd wake-up %.1f us: %.2fx (goal <= 2; in one process)\n", Median(cb),
              Median(ev), Median(cb_ratio));

  // One link open at a time.
  for (QMC_HANDLE h : {pci[0], pci[1], pci[2], eth, x_pci, x_local}) QMC_Close(h);
  Idle("LOCAL", in_local, idle_s, 50);
  QMC_Close(in_local);
  QMC_HANDLE idle_pci = MustOpen(QMC_CONN_PCI, "PCI1");
  Idle("PCI", idle_pci, idle_s, 500);
  QMC_Close(idle_pci);
  quelvo::DeviceBus_SetProvider(nullptr);
  tcp.Stop();
  ::kill(child, SIGTERM);
  ::waitpid(child, nullptr, 0);
  ::rmdir(folder);
  return 0;
}
