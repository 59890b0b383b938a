/*
 * Sends fixed requests to the controller for identity numbers, the address text, the software
 * version, axis flags, single and ranged digital points, analogue channels, axis state and a
 * software test. Each packet is built with StartPacket and the Put helpers at fixed offsets after
 * a 6-byte head, then sent through a Req_ helper. Where the code here unpacks a reply itself, it
 * writes the caller's outputs only after kOk.
 */
#include "core/identity_io.h"

#include <cstring>

#include "core/request_fields.h"
#include "link/conn_table.h"

namespace quelvo {
namespace {

// A request naming one axis or point (`bits` wide, sent in 16) and one byte
// for it; its reply carries nothing.
int32_t SetNumberedByte(ConnRecord &rec, uint16_t code, int32_t number, int bits, uint8_t value) {
  if (!Fits(number, bits)) return err::kArgument;  // a cut number would reach another one
  CommandPacket p;
  // The number fills bytes 6-7 and the value byte 8, so the packet is 9 bytes long.
  StartPacket(p, code, 9);
  Put16(p, 6, static_cast<uint16_t>(number));
  Put8(p, 8, value);
  ReplyPacket r;
  return Req_Need(rec, p, r, 0);
}

// A request naming one point or channel whose reply is one value.
template <class T>
int32_t GetNumbered(ConnRecord &rec, uint16_t code, int32_t number, T *out, T (*get)(const ReplyPacket &, uint32_t)) {
  if (!out) return err::kArgument;
  ReplyPacket r;
  // The reply must carry sizeof(T) bytes: 1 for a point state, 4 for an analogue float.
  const int32_t rc = Req_Numbered(rec, code, number, r, sizeof(T));
  if (rc == err::kOk) *out = get(r, 0);
  return rc;
}

}  // namespace

int32_t Io_GetIdentity(ConnRecord &rec, uint16_t code, int32_t *out) { return Req_GetInt(rec, code, out); }

int32_t Io_GetIpAddress(ConnRecord &rec, char *text) {
  if (!text) return err::kArgument;
  char got[kIpTextSize + 1];
  uint16_t n = 0;
  // At most kIpTextSize bytes are taken, and n receives how many actually came.
  const int32_t rc = Req_GetData(rec, kReqIpAddress, got, kIpTextSize, &n);
  if (rc != err::kOk) return rc;
  std::memcpy(text, got, n);
  // A full 20-byte address leaves the text unterminated, so callers reading it as a string must
  // add their own terminator.
  if (n < kIpTextSize) text[n] = '\0';
  return err::kOk;
}

int32_t Io_GetSoftVersion(ConnRecord &rec, int32_t *version, char *text16, int32_t *build) {
  CommandPacket p;
  StartPacket(p, kReqSoftVersion, 6);
  ReplyPacket r;
  // 24 bytes are required: the version at 0, 16 bytes of text at 4, and the build at 20. A null
  // output is simply skipped.
  const int32_t rc = Req_Need(rec, p, r, 24);
  if (rc != err::kOk) return rc;
  if (version) *version = Get32(r, 0);
  if (text16) GetField(r, 4, text16, kVersionTextSize);
  if (build) *build = Get32(r, 20);
  return err::kOk;
}

int32_t Io_GetAxisFeatures(ConnRecord &rec, int32_t axis, int32_t *features) {
  // The axis is sent as a single byte, so it must fit in 8 bits.
  if (!features || !Fits(axis, 8)) return err::kArgument;
  return Req_GetAxisFeature(rec, kReqAxisFeatures, static_cast<uint8_t>(axis), features);
}

int32_t Io_SetAxisEnable(ConnRecord &rec, int32_t axis, int32_t enable) {
  // Only the low byte of enable is sent, so 256 would go as 0.
  return SetNumberedByte(rec, kReqAxisEnable, axis, 8, static_cast<uint8_t>(enable));
}

int32_t Io_SetOutput(ConnRecord &rec, int32_t point, uint8_t state) {
  return SetNumberedByte(rec, kReqSetOutput, point, 16, state);
}

int32_t Io_GetPoint(ConnRecord &rec, uint16_t code, int32_t point, uint8_t *state) {
  return GetNumbered(rec, code, point, state, &Get8);
}

int32_t Io_SetOutWord(ConnRecord &rec, int32_t first, int32_t last, uint32_t word) {
  if (!Fits(first, 16) || !Fits(last, 16)) return err::kArgument;
  CommandPacket p;
  // first goes at 6, last at 8 and the word at 10-13, so 14 bytes in all.
  StartPacket(p, kReqSetOutWord, 14);
  Put16(p, 6, static_cast<uint16_t>(first));
  Put16(p, 8, static_cast<uint16_t>(last));
  Put32(p, 10, word);
  ReplyPacket r;
  return Req_Need(rec, p, r, 0);
}

int32_t Io_GetWord(ConnRecord &rec, uint16_t code, int32_t first, int32_t last, int32_t *word) {
  if (!word || !Fits(first, 16) || !Fits(last, 16)) return err::kArgument;
  CommandPacket p;
  StartPacket(p, code, 10);
  Put16(p, 6, static_cast<uint16_t>(first));
  Put16(p, 8, static_cast<uint16_t>(last));
  ReplyPacket r;
  const int32_t rc = Req_Need(rec, p, r, 4);
  if (rc == err::kOk) *word = Get32(r, 0);
  return rc;
}

int32_t Io_SetDa(ConnRecord &rec, int32_t channel, float value) {
  if (!Fits(channel, 16)) return err::kArgument;
  CommandPacket p;
  // The float goes at 6-9 and the channel at 10-11.
  StartPacket(p, kReqSetDa, 12);
  PutF32(p, 6, value);  // the value comes before the channel
  Put16(p, 10, static_cast<uint16_t>(channel));
  ReplyPacket r;
  return Req_Need(rec, p, r, 0);
}

int32_t Io_GetAnalogue(ConnRecord &rec, uint16_t code, int32_t channel, float *value) {
  return GetNumbered(rec, code, channel, value, &GetF32);
}

int32_t Io_GetAxisState(ConnRecord &rec, int32_t selector, uint8_t *state17) {
  if (!state17 || !Fits(selector, 8)) return err::kArgument;
  CommandPacket p;
  StartPacket(p, kReqAxisState, 7);
  Put8(p, 6, static_cast<uint8_t>(selector));
  ReplyPacket r;
  // The 17 reply bytes are copied raw, with no unpacking.
  const int32_t rc = Req_Need(rec, p, r, kAxisStateSize);
  if (rc == err::kOk) std::memcpy(state17, r.Data(), kAxisStateSize);
  return rc;
}

int32_t Io_TestSoftware(ConnRecord &rec, int32_t number, const uint8_t *block20) {
  CommandPacket p;
  // 30 bytes: the 6-byte head, 4 bytes for number and the 20-byte block.
  StartPacket(p, kReqTestSoftware, 30);
  Put32(p, 6, static_cast<uint32_t>(number));
  if (block20) std::memcpy(p.bytes + 10, block20, kTestBlockSize);  // else the packet's zeros
  ReplyPacket r;
  return Req_Need(rec, p, r, 0);
}

}  // namespace quelvo
