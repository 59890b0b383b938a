/*
 * Checks the packaging hashes and byte transforms against fixed values. MD5 runs the RFC 1321 test
 * suite. Str_Hash5 is checked on hand-computed multiply-by-5 sums, and Program_TextHash is
 * compared with Str_Hash5 of the text as normalisation leaves it. The two byte transforms and the
 * exported HMI file coder are checked on known bytes and for restoring their input.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/errors.h"
#include "pack/byte_transforms.h"
#include "pack/hashes.h"
#include "quelvo.h"

namespace {

// Two lowercase digits per byte, high nibble first, so {0xAB, 0x01} gives "ab01".
std::string Hex(const uint8_t *p, size_t n) {
  static const char d[] = "0123456789abcdef";
  std::string s;
  for (size_t i = 0; i < n; ++i) s += {d[p[i] >> 4], d[p[i] & 15]};
  return s;
}

TEST(Md5, Rfc1321Suite) {
  const std::pair<const char *, const char *> suite[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
       "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const auto &[text, digest] : suite) {
    uint8_t out[16];
    ASSERT_EQ(quelvo::Md5_OfString(text, out), 0);
    EXPECT_EQ(Hex(out, 16), digest) << '"' << text << '"';
  }
  uint8_t out[16];
  EXPECT_EQ(quelvo::Md5_OfString("abc", nullptr), quelvo::err::kNullArgument);
  EXPECT_EQ(quelvo::Md5_OfString(nullptr, out), quelvo::err::kNullArgument);
}

// The sum is multiplied by 5 modulo 2^32 and each byte is added as a signed value: "abc" gives (97
// * 5 + 98) * 5 + 99 = 3014, and 0xFF adds -1.
TEST(StrHash5, SignedBytesWrapping) {
  const struct {
    std::string bytes;
    uint32_t hash;
  } cases[] = {
      {"abc", 3014u},
      {"\xFF", 0xFFFFFFFFu},                 // a signed byte: -1
      {"", 0u},
      {std::string("a\0", 2), 485u},         // zero bytes count
      {"\x80\x80", uint32_t(-128 * 5 - 128)},
      {std::string(20, 'z'), [] {            // wraps past 32 bits
         uint32_t h = 0;
         for (int i = 0; i < 20; ++i) h = h * 5u + 'z';
         return h;
       }()},
  };
  for (const auto &c : cases) EXPECT_EQ(quelvo::Str_Hash5(c.bytes.data(), c.bytes.size()), c.hash);
}

uint32_t TextHash(const std::string &s) { return quelvo::Program_TextHash(s.data(), s.size()); }
uint32_t Plain(const std::string &s) { return quelvo::Str_Hash5(s.data(), s.size()); }

// Each raw text must hash like the plain hash of its normalised form, so the text hash equals
// Str_Hash5 over what normalising keeps.
TEST(ProgramTextHash, HashesTheNormalisedText) {
  // Left: program text as written; right: what normalisation keeps of it.
  const std::pair<std::string, std::string> cases[] = {
      {"  A = 1   'comment\r\n", "A = 1 \n"},
      {"A\t=\t\t1", "A = 1"},                          // a kept tab hashes as a blank
      {"PRINT \"a  'b\"   C\r\n", "PRINT \"a  'b\"C\n"},  // quoted text is kept whole
      {"A 'x \"y\nB", "A \nB"},                        // a comment ends at the line end
      {"\"open\n  B", "\"open\nB"},                    // and so does an unclosed quote
      {std::string("AB\0CD", 5), "AB"},                // stops at a zero byte
      {"", ""},
  };
  for (const auto &[text, normal] : cases) EXPECT_EQ(TextHash(text), Plain(normal)) << text;
  // The length bounds the text: only "AB" is hashed.
  EXPECT_EQ(quelvo::Program_TextHash("ABCD", 2), Plain("AB"));
  EXPECT_NE(TextHash("PRINT \"a  b\""), TextHash("PRINT \"a b\""));
  EXPECT_NE(TextHash("A B"), TextHash("AB"));
}

// The expected values fit 0x6D minus the byte modulo 256 for the reflection (0xFF gives 0x6E) and
// an exclusive or with 0xD6 for the mask; both maps undo themselves.
TEST(ByteTransforms, ValuesAndSelfInverse) {
  std::vector<uint8_t> all(256);
  for (int i = 0; i < 256; ++i) all[i] = uint8_t(i);
  auto r = all;
  quelvo::Bytes_ReflectEncode(r.data(), r.size());
  EXPECT_EQ(r[0x00], 0x6D);
  EXPECT_EQ(r[0x6D], 0x00);
  EXPECT_EQ(r[0xFF], 0x6E);
  quelvo::Bytes_ReflectDecode(r.data(), r.size());
  EXPECT_EQ(r, all);
  auto x = all;
  quelvo::Bytes_XorMask(x.data(), x.size());
  EXPECT_EQ(x[0x00], 0xD6);
  EXPECT_EQ(x[0xD6], 0x00);
  quelvo::Bytes_XorMask(x.data(), x.size());
  EXPECT_EQ(x, all);
}

// Encoding works in place and matches 0x6D minus each byte. A null buffer is refused only when the
// length is nonzero.
TEST(HmiFile, ExportsCodeInPlaceAndRefuseANullBuffer) {
  uint8_t buf[] = {'H', 'M', 'I', 0x00, 0xFF};
  ASSERT_EQ(QMC_HmiFileEncode(buf, sizeof buf), 0);
  const uint8_t coded[] = {0x6D - 'H', 0x6D - 'M', 0x6D - 'I', 0x6D, 0x6E};
  EXPECT_EQ(0, std::memcmp(buf, coded, sizeof buf));
  ASSERT_EQ(QMC_HmiFileDecode(buf, sizeof buf), 0);
  EXPECT_EQ(0, std::memcmp(buf, "HMI\0\xFF", sizeof buf));
  EXPECT_EQ(QMC_HmiFileEncode(nullptr, 4), quelvo::err::kArgument);
  EXPECT_EQ(QMC_HmiFileDecode(nullptr, 4), quelvo::err::kArgument);
  EXPECT_EQ(QMC_HmiFileEncode(nullptr, 0), 0);
}

}  // namespace
