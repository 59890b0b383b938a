// PCI and PCIe card link: RTU frames in chunks through device calls. The
// requester reads its reply inside its wait; a poll thread reads what the
// controller pushes, every 2 ms and at once after a send.
#include "link/pci_transport.h"

#include <sched.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <new>

#include "base/errors.h"
#include "base/trace.h"
#include "link/conn_hooks.h"
#include "link/conn_table.h"
#include "link/connect_text.h"
#include "link/stoppable_thread.h"
#include "link/device_bus.h"
#include "link/mono_clock.h"

namespace quelvo {
namespace {

constexpr uint32_t kPollMs = 2;

struct PciState : LinkState {
  std::unique_ptr<Device> dev;
  int16_t driver_index = 0;
  uint16_t packet_size = 0;
  DeviceEvent card_event;
  // One reader of the card at a time, so a chunk sequence stays whole.
  std::mutex ring_lock;
  RxAssembler push_rx;  // pushed data has its own stream and so its own frame
  uint8_t push_buffer[MB_BUFFER_SIZE + MB_RX_SLACK] = {};
  PushQueue queued;
  StoppableThread poller;
};

PciState *StateIf(ConnRecord &r) { return static_cast<PciState *>(r.transport_state.get()); }

// Reads chunks of one kind while the card says more follow, at most ten per
// call; a frame longer than that is continued by the next call into the
// same stream, never into the other.
int32_t ReadChunks(ConnRecord &r, PciState &st, uint32_t operation, bool *got_data) {
  std::lock_guard<std::mutex> lock(st.ring_lock);
  uint8_t chunk[PCI_MAX_PACKET];
  for (int i = 0; i < PCI_MAX_CHUNKS_PER_READ; ++i) {
    uint32_t returned = 0;
    if (!st.dev->call(Pci_CardCode(st.driver_index, operation), nullptr, 0, chunk, st.packet_size, &returned)) {
      // The card is gone: the exchange that meets this closes the link.
      int32_t healthy = 0;
      r.fault_code.compare_exchange_strong(healthy, err::kDevicePath);
      if (r.engine.waiting.load()) r.engine.hooks.reply_signalled(r.engine);
      return Trace_Fail(err::kDevicePath, "device call", r.connect_string, "chunk read failed: the card is gone");
    }
    PciChunk c;
    if (!Pci_ParseChunk(chunk, returned, st.packet_size, &c)) return err::kOk;
    if (got_data) *got_data = true;
    if (operation == PCI_READ_REPLY) {
      Mb_FeedBytes(&r.engine, c.payload, c.length);
    } else {
      Mb_FeedStream(&r.engine, &st.push_rx, c.payload, c.length);
    }
    if (!c.more) break;
  }
  return err::kOk;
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
    if (ReadChunks(r, st, PCI_READ_PUSHED, nullptr) != err::kOk) break;
  }
  st.queued.Deliver(r);
}

void PciStop(ConnRecord &r) {
  r.run.store(false);
  if (PciState *st = StateIf(r)) {
    st->poller.RequestStop();
    st->card_event.Signal();
    if (st->dev) st->dev->interrupt();  // a call blocked in another process ends now
  }
}

// The state itself stays until the record goes: a second close may still
// be in stop, which looks at it.
void PciRelease(ConnRecord &r) {
  PciState *st = StateIf(r);
  if (st) st->poller.Join();
  if (st && st->dev) {
    st->dev->call(Pci_CardCode(st->driver_index, PCI_CLOSE), nullptr, 0, nullptr, 0, nullptr);
    DeviceBus::close(st->dev);
  }
}

int32_t Identify(PciState &st, const char *card) {
  uint8_t id[4] = {};
  uint32_t returned = 0;
  if (!st.dev->call(PCI_IDENTIFY, nullptr, 0, id, sizeof id, &returned) || returned < sizeof id)
    return Trace_Fail(err::kDevicePath, "device call", card, "identify failed");
  const auto index = static_cast<int16_t>(Mb_ReadLE16(id));
  const uint16_t size = Mb_ReadLE16(id + 2);
  if (index < 0) return Trace_Fail(err::kCardIndex, "device call", card, "card index %d", index);
  if (size < PCI_MIN_PACKET || size > PCI_MAX_PACKET)
    return Trace_Fail(err::kDevicePath, "device call", card, "packet size %u not from %u to %u", size,
                      PCI_MIN_PACKET, PCI_MAX_PACKET);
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
  auto *st = new (std::nothrow) PciState();
  if (!st) return Trace_Errno(err::kOs, "new", r.connect_string, ENOMEM);
  r.transport_state.reset(st);
  Mb_InitAssembler(&r.engine, &st->push_rx, st->push_buffer);
  const DeviceClass cls = target.card_class == CardClass::Pci ? DeviceClass::Pci : DeviceClass::Pcie;
  rc = DeviceBus::open(cls, target.index, &st->dev);
  if (rc == err::kOk) {
    st->dev->set_timeout(r.reply_timeout_ms.load());
    rc = Identify(*st, r.connect_string);
    if (rc != err::kOk) DeviceBus::close(st->dev);  // refused: no close call to a card we do not keep
  }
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

// Busy-waits for the card to take a chunk, within the link's time-out.
bool WaitCardReady(ConnRecord &r, PciState &st, uint64_t end) {
  for (;;) {
    uint8_t status[4] = {};
    uint32_t returned = 0;
    if (!st.dev->call(Pci_CardCode(st.driver_index, PCI_STATUS), nullptr, 0, status, sizeof status, &returned))
      return false;
    if (returned >= 1 && status[0] != PCI_CHUNK_OUT) return true;
    if (NowMs() > end || r.link_lock.IsShut()) return false;
    sched_yield();
  }
}

int32_t PciSend(ModbusEngine &e, const uint8_t *frame, uint32_t len) {
  ConnRecord &r = OwnerOf(e);
  r.reply_event.Reset();
  PciState *st = StateIf(r);
  if (!st || !st->dev) return Trace_Fail(err::kUnknown, "device call", r.connect_string, "the card is closed");
  const uint32_t payload_max = st->packet_size - PCI_CHUNK_HEAD;
  const uint64_t end = NowMs() + r.reply_timeout_ms.load();
  uint8_t chunk[PCI_MAX_PACKET];
  uint8_t number = len <= payload_max ? 0 : 1;
  for (uint32_t sent = 0; sent < len || len == 0;) {
    const uint32_t n = len - sent < payload_max ? len - sent : payload_max;
    const bool last = sent + n == len;
    chunk[0] = PCI_CHUNK_OUT;
    chunk[1] = number != 0 && last ? PCI_LAST_CHUNK : number;
    Mb_WriteLE16(chunk + 2, static_cast<uint16_t>(n));
    std::memcpy(chunk + PCI_CHUNK_HEAD, frame + sent, n);
    if (!WaitCardReady(r, *st, end))
      return Trace_Fail(err::kSend, "device call", r.connect_string, "the card took no chunk in time");
    if (!st->dev->call(Pci_CardCode(st->driver_index, PCI_WRITE), chunk, n + PCI_CHUNK_HEAD, nullptr, 0, nullptr))
      return Trace_Fail(err::kSend, "device call", r.connect_string, "chunk write failed");
    sent += n;
    if (number != 0 && number < PCI_LAST_CHUNK - 1) ++number;
    if (len == 0) break;
  }
  st->card_event.Signal();  // the poll thread looks for data at once
  return err::kOk;
}

// Polls the card without sleeping until the reply is in, a read fails or
// the time is up.
int32_t PciWaitReply(ModbusEngine &e, uint32_t timeout_ms) {
  ConnRecord &r = OwnerOf(e);
  PciState *st = StateIf(r);
  if (!st || !st->dev) return Trace_Fail(err::kUnknown, "device call", r.connect_string, "the card is closed");
  const uint64_t end = NowMs() + timeout_ms;
  while (!e.reply_ready.load(std::memory_order_acquire)) {
    bool got = false;
    const int32_t rc = ReadChunks(r, *st, PCI_READ_REPLY, &got);
    if (rc != err::kOk) return rc;
    if (e.reply_ready.load(std::memory_order_acquire) || NowMs() > end) break;
    if (r.link_lock.IsShut()) break;  // a close waits for this exchange
    if (!got) sched_yield();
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
  if (returned < PCI_CHUNK_HEAD || chunk[0] != PCI_CHUNK_IN || returned > packet_size) return false;
  const uint32_t length = Mb_ReadLE16(chunk + 2);
  if (length > returned - PCI_CHUNK_HEAD) return false;
  out->payload = chunk + PCI_CHUNK_HEAD;
  out->length = length;
  out->more = chunk[1] != 0 && chunk[1] != PCI_LAST_CHUNK;
  return true;
}

const LinkTransport kPciTransport = {&PciOpen, &PciStop, &PciRelease, PciHooks(), kDeviceFraming};

}  // namespace quelvo
