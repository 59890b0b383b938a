// The library's block cipher: Rijndael-256/256 in electronic-codebook mode
// under one process-wide key. It enciphers archives, library files, the first
// block of program files and firmware bodies, 32 bytes at a time.
//
// The key comes from the environment variable QUELVO_CIPHER_KEY (exactly 64
// hexadecimal digits) and defaults to this library's built-in key. Files
// enciphered with one key are readable only with that key: sharing files with
// a controller that uses another takes the setting.
#pragma once
#include <cstddef>
#include <cstdint>

namespace quelvo {

constexpr size_t kQsecureBlock = 32;
constexpr const char *kQsecureKeyVariable = "QUELVO_CIPHER_KEY";

// Builds the tables and the key schedule from the key setting, once; later
// calls return the first call's result. 0, or 3212 when the setting is not a
// valid key text (the cipher then keeps an all-zero key and the library must
// refuse to work).
int32_t Qsecure_Init();

// Reads a key text of exactly 64 hexadecimal digits (either case), two digits
// per byte, high digit first. 3206 for a null argument, 3212 for any other
// text; outKey is written only on success.
int32_t Qsecure_HexToKey(const char *text, uint8_t outKey[32]);

// The key the setting names: the variable when set, else the built-in key.
// 0 or the error of Qsecure_HexToKey.
int32_t Qsecure_KeyFromSetting(uint8_t outKey[32]);

// The built-in key as 64 hexadecimal digits, for the documentation and tests.
const char *Qsecure_DefaultKeyText();

// Encipher or decipher one 32-byte block in place. Any thread, any time after
// Qsecure_Init (they run it themselves if nobody did).
void Qsecure_EncryptBlock(uint8_t block[kQsecureBlock]);
void Qsecure_DecryptBlock(uint8_t block[kQsecureBlock]);

}  // namespace quelvo
