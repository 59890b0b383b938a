/*
 * Forwards each qaux link call to the quelvo function of the same role, passing every argument and
 * the returned status through unchanged.
 */
#include "qaux_link.h"

namespace qaux {

int32_t LinkExecute(QMC_HANDLE handle, const char *command, uint32_t timeout_ms, char *reply, uint32_t size) {
  return QMC_Execute(handle, command, timeout_ms, reply, size);
}

int32_t LinkDirectCommand(QMC_HANDLE handle, const char *command, char *reply, uint32_t size) {
  return QMC_DirectCommand(handle, command, reply, size);
}

int32_t LinkClose(QMC_HANDLE handle) { return QMC_Close(handle); }

}  // namespace qaux
