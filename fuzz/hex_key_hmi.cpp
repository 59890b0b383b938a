// The cipher key text (any bytes up to the first zero) and the HMI file
// coding (any bytes): a key that reads back must print as its own text, and
// decoding then encoding an HMI file must give it back unchanged.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz_input.h"
#include "quelvo.h"
#include "pack/qsecure.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  using namespace quelvo;
  const std::string text = fuzz::AsText(data, size);
  uint8_t key[32];
  std::memset(key, 0xA5, sizeof key);
  if (Qsecure_HexToKey(text.c_str(), key) == 0) {
    char again[65];
    for (int i = 0; i < 32; ++i) std::snprintf(again + 2 * i, 3, "%02x", key[i]);
    if (std::strlen(text.c_str()) != 64) abort();
    for (int i = 0; i < 64; ++i)
      if (std::tolower(static_cast<unsigned char>(text[i])) != again[i]) abort();
  }

  std::vector<uint8_t> file(data, data + size);
  if (QMC_HmiFileDecode(file.data(), static_cast<uint32_t>(file.size())) != 0) abort();
  if (QMC_HmiFileEncode(file.data(), static_cast<uint32_t>(file.size())) != 0) abort();
  if (size && std::memcmp(file.data(), data, size) != 0) abort();
  return 0;
}
