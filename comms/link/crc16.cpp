/*
 * Computes CRC-16/Modbus one byte per step from a 256-entry table built at compile time, each
 * entry holding the eight shift-and-xor steps for that byte value.
 */
#include "link/crc16.h"

#include <array>

namespace quelvo {
namespace {

constexpr std::array<uint16_t, 256> MakeTable() {
  std::array<uint16_t, 256> t{};
  for (unsigned i = 0; i < 256; ++i) {
    uint16_t c = static_cast<uint16_t>(i);
    for (int k = 0; k < 8; ++k) c = (c & 1) ? static_cast<uint16_t>((c >> 1) ^ 0xA001) : static_cast<uint16_t>(c >> 1);
    t[i] = c;
  }
  return t;
}

constexpr std::array<uint16_t, 256> kTable = MakeTable();

}  // namespace

// Passing an earlier result as crc continues the sum over data split into pieces.
uint16_t Crc16Modbus(const uint8_t *data, size_t len, uint16_t crc) {
  for (size_t i = 0; i < len; ++i) crc = static_cast<uint16_t>((crc >> 8) ^ kTable[(crc ^ data[i]) & 0xFF]);
  return crc;
}

}  // namespace quelvo
