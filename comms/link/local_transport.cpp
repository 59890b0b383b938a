// Local real-time controller link: frames through two rings in shared
// memory; a ring thread reads the receive ring when the device signals,
// and a waiting requester reads it itself.
#include "link/local_transport.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "base/binary_semaphore.h"
#include "base/errors.h"
#include "base/le_bytes.h"
#include "base/mono_clock.h"
#include "base/stoppable_thread.h"
#include "base/trace.h"
#include "link/conn_hooks.h"
#include "link/conn_table.h"
#include "link/connect_text.h"
#include "link/device_bus.h"

namespace quelvo {
namespace {

constexpr uint32_t kRingWaitMs = 20;
constexpr int kIndexReads = 64;  // reads of the device's index before it counts as changing forever
constexpr uint32_t kTextOutMax = QMC_TEXT_OUT_MAX;

struct ChannelEvents {
  std::vector<std::unique_ptr<DeviceEvent>> events;
};

struct LocalState : LinkState {
  std::unique_ptr<Device> dev;
  uint32_t driver_index = 0;
  SharedArea map;
  uint32_t area_size = 0, half = 0;
  uint32_t ring_offset = 0;
  uint32_t shared_base = 0;
  // One reader of the receive ring at a time. The ring thread holds it
  // while a callback runs: a stop shuts it, so that a requester queued for
  // it gives up instead of waiting for the callback (which may be ending
  // the process).
  BinarySemaphore ring_lock{true, BinarySemaphore::Order::kUnfair};
  DeviceEvent ring_event;
  DeviceEvent closing;   // set once by stop: ends every wait on the link's events
  std::atomic<bool> ring_thread_running{false};
  StoppableThread ring_thread;
  PushQueue queued;
  // Callback channels (guarded by cb_mu).
  std::mutex cb_mu;
  bool cb_set = false, cb_pending = false;
  uint16_t cb_id = 0;
  int32_t cb_count = 0;
  uint64_t send_base = 0;
  std::shared_ptr<ChannelEvents> cb_events;  // null once closed

  uint8_t *SendRing() const { return map.base + ring_offset; }
  uint8_t *ReceiveRing() const { return map.base + ring_offset + half; }
};

LocalState *StateIf(ConnRecord &r) {
  return r.transport == &kLocalTransport ? static_cast<LocalState *>(r.transport_state.get()) : nullptr;
}



// Words the device reads or writes at any time.
uint32_t LoadShared(const uint8_t *p) { return __atomic_load_n(reinterpret_cast<const uint32_t *>(p), __ATOMIC_ACQUIRE); }
void StoreShared(uint8_t *p, uint32_t v) { __atomic_store_n(reinterpret_cast<uint32_t *>(p), v, __ATOMIC_RELEASE); }

// The device's index, read until two reads agree.
bool StableIndex(const uint8_t *p, uint32_t *out) {
  uint32_t a = LoadShared(p);
  for (int i = 0; i < kIndexReads; ++i) {
    const uint32_t b = LoadShared(p);
    if (a == b) {
      *out = a;
      return true;
    }
    a = b;
  }
  return false;
}

// A device call that failed, traced with the link it was for.
int32_t CallFailed(const ConnRecord &r, int32_t code, const char *call) {
  return Trace_Fail(code, "device call", r.connect_string, "%s failed", call);
}

void Fault(ConnRecord &r, int32_t code) {
  int32_t healthy = 0;
  r.fault_code.compare_exchange_strong(healthy, code);
  if (r.engine.waiting.load()) r.engine.hooks.reply_signalled(r.engine);
}

bool Call(LocalState &st, uint32_t code, const void *in, uint32_t in_len, void *out, uint32_t out_cap,
          uint32_t *returned = nullptr) {
  uint32_t got = 0;
  if (!st.dev->Call(code, in, in_len, out, out_cap, &got)) return false;
  if (returned) *returned = got;
  return true;
}

int32_t Kick(LocalState &st, uint32_t argument) {
  uint8_t in[8], out[8];
  PutLe32(in, st.driver_index);
  PutLe32(in + 4, argument);
  return Call(st, kLocalKick, in, sizeof in, out, sizeof out) ? err::kOk : err::kDeviceCall;
}

// ReadRing under the ring lock.
int32_t ReadRingHeld(ConnRecord &r, LocalState &st, bool *got) {
  uint8_t bytes[kLocalRingData];
  uint32_t taken = 0, new_read = 0;
  if (Local_RingTake(st.ReceiveRing(), bytes, &taken, &new_read) != err::kOk) {
    Fault(r, err::kDeviceCall);
    return Trace_Fail(err::kDeviceCall, "receive ring", r.connect_string, "its indices are out of range");
  }
  *got = taken != 0;
  if (!taken) return err::kOk;
  StoreShared(st.ReceiveRing() + 4, new_read);  // the room is the device's again
  Mb_FeedBytes(&r.engine, bytes, taken);
  return err::kOk;
}

// Step 2 of a ring read: under the ring lock, everything the ring holds into
// the engine. `got` tells whether there was anything. 20009 once the link
// is being closed.
int32_t ReadRing(ConnRecord &r, LocalState &st, bool *got) {
  if (!st.ring_lock.AcquireUnlessShut()) return err::kHandle;
  const int32_t rc = ReadRingHeld(r, st, got);
  st.ring_lock.Release();
  return rc;
}

// One look at the receive ring for a requester; without a ring thread the
// device is asked first to process its rings.
int32_t RingLook(ConnRecord &r, LocalState &st) {
  if (!st.ring_thread_running.load() && Kick(st, 1) != err::kOk) {
    Fault(r, err::kDeviceCall);
    return CallFailed(r, err::kDeviceCall, "kick");
  }
  bool got = false;
  return ReadRing(r, st, &got);
}

// A failure ends the thread with the fault recorded: the next failing
// exchange closes the link, never this thread.
void RingThread(ConnRecord &r, LocalState &st, StoppableThread &self) {
  Conn_EnterReaderThread(&r);
  const TraceScope about(r.connect_string);  // the link its faults are traced for
  while (r.run.load() && !self.StopRequested()) {
    st.queued.Deliver(r);  // they came before what is read now
    bool got = false;
    if (ReadRing(r, st, &got) != err::kOk) break;
    if (got) continue;
    if (!st.dev->RegisterEvent(st.driver_index, st.ring_event)) {
      Fault(r, CallFailed(r, err::kDeviceCall, "event registration"));
      break;
    }
    st.ring_event.WaitFor(kRingWaitMs);
  }
  st.ring_thread_running.store(false);
  // A requester asleep until this thread reads its reply reads for itself now.
  if (r.engine.waiting.load()) r.engine.hooks.reply_signalled(r.engine);
  st.queued.Deliver(r);
}

void LocalStop(ConnRecord &r) {
  r.run.store(false);
  if (LocalState *st = StateIf(r)) {
    st->ring_thread.RequestStop();
    st->ring_event.Signal();
    st->closing.Signal();
    st->ring_lock.Shut();
    if (st->dev) st->dev->Interrupt();
  }
}

// In a child after fork: a close call or a shutdown would end the parent's
// link to the controller, a signal stir its threads. The shared memory stays
// mapped (pointers into it may have been handed out).
void LocalDisown(ConnRecord &r) {
  LocalState *st = StateIf(r);
  if (!st) return;
  if (st->dev) st->dev->Disown();
  st->ring_event.Disown();
  st->closing.Disown();
  if (st->cb_events)
    for (auto &ev : st->cb_events->events) ev->Disown();
}

// The state, and with it the mapping, stays until the record goes: a
// caller may still read through a pointer it got before the close.
void LocalRelease(ConnRecord &r) {
  LocalState *st = StateIf(r);
  if (st) st->ring_thread.Join();
  if (!st || !st->dev) return;
  uint8_t in[4], out[4];
  PutLe32(in, st->driver_index);
  st->dev->Call(kLocalClose, in, sizeof in, out, sizeof out, nullptr);
  DeviceBus::Close(st->dev);
  std::lock_guard<std::mutex> lock(st->cb_mu);
  st->cb_events.reset();
}

// Opens the device st.dev names: its open call, its shared area.
int32_t OpenDevice(ConnRecord &r, LocalState &st) {
  st.dev->SetTimeout(r.reply_timeout_ms.load());
  uint8_t reply[kLocalOpenReply] = {};
  uint32_t returned = 0;
  if (!Call(st, kLocalOpen, nullptr, 0, reply, sizeof reply, &returned))
    return CallFailed(r, err::kDeviceSilent, "open");
  // Refusals are read before the mapping is asked for: a refusing device may share nothing.
  LocalOpenReply open;
  int32_t rc = Local_ParseOpenReply(reply, returned, UINT64_MAX, &open);
  if (rc != err::kOk) return Trace_Bytes(rc, "device open", r.connect_string, reply, returned, "the open is refused");
  rc = st.dev->MapShared(&st.map);
  if (rc != err::kOk) return rc;
  rc = Local_ParseOpenReply(reply, returned, st.map.size, &open);
  if (rc != err::kOk)
    return Trace_Fail(rc, "device open", r.connect_string, "its rings lie beyond the %llu bytes shared",
                      static_cast<unsigned long long>(st.map.size));
  st.driver_index = static_cast<uint32_t>(open.device_index);
  st.area_size = open.area_size;
  st.half = open.area_size / 2;
  st.ring_offset = open.ring_offset;
  st.shared_base = open.shared_base;
  return err::kOk;
}

int32_t LocalOpen(ConnRecord &r) {
  LocalStop(r);
  LocalRelease(r);
  int16_t index = 0;
  Conn_ParseLocal(r.connect_string, &index, r.connect_string, sizeof r.connect_string);
  std::unique_ptr<LocalState> made(new (std::nothrow) LocalState());
  if (!made) return Trace_Errno(err::kOs, "new", r.connect_string, ENOMEM);
  LocalState *st = made.get();
  if (const int32_t rc = DeviceBus::Open(DeviceClass::Local, index, &st->dev)) return rc;
  // The device comes before the state is handed over: a stop reaches its
  // calls through it.
  if (!Conn_InstallState(r, made.release())) {
    DeviceBus::Close(st->dev);
    return err::kHandle;
  }
  int32_t rc = OpenDevice(r, *st);
  if (rc == err::kOk && (!st->ring_event.Valid() || !st->closing.Valid()))
    rc = Trace_Fail(err::kOs, "eventfd", r.connect_string, "no event");
  if (rc == err::kOk) {
    r.run.store(true);
    st->ring_thread_running.store(true);
    ConnRecord *rec = &r;
    if (st->ring_thread.Start([rec, st](StoppableThread &t) { RingThread(*rec, *st, t); })) return err::kOk;
    st->ring_thread_running.store(false);
    rc = Trace_Errno(err::kOs, "thread", r.connect_string, errno);
  }
  LocalStop(r);
  LocalRelease(r);
  return rc;
}

int32_t LocalSend(ModbusEngine &e, const uint8_t *frame, uint32_t len) {
  ConnRecord &r = OwnerOf(e);
  r.reply_event.Reset();
  LocalState *st = StateIf(r);
  if (!st || !st->dev) return Trace_Fail(err::kUnknown, "send ring", r.connect_string, "the device is closed");
  if (r.fault_code.load() != 0)
    return Trace_Fail(err::kSend, "send ring", r.connect_string, "the link has failed (%d)", r.fault_code.load());
  uint8_t *ring = st->SendRing();
  const uint32_t write = LoadShared(ring);
  uint32_t read = 0;
  if (!StableIndex(ring + 4, &read) || write >= kLocalRingData || read >= kLocalRingData) {
    Fault(r, err::kDeviceCall);
    return Trace_Fail(err::kSend, "send ring", r.connect_string, "its indices are out of range");
  }
  if (len > Local_RingFree(write, read))
    return Trace_Fail(err::kSend, "send ring", r.connect_string, "no room for %u bytes", len);
  const uint32_t first = len < kLocalRingData - write ? len : kLocalRingData - write;
  std::memcpy(ring + kLocalRingHead + write, frame, first);
  std::memcpy(ring + kLocalRingHead, frame + first, len - first);
  // A sequentially consistent store: the data before it are visible to the
  // device first, and nothing later moves ahead of it.
  __atomic_store_n(reinterpret_cast<uint32_t *>(ring), (write + len) % kLocalRingData, __ATOMIC_SEQ_CST);
  return err::kOk;
}

// The device answers a request while the prepare call runs, so the reply
// is usually in the ring when the call returns and one look takes it. What
// comes later the ring thread reads when the device sets the ring event; the
// requester sleeps on the reply event meanwhile, which the engine sets once
// the reply is whole (and a close sets to end the wait). Without a ring
// thread the requester waits on the ring event itself.
int32_t LocalWaitReply(ModbusEngine &e, uint32_t timeout_ms) {
  ConnRecord &r = OwnerOf(e);
  LocalState *st = StateIf(r);
  if (!st || !st->dev) return Trace_Fail(err::kUnknown, "receive ring", r.connect_string, "the device is closed");
  Local_Prepare(r);  // a failure only marks the fault
  const MonoDeadline end(timeout_ms);
  for (;;) {
    if (const int32_t rc = RingLook(r, *st)) return rc;
    if (e.reply_ready.load(std::memory_order_acquire) || Conn_IsClosing(r) || end.Passed()) break;
    if (st->ring_thread_running.load()) {
      // A set event may be the previous reply's late signal: look again.
      if (!r.reply_event.WaitUntil(end.WaitTime())) break;
    } else if (st->dev->RegisterEvent(st->driver_index, st->ring_event)) {
      st->ring_event.WaitUntil(end.Within(std::chrono::milliseconds(kRingWaitMs)).WaitTime(), &st->closing);
    } else {
      Fault(r, err::kDeviceCall);
      return CallFailed(r, err::kDeviceCall, "event registration");
    }
  }
  return err::kOk;
}

void LocalOnPushed(ModbusEngine &e, uint8_t *packet, uint32_t len) {
  LocalState *st = StateIf(OwnerOf(e));
  if (st->queued.Offer(e, packet, len)) st->ring_event.Signal();
}

constexpr MbHooks LocalHooks() {
  MbHooks h = Conn_StreamHooks(&LocalSend, &LocalWaitReply);
  h.pushed = &LocalOnPushed;
  return h;
}

// The state of an open local link, or null.
LocalState *Open(ConnRecord &r) {
  LocalState *st = StateIf(r);
  return st && st->map.base ? st : nullptr;
}

int32_t SixteenBytes(ConnRecord &r, uint32_t code, uint32_t argument, uint32_t out[4]) {
  LocalState *st = Open(r);
  if (!st) return err::kNeedLocalLink;
  uint8_t in[16] = {}, reply[16] = {};
  PutLe32(in, argument);
  uint32_t returned = 0;
  if (!Call(*st, code, in, sizeof in, reply, sizeof reply, &returned) || returned < sizeof reply)
    return CallFailed(r, err::kDeviceCall, code == kLocalHmiInfo ? "HMI info" : "latch info");
  for (int i = 0; i < 4; ++i) out[i] = GetLe32(reply + 4 * i);
  return err::kOk;
}

}  // namespace

int32_t Local_ParseOpenReply(const uint8_t *reply, uint32_t returned, uint64_t mapped, LocalOpenReply *out) {
  if (returned < kLocalOpenReply) return err::kDeviceSilent;
  LocalOpenReply o;
  o.device_index = static_cast<int32_t>(GetLe32(reply));
  o.area_size = GetLe32(reply + 4);
  o.ring_offset = GetLe32(reply + 8);
  o.shared_base = GetLe32(reply + 16);
  o.error = static_cast<int32_t>(GetLe32(reply + 24));
  if (o.device_index < 0) return o.error != 0 ? o.error : err::kDeviceSilent;
  const uint64_t half = o.area_size / 2;
  // Below one ring per half the rings would overlap; unaligned they could
  // not hold their index words.
  if (half < kLocalRingSize || o.ring_offset % 4 != 0 || half % 4 != 0) return err::kDeviceSilent;
  if (uint64_t{o.ring_offset} + o.area_size > mapped || o.shared_base > mapped) return err::kDeviceSilent;
  *out = o;
  return err::kOk;
}

int32_t Local_RingTake(const uint8_t *ring, uint8_t *out, uint32_t *taken, uint32_t *new_read) {
  uint32_t write = 0;
  const uint32_t read = LoadShared(ring + 4);
  if (!StableIndex(ring, &write) || write >= kLocalRingData || read >= kLocalRingData) return err::kDeviceCall;
  const uint8_t *data = ring + kLocalRingHead;
  uint32_t n = 0;
  if (write >= read) {
    n = write - read;
    std::memcpy(out, data + read, n);
  } else {
    const uint32_t tail = kLocalRingData - read;
    std::memcpy(out, data + read, tail);
    std::memcpy(out + tail, data, write);
    n = tail + write;
  }
  *taken = n;
  *new_read = write;
  return err::kOk;
}

bool Local_HasSharedMemory(ConnRecord &r) { return Open(r) != nullptr; }

int32_t Local_Kick(ConnRecord &r, uint32_t argument) {
  LocalState *st = Open(r);
  if (!st) return err::kNeedLocalLink;
  return Kick(*st, argument) == err::kOk ? err::kOk : CallFailed(r, err::kDeviceCall, "kick");
}

int32_t Local_Prepare(ConnRecord &r) {
  LocalState *st = Open(r);
  if (!st) return err::kNeedLocalLink;
  if (Call(*st, kLocalPrepare, nullptr, 0, nullptr, 0)) return err::kOk;
  int32_t healthy = 0;
  r.fault_code.compare_exchange_strong(healthy, err::kDeviceCall);
  return CallFailed(r, err::kDeviceCall, "prepare");
}

int32_t Local_GetHmiInfo(ConnRecord &r, uint32_t selector, uint32_t out[4]) {
  return SixteenBytes(r, kLocalHmiInfo, selector, out);
}

int32_t Local_GetLatchInfo(ConnRecord &r, uint32_t latch, uint32_t out[4]) {
  return SixteenBytes(r, kLocalLatchInfo, latch, out);
}

int32_t Local_GetHmiKeys(ConnRecord &r, uint32_t first, uint32_t second, uint32_t out[2]) {
  LocalState *st = Open(r);
  if (!st) return err::kNeedLocalLink;
  uint8_t in[8], reply[8] = {};
  PutLe32(in, first);
  PutLe32(in + 4, second);
  uint32_t returned = 0;
  if (!Call(*st, kLocalHmiKeys, in, sizeof in, reply, sizeof reply, &returned) || returned < sizeof reply)
    return CallFailed(r, err::kDeviceCall, "HMI keys");
  out[0] = GetLe32(reply);
  out[1] = GetLe32(reply + 4);
  return err::kOk;
}

int32_t Local_GetRegister(ConnRecord &r, uint32_t area, uint32_t bits, uint32_t start, uint32_t count,
                          uint8_t *dest, uint32_t *bytes) {
  LocalState *st = Open(r);
  if (!st) return err::kNeedLocalLink;
  const uint64_t want = static_cast<uint64_t>(count) * bits / 8;
  if (want > kLocalRegisterMax) return err::kBufferTooSmall;
  std::vector<uint8_t> buffer(kLocalRegisterMax);
  PutLe32(buffer.data(), area);
  PutLe32(buffer.data() + 4, bits);
  PutLe32(buffer.data() + 8, start);
  PutLe32(buffer.data() + 12, count);
  uint32_t returned = 0;
  if (!Call(*st, kLocalRegister, buffer.data(), 16, buffer.data(), kLocalRegisterMax, &returned))
    return CallFailed(r, err::kDeviceCall, "register read");
  if (returned < want)
    return Trace_Bytes(err::kReplyLength, "device call", r.connect_string, buffer.data(), returned,
                       "register read: %u bytes where %llu were asked", returned,
                       static_cast<unsigned long long>(want));
  std::memcpy(dest, buffer.data(), want);
  *bytes = static_cast<uint32_t>(want);
  return err::kOk;
}

int32_t Local_DirectCommand(ConnRecord &r, const char *text, char *reply) {
  LocalState *st = Open(r);
  if (!st) return err::kNeedLocalLink;
  const size_t len = strnlen(text, st->half);
  if (len >= st->half) return err::kArgument;
  std::vector<char> work;
  try {
    work.resize(st->half + 4);
  } catch (const std::bad_alloc &) {
    return Trace_Errno(err::kUnknown, "new", r.connect_string, ENOMEM);
  }
  std::memcpy(work.data(), text, len + 1);
  uint32_t returned = 0;
  if (!Call(*st, kLocalDirect, work.data(), static_cast<uint32_t>(len + 1), work.data(),
            static_cast<uint32_t>(work.size()), &returned))
    return CallFailed(r, err::kDeviceCall, "direct command");
  const size_t answer = strnlen(work.data(), returned);
  if (answer + 1 > kTextOutMax)
    return Trace_Fail(err::kReplyLength, "device call", r.connect_string, "a reply text of %zu bytes", answer);
  std::memcpy(reply, work.data(), answer);
  reply[answer] = '\0';
  return err::kOk;
}

uint8_t *Local_SharedAt(ConnRecord &r, uint32_t offset, uint32_t length) {
  LocalState *st = Open(r);
  if (!st) return nullptr;
  const uint64_t at = uint64_t{st->shared_base} + offset;
  return at < st->map.size && length <= st->map.size - at ? st->map.base + at : nullptr;
}

int32_t Local_MailboxBase(uint32_t shared_base, uint32_t area, int32_t count, int32_t offset, uint64_t mapped,
                          uint64_t *base) {
  const uint64_t at = uint64_t{shared_base} + static_cast<uint32_t>(offset);
  if (offset < 0 || at % 4 != 0 || count < 1 || count > kLocalMaxChannels ||
      at + static_cast<uint64_t>(count) * area > mapped)
    return err::kReplyLength;
  *base = at;
  return err::kOk;
}

int32_t Local_CallbacksBegin(ConnRecord &r, int32_t count) {
  LocalState *st = Open(r);
  if (!st) return err::kNeedLocalLink;
  std::lock_guard<std::mutex> lock(st->cb_mu);
  if (st->cb_set || st->cb_pending) return err::kCallbacksSet;
  if (count < 1 || count > kLocalMaxChannels) return err::kArgument;
  auto events = std::make_shared<ChannelEvents>();
  for (int32_t i = 0; i < count; ++i) {
    events->events.push_back(std::make_unique<DeviceEvent>());
    if (!events->events.back()->Valid()) return Trace_Errno(err::kOs, "eventfd", r.connect_string, errno);
  }
  st->cb_events = std::move(events);
  st->cb_pending = true;
  return err::kOk;
}

int32_t Local_CallbacksCommit(ConnRecord &r, uint16_t id, int32_t send_offset) {
  LocalState *st = Open(r);
  if (!st) return err::kNeedLocalLink;
  std::lock_guard<std::mutex> lock(st->cb_mu);
  const int32_t count = st->cb_events ? static_cast<int32_t>(st->cb_events->events.size()) : 0;
  uint64_t base = 0;
  if (Local_MailboxBase(st->shared_base, st->area_size, count, send_offset, st->map.size, &base) != err::kOk) {
    st->cb_events.reset();
    st->cb_pending = false;
    return Trace_Fail(err::kReplyLength, "callback set-up", r.connect_string,
                      "%d mailboxes at offset %d lie beyond the shared memory", count, send_offset);
  }
  st->cb_id = id;
  st->cb_count = count;
  st->send_base = base;
  st->cb_set = true;
  st->cb_pending = false;
  return err::kOk;
}

void Local_CallbacksAbort(ConnRecord &r) {
  if (LocalState *st = Open(r)) {
    std::lock_guard<std::mutex> lock(st->cb_mu);
    st->cb_events.reset();
    st->cb_pending = false;
  }
}

uint16_t Local_CallbackId(ConnRecord &r) {
  LocalState *st = Open(r);
  if (!st) return 0;
  std::lock_guard<std::mutex> lock(st->cb_mu);
  return st->cb_id;
}

int32_t Local_CallbackCount(ConnRecord &r) {
  LocalState *st = Open(r);
  if (!st) return 0;
  std::lock_guard<std::mutex> lock(st->cb_mu);
  return st->cb_set ? st->cb_count : 0;
}

void Local_CallbacksClosed(ConnRecord &r) {
  LocalState *st = Open(r);
  if (!st) return;
  std::lock_guard<std::mutex> lock(st->cb_mu);
  if (!st->cb_events) return;
  // A wait running now holds its own reference; the wake makes it return.
  for (auto &ev : st->cb_events->events) ev->Signal();
  st->cb_events.reset();
}

uint8_t *Local_Mailbox(ConnRecord &r, int32_t channel, bool receive) {
  LocalState *st = Open(r);
  if (!st) return nullptr;
  std::lock_guard<std::mutex> lock(st->cb_mu);
  if (!st->cb_set || channel < 0 || channel >= st->cb_count) return nullptr;
  const uint64_t at = st->send_base + static_cast<uint64_t>(channel) * st->area_size + (receive ? st->half : 0);
  return st->map.base + at;
}

bool Local_MailboxFull(ConnRecord &r, int32_t channel) {
  const uint8_t *box = Local_Mailbox(r, channel, true);
  return box && LoadShared(box) == kMailboxFull;
}

int32_t Local_WriteAck(ConnRecord &r, int32_t channel, int32_t value, const char *text) {
  uint8_t *in = Local_Mailbox(r, channel, true);
  uint8_t *out = Local_Mailbox(r, channel, false);
  if (!in || !out) return err::kArgument;
  LocalState *st = Open(r);
  if (!text) text = "";
  const size_t len = strnlen(text, st->half);
  if (st->half < kMailboxHead + 1 || len > st->half - kMailboxHead - 1) return err::kArgument;
  const uint32_t message = LoadShared(in + 4);  // before the controller may reuse the mailbox
  if (LoadShared(in) == kMailboxFull) StoreShared(in, kMailboxTaken);
  PutLe32(out + 4, message);
  PutLe32(out + 8, static_cast<uint32_t>(value));
  std::memcpy(out + kMailboxHead, text, len);
  out[kMailboxHead + len] = 0;
  PutLe32(out + 12, static_cast<uint32_t>(len));
  StoreShared(out, kMailboxFull);  // last: the controller sees a whole answer
  DeviceShared_Wake(reinterpret_cast<uint32_t *>(out));  // and need not look for it again and again
  return err::kOk;
}

int32_t Local_WaitChannel(ConnRecord &r, int32_t channel, uint32_t ms) {
  LocalState *st = Open(r);
  if (!st) return err::kNeedLocalLink;
  std::shared_ptr<ChannelEvents> events;
  uint32_t number = 0;
  {
    std::lock_guard<std::mutex> lock(st->cb_mu);
    if (!st->cb_set || channel < 0 || channel >= st->cb_count || !st->cb_events) return err::kArgument;
    events = st->cb_events;
    number = uint32_t{st->cb_id} + static_cast<uint32_t>(channel);
  }
  DeviceEvent &ev = *events->events[static_cast<size_t>(channel)];
  if (!st->dev->RegisterEvent(number, ev)) return CallFailed(r, err::kUnknown, "event registration");
  // A message that came before the event was registered signalled nothing:
  // it is seen here instead of being waited for.
  if (Local_MailboxFull(r, channel)) return err::kOk;
  ev.WaitFor(ms, &st->closing);
  return Conn_IsClosing(r) ? err::kHandle : err::kOk;  // a close ended the wait
}

const LinkTransport kLocalTransport = {&LocalOpen, &LocalStop, &LocalRelease, LocalHooks(), kDeviceFraming,
                                       &LocalDisown};

}  // namespace quelvo
