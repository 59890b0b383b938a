/*
 * Applies the reflect and XOR codings in place; each is its own inverse, so decoding reuses
 * encoding.
 */
#include "pack/byte_transforms.h"

namespace quelvo {

void Bytes_ReflectEncode(uint8_t *buffer, size_t length) {
  for (size_t i = 0; i < length; ++i) buffer[i] = uint8_t(0x6D - buffer[i]);
}

void Bytes_ReflectDecode(uint8_t *buffer, size_t length) { Bytes_ReflectEncode(buffer, length); }

void Bytes_XorMask(uint8_t *buffer, size_t length) {
  for (size_t i = 0; i < length; ++i) buffer[i] ^= 0xD6;
}

}  // namespace quelvo
