// Round trip of one state request on one Ethernet handle against the
// simulated controller on loopback, next to the anchors measured in the same
// run: the raw TCP ping-pong (the floor) and libmodbus. Also requests per
// second with 8 threads on 8 handles, each handle to a controller of its own
// (one controller serialises its connections), against one handle; and 2, 4
// and 8 threads sharing one handle, against the same threads sharing one
// socket behind a plain mutex. Shared machines are noisy: every figure is
// taken in several rounds that alternate between ours and the anchors, and
// the medians are compared.
// Run it inside a private network namespace:
//   unshare -rn sh -c 'ip link set lo up && bench_link_roundtrip [count] [rounds]'.
// On an idle machine a round trip is dominated by how fast a sleeping core
// wakes; pinning everything to one core (taskset -c N) compares the work
// each side does per request instead.
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/errors.h"
#include "bench_support.h"
#include "controller.h"
#include "core/req_core.h"
#include "link/conn_table.h"
#include "link_open.h"
#include "loopback.h"
#include "tcp_server.h"
#include "exports/export_prologue.h"

using namespace quelvo;
using namespace benchsupport;

namespace {

// Round trips per second of n ping-pong anchors at once: how far this
// machine's loopback scales with parallel pairs at all.
double ParallelPingPongs(int n, int count) {
  std::vector<FILE *> running;
  for (int i = 0; i < n; ++i) running.push_back(StartAnchor(ANCHOR_PINGPONG, count));
  double rate = 0;
  for (FILE *p : running) {
    const double us = AnchorResult(p, kPingPongMarker);
    if (us > 0) rate += 1e6 / us;
  }
  return rate;
}

ConnHandle Open(uint16_t port) {
  const ConnHandle h = testsupport::OpenLink(CONN_ETH, "127.0.0.1:" + std::to_string(port));
  if (!h) {
    std::fprintf(stderr, "open failed\n");
    std::exit(1);
  }
  return h;
}

// Microseconds per state request on one handle.
double RoundTrip(ConnHandle h, int count) {
  const auto t0 = Clock::now();
  for (int i = 0; i < count; ++i) {
    uint8_t state;
    if (quelvo::OnOpenLink(h, [&](quelvo::ConnRecord &rec_) { return Req_GetByte(rec_, kReqState, &state); }) != err::kOk) {
      std::fprintf(stderr, "request failed\n");
      std::exit(1);
    }
  }
  return Micros(Clock::now() - t0) / count;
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
        if (quelvo::OnOpenLink(h, [&](quelvo::ConnRecord &rec_) { return Req_GetByte(rec_, kReqState, &state); }) == err::kOk) ++n;
      }
      done += n;
    });
  }
  const auto t0 = Clock::now();
  go = true;
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  stop = true;
  for (auto &t : threads) t.join();
  return done.load() / Seconds(t0);
}

// A bare peer on a thread of its own: answers every state request at once
// with a canned reply. The gap between it and the simulator is the
// simulator's own cost, not the library's.
class BarePeer {
 public:
  BarePeer() {
    listen_ = testsupport::BindLoopback(SOCK_STREAM, &port_);
    ::listen(listen_, 1);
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

// The anchor for threads sharing one handle: one TCP socket to a bare peer,
// shared behind a plain mutex held across each request and its reply.
class MutexSocket {
 public:
  explicit MutexSocket(uint16_t port) : fd_(testsupport::ConnectLoopback(port)) {
    const int on = 1;
    setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  }
  ~MutexSocket() { ::close(fd_); }
  double RequestsPerSecond(int threads, double seconds) {
    std::atomic<bool> go{false}, stop{false};
    std::atomic<long> done{0};
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) {
      pool.emplace_back([&] {
        while (!go) std::this_thread::yield();
        long n = 0;
        while (!stop) n += Request();
        done += n;
      });
    }
    const auto t0 = Clock::now();
    go = true;
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    stop = true;
    for (auto &t : pool) t.join();
    return done.load() / Seconds(t0);
  }

 private:
  bool Request() {
    std::lock_guard<std::mutex> lock(mu_);
    uint8_t req[14] = {0, 0, 0, 0, 0, 8, 254, 72, 6, 0, 1, 0, uint8_t(seq_), uint8_t(seq_ >> 8)};
    ++seq_;
    if (::send(fd_, req, sizeof req, MSG_NOSIGNAL) != ssize_t(sizeof req)) return false;
    uint8_t reply[20];
    size_t got = 0;
    while (got < sizeof reply) {
      const ssize_t n = ::recv(fd_, reply + got, sizeof reply - got, 0);
      if (n <= 0) return false;
      got += size_t(n);
    }
    return true;
  }
  int fd_;
  std::mutex mu_;
  uint16_t seq_ = 0;
};

// One simulated controller with its TCP front end.
struct Sim {
  qmcsim::Controller controller;
  qmcsim::TcpServer server{controller};
  Sim() {
    if (!server.Start("127.0.0.1", 0).empty()) {
      std::fprintf(stderr, "simulator did not start\n");
      std::exit(1);
    }
  }
};

}  // namespace

int main(int argc, char **argv) {
  const int count = argc > 1 ? std::atoi(argv[1]) : 20000;
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
  Conn_InitTable();
  std::vector<std::unique_ptr<Sim>> sims;
  for (int i = 0; i < 8; ++i) sims.push_back(std::make_unique<Sim>());
  std::vector<ConnHandle> eight;
  for (auto &sim : sims) eight.push_back(Open(sim->server.Port()));
  ConnHandle one = eight[0];
  BarePeer peer;
  ConnHandle bare_handle = Open(peer.port());
  BarePeer shared_peer, mutex_peer;
  ConnHandle shared = Open(shared_peer.port());
  MutexSocket mutex_socket(mutex_peer.port());
  RoundTrip(one, 2000);  // warm up
  RoundTrip(bare_handle, 2000);

  const int kThreads[] = {2, 4, 8};
  std::vector<double> ours, bare, ping, modbus, single, many, ping_many, ratio_ping, ratio_bare_ping, ratio_modbus;
  std::vector<double> shared_rate[3], mutex_rate[3], shared_ratio[3];
  for (int round = 0; round < rounds; ++round) {
    const double o = RoundTrip(one, count);
    const double p = PingPongUs(count);
    const double b = RoundTrip(bare_handle, count);
    const double m = RunAnchor(ANCHOR_MODBUS, kModbusMarker, count);
    ours.push_back(o), bare.push_back(b);
    if (p > 0) ping.push_back(p), ratio_ping.push_back(o / p), ratio_bare_ping.push_back(b / p);
    if (m > 0) modbus.push_back(m), ratio_modbus.push_back(o / m);
    single.push_back(RequestsPerSecond({one}, 0.5));
    many.push_back(RequestsPerSecond(eight, 0.5));
    ping_many.push_back(ParallelPingPongs(8, 5 * count));
    for (int i = 0; i < 3; ++i) {
      const double mine = RequestsPerSecond(std::vector<ConnHandle>(size_t(kThreads[i]), shared), 0.6);
      const double anchor = mutex_socket.RequestsPerSecond(kThreads[i], 0.6);
      shared_rate[i].push_back(mine), mutex_rate[i].push_back(anchor), shared_ratio[i].push_back(mine / anchor);
    }
    std::printf("round %d: quelvo %.1f us, bare peer %.1f us, ping-pong %.1f us; shared handle vs mutex-shared socket "
                "%.2fx (2), %.2fx (4), %.2fx (8)\n",
                round + 1, o, b, p, shared_ratio[0].back(), shared_ratio[1].back(), shared_ratio[2].back());
  }
  testsupport::CloseLink(bare_handle);
  testsupport::CloseLink(shared);

  std::printf("median of %d interleaved rounds: quelvo %.1f us/req (simulator), bare peer %.1f, tcp ping-pong %.1f, "
              "libmodbus %.1f\n",
              rounds, Median(ours), Median(bare), Median(ping), Median(modbus));
  std::printf("round trip on a bare peer vs tcp ping-pong: %.2fx (goal <= 1.05); through the simulator %.2fx\n",
              Median(ratio_bare_ping), Median(ratio_ping));
  std::printf("ratio to libmodbus: %.2fx (goal <= 1.0)\n", Median(ratio_modbus));
  std::printf("requests/s: 1 handle %.0f, 8 threads on 8 handles %.0f\n", Median(single), Median(many));
  std::printf("8 handles vs 1: %.2fx (goal >= 6); 8 ping-pongs at once vs 1: %.2fx (this machine's limit)\n",
              Median(many) / Median(single), Median(ping_many) * Median(ping) / 1e6);
  for (int i = 0; i < 3; ++i)
    std::printf("%d threads on one handle: %.0f requests/s, mutex-shared socket %.0f: %.2fx (goal >= 0.9)\n",
                kThreads[i], Median(shared_rate[i]), Median(mutex_rate[i]), Median(shared_ratio[i]));
  Conn_FreeAll();
  return 0;
}
