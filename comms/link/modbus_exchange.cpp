// Request side of the engine: command and standard-function exchanges,
// waiting and judging the reply.
#include <cstring>

#include "base/errors.h"
#include "base/le_bytes.h"
#include "base/trace.h"
#include "link/modbus_engine.h"

namespace quelvo {
namespace {

// Publishes the request about to go out, so the reader can match against a
// stable copy while the send buffer is reused.
void BeginWait(ModbusEngine *e) {
  // Bumping the restart counter first makes the reader throw away any half-received frame (except
  // a push in progress) before this request's reply can start arriving.
  Mb_RestartReceive(e);
  std::lock_guard<std::mutex> lock(e->handoff);
  // DeliverReply matches incoming frames against this copy under the same lock, so a builder that
  // rewrites request_unit later cannot change what counts as the answer.
  std::memcpy(e->pending, e->request_unit, sizeof e->pending);
  // Over TCP this reads the transaction id that Mb_FinishTcp just wrote; RTU and commands give 0,
  // which IdMatches treats as accepting any id.
  e->pending_id = e->backend->frame_id(e->send_buffer);
  // Ready is cleared before waiting is raised, both under the lock, so a reply from an earlier
  // exchange can never be taken as this one's.
  e->reply_ready.store(0, std::memory_order_relaxed);
  e->waiting.store(1, std::memory_order_relaxed);
}

// Drops a leftover ready flag without opening a wait; each public exchange calls this first, even
// before its argument checks.
void ClearReady(ModbusEngine *e) {
  std::lock_guard<std::mutex> lock(e->handoff);
  e->reply_ready.store(0, std::memory_order_relaxed);
}

// A reply that is not the answer the request needs, traced with its bytes.
int32_t BadReply(const ModbusEngine *e, int32_t fault, const char *cause) {
  // Returns the fault it traces, so callers can return or ignore it directly.
  return Trace_Bytes(fault, "reply", nullptr, e->reply_unit, e->reply_length, "%s (function %u asked)", cause,
                     e->request_unit[1]);
}

// The wait is published before the send so that a reply arriving right after the bytes go out
// already finds waiting set; a failed send withdraws it.
int32_t SendAndWait(ModbusEngine *e, uint32_t timeout_ms) {
  BeginWait(e);
  int32_t rc = Mb_Send(e);
  if (rc != err::kOk) {
    Mb_ClearWait(e);
    return rc;
  }
  return Mb_WaitReply(e, timeout_ms);
}

// Writes unit, function 72 and the packet with a fresh sequence number.
int32_t BuildCommand(ModbusEngine *e, const uint8_t *packet) {
  // The packet starts with its own little-endian length, which counts the whole packet and is
  // copied with it. Example: p = 10 gives rtu_length 14, i.e. unit, function, 10 packet bytes and
  // two trailing bytes.
  const uint32_t p = GetLe16(packet);
  const uint32_t framing = e->backend->header + 2u + e->backend->trailer;
  // Shorter than its own header, the sequence would land outside the packet.
  if (p < 6 || p + framing > e->buffer_size) return err::kModbusBuild;
  uint8_t *u = e->request_unit;
  u[0] = e->unit;
  u[1] = kFcCommand;
  std::memcpy(u + 2, packet, p);
  // The sequence overwrites packet bytes 4 and 5. It comes from one counter shared by every engine
  // and wraps at 16 bits; Mb_ReplyStatus and Mb_ReplyMatches expect it echoed together with the
  // code before it.
  PutLe16(u + 6, g_MbSequence.fetch_add(1, std::memory_order_relaxed));
  return Mb_FinishFrame(e, p + 4);
}

}  // namespace

// Ends an exchange: with waiting off, DeliverReply takes no frame, so a late reply cannot be
// mistaken for the next request's. Always returns kOk.
int32_t Mb_ClearWait(ModbusEngine *e) {
  std::lock_guard<std::mutex> lock(e->handoff);
  e->waiting.store(0, std::memory_order_relaxed);
  e->reply_ready.store(0, std::memory_order_relaxed);
  return err::kOk;
}

// Discards a reply already marked ready and re-arms the wait so the next matching frame is
// delivered instead; does nothing when no reply is ready.
void Mb_ForgetEarlyReply(ModbusEngine *e) {
  std::lock_guard<std::mutex> lock(e->handoff);
  if (!e->reply_ready.load(std::memory_order_relaxed)) return;
  e->reply_ready.store(0, std::memory_order_relaxed);
  e->waiting.store(1, std::memory_order_relaxed);
}

int32_t Mb_Send(ModbusEngine *e) {
  if (!e || !e->hooks.send) return err::kModbusBuild;
  return e->hooks.send(*e, e->send_buffer, e->send_length);
}

// The stale flag is cleared before the null checks, so even a rejected call leaves no ready reply
// behind.
int32_t Mb_Command(ModbusEngine *e, const uint8_t *packet, uint8_t *reply, uint32_t timeout_ms) {
  if (!e) return err::kModbusBuild;
  ClearReady(e);
  if (!packet || !reply) return err::kModbusBuild;
  int32_t rc = BuildCommand(e, packet);
  if (rc != err::kOk) return rc;
  // A nonzero controller status comes back here as rc, so the reply is then not copied.
  rc = SendAndWait(e, timeout_ms);
  if (rc != err::kOk) return rc;
  const uint8_t *body = e->reply_unit + 2;
  // Copies the reply packet by its own length field, which is included; the caller's buffer must
  // hold that many bytes.
  std::memcpy(reply, body, GetLe16(body));
  Mb_ClearWait(e);
  return err::kOk;
}

// No wait is published: the command is only built and sent.
int32_t Mb_CommandNoReply(ModbusEngine *e, const uint8_t *packet) {
  if (!e || !packet) return err::kModbusBuild;
  int32_t rc = BuildCommand(e, packet);
  return rc != err::kOk ? rc : Mb_Send(e);
}

int32_t Mb_WaitReply(ModbusEngine *e, uint32_t timeout_ms) {
  {
    std::lock_guard<std::mutex> lock(e->handoff);
    // Re-arms only when nothing is ready yet; a reply that already came keeps its ready flag.
    if (!e->reply_ready.load(std::memory_order_relaxed)) e->waiting.store(1, std::memory_order_relaxed);
  }
  // Without a wait hook the outcome is whatever the reader has delivered by now.
  int32_t rc = e->hooks.wait_reply ? e->hooks.wait_reply(*e, timeout_ms) : err::kOk;
  if (rc != err::kOk) {
    Mb_ClearWait(e);
    return rc;
  }
  bool ready;
  {
    std::lock_guard<std::mutex> lock(e->handoff);
    e->waiting.store(0, std::memory_order_relaxed);
    // The acquire pairs with the release store in DeliverReply, making the copied reply bytes
    // visible here.
    ready = e->reply_ready.load(std::memory_order_acquire);
  }
  if (!ready) {
    Mb_ClearWait(e);
    e->timed_out.store(true);
    const uint8_t *q = e->request_unit;
    return Trace_Fail(err::kModbusTimeout, "reply", nullptr, "none within %u ms (function %u, command %u)",
                      timeout_ms, q[1], q[1] == kFcCommand ? GetLe16(q + 4) : 0u);
  }
  // On success the wait stays open so the caller can read reply_unit; each caller clears it
  // afterwards.
  rc = Mb_ReplyStatus(e);
  if (rc != err::kOk) Mb_ClearWait(e);
  return rc;
}

int32_t Mb_ReplyStatus(ModbusEngine *e) {
  const uint8_t *q = e->request_unit;
  const uint8_t *r = e->reply_unit;
  // Exception replies carry the function plus 128; the fault is offset by the exception code in
  // byte 2.
  if (r[1] == q[1] + 128u) return BadReply(e, err::kModbusExceptionBase + r[2], "an exception");
  if (r[1] != q[1]) return BadReply(e, err::kModbusFunction, "another function");
  if (q[1] != kFcCommand) return err::kOk;
  if (std::memcmp(q + 4, r + 4, 4) != 0) return BadReply(e, err::kModbusMalformed, "another command or sequence");
  // The controller's signed 32-bit status is returned as is, so only a status equal to err::kOk
  // counts as success.
  return GetLeI32(r + 8);
}

int32_t Mb_ReadBits(ModbusEngine *e, uint16_t start, uint32_t count, uint8_t *dest,
                    uint32_t timeout_ms) {
  if (!e) return err::kModbusBuild;
  ClearReady(e);
  if (count == 0) return err::kOk;
  // The request carries the count in 16 bits.
  if (!dest || count > 0xFFFF) return err::kModbusBuild;
  int32_t rc = Mb_BuildReadCoils(e, start, static_cast<uint16_t>(count));
  if (rc == err::kOk) rc = SendAndWait(e, timeout_ms);
  if (rc != err::kOk) return rc;
  // Coils come packed eight per byte: count 10 gives 2 bytes.
  const uint32_t bytes = (count + 7) / 8;
  if (e->reply_unit[2] != bytes) {
    BadReply(e, err::kModbusMalformed, "another count of coils");
    Mb_ClearWait(e);
    return err::kModbusMalformed;
  }
  std::memcpy(dest, e->reply_unit + 3, bytes);
  // Bits past the count are cleared: for count 10 the last byte is masked with 0x03.
  if (count % 8) dest[bytes - 1] &= static_cast<uint8_t>((1u << (count % 8)) - 1);
  Mb_ClearWait(e);
  return err::kOk;
}

int32_t Mb_ReadWords(ModbusEngine *e, uint16_t start, uint32_t count, int16_t *dest,
                     uint32_t timeout_ms) {
  if (!e) return err::kModbusBuild;
  ClearReady(e);
  if (count == 0) return err::kOk;
  if (!dest || count > 0xFFFF) return err::kModbusBuild;
  int32_t rc = Mb_BuildReadRegisters(e, start, static_cast<uint16_t>(count));
  if (rc == err::kOk) rc = SendAndWait(e, timeout_ms);
  if (rc != err::kOk) return rc;
  // Fewer registers than asked would leave part of the caller's array stale.
  if (e->reply_unit[2] / 2u < count) {
    BadReply(e, err::kModbusMalformed, "fewer registers than asked");
    Mb_ClearWait(e);
    return err::kModbusMalformed;
  }
  for (uint32_t i = 0; i < count; ++i)
    dest[i] = static_cast<int16_t>(Mb_ReadBE16(e->reply_unit + 3 + 2 * i));
  Mb_ClearWait(e);
  return err::kOk;
}

int32_t Mb_WriteWords(ModbusEngine *e, uint16_t start, uint32_t count, const int16_t *values,
                      uint32_t timeout_ms) {
  if (!e) return err::kModbusBuild;
  ClearReady(e);
  if (count == 0) return err::kOk;
  if (!values) return err::kModbusBuild;
  // One value goes as a single-register write; more go as a multi-register write, whose builder
  // enforces the upper bound.
  int32_t rc = count == 1 ? Mb_BuildWriteRegister(e, start, static_cast<uint16_t>(values[0]))
                          : Mb_BuildWriteRegisters(e, start, count, values);
  if (rc == err::kOk) rc = SendAndWait(e, timeout_ms);
  // The wait is closed on every outcome; the echo is judged only by Mb_ReplyStatus.
  Mb_ClearWait(e);
  return rc;
}

int32_t Mb_WriteCoilsRequest(ModbusEngine *e, uint16_t start, uint32_t count,
                             const uint8_t *bits, uint32_t timeout_ms) {
  if (!e) return err::kModbusBuild;
  ClearReady(e);
  if (count == 0) return err::kOk;
  if (!bits) return err::kModbusBuild;
  // One attempt, no resend; a missing reply is reported as 3402.
  int32_t rc = count == 1 ? Mb_BuildWriteCoil(e, start, bits[0] & 1)
                          : Mb_BuildWriteCoils(e, start, count, bits);
  if (rc == err::kOk) rc = SendAndWait(e, timeout_ms);
  Mb_ClearWait(e);
  return rc;
}

}  // namespace quelvo
