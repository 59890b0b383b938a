/*
 * Runs the manager socket on its own thread. Start binds and listens, then Loop waits on the
 * listening socket and a wake pipe, accepts one client, checks its peer credentials and serves it
 * to the end before accepting the next. Serve reads four-byte commands, records each under mu_,
 * and sets or reports state_. Stop writes to the pipe, which ends both waits, then joins the
 * thread and closes the descriptors.
 */
#include "local_manager.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "wake_fds.h"

namespace qmcsim {

bool LocalManager_OwnUserOrRoot(uid_t peer) { return peer == ::geteuid() || peer == 0; }

LocalManager::~LocalManager() { Stop(); }

std::string LocalManager::Start(const std::string &path) {
  if (thread_.joinable()) return "already started";
  sockaddr_un sa{};
  sa.sun_family = AF_UNIX;
  if (path.empty() || path.size() >= sizeof sa.sun_path) return "socket path empty or too long: " + path;
  // The length check above leaves room for the terminating NUL copied here.
  std::memcpy(sa.sun_path, path.c_str(), path.size() + 1);
  ::unlink(path.c_str());
  listen_fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  std::string err;
  // The mode given to the socket before bind is the one its file is made
  // with (less the umask): nobody else can connect even for a moment. The
  // chmod after bind makes sure of it where the first is not honoured.
  if (listen_fd_ >= 0) ::fchmod(listen_fd_, 0600);
  // The steps stop at the first one that fails, so errno describes that step.
  if (listen_fd_ < 0 || ::bind(listen_fd_, reinterpret_cast<sockaddr *>(&sa), sizeof sa) != 0 ||
      ::chmod(path.c_str(), 0600) != 0 || ::listen(listen_fd_, 8) != 0 || ::pipe2(wake_, O_CLOEXEC) != 0)
    err = path + ": " + std::strerror(errno);
  if (!err.empty()) {
    CloseFds({&listen_fd_, &wake_[0], &wake_[1]});
    return err;
  }
  path_ = path;
  thread_ = std::thread([this] { Loop(); });
  return "";
}

void LocalManager::Stop() {
  if (!thread_.joinable()) return;
  WakeLoop(wake_[1]);
  thread_.join();
  CloseFds({&listen_fd_, &wake_[0], &wake_[1]});
  ::unlink(path_.c_str());
}

std::vector<int32_t> LocalManager::Commands() const {
  std::lock_guard<std::mutex> lock(mu_);
  return commands_;
}

// One client at a time: the manager answers in turn, like a window's message queue.
void LocalManager::Loop() {
  for (;;) {
    pollfd p[2] = {{wake_[0], POLLIN, 0}, {listen_fd_, POLLIN, 0}};
    int r = ::poll(p, 2, -1);
    if (r < 0 && errno == EINTR) continue;
    // A readable wake pipe, or a failing poll, ends the thread.
    if (r < 0 || (p[0].revents & POLLIN)) return;
    int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    // A client that fails the check is closed without a byte read.
    if (Trusted(fd)) Serve(fd);
    ::close(fd);
  }
}

bool LocalManager::Trusted(int fd) const {
  ucred cred{};
  socklen_t len = sizeof cred;
  // The credentials are used only when the length comes back whole.
  return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && len == sizeof cred && trusted_(cred.uid);
}

void LocalManager::Serve(int fd) {
  uint8_t buf[4];
  size_t have = 0;
  for (;;) {
    pollfd p[2] = {{wake_[0], POLLIN, 0}, {fd, POLLIN, 0}};
    int r = ::poll(p, 2, -1);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0 || (p[0].revents & POLLIN)) return;
    ssize_t n = ::recv(fd, buf + have, sizeof buf - have, 0);
    if (n <= 0) return;
    have += static_cast<size_t>(n);
    // Partial reads add up until four bytes make one command.
    if (have < sizeof buf) continue;
    have = 0;
    int32_t cmd = static_cast<int32_t>(static_cast<uint32_t>(buf[0]) | (static_cast<uint32_t>(buf[1]) << 8) |
                                       (static_cast<uint32_t>(buf[2]) << 16) | (static_cast<uint32_t>(buf[3]) << 24));
    int32_t answer;
    {
      std::lock_guard<std::mutex> lock(mu_);
      commands_.push_back(cmd);
      // For example, command 7 sets state 7 and is answered with 0; a later command 0 is answered
      // with 7.
      if (cmd == 0) {
        answer = state_;
      } else {
        state_ = cmd;
        answer = 0;
      }
    }
    // While silent, the command is still recorded and still changes the state.
    if (silent_) continue;
    uint8_t out[4];
    for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(static_cast<uint32_t>(answer) >> (8 * i));
    // MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE, and a short send drops the client.
    if (::send(fd, out, sizeof out, MSG_NOSIGNAL) != sizeof out) return;
  }
}

}  // namespace qmcsim
