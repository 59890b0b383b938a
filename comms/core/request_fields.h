// Fixed-layout requests of the export families: fields written at packet
// offsets and read at reply-data offsets (little-endian), the range checks
// that keep a caller's number from being cut to another target, and one
// exchange whose reply must carry the data the outputs need.
#pragma once
#include <cstdint>
#include <cstring>

#include "base/errors.h"
#include "base/le_bytes.h"
#include "core/req_core.h"

namespace quelvo {

inline void Put8(CommandPacket &p, uint32_t at, uint8_t v) { p.bytes[at] = v; }
inline void Put16(CommandPacket &p, uint32_t at, uint16_t v) { PutLe16(p.bytes + at, v); }
inline void Put32(CommandPacket &p, uint32_t at, uint32_t v) { PutLe32(p.bytes + at, v); }
inline void PutF32(CommandPacket &p, uint32_t at, float v) {
  uint32_t bits;
  std::memcpy(&bits, &v, 4);
  Put32(p, at, bits);
}
// A packet of `length` bytes in all (head included).
inline void StartPacket(CommandPacket &p, uint16_t code, uint32_t length) { p.Start(code, length - kReqHeader); }

inline uint8_t Get8(const ReplyPacket &r, uint32_t at) { return r.Data()[at]; }
inline uint16_t Get16(const ReplyPacket &r, uint32_t at) { return GetLe16(r.Data() + at); }
inline int32_t Get32(const ReplyPacket &r, uint32_t at) {
  return GetLeI32(r.Data() + at);
}
inline float GetF32(const ReplyPacket &r, uint32_t at) {
  const uint32_t bits = static_cast<uint32_t>(Get32(r, at));
  float f;
  std::memcpy(&f, &bits, 4);
  return f;
}
// A fixed text field: at most `size` bytes, stopped at a zero byte, not
// terminated when full (the caller's field is `size` bytes).
inline void GetField(const ReplyPacket &r, uint32_t at, char *out, uint32_t size) {
  std::strncpy(out, reinterpret_cast<const char *>(r.Data() + at), size);
}

// True when `v` names a target that fits a field of `bits` bits unsigned.
inline bool Fits(int64_t v, int bits) { return v >= 0 && v < (int64_t{1} << bits); }

// One exchange whose reply must hold at least `need` data bytes: 0, the
// exchange's error or status, or 20100 (the outputs stay untouched).
inline int32_t Req_Need(ConnRecord &rec, const CommandPacket &p, ReplyPacket &r, uint32_t need) {
  const int32_t rc = Req_Raw(rec, &p, &r);
  if (rc != err::kOk) return rc;
  return r.DataLength() < need ? Req_BadLength(r, err::kReplyLength, "needed", need) : err::kOk;
}

// A request naming one target by a 16-bit number at offset 6 (8 bytes in
// all): 20002 for a number that does not fit, else as Req_Need.
inline int32_t Req_Numbered(ConnRecord &rec, uint16_t code, int32_t number, ReplyPacket &r, uint32_t need) {
  if (!Fits(number, 16)) return err::kArgument;
  CommandPacket p;
  StartPacket(p, code, 8);
  Put16(p, 6, static_cast<uint16_t>(number));
  return Req_Need(rec, p, r, need);
}

}  // namespace quelvo
