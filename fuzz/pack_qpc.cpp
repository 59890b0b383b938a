// QPC program files from any bytes: the section read out lies inside the file.
#include <cstdlib>

#include "pack/hashes.h"
#include "pack/qlib.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const quelvo::ByteVec file(data, data + size);
  quelvo::ByteVec section;
  uint32_t hash = 0;
  if (quelvo::Qpc_ReadBytes(file.data(), file.size(), &section, &hash) != 0) return 0;
  if (section.size() + 68 > size) abort();
  if (hash != quelvo::Str_Hash5(section.data(), section.size())) abort();
  return 0;
}
