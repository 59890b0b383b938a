#include "pack/qsecure.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "base/errors.h"
#include "base/trace.h"
#include "pack/rijndael256.h"

namespace quelvo {
namespace {

constexpr size_t kKeyDigits = 2 * Rijndael256::kKeyBytes;

// The built-in key is this library's own, kept in pieces rather than as one
// string; the first piece is stored with every character raised by one.
// Files enciphered with it are readable only with it: changing it makes the
// files written before unreadable by the default setting.
constexpr char kPiece1[] = ":5GGF174E:D8CEB::D:2EEG7D";
constexpr char kPiece2[] = "59FCC8BE6FD5C";
constexpr char kPiece3[] = "7B21517BF5FBF";
constexpr char kPiece4[] = "B0CB8100E1B8D";
static_assert(sizeof kPiece1 - 1 + sizeof kPiece2 - 1 + sizeof kPiece3 - 1 + sizeof kPiece4 - 1 ==
              kKeyDigits);

struct DefaultKeyText {
  char text[kKeyDigits + 1];
  DefaultKeyText() {
    size_t n = 0;
    for (const char *p = kPiece1; *p; ++p) text[n++] = char(*p - 1);
    for (const char *piece : {kPiece2, kPiece3, kPiece4})
      for (const char *p = piece; *p; ++p) text[n++] = *p;
    text[n] = '\0';
  }
};

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

struct KeyedCipher {
  int32_t status;
  Rijndael256 cipher;
  KeyedCipher() {
    uint8_t key[Rijndael256::kKeyBytes];
    status = Qsecure_KeyFromSetting(key);
    if (status == err::kOk) cipher.SetKey(key);
    std::memset(key, 0, sizeof key);
  }
};

const KeyedCipher &Keyed() {
  static const KeyedCipher keyed;
  return keyed;
}

}  // namespace

const char *Qsecure_DefaultKeyText() {
  static const DefaultKeyText key;
  return key.text;
}

int32_t Qsecure_HexToKey(const char *text, uint8_t outKey[32]) {
  if (!text || !outKey) return err::kNullArgument;
  // A shorter text would leave key bytes at zero and so give a weak key:
  // refuse anything but a full key.
  uint8_t key[Rijndael256::kKeyBytes];
  for (size_t i = 0; i < kKeyDigits; i += 2) {
    int hi = HexDigit(text[i]);
    int lo = hi < 0 ? -1 : HexDigit(text[i + 1]);
    if (lo < 0) return err::kBadHexKey;
    key[i / 2] = uint8_t(hi << 4 | lo);
  }
  if (text[kKeyDigits] != '\0') return err::kBadHexKey;
  std::memcpy(outKey, key, sizeof key);
  return err::kOk;
}

int32_t Qsecure_KeyFromSetting(uint8_t outKey[32]) {
  // secure_getenv: a set-user-ID host must not take its key from its caller.
  const char *text = secure_getenv(kQsecureKeyVariable);
  if (!text || !*text) text = Qsecure_DefaultKeyText();
  const int32_t rc = Qsecure_HexToKey(text, outKey);
  // The variable is named, never its text: it is the key.
  if (rc) return Trace_Fail(rc, "cipher key", kQsecureKeyVariable, "not %zu hexadecimal digits", kKeyDigits);
  return rc;
}

int32_t Qsecure_Init() {
  Qsecure_BuildTables();
  return Keyed().status;
}

void Qsecure_EncryptBlock(uint8_t block[kQsecureBlock]) { Keyed().cipher.EncryptBlock(block); }

void Qsecure_DecryptBlock(uint8_t block[kQsecureBlock]) { Keyed().cipher.DecryptBlock(block); }

}  // namespace quelvo
