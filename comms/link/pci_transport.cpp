// PCI and PCIe card link: RTU frames in chunks through device calls. The
// requester reads its reply inside its wait; a poll thread reads what the
// controller pushes, every 2 ms and at once after a send.
#include "link/pci_transport.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <new>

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

constexpr uint32_t kPollMs = 2;

struct PciState : LinkState {
  std::unique_ptr<Device> dev;
  int16_t driver_index = 0;
  uint16_t packet_size = 0;
  DeviceEvent card_event;
  // One reader of the card at a time, so a chunk sequence stays whole. The
  // poll thread holds it while a callback runs: a stop shuts it, so that a
  // requester queued for it gives up instead of waiting for the callback
  // (which may be ending the process).
  BinarySemaphore ring_lock{true, BinarySemaphore::Order::kUnfair};
  RxAssembler push_rx;  // pushed data has its own stream and so its own frame
  uint8_t push_buffer[kMbBufferSize + kMbRxSlack] = {};
  PushQueue queued;
  StoppableThread poller;
};

PciState *StateIf(ConnRecord &r) { return static_cast<PciState *>(r.transport_state.get()); }

// ReadChunks under the ring lock.
int32_t ReadChunksHeld(ConnRecord &r, PciState &st, uint32_t operation, bool *got_data) {
  uint8_t chunk[kPciMaxPacket];
  for (int i = 0; i < kPciMaxChunksPerRead; ++i) {
    uint32_t returned = 0;
    if (!st.dev->Call(Pci_CardCode(st.driver_index, operation), nullptr, 0, chunk, st.packet_size, &returned)) {
      // The card is gone: the exchange that meets this closes the link.
      int32_t healthy = 0;
      r.fault_code.compare_exchange_strong(healthy, err::kDevicePath);
      if (r.engine.waiting.load()) r.engine.hooks.reply_signalled(r.engine);
      return Trace_Fail(err::kDevicePath, "device call", r.connect_string, "chunk read failed: the card is gone");
    }
    PciChunk c;
    if (!Pci_ParseChunk(chunk, returned, st.packet_size, &c)) return err::kOk;
    if (got_data) *got_data = true;
    if (operation == kPciReadReply) {
      Mb_FeedBytes(&r.engine, c.payload, c.length);
    } else {
      Mb_FeedStream(&r.engine, &st.push_rx, c.payload, c.length);
    }
    if (!c.more) break;
  }
  return err::kOk;
}

// Reads chunks of one kind while the card says more follow, at most ten per
// call; a frame longer than that is continued by the next call into the
// same stream, never into the other. 20009 once the link is being closed.
int32_t ReadChunks(ConnRecord &r, PciState &st, uint32_t operation, bool *got_data) {
  if (!st.ring_lock.AcquireUnlessShut()) return err::kHandle;
  const int32_t rc = ReadChunksHeld(r, st, operation, got_data);
  st.ring_lock.Release();
  return rc;
}

// A failed read ends the thread with the fault recorded: the next failing
// exchange closes the link, never this thread.
void PollThread(ConnRecord &r, PciState &st, StoppableThread &self) {
  Conn_EnterReaderThread(&r);
  const TraceScope about(r.connect_string);  // the link its faults are traced for
  while (r.run.load() && !self.StopRequested()) {
    st.card_event.WaitFor(kPollMs);
    if (!r.run.load() || self.StopRequested()) break;
    st.queued.Deliver(r);  // they came before what is read now
    if (ReadChunks(r, st, kPciReadPushed, nullptr) != err::kOk) break;
  }
  st.queued.Deliver(r);
}

void PciStop(ConnRecord &r) {
  r.run.store(false);
  if (PciState *st = StateIf(r)) {
    st->poller.RequestStop();
    st->card_event.Signal();
    st->ring_lock.Shut();
    if (st->dev) st->dev->Interrupt();  // a call blocked in another process ends now
  }
}

// The state itself stays until the record goes: a second close may still
// be in stop, which looks at it.
void PciRelease(ConnRecord &r) {
  PciState *st = StateIf(r);
  if (st) st->poller.Join();
  if (st && st->dev) {
    st->dev->Call(Pci_CardCode(st->driver_index, kPciClose), nullptr, 0, nullptr, 0, nullptr);
    DeviceBus::Close(st->dev);
  }
}

// In a child after fork: a close call or a shutdown would end the parent's
// link to the card, a signal stir its poll thread.
void PciDisown(ConnRecord &r) {
  PciState *st = StateIf(r);
  if (!st) return;
  if (st->dev) st->dev->Disown();
  st->card_event.Disown();
}

int32_t Identify(PciState &st, const char *card) {
  uint8_t id[4] = {};
  uint32_t returned = 0;
  if (!st.dev->Call(kPciIdentify, nullptr, 0, id, sizeof id, &returned) || returned < sizeof id)
    return Trace_Fail(err::kDevicePath, "device call", card, "identify failed");
  const auto index = static_cast<int16_t>(GetLe16(id));
  const uint16_t size = GetLe16(id + 2);
  if (index < 0) return Trace_Fail(err::kCardIndex, "device call", card, "card index %d", index);
  if (size < kPciMinPacket || size > kPciMaxPacket)
    return Trace_Fail(err::kDevicePath, "device call", card, "packet size %u not from %u to %u", size,
                      kPciMinPacket, kPciMaxPacket);
  st.driver_index = index;
  st.packet_size = size;
  return err::kOk;
}

int32_t PciOpen(ConnRecord &r) {
  PciStop(r);
  PciRelease(r);
  CardTarget target;
  int32_t rc = Conn_ParseCard(r.connect_string, &target);
  if (rc != err::kOk)
    return Trace_Fail(rc, "card", r.connect_string, "%s",
                      rc == err::kCardNumber ? "no such card" : "not PCI or PCIE and a number");
  std::unique_ptr<PciState> made(new (std::nothrow) PciState());
  if (!made) return Trace_Errno(err::kOs, "new", r.connect_string, ENOMEM);
  PciState *st = made.get();
  Mb_InitAssembler(&r.engine, &st->push_rx, st->push_buffer);
  const DeviceClass cls = target.card_class == CardClass::Pci ? DeviceClass::Pci : DeviceClass::Pcie;
  rc = DeviceBus::Open(cls, target.index, &st->dev);
  if (rc != err::kOk) return rc;
  // The card comes before the state is handed over: a stop reaches its calls
  // through it.
  if (!Conn_InstallState(r, made.release())) {
    rc = err::kHandle;
  } else {
    st->dev->SetTimeout(r.reply_timeout_ms.load());
    rc = Identify(*st, r.connect_string);
  }
  if (rc != err::kOk) DeviceBus::Close(st->dev);  // refused: no close call to a card we do not keep
  if (rc == err::kOk && !st->card_event.Valid()) rc = Trace_Fail(err::kOs, "eventfd", r.connect_string, "no event");
  if (rc == err::kOk) {
    r.run.store(true);
    ConnRecord *rec = &r;
    if (st->poller.Start([rec, st](StoppableThread &t) { PollThread(*rec, *st, t); })) return err::kOk;
    rc = Trace_Errno(err::kOs, "thread", r.connect_string, errno);
  }
  PciStop(r);
  PciRelease(r);
  return rc;
}

// A card signals nothing when it has a reply or room for a chunk: the
// requester looks again at once, then after pauses of a quarter of the time
// it has waited so far (from 20 us up to 10 ms), so a prompt card costs no
// pause, a slow one is seen at most a quarter late, and a silent one costs
// a look every 10 ms. A pause sleeps on the reply event, which a close (and
// a card read failing on the poll thread) sets.
class LookPacer {
 public:
  LookPacer(ConnRecord &r, const MonoDeadline &end) : r_(r), end_(end) {}
  // Sleeps until the next look; false once the time is up or the link closes.
  bool Pause() {
    if (Conn_IsClosing(r_)) return false;
    const uint64_t now = NowNs();
    if (end_.Passed()) return false;
    if (quick_) {
      quick_ = false;  // the first look again follows at once
    } else {
      const std::chrono::nanoseconds waited(static_cast<int64_t>(now - since_));
      const auto pause = std::clamp<std::chrono::nanoseconds>(waited / 4, kFirstPause, kLongestPause);
      r_.reply_event.WaitUntil(end_.Within(pause).WaitTime());
    }
    return !Conn_IsClosing(r_);
  }
  // Something came: the next look follows at once again, unless the time
  // is up or the link closes (false).
  bool Reset() {
    quick_ = true;
    since_ = NowNs();
    return !end_.Passed() && !Conn_IsClosing(r_);
  }

 private:
  static constexpr std::chrono::nanoseconds kFirstPause = std::chrono::microseconds(20);
  static constexpr std::chrono::nanoseconds kLongestPause = std::chrono::milliseconds(10);
  ConnRecord &r_;
  const MonoDeadline end_;
  uint64_t since_ = NowNs();
  bool quick_ = true;
};

// Waits for the card to take a chunk, within the link's time-out.
bool WaitCardReady(ConnRecord &r, PciState &st, const MonoDeadline &end) {
  LookPacer pacer(r, end);
  for (;;) {
    uint8_t status[4] = {};
    uint32_t returned = 0;
    if (!st.dev->Call(Pci_CardCode(st.driver_index, kPciStatus), nullptr, 0, status, sizeof status, &returned))
      return false;
    if (returned >= 1 && status[0] != kPciChunkOut) return true;
    if (!pacer.Pause()) return false;
  }
}

int32_t PciSend(ModbusEngine &e, const uint8_t *frame, uint32_t len) {
  ConnRecord &r = OwnerOf(e);
  r.reply_event.Reset();
  PciState *st = StateIf(r);
  if (!st || !st->dev) return Trace_Fail(err::kUnknown, "device call", r.connect_string, "the card is closed");
  const uint32_t payload_max = st->packet_size - kPciChunkHead;
  const MonoDeadline end(r.reply_timeout_ms.load());
  uint8_t chunk[kPciMaxPacket];
  uint8_t number = len <= payload_max ? 0 : 1;
  for (uint32_t sent = 0; sent < len || len == 0;) {
    const uint32_t n = len - sent < payload_max ? len - sent : payload_max;
    const bool last = sent + n == len;
    chunk[0] = kPciChunkOut;
    chunk[1] = number != 0 && last ? kPciLastChunk : number;
    PutLe16(chunk + 2, static_cast<uint16_t>(n));
    std::memcpy(chunk + kPciChunkHead, frame + sent, n);
    if (!WaitCardReady(r, *st, end))
      return Trace_Fail(err::kSend, "device call", r.connect_string, "the card took no chunk in time");
    if (!st->dev->Call(Pci_CardCode(st->driver_index, kPciWrite), chunk, n + kPciChunkHead, nullptr, 0, nullptr))
      return Trace_Fail(err::kSend, "device call", r.connect_string, "chunk write failed");
    sent += n;
    if (number != 0 && number < kPciLastChunk - 1) ++number;
    if (len == 0) break;
  }
  st->card_event.Signal();  // the poll thread looks for data at once
  return err::kOk;
}

// Reads the card until the reply is in, a read fails, the time is up or
// the link closes.
int32_t PciWaitReply(ModbusEngine &e, uint32_t timeout_ms) {
  ConnRecord &r = OwnerOf(e);
  PciState *st = StateIf(r);
  if (!st || !st->dev) return Trace_Fail(err::kUnknown, "device call", r.connect_string, "the card is closed");
  LookPacer pacer(r, MonoDeadline(timeout_ms));
  while (!e.reply_ready.load(std::memory_order_acquire)) {
    bool got = false;
    const int32_t rc = ReadChunks(r, *st, kPciReadReply, &got);
    if (rc != err::kOk) return rc;
    if (e.reply_ready.load(std::memory_order_acquire)) break;
    if (!(got ? pacer.Reset() : pacer.Pause())) break;
  }
  return err::kOk;
}

// A push completed by a requester waits for the poll thread: callbacks run there.
void PciOnPushed(ModbusEngine &e, uint8_t *packet, uint32_t len) {
  PciState *st = StateIf(OwnerOf(e));
  if (st->queued.Offer(e, packet, len)) st->card_event.Signal();
}

constexpr MbHooks PciHooks() {
  MbHooks h = Conn_StreamHooks(&PciSend, &PciWaitReply);
  h.pushed = &PciOnPushed;
  return h;
}

}  // namespace

bool Pci_ParseChunk(const uint8_t *chunk, uint32_t returned, uint32_t packet_size, PciChunk *out) {
  if (returned < kPciChunkHead || chunk[0] != kPciChunkIn || returned > packet_size) return false;
  const uint32_t length = GetLe16(chunk + 2);
  if (length > returned - kPciChunkHead) return false;
  out->payload = chunk + kPciChunkHead;
  out->length = length;
  out->more = chunk[1] != 0 && chunk[1] != kPciLastChunk;
  return true;
}

const LinkTransport kPciTransport = {&PciOpen, &PciStop, &PciRelease, PciHooks(), kDeviceFraming, &PciDisown};

}  // namespace quelvo
