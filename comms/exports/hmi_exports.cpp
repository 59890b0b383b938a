#include "quelvo.h"

#include "core/errcodes.h"
#include "pack/byte_transforms.h"

extern "C" QMC_API int32_t QMC_HmiFileEncode(uint8_t *buffer, uint32_t length) {
  if (!buffer && length) return quelvo::err::kArgument;
  if (buffer) quelvo::Bytes_ReflectEncode(buffer, length);
  return quelvo::err::kOk;
}

extern "C" QMC_API int32_t QMC_HmiFileDecode(uint8_t *buffer, uint32_t length) {
  if (!buffer && length) return quelvo::err::kArgument;
  if (buffer) quelvo::Bytes_ReflectDecode(buffer, length);
  return quelvo::err::kOk;
}
