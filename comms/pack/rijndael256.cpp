#include "pack/rijndael256.h"

#include <utility>

#include "base/le_bytes.h"

namespace quelvo {
namespace {

// Column words hold row 0 in their low byte, so a column is the little-endian
// reading of its four bytes, whatever the host's byte order.
struct Tables {
  uint8_t sbox[256];
  uint8_t inv_sbox[256];
  uint32_t te[4][256];  // SubBytes + MixColumns, one table per input row
  uint32_t td[4][256];  // InvSubBytes + InvMixColumns
  uint8_t rcon[16];
};

uint32_t Rotl(uint32_t w, int bits) { return (w << bits) | (w >> (32 - bits)); }
uint8_t Rotl8(uint8_t b, int bits) { return uint8_t((b << bits) | (b >> (8 - bits))); }

Tables BuildTables() {
  Tables t{};
  // Logarithms over GF(2^8) with the reduction 0x11B and generator 3.
  uint8_t alog[256], log[256] = {};
  uint8_t x = 1;
  for (int i = 0; i < 255; ++i) {
    alog[i] = x;
    log[x] = uint8_t(i);
    x ^= uint8_t((x << 1) ^ ((x & 0x80) ? 0x1B : 0));
  }
  alog[255] = alog[0];
  auto mul = [&](uint8_t a, uint8_t b) -> uint8_t {
    return (a && b) ? alog[(log[a] + log[b]) % 255] : 0;
  };
  for (int v = 0; v < 256; ++v) {
    uint8_t inv = v ? alog[(255 - log[v]) % 255] : 0;
    uint8_t s = uint8_t(inv ^ Rotl8(inv, 1) ^ Rotl8(inv, 2) ^ Rotl8(inv, 3) ^ Rotl8(inv, 4) ^ 0x63);
    t.sbox[v] = s;
    t.inv_sbox[s] = uint8_t(v);
  }
  for (int v = 0; v < 256; ++v) {
    uint8_t s = t.sbox[v], i = t.inv_sbox[v];
    // The matrix column that one input row contributes: (2,1,1,3) forward,
    // (E,9,D,B) inverse; rows 1 to 3 use the same column rotated down.
    uint32_t e = uint32_t(mul(s, 2)) | uint32_t(s) << 8 | uint32_t(s) << 16 | uint32_t(mul(s, 3)) << 24;
    uint32_t d = uint32_t(mul(i, 14)) | uint32_t(mul(i, 9)) << 8 | uint32_t(mul(i, 13)) << 16 |
                 uint32_t(mul(i, 11)) << 24;
    for (int r = 0; r < 4; ++r) {
      t.te[r][v] = r ? Rotl(e, 8 * r) : e;
      t.td[r][v] = r ? Rotl(d, 8 * r) : d;
    }
  }
  uint8_t rc = 1;
  for (auto &r : t.rcon) {
    r = rc;
    rc = mul(rc, 2);
  }
  return t;
}

const Tables &T() {
  static const Tables tables = BuildTables();
  return tables;
}

uint8_t B(uint32_t w, int row) { return uint8_t(w >> (8 * row)); }

uint32_t SubWord(const Tables &t, uint32_t w) {
  return uint32_t(t.sbox[B(w, 0)]) | uint32_t(t.sbox[B(w, 1)]) << 8 |
         uint32_t(t.sbox[B(w, 2)]) << 16 | uint32_t(t.sbox[B(w, 3)]) << 24;
}

// Row shifts for an 8-column block: rows 1, 2, 3 move left by 1, 3, 4 columns.
constexpr int kC1 = 1, kC2 = 3, kC3 = 4;

}  // namespace

void Qsecure_BuildTables() { (void)T(); }

Rijndael256::Rijndael256() {
  const uint8_t zero[kKeyBytes] = {};
  SetKey(zero);
}

void Rijndael256::SetKey(const uint8_t key[kKeyBytes]) {
  const Tables &t = T();
  constexpr int kNk = 8;
  for (int i = 0; i < kNk; ++i) enc_[i] = GetLe32(key + 4 * i);
  for (int i = kNk; i < kScheduleWords; ++i) {
    uint32_t tmp = enc_[i - 1];
    if (i % kNk == 0)
      tmp = SubWord(t, Rotl(tmp, 24)) ^ t.rcon[i / kNk - 1];
    else if (i % kNk == 4)
      tmp = SubWord(t, tmp);
    enc_[i] = enc_[i - kNk] ^ tmp;
  }
  // Decryption runs the rounds backwards with InvMixColumns folded into the
  // inner round keys, so its rounds have the same table-only shape.
  for (int r = 0; r <= kRounds; ++r) {
    for (int j = 0; j < kNb; ++j) {
      uint32_t w = enc_[(kRounds - r) * kNb + j];
      if (r != 0 && r != kRounds)
        w = t.td[0][t.sbox[B(w, 0)]] ^ t.td[1][t.sbox[B(w, 1)]] ^ t.td[2][t.sbox[B(w, 2)]] ^
            t.td[3][t.sbox[B(w, 3)]];
      dec_[r * kNb + j] = w;
    }
  }
}

namespace {

// One inner round, column by column, with the row shifts as compile-time
// offsets so the compiler unrolls it into plain look-ups and XORs. Deciphering
// shifts the rows the other way and uses the inverse tables.
template <bool kInverse, int... J>
inline void Round(const Tables &t, const uint32_t *s, uint32_t *out, const uint32_t *rk,
                  std::integer_sequence<int, J...>) {
  constexpr int c1 = kInverse ? 8 - kC1 : kC1, c2 = kInverse ? 8 - kC2 : kC2,
                c3 = kInverse ? 8 - kC3 : kC3;
  const auto &x = kInverse ? t.td : t.te;
  ((out[J] = x[0][B(s[J], 0)] ^ x[1][B(s[(J + c1) & 7], 1)] ^ x[2][B(s[(J + c2) & 7], 2)] ^
             x[3][B(s[(J + c3) & 7], 3)] ^ rk[J]),
   ...);
}

using Columns = std::make_integer_sequence<int, 8>;

}  // namespace

void Rijndael256::EncryptBlock(uint8_t block[kBlockBytes]) const {
  const Tables &t = T();
  uint32_t a[kNb], b[kNb];
  for (int j = 0; j < kNb; ++j) a[j] = GetLe32(block + 4 * j) ^ enc_[j];
  const uint32_t *rk = enc_ + kNb;
  for (int r = 1; r < kRounds; ++r, rk += kNb) {
    Round<false>(t, a, b, rk, Columns{});
    for (int j = 0; j < kNb; ++j) a[j] = b[j];
  }
  for (int j = 0; j < kNb; ++j) {
    uint32_t w = uint32_t(t.sbox[B(a[j], 0)]) | uint32_t(t.sbox[B(a[(j + kC1) & 7], 1)]) << 8 |
                 uint32_t(t.sbox[B(a[(j + kC2) & 7], 2)]) << 16 |
                 uint32_t(t.sbox[B(a[(j + kC3) & 7], 3)]) << 24;
    PutLe32(block + 4 * j, w ^ rk[j]);
  }
}

void Rijndael256::DecryptBlock(uint8_t block[kBlockBytes]) const {
  const Tables &t = T();
  uint32_t a[kNb], b[kNb];
  for (int j = 0; j < kNb; ++j) a[j] = GetLe32(block + 4 * j) ^ dec_[j];
  const uint32_t *rk = dec_ + kNb;
  for (int r = 1; r < kRounds; ++r, rk += kNb) {
    Round<true>(t, a, b, rk, Columns{});
    for (int j = 0; j < kNb; ++j) a[j] = b[j];
  }
  for (int j = 0; j < kNb; ++j) {
    uint32_t w = uint32_t(t.inv_sbox[B(a[j], 0)]) |
                 uint32_t(t.inv_sbox[B(a[(j + kNb - kC1) & 7], 1)]) << 8 |
                 uint32_t(t.inv_sbox[B(a[(j + kNb - kC2) & 7], 2)]) << 16 |
                 uint32_t(t.inv_sbox[B(a[(j + kNb - kC3) & 7], 3)]) << 24;
    PutLe32(block + 4 * j, w ^ rk[j]);
  }
}

}  // namespace quelvo
