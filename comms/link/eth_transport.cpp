// Ethernet link: Modbus TCP over one TCP connection, a UDP socket beside it,
// and a reader thread for each; the UDP reader also runs the keep-alive.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "base/errors.h"
#include "base/mono_clock.h"
#include "base/stoppable_thread.h"
#include "base/trace.h"
#include "link/conn_hooks.h"
#include "link/conn_table.h"
#include "link/conn_transact.h"
#include "link/eth_transport.h"

namespace quelvo {
namespace {

constexpr uint16_t kDefaultPort = 502;
constexpr uint32_t kKeepAliveMs = 5000;
std::atomic<uint32_t> g_keepalive_ms{kKeepAliveMs};
constexpr int kKeepIdleS = 10, kKeepIntervalS = 5;
constexpr size_t kReadChunk = 4096;
// The reader thread takes what a streaming controller (cycle upload) has
// queued in one call: a system call per few frames would cost more than the
// frames.
constexpr size_t kReaderChunk = 64 << 10;
// How long the TCP stream must go without a request before the reader thread
// takes it back from the requesters.
constexpr auto kHandBack = std::chrono::milliseconds(2);
// The reader thread's sleep while one requester waits long for its reply; the
// requester wakes it when done, this only bounds a lost wake-up.
constexpr auto kLongPark = std::chrono::milliseconds(1000);

// Who reads the TCP stream. A requester reads its own reply when the stream
// is free, which saves waking the reader thread and then the requester again
// for every reply; the reader thread reads whatever arrives between requests.
enum : uint8_t { kStreamFree = 0, kStreamReader = 1, kStreamRequester = 2 };

struct EthState : LinkState {
  char host[1024] = {};  // the address part of the connect text
  uint16_t port = kDefaultPort;
  in_addr peer{};
  std::atomic<int> tcp_fd{-1};
  std::atomic<int> udp_fd{-1};
  StoppableThread tcp_reader;
  StoppableThread udp_reader;  // also runs the keep-alive
  // The UDP stream's own assembler, so a datagram never resets or feeds the
  // TCP stream's partial frame.
  RxAssembler udp_rx;
  uint8_t udp_buffer[kMbBufferSize + kMbRxSlack] = {};
  std::atomic<uint8_t> tcp_owner{kStreamFree};
  std::atomic<uint32_t> claims{0};  // requester claims so far: tells the reader the stream is busy
  std::atomic<bool> reader_parked{false};  // the reader sleeps until the requester wakes it
  int reader_wake = -1;             // eventfd: queued pushes or the close end the reader thread's waits
  // eventfd: the close, or a reader thread that completed the reply of the
  // requester reading the stream, ends that requester's sleep.
  int requester_wake = -1;
  // Pushes a requester read wait here, in stream order, for the reader
  // thread: callbacks run there. The lock also guards the descriptors against
  // a close running beside another.
  std::mutex mu;
  std::condition_variable delivered_cv;
  std::deque<std::vector<uint8_t>> pushes;  // guarded by mu
  uint64_t queued = 0, delivered = 0;       // guarded by mu
  uint64_t owed = 0;  // the last push queued before the reply: the requester's own (under the link lock)
};

EthState *StateIf(ConnRecord &r) { return static_cast<EthState *>(r.transport_state.get()); }
EthState &StateOf(ConnRecord &r) { return *StateIf(r); }

void Wake(int fd) {
  const uint64_t one = 1;
  [[maybe_unused]] const ssize_t put = ::write(fd, &one, sizeof one);  // full only if never read
}

void Drain(int fd) {
  uint64_t count;
  [[maybe_unused]] const ssize_t got = ::read(fd, &count, sizeof count);
}

bool Claim(EthState &st, uint8_t who) {
  uint8_t free_now = kStreamFree;
  return st.tcp_owner.compare_exchange_strong(free_now, who, std::memory_order_acq_rel);
}

void Unclaim(EthState &st) { st.tcp_owner.store(kStreamFree, std::memory_order_release); }

// Why the TCP stream ended: what a request waiting then gets (3402) and
// every later one (20010) is explained by this line.
void TraceStreamEnd(ConnRecord &r, ssize_t got, int error) {
  if (!r.run.load()) return;  // our own close
  if (got == 0) {
    Trace_Fail(err::kModbusTimeout, "recv", r.connect_string, "the controller closed the connection");
  } else {
    Trace_Errno(err::kModbusTimeout, "recv", r.connect_string, error);
  }
}

// The stream ended on a peer close or an error (not on our own close, which
// clears the run flag first): the next failing exchange closes the link.
void MarkBroken(ConnRecord &r) {
  if (r.run.load()) {
    int32_t healthy = 0;
    r.fault_code.compare_exchange_strong(healthy, err::kModbusTimeout);
  }
  r.link_broken.store(true);
}

// Delivers the pushes a requester read, oldest first. The reader thread runs
// it while it owns the stream or while a requester does: either way nothing
// newer from the stream has been delivered before them.
void DeliverQueuedPushes(ConnRecord &r, EthState &st) {
  std::unique_lock<std::mutex> lock(st.mu);
  while (!st.pushes.empty()) {
    std::vector<uint8_t> packet = std::move(st.pushes.front());
    st.pushes.pop_front();
    lock.unlock();
    Conn_OnPushed(r.engine, packet.data(), static_cast<uint32_t>(packet.size() - 1));
    lock.lock();
    ++st.delivered;
    st.delivered_cv.notify_all();
  }
}

bool Stopping(ConnRecord &r, StoppableThread &self) { return !r.run.load() || self.StopRequested(); }

// Keeps the reader thread off the stream while requesters read it, until no
// request has claimed it for kHandBack. Queued pushes and the close end the
// wait early.
void ParkWhileRequestersRead(ConnRecord &r, EthState &st, StoppableThread &self, uint32_t &seen) {
  while (!Stopping(r, self)) {
    DeliverQueuedPushes(r, st);
    const uint32_t now = st.claims.load(std::memory_order_acquire);
    if (now == seen && st.tcp_owner.load(std::memory_order_acquire) != kStreamRequester) return;
    // One requester has held the stream a whole period (a slow reply): sleep
    // until it lets go instead of looking every period. It wakes us if it
    // sees the flag; if it let go before seeing it, we see that here.
    bool long_park = false;
    if (now == seen) {
      st.reader_parked.store(true);
      long_park = st.tcp_owner.load() == kStreamRequester;
      if (!long_park) st.reader_parked.store(false);
    }
    seen = now;
    pollfd p{st.reader_wake, POLLIN, 0};
    const auto wait = long_park ? kLongPark : kHandBack;
    if (::poll(&p, 1, static_cast<int>(wait.count())) > 0) Drain(st.reader_wake);
    st.reader_parked.store(false);
  }
}

void CloseFd(std::atomic<int> &fd) {
  const int f = fd.exchange(-1);
  if (f >= 0) ::close(f);
}

// The connect ends early when `wake` is set: the link is being stopped.
int32_t ConnectWithin(int fd, const sockaddr_in &to, uint32_t timeout_ms, int wake, const char *peer) {
  const int flags = fcntl(fd, F_GETFL, 0);
  if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0) return Trace_Errno(err::kEth, "fcntl", peer, errno);
  int rc = ::connect(fd, reinterpret_cast<const sockaddr *>(&to), sizeof to);
  if (rc < 0 && errno == EINPROGRESS) {
    pollfd p[2] = {{fd, POLLOUT, 0}, {wake, POLLIN, 0}};
    const MonoDeadline end(timeout_ms);
    do {
      rc = ::poll(p, 2, end.PollMs());
    } while (rc < 0 && errno == EINTR);
    if (rc < 0) return Trace_Errno(err::kEth, "poll", peer, errno);
    if (rc == 0) return Trace_Fail(err::kEth, "connect", peer, "no answer within %u ms", timeout_ms);
    if (p[1].revents) return Trace_Fail(err::kEth, "connect", peer, "stopped: the link is closing");
    int err = 0;
    socklen_t len = sizeof err;
    if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) < 0)
      return Trace_Errno(err::kEth, "getsockopt", peer, errno);
    if (err != 0) return Trace_Errno(err::kEth, "connect", peer, err);
  } else if (rc < 0) {
    return Trace_Errno(err::kEth, "connect", peer, errno);
  }
  return fcntl(fd, F_SETFL, flags) < 0 ? Trace_Errno(err::kEth, "fcntl", peer, errno) : err::kOk;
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
  const TraceScope about(r.connect_string);  // the link its faults are traced for
  EthState &st = StateOf(r);
  const int fd = st.tcp_fd.load();
  std::vector<uint8_t> buf(kReaderChunk);
  uint32_t seen = st.claims.load();
  while (!Stopping(r, self)) {
    ParkWhileRequestersRead(r, st, self, seen);
    if (Stopping(r, self)) break;
    pollfd p[2] = {{fd, POLLIN, 0}, {st.reader_wake, POLLIN, 0}};
    if (::poll(p, 2, -1) < 0) {
      if (errno == EINTR) continue;
      Trace_Errno(err::kModbusTimeout, "poll", r.connect_string, errno);
      break;
    }
    if (p[1].revents & POLLIN) Drain(st.reader_wake);
    if (!p[0].revents || !Claim(st, kStreamReader)) continue;  // a requester reads it: park
    DeliverQueuedPushes(r, st);  // they came before what is read now
    const ssize_t n = ::recv(fd, buf.data(), buf.size(), MSG_DONTWAIT);
    if (n > 0) Mb_FeedBytes(&r.engine, buf.data(), static_cast<uint32_t>(n));
    Unclaim(st);
    if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
    if (n <= 0) {
      TraceStreamEnd(r, n, errno);
      break;
    }
  }
  // A waiting request ends now instead of at its time-out.
  MarkBroken(r);
  Conn_SignalReply(r.engine);
}

// Keeps a link that has been quiet for a whole period alive: bytes from the
// controller prove it alive, and a probe would only queue behind requests.
void ProbeIfQuiet(ConnRecord &r, uint64_t &next_probe) {
  const uint32_t period = g_keepalive_ms.load();
  const uint64_t now = NowMs();
  const uint64_t heard = r.engine.last_bytes_ms.load(std::memory_order_relaxed);
  if (heard + period > next_probe) next_probe = heard + period;
  if (now < next_probe) return;
  next_probe = now + period;
  static const uint8_t keepalive[6] = {6, 0, 0, 0, 0, 0};  // length 6, command 0
  Conn_Probe(r, keepalive);
}

// The datagram reader, which also runs the keep-alive: one thread fewer per
// link, and the wait it needs between probes is the one it does anyway.
void UdpReceiveThread(ConnRecord &r, StoppableThread &self) {
  Conn_EnterReaderThread(&r);
  const TraceScope about(r.connect_string);  // the link its faults are traced for
  EthState &st = StateOf(r);
  const int fd = st.udp_fd.load();
  uint8_t buf[kReadChunk];
  uint64_t next_probe = NowMs() + g_keepalive_ms.load();
  while (r.run.load() && !self.StopRequested()) {
    const uint64_t now = NowMs();
    pollfd p{fd, POLLIN, 0};
    const int ready = ::poll(&p, 1, now >= next_probe ? 0 : static_cast<int>(next_probe - now));
    if (ready < 0 && errno != EINTR) break;
    if (ready <= 0) {
      if (r.run.load()) ProbeIfQuiet(r, next_probe);
      continue;
    }
    sockaddr_in from{};
    socklen_t len = sizeof from;
    const ssize_t n = ::recvfrom(fd, buf, sizeof buf, MSG_DONTWAIT, reinterpret_cast<sockaddr *>(&from), &len);
    if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
    if (n < 0) break;
    if (n == 0) continue;  // an empty datagram, or our own shutdown (the loop test sees it)
    if (len < sizeof from || from.sin_family != AF_INET || from.sin_addr.s_addr != st.peer.s_addr)
      continue;  // only the controller may feed this link
    Mb_ResetAssembler(&st.udp_rx);  // every datagram is a frame of its own
    Mb_FeedStream(&r.engine, &st.udp_rx, buf, static_cast<uint32_t>(n));
  }
}

// "addr[:port]": no colon, or nothing after it, means port 502.
int32_t ParseConnect(const char *text, EthState &st) {
  const char *colon = std::strchr(text, ':');
  const size_t addr_len = colon ? static_cast<size_t>(colon - text) : std::strlen(text);
  const size_t kept = addr_len < sizeof st.host - 1 ? addr_len : sizeof st.host - 1;
  std::memcpy(st.host, text, kept);
  st.host[kept] = '\0';
  st.port = kDefaultPort;
  if (!colon || !colon[1]) return err::kOk;
  char *end = nullptr;
  errno = 0;
  const long port = std::strtol(colon + 1, &end, 10);
  if (errno || *end || end == colon + 1 || port < 1 || port > 65535)
    return Trace_Fail(err::kArgument, "address", text, "the port is not a number from 1 to 65535");
  st.port = static_cast<uint16_t>(port);
  return err::kOk;
}

// Waking the threads and closing what they use are serialised by the
// state's lock: two closes of one link may run at once, and neither may touch
// a descriptor number the other has already closed (it may be reused).
void EthStop(ConnRecord &r) {
  r.run.store(false);
  EthState *st = StateIf(r);
  if (!st) return;  // nothing was opened
  st->tcp_reader.RequestStop();
  st->udp_reader.RequestStop();
  std::lock_guard<std::mutex> lock(st->mu);
  const int tcp = st->tcp_fd.load(), udp = st->udp_fd.load();
  if (tcp >= 0) ::shutdown(tcp, SHUT_RDWR);  // wakes a reader blocked in poll or recv
  if (udp >= 0) ::shutdown(udp, SHUT_RDWR);
  if (st->reader_wake >= 0) Wake(st->reader_wake);  // and one parked
  if (st->requester_wake >= 0) Wake(st->requester_wake);
  st->delivered_cv.notify_all();
}

void CloseDescriptors(EthState &st) {
  CloseFd(st.tcp_fd);
  CloseFd(st.udp_fd);
  for (int *fd : {&st.reader_wake, &st.requester_wake}) {
    if (*fd >= 0) ::close(*fd);
    *fd = -1;
  }
}

void EthRelease(ConnRecord &r) {
  EthState *st = StateIf(r);
  if (!st) return;
  st->tcp_reader.Join();
  st->udp_reader.Join();
  std::lock_guard<std::mutex> lock(st->mu);
  CloseDescriptors(*st);
}

// In a child after fork: the connection and the wake-ups are the parent's
// as much as ours (a shutdown would end its link, a wake-up stir its
// threads); only this process's copies go.
void EthDisown(ConnRecord &r) {
  if (EthState *st = StateIf(r)) CloseDescriptors(*st);
}

int32_t OpenSockets(ConnRecord &r, EthState &st) {
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(st.port);
  const char *peer = r.connect_string;
  if (inet_pton(AF_INET, st.host, &to.sin_addr) != 1)
    return Trace_Fail(err::kEth, "address", peer, "not a dotted IPv4 address");
  st.peer = to.sin_addr;
  const int tcp = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (tcp < 0) return Trace_Errno(err::kOs, "socket", peer, errno);
  st.tcp_fd.store(tcp);
  if (ConnectWithin(tcp, to, r.reply_timeout_ms.load(), st.requester_wake, peer) != err::kOk) return err::kEth;
  SetLinkOptions(tcp);
  sockaddr_in local{};
  socklen_t len = sizeof local;
  if (getsockname(tcp, reinterpret_cast<sockaddr *>(&local), &len) < 0)
    return Trace_Errno(err::kEth, "getsockname", peer, errno);
  const int udp = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (udp < 0) return Trace_Errno(err::kOs, "socket", peer, errno);
  st.udp_fd.store(udp);
  local.sin_port = 0;  // the system picks the port; nothing is ever sent from it
  if (::bind(udp, reinterpret_cast<sockaddr *>(&local), sizeof local) < 0)
    return Trace_Errno(err::kEth, "bind", peer, errno);
  return err::kOk;
}

int32_t EthOpen(ConnRecord &r) {
  EthStop(r);
  EthRelease(r);
  std::unique_ptr<EthState> made(new (std::nothrow) EthState());
  if (!made) return Trace_Errno(err::kOs, "new", r.connect_string, ENOMEM);
  EthState *st = made.get();
  int32_t rc = ParseConnect(r.connect_string, *st);
  if (rc != err::kOk) return rc;
  Mb_InitAssembler(&r.engine, &st->udp_rx, st->udp_buffer);
  // The wake-ups come before the state is handed over: a stop reaches the
  // connect through them.
  st->reader_wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  st->requester_wake = st->reader_wake < 0 ? -1 : ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  const int error = errno;
  if (!Conn_InstallState(r, made.release())) {
    rc = err::kHandle;
  } else {
    rc = st->requester_wake < 0 ? Trace_Errno(err::kOs, "eventfd", r.connect_string, error) : OpenSockets(r, *st);
  }
  if (rc == err::kOk) {
    r.run.store(true);
    ConnRecord *rec = &r;
    const bool started =
        st->tcp_reader.Start([rec](StoppableThread &t) { TcpReceiveThread(*rec, t); }) &&
        st->udp_reader.Start([rec](StoppableThread &t) { UdpReceiveThread(*rec, t); });
    if (started) return err::kOk;
    rc = Trace_Errno(err::kOs, "thread", r.connect_string, errno);
  }
  EthStop(r);
  EthRelease(r);
  return rc;
}

// A send is complete or it fails, within the link's time-out.
int32_t EthSend(ModbusEngine &e, const uint8_t *frame, uint32_t len) {
  ConnRecord &r = OwnerOf(e);
  r.reply_event.Reset();
  const int fd = StateOf(r).tcp_fd.load();
  if (fd < 0) return Trace_Fail(err::kUnknown, "send", r.connect_string, "the socket is closed");
  if (r.link_broken.load())  // checked after the reset: see the reader's end
    return Trace_Fail(err::kSend, "send", r.connect_string, "the connection has ended");
  const MonoDeadline end(r.reply_timeout_ms.load());
  uint32_t sent = 0;
  while (sent < len) {
    const ssize_t n = ::send(fd, frame + sent, len - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      sent += static_cast<uint32_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
      return Trace_Errno(err::kSend, "send", r.connect_string, errno);
    const int left = end.PollMs();
    if (left == 0)
      return Trace_Fail(err::kSend, "send", r.connect_string, "the controller took no more bytes in time");
    pollfd p{fd, POLLOUT, 0};
    if (::poll(&p, 1, left) < 0 && errno != EINTR)
      return Trace_Errno(err::kSend, "poll", r.connect_string, errno);
  }
  return err::kOk;
}

// Asleep until the socket has bytes, the requester's wake-up is set or the
// deadline passes (never earlier); false once it has passed (or the wait
// failed). A poll holds on to both while it sleeps: a close that releases
// them meanwhile still wakes it.
bool SleepForBytes(int fd, EthState &st, const MonoDeadline &end) {
  if (end.Passed()) return false;
  const timespec bound = end.LeftTimespec();
  pollfd p[2] = {{fd, POLLIN, 0}, {st.requester_wake, POLLIN, 0}};
  const int rc = ::ppoll(p, 2, &bound, nullptr);
  if (rc <= 0) return rc < 0 && errno == EINTR;
  if (p[1].revents & POLLIN) Drain(st.requester_wake);
  return true;
}

// The requester reads the stream itself until its reply is in, the stream
// ends, the time runs out or the link closes; pushes it meets go to the
// reader thread. Between reads it sleeps in one poll over the socket and
// its wake-up, which a close sets (its stop also shuts the socket down) and
// a reader thread sets when it completed the reply (from a datagram): it
// wakes for nothing else. That costs a system call per reply more than a
// blocking receive, which nothing but data, a time-out or the close could
// end.
void ReadUntilReply(ModbusEngine &e, ConnRecord &r, EthState &st, const MonoDeadline &end) {
  const int fd = st.tcp_fd.load();
  uint8_t buf[kReadChunk];
  // Read after the claim: a reply a reader thread completed before the claim
  // is seen here (see EthSignalReply).
  while (!e.reply_ready.load(std::memory_order_acquire) && !r.link_broken.load() && !Conn_IsClosing(r)) {
    if (!SleepForBytes(fd, st, end)) return;
    const ssize_t n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT);
    if (n > 0) {
      Mb_FeedBytes(&e, buf, static_cast<uint32_t>(n));
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) {
      TraceStreamEnd(r, n, errno);
      MarkBroken(r);
      return;
    }
  }
}

// Pushes that came before the reply have reached their receivers by the
// time the request returns, as when the reader thread reads everything.
void AwaitPushesBefore(ConnRecord &r, EthState &st, uint64_t ticket, const MonoDeadline &end) {
  std::unique_lock<std::mutex> lock(st.mu);
  st.delivered_cv.wait_until(lock, end.WaitTime(), [&] { return st.delivered >= ticket || !r.run.load(); });
}

int32_t EthWaitReply(ModbusEngine &e, uint32_t timeout_ms) {
  ConnRecord &r = OwnerOf(e);
  EthState &st = StateOf(r);
  // The reader thread is busy with bytes of its own (perhaps this reply):
  // it hands the reply over as on any other link, without first sitting out
  // a park it may be about to enter.
  if (!Claim(st, kStreamRequester)) {
    Wake(st.reader_wake);
    return Conn_WaitReplyEvent(e, timeout_ms);
  }
  st.claims.fetch_add(1, std::memory_order_release);
  const MonoDeadline end(timeout_ms);
  st.owed = 0;
  ReadUntilReply(e, r, st, end);
  st.tcp_owner.store(kStreamFree);  // ordered before the flag's load: see the reader's park
  if (st.reader_parked.load()) Wake(st.reader_wake);
  if (st.owed) AwaitPushesBefore(r, st, st.owed, end);
  return err::kOk;
}

// Callbacks run on the link's reader threads: a push a requester read waits
// for the reader thread, with room for the terminating zero behind its data.
void EthOnPushed(ModbusEngine &e, uint8_t *packet, uint32_t len) {
  ConnRecord &r = OwnerOf(e);
  if (Conn_OnOwnReaderThread(&r)) {
    Conn_OnPushed(e, packet, len);
    return;
  }
  EthState &st = StateOf(r);
  {
    std::lock_guard<std::mutex> lock(st.mu);
    st.pushes.emplace_back(packet, packet + len);
    st.pushes.back().push_back(0);
    ++st.queued;
    if (!e.reply_ready.load(std::memory_order_acquire)) st.owed = st.queued;
  }
  Wake(st.reader_wake);
}

// A reply a reader thread completed (a datagram's) while the requester reads
// the stream and sleeps in its poll: wakes it. The requester's own replies
// and those the TCP reader hands over need no wake-up of it.
void EthSignalReply(ModbusEngine &e) {
  Conn_SignalReply(e);
  ConnRecord &r = OwnerOf(e);
  if (!Conn_OnOwnReaderThread(&r)) return;
  EthState &st = StateOf(r);
  // A read-modify-write after the reply's flag was set, as the requester's
  // claim is one before it reads the flag: whichever of the two comes second
  // sees the other, so a requester never sleeps through its reply.
  if (st.tcp_owner.fetch_add(0, std::memory_order_acq_rel) == kStreamRequester) Wake(st.requester_wake);
}

constexpr MbHooks EthHooks() {
  MbHooks h = Conn_StreamHooks(&EthSend, &EthWaitReply);
  h.pushed = &EthOnPushed;
  h.reply_signalled = &EthSignalReply;
  return h;
}

}  // namespace

uint32_t Eth_SetKeepAlivePeriod(uint32_t ms) { return g_keepalive_ms.exchange(ms ? ms : kKeepAliveMs); }

EthLinkView Eth_View(ConnRecord &rec) {
  EthLinkView v;
  if (rec.transport != &kEthTransport) return v;
  EthState *st = StateIf(rec);
  if (!st) return v;
  v.port = st->port;
  v.tcp_fd = st->tcp_fd.load();
  v.udp_fd = st->udp_fd.load();
  v.readers_running = st->tcp_reader.Running() || st->udp_reader.Running();
  return v;
}

const LinkTransport kEthTransport = {&EthOpen, &EthStop, &EthRelease, EthHooks(), kTcpFraming, &EthDisown};

}  // namespace quelvo
