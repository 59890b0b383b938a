/*
 * Maps an area name to its code and element width through a fixed table, then builds request 145
 * or 144 carrying area, width, count and a 32-bit first element split into two little-endian
 * halves. Prepare does the checks both directions share and fills the head. Reg_Read insists that
 * the reply holds exactly the packed size, and Reg_Write appends the data after the 14-byte head.
 */
#include "core/reg_area.h"

#include <cstring>

#include "base/errors.h"
#include "base/le_bytes.h"
#include "core/req_core.h"

namespace quelvo {
namespace {

// Width 0: the caller chooses (1, 16 or 32); DT is resolved on its own.
struct AreaEntry {
  const char *name;
  uint8_t code;
  uint8_t width;
};

constexpr uint8_t kCallerWidth = 0;
// Names are matched by exact strcmp in table order; DT and TABLE share code 17.
constexpr AreaEntry kAreas[] = {
    {"D", 8, 16},    {"M", 6, 1},     {"V", 1, 16},       {"Z", 2, 16},
    {"S", 7, 1},     {"C", 9, kCallerWidth},  {"T", 10, kCallerWidth},
    {"X", kRegAreaX, 1},  {"Y", 5, 1},     {"VR", 254, 32},     {"VR_INT", 253, 32},
    {"DT", 17, 32},  {"TABLE", 17, 32},  {"DA", 251, 32},  {"AD", kRegAreaAd, 32},
};

uint32_t DataLimit(const ConnRecord &rec) { return rec.framing->data_limit; }

// Checks and area lookup shared by both directions; fills the packet head.
int32_t Prepare(ConnRecord &rec, const char *area, uint32_t width, int32_t first, uint32_t count,
                bool write, const void *data, CommandPacket &packet, uint32_t *size) {
  const uint32_t limit = DataLimit(rec);
  uint8_t code = 0;
  // From here on, width is the resolved width, so the size below uses the table's value and not
  // the caller's wish.
  int32_t rc = RegArea_Parse(area, &code, &width);
  if (rc != err::kOk) return rc;
  // Writes to the X and AD areas are refused before any packet is built.
  if (write && (code == kRegAreaX || code == kRegAreaAd)) return err::kArgument;
  // 20 M bits pack into 3 bytes, and 4 DT values of 64 bits into 32 bytes.
  const uint64_t bytes = Reg_DataSize(width, count);
  if (bytes > limit || count > 0xFFFF) return err::kPacketTooLong;
  *size = static_cast<uint32_t>(bytes);
  // A null data pointer is accepted only when the size is zero, that is when count is zero.
  if (*size && !data) return err::kArgument;
  const uint16_t request = write ? kReqRegisterWrite : kReqRegisterRead;
  packet.Start(request, kRegRequestHead - kReqHeader + (write ? *size : 0));
  uint8_t *a = packet.Arguments();
  a[0] = code;
  a[1] = static_cast<uint8_t>(width);
  PutLe16(a + 2, static_cast<uint16_t>(count));
  // A negative first element travels as its two's-complement bit pattern, with the low half at 4
  // and the high half at 6.
  const uint32_t f = static_cast<uint32_t>(first);
  PutLe16(a + 4, static_cast<uint16_t>(f));
  PutLe16(a + 6, static_cast<uint16_t>(f >> 16));
  return err::kOk;
}

}  // namespace

int32_t RegArea_Parse(const char *name, uint8_t *code, uint32_t *width) {
  if (!name || !code || !width) return err::kArgument;
  for (const AreaEntry &a : kAreas) {
    if (std::strcmp(name, a.name) != 0) continue;
    uint32_t w = a.width;
    // C and T take the caller's 1, 16 or 32; every fixed-width area silently replaces the caller's
    // width, except that DT also accepts 64.
    if (w == kCallerWidth) {
      if (*width != 1 && *width != 16 && *width != 32) return err::kArgument;
      w = *width;
    } else if (std::strcmp(a.name, "DT") == 0 && *width == 64) {
      w = 64;
    }
    *code = a.code;
    *width = w;
    return err::kOk;
  }
  return err::kArgument;
}

int32_t Reg_Read(ConnRecord &rec, const char *area, uint32_t width, int32_t first, uint32_t count,
                 void *data) {
  CommandPacket packet;
  uint32_t size = 0;
  int32_t rc = Prepare(rec, area, width, first, count, false, data, packet, &size);
  if (rc != err::kOk) return rc;
  ReplyPacket reply;
  rc = Req_Raw(rec, &packet, &reply);
  if (rc != err::kOk) return rc;
  // A reply of any other length is refused, so data is never partly filled.
  if (reply.DataLength() != size) return Req_BadLength(reply, err::kReplyLength, "asked for", size);
  if (size) std::memcpy(data, reply.Data(), size);
  return err::kOk;
}

int32_t Reg_Write(ConnRecord &rec, const char *area, uint32_t width, int32_t first, uint32_t count,
                  const void *data) {
  CommandPacket packet;
  uint32_t size = 0;
  const int32_t rc = Prepare(rec, area, width, first, count, true, data, packet, &size);
  if (rc != err::kOk) return rc;
  if (size) std::memcpy(packet.Arguments() + (kRegRequestHead - kReqHeader), data, size);
  ReplyPacket reply;
  return Req_Raw(rec, &packet, &reply);
}

}  // namespace quelvo
