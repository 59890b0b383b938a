// The controller's log, uploaded whole (it has no name).
#include "export_prologue.h"
#include "transfer/xfer.h"

using namespace quelvo;

namespace {
// Passed to both upload helpers as the request kind, so the file and memory exports ask for the
// same data.
constexpr uint16_t kLogUp = 222;
}

extern "C" {

QMC_API int32_t QMC_UpLog(QMC_HANDLE handle, const char *pc_path) {
  // Null goes where a file name would, since the log is uploaded unnamed.
  return OnOpenLink(handle, [&](ConnRecord &rec) { return Xfer_UpFile(rec, kLogUp, pc_path, nullptr); });
}

QMC_API int32_t QMC_UpLogToMem(QMC_HANDLE handle, void *buffer, uint32_t size, uint32_t *out_length) {
  return OnOpenLink(handle,
                    [&](ConnRecord &rec) { return Xfer_UpMem(rec, kLogUp, buffer, size, nullptr, out_length); });
}

}  // extern "C"
