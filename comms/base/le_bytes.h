// Little-endian fields: the byte order of every packet, device word and
// file format the library reads or writes, whatever the host's own order.
#pragma once
#include <cstdint>

namespace quelvo {

inline uint16_t GetLe16(const uint8_t *p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t GetLe32(const uint8_t *p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}
// A signed field: the same four bytes, read as two's complement.
inline int32_t GetLeI32(const uint8_t *p) { return static_cast<int32_t>(GetLe32(p)); }

inline void PutLe16(uint8_t *p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
inline void PutLe32(uint8_t *p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace quelvo
