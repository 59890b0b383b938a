// Byte buffers as the tests build wire frames: little-endian fields written
// with plain arithmetic, so a test never borrows the code it checks.
#pragma once
#include <cstdint>
#include <cstring>
#include <vector>

namespace testsupport {

using Bytes = std::vector<uint8_t>;

inline void Le16(Bytes &b, uint16_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}

inline void Le32(Bytes &b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Appends n bytes. A resize and a copy rather than vector::insert at the
// end, which GCC 12 at -O3 reports as writing out of bounds when it
// cannot.
inline void Append(Bytes &b, const void *p, size_t n) {
  const size_t at = b.size();
  b.resize(at + n);
  if (n) std::memcpy(b.data() + at, p, n);
}
inline void Append(Bytes &b, const Bytes &more) { Append(b, more.data(), more.size()); }

}  // namespace testsupport
