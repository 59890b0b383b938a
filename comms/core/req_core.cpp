/*
 * Builds the controller's little-endian request packets, runs each through one link exchange and
 * takes the status, a fixed value or a data block out of the reply. Every request funnels into
 * Exchange: a link error is returned as is, and otherwise the reply's own status field becomes the
 * result. Fetch and GetFixed add a minimum data length on top. The two reply-text readers repeat
 * one text request, read the first byte of each piece as a flag saying whether more follows or the
 * command finished, and bound the repetition by a deadline.
 */
#include "core/req_core.h"

#include <cstring>

#include "base/errors.h"
#include "base/le_bytes.h"
#include "base/mono_clock.h"
#include "base/trace.h"
#include "core/poll_pacer.h"
#include "link/conn_transact.h"

namespace quelvo {
namespace {

constexpr uint8_t kPieceMore = 0;  // another piece follows at once
constexpr uint8_t kPieceDone = 2;  // the controller finished the command
// Largest argument block a request area can hold behind its header.
constexpr uint32_t kMaxBlob = kReqAreaSize - kReqHeader;
// Two bytes below kMaxBlob (2042), bounding the argument block of Req_BlobGetData.
constexpr uint32_t kMaxBlobWithData = 2040;

// One exchange; the reply's non-zero status arrives as the result.
int32_t Exchange(ConnRecord &rec, const CommandPacket &packet, ReplyPacket &reply) {
  // A link failure is returned before the status is looked at, so the reply bytes are only read
  // after the exchange succeeded.
  const int32_t rc = Conn_Transact(rec, packet.bytes, reply.bytes);
  return rc != err::kOk ? rc : Req_Status(&reply);
}

// A request of only a code (plus `argument_bytes` already written) whose
// reply must hold at least `need` data bytes.
int32_t Fetch(ConnRecord &rec, CommandPacket &packet, ReplyPacket &reply, uint32_t need) {
  const int32_t rc = Exchange(rec, packet, reply);
  if (rc != err::kOk) return rc;
  return reply.DataLength() < need ? Req_BadLength(reply, err::kReplyLength, "needed", need) : err::kOk;
}

// Copies `size` raw bytes of reply data in the order they arrive, with no byte-order conversion. A
// null `out` fails before any exchange, and `out` is left untouched on every error.
int32_t GetFixed(ConnRecord &rec, uint16_t code, void *out, uint32_t size) {
  if (!out) return err::kArgument;
  CommandPacket packet;
  packet.Start(code);
  ReplyPacket reply;
  const int32_t rc = Fetch(rec, packet, reply, size);
  if (rc == err::kOk) std::memcpy(out, reply.Data(), size);
  return rc;
}

}  // namespace

int32_t Req_BadLength(const ReplyPacket &reply, int32_t code, const char *bound, uint32_t size) {
  // The length field may claim up to 65535 bytes; clamping it to the 2048-byte area keeps the
  // trace within `bytes`.
  const uint32_t length = reply.Length() < kReqAreaSize ? reply.Length() : kReqAreaSize;
  return Trace_Bytes(code, "reply", nullptr, reply.bytes, length, "command %u: %u data bytes, %s %u", reply.Code(),
                     reply.DataLength(), bound, size);
}

void CommandPacket::Start(uint16_t code, uint32_t argument_bytes) {
  // The length counts the 6-byte header too, so Start(code, 4) writes 10. The sequence is left 0
  // here.
  PutLe16(bytes, static_cast<uint16_t>(kReqHeader + argument_bytes));
  PutLe16(bytes + 2, code);
  PutLe16(bytes + 4, 0);
}

uint16_t CommandPacket::Length() const { return GetLe16(bytes); }
uint16_t ReplyPacket::Length() const { return GetLe16(bytes); }
uint16_t ReplyPacket::Code() const { return GetLe16(bytes + 2); }
int32_t ReplyPacket::Status() const { return static_cast<int32_t>(GetLe32(bytes + 6)); }
// A length field of 14 gives 4 data bytes. A field of 8, shorter than the 10-byte header, gives 0
// rather than wrapping.
uint32_t ReplyPacket::DataLength() const { return Length() > kReplyHeader ? Length() - kReplyHeader : 0; }

int32_t Req_Status(const ReplyPacket *reply) { return reply ? reply->Status() : err::kArgument; }

int32_t Req_Raw(ConnRecord &rec, const CommandPacket *packet, ReplyPacket *reply) {
  if (!packet || !reply) return err::kArgument;
  return Exchange(rec, *packet, *reply);
}

int32_t Req_Word(ConnRecord &rec, uint16_t code) {
  CommandPacket packet;
  packet.Start(code);
  ReplyPacket reply;
  return Exchange(rec, packet, reply);
}

int32_t Req_WordArg(ConnRecord &rec, uint16_t code, int32_t argument) {
  CommandPacket packet;
  packet.Start(code, 4);
  PutLe32(packet.Arguments(), static_cast<uint32_t>(argument));
  ReplyPacket reply;
  return Exchange(rec, packet, reply);
}

int32_t Req_Blob(ConnRecord &rec, uint16_t code, const void *data, uint32_t length) {
  // Bounded by the request area, not only by the frame limit.
  if (length > kMaxBlob || (length && !data)) return err::kArgument;
  CommandPacket packet;
  packet.Start(code, length);
  if (length) std::memcpy(packet.Arguments(), data, length);
  ReplyPacket reply;
  return Exchange(rec, packet, reply);
}

int32_t Req_GetByte(ConnRecord &rec, uint16_t code, uint8_t *out) { return GetFixed(rec, code, out, 1); }
int32_t Req_GetWord(ConnRecord &rec, uint16_t code, int16_t *out) { return GetFixed(rec, code, out, 2); }
int32_t Req_GetInt(ConnRecord &rec, uint16_t code, int32_t *out) { return GetFixed(rec, code, out, 4); }

// Same shape as GetFixed but with a 2-byte argument. The 4-byte value is copied only after both
// the status and the length check pass.
int32_t Req_GetRamSpace(ConnRecord &rec, uint16_t code, uint16_t argument, int32_t *out) {
  if (!out) return err::kArgument;
  CommandPacket packet;
  packet.Start(code, 2);
  PutLe16(packet.Arguments(), argument);
  ReplyPacket reply;
  int32_t rc = Req_Raw(rec, &packet, &reply);
  if (rc == err::kOk && reply.DataLength() < 4) rc = Req_BadLength(reply, err::kReplyLength, "needed", 4);
  if (rc == err::kOk) std::memcpy(out, reply.Data(), 4);
  return rc;
}

int32_t Req_GetAxisFeature(ConnRecord &rec, uint16_t code, uint8_t argument, int32_t *out) {
  if (!out) return err::kArgument;
  CommandPacket packet;
  packet.Start(code, 1);
  packet.Arguments()[0] = argument;
  ReplyPacket reply;
  int32_t rc = Req_Raw(rec, &packet, &reply);
  if (rc == err::kOk && reply.DataLength() < 4) rc = Req_BadLength(reply, err::kReplyLength, "needed", 4);
  if (rc == err::kOk) std::memcpy(out, reply.Data(), 4);
  return rc;
}

int32_t Req_GetData(ConnRecord &rec, uint16_t code, void *dest, uint32_t size, uint16_t *length_out) {
  CommandPacket packet;
  packet.Start(code);
  ReplyPacket reply;
  const int32_t rc = Exchange(rec, packet, reply);
  if (rc != err::kOk) return rc;
  const uint32_t n = reply.DataLength();
  // The room check comes first, so a reply too large for `size` fails even when `dest` is null. An
  // empty reply with a null `dest` succeeds and reports 0. The data are never terminated.
  if (size && size < n) return Req_BadLength(reply, err::kReplyLength, "room for", size);
  if (n && !dest) return err::kArgument;
  if (n) std::memcpy(dest, reply.Data(), n);
  if (length_out) *length_out = static_cast<uint16_t>(n);
  return err::kOk;
}

int32_t Req_BlobGetData(ConnRecord &rec, uint16_t code, const void *data, uint32_t length, void *dest,
                        uint32_t size, int16_t *length_out) {
  // `dest` may be null only when `size` is 0; then nothing is copied and only the length is
  // reported.
  if (length > kMaxBlobWithData || (size && !dest) || (length && !data)) return err::kArgument;
  CommandPacket packet;
  packet.Start(code, length);
  if (length) std::memcpy(packet.Arguments(), data, length);
  ReplyPacket reply;
  const int32_t rc = Exchange(rec, packet, reply);
  if (rc != err::kOk) return rc;
  const uint32_t n = reply.DataLength();
  if (size) {
    if (size < n) return Req_BadLength(reply, err::kReplyLength, "room for", size);
    std::memcpy(dest, reply.Data(), n);
    // A terminator is added only when room remains. With size 10, a 7-byte reply gets a zero at
    // dest[7] and a 10-byte reply gets none.
    if (n < size) static_cast<uint8_t *>(dest)[n] = 0;
  }
  if (length_out) *length_out = static_cast<int16_t>(n);
  return err::kOk;
}

int32_t Req_GetSysSpecification(ConnRecord &rec, uint8_t *out) {
  if (!out) return err::kArgument;
  CommandPacket packet;
  packet.Start(kReqSysSpecification, 4);  // a 32-bit field, always 0
  // The four argument bytes are never written; they stay 0 because CommandPacket's bytes start
  // zeroed.
  ReplyPacket reply;
  const int32_t rc = Exchange(rec, packet, reply);
  if (rc != err::kOk) return rc;
  // The whole record must be there: a shorter reply would copy bytes that
  // the controller never sent.
  if (reply.DataLength() < kReqSysSpecSize)
    return Req_BadLength(reply, err::kNotSupported, "needed", kReqSysSpecSize);
  std::memcpy(out, reply.Data(), kReqSysSpecSize);
  return err::kOk;
}

int32_t Req_QueryExtSpec(ConnRecord &rec, uint8_t *out28) {
  if (!out28) return err::kArgument;
  CommandPacket packet;
  packet.Start(kReqExtSpecification);
  ReplyPacket reply;
  // Needs 18 data bytes (28 minus the 10-byte header) and copies 28 bytes from the start of the
  // packet, so `out28` receives the reply header followed by those data.
  const int32_t rc = Fetch(rec, packet, reply, kReqExtSpecSize - kReplyHeader);
  if (rc == err::kOk) std::memcpy(out28, reply.bytes, kReqExtSpecSize);
  return rc;
}

int32_t Req_ReadExecuteReply(ConnRecord &rec, char *text, uint32_t size, uint32_t *length_out,
                             uint8_t *end_out) {
  if (!length_out) return err::kArgument;
  const uint32_t patience = rec.reply_timeout_ms.load();
  uint8_t piece[kReqAreaSize];
  uint32_t pos = 0;
  uint8_t flag = kPieceMore;
  // Every piece counts toward one bound, text or no text: a peer announcing
  // more forever ends there.
  const MonoDeadline deadline(patience);
  // Each piece is a flag byte followed by text, and only the text is appended at `pos`.
  do {
    uint16_t n = 0;
    const int32_t rc = Req_GetData(rec, kReqReplyText, piece, sizeof piece, &n);
    if (rc != err::kOk) return rc;
    // A piece without its flag byte fails, and so does text overflowing `size`. With size 100 and
    // pos 95, a 6-byte piece adds 5 text bytes and just fits.
    if (n == 0 || pos + n - 1u > size)
      return Trace_Fail(err::kBufferTooSmall, "reply text", nullptr, "a piece of %u bytes at %u does not fit %u", n,
                        pos, size);
    flag = piece[0];
    if (n > 1) {
      std::memcpy(text + pos, piece + 1, n - 1u);
      pos += n - 1u;
    }
    if (flag == kPieceMore && deadline.Passed())
      return Trace_Fail(err::kCommandTimeout, "reply text", nullptr, "still more after %u ms", patience);
  } while (flag == kPieceMore);
  // A text that fills the buffer exactly gets no terminator.
  if (pos < size) text[pos] = '\0';
  *length_out = pos;
  // Any non-zero flag ends the loop, but only kPieceDone reports the command finished.
  if (end_out) *end_out = flag == kPieceDone ? 1 : 0;
  return err::kOk;
}

// Polls the reply text until a piece starts with kPieceDone and discards any text it carries.
// Unlike Req_ReadExecuteReply, the bound is the caller's `timeout_ms`.
int32_t Req_WaitExecuteDone(ConnRecord &rec, uint32_t timeout_ms) {
  const MonoDeadline deadline(timeout_ms);
  PollPacer pacer(rec);
  uint8_t piece[kReqAreaSize];
  for (;;) {
    uint16_t n = 0;
    const int32_t rc = Req_GetData(rec, kReqReplyText, piece, sizeof piece, &n);
    if (rc != err::kOk) return rc;
    // A done piece is accepted even when the deadline has just passed, because the deadline is
    // checked only after this test.
    if (n >= 1 && piece[0] == kPieceDone) return err::kOk;
    if (deadline.Passed())
      return Trace_Fail(err::kCommandTimeout, "reply text", nullptr, "not done within %u ms", timeout_ms);
    // Text, or more announced at once: the controller is at work, ask again now.
    if (n > 1 || (n == 1 && piece[0] == kPieceMore)) {
      pacer.Progress();
    } else {
      // An empty reply, or a lone flag other than more, makes the pacer pause, and the pause is
      // given the deadline.
      pacer.Pause(deadline);
    }
  }
}

}  // namespace quelvo
