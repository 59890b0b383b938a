// Round trip of one state request on one Ethernet handle against the
// simulated controller on loopback, next to the anchors measured in the same
// run: the raw TCP ping-pong (the floor) and libmodbus. Also requests per
// second with 8 threads on 8 handles. Run it inside a private network
// namespace: unshare -rn sh -c 'ip link set lo up && bench_link_roundtrip'.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "controller.h"
#include "core/req_core.h"
#include "link/conn_table.h"
#include "link/link_errors.h"
#include "tcp_server.h"

using namespace quelvo;
using Clock = std::chrono::steady_clock;

namespace {

uint16_t FreePort() {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(s, reinterpret_cast<sockaddr *>(&a), sizeof a);
  socklen_t len = sizeof a;
  getsockname(s, reinterpret_cast<sockaddr *>(&a), &len);
  ::close(s);
  return ntohs(a.sin_port);
}

// Runs an anchor program and reads its microseconds per request.
double Anchor(const char *program, const char *marker, int count) {
  const std::string cmd = std::string(program) + " " + std::to_string(FreePort()) + " " + std::to_string(count);
  FILE *p = popen(cmd.c_str(), "r");
  if (!p) return 0;
  char line[512];
  double us = 0;
  while (fgets(line, sizeof line, p)) {
    std::fputs(line, stdout);
    const std::string s(line);
    const size_t at = s.rfind(marker);
    if (at != std::string::npos) {
      size_t start = s.rfind(' ', at - 2);
      us = std::atof(s.c_str() + (start == std::string::npos ? 0 : start + 1));
    }
  }
  pclose(p);
  return us;
}

ConnHandle Open(uint16_t port) {
  quelvo::ConnRecord *rec = Conn_Alloc();
  const std::string address = "127.0.0.1:" + std::to_string(port);
  if (!rec || Conn_Open(CONN_ETH, address.c_str(), rec) != kOk) {
    std::fprintf(stderr, "open failed\n");
    std::exit(1);
  }
  return Conn_HandleOf(rec);
}

// Microseconds per state request on one handle (best of a few rounds).
double RoundTrip(ConnHandle h, int count) {
  double best = 1e9;
  for (int round = 0; round < 3; ++round) {
    const auto t0 = Clock::now();
    for (int i = 0; i < count; ++i) {
      uint8_t state;
      if (Req_GetByte(h, REQ_STATE, &state) != kOk) {
        std::fprintf(stderr, "request failed\n");
        std::exit(1);
      }
    }
    best = std::min(best, std::chrono::duration<double, std::micro>(Clock::now() - t0).count() / count);
  }
  return best;
}

double RequestsPerSecond(const std::vector<ConnHandle> &handles, double seconds) {
  std::atomic<bool> go{false}, stop{false};
  std::atomic<long> done{0};
  std::vector<std::thread> threads;
  for (ConnHandle h : handles) {
    threads.emplace_back([&, h] {
      while (!go) std::this_thread::yield();
      long n = 0;
      while (!stop) {
        uint8_t state;
        if (Req_GetByte(h, REQ_STATE, &state) == kOk) ++n;
      }
      done += n;
    });
  }
  const auto t0 = Clock::now();
  go = true;
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  stop = true;
  for (auto &t : threads) t.join();
  return done.load() / std::chrono::duration<double>(Clock::now() - t0).count();
}

// A bare peer on a thread of its own: answers every state request at once
// with a canned reply. The gap between it and the simulator is the
// simulator's own cost, not the library's.
class BarePeer {
 public:
  BarePeer() {
    listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listen_, reinterpret_cast<sockaddr *>(&a), sizeof a);
    ::listen(listen_, 1);
    socklen_t len = sizeof a;
    getsockname(listen_, reinterpret_cast<sockaddr *>(&a), &len);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  ~BarePeer() {
    ::shutdown(listen_, SHUT_RDWR);
    if (conn_ >= 0) ::shutdown(conn_, SHUT_RDWR);
    thread_.join();
    ::close(listen_);
  }
  uint16_t port() const { return port_; }

 private:
  void Serve() {
    conn_ = ::accept(listen_, nullptr, nullptr);
    if (conn_ < 0) return;
    const int on = 1;
    setsockopt(conn_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    uint8_t in[4096];
    uint8_t reply[20] = {0, 0, 0, 0, 0, 14, 254, 72, 12, 0, 1, 0, 0, 0, 0, 0, 0, 0, 3, 0};
    size_t have = 0;
    for (;;) {
      const ssize_t n = ::recv(conn_, in + have, sizeof in - have, 0);
      if (n <= 0) break;
      have += static_cast<size_t>(n);
      while (have >= 6 && have >= 6u + ((in[4] << 8) | in[5])) {
        const size_t total = 6u + ((in[4] << 8) | in[5]);
        if (in[7] == 72 && in[10] == 1) {
          reply[12] = in[12];
          reply[13] = in[13];
          ::send(conn_, reply, sizeof reply, MSG_NOSIGNAL);
        }
        std::copy(in + total, in + have, in);
        have -= total;
      }
    }
    ::close(conn_);
  }
  int listen_ = -1;
  std::atomic<int> conn_{-1};
  uint16_t port_ = 0;
  std::thread thread_;
};

}  // namespace

int main(int argc, char **argv) {
  const int count = argc > 1 ? std::atoi(argv[1]) : 20000;
  qmcsim::Controller sim;
  qmcsim::TcpServer server(sim);
  if (!server.Start("127.0.0.1", 0).empty()) {
    std::fprintf(stderr, "simulator did not start\n");
    return 1;
  }
  Conn_InitTable();
  ConnHandle one = Open(server.Port());
  RoundTrip(one, 2000);  // warm up
  const double ours = RoundTrip(one, count);
  std::printf("quelvo state request round trip: %.1f us/req\n", ours);
  double bare;
  {
    BarePeer peer;
    ConnHandle b = Open(peer.port());
    RoundTrip(b, 2000);
    bare = RoundTrip(b, count);
    ConnRef r = Conn_UseOpen(b);
    Conn_Close(r.get());
  }
  std::printf("quelvo against a bare peer thread: %.1f us/req\n", bare);
  const double ping = Anchor(ANCHOR_PINGPONG, " us/round trip", count);
  const double modbus = Anchor(ANCHOR_MODBUS, " us/req", count);

  std::vector<ConnHandle> eight(8);
  eight[0] = one;
  for (int i = 1; i < 8; ++i) eight[i] = Open(server.Port());
  const double single = RequestsPerSecond({one}, 1.0);
  const double many = RequestsPerSecond(eight, 1.0);
  std::printf("requests/s: 1 handle %.0f, 8 threads on 8 handles %.0f\n", single, many);

  std::printf("ratio to libmodbus: %.2fx (goal <= 1.0)\n", modbus > 0 ? ours / modbus : 0.0);
  std::printf("ratio to tcp ping-pong: %.2fx (goal <= 1.3)\n", ping > 0 ? ours / ping : 0.0);
  std::printf("8 handles vs 1: %.2fx (goal >= 6)\n", many / single);
  std::printf("bare peer: ratio to libmodbus %.2fx, to tcp ping-pong %.2fx\n", modbus > 0 ? bare / modbus : 0.0,
              ping > 0 ? bare / ping : 0.0);
  Conn_FreeAll();
  server.Stop();
  return 0;
}
