// Link settings, serial defaults, state and identity queries, the local
// controller's manager and the library version.
#include <cstdio>
#include <cstring>

#include "core/req_core.h"
#include "link/conn_table.h"
#include "link/link_errors.h"
#include "link/local_manager.h"
#include "link/serial_transport.h"
#include "quelvo.h"

namespace quelvo {
namespace {

constexpr uint32_t kSpecRecord = 60;
constexpr int32_t kErrSpecShort = 20021;

// Runs `fn` on an open link; 20009 otherwise.
template <typename Fn>
int32_t OnLink(QMC_HANDLE h, Fn fn) {
  ConnRef r = Conn_UseOpen(h);
  return r ? fn(*r) : kErrHandle;
}

}  // namespace
}  // namespace quelvo

using namespace quelvo;

extern "C" QMC_API int32_t QMC_SetTimeOut(QMC_HANDLE handle, int32_t timeout_ms) {
  return OnLink(handle, [&](quelvo::ConnRecord &r) -> int32_t {
    if (timeout_ms < 0) return kErrArgument;
    r.reply_timeout_ms.store(static_cast<uint32_t>(timeout_ms));
    return kOk;
  });
}

extern "C" QMC_API int32_t QMC_GetTimeOut(QMC_HANDLE handle, int32_t *timeout_ms) {
  return OnLink(handle, [&](quelvo::ConnRecord &r) -> int32_t {
    if (!timeout_ms) return kErrArgument;
    *timeout_ms = static_cast<int32_t>(r.reply_timeout_ms.load());
    return kOk;
  });
}

extern "C" QMC_API int32_t QMC_SetTimeOutAutoClose(QMC_HANDLE handle, int32_t count) {
  return OnLink(handle, [&](quelvo::ConnRecord &r) -> int32_t {
    if (count < 0) return kErrArgument;
    r.autoclose_count.store(static_cast<uint32_t>(count));
    return kOk;
  });
}

extern "C" QMC_API int32_t QMC_GetTimeOutAutoClose(QMC_HANDLE handle, int32_t *count) {
  return OnLink(handle, [&](quelvo::ConnRecord &r) -> int32_t {
    if (!count) return kErrArgument;
    *count = static_cast<int32_t>(r.autoclose_count.load());
    return kOk;
  });
}

extern "C" QMC_API int32_t QMC_SetComDefaultBaud(int32_t baud, int32_t data_bits, int32_t parity, int32_t stop_bits) {
  Serial_SetDefaultLine(baud, data_bits, parity, stop_bits);
  return kOk;
}

extern "C" QMC_API int32_t QMC_SetComDefaultID(int32_t unit) {
  Serial_SetDefaultUnit(static_cast<uint8_t>(unit));
  return kOk;
}

extern "C" QMC_API int32_t QMC_SetComCurID(QMC_HANDLE handle, int32_t unit) {
  return OnLink(handle, [&](quelvo::ConnRecord &r) -> int32_t {
    const uint8_t u = static_cast<uint8_t>(unit);
    // Under the link lock: the engine reads the unit while it builds a request.
    r.link_lock.Acquire();
    Mb_SetUnit(&r.engine, u ? u : MB_UNIT_BROADCAST);
    r.link_lock.Release();
    return kOk;
  });
}

extern "C" QMC_API int32_t QMC_GetSysSpecification(QMC_HANDLE handle, uint8_t *record60) {
  if (!Conn_IsValid(handle)) return kErrHandle;
  if (!record60) return kErrArgument;
  CommandPacket packet;
  packet.Start(REQ_SYS_SPECIFICATION, 4);  // a 32-bit field, always 0
  ReplyPacket reply;
  const int32_t rc = Req_Raw(handle, &packet, &reply);
  if (rc != kOk) return rc;
  // The whole record must be there: a shorter reply would copy bytes that
  // the controller never sent.
  if (reply.Length() < REPLY_HEADER + kSpecRecord) return kErrSpecShort;
  std::memcpy(record60, reply.Data(), kSpecRecord);
  return kOk;
}

extern "C" QMC_API int32_t QMC_GetState(QMC_HANDLE handle, uint8_t *state) {
  return Req_GetByte(handle, REQ_STATE, state);
}

extern "C" QMC_API int32_t QMC_GetStopPauseTaskid(QMC_HANDLE handle, uint8_t *task) {
  if (!Conn_IsValid(handle)) return kErrHandle;
  if (!task) return kErrArgument;
  int16_t word = 0;
  const int32_t rc = Req_GetWord(handle, REQ_STATE, &word);
  if (rc == kOk) *task = static_cast<uint8_t>(static_cast<uint16_t>(word) >> 8);
  return rc;
}

extern "C" QMC_API uint8_t QMC_GetAxises(QMC_HANDLE handle) {
  ConnRef r = Conn_UseOpen(handle);
  return r ? static_cast<uint8_t>(r->axis_count) : 0;
}

extern "C" QMC_API uint8_t QMC_GetConnectType(QMC_HANDLE handle) {
  ConnRef r = Conn_UseOpen(handle);
  return r ? r->engine.kind : 0xFF;
}

extern "C" QMC_API const char *QMC_GetConnectString(QMC_HANDLE handle) {
  ConnRef r = Conn_UseOpen(handle);
  return r ? r->connect_string : nullptr;
}

extern "C" QMC_API float QMC_GetProgress(QMC_HANDLE handle) {
  ConnRef r = Conn_UseOpen(handle);
  return r ? r->transfer_progress.load() : 0.0f;
}

extern "C" QMC_API int32_t QMC_LocalRTManage(QMC_HANDLE handle, int32_t command) {
  int32_t answer = 0;
  const int32_t rc = LocalManager_Ask(command, &answer);
  return rc == kOk ? answer : rc;
}

extern "C" QMC_API int32_t QMC_GetLocalRTState(QMC_HANDLE handle) { return QMC_LocalRTManage(handle, 0); }

extern "C" QMC_API int32_t QMC_GetDllVersion(char *text) {
  if (!text) return kErrArgument;
  std::snprintf(text, 16, "%d.%d.%d.%d", QUELVO_VERSION_MAJOR & 0xFF, QUELVO_VERSION_MINOR & 0xFF,
                QUELVO_VERSION_PATCH & 0xFF, 0);
  return kOk;
}
