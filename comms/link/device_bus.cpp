/*
 * Finds devices either through an installed provider or as Unix sockets in a folder, and wraps a
 * socket in SocketEndpoint, which runs one exchange at a time in arrival order and fails every
 * call after the first broken one. Device holds its endpoint in a shared_ptr, so Close can drop it
 * while calls already running keep their own copy, and maps the shared area once under a second
 * mutex. DeviceEvent wraps a nonblocking eventfd waited on with ppoll; DeviceShared_Wait and
 * DeviceShared_Wake wrap a futex on a word of shared memory. A process-wide counter counts every
 * Call and RegisterEvent attempt.
 */
#include "link/device_bus.h"

#include <linux/futex.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "base/binary_semaphore.h"
#include "base/errors.h"
#include "base/mono_clock.h"
#include "base/trace.h"
#include "link/device_wire.h"
#include "link/local_manager.h"

namespace quelvo {
namespace {

// Also what SetTimeout falls back to when given 0.
constexpr uint32_t kDefaultCallTimeoutMs = 5000;

// Null selects the device folder; DeviceBus_SetProvider swaps it.
std::atomic<DeviceProvider *> g_provider{nullptr};
std::atomic<uint64_t> g_calls{0};

const char *ClassPrefix(DeviceClass cls) {
  switch (cls) {
    case DeviceClass::Pci: return "pci";
    case DeviceClass::Pcie: return "pcie";
    default: return "local";
  }
}

// A device served by another process over one stream socket.
class SocketEndpoint : public DeviceEndpoint {
 public:
  explicit SocketEndpoint(int fd) : fd_(fd) {}
  // Once Disown has closed fd_, closing it again could close an unrelated descriptor that reused
  // the number.
  ~SocketEndpoint() override {
    if (!disowned_.load()) ::close(fd_);
  }

  bool Call(uint32_t code, const uint8_t *in, uint32_t in_len, uint8_t *out, uint32_t out_cap,
            uint32_t *returned) override {
    DeviceReplyHead reply;
    if (!Exchange({DeviceOp::kCall, code, in_len, out_cap}, in, -1, out, &reply, nullptr)) return false;
    *returned = reply.out_len;
    // A reply that says not ok still sets *returned and may already have filled out.
    return reply.ok;
  }

  int ShareArea(uint64_t *size) override {
    DeviceReplyHead reply;
    int fd = -1;
    // A descriptor that came with a failing reply is closed here so it does not leak.
    if (!Exchange({DeviceOp::kMap, 0, 0, 0}, nullptr, -1, nullptr, &reply, &fd) || !reply.ok) {
      if (fd >= 0) ::close(fd);
      return -1;
    }
    *size = reply.value;
    return fd;
  }

  bool RegisterEvent(uint32_t number, int event_fd) override {
    DeviceReplyHead reply;
    return Exchange({DeviceOp::kEvent, number, 0, 0}, nullptr, event_fd, nullptr, &reply, nullptr) && reply.ok;
  }

  void Interrupt() override {
    broken_.store(true);
    // shutdown wakes a poll or receive in progress so that exchange fails; the descriptor stays
    // open until destruction, so its number cannot be reused under a thread still using it.
    if (!disowned_.load()) ::shutdown(fd_, SHUT_RDWR);
  }

  void Disown() override {
    broken_.store(true);
    // exchange lets only the first of several Disown calls close the socket.
    if (!disowned_.exchange(true)) ::close(fd_);
  }

  void SetTimeout(uint32_t ms) override { timeout_ms_.store(ms ? ms : kDefaultCallTimeoutMs); }

 private:
  // One exchange at a time on the socket, in the order they come: a link's
  // reader asking now and then must not wait behind a requester that takes
  // the socket back at once, call after call (and be woken for nothing each
  // time). A failed exchange leaves the stream at an unknown point, so every
  // later call fails too.
  bool Exchange(const DeviceRequestHead &head, const uint8_t *in, int pass_fd, uint8_t *out,
                DeviceReplyHead *reply, int *got_fd) {
    // Taken before the turn and the allocation, after which the optimiser
    // no longer knows it: the calls without input then visibly copy nothing.
    const uint32_t in_len = head.in_len;
    turn_.Acquire();
    const bool ok = ExchangeInTurn(head, in, in_len, pass_fd, out, reply, got_fd);
    turn_.Release();
    return ok;
  }

  bool ExchangeInTurn(const DeviceRequestHead &head, const uint8_t *in, uint32_t in_len, int pass_fd, uint8_t *out,
                      DeviceReplyHead *reply, int *got_fd) {
    // After any failure the socket is not touched again.
    if (broken_.load()) return false;
    const int timeout = static_cast<int>(timeout_ms_.load());
    std::vector<uint8_t> request(kDeviceWireHead + in_len);
    DeviceWire_PutRequest(head, request.data());
    if (in_len && in) std::memcpy(request.data() + kDeviceWireHead, in, in_len);
    int fd = -1;
    bool ok = DeviceWire_SendAll(fd_, request.data(), static_cast<uint32_t>(request.size()), pass_fd, timeout) &&
              ReceiveReply(head.out_cap, timeout, &fd, reply);
    // A call without output has a capacity of 0, which no reply passes.
    if (ok && reply->out_len && out) std::memcpy(out, reply_.data() + kDeviceWireHead, reply->out_len);
    if (!ok) {
      broken_.store(true);
      // A descriptor received before the failure would otherwise leak.
      if (fd >= 0) ::close(fd);
      return false;
    }
    // A caller that asked for no descriptor gets any that arrived closed.
    if (got_fd) {
      *got_fd = fd;
    } else if (fd >= 0) {
      ::close(fd);
    }
    return true;
  }

  // The reply into reply_: head and output usually come in one receive
  // (only this exchange's reply can be on the way).
  bool ReceiveReply(uint32_t out_cap, int timeout, int *fd, DeviceReplyHead *reply) {
    const MonoDeadline end(static_cast<uint32_t>(timeout < 0 ? 0 : timeout));
    // The buffer holds at most the head plus out_cap, so no receive can read beyond the largest
    // reply this call accepts.
    reply_.resize(kDeviceWireHead + size_t{out_cap});
    uint32_t have = 0, whole = kDeviceWireHead;
    while (have < whole) {
      pollfd p{fd_, POLLIN, 0};  // see DeviceWire_RecvAll: not asleep in the receive
      // One deadline covers the whole reply, so a peer sending in small pieces cannot stretch the
      // wait past the time-out.
      const int ready = ::poll(&p, 1, end.PollMs());
      if (ready < 0 && errno == EINTR) continue;
      if (ready <= 0) return false;
      const ssize_t k = DeviceWire_RecvSome(fd_, reply_.data() + have, static_cast<uint32_t>(reply_.size()) - have,
                                            have ? nullptr : fd);
      if (k < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      // 0 means the peer closed the stream.
      if (k <= 0) return false;
      have += static_cast<uint32_t>(k);
      // Once the head is complete it is parsed to learn out_len and extend whole; an out_len of 0
      // ends the loop at once.
      if (whole == kDeviceWireHead && have >= kDeviceWireHead) {
        if (!DeviceWire_ParseReply(reply_.data(), out_cap, reply)) return false;
        whole += reply->out_len;
      }
    }
    return have == whole;  // not more than its own head announced
  }

  BinarySemaphore turn_{true, BinarySemaphore::Order::kFair};
  std::vector<uint8_t> reply_;  // room for the longest reply so far (used in turn)
  const int fd_;
  std::atomic<bool> broken_{false};
  std::atomic<bool> disowned_{false};  // fd_ closed by a child after fork
  std::atomic<uint32_t> timeout_ms_{kDefaultCallTimeoutMs};
};

bool Exists(const std::string &path) {
  struct stat st {};
  // Only a socket counts; a regular file of that name is treated as absent.
  return ::stat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

std::string PathOf(DeviceClass cls, int index) { return DeviceBus_Folder() + "/" + DeviceBus_Name(cls, index); }

int FolderCount(DeviceClass cls) {
  if (cls == DeviceClass::Local) {
    // Any one of local0 to local3 gives a count of 1; only local2 present still counts 1.
    for (int i = 0; i < kDeviceMaxLocal; ++i)
      if (Exists(PathOf(cls, i))) return 1;
    return 0;
  }
  int n = 0;
  while (n < kDeviceMaxCards && Exists(PathOf(cls, n))) ++n;
  return n;
}

// Only a device served by our own user is believed.
bool OwnUser(int fd) {
  ucred cred{};
  socklen_t len = sizeof cred;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
  if (cred.uid == geteuid()) return true;
  // Set so the caller's trace reports a permission error for a foreign server.
  errno = EPERM;  // served by another user
  return false;
}

int32_t FolderOpen(DeviceClass cls, int index, std::unique_ptr<DeviceEndpoint> *out) {
  const std::string path = PathOf(cls, index);
  if (!Exists(path)) return Trace_Fail(err::kDeviceInterface, "device", path.c_str(), "no such device socket");
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // sun_path needs room for the terminating zero, so a path exactly its size is refused.
  if (path.size() >= sizeof addr.sun_path)
    return Trace_Errno(err::kDevicePath, "device", path.c_str(), ENAMETOOLONG);
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return Trace_Errno(err::kDeviceOpen, "socket", path.c_str(), errno);
  // A foreign owner takes the same close and trace path, with the EPERM OwnUser set.
  if (::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 || !OwnUser(fd)) {
    const int error = errno;
    ::close(fd);
    return Trace_Errno(err::kDeviceOpen, "connect", path.c_str(), error);
  }
  // Until the endpoint exists nothing else owns the socket, so a failed allocation closes it here.
  out->reset(new (std::nothrow) SocketEndpoint(fd));
  if (!*out) {
    ::close(fd);
    return Trace_Errno(err::kOs, "new", path.c_str(), ENOMEM);
  }
  return err::kOk;
}

}  // namespace

// A failed eventfd leaves fd_ at -1, which Valid() reports and RegisterEvent refuses.
DeviceEvent::DeviceEvent() : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

DeviceEvent::~DeviceEvent() {
  if (fd_ >= 0) ::close(fd_);
}

void DeviceEvent::Disown() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

void DeviceEvent::Signal() {
  const uint64_t one = 1;
  [[maybe_unused]] const ssize_t put = ::write(fd_, &one, sizeof one);  // full only if never read
}

bool DeviceEvent::WaitFor(uint32_t ms, const DeviceEvent *cancel) {
  return WaitUntil(MonoDeadline(ms).WaitTime(), cancel);
}

bool DeviceEvent::WaitUntil(WaitClock::time_point deadline, const DeviceEvent *cancel) {
  // Without cancel only the first entry is polled.
  pollfd p[2] = {{fd_, POLLIN, 0}, {cancel ? cancel->fd_ : -1, POLLIN, 0}};
  for (;;) {
    // ppoll takes the time left to the nanosecond: a poll in whole
    // milliseconds would end a short wait early or late.
    const timespec ts = TimespecUntil(deadline);
    const int rc = ::ppoll(p, cancel ? 2 : 1, &ts, nullptr);
    if (rc < 0 && errno == EINTR) continue;
    if (rc <= 0) return false;
    if (p[0].revents & POLLIN) {
      uint64_t count;
      // Reading empties the counter, which makes the event auto-reset; a failed read means another
      // waiter drained it, so the wait resumes for the time left.
      if (::read(fd_, &count, sizeof count) == sizeof count) return true;
      continue;  // another waiter took it
    }
    // Only cancel was ready; its counter is left unread, so it stays set.
    return false;  // cancelled
  }
}

void DeviceShared_Wait(const uint32_t *word, uint32_t value, WaitClock::time_point deadline) {
  const timespec ts = TimespecUntil(deadline);
  // No time left returns at once without a futex call.
  if (ts.tv_sec == 0 && ts.tv_nsec == 0) return;
  // Not a private futex: the word lies in memory another process maps too.
  ::syscall(SYS_futex, word, FUTEX_WAIT, value, &ts, nullptr, 0);
}

// INT_MAX wakes every sleeper on the word.
void DeviceShared_Wake(uint32_t *word) { ::syscall(SYS_futex, word, FUTEX_WAKE, INT_MAX, nullptr, nullptr, 0); }

Device::~Device() {
  Close();
  // The mapping is released only here, after the endpoint is gone, so pointers handed out stay
  // readable until destruction.
  if (area_.base) ::munmap(area_.base, area_.size);
}

std::shared_ptr<DeviceEndpoint> Device::Endpoint() {
  // The copy taken under mu_ keeps the endpoint alive for the caller's whole call even if Close
  // runs meanwhile.
  std::lock_guard<std::mutex> lock(mu_);
  return endpoint_;
}

bool Device::Call(uint32_t code, const void *in, uint32_t in_len, void *out, uint32_t out_cap, uint32_t *returned) {
  g_calls.fetch_add(1, std::memory_order_relaxed);
  const std::shared_ptr<DeviceEndpoint> ep = Endpoint();
  uint32_t got = 0;
  // The counter has already counted this attempt even when it is refused here for a closed device
  // or an oversized length.
  if (!ep || in_len > kDeviceMaxCallBytes || out_cap > kDeviceMaxCallBytes) return false;
  if (!ep->Call(code, static_cast<const uint8_t *>(in), in_len, static_cast<uint8_t *>(out), out_cap, &got))
    return false;
  // A longer reply fails here whichever endpoint produced it.
  if (got > out_cap) return false;
  if (returned) *returned = got;
  return true;
}

int32_t Device::MapShared(SharedArea *area) {
  std::lock_guard<std::mutex> lock(map_mu_);
  // Only the first successful call maps; a failure leaves area_ empty, so a later call tries
  // again.
  if (!area_.base) {
    const std::shared_ptr<DeviceEndpoint> ep = Endpoint();
    if (!ep) return Trace_Fail(err::kDeviceCall, "device map", nullptr, "the device is closed");
    uint64_t size = 0;
    const int fd = ep->ShareArea(&size);
    if (fd < 0) return Trace_Fail(err::kDeviceCall, "device map", nullptr, "the device shares no memory");
    struct stat st {};
    // The size must be from 1 byte to 4 GiB and the file at least that long, so reads within the
    // size never land past its end.
    const bool fits = size > 0 && size <= (uint64_t{1} << 32) && ::fstat(fd, &st) == 0 &&
                      static_cast<uint64_t>(st.st_size) >= size;
    void *base = fits ? ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0) : MAP_FAILED;
    // errno is saved before close can change it.
    const int error = fits ? errno : 0;
    ::close(fd);
    if (base == MAP_FAILED && !fits)
      return Trace_Fail(err::kDevicePath, "device map", nullptr, "the area is smaller than the %llu bytes claimed",
                        static_cast<unsigned long long>(size));
    if (base == MAP_FAILED) return Trace_Errno(err::kDevicePath, "mmap", nullptr, error);
    area_.base = static_cast<uint8_t *>(base);
    area_.size = size;
  }
  *area = area_;
  return err::kOk;
}

bool Device::RegisterEvent(uint32_t number, const DeviceEvent &event) {
  g_calls.fetch_add(1, std::memory_order_relaxed);
  const std::shared_ptr<DeviceEndpoint> ep = Endpoint();
  // An event whose eventfd failed is refused without calling the device.
  return ep && event.Valid() && ep->RegisterEvent(number, event.fd());
}

void Device::SetTimeout(uint32_t ms) {
  if (const std::shared_ptr<DeviceEndpoint> ep = Endpoint()) ep->SetTimeout(ms);
}

void Device::Interrupt() {
  if (const std::shared_ptr<DeviceEndpoint> ep = Endpoint()) ep->Interrupt();
}

void Device::Disown() {
  // Takes no lock, since in the child after fork a lock may have been held by a thread that no
  // longer exists.
  if (endpoint_) endpoint_->Disown();
}

// A call still running keeps the endpoint alive until it returns.
void Device::Close() {
  // ep is declared before the lock, so it is destroyed after mu_ is released and the endpoint's
  // destructor never runs under the lock.
  std::shared_ptr<DeviceEndpoint> ep;
  std::lock_guard<std::mutex> lock(mu_);
  ep.swap(endpoint_);
}

namespace DeviceBus {

int Count(DeviceClass cls) {
  if (DeviceProvider *p = g_provider.load()) {
    const int n = p->Count(cls);
    const int most = cls == DeviceClass::Local ? 1 : kDeviceMaxCards;
    // A provider's count is clamped to 0 to 16 for cards and 0 to 1 for local devices.
    return n < 0 ? 0 : n > most ? most : n;
  }
  return FolderCount(cls);
}

int32_t Open(DeviceClass cls, int index, std::unique_ptr<Device> *out) {
  // Local indices run 0 to 3, card indices 0 to 15.
  const int most = cls == DeviceClass::Local ? kDeviceMaxLocal : kDeviceMaxCards;
  if (index < 0 || index >= most)
    return Trace_Fail(err::kDeviceInterface, "device", nullptr, "index %d out of range", index);
  std::unique_ptr<DeviceEndpoint> endpoint;
  if (DeviceProvider *p = g_provider.load()) {
    endpoint = p->Open(cls, index);
    if (!endpoint)
      return Trace_Fail(err::kDeviceInterface, "device", DeviceBus_Name(cls, index).c_str(), "no such device");
  } else if (const int32_t rc = FolderOpen(cls, index, &endpoint)) {
    return rc;
  }
  out->reset(new (std::nothrow) Device(std::move(endpoint)));
  return *out ? err::kOk : Trace_Errno(err::kOs, "new", nullptr, ENOMEM);
}

void Close(std::unique_ptr<Device> &dev) {
  if (dev) dev->Close();
}

}  // namespace DeviceBus

DeviceProvider *DeviceBus_SetProvider(DeviceProvider *provider) { return g_provider.exchange(provider); }

uint64_t DeviceBus_CallCount() { return g_calls.load(std::memory_order_relaxed); }

std::string DeviceBus_Folder() {
  // secure_getenv yields null in secure-execution processes; an empty value is ignored too.
  if (const char *dir = secure_getenv("QUELVO_DEVICE_DIR"); dir && *dir) return dir;
  std::string path = LocalManager_Path();
  const size_t slash = path.rfind('/');
  // A manager path without a slash gives the current directory.
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// For example Pcie with index 3 gives "pcie3"; any class other than Pci or Pcie takes the "local"
// prefix.
std::string DeviceBus_Name(DeviceClass cls, int index) { return ClassPrefix(cls) + std::to_string(index); }

}  // namespace quelvo
