// HMI file coding in memory.
#include "exports/export_prologue.h"
#include "pack/byte_transforms.h"

using namespace quelvo;

// A null buffer is accepted only with length 0, and then nothing changes; otherwise all length
// bytes are coded in place.
extern "C" QMC_API int32_t QMC_HmiFileEncode(uint8_t *buffer, uint32_t length) {
  return Unlinked([&] {
    if (!buffer && length) return err::kArgument;
    if (buffer) Bytes_ReflectEncode(buffer, length);
    return err::kOk;
  });
}

// The same rules, decoding in place.
extern "C" QMC_API int32_t QMC_HmiFileDecode(uint8_t *buffer, uint32_t length) {
  return Unlinked([&] {
    if (!buffer && length) return err::kArgument;
    if (buffer) Bytes_ReflectDecode(buffer, length);
    return err::kOk;
  });
}
