// Cycle upload under load: blocks per second the library stores from a
// controller pushing them as fast as loopback carries them, with 0 and 4
// threads reading values out of the channel meanwhile, next to the anchor
// measured in the same run: a raw loop that receives the same stream, cuts
// it into frames and keeps the latest block behind a plain mutex, with the
// same number of reading threads (readers take cores from any receiver).
// Rounds alternate between ours and the anchor; medians are compared.
// Run it inside a private network namespace:
//   unshare -rn sh -c 'ip link set lo up && bench_link_cycle [seconds-per-round] [rounds]'
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bench_support.h"
#include "bytes.h"
#include "link/conn_table.h"
#include "link_open.h"
#include "loopback.h"
#include "quelvo.h"

using namespace benchsupport;

namespace {

constexpr int kValues = 16;      // float32 elements per block
constexpr int kChannel = 1;
constexpr size_t kBatch = 64 << 10;

// A Modbus TCP frame: MBAP, unit 254, function, packet.
std::vector<uint8_t> TcpFrame(uint8_t function, const std::vector<uint8_t> &packet) {
  const size_t n = packet.size() + 2;
  std::vector<uint8_t> f = {0, 0, 0, 0, uint8_t(n >> 8), uint8_t(n), 254, function};
  testsupport::Append(f, packet);
  return f;
}

void Le16(std::vector<uint8_t> &v, uint16_t x) { v.push_back(uint8_t(x)), v.push_back(uint8_t(x >> 8)); }

// Pushed block `k`: every element holds the value k.
std::vector<uint8_t> PushFrame(uint32_t k) {
  std::vector<uint8_t> p;
  Le16(p, uint16_t(11 + 4 * kValues));
  Le16(p, 399);
  Le16(p, uint16_t(k % 65535 + 1));  // a push's sequence: never 0, never repeated back to back
  for (int i = 0; i < 4; ++i) p.push_back(0);
  p.push_back(kChannel);
  const float v = float(k % 1000000);
  for (int i = 0; i < kValues; ++i) {
    uint8_t b[4];
    std::memcpy(b, &v, 4);
    p.insert(p.end(), b, b + 4);
  }
  return TcpFrame(73, p);
}

// The controller: answers the cycle-upload requests of a link, then pushes
// blocks back to back until the connection ends. A connection that sends
// nothing within 50 ms is the raw anchor's and gets the stream at once.
class Pusher {
 public:
  Pusher() {
    listen_ = testsupport::BindLoopback(SOCK_STREAM, &port_);
    ::listen(listen_, 4);
    thread_ = std::thread([this] { Serve(); });
  }
  ~Pusher() {
    stop_ = true;
    ::shutdown(listen_, SHUT_RDWR);
    thread_.join();
    ::close(listen_);
  }
  uint16_t port() const { return port_; }

 private:
  void Serve() {
    while (!stop_) {
      const int c = ::accept(listen_, nullptr, nullptr);
      if (c < 0) return;
      std::thread([this, c] { Session(c); }).detach();
    }
  }
  static bool WriteAll(int fd, const uint8_t *p, size_t n) {
    while (n) {
      const ssize_t k = ::send(fd, p, n, MSG_NOSIGNAL);
      if (k <= 0) return false;
      p += k, n -= size_t(k);
    }
    return true;
  }
  // Answers requests until one enables cycle upload (or none comes).
  static bool AnswerUntilEnabled(int fd) {
    uint8_t in[4096];
    size_t have = 0;
    for (;;) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, have ? 1000 : 50) <= 0) return have == 0;  // silent: the raw anchor
      const ssize_t n = ::recv(fd, in + have, sizeof in - have, 0);
      if (n <= 0) return false;
      have += size_t(n);
      while (have >= 6 && have >= 6u + ((in[4] << 8) | in[5])) {
        const size_t total = 6u + ((in[4] << 8) | in[5]);
        const uint16_t code = uint16_t(in[10] | in[11] << 8), seq = uint16_t(in[12] | in[13] << 8);
        std::vector<uint8_t> data;
        const bool enable = code == 427 && in[15] == 1;
        if (enable) {  // one item of kValues float32 values
          Le16(data, 1), Le16(data, uint16_t(4 * kValues));
          Le16(data, 0), Le16(data, kValues), data.push_back(0x80), data.push_back(32);
        }
        if (code != 0) {
          std::vector<uint8_t> r;
          Le16(r, uint16_t(10 + data.size())), Le16(r, code), Le16(r, seq);
          for (int i = 0; i < 4; ++i) r.push_back(0);
          r.insert(r.end(), data.begin(), data.end());
          const std::vector<uint8_t> f = TcpFrame(72, r);
          if (!WriteAll(fd, f.data(), f.size())) return false;
        }
        std::memmove(in, in + total, have - total);
        have -= total;
        if (enable) return true;
      }
    }
  }
  void Session(int fd) {
    const int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    if (AnswerUntilEnabled(fd)) {
      std::vector<uint8_t> batch;
      for (uint32_t k = 0; !stop_;) {
        batch.clear();
        while (batch.size() < kBatch) {
          const std::vector<uint8_t> f = PushFrame(k++);
          batch.insert(batch.end(), f.begin(), f.end());
        }
        if (!WriteAll(fd, batch.data(), batch.size())) break;
      }
    }
    ::close(fd);
  }
  int listen_ = -1;
  uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// The anchor: blocks per second a bare receive loop cuts out of the stream
// and keeps, the latest block behind a plain mutex, with `readers` threads
// reading values from it meanwhile (they compete for the same cores as ours).
double RawBlocksPerSecond(uint16_t port, int readers, double seconds) {
  const int fd = testsupport::ConnectLoopback(port);
  std::vector<uint8_t> buf(kBatch * 2);
  size_t have = 0;
  long blocks = 0;
  std::mutex mu;
  float latest[kValues] = {};
  std::atomic<bool> stop{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < readers; ++t) {
    threads.emplace_back([&, t] {
      for (int n = 0; !stop; ++n) {
        std::lock_guard<std::mutex> lock(mu);
        volatile float v = latest[(t * 5 + n) % kValues];
        (void)v;
      }
    });
  }
  const auto t0 = Clock::now();
  while (Seconds(t0) < seconds) {
    const ssize_t n = ::recv(fd, buf.data() + have, buf.size() - have, 0);
    if (n <= 0) break;
    have += size_t(n);
    size_t at = 0;
    while (have - at >= 6) {
      const size_t total = 6u + ((buf[at + 4] << 8) | buf[at + 5]);
      if (have - at < total) break;
      if (buf[at + 7] == 73 && buf[at + 18] == kChannel && total == 19 + 4 * kValues) {
        std::lock_guard<std::mutex> lock(mu);
        std::memcpy(latest, buf.data() + at + 19, sizeof latest);
        ++blocks;
      }
      at += total;
    }
    std::memmove(buf.data(), buf.data() + at, have - at);
    have -= at;
  }
  const double rate = blocks / Seconds(t0);
  stop = true;
  for (auto &t : threads) t.join();
  ::close(fd);
  return rate;
}

struct Ours {
  double rate = 0;
  long reads = 0;
};

// Blocks per second the library stores, with `readers` threads reading
// values meanwhile.
Ours OurBlocksPerSecond(uint16_t port, int readers, double seconds) {
  Ours out;
  const QMC_HANDLE h = testsupport::OpenLink(quelvo::CONN_ETH, "127.0.0.1:" + std::to_string(port), 2000);
  if (!h || QMC_CycleUpEnable(h, kChannel, 0, "A") != 0) {
    std::fprintf(stderr, "cycle upload did not start\n");
    std::exit(1);
  }
  std::atomic<bool> stop{false};
  std::atomic<long> reads{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < readers; ++t) {
    threads.emplace_back([&, t] {
      long n = 0;
      while (!stop) {
        double v = 0;
        n += QMC_CycleUpReadBuff(h, kChannel, "A", (t * 5 + int(n)) % kValues, &v) == 0;
      }
      reads += n;
    });
  }
  const int32_t before = QMC_CycleUpGetRecvTimes(h, kChannel);
  const auto t0 = Clock::now();
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  const int32_t after = QMC_CycleUpGetRecvTimes(h, kChannel);
  out.rate = (after - before) / Seconds(t0);
  stop = true;
  for (auto &t : threads) t.join();
  out.reads = reads.load();
  testsupport::CloseLink(h);
  return out;
}

}  // namespace

int main(int argc, char **argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 0.5;
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 7;
  quelvo::Conn_InitTable();
  Pusher pusher;
  std::vector<double> raw0, raw4, alone, four, ratio0, ratio4, ratio4_bare, reads;
  for (int round = 0; round < rounds; ++round) {
    const double r0 = RawBlocksPerSecond(pusher.port(), 0, seconds);
    const Ours a = OurBlocksPerSecond(pusher.port(), 0, seconds);
    const double r4 = RawBlocksPerSecond(pusher.port(), 4, seconds);
    const Ours f = OurBlocksPerSecond(pusher.port(), 4, seconds);
    raw0.push_back(r0), raw4.push_back(r4), alone.push_back(a.rate), four.push_back(f.rate);
    reads.push_back(f.reads / seconds);
    ratio0.push_back(a.rate / r0), ratio4.push_back(f.rate / r4), ratio4_bare.push_back(f.rate / r0);
    std::printf("round %d: blocks/s raw loop %.0f, quelvo %.0f; with 4 readers raw loop %.0f, quelvo %.0f "
                "(%.0f reads/s)\n",
                round + 1, r0, a.rate, r4, f.rate, f.reads / seconds);
  }
  std::printf("median of %d interleaved rounds, blocks/s:\n", rounds);
  std::printf("  no readers: raw loop %.0f, quelvo %.0f (%.2fx)\n", Median(raw0), Median(alone), Median(ratio0));
  std::printf("  4 readers:  raw loop with a mutex %.0f, quelvo %.0f (%.2fx; goal >= 0.9x); %.2fx the raw loop "
              "without readers; %.0f reads/s\n",
              Median(raw4), Median(four), Median(ratio4), Median(ratio4_bare), Median(reads));
  quelvo::Conn_FreeAll();
  return 0;
}
