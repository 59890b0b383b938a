/*
 * Checks the Modbus CRC-16 against fixed frames and their check bytes, checks that a frame
 * followed by its own CRC sums to zero, and checks that passing an earlier result as the third
 * argument continues the sum over a split buffer.
 */
#include "link/crc16.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct CrcCase {
  std::vector<uint8_t> bytes;
  uint8_t lo, hi;  // wire order
};

TEST(Crc16Modbus, KnownVectors) {
  const CrcCase cases[] = {
      {{0x01, 0x03, 0x00, 0x00, 0x00, 0x01}, 0x84, 0x0A},
      {{0xFE, 0x48, 0x06, 0x00, 0x01, 0x00, 0x00, 0x00}, 0x07, 0x5D},
      {{}, 0xFF, 0xFF},
  };
  for (const auto &c : cases) {
    uint16_t crc = quelvo::Crc16Modbus(c.bytes.data(), c.bytes.size());
    // The low byte goes first on the wire, so lo holds the low half.
    EXPECT_EQ(crc & 0xFF, c.lo);
    EXPECT_EQ(crc >> 8, c.hi);
  }
}

TEST(Crc16Modbus, FrameWithItsCrcChecksToZero) {
  std::vector<uint8_t> f{0x01, 0x03, 0x00, 0x00, 0x00, 0x01, 0x84, 0x0A};
  EXPECT_EQ(quelvo::Crc16Modbus(f.data(), f.size()), 0);
}

TEST(Crc16Modbus, ChainsAcrossPieces) {
  std::vector<uint8_t> f{0x01, 0x03, 0x00, 0x00, 0x00, 0x01};
  uint16_t a = quelvo::Crc16Modbus(f.data(), 2);
  EXPECT_EQ(quelvo::Crc16Modbus(f.data() + 2, 4, a), quelvo::Crc16Modbus(f.data(), 6));
}

}  // namespace
