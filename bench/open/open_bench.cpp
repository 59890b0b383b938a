// Open-to-ready time of an Ethernet link and the serial round trip through a
// pseudo-terminal, each printed with its ratio to an anchor measured in the
// same run, and what starting the link's threads costs of an open. Rounds
// alternate between ours and the anchors; medians are compared (the machines
// are shared and noisy).
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/eventfd.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "bench_support.h"
#include "controller.h"
#include "session.h"
#include "tcp_server.h"
#include "quelvo.h"
#include "threads.h"

namespace {

using namespace benchsupport;

// A pty whose master side runs `serve` on every chunk it reads.
class Pty {
 public:
  // The pump thread runs on a copy of `serve`, so anything `serve` captures by reference must
  // outlive the Pty.
  template <typename Serve>
  explicit Pty(Serve serve) {
    // grantpt and unlockpt make the slave side openable; ptsname_r then gives its path, which
    // callers open again by name.
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    grantpt(master_);
    unlockpt(master_);
    char name[128] = {};
    ptsname_r(master_, name, sizeof name);
    path_ = name;
    // Holds one slave descriptor for the Pty's whole life, so the master always has a slave open
    // while callers open and close the path themselves.
    keep_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    // The eventfd is the stop signal: the destructor writes to it, poll wakes, and the loop ends.
    wake_ = eventfd(0, EFD_CLOEXEC);
    pump_ = std::thread([this, serve] {
      pollfd p[2] = {{master_, POLLIN, 0}, {wake_, POLLIN, 0}};
      uint8_t buf[4096];
      // poll blocks with no time-out; the loop ends on a poll error or once the eventfd is
      // readable, even if master data is pending too. Empty or failed reads are skipped.
      while (::poll(p, 2, -1) >= 0 && !p[1].revents) {
        const ssize_t n = ::read(master_, buf, sizeof buf);
        // `serve` gets the master descriptor so it can write its reply back toward the slave side.
        if (n > 0) serve(master_, buf, static_cast<size_t>(n));
      }
    });
  }
  ~Pty() {
    // Wakes the pump and joins it before any descriptor is closed, so the pump never polls a
    // closed descriptor; the write's result is deliberately discarded.
    const uint64_t one = 1;
    (void)!::write(wake_, &one, sizeof one);
    pump_.join();
    ::close(master_);
    ::close(keep_);
    ::close(wake_);
  }
  const std::string &path() const { return path_; }

 private:
  int master_ = -1, keep_ = -1, wake_ = -1;
  std::string path_;
  std::thread pump_;
};

// Loops over partial writes; it stops without a report on an error or a zero-length write, so
// fewer bytes than asked may go out.
void WriteAll(int fd, const uint8_t *b, size_t n) {
  while (n > 0) {
    const ssize_t k = ::write(fd, b, n);
    if (k <= 0) return;
    b += k;
    n -= static_cast<size_t>(k);
  }
}

// Raw pty ping-pong: 10 bytes out, 15 back, in raw mode: the floor for one
// serial request on this machine.
double PtyAnchorUs(int rounds) {
  Pty pty([](int fd, const uint8_t *, size_t n) {
    // Counts request bytes across chunks, and each full 10 bytes earns one 15-byte reply: chunks
    // of 4 and 7 give one reply and keep 1. Being static, the count carries over between calls.
    static size_t have = 0;
    have += n;
    while (have >= 10) {
      const uint8_t reply[15] = {};
      WriteAll(fd, reply, sizeof reply);
      have -= 10;
    }
  });
  // Raw mode turns off echo, line buffering and CR/NL translation, so the 10 bytes reach the
  // master unaltered and in one go.
  const int fd = ::open(pty.path().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  termios t{};
  tcgetattr(fd, &t);
  cfmakeraw(&t);
  tcsetattr(fd, TCSANOW, &t);
  std::vector<double> us;
  uint8_t q[10] = {}, r[15];
  for (int i = 0; i < rounds; ++i) {
    const auto t0 = Clock::now();
    WriteAll(fd, q, sizeof q);
    size_t got = 0;
    // The reply may arrive in pieces, so reads go on until all 15 bytes are in; a failed read ends
    // the round early, yet its time is still recorded.
    while (got < sizeof r) {
      const ssize_t k = ::read(fd, r + got, sizeof r - got);
      if (k <= 0) break;
      got += static_cast<size_t>(k);
    }
    us.push_back(Micros(Clock::now() - t0));
  }
  ::close(fd);
  return Median(us);
}

double OpenToReadyUs(int rounds) {
  qmcsim::Controller c;
  qmcsim::TcpServer server(c);
  if (!server.Start("127.0.0.1", 0).empty()) return 0;
  const std::string text = "127.0.0.1:" + std::to_string(server.Port());
  std::vector<double> us;
  // Only the open is timed, not the close. Any failed open, or a server that will not start, makes
  // the whole result 0.
  for (int i = 0; i < rounds; ++i) {
    QMC_HANDLE h = nullptr;
    const auto t0 = Clock::now();
    if (QMC_OpenEth(text.c_str(), &h) != 0) return 0;
    us.push_back(Micros(Clock::now() - t0));
    QMC_Close(h);
  }
  return Median(us);
}

double SerialRoundTripUs(int rounds) {
  qmcsim::Controller c;
  std::shared_ptr<qmcsim::Session> session;
  int master = -1;
  // Records the master descriptor from the first chunk and feeds every chunk to the simulator
  // session, whose write callback sends the replies back through that descriptor.
  Pty pty([&](int fd, const uint8_t *b, size_t n) {
    master = fd;
    session->Feed(b, n);
  });
  session = c.OpenSession(
      qmcsim::Framing::kRtu,
      [&](const uint8_t *b, size_t n) {
        WriteAll(master, b, n);
        return true;
      },
      [] {});
  // Points COM port 42 at this pty's slave, so QMC_OpenCom(42) below reaches the simulator.
  setenv("QUELVO_COM42", pty.path().c_str(), 1);
  QMC_SetComDefaultBaud(115200, 8, 0, 0);
  QMC_HANDLE h = nullptr;
  if (QMC_OpenCom(42, &h) != 0) return 0;
  std::vector<double> us;
  for (int i = 0; i < rounds; ++i) {
    uint8_t state = 0;
    const auto t0 = Clock::now();
    // One state request per round; the first failing request ends the loop, leaving fewer samples
    // for the median.
    if (QMC_GetState(h, &state) != 0) break;
    us.push_back(Micros(Clock::now() - t0));
  }
  QMC_Close(h);
  session->Stop();
  return Median(us);
}

using testsupport::ThreadCount;

// Threads an open Ethernet link keeps running.
int ThreadsPerEthernetLink() {
  qmcsim::Controller c;
  qmcsim::TcpServer server(c);
  if (!server.Start("127.0.0.1", 0).empty()) return -1;
  const std::string text = "127.0.0.1:" + std::to_string(server.Port());
  QMC_HANDLE h = nullptr;
  const int before = ThreadCount();
  if (QMC_OpenEth(text.c_str(), &h) != 0) return -1;
  // Counts only threads that are still running right after the open returns.
  const int threads = ThreadCount() - before - 1;  // the simulator's session thread came with it
  QMC_Close(h);
  return threads;
}

// Microseconds an open spends starting one thread (the thread's own run and
// its join are not the open's).
double ThreadStartUs(int rounds) {
  std::vector<double> us;
  for (int i = 0; i < rounds; ++i) {
    // Times construction alone; the join happens outside the timed span.
    const auto t0 = Clock::now();
    std::thread t([] {});
    us.push_back(Micros(Clock::now() - t0));
    t.join();
  }
  return Median(us);
}

}  // namespace

int main(int argc, char **argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 5;
  const int threads = ThreadsPerEthernetLink();
  std::vector<double> tcp, open, open_ratio, pty, serial, serial_ratio, start;
  for (int round = 0; round < rounds; ++round) {
    // Every round runs each measurement once, so ours and the anchors share the machine's state at
    // that moment.
    const double t = PingPongUs(4000);
    const double o = OpenToReadyUs(60);
    const double p = PtyAnchorUs(1000);
    const double s = SerialRoundTripUs(1000);
    const double th = ThreadStartUs(200);
    // An open is weighed against four TCP ping-pongs: an open of 200 us against a 25 us ping-pong
    // gives 200 / 100 = 2.00. The ratio is only kept when the anchor gave a positive time.
    if (t > 0) tcp.push_back(t), open_ratio.push_back(o / (4 * t));
    open.push_back(o), pty.push_back(p), serial.push_back(s), serial_ratio.push_back(s / p), start.push_back(th);
    std::printf("round %d: open %.1f us, ping-pong %.1f us, serial %.1f us, pty %.1f us, thread start %.1f us\n",
                round + 1, o, t, s, p, th);
  }
  std::printf("median of %d interleaved rounds:\n", rounds);
  std::printf("Ethernet open to ready: %.1f us\n", Median(open));
  if (!tcp.empty())
    std::printf("  anchor tcp ping-pong %.1f us; open / (4 x ping-pong) = %.2f\n", Median(tcp), Median(open_ratio));
  else
    std::printf("  tcp anchor not run: no ratio\n");
  // Estimated thread cost is the thread count times the median start time, e.g. 3 threads at 20 us
  // each give 60 us.
  std::printf("  threads per Ethernet link %d; starting them costs %.1f us of the open (%.1f us per thread)\n",
              threads, threads * Median(start), Median(start));
  std::printf("Serial request through a pty: %.1f us\n", Median(serial));
  std::printf("  anchor raw pty ping-pong %.1f us; ratio %.2f\n", Median(pty), Median(serial_ratio));
  // Exit status 0 needs positive medians for both the open and the serial request; a failed run
  // returns 0 from its helper and so yields 1.
  return !open.empty() && Median(open) > 0 && Median(serial) > 0 ? 0 : 1;
}
