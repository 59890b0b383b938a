/*
 * Asks the local manager for one number over a Unix-domain stream socket. The path comes from the
 * environment or a fixed default; a nonblocking socket connects, the peer's user is checked, then
 * four little-endian bytes go out and four come back. Connect, send and receive all wait against
 * one deadline, so timeout_ms bounds the whole exchange. Each failure is traced with the step's
 * name and errno.
 */
#include "link/local_manager.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "base/errors.h"
#include "base/le_bytes.h"
#include "base/mono_clock.h"
#include "base/trace.h"

namespace quelvo {
namespace {

// Closes the descriptor when it leaves scope, so every early return in LocalManager_Ask releases
// the socket.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd &) = delete;
  Fd &operator=(const Fd &) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// The helpers below leave why they failed in errno.
bool WaitFor(int fd, short events, const MonoDeadline &end) {
  pollfd p{fd, events, 0};
  for (;;) {
    // Each retry after EINTR polls only for what remains of the shared deadline.
    const int rc = ::poll(&p, 1, end.PollMs());
    if (rc < 0 && errno == EINTR) continue;
    if (rc == 0) errno = ETIMEDOUT;
    // A poll that returned but without the asked event (an error or hang-up) is reported as a
    // reset.
    if (rc > 0 && !(p.revents & events)) errno = ECONNRESET;
    return rc > 0 && (p.revents & events);
  }
}

bool TrustedPeer(int fd) {
  ucred cred{};
  socklen_t len = sizeof cred;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) < 0) return false;
  // Accepts only a peer running as this process's effective user or as root.
  if (cred.uid == geteuid() || cred.uid == 0) return true;
  errno = EPERM;  // served by another user
  return false;
}

bool Connect(int fd, const std::string &path, const MonoDeadline &end) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // The path needs room for its terminating NUL too, so it must be shorter than sun_path.
  if (path.size() >= sizeof addr.sun_path) {
    errno = ENAMETOOLONG;
    return false;
  }
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  if (::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0) return true;
  // On a nonblocking socket these mean the connect is still under way; writability, then SO_ERROR,
  // gives its outcome.
  if (errno != EINPROGRESS && errno != EAGAIN) return false;
  if (!WaitFor(fd, POLLOUT, end)) return false;
  int err = 0;
  socklen_t len = sizeof err;
  if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) < 0) return false;
  errno = err;
  return err == 0;
}

}  // namespace

std::string LocalManager_Path() {
  // Empty variables are skipped like unset ones; secure_getenv yields null in set-user-ID
  // programs.
  if (const char *p = secure_getenv("QUELVO_KINERT_SOCKET"); p && *p) return p;
  if (const char *run = secure_getenv("XDG_RUNTIME_DIR"); run && *run)
    return std::string(run) + "/quelvo/kinert.sock";
  return "/run/quelvo/kinert.sock";
}

int32_t LocalManager_Ask(int32_t command, int32_t *answer, uint32_t timeout_ms) {
  const MonoDeadline end(timeout_ms);
  const std::string path = LocalManager_Path();
  Fd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (fd.get() < 0) return Trace_Errno(err::kNoLocalWindow, "socket", path.c_str(), errno);
  if (!Connect(fd.get(), path, end)) return Trace_Errno(err::kNoLocalWindow, "connect", path.c_str(), errno);
  if (!TrustedPeer(fd.get())) return Trace_Errno(err::kNoLocalWindow, "SO_PEERCRED", path.c_str(), errno);
  uint8_t request[4] = {};
  PutLe32(request, static_cast<uint32_t>(command));
  size_t sent = 0;
  while (sent < sizeof request) {
    // MSG_NOSIGNAL makes a closed peer fail with EPIPE instead of raising SIGPIPE.
    const ssize_t n = ::send(fd.get(), request + sent, sizeof request - sent, MSG_NOSIGNAL);
    if (n > 0) {
      sent += static_cast<size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN) {
      if (!WaitFor(fd.get(), POLLOUT, end)) return Trace_Errno(err::kNoLocalWindow, "send", path.c_str(), errno);
    } else {
      return Trace_Errno(err::kNoLocalWindow, "send", path.c_str(), errno);
    }
  }
  uint8_t reply[4];
  size_t got = 0;
  while (got < sizeof reply) {
    const ssize_t n = ::recv(fd.get(), reply + got, sizeof reply - got, 0);
    if (n > 0) {
      got += static_cast<size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN) {
      if (!WaitFor(fd.get(), POLLIN, end)) return Trace_Errno(err::kNoLocalWindow, "recv", path.c_str(), errno);
    } else if (n == 0) {
      // The peer closed before four bytes came, so no whole answer exists.
      return Trace_Fail(err::kNoLocalWindow, "recv", path.c_str(), "closed before a whole answer");
    } else {
      return Trace_Errno(err::kNoLocalWindow, "recv", path.c_str(), errno);
    }
  }
  *answer = GetLeI32(reply);
  return 0;
}

}  // namespace quelvo
