// The controller's request/reply packets and the request functions through
// which the exports talk to the controller: each builds one packet, runs one
// exchange under the link lock and takes the status and its value or data
// out of the reply. Each takes the record the export resolved and pinned; a
// record that is no longer open gives 20009 from the exchange.
#pragma once
#include <cstdint>

#include "link/conn_record.h"

namespace quelvo {

enum RequestCode : uint16_t {
  kReqKeepalive = 0,
  kReqState = 1,
  kReqReplyText = 4,
  kReqSysSpecification = 109,
  kReqExtSpecification = 148,
};

constexpr uint32_t kReqAreaSize = 2048;
constexpr uint32_t kReqHeader = 6;         // length, code, sequence
constexpr uint32_t kReplyHeader = 10;      // + 32-bit status
constexpr uint32_t kReqSysSpecSize = 60;
constexpr uint32_t kReqExtSpecSize = 28;

// Little-endian request: total length, code, sequence (set when sent), arguments.
struct CommandPacket {
  uint8_t bytes[kReqAreaSize] = {};
  void Start(uint16_t code, uint32_t argument_bytes = 0);
  uint16_t Length() const;
  uint8_t *Arguments() { return bytes + kReqHeader; }
};

// Little-endian reply: length, code, sequence, status, data.
struct ReplyPacket {
  uint8_t bytes[kReqAreaSize] = {};
  uint16_t Length() const;
  uint16_t Code() const;
  int32_t Status() const;
  // Data bytes the reply holds (0 for a reply shorter than its header).
  uint32_t DataLength() const;
  const uint8_t *Data() const { return bytes + kReplyHeader; }
};

int32_t Req_Status(const ReplyPacket *reply);
// Traces a reply whose data are not as long as the request implies, with its
// bytes, and returns `code`; `bound` says whether `size` bytes were "needed"
// or the caller had "room for" them.
int32_t Req_BadLength(const ReplyPacket &reply, int32_t code, const char *bound, uint32_t size);
int32_t Req_Raw(ConnRecord &rec, const CommandPacket *packet, ReplyPacket *reply);
int32_t Req_Word(ConnRecord &rec, uint16_t code);
int32_t Req_WordArg(ConnRecord &rec, uint16_t code, int32_t argument);
int32_t Req_Blob(ConnRecord &rec, uint16_t code, const void *data, uint32_t length);
int32_t Req_GetByte(ConnRecord &rec, uint16_t code, uint8_t *out);
int32_t Req_GetWord(ConnRecord &rec, uint16_t code, int16_t *out);
int32_t Req_GetInt(ConnRecord &rec, uint16_t code, int32_t *out);
int32_t Req_GetRamSpace(ConnRecord &rec, uint16_t code, uint16_t argument, int32_t *out);
int32_t Req_GetAxisFeature(ConnRecord &rec, uint16_t code, uint8_t argument, int32_t *out);
// size 0 sets no bound: only for a destination of at least 2034 bytes.
int32_t Req_GetData(ConnRecord &rec, uint16_t code, void *dest, uint32_t size, uint16_t *length_out);
int32_t Req_BlobGetData(ConnRecord &rec, uint16_t code, const void *data, uint32_t length, void *dest,
                        uint32_t size, int16_t *length_out);
// The 60-byte system capability record; 20021 for a shorter reply.
int32_t Req_GetSysSpecification(ConnRecord &rec, uint8_t *out60);
int32_t Req_QueryExtSpec(ConnRecord &rec, uint8_t *out28);
int32_t Req_ReadExecuteReply(ConnRecord &rec, char *text, uint32_t size, uint32_t *length_out,
                             uint8_t *end_out);
int32_t Req_WaitExecuteDone(ConnRecord &rec, uint32_t timeout_ms);

}  // namespace quelvo
