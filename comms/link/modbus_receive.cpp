// Receive side of the engine: the RTU and TCP backends' byte machines and
// frame checks, the bulk body copy and frame completion (reply hand-off,
// pushed packets).
#include <cstring>

#include "base/errors.h"
#include "base/le_bytes.h"
#include "base/trace.h"
#include "link/modbus_engine.h"

namespace quelvo {
namespace {

constexpr uint32_t kPacketHeader = 10;  // length, code, sequence, status/value
constexpr uint32_t kMbapLength = 6;

void Drop(RxAssembler *rx) { Mb_ResetAssembler(rx); }

// A frame nobody takes: counted, so that a serial link can let the rest of
// it pass before its next request.
void CountDrop(ModbusEngine *e) { e->dropped.fetch_add(1, std::memory_order_relaxed); }

// Drops a frame that breaks the format, tracing it first.
int32_t DropBad(ModbusEngine *e, RxAssembler *rx, int32_t fault, const char *cause) {
  Trace_Bytes(fault, "receive", nullptr, rx->buffer, rx->position, "%s", cause);
  Drop(rx);
  CountDrop(e);
  return fault;
}

bool KnownFunction(uint8_t f) {
  return (f >= 1 && f <= 6) || f == kFcWriteCoils || f == kFcWriteRegisters || f == kFcCommand ||
         f == kFcPushed || f > 128;
}

// Whether the first n bytes can start a Modbus TCP frame for us: protocol
// 0, a length that fits the buffer, our unit, a function we know. Once the
// header is taken, the MBAP length alone says where the frame ends.
bool TcpHeadPlausible(const ModbusEngine *e, const uint8_t *p, uint32_t n) {
  if (n >= 4 && (p[2] != 0 || p[3] != 0)) return false;
  if (n >= 6) {
    const uint32_t len = Mb_ReadBE16(p + 4);
    if (len < 3 || len > e->buffer_size - kMbapLength) return false;
  }
  if (n >= 7 && p[6] != e->unit && p[6] != kMbUnitBroadcast) return false;
  return n < 8 || KnownFunction(p[7]);
}

// Slides past bytes that cannot start a frame (the tail of a reply whose
// head an earlier request dropped, garbage) until what is left can.
void Resync(const ModbusEngine *e, RxAssembler *rx) {
  while (rx->position && !TcpHeadPlausible(e, rx->buffer, rx->position)) {
    std::memmove(rx->buffer, rx->buffer + 1, --rx->position);
  }
  rx->expected = 0;
}

// A whole TCP frame whose MBAP length disagrees with what its own fields
// imply is not taken apart.
bool TcpFrameConsistent(const RxAssembler *rx) {
  const uint32_t len = rx->position - kMbapLength;
  const uint8_t *u = rx->unit;
  const uint8_t f = u[1];
  if (f > 128) return len == 3;
  if (f >= 1 && f <= 4) return len == 3u + u[2];
  if (f == kFcCommand || f == kFcPushed) return len == 2u + GetLe16(u + 2);
  return len == 6;
}

// The primary stream drops its partial reply once per new request.
void RestartIfAsked(ModbusEngine *e, RxAssembler *rx) {
  if (rx != &e->rx) return;
  const uint32_t asked = e->restarts.load(std::memory_order_acquire);
  if (asked == rx->restarts_seen) return;
  rx->restarts_seen = asked;
  const uint32_t fn_at = static_cast<uint32_t>(rx->unit - rx->buffer) + 1;
  if (rx->position > fn_at && rx->unit[1] == kFcPushed) return;
  if (rx->position) CountDrop(e);
  Mb_ResetAssembler(rx);
}

// The reply's transaction id: the request's, or 0 from a controller that
// does not echo it. Requests without one (commands, which match on their
// sequence, and every request of a format without ids) take any.
bool IdMatches(const ModbusEngine *e, const RxAssembler *rx) {
  if (e->pending_id == 0) return true;
  const uint16_t id = e->backend->frame_id(rx->buffer);
  return id == 0 || id == e->pending_id;
}

// Function byte rules; `fixed` is the frame length of the write echoes,
// `exception` the frame length of an exception reply.
int32_t RxFunction(RxAssembler *rx, uint8_t b, uint32_t fixed, uint32_t exception) {
  uint32_t expected = 0;
  if ((b >= 1 && b <= 4) || b == kFcCommand || b == kFcPushed) {
    expected = 0;
  } else if (b == kFcWriteCoil || b == kFcWriteRegister || b == kFcWriteCoils ||
             b == kFcWriteRegisters) {
    expected = fixed;
  } else if (b > 128) {
    expected = exception;
  } else {
    Drop(rx);
    return err::kOk;
  }
  rx->buffer[rx->position++] = b;
  rx->expected = expected;
  return err::kOk;
}

int32_t RxUnit(const ModbusEngine *e, RxAssembler *rx, uint8_t b) {
  if (b != e->unit && b != kMbUnitBroadcast) return err::kModbusUnitOrCrc;  // hunt for the next unit byte
  rx->buffer[rx->position++] = b;
  rx->expected = 0;
  return err::kOk;
}

// Data bytes: `head` is 0 (RTU) or 6 (TCP); the trailer after the data is the
// CRC in RTU mode and nothing in TCP mode.
int32_t RxBody(ModbusEngine *e, RxAssembler *rx, uint8_t b, uint32_t head) {
  if (rx->position >= e->buffer_size) return DropBad(e, rx, err::kModbusOverflow, "a frame longer than the buffer");
  rx->buffer[rx->position++] = b;
  const uint8_t function = rx->unit[1];
  const uint32_t pos = rx->position;
  const uint32_t trailer = head ? 0 : 2;
  if (rx->expected == 0) {
    if (function >= 1 && function <= 4 && pos == head + 3) {
      rx->expected = head + 3 + rx->unit[2] + trailer;
    } else if ((function == kFcCommand || function == kFcPushed) && pos == head + 4) {
      rx->expected = head + 2 + GetLe16(rx->unit + 2) + trailer;
      if (rx->expected > e->buffer_size)
        return DropBad(e, rx, err::kModbusMalformed, "a packet length beyond the buffer");
    }
  }
  if (rx->expected == 0) return err::kOk;
  if (pos == rx->expected) return Mb_CompleteFrame(e, rx);
  if (pos > rx->expected) return DropBad(e, rx, err::kModbusOverflow, "a frame longer than its length");
  return err::kOk;
}

void DeliverReply(ModbusEngine *e, RxAssembler *rx) {
  bool delivered = false;
  {
    std::lock_guard<std::mutex> lock(e->handoff);
    if (e->waiting.load(std::memory_order_relaxed) &&
        !e->reply_ready.load(std::memory_order_relaxed) && Mb_ReplyMatches(e->pending, rx->unit) &&
        Mb_ReplyFits(e->pending, rx->unit) && IdMatches(e, rx)) {
      std::memcpy(e->reply_buffer, rx->buffer, rx->position);
      e->reply_length = rx->position - static_cast<uint32_t>(rx->unit - rx->buffer);
      e->waiting.store(0, std::memory_order_relaxed);
      e->reply_ready.store(1, std::memory_order_release);
      delivered = true;
    }
  }
  if (!delivered) CountDrop(e);
  if (delivered && e->hooks.reply_signalled) e->hooks.reply_signalled(*e);
}

}  // namespace

bool Mb_ReplyMatches(const uint8_t *request_unit, const uint8_t *received_unit) {
  const uint32_t asked = request_unit[1];
  const uint32_t got = received_unit[1];
  if (got == asked + 128) return true;  // an exception answers on the function alone
  if (got != asked) return false;
  if (asked != kFcCommand) return true;
  return std::memcmp(request_unit + 4, received_unit + 4, 4) == 0;  // code and sequence
}

bool Mb_ReplyFits(const uint8_t *request_unit, const uint8_t *received_unit) {
  const uint8_t f = request_unit[1];
  if (received_unit[1] != f) return true;  // exceptions and commands are judged elsewhere
  const uint32_t quantity = Mb_ReadBE16(request_unit + 4);
  switch (f) {
    case kFcReadCoils: return received_unit[2] == (quantity + 7) / 8;
    case kFcReadRegisters: return received_unit[2] == 2 * quantity;
    case kFcWriteCoil:
    case kFcWriteRegister:
    case kFcWriteCoils:
    case kFcWriteRegisters: return std::memcmp(request_unit + 2, received_unit + 2, 4) == 0;
    default: return true;
  }
}

int32_t Mb_RxByteRtu(ModbusEngine *e, RxAssembler *rx, uint8_t b) {
  switch (rx->position) {
    case 0: return RxUnit(e, rx, b);
    case 1: return RxFunction(rx, b, 8, 5);
    default: return RxBody(e, rx, b, 0);
  }
}

bool Mb_RtuIntact(const RxAssembler *rx, int32_t *fault) {
  const uint32_t len = rx->position;
  if (Mb_Crc16(rx->buffer, len - 2) == Mb_ReadBE16(rx->buffer + len - 2)) return true;
  *fault = err::kModbusUnitOrCrc;
  return false;
}

bool Mb_TcpIntact(const RxAssembler *rx, int32_t *) { return TcpFrameConsistent(rx); }

int32_t Mb_RxByteTcp(ModbusEngine *e, RxAssembler *rx, uint8_t b) {
  rx->buffer[rx->position++] = b;
  if (!TcpHeadPlausible(e, rx->buffer, rx->position)) {
    Resync(e, rx);
    return err::kModbusUnitOrCrc;
  }
  if (rx->position == kMbapLength + 2) rx->expected = kMbapLength + Mb_ReadBE16(rx->buffer + 4);
  return err::kOk;
}

int32_t Mb_CopyBody(ModbusEngine *e, RxAssembler *rx, const uint8_t *bytes, uint32_t count) {
  if (rx->expected == 0 || rx->position + count > rx->expected)
    return DropBad(e, rx, err::kModbusOverflow, "a frame longer than its length");
  std::memcpy(rx->buffer + rx->position, bytes, count);
  rx->position += count;
  return rx->position == rx->expected ? Mb_CompleteFrame(e, rx) : err::kOk;
}

int32_t Mb_CompleteFrame(ModbusEngine *e, RxAssembler *rx) {
  int32_t result = err::kOk;
  const uint8_t *u = rx->unit;
  const uint8_t function = u[1];
  bool keep = u[0] == e->unit || u[0] == kMbUnitBroadcast;
  if (keep && !e->backend->intact(rx, &result)) {
    keep = false;
    const bool crc = result == err::kModbusUnitOrCrc;  // else a frame that disagrees with its own length
    Trace_Bytes(crc ? result : err::kModbusMalformed, "receive", nullptr, rx->buffer, rx->position, "%s",
                crc ? "bad CRC" : "the header's length disagrees with the frame");
  }
  // A command reply or push too short to hold its status/value is dropped
  // here, before anyone reads those fields.
  const bool packet = function == kFcCommand || function == kFcPushed;
  if (keep && packet && GetLe16(u + 2) < kPacketHeader) {
    keep = false;
    Trace_Bytes(err::kModbusMalformed, "receive", nullptr, rx->buffer, rx->position, "a packet too short");
  }
  if (keep) {
    if (function == kFcPushed) {
      if (e->hooks.pushed) e->hooks.pushed(*e, rx->unit + 2, GetLe16(u + 2));
    } else {
      DeliverReply(e, rx);
    }
  } else {
    CountDrop(e);
  }
  Drop(rx);
  return result;
}

int32_t Mb_FeedStream(ModbusEngine *e, RxAssembler *rx, const uint8_t *bytes, uint32_t count) {
  if (!e || !rx || !rx->buffer || (!bytes && count)) return err::kModbusBuild;
  if (e->hooks.rx_idle && e->hooks.rx_idle(*e, *rx) && rx->position) {
    CountDrop(e);
    Mb_ResetAssembler(rx);
  }
  RestartIfAsked(e, rx);
  if (e->hooks.rx_start) e->hooks.rx_start(*e, *rx);
  const auto step = e->backend->rx_byte;
  int32_t result = err::kOk;
  while (count) {
    if (rx->expected && rx->position < rx->expected) {
      // Length known: take the rest of this frame (or what arrived of it) in one copy.
      const uint32_t room = rx->expected - rx->position;
      const uint32_t take = count < room ? count : room;
      result = Mb_CopyBody(e, rx, bytes, take);
      bytes += take;
      count -= take;
      continue;
    }
    step(e, rx, *bytes++);  // header bytes; their errors only drop a frame
    --count;
  }
  return result;
}

int32_t Mb_FeedBytes(ModbusEngine *e, const uint8_t *bytes, uint32_t count) {
  if (!e) return err::kModbusBuild;
  return Mb_FeedStream(e, &e->rx, bytes, count);
}

}  // namespace quelvo
