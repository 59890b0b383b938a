// The command-text exports.
#include "core/command_text.h"
#include "exports/export_prologue.h"

using namespace quelvo;

extern "C" QMC_API int32_t QMC_Execute(QMC_HANDLE handle, const char *command, uint32_t timeout_ms, char *reply,
                                       uint32_t reply_size) {
  // Each export here only resolves the handle through OnOpenLink and hands the record to the
  // matching CmdText routine. Argument, time-out and buffer-size checks belong to that routine.
  return OnOpenLink(handle, [&](ConnRecord &rec) { return CmdText_Execute(rec, command, timeout_ms, reply, reply_size); });
}

extern "C" QMC_API int32_t QMC_ExecuteNoAck(QMC_HANDLE handle, const char *command, uint32_t timeout_ms) {
  return OnOpenLink(handle, [&](ConnRecord &rec) { return CmdText_ExecuteNoAck(rec, command, timeout_ms); });
}

extern "C" QMC_API int32_t QMC_ExecuteWaitDown(QMC_HANDLE handle, uint32_t timeout_ms) {
  return OnOpenLink(handle, [&](ConnRecord &rec) { return CmdText_WaitDone(rec, timeout_ms); });
}

extern "C" QMC_API int32_t QMC_ExecuteGetReceive(QMC_HANDLE handle, char *buffer, uint32_t size, uint32_t *length,
                                                 uint8_t *finished) {
  // `length` and `finished` are filled by CmdText_GetReceive. This export adds no null checks of
  // its own.
  return OnOpenLink(handle, [&](ConnRecord &rec) { return CmdText_GetReceive(rec, buffer, size, length, finished); });
}

// A count: 0 when nothing is known, 20009 for a bad handle.
extern "C" QMC_API int32_t QMC_ExecuteGetRemainBuffSpace(QMC_HANDLE handle) {
  return OnOpenLinkValue(handle, 0, err::kHandle, [&](ConnRecord &rec) { return CmdText_RemainSpace(rec); });
}

extern "C" QMC_API int32_t QMC_DirectCommand(QMC_HANDLE handle, const char *command, char *reply,
                                             uint32_t reply_size) {
  // Unlike QMC_Local_DirectCommand, this one runs on any open link and passes the reply size on to
  // CmdText_Direct.
  return OnOpenLink(handle, [&](ConnRecord &rec) { return CmdText_Direct(rec, command, reply, reply_size); });
}
