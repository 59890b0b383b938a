// Opening, closing and destroying a record, and the transport registry.
#include <cstring>

#include "base/errors.h"
#include "base/mono_clock.h"
#include "base/trace.h"
#include "link/conn_table.h"
#include "link/eth_transport.h"
#include "link/local_transport.h"
#include "link/pci_transport.h"
#include "link/serial_transport.h"

namespace quelvo {
namespace {

constexpr int32_t kKinds = 6;

std::atomic<CloseSeam> g_close_seam{nullptr};

void Seam(const ConnRecord &r, CloseStep step) {
  if (CloseSeam seam = g_close_seam.load()) seam(r, step);
}

std::atomic<const LinkTransport *> g_transports[kKinds] = {
    nullptr, &kComTransport, &kEthTransport, nullptr, &kPciTransport, &kLocalTransport};

bool KnownKind(int32_t kind) {
  return kind == CONN_COM || kind == CONN_ETH || kind == CONN_PCI || kind == CONN_LOCAL;
}

// What an open of a kind gives when its transport is not part of this build:
// the error of that transport failing to find its port, host or device.
int32_t AbsentError(int32_t kind) {
  switch (kind) {
    case CONN_COM: return err::kCom;
    case CONN_ETH: return err::kEth;
    default: return err::kDeviceInterface;
  }
}

void ResetFields(ConnRecord &r, uint32_t timeout_ms) {
  r.open_marker.store(CONN_OPEN_MAGIC);
  r.run.store(false);
  r.link_broken.store(false);
  r.reply_timeout_ms.store(timeout_ms);
  r.axis_count = 0;
  r.autoclose_count.store(kConnDefaultAutoClose);
  r.consecutive_timeouts.store(0);
  r.fault_code.store(0);
  r.closing_event.Reset();
  r.autoup_callback.store(nullptr);
  r.last_pushed_sequence = 0xFFFF;
  r.transfer_progress.store(0.0f);
  r.transfer_lock.Reopen();  // shut by the last close
}

// Ends the waits of a close's victims at once: the transport stops (its
// contract allows a second stop under the locks) and a requester asleep on
// the reply event, or a command job pausing between polls, wakes to find
// the link closing.
void Interrupt(ConnRecord &r) {
  if (r.transport && r.transport->stop) r.transport->stop(r);
  r.reply_event.Set();
  r.closing_event.Set();
}

int32_t FailOpen(ConnRecord &r, int32_t rc) {
  r.open_marker.store(0);
  return rc;
}

// Sets the record up for its transport, under the open gate (see the
// record): 0, or why the open cannot go on.
int32_t PrepareRecord(int32_t kind, const char *connect, ConnRecord &r, uint32_t reply_timeout_ms,
                      const LinkTransport **transport) {
  std::lock_guard<std::mutex> gate(r.open_gate);
  if (r.calls_ended.load()) return err::kHandle;  // the reset below would undo their end
  ResetFields(r, reply_timeout_ms);
  if (!KnownKind(kind)) return FailOpen(r, err::kArgument);
  const LinkTransport *t = Conn_TransportFor(kind);
  if (!t || !t->open)
    return FailOpen(r, Trace_Fail(AbsentError(kind), "open", connect, "no transport for kind %d in this build", kind));
  if (Mb_Init(&r.engine, t->framing.backend, kMbBufferSize, r.send_buffer, r.reply_buffer, r.receive_buffer) !=
      err::kOk)
    return FailOpen(r, Trace_Fail(err::kOs, "open", connect, "the Modbus engine cannot be set up"));
  r.engine.owner = &r;
  r.engine.kind = static_cast<uint8_t>(kind);
  r.framing = &t->framing;
  std::strncpy(r.connect_string, connect ? connect : "", sizeof r.connect_string - 1);
  r.connect_string[sizeof r.connect_string - 1] = '\0';
  r.transport = t;
  r.engine.hooks = t->hooks;
  *transport = t;
  return err::kOk;
}

}  // namespace

const LinkTransport *Conn_TransportFor(int32_t kind) {
  return kind >= 0 && kind < kKinds ? g_transports[kind].load() : nullptr;
}

const LinkTransport *Conn_SetTransport(int32_t kind, const LinkTransport *transport) {
  if (kind < 0 || kind >= kKinds) return nullptr;
  return g_transports[kind].exchange(transport);
}

int32_t Conn_Open(int32_t kind, const char *connect, ConnRecord *rec, uint32_t reply_timeout_ms) {
  if (!rec) return err::kArgument;
  ConnRecord &r = *rec;
  const LinkTransport *t = nullptr;
  int32_t rc = PrepareRecord(kind, connect, r, reply_timeout_ms, &t);
  if (rc == err::kOk) rc = t->open(r);
  // Whatever the transport made of being stopped, an open whose calls were
  // ended gives what every call ended so gives.
  if (r.calls_ended.load())
    return FailOpen(r, Trace_Fail(err::kHandle, "open", connect, "ended before the link was up: the library unloads"));
  if (rc != err::kOk) return FailOpen(r, rc);
  Conn_MarkSlot(rec, SlotState::Open);
  return err::kOk;
}

bool Conn_InstallState(ConnRecord &rec, LinkState *state) {
  std::lock_guard<std::mutex> gate(rec.open_gate);
  rec.transport_state.reset(state);
  return !rec.calls_ended.load();
}

void Conn_SetCloseSeam(CloseSeam seam) { g_close_seam.store(seam); }

// Waiting callers are refused at once (20009) instead of each being served
// in turn by a link that is going away, and the exchange in flight is cut
// short (also 20009): the transport is stopped before the closer waits for
// the locks, so its waits end and its threads wake. The closer still waits
// for a command-text job to give the command lock back, which it does at its
// next exchange. A thread of the link that closes it never waits for a close
// already running (that one joins it) and leaves its own join to the table.
int32_t Conn_Close(ConnRecord *rec) {
  if (!rec) return err::kOk;
  ConnRecord &r = *rec;
  const bool own = Conn_OnOwnLinkThread(rec);
  bool have_link = false;
  if (own) {
    // A reader may be what the holder of either lock waits for: take both
    // at once or leave the close to the next failing exchange (the fault
    // stays recorded) or to the job's V.
    Seam(r, CloseStep::kOwnThreadCloses);
    if (!r.command_lock.TryAcquire()) return err::kOk;
    if (!(have_link = r.link_lock.TryAcquire())) {
      r.command_lock.Release();
      return err::kOk;
    }
  }
  r.command_lock.Shut();
  // Shut until the next open: a transfer still running ends at its next
  // packet, and whoever waits for it or comes later is turned away at once.
  r.transfer_lock.Shut();
  r.link_lock.Shut();
  if (!own) Interrupt(r);
  if (!own && !r.command_lock.Acquire()) return err::kOk;  // abandoned: its destroyer finishes
  if (!own) have_link = r.link_lock.Acquire();
  const bool locked = have_link;
  if (locked && r.open_marker.exchange(0) == CONN_OPEN_MAGIC) {
    r.close_ms.store(NowMs());
    Conn_MarkSlot(rec, SlotState::Closed);
  }
  if (locked && r.transport && r.transport->stop) r.transport->stop(r);
  if (have_link) r.link_lock.Release();
  // A command-text job may still run on the closed link (P and V outlive it):
  // only the callers waiting now were turned away.
  r.command_lock.Reopen();
  r.command_lock.Release();
  if (!locked) return err::kOk;
  // Joined outside the locks: a thread may be waiting for one of them to
  // find the link closed and end.
  if (r.transport && r.transport->release) {
    std::unique_lock<std::mutex> lock(r.teardown, std::defer_lock);
    if (!own) {
      lock.lock();
    } else if (!lock.try_lock()) {
      return err::kOk;  // another closer releases the link and joins this thread
    }
    if (!own) Seam(r, CloseStep::kReleasing);
    r.transport->release(r);  // from a thread of its own, every thread but that one
    if (own) r.reap_pending.store(true);
  }
  if (!own) Conn_Reap();
  return err::kOk;
}

void Conn_EndCalls(ConnRecord *rec) {
  if (!rec) return;
  ConnRecord &r = *rec;
  // Under the gate (see the record): an open under way finds the calls
  // ended before it sets the record up or when it hands its transport's
  // state over, and fails at once; or it handed the state over before, and
  // the stop below reaches what it waits on.
  std::lock_guard<std::mutex> gate(r.open_gate);
  r.calls_ended.store(true);
  r.open_marker.store(0);
  // Whoever still waits for the link's locks gives up: nobody could ever
  // hand them over once the record is gone.
  r.command_lock.Abandon();
  r.transfer_lock.Abandon();
  r.link_lock.Abandon();
  // An exchange under way ends now, as at a close: an unload (which destroys
  // every record) never waits out a caller's time-out.
  Interrupt(r);
}

void Conn_Destroy(ConnRecord *rec) {
  if (!rec) return;
  ConnRecord &r = *rec;
  Conn_EndCalls(rec);
  // Threads first, then what they use; the locks and events go with the record.
  if (r.transport && r.transport->release) {
    std::lock_guard<std::mutex> lock(r.teardown);
    r.transport->release(r);
  }
  r.reap_pending.store(false);
}

}  // namespace quelvo
