// Register areas through the command protocol, and standard Modbus coil and
// holding-register access.
#include "core/modbus_long.h"
#include "core/reg_area.h"
#include "exports/export_prologue.h"
#include "link/conn_transact.h"

using namespace quelvo;

extern "C" {

QMC_API int32_t QMC_RegisterRead(QMC_HANDLE handle, const char *area, uint16_t width, int32_t first,
                                 uint16_t count, void *data) {
  // Area, width, first and count go to Reg_Read as given; this export checks none of them, nor
  // data.
  return OnOpenLink(handle, [&](ConnRecord &rec) { return Reg_Read(rec, area, width, first, count, data); });
}

QMC_API int32_t QMC_RegisterWrite(QMC_HANDLE handle, const char *area, uint16_t width, int32_t first,
                                  uint16_t count, const void *data) {
  return OnOpenLink(handle, [&](ConnRecord &rec) { return Reg_Write(rec, area, width, first, count, data); });
}

// The coil exports hand start, count and the bit buffer to the link's Modbus bit helpers
// unchanged.
QMC_API int32_t QMC_Modbus_Set0x(QMC_HANDLE handle, uint16_t start, uint16_t count, const uint8_t *bits) {
  return OnOpenLink(handle, [&](ConnRecord &rec) { return Conn_ModbusSetBits(rec, start, count, bits); });
}

QMC_API int32_t QMC_Modbus_Get0x(QMC_HANDLE handle, uint16_t start, uint16_t count, uint8_t *bits) {
  return OnOpenLink(handle, [&](ConnRecord &rec) { return Conn_ModbusGetBits(rec, start, count, bits); });
}

QMC_API int32_t QMC_Modbus_Get4x(QMC_HANDLE handle, uint16_t start, uint16_t count, uint16_t *values) {
  return OnOpenLink(handle, [&](ConnRecord &rec) {
    // The helper takes int16_t; the cast reuses the caller's buffer of the same size, so the bits
    // pass unchanged: a register holding 0xFFFF, which the helper sees as -1, comes back here as
    // 65535.
    return Conn_ModbusGetWords(rec, start, count, reinterpret_cast<int16_t *>(values));
  });
}

QMC_API int32_t QMC_Modbus_Set4x(QMC_HANDLE handle, uint16_t start, uint16_t count, const uint16_t *values) {
  return OnOpenLink(handle, [&](ConnRecord &rec) {
    // The same cast for writing: 40000 in values goes out with the same 16 bits the helper reads
    // as -25536.
    return Conn_ModbusSetWords(rec, start, count, reinterpret_cast<const int16_t *>(values));
  });
}

QMC_API int32_t QMC_Modbus_GetLong(QMC_HANDLE handle, uint16_t start, uint16_t count, int32_t *values) {
  // Long and IEEE reads call the same Modbus_GetLongs with an int32_t or a float buffer; only the
  // element type differs.
  return OnOpenLink(handle, [&](ConnRecord &rec) { return Modbus_GetLongs(rec, start, count, values); });
}

QMC_API int32_t QMC_Modbus_GetIEEE(QMC_HANDLE handle, uint16_t start, uint16_t count, float *values) {
  return OnOpenLink(handle, [&](ConnRecord &rec) { return Modbus_GetLongs(rec, start, count, values); });
}

QMC_API int32_t QMC_Modbus_SetLong(QMC_HANDLE handle, uint16_t start, uint16_t count, const int32_t *values) {
  // Writes pair up the same way through Modbus_SetLongs.
  return OnOpenLink(handle, [&](ConnRecord &rec) { return Modbus_SetLongs(rec, start, count, values); });
}

QMC_API int32_t QMC_Modbus_SetIEEE(QMC_HANDLE handle, uint16_t start, uint16_t count, const float *values) {
  return OnOpenLink(handle, [&](ConnRecord &rec) { return Modbus_SetLongs(rec, start, count, values); });
}

}  // extern "C"
