// Identity numbers, digital and analogue I/O, axis flags.
#include "core/identity_io.h"
#include "exports/export_prologue.h"
#include "quelvo.h"

using namespace quelvo;

extern "C" {

// The address text is written to ip by Io_GetIpAddress.
QMC_API int32_t QMC_GetCurIpAddr(QMC_HANDLE handle, char *ip) { return OnOpenLink(handle, [&](ConnRecord &rec) { return Io_GetIpAddress(rec, ip); }); }
// These identity exports differ only in the request code passed to Io_GetIdentity, which stores
// the result through the given pointer.
QMC_API int32_t QMC_GetClientId(QMC_HANDLE handle, int32_t *id) { return OnOpenLink(handle, [&](ConnRecord &rec) { return Io_GetIdentity(rec, kReqClientId, id); }); }
QMC_API int32_t QMC_GetSoftId(QMC_HANDLE handle, int32_t *id) { return OnOpenLink(handle, [&](ConnRecord &rec) { return Io_GetIdentity(rec, kReqSoftId, id); }); }
QMC_API int32_t QMC_GetHardId(QMC_HANDLE handle, int32_t *id) { return OnOpenLink(handle, [&](ConnRecord &rec) { return Io_GetIdentity(rec, kReqHardId, id); }); }
QMC_API int32_t QMC_GetChipId(QMC_HANDLE handle, int32_t *id) { return OnOpenLink(handle, [&](ConnRecord &rec) { return Io_GetIdentity(rec, kReqChipId, id); }); }
// The controller's error value is read through the same identity request, under kReqError.
QMC_API int32_t QMC_GetError(QMC_HANDLE handle, int32_t *error) { return OnOpenLink(handle, [&](ConnRecord &rec) { return Io_GetIdentity(rec, kReqError, error); }); }

// version, text and build are all passed to Io_GetSoftVersion in one call.
QMC_API int32_t QMC_GetSoftVersion(QMC_HANDLE handle, int32_t *version, char *text, int32_t *build) {
  return OnOpenLink(handle, [&](ConnRecord &rec) { return Io_GetSoftVersion(rec, version, text, build); });
}

// The axis number goes to Io_GetAxisFeatures unchanged.
QMC_API int32_t QMC_GetAxisFeatures(QMC_HANDLE handle, int32_t axis, int32_t *features) {
  return OnOpenLink(handle, [&](ConnRecord &rec) { return Io_GetAxisFeatures(rec, axis, features); });
}

QMC_API int32_t QMC_SetAxisEnable(QMC_HANDLE handle, int32_t axis, int32_t enable) {
  return OnOpenLink(handle, [&](ConnRecord &rec) { return Io_SetAxisEnable(rec, axis, enable); });
}

// Sets a single output; the range rules are those of Io_SetOutput.
QMC_API int32_t QMC_SetOutput(QMC_HANDLE handle, int32_t output, uint8_t state) {
  return OnOpenLink(handle, [&](ConnRecord &rec) { return Io_SetOutput(rec, output, state); });
}

// QMC_GetIn and QMC_GetOutput share Io_GetPoint and differ only in the request code.
QMC_API int32_t QMC_GetIn(QMC_HANDLE handle, int32_t input, uint8_t *state) {
  return OnOpenLink(handle, [&](ConnRecord &rec) { return Io_GetPoint(rec, kReqGetInput, input, state); });
}

QMC_API int32_t QMC_GetOutput(QMC_HANDLE handle, int32_t output, uint8_t *state) {
  return OnOpenLink(handle, [&](ConnRecord &rec) { return Io_GetPoint(rec, kReqGetOutput, output, state); });
}

// Sets the outputs from first to last with one word of states; the range and bit rules are those
// of Io_SetOutWord.
QMC_API int32_t QMC_SetOutAll(QMC_HANDLE handle, int32_t first, int32_t last, uint32_t states) {
  return OnOpenLink(handle, [&](ConnRecord &rec) { return Io_SetOutWord(rec, first, last, states); });
}

// QMC_GetInAll and QMC_GetOutAll share Io_GetWord and differ only in the request code.
QMC_API int32_t QMC_GetInAll(QMC_HANDLE handle, int32_t first, int32_t last, int32_t *states) {
  return OnOpenLink(handle, [&](ConnRecord &rec) { return Io_GetWord(rec, kReqGetInWord, first, last, states); });
}

QMC_API int32_t QMC_GetOutAll(QMC_HANDLE handle, int32_t first, int32_t last, int32_t *states) {
  return OnOpenLink(handle, [&](ConnRecord &rec) { return Io_GetWord(rec, kReqGetOutWord, first, last, states); });
}

// The float value goes to Io_SetDa unchanged.
QMC_API int32_t QMC_SetDaOut(QMC_HANDLE handle, int32_t channel, float value) {
  return OnOpenLink(handle, [&](ConnRecord &rec) { return Io_SetDa(rec, channel, value); });
}

// QMC_GetDaOut and QMC_GetAIn share Io_GetAnalogue and differ only in the request code, kReqGetDa
// or kReqGetAd.
QMC_API int32_t QMC_GetDaOut(QMC_HANDLE handle, int32_t channel, float *value) {
  return OnOpenLink(handle, [&](ConnRecord &rec) { return Io_GetAnalogue(rec, kReqGetDa, channel, value); });
}

QMC_API int32_t QMC_GetAIn(QMC_HANDLE handle, int32_t channel, float *value) {
  return OnOpenLink(handle, [&](ConnRecord &rec) { return Io_GetAnalogue(rec, kReqGetAd, channel, value); });
}

// The selector and state pointer go to Io_GetAxisState unchanged.
QMC_API int32_t QMC_GetAxisStates(QMC_HANDLE handle, int32_t selector, uint8_t *state) {
  return OnOpenLink(handle, [&](ConnRecord &rec) { return Io_GetAxisState(rec, selector, state); });
}

// The number and block pointer go to Io_TestSoftware unchanged.
QMC_API int32_t QMC_TestSoftware(QMC_HANDLE handle, int32_t number, const uint8_t *block) {
  return OnOpenLink(handle, [&](ConnRecord &rec) { return Io_TestSoftware(rec, number, block); });
}

}  // extern "C"
