// Uploads (a start request for the size, then read requests, one piece per
// reply) and directory enumeration.
#include <cerrno>
#include <cstdio>
#include <vector>

#include "base/errors.h"
#include "base/le_bytes.h"
#include "base/mono_clock.h"
#include "base/trace.h"
#include "transfer/xfer.h"
#include "transfer/xfer_packet.h"

namespace quelvo {
namespace {

constexpr uint32_t kPieceHead = 14;  // reply: head, last flag, count
constexpr uint32_t kEntryHead = 14;  // reply: head, value

// Where the pieces go: `room` bytes fit at most.
struct Sink {
  uint8_t *buffer = nullptr;         // fixed buffer, or
  std::vector<uint8_t> *grow = nullptr;  // grown with the data
  uint32_t room = 0;
  void Put(uint32_t at, const uint8_t *p, uint32_t n) {
    if (grow) {
      grow->insert(grow->end(), p, p + n);
    } else {
      std::memcpy(buffer + at, p, n);
    }
  }
};

void SendStop(ConnRecord &rec, uint16_t code) {
  CommandPacket packet;
  packet.Start(code, 2);
  PutLe16(packet.Arguments(), kXferLastChunk);
  ReplyPacket reply;
  Conn_Transact(rec, packet.bytes, reply.bytes);  // its answer changes nothing
}

// Reads pieces until the last flag. A full sink without the last flag is
// read once more: an empty piece ends it well, more data than fits gives
// 20030 with the controller told to stop. Empty pieces without the flag
// for longer than the link's time-out give 3402, the controller told to stop.
int32_t ReadPieces(ConnRecord &rec, uint16_t code, Sink &sink, uint32_t *out_length) {
  CommandPacket packet;
  ReplyPacket reply;
  uint32_t position = 0;
  uint16_t counter = 0;
  uint64_t empty_since = 0;  // when the pieces stopped carrying data
  for (;;) {
    rec.transfer_progress.store(sink.room ? static_cast<float>(static_cast<double>(position) / sink.room) : 0.0f);
    counter = Xfer_NextChunk(counter);
    packet.Start(code, 2);
    PutLe16(packet.Arguments(), counter);
    int32_t rc = Xfer_Exchange(rec, packet, reply);
    if (rc == err::kOk && reply.Length() < kPieceHead)
      rc = Req_BadLength(reply, err::kReplyLength, "needed", kPieceHead - kReplyHeader);
    if (rc != err::kOk) return rc;
    const bool last = GetLe16(reply.bytes + 10) == kXferLastChunk;
    const uint32_t count = GetLe16(reply.bytes + 12);
    if (count > reply.Length() - kPieceHead) return Req_BadLength(reply, err::kReplyLength, "for a piece of", count);
    if (count > sink.room - position) {
      sink.Put(position, reply.bytes + kPieceHead, sink.room - position);
      if (out_length) *out_length = sink.room;
      SendStop(rec, code);
      return Trace_Fail(err::kBufferTooSmall, "upload", nullptr, "more than the %u bytes of room", sink.room);
    }
    sink.Put(position, reply.bytes + kPieceHead, count);
    position += count;
    const bool was_full = position == sink.room && count == 0;
    if (last || was_full) break;
    // A controller announcing more data forever without sending any gets
    // the link's time-out, as a silent one would.
    if (count != 0) {
      empty_since = 0;
    } else if (empty_since == 0) {
      empty_since = NowMs();
    } else if (NowMs() - empty_since > rec.reply_timeout_ms.load()) {
      SendStop(rec, code);
      return Trace_Fail(err::kModbusTimeout, "upload", nullptr, "more announced but none sent for %u ms",
                        rec.reply_timeout_ms.load());
    }
  }
  if (out_length) *out_length = position;
  return err::kOk;
}

int32_t Begin(ConnRecord &rec, uint16_t code, uint32_t *out_size, const char *controller_name) {
  CommandPacket packet;
  PutLe16(packet.Arguments(), 0);
  const uint32_t end = Xfer_PutName(packet, kReqHeader + 2, controller_name);
  packet.Start(code, end - kReqHeader);
  ReplyPacket reply;
  int32_t rc = Xfer_Exchange(rec, packet, reply);
  if (rc == err::kOk && reply.Length() < 18)
    rc = Req_BadLength(reply, err::kReplyLength, "needed", 18 - kReplyHeader);
  if (rc == err::kOk) *out_size = GetLe32(reply.bytes + 14);
  return rc;
}

bool NameFits(const char *name) { return !name || std::strlen(name) <= kXferNameMax; }

}  // namespace

int32_t Xfer_UpBegin(ConnRecord &rec, uint16_t code, uint32_t *out_size, const char *controller_name) {
  if (!out_size) return err::kArgument;
  if (!NameFits(controller_name)) return err::kFileNameTooLong;
  XferLock lock(rec);
  if (lock.Result() != err::kOk) return lock.Result();
  return Begin(rec, code, out_size, controller_name);
}

int32_t Xfer_UpRead(ConnRecord &rec, uint16_t code, void *buffer, uint32_t size, uint32_t *out_length) {
  if (!buffer || size == 0) return err::kArgument;
  XferLock lock(rec);
  if (lock.Result() != err::kOk) return lock.Result();
  Sink sink;
  sink.buffer = static_cast<uint8_t *>(buffer);
  sink.room = size;
  const int32_t rc = ReadPieces(rec, code, sink, out_length);
  rec.transfer_progress.store(0.0f);
  return rc;
}

int32_t Xfer_UpMem(ConnRecord &rec, uint16_t code, void *buffer, uint32_t size, const char *controller_name,
                   uint32_t *out_length) {
  if (!buffer || size == 0) return err::kArgument;
  if (!NameFits(controller_name)) return err::kFileNameTooLong;
  XferLock lock(rec);
  if (lock.Result() != err::kOk) return lock.Result();
  uint32_t reported = 0;
  const int32_t rc = Begin(rec, code, &reported, controller_name);
  if (rc != err::kOk) return rc;
  return Xfer_UpRead(rec, code, buffer, size, out_length);
}

int32_t Xfer_UpFile(ConnRecord &rec, uint16_t code, const char *pc_path, const char *controller_name) {
  if (!pc_path) return err::kArgument;
  if (!NameFits(controller_name)) return err::kFileNameTooLong;
  XferLock lock(rec);
  if (lock.Result() != err::kOk) return lock.Result();
  uint32_t size = 0;
  int32_t rc = Begin(rec, code, &size, controller_name);
  if (rc != err::kOk) return rc;
  // Grown with what arrives, not sized by the controller's word up front.
  std::vector<uint8_t> data;
  if (size != 0) {
    Sink sink;
    sink.grow = &data;
    sink.room = size;
    rc = ReadPieces(rec, code, sink, nullptr);
    rec.transfer_progress.store(0.0f);
    if (rc != err::kOk) return rc;
  }
  std::FILE *f = std::fopen(pc_path, "wb");
  if (!f) return Trace_Errno(err::kFileNotExist, "create", pc_path, errno);
  const bool whole = data.empty() || std::fwrite(data.data(), 1, data.size(), f) == data.size();
  const int error = errno;
  const bool closed = std::fclose(f) == 0;
  if (whole && closed) return err::kOk;
  return Trace_Errno(err::kOs, whole ? "close" : "write", pc_path, whole ? errno : error);
}

int32_t Xfer_Enum(ConnRecord &rec, uint16_t code, uint16_t argument, char *out_text, uint32_t *out_value) {
  if (!out_text) return err::kArgument;
  CommandPacket packet;
  packet.Start(code, 2);
  PutLe16(packet.Arguments(), argument);
  ReplyPacket reply;
  int32_t rc = Xfer_Exchange(rec, packet, reply);
  if (rc == err::kOk && reply.Length() < kEntryHead)
    rc = Req_BadLength(reply, err::kReplyLength, "needed", kEntryHead - kReplyHeader);
  if (rc != err::kOk) return rc;
  // A reply holds at most kReqAreaSize - 14 name bytes: the zero always fits.
  const uint32_t n = reply.Length() - kEntryHead;
  std::memcpy(out_text, reply.bytes + kEntryHead, n);
  out_text[n] = '\0';
  if (out_value) *out_value = GetLe32(reply.bytes + 10);
  return err::kOk;
}

}  // namespace quelvo
