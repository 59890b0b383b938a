// Library files from any bytes: the type test on the first block, the whole
// decode, and the global definitions into an output of a size the input
// picks (first byte), which must never be written past and always ends in a
// zero within it.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "pack/qlib.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 1) return 0;
  const size_t out_size = data[0];
  const quelvo::ByteVec file(data + 1, data + size);
  if (file.size() >= 32) {
    int32_t type = 0;
    uint32_t body = 0, hash = 0;
    if (quelvo::Qlib_TypeOfBytes(file.data(), file.size(), &body, &hash, &type) == 0 && type != 2 && type != 3)
      abort();
  }
  quelvo::ByteVec copy = file;
  if (quelvo::Qlib_Decode(&copy) == 0 && copy.size() != file.size()) abort();

  std::vector<char> out(out_size + 8, '#');
  if (quelvo::Qlib_GlobalDefineBytes(file.data(), file.size(), out.data(), out_size) == 0 && out_size) {
    if (!std::memchr(out.data(), 0, out_size)) abort();
  }
  for (size_t i = out_size; i < out.size(); ++i)
    if (out[i] != '#') abort();
  return 0;
}
