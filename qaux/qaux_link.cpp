#include "qaux_link.h"

namespace qaux {
namespace {

// SEAM: quelvo's command-text exports (QMC_Execute, QMC_DirectCommand) and
// QMC_Close are not in the library yet. Until they are, these report
// "not supported"; the wiring is the one line in each comment.
constexpr int32_t kNotYetWired = 20021;

}  // namespace

int32_t LinkExecute(QMC_HANDLE, const char *, uint32_t, char *, uint32_t) {
  return kNotYetWired;  // QMC_Execute(handle, command, timeout_ms, reply, size)
}

int32_t LinkDirectCommand(QMC_HANDLE, const char *, char *, uint32_t) {
  return kNotYetWired;  // QMC_DirectCommand(handle, command, reply, size)
}

int32_t LinkClose(QMC_HANDLE) {
  return kNotYetWired;  // QMC_Close(handle)
}

}  // namespace qaux
