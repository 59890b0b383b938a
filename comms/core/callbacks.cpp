/*
 * Builds the callback-channel requests: little-endian arguments after the packet start, sent
 * through Req_Raw. Setup brackets its request between Local_CallbacksBegin and either
 * Local_CallbacksAbort or Local_CallbacksCommit with two fields of the reply. Close marks the
 * local side closed only after the controller accepted it. The area read asks the local device and
 * sends no request.
 */
#include "core/callbacks.h"

#include <cctype>
#include <cstring>

#include "base/errors.h"
#include "base/le_bytes.h"
#include "core/reg_area.h"
#include "core/req_core.h"
#include "link/local_transport.h"

namespace quelvo {
namespace {

// The two-byte form shared by done and close: this link's callback id is the only argument.
int32_t Short(ConnRecord &rec, uint16_t code) {
  if (!Local_HasSharedMemory(rec)) return err::kNeedLocalLink;
  CommandPacket packet;
  packet.Start(code, 2);
  PutLe16(packet.Arguments(), Local_CallbackId(rec));
  ReplyPacket reply;
  return Req_Raw(rec, &packet, &reply);
}

}  // namespace

int32_t Cb_Setup(ConnRecord &rec, int32_t channels) {
  int32_t rc = Local_CallbacksBegin(rec, channels);
  if (rc != err::kOk) return rc;
  CommandPacket packet;
  packet.Start(kReqCallbackSetup, 2);
  PutLe16(packet.Arguments(), static_cast<uint16_t>(channels));
  ReplyPacket reply;
  rc = Req_Raw(rec, &packet, &reply);
  // The commit reads a 16-bit value at offset 0 and a 32-bit one at offset 4, so fewer than 8
  // bytes is a failure.
  if (rc == err::kOk && reply.DataLength() < 8) rc = Req_BadLength(reply, err::kReplyLength, "needed", 8);
  // Any failure after Begin, a short reply included, goes through Abort before returning.
  if (rc != err::kOk) {
    Local_CallbacksAbort(rec);
    return rc;
  }
  return Local_CallbacksCommit(rec, GetLe16(reply.Data()), GetLeI32(reply.Data() + 4));
}

int32_t Cb_AddCommand(ConnRecord &rec, const char *name, int16_t first, int16_t second, int16_t third) {
  if (!Local_HasSharedMemory(rec)) return err::kNeedLocalLink;
  // The name and its zero must fit the field: 31 characters pass, 32 are refused.
  if (!name || std::strlen(name) >= kCallbackNameField) return err::kArgument;
  CommandPacket packet;
  packet.Start(kReqCallbackAdd, 8 + kCallbackNameField);
  uint8_t *a = packet.Arguments();
  PutLe16(a, Local_CallbackId(rec));
  PutLe16(a + 2, static_cast<uint16_t>(first));
  PutLe16(a + 4, static_cast<uint16_t>(second));
  PutLe16(a + 6, static_cast<uint16_t>(third));
  char *field = reinterpret_cast<char *>(a + 8);
  // Zero-filled first, so the upper-cased name is terminated and the rest of the field is zeros.
  std::memset(field, 0, kCallbackNameField);
  for (size_t i = 0; name[i]; ++i) field[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[i])));
  ReplyPacket reply;
  return Req_Raw(rec, &packet, &reply);
}

int32_t Cb_InitDown(ConnRecord &rec) { return Short(rec, kReqCallbackDone); }

int32_t Cb_Close(ConnRecord &rec) {
  const int32_t rc = Short(rec, kReqCallbackClose);
  if (rc == err::kOk) Local_CallbacksClosed(rec);
  return rc;
}

int32_t Local_ReadArea(ConnRecord &rec, const char *area, uint16_t width, uint32_t first, uint32_t count,
                       void *dest) {
  if (!Local_HasSharedMemory(rec)) return err::kNeedLocalLink;
  if (!area || !dest) return err::kArgument;
  uint8_t code = 0;
  // The width goes in as a bit count; RegArea_Parse sets the area code and may change the bit
  // count.
  uint32_t bits = width;
  const int32_t rc = RegArea_Parse(area, &code, &bits);
  if (rc != err::kOk) return rc;
  uint32_t bytes = 0;
  // The byte count that Local_GetRegister reports is dropped.
  return Local_GetRegister(rec, code, bits, first, count, static_cast<uint8_t *>(dest), &bytes);
}

}  // namespace quelvo
