// Rijndael with a 256-bit block and a 256-bit key (Nb = Nk = 8, 14 rounds),
// as its authors published it. This is not AES (whose block is 128 bits), so
// no system crypto library offers it. Blocks are processed one at a time, in
// place (electronic codebook); the round tables make a block cost only table
// look-ups and XORs.
#pragma once
#include <cstddef>
#include <cstdint>

namespace quelvo {

class Rijndael256 {
 public:
  static constexpr size_t kBlockBytes = 32;
  static constexpr size_t kKeyBytes = 32;
  static constexpr int kRounds = 14;

  Rijndael256();  // all-zero key
  explicit Rijndael256(const uint8_t key[kKeyBytes]) { SetKey(key); }

  void SetKey(const uint8_t key[kKeyBytes]);
  void EncryptBlock(uint8_t block[kBlockBytes]) const;
  void DecryptBlock(uint8_t block[kBlockBytes]) const;

 private:
  static constexpr int kNb = 8;
  static constexpr int kScheduleWords = kNb * (kRounds + 1);
  uint32_t enc_[kScheduleWords];
  uint32_t dec_[kScheduleWords];  // for the equivalent inverse cipher
};

// Builds the field and round tables; later calls only return. Every cipher
// object builds them on first use, so calling this is optional.
void Qsecure_BuildTables();

}  // namespace quelvo
