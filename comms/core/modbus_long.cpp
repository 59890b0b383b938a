#include "core/modbus_long.h"

#include <cstring>

#include "base/errors.h"
#include "link/conn_transact.h"

namespace quelvo {
namespace {

constexpr uint32_t kWordsPerValue = 2;

}  // namespace

int32_t Modbus_GetLongs(ConnRecord &rec, uint16_t start, uint32_t count, void *values) {
  if (count == 0) return err::kOk;
  if (!values) return err::kModbusBuild;
  if (count > 0xFFFF) return err::kModbusBuild;
  // The registers land in the caller's array (two per value) and are joined
  // in place: value i takes exactly the bytes of registers 2i and 2i+1.
  auto *words = static_cast<int16_t *>(values);
  const int32_t rc = Conn_ModbusGetWords(rec, start, count * kWordsPerValue, words);
  if (rc != err::kOk) return rc;
  auto *bytes = static_cast<uint8_t *>(values);
  for (uint32_t i = 0; i < count; ++i) {
    uint16_t low, high;
    std::memcpy(&low, bytes + 4 * i, 2);
    std::memcpy(&high, bytes + 4 * i + 2, 2);
    const uint32_t v = static_cast<uint32_t>(low) | (static_cast<uint32_t>(high) << 16);
    std::memcpy(bytes + 4 * i, &v, 4);
  }
  return err::kOk;
}

int32_t Modbus_SetLongs(ConnRecord &rec, uint16_t start, uint32_t count, const void *values) {
  if (count == 0) return err::kOk;
  if (!values) return err::kModbusBuild;
  // A single function-16 frame holds at most this many registers.
  if (count * kWordsPerValue > kMbMaxWriteRegisters) return err::kModbusBuild;
  int16_t words[kMbMaxWriteRegisters];
  const auto *bytes = static_cast<const uint8_t *>(values);
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t v;
    std::memcpy(&v, bytes + 4 * i, 4);
    words[2 * i] = static_cast<int16_t>(v & 0xFFFF);
    words[2 * i + 1] = static_cast<int16_t>(v >> 16);
  }
  return Conn_ModbusSetWords(rec, start, count * kWordsPerValue, words);
}

}  // namespace quelvo
