#include "pty_server.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "wake_fds.h"

namespace qmcsim {

PtyServer::~PtyServer() { Stop(); }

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
  // Nobody may be reading the slave side: wait a bounded time for room, then
  // drop the rest, as a serial line does when nobody listens.
  while (n > 0) {
    ssize_t k = ::write(master_, p, n);
    if (k > 0) {
      p += k;
      n -= static_cast<size_t>(k);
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
      session_->Feed(buf, static_cast<size_t>(n));
    } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
      break;
    }
  }
}

}  // namespace qmcsim
