// Round trip of one state request against the simulator over loopback TCP,
// next to the raw TCP ping-pong anchor measured in the same run: the
// simulator's own share of every library round trip measured against it.
// Run inside a private network namespace:  unshare -rn sh -c 'ip link set lo up && ./sim_roundtrip'
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "bench_support.h"
#include "controller.h"
#include "loopback.h"
#include "tcp_server.h"

namespace {

double SimRoundTripUs(int count) {
  qmcsim::Controller ctl;
  qmcsim::TcpServer server(ctl);
  if (!server.Start("127.0.0.1", 0).empty()) return -1;
  const int fd = testsupport::ConnectLoopback(server.Port()), one = 1;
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

}  // namespace

// Best of several alternating runs: the machine is shared, the minimum is the figure.
int main(int argc, char **argv) {
  int count = argc > 1 ? std::atoi(argv[1]) : 20000;
  int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
  double sim = 1e9, raw = 1e9;
  for (int r = 0; r < rounds; ++r) {
    double s = SimRoundTripUs(count);
    if (s > 0 && s < sim) sim = s;
#ifdef ANCHOR_PINGPONG
    double a = benchsupport::PingPongUs(count);
    if (a > 0 && a < raw) raw = a;
#endif
  }
  std::printf("simulator state request round trip: %.1f us (best of %d x %d)\n", sim, rounds, count);
#ifdef ANCHOR_PINGPONG
  std::printf("raw tcp loopback ping-pong anchor:  %.1f us\n", raw);
  std::printf("simulator / ping-pong: %.2fx\n", sim / raw);
#endif
  return sim < 1e9 ? 0 : 1;
}
