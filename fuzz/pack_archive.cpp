// Archives from any bytes: the reader (every body it reports lies inside
// the archive) and the preparation for a RAM run over a buffer of exactly
// the rounded size.
#include <cstdlib>

#include "pack/archive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  quelvo::QarContents c;
  if (quelvo::Qar_Read(data, size, &c) == 0) {
    for (const quelvo::QarFileView &f : c.files)
      if (f.offset + f.stored > size) abort();
  }
  const size_t rounded = (size + 31) & ~size_t(31);
  quelvo::ByteVec buffer(data, data + size);
  buffer.resize(rounded, 0);
  quelvo::Qar_PrepareDown(buffer.data(), size, buffer.size());
  return 0;
}
