/*
 * Answers discovery queries. Start binds a UDP socket to the given address, plus one on the
 * broadcast address with the same port if one is given, and opens a wake pipe, then one thread
 * polls them. Each datagram that is exactly the query text is counted and, unless silent, answered
 * with the address text from the unicast socket. Stop wakes the thread through the pipe and joins
 * it before closing the descriptors, so the loop never polls a closed one.
 */
#include "udp_responder.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "wake_fds.h"

namespace qmcsim {
namespace {

constexpr char kQuery[] = "Get IPAddr";

// Returns the descriptor, or -1 with err set. getsockname reads back the bound port, so a request
// for port 0 reports the port the system picked.
int BoundSocket(const std::string &address, uint16_t port, bool shared, std::string &err, uint16_t *bound) {
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(port);
  if (inet_pton(AF_INET, address.c_str(), &sa.sin_addr) != 1) {
    err = "not an IPv4 address: " + address;
    return -1;
  }
  int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    err = std::string("socket: ") + std::strerror(errno);
    return -1;
  }
  int one = 1;
  if (shared) setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  socklen_t len = sizeof sa;
  if (::bind(fd, reinterpret_cast<sockaddr *>(&sa), sizeof sa) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr *>(&sa), &len) != 0) {
    err = "bind " + address + ":" + std::to_string(port) + ": " + std::strerror(errno);
    ::close(fd);
    return -1;
  }
  if (bound) *bound = ntohs(sa.sin_port);
  return fd;
}

}  // namespace

UdpResponder::~UdpResponder() { Stop(); }

std::string UdpResponder::Start(const std::string &address, uint16_t port, const std::string &broadcast) {
  if (thread_.joinable()) return "already started";
  std::string err;
  unicast_ = BoundSocket(address, port, false, err, &port_);
  // The broadcast socket takes port_, the port actually bound, so with port 0 both sockets still
  // share one port.
  if (unicast_ >= 0 && !broadcast.empty()) broadcast_ = BoundSocket(broadcast, port_, true, err, nullptr);
  if (err.empty() && ::pipe2(wake_, O_CLOEXEC) != 0) err = std::string("pipe: ") + std::strerror(errno);
  if (!err.empty()) {
    CloseFds({&unicast_, &broadcast_, &wake_[0], &wake_[1]});
    return err;
  }
  address_ = address;
  thread_ = std::thread([this] { Loop(); });
  return "";
}

void UdpResponder::Stop() {
  if (!thread_.joinable()) return;
  WakeLoop(wake_[1]);
  thread_.join();
  CloseFds({&unicast_, &broadcast_, &wake_[0], &wake_[1]});
}

void UdpResponder::Loop() {
  for (;;) {
    pollfd p[3] = {{wake_[0], POLLIN, 0}, {unicast_, POLLIN, 0}, {broadcast_, POLLIN, 0}};
    // Without a broadcast socket only the first two entries are polled.
    int r = ::poll(p, broadcast_ >= 0 ? 3 : 2, -1);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0 || (p[0].revents & POLLIN)) return;
    for (int i = 1; i < 3; ++i) {
      if (!(p[i].revents & POLLIN)) continue;
      char buf[512];
      sockaddr_in from{};
      socklen_t len = sizeof from;
      ssize_t n = ::recvfrom(p[i].fd, buf, sizeof buf, 0, reinterpret_cast<sockaddr *>(&from), &len);
      // Only a datagram of exactly the query's length, without its terminating zero, counts; a
      // longer one that starts with the query is ignored.
      if (n != static_cast<ssize_t>(sizeof kQuery - 1) || std::memcmp(buf, kQuery, sizeof kQuery - 1) != 0) continue;
      ++queries_;
      if (silent_) continue;
      // The answer's content is the controller's address; it leaves from that address.
      ::sendto(unicast_, address_.data(), address_.size(), 0, reinterpret_cast<sockaddr *>(&from), len);
    }
  }
}

}  // namespace qmcsim
