/*
 * Checks the 32-byte-block Rijndael class against libmcrypt's rijndael-256 in ECB mode, and block
 * work done in place at odd addresses. It also checks the Qsecure layer's hex key parsing and its
 * key, taken either from an environment variable or from the built-in text. Mcrypt and Ours run
 * the same buffer through each implementation, Random makes seeded input, and KeyOf parses hex
 * through Qsecure_HexToKey. The multi-thread test needs the variable unset, and the test that sets
 * it unsets it at the end.
 */
#include <gtest/gtest.h>
#include <mcrypt.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include "base/errors.h"
#include "pack/qsecure.h"
#include "pack/rijndael256.h"

namespace {

using quelvo::Rijndael256;
using Key = std::array<uint8_t, 32>;
using Bytes = std::vector<uint8_t>;

// The built-in key, used when QUELVO_CIPHER_KEY is not set.
constexpr char kDefaultKey[] = "94FFE063D9C7BDA99C91DDF6C59FCC8BE6FD5C7B21517BF5FBFB0CB8100E1B8D";

// Seeded, so every run sees the same bytes. Each byte is the low 8 bits of one generator output.
Bytes Random(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  Bytes b(n);
  for (auto &x : b) x = uint8_t(rng());
  return b;
}

// ECB through libmcrypt; encrypt or decrypt the whole buffer.
Bytes Mcrypt(const Key &key, Bytes data, bool encrypt) {
  // ECB with no IV. The C interface takes non-const strings, hence the casts.
  MCRYPT td = mcrypt_module_open(const_cast<char *>("rijndael-256"), nullptr,
                                 const_cast<char *>("ecb"), nullptr);
  EXPECT_TRUE(td) << "libmcrypt has no rijndael-256";
  // Without the algorithm, an empty result makes the comparisons fail instead of working on a null
  // handle.
  if (!td) return {};
  // A copy, since the init call takes a non-const key pointer.
  Key k = key;
  EXPECT_GE(mcrypt_generic_init(td, k.data(), int(k.size()), nullptr), 0);
  int rc = encrypt ? mcrypt_generic(td, data.data(), int(data.size()))
                   : mdecrypt_generic(td, data.data(), int(data.size()));
  EXPECT_EQ(rc, 0);
  mcrypt_generic_deinit(td);
  mcrypt_module_close(td);
  return data;
}

// The length must be a multiple of 32; every caller passes whole blocks.
Bytes Ours(const Rijndael256 &c, Bytes data, bool encrypt) {
  for (size_t i = 0; i < data.size(); i += 32) encrypt ? c.EncryptBlock(&data[i]) : c.DecryptBlock(&data[i]);
  return data;
}

Key KeyOf(const char *hex) {
  Key k{};
  // A bad hex string fails the test but still returns the zero-initialised key.
  EXPECT_EQ(quelvo::Qsecure_HexToKey(hex, k.data()), 0) << hex;
  return k;
}

TEST(Rijndael256, AgreesWithLibmcryptBothWays) {
  // Zero, built-in, counting and five random keys, so both libraries are compared under varied key
  // schedules.
  std::vector<Key> keys = {Key{}, KeyOf(kDefaultKey)};
  Key counting{};
  for (int i = 0; i < 32; ++i) counting[i] = uint8_t(i);
  keys.push_back(counting);
  for (uint32_t seed = 1; seed <= 5; ++seed) {
    Bytes r = Random(32, seed);
    Key k;
    std::copy(r.begin(), r.end(), k.begin());
    keys.push_back(k);
  }
  Bytes plain = Random(64 * 32, 99);
  std::fill(plain.begin(), plain.begin() + 32, 0);  // an all-zero block too
  for (const Key &key : keys) {
    Rijndael256 c(key.data());
    Bytes cipher = Ours(c, plain, true);
    EXPECT_EQ(cipher, Mcrypt(key, plain, true));
    EXPECT_NE(cipher, plain);
    // Decrypting libmcrypt's output with ours checks the other direction.
    EXPECT_EQ(Ours(c, Mcrypt(key, plain, true), false), plain);
  }
}

TEST(Rijndael256, EcbRoundTripInPlaceAtAnyAlignment) {
  Rijndael256 c(KeyOf(kDefaultKey).data());
  // Starting at index 1 puts every block at an odd address; blocks 2 and 5 are made equal.
  Bytes buf = Random(1 + 8 * 32, 7);
  std::memcpy(&buf[1 + 5 * 32], &buf[1 + 2 * 32], 32);  // two equal blocks
  const Bytes original = buf;
  for (size_t i = 1; i < buf.size(); i += 32) c.EncryptBlock(&buf[i]);
  EXPECT_EQ(0, std::memcmp(&buf[1 + 5 * 32], &buf[1 + 2 * 32], 32)) << "ECB: equal in, equal out";
  EXPECT_NE(0, std::memcmp(&buf[1], &original[1], 32));
  EXPECT_EQ(buf[0], original[0]) << "byte before the blocks touched";
  for (size_t i = 1; i < buf.size(); i += 32) c.DecryptBlock(&buf[i]);
  EXPECT_EQ(buf, original);
}

TEST(Qsecure, DefaultKeyIsTheBuiltInOne) {
  EXPECT_STREQ(quelvo::Qsecure_DefaultKeyText(), kDefaultKey);
}

TEST(Qsecure, ProcessCipherUsesTheSettingKeyFromManyThreads) {
  // A set key variable would change the ciphertext, while the expected result below is computed
  // with the default key.
  if (std::getenv(quelvo::kQsecureKeyVariable)) GTEST_SKIP() << "needs the default key";
  // The first use happens on several threads at once: the one-time set-up
  // must be safe under that.
  Bytes plain = Random(32 * 32, 3);
  Bytes expect = Mcrypt(KeyOf(kDefaultKey), plain, true);
  std::vector<Bytes> out(4, plain);
  std::vector<std::thread> threads;
  // Four threads encrypt their own copies at once. Each copy must equal libmcrypt's result, and
  // all threads are joined before out is read.
  for (auto &b : out)
    threads.emplace_back([&b] {
      for (size_t i = 0; i < b.size(); i += 32) quelvo::Qsecure_EncryptBlock(&b[i]);
    });
  for (auto &t : threads) t.join();
  for (auto &b : out) EXPECT_EQ(b, expect);
  // Calling Init after the cipher is already in use still returns 0.
  EXPECT_EQ(quelvo::Qsecure_Init(), 0);
  for (size_t i = 0; i < expect.size(); i += 32) quelvo::Qsecure_DecryptBlock(&expect[i]);
  EXPECT_EQ(expect, plain);
}

TEST(Qsecure, HexToKeyTakesExactly64HexDigits) {
  struct Case {
    std::string text;
    int32_t rc;
  };
  const std::string ok = "00112233445566778899aabbccddeeffFFEEDDCCBBAA99887766554433221100";
  const Case cases[] = {
      {ok, 0},
      {ok.substr(0, 63), 3212},              // odd digit count: would drop a nibble
      {ok.substr(0, 62), 3212},              // short: would leave a zero byte
      {"", 3212},
      {ok + "0", 3212},                      // long
      {"G" + ok.substr(1), 3212},
      {ok.substr(0, 63) + "g", 3212},
      {ok.substr(0, 31) + " " + ok.substr(32), 3212},
      {"0x" + ok.substr(2), 3212},
  };
  // Filled with 0xAA so that any write on a failing input shows up.
  Key untouched;
  untouched.fill(0xAA);
  for (const auto &c : cases) {
    Key k = untouched;
    EXPECT_EQ(quelvo::Qsecure_HexToKey(c.text.c_str(), k.data()), c.rc) << c.text;
    if (c.rc != 0) {
      EXPECT_EQ(k, untouched) << "key written on failure: " << c.text;
    }
  }
  Key k{};
  ASSERT_EQ(quelvo::Qsecure_HexToKey(ok.c_str(), k.data()), 0);
  // Digits pair into bytes in order, in either case: ff gives byte 15 and FF gives byte 16.
  EXPECT_EQ(k[0], 0x00);
  EXPECT_EQ(k[1], 0x11);
  EXPECT_EQ(k[15], 0xFF);
  EXPECT_EQ(k[16], 0xFF);
  EXPECT_EQ(k[17], 0xEE);
  EXPECT_EQ(k[31], 0x00);
  EXPECT_EQ(quelvo::Qsecure_HexToKey(nullptr, k.data()), quelvo::err::kNullArgument);
  EXPECT_EQ(quelvo::Qsecure_HexToKey(ok.c_str(), nullptr), quelvo::err::kNullArgument);
}

TEST(Qsecure, KeySettingOverridesTheDefault) {
  const char *var = quelvo::kQsecureKeyVariable;
  Key k{};
  const std::string other(64, '7');
  ASSERT_EQ(setenv(var, other.c_str(), 1), 0);
  EXPECT_EQ(quelvo::Qsecure_KeyFromSetting(k.data()), 0);
  Key sevens;
  sevens.fill(0x77);
  EXPECT_EQ(k, sevens);
  // Too short, so the setting is refused with the same code HexToKey gives.
  ASSERT_EQ(setenv(var, "1234", 1), 0);
  EXPECT_EQ(quelvo::Qsecure_KeyFromSetting(k.data()), 3212);
  // An empty value falls back to the built-in key.
  ASSERT_EQ(setenv(var, "", 1), 0);
  EXPECT_EQ(quelvo::Qsecure_KeyFromSetting(k.data()), 0);
  EXPECT_EQ(k, KeyOf(kDefaultKey));
  // Unset so later tests see the default key.
  unsetenv(var);
}

}  // namespace
