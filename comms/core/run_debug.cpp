/*
 * Fixed-layout debugging requests: each writes its arguments at packet offsets and asks for as
 * many reply data bytes as the fields it reads. Each field is copied only into outputs the caller
 * supplied. Requests naming a task, file or card go through Req_Numbered or the same 16-bit range
 * check, so a number outside 0..65535 fails before anything is sent. Run_ReadMessage alone repeats
 * its request, appending flagged pieces of text until the controller stops or the buffer might not
 * hold another piece.
 */
#include "core/run_debug.h"

#include <algorithm>
#include <cstring>

#include "base/mono_clock.h"
#include "base/trace.h"
#include "core/request_fields.h"
#include "link/conn_table.h"

namespace quelvo {

int32_t Run_Step(ConnRecord &rec, uint16_t a1, uint8_t a2, uint8_t a3, int32_t a4, int32_t a5) {
  CommandPacket p;
  StartPacket(p, kReqStep, 16);
  Put16(p, 6, a1);
  Put8(p, 8, a2);
  Put8(p, 9, a3);
  Put32(p, 10, static_cast<uint32_t>(a5));
  // The 32-bit a5 goes at offset 10, ahead of a4. Only the low byte of a4 is sent, widened to 16
  // bits, so 0x1234 goes out as 0x0034.
  Put16(p, 14, static_cast<uint16_t>(a4 & 0xFF));
  ReplyPacket r;
  return Req_Need(rec, p, r, 0);
}

int32_t Run_TaskState(ConnRecord &rec, int32_t task, const TaskStateOut &out) {
  ReplyPacket r;
  // All 34 data bytes are required whichever outputs are asked for. The file name is not
  // terminated when it fills its 26 bytes.
  const int32_t rc = Req_Numbered(rec, kReqTaskState, task, r, 8 + kTaskTextSize);
  if (rc != err::kOk) return rc;
  if (out.run) *out.run = Get8(r, 0);
  if (out.second) *out.second = Get8(r, 1);
  if (out.line) *out.line = static_cast<int16_t>(Get16(r, 2));
  if (out.position) *out.position = Get32(r, 4);
  if (out.file) GetField(r, 8, out.file, kTaskTextSize);
  return err::kOk;
}

int32_t Run_FileState(ConnRecord &rec, int32_t file, char *name26) {
  ReplyPacket r;
  // Without a name buffer, only the status is needed.
  const int32_t rc = Req_Numbered(rec, kReqFileState, file, r, name26 ? kTaskTextSize : 0);
  if (rc == err::kOk && name26) GetField(r, 0, name26, kTaskTextSize);
  return rc;
}

int32_t Run_StackState(ConnRecord &rec, int32_t task, uint16_t level, uint8_t *depth, int32_t *line, char *name23) {
  if (!Fits(task, 16)) return err::kArgument;
  CommandPacket p;
  StartPacket(p, kReqStackState, 10);
  Put16(p, 6, static_cast<uint16_t>(task));
  Put16(p, 8, level);
  ReplyPacket r;
  // 28 data bytes are required: line at 0, depth at 4 and name from 5 to 27.
  const int32_t rc = Req_Need(rec, p, r, 5 + kStackTextSize);
  if (rc != err::kOk) return rc;
  if (depth) *depth = Get8(r, 4);
  if (line) *line = Get32(r, 0);
  if (name23) GetField(r, 5, name23, kStackTextSize);
  return err::kOk;
}

int32_t Run_SymbolType(ConnRecord &rec, uint16_t scope, const char *name, int16_t *type, int32_t *value,
                       int32_t *pair2) {
  if (!name || !type) return err::kArgument;
  const size_t n = strnlen(name, kSymbolNameMax);
  // A name with no zero byte in its first 256 bytes is rejected, which leaves at most 255
  // characters. The packet is 6 header bytes, 2 of scope, the name and its zero, so "abc" makes
  // 12.
  if (n + 1 > kSymbolNameMax) return err::kArgument;
  CommandPacket p;
  StartPacket(p, kReqSymbolType, static_cast<uint32_t>(9 + n));
  Put16(p, 6, scope);
  std::memcpy(p.bytes + 8, name, n + 1);
  ReplyPacket r;
  // Only the outputs asked for need their bytes.
  const uint32_t need = pair2 ? 16 : value ? 8 : 2;
  const int32_t rc = Req_Need(rec, p, r, need);
  if (rc != err::kOk) return rc;
  *type = static_cast<int16_t>(Get16(r, 0));
  if (value) *value = Get32(r, 4);
  if (pair2) {
    pair2[0] = Get32(r, 8);
    pair2[1] = Get32(r, 12);
  }
  return err::kOk;
}

int32_t Run_Local(ConnRecord &rec, int32_t a, uint16_t b, uint16_t c, const LocalOut &out) {
  CommandPacket p;
  StartPacket(p, kReqLocal, 14);
  Put32(p, 6, static_cast<uint32_t>(a));
  Put16(p, 10, b);
  Put16(p, 12, c);
  ReplyPacket r;
  const int32_t rc = Req_Need(rec, p, r, 12);
  if (rc != err::kOk) return rc;
  if (out.value) *out.value = Get32(r, 0);
  if (out.first) *out.first = Get32(r, 4);
  if (out.second) *out.second = Get32(r, 8);
  if (out.name) {
    // Up to the reply's end; always terminated (the name buffer holds any reply).
    const uint32_t room = r.DataLength() - 12;
    const char *from = reinterpret_cast<const char *>(r.Data() + 12);
    const size_t n = strnlen(from, room);
    std::memcpy(out.name, from, n);
    out.name[n] = '\0';
  }
  return err::kOk;
}

int32_t Run_ChildCard(ConnRecord &rec, int32_t index, ChildCardOut *card) {
  if (!card) return err::kArgument;
  ReplyPacket r;
  const int32_t rc = Req_Numbered(rec, kReqChildCard, index, r, kChildCardSize);
  if (rc != err::kOk) return rc;
  // Eleven bytes in all: id at 0, kind at 4 and five raw bytes from 6.
  card->id = static_cast<uint32_t>(Get32(r, 0));
  card->kind = static_cast<int16_t>(Get16(r, 4));
  std::memcpy(card->bytes, r.Data() + 6, sizeof card->bytes);
  return err::kOk;
}

int32_t Run_ReadMessage(ConnRecord &rec, char *buffer, uint32_t size, uint32_t *length) {
  const uint32_t patience = rec.reply_timeout_ms.load();
  if (!length || (!buffer && size)) return err::kArgument;
  uint32_t used = 0;
  uint64_t last_text = NowMs();
  for (;;) {
    CommandPacket p;
    StartPacket(p, kReqMessage, 6);
    ReplyPacket r;
    const int32_t rc = Req_Need(rec, p, r, 1);  // a piece without its flag byte is not one
    if (rc != err::kOk) return rc;
    const uint32_t n = r.DataLength() - 1;
    if (n > size - used) {
      *length = used;
      return Trace_Fail(err::kBufferTooSmall, "message text", nullptr, "%u more bytes do not fit the caller's %u", n,
                        size);
    }
    if (n) std::memcpy(buffer + used, r.Data() + 1, n);
    used += n;
    const uint8_t flag = Get8(r, 0);
    // Reading stops early once a further full piece might not fit. With size 1000 the first piece
    // always ends the read; with size 4096 it goes on while `used` is at most 2048.
    if (flag != 0 || static_cast<uint64_t>(used) + kMessageRoom > size) break;
    if (n) {
      last_text = NowMs();
    } else if (NowMs() - last_text > patience) {  // a controller announcing more text forever without sending any
      return Trace_Fail(err::kCommandTimeout, "message text", nullptr, "more announced but none sent for %u ms",
                        patience);
    }
  }
  *length = used;
  return err::kOk;
}

}  // namespace quelvo
