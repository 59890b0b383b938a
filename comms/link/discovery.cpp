// All sockets of one call live on the caller's stack and are polled by the
// calling thread: nothing outlives the call and no socket is shared between
// two calls.
#include "link/discovery.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "base/mono_clock.h"
#include "base/trace.h"

namespace quelvo {
namespace {

// Size of the receive buffer. Only the sender's address is used and the contents are thrown away,
// so a longer datagram is simply truncated.
constexpr size_t kDatagram = 255;

// Owns one non-blocking UDP socket. A move leaves the source at -1, so only one object closes it.
// The descriptor is -1 when creation failed, and callers test for that.
class Socket {
 public:
  Socket() : fd_(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0)) {}
  ~Socket() {
    if (fd_ >= 0) ::close(fd_);
  }
  Socket(Socket &&o) noexcept : fd_(o.fd_) { o.fd_ = -1; }
  Socket(const Socket &) = delete;
  Socket &operator=(const Socket &) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

sockaddr_in Endpoint(in_addr addr, uint16_t port) {
  sockaddr_in s{};
  s.sin_family = AF_INET;
  s.sin_addr = addr;
  s.sin_port = htons(port);
  return s;
}

bool Bind(int fd, in_addr addr, uint16_t port) {
  const sockaddr_in s = Endpoint(addr, port);
  return ::bind(fd, reinterpret_cast<const sockaddr *>(&s), sizeof s) == 0;
}

// Retries after EINTR. True only when the whole query left in one datagram.
bool SendQuery(int fd, in_addr to, uint16_t port) {
  const sockaddr_in s = Endpoint(to, port);
  ssize_t n;
  do {
    n = ::sendto(fd, kDiscQuery, kDiscQueryLen, 0, reinterpret_cast<const sockaddr *>(&s), sizeof s);
  } while (n < 0 && errno == EINTR);
  return n == static_cast<ssize_t>(kDiscQueryLen);
}

// One datagram's source, or false when none is waiting.
bool ReceiveFrom(int fd, in_addr *from) {
  uint8_t buf[kDatagram];
  sockaddr_in src{};
  socklen_t len = sizeof src;
  // Each successful call consumes exactly one waiting datagram.
  for (;;) {
    const ssize_t n = ::recvfrom(fd, buf, sizeof buf, 0, reinterpret_cast<sockaddr *>(&src), &len);
    if (n < 0 && errno == EINTR) continue;
    // Because the socket is non-blocking, an empty queue ends here with EAGAIN. A non-IPv4 source
    // is rejected the same way.
    if (n < 0 || len < sizeof src || src.sin_family != AF_INET) return false;
    *from = src.sin_addr;
    return true;
  }
}

std::string Dotted(in_addr a) {
  char text[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, &a, text, sizeof text);
  return text;
}

struct Interface {
  in_addr own{};
  Socket socket;
  bool listening = false;
  std::string list;
};

// Drains every waiting datagram of one interface. Once its list is full, the interface stops
// listening and drops out of the poll set.
void Collect(Interface &i) {
  in_addr from{};
  while (i.listening && ReceiveFrom(i.socket.fd(), &from)) {
    const std::string text = Dotted(from);
    if (text.size() + i.list.size() + 1 >= kDiscListCapacity) {
      i.listening = false;  // the list is full
      break;
    }
    // The own address is still read from the socket, so it cannot stay ready and wake every poll.
    if (from.s_addr != i.own.s_addr) i.list += text + ' ';  // our own broadcast may come back
  }
}

}  // namespace

// Starts from port 502 and the all-ones broadcast address. An empty variable counts as unset. *out
// is written only when every set variable parses.
bool Disc_Settings(DiscoverySettings *out) {
  DiscoverySettings s;
  s.broadcast.s_addr = htonl(INADDR_BROADCAST);
  if (const char *p = secure_getenv("QUELVO_DISCOVERY_PORT"); p && *p) {
    char *end = nullptr;
    errno = 0;
    const long port = std::strtol(p, &end, 10);
    // Refuses trailing characters, overflow and values outside 1 to 65535, for example "80x", "0"
    // or "70000".
    if (errno || *end || port < 1 || port > 65535) return false;
    s.port = static_cast<uint16_t>(port);
  }
  if (const char *p = secure_getenv("QUELVO_DISCOVERY_BROADCAST"); p && *p) {
    if (inet_pton(AF_INET, p, &s.broadcast) != 1) return false;
  }
  *out = s;
  return true;
}

std::vector<std::string> Disc_LocalAddresses() {
  std::vector<std::string> out;
  ifaddrs *list = nullptr;
  if (getifaddrs(&list) != 0) return out;  // nothing to search from: an empty result
  // Interfaces without an address, or that are down or not IPv4, are skipped. The list stops at
  // kDiscMaxInterfaces.
  for (ifaddrs *i = list; i && out.size() < kDiscMaxInterfaces; i = i->ifa_next) {
    if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET || !(i->ifa_flags & IFF_UP)) continue;
    out.push_back(Dotted(reinterpret_cast<const sockaddr_in *>(i->ifa_addr)->sin_addr));
  }
  freeifaddrs(list);
  return out;
}

int32_t Disc_Search(const std::vector<std::string> &locals, const DiscoverySettings &settings, uint32_t wait_ms,
                    std::vector<std::string> *lists) {
  // The deadline starts before the sockets are set up, so setup time counts against wait_ms.
  const MonoDeadline end(wait_ms);
  std::vector<Interface> ifaces(locals.size());
  for (size_t k = 0; k < locals.size(); ++k) {
    Interface &i = ifaces[k];
    // One socket that cannot be created ends the whole search with -1 and leaves *lists unchanged.
    if (i.socket.fd() < 0) return Trace_Errno(-1, "socket", nullptr, errno);
    // An unparseable local address keeps listening false and ends up with an empty list.
    if (inet_pton(AF_INET, locals[k].c_str(), &i.own) != 1) continue;
    const int on = 1;
    setsockopt(i.socket.fd(), SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    // The controllers answer to whatever port asked, so a port of the
    // system's choice serves as well when the discovery port is not ours.
    if (!Bind(i.socket.fd(), i.own, settings.port) && !Bind(i.socket.fd(), i.own, 0)) continue;
    // An interface waits for answers only if its query actually went out.
    i.listening = SendQuery(i.socket.fd(), settings.broadcast, settings.port);
  }
  std::vector<pollfd> polls(ifaces.size());
  for (;;) {
    size_t live = 0;
    for (size_t k = 0; k < ifaces.size(); ++k) {
      // Interfaces that are not listening get fd -1, which poll ignores.
      polls[k] = {ifaces[k].listening ? ifaces[k].socket.fd() : -1, POLLIN, 0};
      live += ifaces[k].listening;
    }
    const int left = end.PollMs();
    if (live == 0) {
      // Nothing more can arrive; the caller's wait is still kept, as callers
      // pace their searches by it.
      if (left > 0) ::poll(nullptr, 0, left);
      break;
    }
    const int rc = ::poll(polls.data(), polls.size(), left);
    if (rc < 0 && errno == EINTR) continue;
    // A time-out, or a poll error other than EINTR, ends the search with whatever has been
    // collected.
    if (rc <= 0) break;
    for (size_t k = 0; k < ifaces.size(); ++k)
      if (polls[k].revents) Collect(ifaces[k]);
  }
  lists->clear();
  // One list per local address, in the same order, including empty ones.
  for (Interface &i : ifaces) lists->push_back(std::move(i.list));
  return 0;
}

// Each list is copied with its zero byte, but used does not count that byte, so the next list
// overwrites it. With size 20, an 8-character list fits. A 12-character list after it reaches 20
// and is skipped.
void Disc_Join(const std::vector<std::string> &lists, char *text, uint32_t size) {
  size_t used = 0;
  for (const std::string &list : lists) {
    if (list.empty() || used + list.size() >= size) continue;
    std::memcpy(text + used, list.c_str(), list.size() + 1);
    used += list.size();
  }
}

int32_t Disc_Probe(const std::string &address, const DiscoverySettings &settings, uint32_t wait_ms, bool *found) {
  *found = false;
  const MonoDeadline end(wait_ms);
  Socket s;
  if (s.fd() < 0) return Trace_Errno(-1, "socket", address.c_str(), errno);
  in_addr to{};
  if (inet_pton(AF_INET, address.c_str(), &to) != 1) return 0;
  // The query is sent twice. If either send fails, the probe ends with 0 and nothing found.
  if (!SendQuery(s.fd(), to, settings.port) || !SendQuery(s.fd(), to, settings.port)) return 0;
  for (;;) {
    pollfd p{s.fd(), POLLIN, 0};
    const int rc = ::poll(&p, 1, end.PollMs());
    if (rc < 0 && errno == EINTR) continue;
    if (rc <= 0) return 0;
    in_addr from{};
    // Drains all waiting datagrams and ignores other senders, then polls again with the time left.
    while (ReceiveFrom(s.fd(), &from)) {
      if (from.s_addr == to.s_addr) {
        *found = true;
        return 0;
      }
    }
  }
}

}  // namespace quelvo
