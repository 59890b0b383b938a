// Sockets on the loopback address for test and benchmark peers. Ports are
// ephemeral: tests run in parallel, so none of them may pick a fixed one.
#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>

namespace testsupport {

// A socket of `type` bound to 127.0.0.1 on a port the system picks, stored
// in `port`; -1 when no socket could be made.
inline int BindLoopback(int type, uint16_t *port) {
  const int fd = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a);
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len);
  if (port) *port = ntohs(a.sin_port);
  return fd;
}

// A port free on loopback at the time of the call, for programs that take
// the port to bind on their command line.
inline uint16_t FreePort() {
  uint16_t port = 0;
  const int fd = BindLoopback(SOCK_STREAM, &port);
  if (fd >= 0) ::close(fd);
  return port;
}

// A TCP connection to 127.0.0.1:port; -1 when it is refused.
inline int ConnectLoopback(uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(port);
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr *>(&sa), sizeof sa) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace testsupport
