// Round trip of one state request against the simulator over loopback TCP,
// next to the raw TCP ping-pong anchor measured in the same run: the
// simulator's own share of every library round trip measured against it.
// Against a standalone qmcsim (what users try first) and an in-process one
// (what the tests use, with its request log).
// Run inside a private network namespace:  unshare -rn sh -c 'ip link set lo up && ./sim_roundtrip'
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_support.h"
#include "controller.h"
#include "loopback.h"
#include "tcp_server.h"

namespace {

// Microseconds per state request to a simulator on `port`, -1 on a failure.
double RoundTripUs(uint16_t port, int count) {
  const int fd = testsupport::ConnectLoopback(port), one = 1;
  if (fd < 0) return -1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  // State request (14 bytes) and its 20-byte reply, as the library sends it.
  uint8_t req[14] = {0, 0, 0, 0, 0, 8, 0xFE, 0x48, 6, 0, 1, 0, 0, 0};
  uint8_t rep[64];
  const auto t0 = benchsupport::Clock::now();
  for (int i = 0; i < count; ++i) {
    req[12] = static_cast<uint8_t>(i);
    req[13] = static_cast<uint8_t>(i >> 8);
    if (::send(fd, req, sizeof req, MSG_NOSIGNAL) != static_cast<ssize_t>(sizeof req)) return -1;
    for (int got = 0; got < 20;) {
      ssize_t k = ::recv(fd, rep + got, sizeof rep - static_cast<size_t>(got), 0);
      if (k <= 0) return -1;
      got += static_cast<int>(k);
    }
  }
  const double dt = benchsupport::Seconds(t0);
  ::close(fd);
  return dt / count * 1e6;
}

struct Figures {
  std::vector<double> us, ratio;
};

void Add(Figures &f, double us, double anchor) {
  f.us.push_back(us);
  if (anchor > 0) f.ratio.push_back(us / anchor);
}

}  // namespace

// Medians of interleaved rounds: the machine is shared, rounds alternate
// between the simulators and the anchor so all see the same load.
int main(int argc, char **argv) {
  const int count = argc > 1 ? std::atoi(argv[1]) : 20000;
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 7;
  pid_t child = -1;
  uint16_t standalone = 0;
#ifdef QMCSIM_PROGRAM
  std::string line;
  child = benchsupport::SpawnUntil({QMCSIM_PROGRAM, "--listen", "127.0.0.1:0"}, "listening on", &line);
  if (child > 0) standalone = static_cast<uint16_t>(std::atoi(line.c_str() + line.rfind(':') + 1));
#endif
  qmcsim::Controller ctl;
  qmcsim::TcpServer server(ctl);
  if (!server.Start("127.0.0.1", 0).empty()) return 1;
  Figures alone, inside;
  std::vector<double> ping;
  for (int r = 0; r < rounds; ++r) {
    const double a = benchsupport::PingPongUs(count);
    if (a > 0) ping.push_back(a);
    if (standalone) Add(alone, RoundTripUs(standalone, count), a);
    Add(inside, RoundTripUs(server.Port(), count), a);
    std::printf("round %d: ping-pong %.1f us, qmcsim %.1f us, in-process %.1f us\n", r + 1, a,
                standalone ? alone.us.back() : 0.0, inside.us.back());
  }
  using benchsupport::Median;
  std::printf("median of %d interleaved rounds of %d requests: ping-pong %.1f us\n", rounds, count, Median(ping));
  if (standalone)
    std::printf("standalone qmcsim:      %.1f us, %.2fx ping-pong (goal <= 1.05)\n", Median(alone.us),
                Median(alone.ratio));
  std::printf("in-process, logging:    %.1f us, %.2fx ping-pong\n", Median(inside.us), Median(inside.ratio));
  server.Stop();
  if (child > 0) {
    ::kill(child, SIGTERM);
    ::waitpid(child, nullptr, 0);
  }
  return 0;
}
