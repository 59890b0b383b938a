// Ethernet link: Modbus TCP over one TCP connection, a UDP socket beside it,
// a reader thread for each and a keep-alive thread.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "link/conn_hooks.h"
#include "link/conn_table.h"
#include "link/conn_transact.h"
#include "link/eth_transport.h"
#include "link/link_errors.h"
#include "link/mono_clock.h"

namespace quelvo {
namespace {

constexpr uint16_t kDefaultPort = 502;
constexpr uint32_t kKeepAliveMs = 5000;
constexpr int kKeepIdleS = 10, kKeepIntervalS = 5;
constexpr size_t kReadChunk = 4096;

// Per-link state of the UDP stream: its own assembler, so a datagram never
// resets or feeds the TCP stream's partial frame.
struct EthState {
  in_addr peer{};
  RxAssembler udp_rx;
  uint8_t udp_buffer[MB_BUFFER_SIZE + MB_RX_SLACK] = {};
};

EthState &StateOf(ConnRecord &r) { return *static_cast<EthState *>(r.transport_state.get()); }

void CloseFd(std::atomic<int> &fd) {
  const int f = fd.exchange(-1);
  if (f >= 0) ::close(f);
}

int32_t ConnectWithin(int fd, const sockaddr_in &to, uint32_t timeout_ms) {
  const int flags = fcntl(fd, F_GETFL, 0);
  if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0) return kErrEth;
  int rc = ::connect(fd, reinterpret_cast<const sockaddr *>(&to), sizeof to);
  if (rc < 0 && errno == EINPROGRESS) {
    pollfd p{fd, POLLOUT, 0};
    const uint64_t end = NowMs() + timeout_ms;
    do {
      const uint64_t now = NowMs();
      rc = ::poll(&p, 1, now >= end ? 0 : static_cast<int>(end - now));
    } while (rc < 0 && errno == EINTR);
    if (rc <= 0) return kErrEth;
    int err = 0;
    socklen_t len = sizeof err;
    if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) < 0 || err != 0) return kErrEth;
  } else if (rc < 0) {
    return kErrEth;
  }
  return fcntl(fd, F_SETFL, flags) < 0 ? kErrEth : kOk;
}

void SetLinkOptions(int fd) {
  const int on = 1;
  setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &kKeepIdleS, sizeof kKeepIdleS);
  setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &kKeepIntervalS, sizeof kKeepIntervalS);
}

void TcpReceiveThread(ConnRecord &r, StoppableThread &self) {
  Conn_EnterReaderThread(&r);
  const int fd = r.tcp_fd.load();
  uint8_t buf[kReadChunk];
  while (r.run.load() && !self.StopRequested()) {
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    Mb_FeedBytes(&r.engine, buf, static_cast<uint32_t>(n));
  }
  // Broken by the peer (not by our own close): the next failing exchange
  // closes the link. A waiting request ends now instead of at its time-out.
  if (r.run.load()) {
    int32_t healthy = 0;
    r.fault_code.compare_exchange_strong(healthy, kErrMbTimeout);
  }
  r.link_broken.store(true);
  Conn_SignalReply(r.engine);
}

void UdpReceiveThread(ConnRecord &r, StoppableThread &self) {
  Conn_EnterReaderThread(&r);
  EthState &st = StateOf(r);
  const int fd = r.udp_fd.load();
  uint8_t buf[kReadChunk];
  while (r.run.load() && !self.StopRequested()) {
    sockaddr_in from{};
    socklen_t len = sizeof from;
    const ssize_t n = ::recvfrom(fd, buf, sizeof buf, 0, reinterpret_cast<sockaddr *>(&from), &len);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    if (n == 0) continue;  // an empty datagram, or our own shutdown (the loop test sees it)
    if (len < sizeof from || from.sin_family != AF_INET || from.sin_addr.s_addr != st.peer.s_addr)
      continue;  // only the controller may feed this link
    Mb_ResetAssembler(&st.udp_rx);  // every datagram is a frame of its own
    Mb_FeedStream(&r.engine, &st.udp_rx, buf, static_cast<uint32_t>(n));
  }
}

void KeepAliveThread(ConnRecord &r, StoppableThread &self) {
  const uint8_t keepalive[6] = {6, 0, 0, 0, 0, 0};  // length 6, command 0
  while (self.SleepFor(kKeepAliveMs) && r.run.load()) Conn_SendNoReply(r.handle, keepalive);
}

// "addr[:port]": no colon, or nothing after it, means port 502.
int32_t ParseConnect(ConnRecord &r) {
  const char *text = r.connect_string;
  const char *colon = std::strchr(text, ':');
  const size_t addr_len = colon ? static_cast<size_t>(colon - text) : std::strlen(text);
  const size_t kept = addr_len < sizeof r.ip_text - 1 ? addr_len : sizeof r.ip_text - 1;
  std::memcpy(r.ip_text, text, kept);
  r.ip_text[kept] = '\0';
  r.tcp_port = kDefaultPort;
  if (!colon || !colon[1]) return kOk;
  char *end = nullptr;
  errno = 0;
  const long port = std::strtol(colon + 1, &end, 10);
  if (errno || *end || end == colon + 1 || port < 1 || port > 65535) return kErrArgument;
  r.tcp_port = static_cast<uint16_t>(port);
  return kOk;
}

void EthStop(ConnRecord &r) {
  r.run.store(false);
  const int tcp = r.tcp_fd.load(), udp = r.udp_fd.load();
  if (tcp >= 0) ::shutdown(tcp, SHUT_RDWR);  // wakes a reader blocked in recv
  if (udp >= 0) ::shutdown(udp, SHUT_RDWR);
  r.receive_thread.RequestStop();
  r.udp_thread.RequestStop();
  r.keepalive_thread.RequestStop();
}

void EthRelease(ConnRecord &r) {
  r.receive_thread.Join();
  r.udp_thread.Join();
  r.keepalive_thread.Join();
  CloseFd(r.tcp_fd);
  CloseFd(r.udp_fd);
}

int32_t OpenSockets(ConnRecord &r, EthState &st) {
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(r.tcp_port);
  if (inet_pton(AF_INET, r.ip_text, &to.sin_addr) != 1) return kErrEth;
  st.peer = to.sin_addr;
  const int tcp = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (tcp < 0) return kErrOs;
  r.tcp_fd.store(tcp);
  if (ConnectWithin(tcp, to, r.reply_timeout_ms.load()) != kOk) return kErrEth;
  SetLinkOptions(tcp);
  sockaddr_in local{};
  socklen_t len = sizeof local;
  if (getsockname(tcp, reinterpret_cast<sockaddr *>(&local), &len) < 0) return kErrEth;
  const int udp = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (udp < 0) return kErrOs;
  r.udp_fd.store(udp);
  local.sin_port = 0;  // the system picks the port; nothing is ever sent from it
  if (::bind(udp, reinterpret_cast<sockaddr *>(&local), sizeof local) < 0) return kErrEth;
  return kOk;
}

int32_t EthOpen(ConnRecord &r) {
  EthStop(r);
  EthRelease(r);
  int32_t rc = ParseConnect(r);
  if (rc != kOk) return rc;
  auto st = std::make_shared<EthState>();
  Mb_InitAssembler(&r.engine, &st->udp_rx, st->udp_buffer);
  r.transport_state = st;
  rc = OpenSockets(r, *st);
  if (rc == kOk) {
    r.run.store(true);
    ConnRecord *rec = &r;
    const bool started =
        r.receive_thread.Start([rec](StoppableThread &t) { TcpReceiveThread(*rec, t); }) &&
        r.udp_thread.Start([rec](StoppableThread &t) { UdpReceiveThread(*rec, t); }) &&
        r.keepalive_thread.Start([rec](StoppableThread &t) { KeepAliveThread(*rec, t); });
    if (started) return kOk;
    rc = kErrOs;
  }
  EthStop(r);
  EthRelease(r);
  return rc;
}

// A send is complete or it fails, within the link's time-out.
int32_t EthSend(ModbusEngine &e, const uint8_t *frame, uint32_t len) {
  ConnRecord &r = OwnerOf(e);
  r.reply_event.Reset();
  const int fd = r.tcp_fd.load();
  if (fd < 0) return kErrUnknown;
  if (r.link_broken.load()) return kErrSend;  // checked after the reset: see the reader's end
  const uint64_t end = NowMs() + r.reply_timeout_ms.load();
  uint32_t sent = 0;
  while (sent < len) {
    const ssize_t n = ::send(fd, frame + sent, len - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      sent += static_cast<uint32_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return kErrSend;
    const uint64_t now = NowMs();
    if (now >= end) return kErrSend;
    pollfd p{fd, POLLOUT, 0};
    if (::poll(&p, 1, static_cast<int>(end - now)) < 0 && errno != EINTR) return kErrSend;
  }
  return kOk;
}

}  // namespace

const LinkTransport kEthTransport = {&EthOpen, &EthStop, &EthRelease,
                                     Conn_StreamHooks(&EthSend, &Conn_WaitReplyEvent)};

}  // namespace quelvo
