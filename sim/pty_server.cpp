#include "pty_server.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "line_rate.h"
#include "wake_fds.h"

namespace qmcsim {
namespace {

using Clock = std::chrono::steady_clock;

}  // namespace

PtyServer::~PtyServer() { Stop(); }

std::chrono::nanoseconds PtyServer::LineTime(size_t n, uint32_t rate) {
  return std::chrono::nanoseconds(static_cast<int64_t>(n) * 10 * 1000000000LL / rate);
}

uint32_t PtyServer::LineRate() const {
  const uint32_t theirs = TtyRate(master_);
  const uint32_t ours = own_rate_.load();
  return ours == 0 || ours == theirs ? theirs : 0;
}

bool PtyServer::SleepUntil(Clock::time_point until) const {
  for (;;) {
    if (stopping_) return false;
    const auto left = until - Clock::now();
    if (left <= Clock::duration::zero()) return true;
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
    const timespec ts{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
    pollfd fd{wake_[0], POLLIN, 0};
    if (::ppoll(&fd, 1, &ts, nullptr) > 0) return false;
  }
}

// Request 226 names the rate the controller goes on at once its answer is out.
void PtyServer::TakeRateSwitch() {
  const uint32_t named = c_.Files().NewBaud();
  if (named == switch_seen_) return;
  switch_seen_ = named;
  own_rate_.store(named);
}

std::string PtyServer::Start() {
  if (master_ >= 0) return "already started";
  auto fail = [&](const std::string &what) {
    std::string err = what + ": " + std::strerror(errno);
    CloseFds({&master_, &slave_keep_, &wake_[0], &wake_[1]});
    return err;
  };
  master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0) return fail("posix_openpt");
  if (::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return fail("unlockpt");
  char name[128];
  if (::ptsname_r(master_, name, sizeof name) != 0) return fail("ptsname");
  slave_path_ = name;
  slave_keep_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slave_keep_ < 0) return fail("open " + slave_path_);
  // Raw from the start: an echo would send our replies back to us as requests.
  termios t{};
  if (::tcgetattr(slave_keep_, &t) != 0) return fail("tcgetattr");
  ::cfmakeraw(&t);
  if (::tcsetattr(slave_keep_, TCSANOW, &t) != 0) return fail("tcsetattr");
  if (::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK) != 0) return fail("fcntl");
  if (::pipe2(wake_, O_CLOEXEC) != 0) return fail("pipe");
  stopping_ = false;
  own_rate_.store(0);
  switch_seen_ = c_.Files().NewBaud();  // a switch before this front end started is not ours
  session_ = c_.OpenSession(
      Framing::kRtu, [this](const uint8_t *p, size_t n) { return WriteAll(p, n); }, [] {});
  session_->SetWake([this] { ticker_.Nudge(); });
  reader_ = std::thread([this] { ReadLoop(); });
  ticker_.Start();
  return "";
}

void PtyServer::Stop() {
  if (master_ < 0) return;
  stopping_ = true;
  WakeLoop(wake_[1]);
  session_->Stop();
  ticker_.Stop();
  reader_.join();
  CloseFds({&master_, &slave_keep_, &wake_[0], &wake_[1]});
}

bool PtyServer::WriteAll(const uint8_t *p, size_t n) {
  const uint32_t rate = LineRate();
  if (rate == 0) {  // not at the slave's rate: it reads nothing of this
    TakeRateSwitch();
    return true;
  }
  const Clock::time_point start = std::max(Clock::now(), tx_free_);
  tx_free_ = start + LineTime(n, rate);
  if (!SleepUntil(tx_free_)) return false;
  // The bytes have had their time on the line. A rate switch they answer
  // holds from here, and they are counted, before the reader can see them:
  // a peer that reads the answer and follows the switch at once is heard,
  // and the count never lags what it has read (what did not go out is
  // taken back).
  TakeRateSwitch();
  bytes_out_ += n;
  size_t unsent = 0;
  const bool ok = WriteNow(p, n, unsent);
  bytes_out_ -= unsent;
  return ok;
}

bool PtyServer::WriteNow(const uint8_t *p, size_t n, size_t &unsent) {
  // Nobody may be reading the slave side: wait a bounded time for room, then
  // drop the rest, as a serial line does when nobody listens.
  unsent = n;
  while (unsent > 0) {
    ssize_t k = ::write(master_, p, unsent);
    if (k > 0) {
      p += k;
      unsent -= static_cast<size_t>(k);
      continue;
    }
    if (k < 0 && errno == EINTR) continue;
    if (k < 0 && errno != EAGAIN) return false;
    pollfd fds[2] = {{master_, POLLOUT, 0}, {wake_[0], POLLIN, 0}};
    int r = ::poll(fds, 2, 2000);
    if (r < 0 && errno == EINTR) continue;
    if (r > 0 && (fds[1].revents & POLLIN)) return false;
    if (r <= 0) return true;
  }
  return true;
}

void PtyServer::ReadLoop() {
  uint8_t buf[4096];
  while (!stopping_) {
    pollfd fds[2] = {{master_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    int r = ::poll(fds, 2, -1);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0 || (fds[1].revents & POLLIN)) break;
    ssize_t n = ::read(master_, buf, sizeof buf);
    if (n > 0) {
      const uint32_t rate = LineRate();
      if (rate == 0) continue;  // framing errors on our side: nothing readable
      // The bytes are in once the line has carried them.
      rx_free_ = std::max(Clock::now(), rx_free_) + LineTime(static_cast<size_t>(n), rate);
      if (!SleepUntil(rx_free_)) break;
      bytes_in_ += static_cast<uint64_t>(n);
      session_->Feed(buf, static_cast<size_t>(n));
    } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
      break;
    }
  }
}

}  // namespace qmcsim
