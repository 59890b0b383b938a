// Engine set-up, request frame builders and the byte-level helpers.
#include <cstring>

#include "base/errors.h"
#include "link/crc16.h"
#include "link/modbus_engine.h"

namespace quelvo {

// Command sequence number shared by all engines; wraps from 65535 to 0.
std::atomic<uint16_t> g_MbSequence{0};

namespace {

// High byte first.
void PutBE16(uint8_t *p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v >> 8);
  p[1] = static_cast<uint8_t>(v);
}

// Unit, function and a 16-bit address plus a 16-bit count or value: the
// shape of every fixed-length request.
int32_t BuildFixed(ModbusEngine *e, uint8_t function, uint16_t a, uint16_t b) {
  if (!e || !e->request_unit) return err::kModbusBuild;
  uint8_t *u = e->request_unit;
  u[0] = e->unit;
  u[1] = function;
  PutBE16(u + 2, a);
  PutBE16(u + 4, b);
  // Six request bytes plus the two-byte trailer slot give rtu_length 8.
  return Mb_FinishFrame(e, 8);
}
}  // namespace

void Mb_InitAssembler(const ModbusEngine *e, RxAssembler *rx, uint8_t *buffer) {
  rx->buffer = buffer;
  // unit points past the framing header, so unit[0] is the unit byte in either framing.
  rx->unit = buffer ? buffer + e->backend->header : nullptr;
  rx->position = 0;
  rx->expected = 0;
  rx->last_rx_ms = 0;
  // Taking the current restart count means requests made before this stream existed do not reset
  // it on its first feed.
  rx->restarts_seen = e->restarts.load(std::memory_order_relaxed);
}

// Keeps the buffer and restart snapshot; only the frame in progress is forgotten.
void Mb_ResetAssembler(RxAssembler *rx) {
  rx->position = 0;
  rx->expected = 0;
}

int32_t Mb_Init(ModbusEngine *e, const MbBackend *backend, uint32_t buffer_size, uint8_t *send,
                uint8_t *reply, uint8_t *receive) {
  if (!e || !backend || !send || !reply || !receive) return err::kModbusBuild;
  const uint32_t head = backend->header;
  e->backend = backend;
  // Starts on the broadcast unit; hooks start empty and must be installed before exchanging.
  e->unit = kMbUnitBroadcast;
  e->kind = 0;
  e->buffer_size = buffer_size;
  e->send_buffer = send;
  e->reply_buffer = reply;
  e->send_length = 0;
  // Builders write at request_unit, header bytes into the send buffer, so one builder serves both
  // framings.
  e->request_unit = send + head;
  e->reply_length = 0;
  e->reply_unit = reply + head;
  e->restarts.store(0);
  Mb_InitAssembler(e, &e->rx, receive);
  e->hooks = MbHooks{};
  e->owner = nullptr;
  e->waiting.store(0);
  e->reply_ready.store(0);
  std::memset(e->pending, 0, sizeof e->pending);
  e->pending_id = 0;
  e->last_id = 0;
  e->timed_out.store(false);
  e->last_bytes_ms.store(0);
  e->dropped.store(0);
  return err::kOk;
}

int32_t Mb_SetUnit(ModbusEngine *e, uint8_t unit) {
  // Unit 0 is refused.
  if (!e || unit == 0) return err::kModbusBuild;
  e->unit = unit;
  return err::kOk;
}

// The release pairs with the acquire load in RestartIfAsked.
void Mb_RestartReceive(ModbusEngine *e) { e->restarts.fetch_add(1, std::memory_order_release); }

uint16_t Mb_Swap16(uint16_t v) { return static_cast<uint16_t>((v >> 8) | (v << 8)); }

uint16_t Mb_ReadBE16(const uint8_t *p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }

uint16_t Mb_Crc16(const uint8_t *data, uint32_t len) {
  // Mb_AppendCrc and Mb_RtuIntact both handle this value through the big-endian helpers, so the
  // swap decides which byte of Crc16Modbus's result goes first.
  return Mb_Swap16(Crc16Modbus(data, len));
}

void Mb_AppendCrc(uint8_t *data, uint32_t len) { PutBE16(data + len, Mb_Crc16(data, len)); }

int32_t Mb_FinishFrame(ModbusEngine *e, uint32_t rtu_length) {
  // Always kOk; the backend decides the trailer and the final send_length.
  e->backend->finish(e, rtu_length);
  return err::kOk;
}

void Mb_FinishRtu(ModbusEngine *e, uint32_t rtu_length) {
  // The CRC covers unit through data and fills the last two bytes of rtu_length.
  Mb_AppendCrc(e->send_buffer, rtu_length - 2);
  e->send_length = rtu_length;
}

void Mb_FinishTcp(ModbusEngine *e, uint32_t rtu_length) {
  uint8_t *h = e->send_buffer;
  uint16_t id = 0;
  if (e->request_unit[1] != kFcCommand) {
    // Commands keep id 0 and match on their sequence instead.
    id = ++e->last_id;
    if (id == 0) id = e->last_id = 1;  // 0 is what a controller that does not echo answers with
  }
  PutBE16(h, id);
  PutBE16(h + 2, 0);
  // The MBAP length counts unit, function and data, leaving out the two-byte CRC slot: rtu_length
  // 8 gives 6 and a 12-byte send.
  PutBE16(h + 4, static_cast<uint16_t>(rtu_length - 2));
  e->send_length = rtu_length + 4;
}

uint16_t Mb_RtuFrameId(const uint8_t *) { return 0; }

uint16_t Mb_TcpFrameId(const uint8_t *frame) { return Mb_ReadBE16(frame); }

int32_t Mb_BuildReadCoils(ModbusEngine *e, uint16_t start, uint16_t count) {
  return BuildFixed(e, kFcReadCoils, start, count);
}

int32_t Mb_BuildReadRegisters(ModbusEngine *e, uint16_t start, uint16_t count) {
  return BuildFixed(e, kFcReadRegisters, start, count);
}

int32_t Mb_BuildWriteCoil(ModbusEngine *e, uint16_t address, bool on) {
  return BuildFixed(e, kFcWriteCoil, address, on ? 0xFF00 : 0x0000);
}

int32_t Mb_BuildWriteRegister(ModbusEngine *e, uint16_t address, uint16_t value) {
  return BuildFixed(e, kFcWriteRegister, address, value);
}

int32_t Mb_BuildWriteCoils(ModbusEngine *e, uint16_t start, uint32_t count, const uint8_t *bits) {
  if (!e || !e->request_unit || count > kMbMaxWriteCoils || (count && !bits))
    return err::kModbusBuild;
  // Example: count 10 packs into 2 bytes, giving rtu_length 11.
  const uint32_t bytes = (count + 7) / 8;
  uint8_t *u = e->request_unit;
  u[0] = e->unit;
  u[1] = kFcWriteCoils;
  PutBE16(u + 2, start);
  PutBE16(u + 4, static_cast<uint16_t>(count));
  u[6] = static_cast<uint8_t>(bytes);
  // Packed bits are copied raw, so unused high bits of the last byte go out as given.
  if (bytes) std::memcpy(u + 7, bits, bytes);
  return Mb_FinishFrame(e, bytes + 9);
}

int32_t Mb_BuildWriteRegisters(ModbusEngine *e, uint16_t start, uint32_t count,
                               const int16_t *values) {
  // Bounded on the count itself: 2 x count + 9 in 16 bits wraps for large counts.
  if (!e || !e->request_unit || count > kMbMaxWriteRegisters || (count && !values))
    return err::kModbusBuild;
  uint8_t *u = e->request_unit;
  u[0] = e->unit;
  u[1] = kFcWriteRegisters;
  PutBE16(u + 2, start);
  PutBE16(u + 4, static_cast<uint16_t>(count));
  u[6] = static_cast<uint8_t>(2 * count);
  // Each value is sent big-endian.
  for (uint32_t i = 0; i < count; ++i) PutBE16(u + 7 + 2 * i, static_cast<uint16_t>(values[i]));
  return Mb_FinishFrame(e, 2 * count + 9);
}

uint8_t Mb_BitOf(uint32_t bit, uint8_t byte) {
  // 255 marks an out-of-range bit index, distinct from 0 and 1.
  if (bit >= 8) return 255;
  return (byte >> bit) & 1;
}

int32_t Mb_PadBits(uint32_t bit, bool value, uint8_t *byte) {
  // Sets or clears one bit in place, keeping the others.
  if (bit >= 8 || !byte) return err::kModbusBuild;
  if (value)
    *byte = static_cast<uint8_t>(*byte | (1u << bit));
  else
    *byte = static_cast<uint8_t>(*byte & ~(1u << bit));
  return err::kOk;
}

}  // namespace quelvo
