#include "link/conn_transact.h"

#include "base/errors.h"
#include "base/trace.h"
#include "link/conn_table.h"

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

// Runs one engine operation under the link lock; the link must be open
// once the lock is held (a close may have run while this waited for it).
template <typename Op>
int32_t Locked(ConnRecord &r, Op op) {
  if (Conn_OnOwnReaderThread(&r)) return err::kReentered;
  if (!r.link_lock.AcquireUnlessShut()) return err::kHandle;  // the link is being closed
  const TraceScope about(r.connect_string);  // the link the engine's faults are traced for
  int32_t rc = Conn_IsOpen(r) ? op(r.engine, r.reply_timeout_ms.load()) : err::kHandle;
  // A close cut the exchange short (or stopped the transport under it).
  if (rc != err::kOk && Conn_IsClosing(r)) rc = err::kHandle;
  r.link_lock.Release();
  return rc;
}

template <typename Op>
int32_t Uncounted(ConnRecord &r, Op op) {
  const int32_t rc = Locked(r, op);
  return rc != err::kOk && rc != err::kHandle && rc != err::kReentered ? CloseOnFault(r, rc) : rc;
}

}  // namespace

void Conn_Probe(ConnRecord &r, const uint8_t *packet) {
  if (!r.link_lock.TryAcquire()) return;
  const int32_t rc = Conn_IsOpen(r) ? Mb_CommandNoReply(&r.engine, packet) : err::kHandle;
  r.link_lock.Release();
  if (rc != err::kOk && rc != err::kHandle) CloseOnFault(r, rc);
}

int32_t Conn_Transact(ConnRecord &r, const uint8_t *packet, uint8_t *reply) {
  const int32_t rc = Locked(r, [&](ModbusEngine &e, uint32_t ms) { return Mb_Command(&e, packet, reply, ms); });
  if (rc == err::kHandle || rc == err::kReentered) return rc;
  if (rc == err::kOk) {
    r.consecutive_timeouts.store(0);
    return err::kOk;
  }
  const uint32_t limit = r.autoclose_count.load();
  if (rc == err::kModbusTimeout && limit != 0) {
    if (r.consecutive_timeouts.fetch_add(1) + 1 >= limit) {
      if (!r.command_lock.TryAcquire()) {
        r.fault_code.store(err::kModbusTimeout);  // closed when the job gives the lock back
        return rc;
      }
      r.command_lock.Release();
      Conn_Close(&r);
      return rc;
    }
  } else {
    r.consecutive_timeouts.store(0);
  }
  return CloseOnFault(r, rc);
}

int32_t Conn_SendNoReply(ConnRecord &rec, const uint8_t *packet) {
  return Uncounted(rec, [&](ModbusEngine &e, uint32_t) { return Mb_CommandNoReply(&e, packet); });
}

int32_t Conn_ModbusSetBits(ConnRecord &rec, uint16_t start, uint32_t count, const uint8_t *bits) {
  return Uncounted(rec, [&](ModbusEngine &e, uint32_t ms) { return Mb_WriteCoilsRequest(&e, start, count, bits, ms); });
}

int32_t Conn_ModbusGetBits(ConnRecord &rec, uint16_t start, uint32_t count, uint8_t *dest) {
  return Uncounted(rec, [&](ModbusEngine &e, uint32_t ms) { return Mb_ReadBits(&e, start, count, dest, ms); });
}

int32_t Conn_ModbusGetWords(ConnRecord &rec, uint16_t start, uint32_t count, int16_t *dest) {
  return Uncounted(rec, [&](ModbusEngine &e, uint32_t ms) { return Mb_ReadWords(&e, start, count, dest, ms); });
}

int32_t Conn_ModbusSetWords(ConnRecord &rec, uint16_t start, uint32_t count, const int16_t *values) {
  return Uncounted(rec, [&](ModbusEngine &e, uint32_t ms) { return Mb_WriteWords(&e, start, count, values, ms); });
}

int32_t Conn_CommandLock(ConnRecord &r) {
  if (Conn_OnOwnReaderThread(&r)) return err::kReentered;
  if (!r.command_lock.AcquireUnlessShut()) return err::kHandle;  // closed, or being closed
  r.command_holder.store(std::this_thread::get_id());
  return err::kOk;
}

int32_t Conn_CommandUnlock(ConnRecord &r) {
  r.command_holder.store(std::thread::id());
  r.command_lock.Release();
  if (r.fault_code.load() != 0) Conn_Close(&r);  // the close deferred by a time-out inside the job
  return err::kOk;
}

bool Conn_HoldsCommandLock(const ConnRecord &rec) {
  return rec.command_holder.load() == std::this_thread::get_id();
}

}  // namespace quelvo
