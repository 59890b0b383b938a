// The command-text exports.
#include "core/command_text.h"
#include "core/lib_init.h"
#include "quelvo.h"

using namespace quelvo;

extern "C" QMC_API int32_t QMC_Execute(QMC_HANDLE handle, const char *command, uint32_t timeout_ms, char *reply,
                                       uint32_t reply_size) {
  if (const int32_t rc = Lib_Status()) return rc;
  return CmdText_Execute(handle, command, timeout_ms, reply, reply_size);
}

extern "C" QMC_API int32_t QMC_ExecuteNoAck(QMC_HANDLE handle, const char *command, uint32_t timeout_ms) {
  if (const int32_t rc = Lib_Status()) return rc;
  return CmdText_ExecuteNoAck(handle, command, timeout_ms);
}

extern "C" QMC_API int32_t QMC_ExecuteWaitDown(QMC_HANDLE handle, uint32_t timeout_ms) {
  if (const int32_t rc = Lib_Status()) return rc;
  return CmdText_WaitDone(handle, timeout_ms);
}

extern "C" QMC_API int32_t QMC_ExecuteGetReceive(QMC_HANDLE handle, char *buffer, uint32_t size, uint32_t *length,
                                                 uint8_t *finished) {
  if (const int32_t rc = Lib_Status()) return rc;
  return CmdText_GetReceive(handle, buffer, size, length, finished);
}

extern "C" QMC_API int32_t QMC_ExecuteGetRemainBuffSpace(QMC_HANDLE handle) {
  if (Lib_Status() != 0) return 0;  // a count: nothing is known
  return CmdText_RemainSpace(handle);
}

extern "C" QMC_API int32_t QMC_DirectCommand(QMC_HANDLE handle, const char *command, char *reply,
                                             uint32_t reply_size) {
  if (const int32_t rc = Lib_Status()) return rc;
  return CmdText_Direct(handle, command, reply, reply_size);
}
