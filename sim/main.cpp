// qmcsim: a motion controller without hardware, for the library's tests and the demo.
#include <signal.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "device_server.h"
#include "local_manager.h"
#include "options.h"
#include "pty_server.h"
#include "robot.h"
#include "start_paths.h"
#include "tcp_server.h"
#include "udp_responder.h"

namespace {

// The --serial-link made at start, removed however the program ends.
struct SerialLink {
  SerialLink() = default;
  SerialLink(const SerialLink &) = delete;
  SerialLink &operator=(const SerialLink &) = delete;
  ~SerialLink() { qmcsim::RemoveSerialLink(link, pty); }
  std::string link, pty;
};

}  // namespace

int main(int argc, char **argv) {
  qmcsim::Options opt;
  std::string err = qmcsim::ParseOptions(argc, argv, opt);
  if (opt.help) {
    std::fputs(qmcsim::kUsage, stdout);
    std::fputs("\nRobot presets:", stdout);
    for (const std::string &name : qmcsim::PresetNames()) std::printf(" %s", name.c_str());
    std::fputs("\n", stdout);
    return 0;
  }
  if (!err.empty()) {
    std::fprintf(stderr, "qmcsim: %s\n(qmcsim --help shows the options)\n", err.c_str());
    return 2;
  }
  // Signals are taken by sigwait below, never by a handler in another
  // thread. A closing terminal (SIGHUP) stops it as SIGINT and SIGTERM do,
  // so that it cleans up after itself.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGUSR1}) sigaddset(&stop_signals, sig);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

  // Only --verbose shows the request log: without it none is kept, which
  // spares every request its entry.
  if (!opt.verbose) opt.config.log_limit = 0;
  qmcsim::Controller controller(opt.config);
  std::vector<std::unique_ptr<qmcsim::TcpServer>> servers;
  for (const auto &[addr, port] : opt.listen) {
    auto s = std::make_unique<qmcsim::TcpServer>(controller);
    err = s->Start(addr, port);
    if (!err.empty()) {
      std::fprintf(stderr, "qmcsim: %s\n", err.c_str());
      return 1;
    }
    std::printf("listening on %s:%u\n", addr.c_str(), static_cast<unsigned>(s->Port()));
    servers.push_back(std::move(s));
  }
  std::unique_ptr<qmcsim::PtyServer> pty;
  SerialLink link;
  if (opt.serial) {
    pty = std::make_unique<qmcsim::PtyServer>(controller);
    err = pty->Start();
    if (err.empty() && !opt.serial_link.empty()) {
      err = qmcsim::MakeSerialLink(opt.serial_link, pty->SlavePath());
      if (err.empty()) {
        link.link = opt.serial_link;
        link.pty = pty->SlavePath();
      }
    }
    if (!err.empty()) {
      std::fprintf(stderr, "qmcsim: %s\n", err.c_str());
      return 1;
    }
    std::printf("serial on %s\n", pty->SlavePath().c_str());
  }
  std::vector<std::unique_ptr<qmcsim::UdpResponder>> responders;
  for (const auto &[addr, port] : opt.discovery) {
    auto r = std::make_unique<qmcsim::UdpResponder>();
    r->SetSilent(opt.discovery_silent);
    err = r->Start(addr, port, opt.broadcast);
    if (!err.empty()) {
      std::fprintf(stderr, "qmcsim: %s\n", err.c_str());
      return 1;
    }
    std::printf("discovery on %s:%u\n", addr.c_str(), static_cast<unsigned>(r->Port()));
    responders.push_back(std::move(r));
  }
  qmcsim::LocalManager manager;
  if (!opt.local_manager.empty()) {
    err = manager.Start(opt.local_manager);
    if (!err.empty()) {
      std::fprintf(stderr, "qmcsim: %s\n", err.c_str());
      return 1;
    }
    std::printf("local manager on %s\n", opt.local_manager.c_str());
  }
  qmcsim::SimDevices devices(controller);
  qmcsim::DeviceServer device_server(devices);
  if (!opt.devices.empty()) {
    for (int i = 0; i < opt.pci_cards; ++i) {
      qmcsim::CardFaults card;
      card.driver_index = static_cast<int16_t>(i);
      devices.AddCard(quelvo::DeviceClass::Pci, card);
    }
    for (int i = 0; i < opt.pcie_cards; ++i) {
      qmcsim::CardFaults card;
      card.driver_index = static_cast<int16_t>(opt.pci_cards + i);
      devices.AddCard(quelvo::DeviceClass::Pcie, card);
    }
    if (opt.local_device) devices.AddLocal();
    err = qmcsim::MakeFolder(opt.devices);
    if (err.empty()) err = device_server.Start(opt.devices);
    if (!err.empty()) {
      std::fprintf(stderr, "qmcsim: %s\n", err.c_str());
      return 1;
    }
    std::printf("devices in %s\n", opt.devices.c_str());
  }
  for (const auto &r : opt.config.machine.robots)
    std::printf("robot FRAME %d with %d axes, parameters at TABLE(%d)\n", r.frame, r.AxisCount(), r.table);
  std::fflush(stdout);

  // SIGUSR1 toggles silence: while silent, no request gets a reply (a
  // controller that stopped answering), and the first request left
  // unanswered is told ("left a request unanswered"), so that a peer's test
  // knows a call is waiting; SIGINT, SIGTERM and SIGHUP stop.
  bool silent = false, told = false;
  uint64_t appliedBefore = 0;
  const timespec look{0, 5 * 1000 * 1000};
  for (;;) {
    // Looks at the fault plan only while a first unanswered request is awaited.
    int sig = 0;
    if (silent && !told)
      sig = sigtimedwait(&stop_signals, nullptr, &look);
    else if (sigwait(&stop_signals, &sig) != 0)
      break;
    if (sig < 0) {
      if (silent && !told && controller.Faults().Applied() > appliedBefore) {
        told = true;
        std::printf("left a request unanswered\n");
        std::fflush(stdout);
      }
      continue;
    }
    if (sig != SIGUSR1) break;
    silent = !silent;
    controller.Faults().Clear();
    if (silent) {
      told = false;
      appliedBefore = controller.Faults().Applied();
      qmcsim::Fault drop;
      drop.kind = qmcsim::FaultKind::kDrop;
      drop.count = -1;
      controller.Faults().Add(drop);
    }
    std::printf("%s\n", silent ? "silent" : "answering");
    std::fflush(stdout);
  }
  for (auto &s : servers) s->Stop();
  if (pty) pty->Stop();
  for (auto &r : responders) r->Stop();
  manager.Stop();
  device_server.Stop();
  if (opt.verbose) {
    for (const auto &e : controller.Log())
      std::fprintf(stderr, "session %d function %u code %u sequence %u %s\n", e.session, e.function, e.code,
                   e.sequence, e.Text().c_str());
  }
  return 0;
}
