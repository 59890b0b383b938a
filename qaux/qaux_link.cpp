#include "qaux_link.h"

namespace qaux {
namespace {

// SEAM: QMC_Close is not in the library yet. Until it is, closing reports
// "not supported"; the wiring is the line in its comment.
constexpr int32_t kNotYetWired = 20021;

}  // namespace

int32_t LinkExecute(QMC_HANDLE handle, const char *command, uint32_t timeout_ms, char *reply, uint32_t size) {
  return QMC_Execute(handle, command, timeout_ms, reply, size);
}

int32_t LinkDirectCommand(QMC_HANDLE handle, const char *command, char *reply, uint32_t size) {
  return QMC_DirectCommand(handle, command, reply, size);
}

int32_t LinkClose(QMC_HANDLE) {
  return kNotYetWired;  // QMC_Close(handle)
}

}  // namespace qaux
