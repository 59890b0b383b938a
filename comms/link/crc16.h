// CRC-16/Modbus (reflected polynomial 0xA001, initial value 0xFFFF).
// On the wire the low byte goes first.
#pragma once
#include <cstddef>
#include <cstdint>

namespace quelvo {

uint16_t Crc16Modbus(const uint8_t *data, size_t len, uint16_t crc = 0xFFFF);

}  // namespace quelvo
