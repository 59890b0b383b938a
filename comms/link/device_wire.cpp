/*
 * Builds and reads the fixed 16-byte heads of device requests and replies, and moves bytes over a
 * Unix stream socket along with at most one passed descriptor. The Put functions write four
 * little-endian 32-bit words. The Parse functions check each word before anything is stored in
 * *out. SendAll and RecvAll loop over non-blocking calls and use Ready to wait for the socket.
 * Each time Ready polls, it recomputes the time left from the deadline EndOf fixed at the start of
 * the call.
 */
#include "link/device_wire.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/le_bytes.h"
#include "base/mono_clock.h"
#include "link/device_bus.h"

namespace quelvo {
namespace {

// Milliseconds left for poll: -1 without a bound, 0 once it ran out.
int Left(const MonoDeadline &end, int timeout_ms) { return timeout_ms < 0 ? -1 : end.PollMs(); }

// The moment a call's time-out ends; a call without one (< 0) never looks at it.
MonoDeadline EndOf(int timeout_ms) { return MonoDeadline(static_cast<uint32_t>(timeout_ms < 0 ? 0 : timeout_ms)); }

// Restarts poll after EINTR with the time still left. Any ready result counts, including error or
// hang-up bits, so the send or receive that follows reports the failure. Returns false when the
// time runs out or poll fails.
bool Ready(int fd, short events, const MonoDeadline &end, int timeout_ms) {
  pollfd p{fd, events, 0};
  for (;;) {
    const int rc = ::poll(&p, 1, Left(end, timeout_ms));
    if (rc < 0 && errno == EINTR) continue;
    return rc > 0;
  }
}

}  // namespace

void DeviceWire_PutRequest(const DeviceRequestHead &h, uint8_t out[kDeviceWireHead]) {
  PutLe32(out, static_cast<uint32_t>(h.op));
  PutLe32(out + 4, h.code);
  PutLe32(out + 8, h.in_len);
  PutLe32(out + 12, h.out_cap);
}

void DeviceWire_PutReply(const DeviceReplyHead &h, uint8_t out[kDeviceWireHead]) {
  // Only 0 and 1 are written, the same two values ParseReply accepts.
  PutLe32(out, h.ok ? 0 : 1);
  PutLe32(out + 4, h.out_len);
  // The low word goes at offset 8 and the high word at 12. For example, 0x100000010 is written as
  // 0x10 then 1.
  PutLe32(out + 8, static_cast<uint32_t>(h.value));
  PutLe32(out + 12, static_cast<uint32_t>(h.value >> 32));
}

bool DeviceWire_ParseRequest(const uint8_t in[kDeviceWireHead], DeviceRequestHead *out) {
  const uint32_t op = GetLe32(in);
  // Accepts only 1 to 3. An op of 0 or 4 is refused and *out is left as it was.
  if (op < static_cast<uint32_t>(DeviceOp::kCall) || op > static_cast<uint32_t>(DeviceOp::kEvent)) return false;
  DeviceRequestHead h;
  h.op = static_cast<DeviceOp>(op);
  h.code = GetLe32(in + 4);
  h.in_len = GetLe32(in + 8);
  h.out_cap = GetLe32(in + 12);
  // Both lengths are bounded before the head is stored, so a caller never sizes a buffer from an
  // unchecked value.
  if (h.in_len > kDeviceMaxCallBytes || h.out_cap > kDeviceMaxCallBytes) return false;
  *out = h;
  return true;
}

bool DeviceWire_ParseReply(const uint8_t in[kDeviceWireHead], uint32_t out_cap, DeviceReplyHead *out) {
  const uint32_t result = GetLe32(in);
  if (result > 1) return false;
  DeviceReplyHead h;
  h.ok = result == 0;
  h.out_len = GetLe32(in + 4);
  h.value = GetLe32(in + 8) | static_cast<uint64_t>(GetLe32(in + 12)) << 32;
  // The reply may not claim more output than the caller said it has room for.
  if (h.out_len > out_cap) return false;
  *out = h;
  return true;
}

bool DeviceWire_SendAll(int fd, const uint8_t *p, uint32_t n, int passed_fd, int timeout_ms) {
  const MonoDeadline end = EndOf(timeout_ms);
  // A negative passed_fd means there is nothing to pass, so it counts as already sent.
  bool fd_sent = passed_fd < 0;
  while (n > 0) {
    iovec iov{const_cast<uint8_t *>(p), n};
    msghdr msg{};
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    // The control data is attached only until a sendmsg moves at least one byte. A retry after
    // EAGAIN attaches it again, so the descriptor travels exactly once, with the first bytes.
    if (!fd_sent) {
      msg.msg_control = control;
      msg.msg_controllen = sizeof control;
      cmsghdr *c = CMSG_FIRSTHDR(&msg);
      c->cmsg_level = SOL_SOCKET;
      c->cmsg_type = SCM_RIGHTS;
      c->cmsg_len = CMSG_LEN(sizeof(int));
      std::memcpy(CMSG_DATA(c), &passed_fd, sizeof(int));
    }
    // MSG_NOSIGNAL turns a closed peer into an EPIPE error instead of a signal. MSG_DONTWAIT keeps
    // all waiting in Ready, where the deadline applies.
    const ssize_t k = ::sendmsg(fd, &msg, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (k > 0) {
      fd_sent = true;
      p += k;
      n -= static_cast<uint32_t>(k);
      continue;
    }
    if (k < 0 && errno == EINTR) continue;
    if (k < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return false;
    if (!Ready(fd, POLLOUT, end, timeout_ms)) return false;
  }
  return true;
}

ssize_t DeviceWire_RecvSome(int fd, uint8_t *p, uint32_t n, int *passed_fd) {
  iovec iov{p, n};
  msghdr msg{};
  msg.msg_iov = &iov;
  msg.msg_iovlen = 1;
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
  msg.msg_control = control;
  msg.msg_controllen = sizeof control;
  // MSG_CMSG_CLOEXEC gives each received descriptor close-on-exec.
  const ssize_t k = ::recvmsg(fd, &msg, MSG_DONTWAIT | MSG_CMSG_CLOEXEC);
  if (k < 0) return -1;
  for (cmsghdr *c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c)) {
    if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_RIGHTS) continue;
    // A header carrying two descriptors yields a count of 2. The second one is then closed below.
    const size_t count = (c->cmsg_len - CMSG_LEN(0)) / sizeof(int);
    for (size_t i = 0; i < count; ++i) {
      int got;
      std::memcpy(&got, CMSG_DATA(c) + i * sizeof(int), sizeof got);
      // One descriptor is all a head may bring; any other is closed.
      if (passed_fd && *passed_fd < 0) {
        *passed_fd = got;
      } else {
        ::close(got);
      }
    }
  }
  return k;
}

bool DeviceWire_RecvAll(int fd, uint8_t *p, uint32_t n, int *passed_fd, int timeout_ms) {
  const MonoDeadline end = EndOf(timeout_ms);
  while (n > 0) {
    // Waiting in poll rather than in the receive: a receive asleep on a Unix
    // socket is woken each time the peer reads what this side sent (its
    // room to write grew), a poll for input is not.
    if (!Ready(fd, POLLIN, end, timeout_ms)) return false;
    const ssize_t k = DeviceWire_RecvSome(fd, p, n, passed_fd);
    // EAGAIN can still follow a poll that reported input. The loop goes back to polling with the
    // time left.
    if (k < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
    // A closed peer (0) or any other error ends the call. Bytes already received stay in the
    // buffer.
    if (k <= 0) return false;
    p += k;
    n -= static_cast<uint32_t>(k);
  }
  return true;
}

}  // namespace quelvo
