/*
 * Computes the checksums the packaging writes. The first is a running sum multiplied by 5 at each
 * byte, taken over raw bytes. The second is the same sum over program text with formatting
 * stripped, so that it matches what the controller computes. The third is an MD5 digest through
 * OpenSSL's EVP interface.
 */
#include "pack/hashes.h"

#include <openssl/evp.h>

#include <cstring>

#include "base/errors.h"
#include "base/trace.h"

namespace quelvo {
namespace {

// Bytes count as signed chars, as the controller computes the same sums.
uint32_t Step(uint32_t h, char c) { return h * 5u + uint32_t(int32_t(int8_t(c))); }

}  // namespace

uint32_t Str_Hash5(const void *data, size_t length) {
  const char *p = static_cast<const char *>(data);
  uint32_t h = 0;
  // For example, the bytes "AB" give (0 * 5 + 65) * 5 + 66 = 391.
  for (size_t i = 0; i < length; ++i) h = Step(h, p[i]);
  return h;
}

uint32_t Program_TextHash(const char *text, size_t length) {
  uint32_t h = 0;
  // Carriage returns are dropped, leading blanks and blanks after a closing quote are skipped, and
  // other runs of blanks count as one space. Quoted text is summed as it is, text from ' to the
  // end of the line is skipped, and a NUL ends the text early.
  bool after_blank = true, in_quote = false, in_comment = false;
  for (size_t i = 0; i < length && text[i] != '\0'; ++i) {
    char c = text[i];
    if (c == '\r') continue;
    if (c == '\n') {
      h = Step(h, '\n');
      after_blank = true;
      in_quote = in_comment = false;
    } else if (in_comment) {
      continue;
    } else if (c == '"') {
      h = Step(h, '"');
      if (in_quote) after_blank = true;
      in_quote = !in_quote;
    } else if (in_quote) {
      h = Step(h, c);
    } else if (c == ' ' || c == '\t') {
      if (after_blank) continue;
      h = Step(h, ' ');
      after_blank = true;
    } else {
      after_blank = false;
      if (c == '\'')
        in_comment = true;
      else
        h = Step(h, c);
    }
  }
  return h;
}

int32_t Md5_OfString(const char *text, uint8_t outDigest[16]) {
  // A null text or digest pointer returns kNullArgument; the check that 16 bytes came back guards
  // the fixed-size copy.
  if (!text || !outDigest) return err::kNullArgument;
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  if (EVP_Digest(text, std::strlen(text), md, &n, EVP_md5(), nullptr) != 1 || n != 16)
    return Trace_Fail(err::kUnknown, "MD5", nullptr, "the digest routine failed");
  std::memcpy(outDigest, md, 16);
  return err::kOk;
}

}  // namespace quelvo
