// Named register areas of the controller (D, M, VR, TABLE ...) and the bulk
// read and write requests that reach them through the command protocol.
#pragma once
#include <cstdint>

#include "link/conn_record.h"

namespace quelvo {

enum RegisterRequest : uint16_t { kReqRegisterWrite = 144, kReqRegisterRead = 145 };

constexpr uint8_t kRegAreaX = 4;     // inputs: read-only
constexpr uint8_t kRegAreaAd = 252;  // analogue inputs: read-only
constexpr uint32_t kRegRequestHead = 14;  // packet head + area, width, count, first element

// Maps an area name (exact, case-sensitive) to its code and element width in
// bits. `width` comes in as the caller's wish and goes out as the width that
// will be used. 0, or 20002 for an unknown name or a width C and T refuse.
int32_t RegArea_Parse(const char *name, uint8_t *code, uint32_t *width);

// Bytes that `count` elements of `width` bits take, packed.
inline uint64_t Reg_DataSize(uint32_t width, uint32_t count) {
  return (static_cast<uint64_t>(width) * count + 7) / 8;
}

// Request 145 / 144 on a named area. The read fills exactly
// Reg_DataSize(width, count) bytes; the write sends as many from `data`.
int32_t Reg_Read(ConnRecord &rec, const char *area, uint32_t width, int32_t first, uint32_t count,
                 void *data);
int32_t Reg_Write(ConnRecord &rec, const char *area, uint32_t width, int32_t first, uint32_t count,
                  const void *data);

}  // namespace quelvo
