// Link settings, serial defaults, state and identity queries, the local
// controller's manager and the library version.
#include <cstdio>
#include <cstring>

#include "base/errors.h"
#include "core/req_core.h"
#include "exports/export_prologue.h"
#include "link/conn_table.h"
#include "link/local_manager.h"
#include "link/serial_transport.h"
#include "quelvo.h"

using namespace quelvo;

extern "C" QMC_API int32_t QMC_SetTimeOut(QMC_HANDLE handle, int32_t timeout_ms) {
  // A negative value is refused before the unsigned cast, so the stored time-out never exceeds
  // INT32_MAX.
  return OnOpenLink(handle, [&](ConnRecord &r) {
    if (timeout_ms < 0) return err::kArgument;
    r.reply_timeout_ms.store(static_cast<uint32_t>(timeout_ms));
    return err::kOk;
  });
}

extern "C" QMC_API int32_t QMC_GetTimeOut(QMC_HANDLE handle, int32_t *timeout_ms) {
  return OnOpenLink(handle, [&](ConnRecord &r) {
    // Only values up to INT32_MAX can be stored through QMC_SetTimeOut, so converting back to
    // int32_t returns them exactly.
    if (!timeout_ms) return err::kArgument;
    *timeout_ms = static_cast<int32_t>(r.reply_timeout_ms.load());
    return err::kOk;
  });
}

extern "C" QMC_API int32_t QMC_SetTimeOutAutoClose(QMC_HANDLE handle, int32_t count) {
  return OnOpenLink(handle, [&](ConnRecord &r) {
    // This has the same sign rule as the time-out. A count of 0 is accepted and stored like any
    // other value.
    if (count < 0) return err::kArgument;
    r.autoclose_count.store(static_cast<uint32_t>(count));
    return err::kOk;
  });
}

extern "C" QMC_API int32_t QMC_GetTimeOutAutoClose(QMC_HANDLE handle, int32_t *count) {
  return OnOpenLink(handle, [&](ConnRecord &r) {
    if (!count) return err::kArgument;
    *count = static_cast<int32_t>(r.autoclose_count.load());
    return err::kOk;
  });
}

extern "C" QMC_API int32_t QMC_SetComDefaultBaud(int32_t baud, int32_t data_bits, int32_t parity, int32_t stop_bits) {
  // This needs no handle and passes the four values unchecked to Serial_SetDefaultLine. The result
  // is always err::kOk once Unlinked runs the body.
  return Unlinked([&] {
    Serial_SetDefaultLine(baud, data_bits, parity, stop_bits);
    return err::kOk;
  });
}

extern "C" QMC_API int32_t QMC_SetComDefaultID(int32_t unit) {
  return Unlinked([&] {
    // The unit is cut to 8 bits without a range check: 257 becomes 1, and 256 becomes 0.
    Serial_SetDefaultUnit(static_cast<uint8_t>(unit));
    return err::kOk;
  });
}

extern "C" QMC_API int32_t QMC_SetComCurID(QMC_HANDLE handle, int32_t unit) {
  return OnOpenLink(handle, [&](ConnRecord &r) {
    // Truncation happens before the zero test, so both 0 and 256 select kMbUnitBroadcast.
    const uint8_t u = static_cast<uint8_t>(unit);
    // Under the link lock: the engine reads the unit while it builds a request.
    r.link_lock.Acquire();
    Mb_SetUnit(&r.engine, u ? u : kMbUnitBroadcast);
    r.link_lock.Release();
    return err::kOk;
  });
}

extern "C" QMC_API int32_t QMC_GetSysSpecification(QMC_HANDLE handle, uint8_t *record60) {
  return OnOpenLink(handle, [&](ConnRecord &rec) { return Req_GetSysSpecification(rec, record60); });
}

extern "C" QMC_API int32_t QMC_GetState(QMC_HANDLE handle, uint8_t *state) {
  return OnOpenLink(handle, [&](ConnRecord &rec) { return Req_GetByte(rec, kReqState, state); });
}

// The task id is the high byte of the state word: a word of 0x0305 yields task 3. `task` is
// written only on success.
extern "C" QMC_API int32_t QMC_GetStopPauseTaskid(QMC_HANDLE handle, uint8_t *task) {
  return OnOpenLink(handle, [&](ConnRecord &rec) {
    if (!task) return err::kArgument;
    int16_t word = 0;
    const int32_t rc = Req_GetWord(rec, kReqState, &word);
    if (rc == err::kOk) *task = static_cast<uint8_t>(static_cast<uint16_t>(word) >> 8);
    return rc;
  });
}

extern "C" QMC_API uint8_t QMC_GetAxises(QMC_HANDLE handle) {
  // axis_count is read back without a request and narrowed to 8 bits. A bad handle gives 0, the
  // same as a controller reporting no axes.
  return OnOpenLinkValue<uint8_t>(handle, 0, 0, [](ConnRecord &r) { return static_cast<uint8_t>(r.axis_count); });
}

extern "C" QMC_API uint8_t QMC_GetConnectType(QMC_HANDLE handle) {
  // 0xFF is the result for a bad handle, in place of a connection kind.
  return OnOpenLinkValue<uint8_t>(handle, 0xFF, 0xFF, [](ConnRecord &r) { return r.engine.kind; });
}

extern "C" QMC_API const char *QMC_GetConnectString(QMC_HANDLE handle) {
  // Returns a pointer into the record's own connect_string array, not a copy.
  return OnOpenLinkValue<const char *>(handle, nullptr, nullptr,
                                       [](ConnRecord &r) -> const char * { return r.connect_string; });
}

extern "C" QMC_API float QMC_GetProgress(QMC_HANDLE handle) {
  return OnOpenLinkValue(handle, 0.0f, 0.0f, [](ConnRecord &r) { return r.transfer_progress.load(); });
}

// The manager is reached without a link: the handle is not used.
extern "C" QMC_API int32_t QMC_LocalRTManage(QMC_HANDLE handle, int32_t command) {
  // On success the manager's answer is returned as the result, otherwise the error code, so both
  // share one int32_t.
  return Unlinked([&] {
    int32_t answer = 0;
    const int32_t rc = LocalManager_Ask(command, &answer);
    return rc == err::kOk ? answer : rc;
  });
}

// Command 0 to the manager is used as the state query.
extern "C" QMC_API int32_t QMC_GetLocalRTState(QMC_HANDLE handle) { return QMC_LocalRTManage(handle, 0); }

extern "C" QMC_API int32_t QMC_GetDllVersion(char *text) {
  return Unlinked([&] {
    if (!text) return err::kArgument;
    std::snprintf(text, 16, "%d.%d.%d.%d", QUELVO_VERSION_MAJOR & 0xFF, QUELVO_VERSION_MINOR & 0xFF,
                  QUELVO_VERSION_PATCH & 0xFF, 0);
    return err::kOk;
  });
}
