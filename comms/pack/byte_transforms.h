// The byte-by-byte codings of archives, HMI files, program and firmware
// bodies. Each is its own inverse; the encode/decode names only mark the
// writing and the reading side.
#pragma once
#include <cstddef>
#include <cstdint>

namespace quelvo {

// Every byte b becomes (0x6D - b) mod 256.
void Bytes_ReflectEncode(uint8_t *buffer, size_t length);
void Bytes_ReflectDecode(uint8_t *buffer, size_t length);

// Every byte b becomes b XOR 0xD6 (multi-block firmware packages).
void Bytes_XorMask(uint8_t *buffer, size_t length);

}  // namespace quelvo
