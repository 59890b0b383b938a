// Run-length packing of a picture record given as any bytes: it reads only
// what the header says it has, and every row's runs cover the row exactly.
#include <cstdlib>

#include "pack/picture.h"
#include "pack_picture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const quelvo::ByteVec record(data, data + size);
  quelvo::ByteVec packed;
  if (quelvo::Pic_RunLength(record.data(), record.size(), &packed) != 0) return 0;
  const uint32_t length = fuzz::Le32At(packed.data() + 4);
  if (packed.size() != size_t(length) + 1) abort();
  const uint32_t width = uint32_t(packed[10] | packed[11] << 8), height = uint32_t(packed[12] | packed[13] << 8);
  if (length == 32) return 0;  // a depth that does not pack
  size_t at = 32;
  for (uint32_t y = 0; y < height; ++y) {
    uint32_t x = 0;
    while (x < width) {
      if (at + 3 > length) abort();
      x += packed[at + 2] + 1u;
      at += 3;
    }
    if (x != width) abort();
  }
  if (at != length) abort();
  return 0;
}
