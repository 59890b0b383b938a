// Receive side of the engine: the RTU and TCP byte machines, the bulk body
// copy and frame completion (reply hand-off, pushed packets).
#include <cstring>

#include "base/errors.h"
#include "link/modbus_engine.h"

namespace quelvo {
namespace {

constexpr uint32_t kPacketHeader = 10;  // length, code, sequence, status/value

void Drop(RxAssembler *rx) { Mb_ResetAssembler(rx); }

// Function byte rules; `fixed` is the frame length of the write echoes,
// `exception` the frame length of an exception reply.
int32_t RxFunction(RxAssembler *rx, uint8_t b, uint32_t fixed, uint32_t exception) {
  uint32_t expected = 0;
  if ((b >= 1 && b <= 4) || b == MB_FC_COMMAND || b == MB_FC_PUSHED) {
    expected = 0;
  } else if (b == MB_FC_WRITE_COIL || b == MB_FC_WRITE_REGISTER || b == MB_FC_WRITE_COILS ||
             b == MB_FC_WRITE_REGISTERS) {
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
  if (b != e->unit && b != MB_UNIT_BROADCAST) return err::kModbusUnitOrCrc;  // hunt for the next unit byte
  rx->buffer[rx->position++] = b;
  rx->expected = 0;
  return err::kOk;
}

// Data bytes: `head` is 0 (RTU) or 6 (TCP); the trailer after the data is the
// CRC in RTU mode and nothing in TCP mode.
int32_t RxBody(ModbusEngine *e, RxAssembler *rx, uint8_t b, uint32_t head) {
  if (rx->position >= e->buffer_size) {
    Drop(rx);
    return err::kModbusOverflow;
  }
  rx->buffer[rx->position++] = b;
  const uint8_t function = rx->unit[1];
  const uint32_t pos = rx->position;
  const uint32_t trailer = head ? 0 : 2;
  if (rx->expected == 0) {
    if (function >= 1 && function <= 4 && pos == head + 3) {
      rx->expected = head + 3 + rx->unit[2] + trailer;
    } else if ((function == MB_FC_COMMAND || function == MB_FC_PUSHED) && pos == head + 4) {
      rx->expected = head + 2 + Mb_ReadLE16(rx->unit + 2) + trailer;
      if (rx->expected > e->buffer_size) {
        Drop(rx);
        return err::kModbusMalformed;
      }
    }
  }
  if (rx->expected == 0) return err::kOk;
  if (pos == rx->expected) return Mb_CompleteFrame(e, rx);
  if (pos > rx->expected) {
    Drop(rx);
    return err::kModbusOverflow;
  }
  return err::kOk;
}

void DeliverReply(ModbusEngine *e, RxAssembler *rx) {
  bool delivered = false;
  {
    std::lock_guard<std::mutex> lock(e->handoff);
    if (e->waiting.load(std::memory_order_relaxed) &&
        !e->reply_ready.load(std::memory_order_relaxed) && Mb_ReplyMatches(e->pending, rx->unit)) {
      std::memcpy(e->reply_buffer, rx->buffer, rx->position);
      e->reply_length = rx->position - static_cast<uint32_t>(rx->unit - rx->buffer);
      e->waiting.store(0, std::memory_order_relaxed);
      e->reply_ready.store(1, std::memory_order_release);
      delivered = true;
    }
  }
  if (delivered && e->hooks.reply_signalled) e->hooks.reply_signalled(*e);
}

}  // namespace

bool Mb_ReplyMatches(const uint8_t *request_unit, const uint8_t *received_unit) {
  const uint32_t asked = request_unit[1];
  const uint32_t got = received_unit[1];
  if (got == asked + 128) return true;  // an exception answers on the function alone
  if (got != asked) return false;
  if (asked != MB_FC_COMMAND) return true;
  return std::memcmp(request_unit + 4, received_unit + 4, 4) == 0;  // code and sequence
}

int32_t Mb_RxByteRtu(ModbusEngine *e, RxAssembler *rx, uint8_t b) {
  switch (rx->position) {
    case 0: return RxUnit(e, rx, b);
    case 1: return RxFunction(rx, b, 8, 5);
    default: return RxBody(e, rx, b, 0);
  }
}

int32_t Mb_RxByteTcp(ModbusEngine *e, RxAssembler *rx, uint8_t b) {
  if (rx->position < 6) {  // MBAP header, taken as it comes
    rx->buffer[rx->position++] = b;
    return err::kOk;
  }
  switch (rx->position) {
    case 6: return RxUnit(e, rx, b);
    case 7: return RxFunction(rx, b, 12, 9);
    default: return RxBody(e, rx, b, 6);
  }
}

int32_t Mb_CopyBody(ModbusEngine *e, RxAssembler *rx, const uint8_t *bytes, uint32_t count) {
  if (rx->expected == 0 || rx->position + count > rx->expected) {
    Drop(rx);
    return err::kModbusOverflow;
  }
  std::memcpy(rx->buffer + rx->position, bytes, count);
  rx->position += count;
  return rx->position == rx->expected ? Mb_CompleteFrame(e, rx) : err::kOk;
}

int32_t Mb_CompleteFrame(ModbusEngine *e, RxAssembler *rx) {
  int32_t result = err::kOk;
  const uint8_t *u = rx->unit;
  const uint32_t len = rx->position;
  const uint8_t function = u[1];
  bool keep = u[0] == e->unit || u[0] == MB_UNIT_BROADCAST;
  if (keep && e->mode == MB_MODE_RTU &&
      Mb_Crc16(rx->buffer, len - 2) != Mb_ReadBE16(rx->buffer + len - 2)) {
    keep = false;
    result = err::kModbusUnitOrCrc;
  }
  // A command reply or push too short to hold its status/value is dropped
  // here, before anyone reads those fields.
  const bool packet = function == MB_FC_COMMAND || function == MB_FC_PUSHED;
  if (keep && packet && Mb_ReadLE16(u + 2) < kPacketHeader) keep = false;
  if (keep) {
    if (function == MB_FC_PUSHED) {
      if (e->hooks.pushed) e->hooks.pushed(*e, rx->unit + 2, Mb_ReadLE16(u + 2));
    } else {
      DeliverReply(e, rx);
    }
  }
  Drop(rx);
  return result;
}

int32_t Mb_FeedStream(ModbusEngine *e, RxAssembler *rx, const uint8_t *bytes, uint32_t count) {
  if (!e || !rx || !rx->buffer || (!bytes && count)) return err::kModbusBuild;
  if (e->hooks.rx_idle && e->hooks.rx_idle(*e, *rx)) Mb_ResetAssembler(rx);
  if (e->hooks.rx_start) e->hooks.rx_start(*e, *rx);
  auto step = e->mode == MB_MODE_TCP ? &Mb_RxByteTcp : &Mb_RxByteRtu;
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
