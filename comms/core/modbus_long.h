// 32-bit values over standard Modbus holding registers: each value takes two
// registers, the first holding its low 16 bits. Integers and floats travel
// alike as raw 32-bit words.
#pragma once
#include <cstdint>

#include "link/conn_record.h"

namespace quelvo {

// `values` holds `count` 32-bit words (4 bytes each, host order).
int32_t Modbus_GetLongs(ConnRecord &rec, uint16_t start, uint32_t count, void *values);
int32_t Modbus_SetLongs(ConnRecord &rec, uint16_t start, uint32_t count, const void *values);

}  // namespace quelvo
