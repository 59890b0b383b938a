// Program text normalisation from any bytes: it never grows the text, a
// second pass changes nothing, and the program hash cannot tell the text
// from its normalised form unless a tab was kept (a tab hashes as a blank).
#include <cstdlib>
#include <cstring>
#include <string>

#include "pack/hashes.h"
#include "pack/qlib.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::string text(reinterpret_cast<const char *>(data), size);
  const size_t end = std::strlen(text.c_str());
  std::string norm = text;
  const size_t n = quelvo::Text_Normalise(&norm[0], norm.size());
  if (n > end) abort();
  std::string again = norm.substr(0, n);
  if (quelvo::Text_Normalise(&again[0], again.size()) != n) abort();
  if (norm.find('\t') == std::string::npos &&
      quelvo::Program_TextHash(text.data(), text.size()) != quelvo::Program_TextHash(norm.data(), n))
    abort();
  return 0;
}
