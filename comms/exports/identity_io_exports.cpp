// Identity numbers, digital and analogue I/O, axis flags.
#include "core/identity_io.h"
#include "quelvo.h"

using namespace quelvo;

extern "C" {

QMC_API int32_t QMC_GetCurIpAddr(QMC_HANDLE handle, char *ip) { return Io_GetIpAddress(handle, ip); }
QMC_API int32_t QMC_GetClientId(QMC_HANDLE handle, int32_t *id) { return Io_GetIdentity(handle, REQ_CLIENT_ID, id); }
QMC_API int32_t QMC_GetSoftId(QMC_HANDLE handle, int32_t *id) { return Io_GetIdentity(handle, REQ_SOFT_ID, id); }
QMC_API int32_t QMC_GetHardId(QMC_HANDLE handle, int32_t *id) { return Io_GetIdentity(handle, REQ_HARD_ID, id); }
QMC_API int32_t QMC_GetChipId(QMC_HANDLE handle, int32_t *id) { return Io_GetIdentity(handle, REQ_CHIP_ID, id); }
QMC_API int32_t QMC_GetError(QMC_HANDLE handle, int32_t *error) { return Io_GetIdentity(handle, REQ_ERROR, error); }

QMC_API int32_t QMC_GetSoftVersion(QMC_HANDLE handle, int32_t *version, char *text, int32_t *build) {
  return Io_GetSoftVersion(handle, version, text, build);
}

QMC_API int32_t QMC_GetAxisFeatures(QMC_HANDLE handle, int32_t axis, int32_t *features) {
  return Io_GetAxisFeatures(handle, axis, features);
}

QMC_API int32_t QMC_SetAxisEnable(QMC_HANDLE handle, int32_t axis, int32_t enable) {
  return Io_SetAxisEnable(handle, axis, enable);
}

QMC_API int32_t QMC_SetOutput(QMC_HANDLE handle, int32_t output, uint8_t state) {
  return Io_SetOutput(handle, output, state);
}

QMC_API int32_t QMC_GetIn(QMC_HANDLE handle, int32_t input, uint8_t *state) {
  return Io_GetPoint(handle, REQ_GET_INPUT, input, state);
}

QMC_API int32_t QMC_GetOutput(QMC_HANDLE handle, int32_t output, uint8_t *state) {
  return Io_GetPoint(handle, REQ_GET_OUTPUT, output, state);
}

QMC_API int32_t QMC_SetOutAll(QMC_HANDLE handle, int32_t first, int32_t last, uint32_t states) {
  return Io_SetOutWord(handle, first, last, states);
}

QMC_API int32_t QMC_GetInAll(QMC_HANDLE handle, int32_t first, int32_t last, int32_t *states) {
  return Io_GetWord(handle, REQ_GET_IN_WORD, first, last, states);
}

QMC_API int32_t QMC_GetOutAll(QMC_HANDLE handle, int32_t first, int32_t last, int32_t *states) {
  return Io_GetWord(handle, REQ_GET_OUT_WORD, first, last, states);
}

QMC_API int32_t QMC_SetDaOut(QMC_HANDLE handle, int32_t channel, float value) {
  return Io_SetDa(handle, channel, value);
}

QMC_API int32_t QMC_GetDaOut(QMC_HANDLE handle, int32_t channel, float *value) {
  return Io_GetAnalogue(handle, REQ_GET_DA, channel, value);
}

QMC_API int32_t QMC_GetAIn(QMC_HANDLE handle, int32_t channel, float *value) {
  return Io_GetAnalogue(handle, REQ_GET_AD, channel, value);
}

QMC_API int32_t QMC_GetAxisStates(QMC_HANDLE handle, int32_t selector, uint8_t *state) {
  return Io_GetAxisState(handle, selector, state);
}

QMC_API int32_t QMC_TestSoftware(QMC_HANDLE handle, int32_t number, const uint8_t *block) {
  return Io_TestSoftware(handle, number, block);
}

}  // extern "C"
