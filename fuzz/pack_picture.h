// One picture reader behind Pic_FromImageBytes, both unpacked and packed: a
// record that comes out must describe exactly the bytes it comes with. The
// bytes come as a whole-file read gives them, so an empty input is an empty
// file: no buffer at all (libFuzzer itself never passes a null pointer).
#pragma once
#include <cstdint>
#include <cstdlib>

#include "pack/picture.h"

namespace fuzz {

inline uint32_t Le32At(const uint8_t *p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

inline void CheckPicture(const char *extension, const uint8_t *data, size_t size) {
  // A few bytes can claim a picture of tens of megabytes; under the
  // sanitizers that alone would outlast the time-out, so pictures stay small.
  quelvo::Pic_SetMaxPixelBytes(1u << 20);
  const quelvo::ByteVec file(data, data + size);
  for (int pack = 0; pack < 2; ++pack) {
    quelvo::ByteVec record;
    uint32_t length = 0;
    if (quelvo::Pic_FromImageBytes(extension, file.data(), file.size(), pack, &record, &length) != 0) continue;
    if (record.size() != size_t(length) + 1 || record.back() != 0 || length < 32) abort();
    if (Le32At(record.data() + 4) != length) abort();
    const uint32_t flags = Le32At(record.data() + 28);
    if (!(flags & quelvo::PIC_FLAG_RLE) &&
        32 + 4 * uint64_t(Le32At(record.data() + 20)) + Le32At(record.data() + 24) != length)
      abort();
  }
}

}  // namespace fuzz
