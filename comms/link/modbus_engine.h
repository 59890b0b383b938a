// Modbus master engine: builds request frames, assembles received frames
// byte stream by byte stream, matches the reply to the pending request and
// hands pushed packets (function 73) on. It does no I/O: it reaches the
// transport only through its hooks. What differs between wire formats (RTU,
// Modbus TCP) sits in one small backend per format, picked by the link's
// framing; the shared code never asks which format it speaks.
#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>

#include "base/le_bytes.h"

namespace quelvo {

constexpr uint8_t kFcReadCoils = 1;
constexpr uint8_t kFcReadRegisters = 3;
constexpr uint8_t kFcWriteCoil = 5;
constexpr uint8_t kFcWriteRegister = 6;
constexpr uint8_t kFcWriteCoils = 15;
constexpr uint8_t kFcWriteRegisters = 16;
constexpr uint8_t kFcCommand = 72;
constexpr uint8_t kFcPushed = 73;
constexpr uint8_t kMbUnitBroadcast = 254;  // accepted besides the own unit address
constexpr uint32_t kMbBufferSize = 2048;
// Room allocated behind a receive buffer, so the terminating zero written
// after a maximal pushed packet stays inside memory we own.
constexpr uint32_t kMbRxSlack = 1;
constexpr uint32_t kMbMaxWriteCoils = 1968;
constexpr uint32_t kMbMaxWriteRegisters = 123;
constexpr uint64_t kMbRxIdleMs = 2000;

extern std::atomic<uint16_t> g_MbSequence;

struct ModbusEngine;

// One byte stream's frame under assembly. Each stream feeding an engine (the
// TCP reader, the UDP reader) has its own, so one never breaks the other's
// partial frame.
struct RxAssembler {
  uint8_t *buffer = nullptr;   // kMbBufferSize + kMbRxSlack bytes
  uint8_t *unit = nullptr;     // buffer + 6 in TCP mode
  uint32_t position = 0;       // bytes of the current frame so far (MBAP included)
  uint32_t expected = 0;       // total frame length once known, else 0
  uint64_t last_rx_ms = 0;     // when bytes last arrived on this stream
  uint32_t restarts_seen = 0;  // the engine's restart count this assembler has acted on
};

// The engine's six hooks. The transports fill send and wait_reply; the
// generic link code fills the other four.
struct MbHooks {
  int32_t (*send)(ModbusEngine &e, const uint8_t *frame, uint32_t len) = nullptr;
  // Returns when the reply arrived or the time ran out (0), or a transport error.
  int32_t (*wait_reply)(ModbusEngine &e, uint32_t timeout_ms) = nullptr;
  void (*reply_signalled)(ModbusEngine &e) = nullptr;
  void (*rx_start)(ModbusEngine &e, RxAssembler &rx) = nullptr;
  bool (*rx_idle)(ModbusEngine &e, RxAssembler &rx) = nullptr;
  void (*pushed)(ModbusEngine &e, uint8_t *packet, uint32_t len) = nullptr;
};

// One wire format's part of the engine.
struct MbBackend {
  uint8_t header;   // bytes before the unit address
  uint8_t trailer;  // bytes after the packet
  // Wraps the request built at request_unit (rtu_length counts unit to the
  // end of a 2-byte trailer room) into the frame to send.
  void (*finish)(ModbusEngine *e, uint32_t rtu_length);
  // Takes one byte of a frame whose length is not known yet.
  int32_t (*rx_byte)(ModbusEngine *e, RxAssembler *rx, uint8_t byte);
  // Whether a whole frame holds together; a fault to report goes to *fault.
  bool (*intact)(const RxAssembler *rx, int32_t *fault);
  // The transaction id a frame carries (0 where the format has none).
  uint16_t (*frame_id)(const uint8_t *frame);
};

void Mb_FinishRtu(ModbusEngine *e, uint32_t rtu_length);
void Mb_FinishTcp(ModbusEngine *e, uint32_t rtu_length);
int32_t Mb_RxByteRtu(ModbusEngine *e, RxAssembler *rx, uint8_t byte);
int32_t Mb_RxByteTcp(ModbusEngine *e, RxAssembler *rx, uint8_t byte);
bool Mb_RtuIntact(const RxAssembler *rx, int32_t *fault);
bool Mb_TcpIntact(const RxAssembler *rx, int32_t *fault);
uint16_t Mb_RtuFrameId(const uint8_t *frame);
uint16_t Mb_TcpFrameId(const uint8_t *frame);

// RTU: unit first, CRC last. Modbus TCP: the 6-byte MBAP header first.
inline constexpr MbBackend kMbRtu{0, 2, &Mb_FinishRtu, &Mb_RxByteRtu, &Mb_RtuIntact, &Mb_RtuFrameId};
inline constexpr MbBackend kMbTcp{6, 0, &Mb_FinishTcp, &Mb_RxByteTcp, &Mb_TcpIntact, &Mb_TcpFrameId};

struct ModbusEngine {
  const MbBackend *backend = nullptr;  // the link's wire format
  // Read by the reader for every frame while a caller may change it.
  std::atomic<uint8_t> unit{kMbUnitBroadcast};
  uint8_t kind = 0;
  uint32_t buffer_size = 0;
  uint8_t *send_buffer = nullptr;
  uint8_t *reply_buffer = nullptr;
  uint32_t send_length = 0;
  uint8_t *request_unit = nullptr;
  uint32_t reply_length = 0;
  uint8_t *reply_unit = nullptr;
  RxAssembler rx;  // the primary stream (receive buffer of the record)
  MbHooks hooks;
  void *owner = nullptr;
  std::atomic<uint8_t> waiting{0};
  std::atomic<uint8_t> reply_ready{0};
  // Guards the hand-off between a reader and the requester: the flags' changes,
  // the pending request's identity and the reply buffer. A late reply racing a
  // time-out and the next request can thus never write into that request.
  std::mutex handoff;
  uint8_t pending[8] = {};  // unit, function, then packet bytes 0-5 of the request
  uint16_t pending_id = 0;  // the transaction id the reply must echo (0: none to check)
  uint16_t last_id = 0;     // the last transaction id given out (under the link lock)
  // Raised by each request before it goes out: the primary stream's reader
  // drops the partial frame it holds (a late or cut reply of an earlier
  // request) at its next bytes. A partial push is kept: it is no reply.
  std::atomic<uint32_t> restarts{0};
  // The last exchange ran out of time: what it asked for may still arrive.
  std::atomic<bool> timed_out{false};
  std::atomic<uint64_t> last_bytes_ms{0};  // when bytes last arrived on the primary stream
  // Frames the readers dropped so far (broken, cut short, or answering
  // nobody): a serial line that had one may still carry the rest of it.
  std::atomic<uint32_t> dropped{0};
};

// Set-up.
int32_t Mb_Init(ModbusEngine *e, const MbBackend *backend, uint32_t buffer_size, uint8_t *send,
                uint8_t *reply, uint8_t *receive);
int32_t Mb_SetUnit(ModbusEngine *e, uint8_t unit);
// Has the primary stream's reader drop its partial reply at its next bytes.
void Mb_RestartReceive(ModbusEngine *e);
// For a send hook that waited before sending (a serial line drained): a
// reply the pending request took meanwhile came before the request went
// out, so it answers an earlier one; it is dropped and the request waits on.
void Mb_ForgetEarlyReply(ModbusEngine *e);

// Frame builders (RTU length L includes the CRC; TCP adds the MBAP header,
// whose transaction id changes with every standard request and stays 0 for
// the command functions, which match on their own sequence number). The
// backend's finish ends each frame.
int32_t Mb_BuildReadCoils(ModbusEngine *e, uint16_t start, uint16_t count);
int32_t Mb_BuildReadRegisters(ModbusEngine *e, uint16_t start, uint16_t count);
int32_t Mb_BuildWriteCoil(ModbusEngine *e, uint16_t address, bool on);
int32_t Mb_BuildWriteRegister(ModbusEngine *e, uint16_t address, uint16_t value);
int32_t Mb_BuildWriteCoils(ModbusEngine *e, uint16_t start, uint32_t count, const uint8_t *bits);
int32_t Mb_BuildWriteRegisters(ModbusEngine *e, uint16_t start, uint32_t count,
                               const int16_t *values);
int32_t Mb_FinishFrame(ModbusEngine *e, uint32_t rtu_length);

// Small helpers. Mb_Crc16 keeps the byte order of the two-table form: the
// wire's first CRC byte in the upper half.
uint16_t Mb_Crc16(const uint8_t *data, uint32_t len);
void Mb_AppendCrc(uint8_t *data, uint32_t len);  // CRC of len bytes written at data[len]
uint16_t Mb_ReadBE16(const uint8_t *p);
uint16_t Mb_Swap16(uint16_t v);
uint8_t Mb_BitOf(uint32_t bit, uint8_t byte);
int32_t Mb_PadBits(uint32_t bit, bool value, uint8_t *byte);

// Exchanges (the caller holds the link lock).
int32_t Mb_Send(ModbusEngine *e);
int32_t Mb_Command(ModbusEngine *e, const uint8_t *packet, uint8_t *reply, uint32_t timeout_ms);
int32_t Mb_CommandNoReply(ModbusEngine *e, const uint8_t *packet);
int32_t Mb_WaitReply(ModbusEngine *e, uint32_t timeout_ms);
int32_t Mb_ClearWait(ModbusEngine *e);
int32_t Mb_ReplyStatus(ModbusEngine *e);
bool Mb_ReplyMatches(const uint8_t *request_unit, const uint8_t *received_unit);
// Whether a standard-function reply fits its request: the byte count of a
// read, the address and value or quantity a write echoes.
bool Mb_ReplyFits(const uint8_t *request_unit, const uint8_t *received_unit);
int32_t Mb_WriteCoilsRequest(ModbusEngine *e, uint16_t start, uint32_t count,
                             const uint8_t *bits, uint32_t timeout_ms);
int32_t Mb_ReadBits(ModbusEngine *e, uint16_t start, uint32_t count, uint8_t *dest,
                    uint32_t timeout_ms);
int32_t Mb_ReadWords(ModbusEngine *e, uint16_t start, uint32_t count, int16_t *dest,
                     uint32_t timeout_ms);
int32_t Mb_WriteWords(ModbusEngine *e, uint16_t start, uint32_t count, const int16_t *values,
                      uint32_t timeout_ms);

// Receiving: readers call Mb_FeedBytes (primary stream) or Mb_FeedStream
// (their own assembler) with whatever bytes arrived.
void Mb_InitAssembler(const ModbusEngine *e, RxAssembler *rx, uint8_t *buffer);
void Mb_ResetAssembler(RxAssembler *rx);
int32_t Mb_FeedBytes(ModbusEngine *e, const uint8_t *bytes, uint32_t count);
int32_t Mb_FeedStream(ModbusEngine *e, RxAssembler *rx, const uint8_t *bytes, uint32_t count);
int32_t Mb_CopyBody(ModbusEngine *e, RxAssembler *rx, const uint8_t *bytes, uint32_t count);
int32_t Mb_CompleteFrame(ModbusEngine *e, RxAssembler *rx);

}  // namespace quelvo
