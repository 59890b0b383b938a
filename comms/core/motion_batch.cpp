/*
 * Builds binary packets for motion batches, named float arrays and breakpoints, and command text
 * for locks and global variable queries. Each packet request checks its name and sizes its data
 * against the link's framing limits before StartPacket. It then fills fixed argument offsets from
 * 6 and appends the data and the zero-terminated name, and Req_Need sends it and checks that the
 * reply holds the bytes wanted. Locks run through CmdText_Execute, and global reads go through
 * CmdText_Direct and Batch_ParseNumber.
 */
#include "core/motion_batch.h"

#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/trace.h"
#include "core/command_text.h"
#include "core/reg_area.h"
#include "core/request_fields.h"
#include "link/conn_table.h"

namespace quelvo {
namespace {

bool IsBlank(char ch) { return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n'; }

// A name that is checked for the packet: its length with the zero byte, or 0.
size_t NameBytes(const char *name) { return Batch_IsName(name, false) ? std::strlen(name) + 1 : 0; }

}  // namespace

bool Batch_IsName(const char *name, bool indexed) {
  if (!name) return false;
  size_t i = 0;
  // The first character must be a letter or underscore, so an empty name or one starting with a
  // digit fails; each character is passed as unsigned char so that bytes above 127 stay valid for
  // the ctype calls.
  if (!(std::isalpha(static_cast<unsigned char>(name[0])) || name[0] == '_')) return false;
  while (name[i] && (std::isalnum(static_cast<unsigned char>(name[i])) || name[i] == '_')) ++i;
  // Even an indexed name fails when its identifier part has 16 or more characters.
  if (i > kNameMax) return false;
  if (name[i] == '\0') return true;
  // With indexed true, "ab(12)" passes, but "ab()", "ab(" and "ab(12)x" never pass, because at
  // least one digit, the closing bracket and the end of the text must follow.
  if (!indexed || name[i] != '(') return false;
  size_t d = i + 1;
  while (name[d] >= '0' && name[d] <= '9') ++d;
  return d > i + 1 && name[d] == ')' && name[d + 1] == '\0';
}

bool Batch_ParseNumber(const char *text, float *out) {
  while (IsBlank(*text)) ++text;
  const char *end = text + std::strlen(text);
  float v = 0;
  const auto res = std::from_chars(text, end, v);  // no locale: always a decimal point
  // Text that does not start with a number, or a value out of float range, fails here.
  if (res.ec != std::errc() || res.ptr == text) return false;
  // Trailing characters other than blanks are refused, so "1.5abc" fails while " 1.5\r\n" parses.
  for (const char *p = res.ptr; p < end; ++p)
    if (!IsBlank(*p)) return false;
  *out = v;
  return true;
}

uint32_t Batch_DataLimit(ConnRecord &rec) {
  return rec.framing->data_limit;
}

uint32_t Batch_PacketLimit(ConnRecord &rec) {
  return rec.framing->MaxPacket();
}

int32_t Batch_MultiLine(ConnRecord &rec, int32_t first, int32_t second, int32_t lines, int32_t axes,
                        const int32_t *axis_list, const float *values, int32_t *out) {
  const uint32_t limit = Batch_DataLimit(rec);
  if (!axis_list || !values || lines < 1 || lines > 255 || axes < 1 || axes > 255) return err::kArgument;
  for (int32_t k = 0; k < axes; ++k)
    if (!Fits(axis_list[k], 8)) return err::kArgument;
  // The size is computed in 64 bits: 255 lines by 255 axes gives 260100 bytes, which the data
  // limit refuses instead of the product wrapping.
  const uint64_t data = uint64_t{4} * static_cast<uint64_t>(lines) * static_cast<uint64_t>(axes);
  if (data > limit) return err::kPacketTooLong;
  // Axis numbers are padded to a multiple of 4 bytes: 1 to 4 axes take 4 bytes, and 5 axes take 8.
  const uint32_t axis_bytes = 4 * (1 + static_cast<uint32_t>(axes - 1) / 4);
  CommandPacket p;
  StartPacket(p, kReqMultiLine, 10 + axis_bytes + static_cast<uint32_t>(data));
  Put8(p, 6, static_cast<uint8_t>(lines));
  Put8(p, 7, static_cast<uint8_t>(axes));
  // The second argument goes at offset 8, before the first at offset 9.
  Put8(p, 8, static_cast<uint8_t>(second));
  Put8(p, 9, static_cast<uint8_t>(first));
  for (int32_t k = 0; k < axes; ++k) Put8(p, 10 + static_cast<uint32_t>(k), static_cast<uint8_t>(axis_list[k]));
  std::memcpy(p.bytes + 10 + axis_bytes, values, data);  // padding stays zero
  ReplyPacket r;
  // When out is given, the reply must carry 8 data bytes, and the word at 4 is returned.
  const int32_t rc = Req_Need(rec, p, r, out ? 8 : 0);
  if (rc == err::kOk && out) *out = Get32(r, 4);
  return rc;
}

int32_t Batch_Lock(ConnRecord &rec, const char *name, bool lock) {
  const uint32_t timeout = rec.reply_timeout_ms.load();
  if (!Batch_IsName(name, false)) return err::kArgument;
  char line[kQueryMax];
  // The name passed the unindexed check, so at most 15 characters plus the 8 of "UnLock()" fit the
  // 64-byte line.
  std::snprintf(line, sizeof line, lock ? "Lock(%s)" : "UnLock(%s)", name);
  return CmdText_Execute(rec, line, timeout, nullptr, 0);
}

int32_t Batch_GlobalGet(ConnRecord &rec, const char *name, const int32_t *index, float *value) {
  // Passing !index lets an index written inside the name, as "arr(3)", through only when no
  // separate index is given, so the two forms never combine.
  if (!value || !Batch_IsName(name, !index)) return err::kArgument;
  char query[kQueryMax];
  const int n = index ? std::snprintf(query, sizeof query, "?%s(%d)\n", name, *index)
                      : std::snprintf(query, sizeof query, "?%s\n", name);
  // A query that did not fit is refused instead of being sent truncated.
  if (n < 0 || static_cast<size_t>(n) >= sizeof query) return err::kArgument;
  // The buffer has one byte more than CmdText_Direct is allowed to fill, and it starts zeroed, so
  // the text stays terminated for Batch_ParseNumber.
  char reply[kQueryReplySize + 1] = {};
  const int32_t rc = CmdText_Direct(rec, query, reply, kQueryReplySize);
  if (rc != err::kOk) return rc;
  if (Batch_ParseNumber(reply, value)) return err::kOk;
  return Trace_Fail(err::kBadChar, "global variable", reply, "the reply is not a number");
}

int32_t Batch_ArrayWrite(ConnRecord &rec, const char *name, int32_t first, int32_t count, const float *values) {
  const uint32_t limit = Batch_DataLimit(rec);
  // A name that fails the check gives 0, so an invalid name and a missing one are caught by the
  // same test.
  const size_t name_bytes = NameBytes(name);
  if (!name_bytes || !values || count <= 0) return err::kArgument;
  const uint64_t data = uint64_t{4} * static_cast<uint64_t>(count);
  if (data > limit) return err::kPacketTooLong;
  // The head with first and count takes 14 bytes, then 4 bytes per value, then the name; 10 values
  // named "buf" take 14 + 40 + 4 = 58 bytes.
  const uint64_t length = 14 + data + name_bytes;
  if (length > Batch_PacketLimit(rec)) return err::kArgument;
  CommandPacket p;
  StartPacket(p, kReqArrayWrite, static_cast<uint32_t>(length));
  Put32(p, 6, static_cast<uint32_t>(first));
  Put32(p, 10, static_cast<uint32_t>(count));
  std::memcpy(p.bytes + 14, values, data);
  std::memcpy(p.bytes + 14 + data, name, name_bytes);
  ReplyPacket r;
  return Req_Need(rec, p, r, 0);
}

int32_t Batch_ArrayRead(ConnRecord &rec, const char *name, int32_t first, int32_t count, float *values) {
  const uint32_t limit = Batch_DataLimit(rec);
  const size_t name_bytes = NameBytes(name);
  if (!name_bytes || !values || count <= 0) return err::kArgument;
  const uint64_t data = uint64_t{4} * static_cast<uint64_t>(count);
  if (data > limit) return err::kPacketTooLong;
  CommandPacket p;
  // Only the name travels; the reply must carry 4 * count bytes, which are copied straight into
  // values.
  StartPacket(p, kReqArrayRead, static_cast<uint32_t>(14 + name_bytes));
  Put32(p, 6, static_cast<uint32_t>(first));
  Put32(p, 10, static_cast<uint32_t>(count));
  std::memcpy(p.bytes + 14, name, name_bytes);
  ReplyPacket r;
  const int32_t rc = Req_Need(rec, p, r, static_cast<uint32_t>(data));
  if (rc == err::kOk) std::memcpy(values, r.Data(), data);
  return rc;
}

namespace {

int32_t Breakpoint(ConnRecord &rec, uint16_t code, const char *file, int32_t number, const uint8_t *value) {
  const uint32_t bound = Batch_PacketLimit(rec);
  if (!file) return err::kArgument;
  // With a value, the name starts at 11, after the value byte at 10; without one, it starts at 10.
  const uint32_t name_at = value ? 11 : 10;
  const size_t n = strnlen(file, kReqAreaSize);
  // The name and its zero byte must fit the largest packet from name_at onward.
  if (name_at + n + 1 > bound) return err::kArgument;
  CommandPacket p;
  StartPacket(p, code, static_cast<uint32_t>(name_at + n + 1));
  Put32(p, 6, static_cast<uint32_t>(number));
  if (value) Put8(p, 10, *value);
  std::memcpy(p.bytes + name_at, file, n + 1);
  ReplyPacket r;
  return Req_Need(rec, p, r, 0);
}

}  // namespace

int32_t Batch_BreakAdd(ConnRecord &rec, const char *file, int32_t number, uint8_t value) {
  // Passing the value's address makes Breakpoint add the value byte; the delete passes null and
  // sends none.
  return Breakpoint(rec, kReqBreakAdd, file, number, &value);
}

int32_t Batch_BreakDel(ConnRecord &rec, const char *file, int32_t number) {
  return Breakpoint(rec, kReqBreakDel, file, number, nullptr);
}

}  // namespace quelvo
