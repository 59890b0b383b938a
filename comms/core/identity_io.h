// Identity numbers, single and ranged digital I/O, analogue channels and
// axis flags: one fixed request each, its reply unpacked into the caller's
// outputs only when it succeeds and carries every byte they need.
#pragma once
#include <cstdint>

#include "link/conn_record.h"

namespace quelvo {

enum IdentityIoRequest : uint16_t {
  kReqIpAddress = 111,
  kReqClientId = 112,
  kReqSoftId = 113,
  kReqHardId = 114,
  kReqSoftVersion = 115,
  kReqError = 116,
  kReqAxisFeatures = 117,
  kReqChipId = 118,
  kReqAxisEnable = 119,
  kReqSetOutput = 120,
  kReqGetInput = 121,
  kReqGetOutput = 122,
  kReqSetOutWord = 123,
  kReqGetInWord = 124,
  kReqGetOutWord = 125,
  kReqSetDa = 126,
  kReqGetDa = 127,
  kReqGetAd = 128,
  kReqAxisState = 129,
  kReqTestSoftware = 220,
};

constexpr uint32_t kIpTextSize = 20;
constexpr uint32_t kVersionTextSize = 16;
constexpr uint32_t kAxisStateSize = 17;
constexpr uint32_t kTestBlockSize = 20;

// 112, 113, 114, 116, 118: the i32 the controller answers.
int32_t Io_GetIdentity(ConnRecord &rec, uint16_t code, int32_t *out);
// Up to 20 bytes of address text, terminated when shorter; 20100 beyond.
int32_t Io_GetIpAddress(ConnRecord &rec, char *text);
int32_t Io_GetSoftVersion(ConnRecord &rec, int32_t *version, char *text16, int32_t *build);
int32_t Io_GetAxisFeatures(ConnRecord &rec, int32_t axis, int32_t *features);
int32_t Io_SetAxisEnable(ConnRecord &rec, int32_t axis, int32_t enable);
// Single points (120-122): 20002 for a number that does not fit 16 bits.
int32_t Io_SetOutput(ConnRecord &rec, int32_t point, uint8_t state);
int32_t Io_GetPoint(ConnRecord &rec, uint16_t code, int32_t point, uint8_t *state);
// Ranges as 32-bit words (123-125); the range values go to the controller.
int32_t Io_SetOutWord(ConnRecord &rec, int32_t first, int32_t last, uint32_t word);
int32_t Io_GetWord(ConnRecord &rec, uint16_t code, int32_t first, int32_t last, int32_t *word);
int32_t Io_SetDa(ConnRecord &rec, int32_t channel, float value);
int32_t Io_GetAnalogue(ConnRecord &rec, uint16_t code, int32_t channel, float *value);
int32_t Io_GetAxisState(ConnRecord &rec, int32_t selector, uint8_t *state17);
// `block` may be null: 20 zero bytes go instead.
int32_t Io_TestSoftware(ConnRecord &rec, int32_t number, const uint8_t *block20);

}  // namespace quelvo
