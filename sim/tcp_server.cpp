/*
 * Serves the controller over TCP. Start binds a listener and starts an accept thread, which gives
 * each accepted socket a Conn with its own controller Session and receiving thread. The ticker
 * takes its sessions from LiveSessions and is nudged by each session's wake callback. A pipe
 * written once by Stop wakes the accept poll, while connection threads end when their socket is
 * shut down and then mark themselves done, so Reap can join and free them. mu_ guards conns_ and
 * each descriptor, keeping shutdowns away from closed descriptors.
 */
#include "tcp_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstring>
#include <vector>

#include "wake_fds.h"

namespace qmcsim {
namespace {

bool SendAll(int fd, const uint8_t *p, size_t n) {
  while (n > 0) {
    // MSG_NOSIGNAL keeps a peer that has closed from raising SIGPIPE, so the failure comes back as
    // false instead.
    ssize_t k = ::send(fd, p, n, MSG_NOSIGNAL);
    if (k < 0 && errno == EINTR) continue;
    // Partial sends loop until every byte is out. A zero-byte send, or any error other than an
    // interrupt, ends the attempt.
    if (k <= 0) return false;
    p += k;
    n -= static_cast<size_t>(k);
  }
  return true;
}

}  // namespace

TcpServer::~TcpServer() { Stop(); }

std::string TcpServer::Start(const std::string &address, uint16_t port) {
  if (started_) return "already started";
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(port);
  if (inet_pton(AF_INET, address.c_str(), &sa.sin_addr) != 1) return "not an IPv4 address: " + address;
  if (pipe2(wake_, O_CLOEXEC) != 0) return std::string("pipe: ") + std::strerror(errno);
  listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int one = 1;
  std::string err;
  if (listen_fd_ < 0) {
    err = std::string("socket: ") + std::strerror(errno);
  } else {
    // SO_REUSEADDR lets a restarted server bind the port while old connections sit in TIME_WAIT.
    setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (::bind(listen_fd_, reinterpret_cast<sockaddr *>(&sa), sizeof sa) != 0)
      err = "bind " + address + ":" + std::to_string(port) + ": " + std::strerror(errno);
    else if (::listen(listen_fd_, 64) != 0)
      err = std::string("listen: ") + std::strerror(errno);
  }
  socklen_t len = sizeof sa;
  // Reading back the bound address makes port 0 report the port the system chose.
  if (err.empty() && getsockname(listen_fd_, reinterpret_cast<sockaddr *>(&sa), &len) != 0)
    err = std::string("getsockname: ") + std::strerror(errno);
  if (!err.empty()) {
    CloseFds({&listen_fd_, &wake_[0], &wake_[1]});
    return err;
  }
  port_ = ntohs(sa.sin_port);
  started_ = true;
  // stopping_ is cleared before the thread starts, so a restarted server's loops do not exit at
  // once.
  stopping_ = false;
  accept_thread_ = std::thread([this] { AcceptLoop(); });
  ticker_.Start();
  return "";
}

void TcpServer::Stop() {
  if (!started_) return;
  stopping_ = true;
  // The pipe wakes the accept poll. The shutdowns happen under mu_ so that no ConnLoop can close
  // and reuse a descriptor meanwhile.
  WakeLoop(wake_[1]);
  {
    std::lock_guard<std::mutex> lock(mu_);
    for (auto &c : conns_) {
      if (c->fd >= 0) ::shutdown(c->fd, SHUT_RDWR);  // unblocks a send first
      c->session->Stop();                             // then ends fault delays
    }
  }
  // The accept thread is joined before Reap(true), so no connection can be added while all of them
  // are being joined.
  ticker_.Stop();
  accept_thread_.join();
  Reap(true);
  CloseFds({&listen_fd_, &wake_[0], &wake_[1]});
  started_ = false;
}

size_t TcpServer::Connections() const {
  std::lock_guard<std::mutex> lock(mu_);
  size_t n = 0;
  // done is set by a connection thread once it has closed its socket. Such Conns stay listed until
  // the next Reap.
  for (auto &c : conns_) n += c->done ? 0 : 1;
  return n;
}

void TcpServer::DropConnections() {
  std::lock_guard<std::mutex> lock(mu_);
  for (auto &c : conns_)
    if (c->fd >= 0) ::shutdown(c->fd, SHUT_RDWR);
}

void TcpServer::Reap(bool all) {
  // Finished connections are moved out under the lock and joined after it is released. ConnLoop
  // takes mu_ as its last step, so joining while holding the lock would deadlock.
  std::list<std::unique_ptr<Conn>> finished;
  {
    std::lock_guard<std::mutex> lock(mu_);
    for (auto it = conns_.begin(); it != conns_.end();) {
      if (all || (*it)->done) {
        finished.push_back(std::move(*it));
        it = conns_.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (auto &c : finished) c->thread.join();
}

void TcpServer::AcceptLoop() {
  while (!stopping_) {
    pollfd p[2] = {{listen_fd_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    int r = ::poll(p, 2, -1);
    if (r < 0 && errno == EINTR) continue;
    // An error other than EINTR, or a byte on the wake pipe, ends the loop.
    if (r < 0 || (p[1].revents & POLLIN)) break;
    // Every wake-up, even one without a new connection, joins the threads of connections that have
    // ended.
    Reap(false);
    if (!(p[0].revents & POLLIN)) continue;
    int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);  // split replies leave as separate segments
    auto conn = std::make_unique<Conn>();
    Conn *raw = conn.get();
    raw->fd = fd;
    // The session's send callback writes straight to this socket, and its close callback shuts the
    // socket down; both capture the descriptor number.
    raw->session = c_.OpenSession(
        Framing::kTcp, [fd](const uint8_t *b, size_t n) { return SendAll(fd, b, n); },
        [fd] { ::shutdown(fd, SHUT_RDWR); });
    raw->session->SetWake([this] { ticker_.Nudge(); });
    std::lock_guard<std::mutex> lock(mu_);
    // Checked under mu_ because Stop shuts down listed connections under the same lock. A
    // connection listed after that pass would never be shut down, so it is closed here instead.
    if (stopping_) {
      ::close(fd);
      break;
    }
    // raw stays valid inside the thread because conns_ owns the Conn until Reap has joined that
    // thread.
    raw->thread = std::thread([this, raw] { ConnLoop(raw); });
    conns_.push_back(std::move(conn));
  }
}

void TcpServer::ConnLoop(Conn *conn) {
  // A blocking receive, one system call per request: Stop() and
  // DropConnections() end it by shutting the socket down.
  uint8_t buf[4096];
  while (!stopping_) {
    ssize_t n = ::recv(conn->fd, buf, sizeof buf, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    conn->session->Feed(buf, static_cast<size_t>(n));
    // A session that has closed ends the loop without waiting for the peer.
    if (conn->session->Closed()) break;
  }
  // No write may reach this descriptor once it is closed and its number reused.
  conn->session->Stop();
  // Closing under mu_ keeps Stop and DropConnections from shutting down a descriptor number that
  // has already been reused.
  std::lock_guard<std::mutex> lock(mu_);
  ::close(conn->fd);
  conn->fd = -1;
  conn->done = true;
}

std::vector<std::shared_ptr<Session>> TcpServer::LiveSessions() const {
  std::lock_guard<std::mutex> lock(mu_);
  std::vector<std::shared_ptr<Session>> out;
  for (auto &c : conns_)
    if (!c->done) out.push_back(c->session);
  return out;
}

}  // namespace qmcsim
