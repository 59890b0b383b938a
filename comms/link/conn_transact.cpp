#include "link/conn_transact.h"

#include "link/conn_table.h"
#include "link/link_errors.h"

namespace quelvo {
namespace {

// With a fault recorded, a failing exchange closes the link, unless a
// command-text job holds the command lock: then its V closes it.
int32_t CloseOnFault(ConnRecord &r, int32_t rc) {
  if (r.fault_code.load() == 0) return rc;
  if (r.command_lock.TryAcquire()) {
    r.command_lock.Release();
    Conn_Close(&r);
  }
  return rc;
}

// Runs one engine operation under the link lock; the handle must name an
// open link before and after the wait for the lock.
template <typename Op>
int32_t Locked(ConnRef &r, Op op) {
  if (Conn_OnOwnReaderThread(r.get())) return kErrReentered;
  if (!r->link_lock.AcquireUnlessShut()) return kErrHandle;  // the link is being closed
  int32_t rc = Conn_IsOpen(*r) ? op(r->engine, r->reply_timeout_ms.load()) : kErrHandle;
  r->link_lock.Release();
  return rc;
}

template <typename Op>
int32_t Uncounted(ConnHandle h, Op op) {
  ConnRef r = Conn_UseOpen(h);
  if (!r) return kErrHandle;
  const int32_t rc = Locked(r, op);
  return rc != kOk && rc != kErrHandle && rc != kErrReentered ? CloseOnFault(*r, rc) : rc;
}

}  // namespace

int32_t Conn_Transact(ConnHandle h, const uint8_t *packet, uint8_t *reply) {
  ConnRef r = Conn_UseOpen(h);
  if (!r) return kErrHandle;
  const int32_t rc = Locked(r, [&](ModbusEngine &e, uint32_t ms) { return Mb_Command(&e, packet, reply, ms); });
  if (rc == kErrHandle || rc == kErrReentered) return rc;
  if (rc == kOk) {
    r->consecutive_timeouts.store(0);
    return kOk;
  }
  const uint32_t limit = r->autoclose_count.load();
  if (rc == kErrMbTimeout && limit != 0) {
    if (r->consecutive_timeouts.fetch_add(1) + 1 >= limit) {
      if (!r->command_lock.TryAcquire()) {
        r->fault_code.store(kErrMbTimeout);  // closed when the job gives the lock back
        return rc;
      }
      r->command_lock.Release();
      Conn_Close(r.get());
      return rc;
    }
  } else {
    r->consecutive_timeouts.store(0);
  }
  return CloseOnFault(*r, rc);
}

int32_t Conn_SendNoReply(ConnHandle h, const uint8_t *packet) {
  return Uncounted(h, [&](ModbusEngine &e, uint32_t) { return Mb_CommandNoReply(&e, packet); });
}

int32_t Conn_ModbusSetBits(ConnHandle h, uint16_t start, uint32_t count, const uint8_t *bits) {
  return Uncounted(h, [&](ModbusEngine &e, uint32_t ms) { return Mb_WriteCoilsRequest(&e, start, count, bits, ms); });
}

int32_t Conn_ModbusGetBits(ConnHandle h, uint16_t start, uint32_t count, uint8_t *dest) {
  return Uncounted(h, [&](ModbusEngine &e, uint32_t ms) { return Mb_ReadBits(&e, start, count, dest, ms); });
}

int32_t Conn_ModbusGetWords(ConnHandle h, uint16_t start, uint32_t count, int16_t *dest) {
  return Uncounted(h, [&](ModbusEngine &e, uint32_t ms) { return Mb_ReadWords(&e, start, count, dest, ms); });
}

int32_t Conn_ModbusSetWords(ConnHandle h, uint16_t start, uint32_t count, const int16_t *values) {
  return Uncounted(h, [&](ModbusEngine &e, uint32_t ms) { return Mb_WriteWords(&e, start, count, values, ms); });
}

int32_t Conn_CommandLock(ConnHandle h) {
  ConnRef r = Conn_Use(h);  // open or closed: the job may outlive the link
  if (!r) return kErrHandle;
  if (Conn_OnOwnReaderThread(r.get())) return kErrReentered;
  if (!r->command_lock.AcquireUnlessShut()) return kErrHandle;  // closed, or being closed
  r->command_holder.store(std::this_thread::get_id());
  return kOk;
}

int32_t Conn_CommandUnlock(ConnHandle h) {
  ConnRef r = Conn_Use(h);
  if (!r) return kErrHandle;
  r->command_holder.store(std::thread::id());
  r->command_lock.Release();
  if (r->fault_code.load() != 0) Conn_Close(r.get());  // the close deferred by a time-out inside the job
  return kOk;
}

bool Conn_HoldsCommandLock(const ConnRecord &rec) {
  return rec.command_holder.load() == std::this_thread::get_id();
}

}  // namespace quelvo
