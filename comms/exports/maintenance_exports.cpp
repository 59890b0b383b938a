// Service operations on the controller.
#include "core/maintenance.h"
#include "core/req_core.h"
#include "quelvo.h"

using namespace quelvo;

extern "C" {

QMC_API int32_t QMC_LowFormatNand(QMC_HANDLE handle, int32_t argument) {
  return Req_WordArg(handle, REQ_LOW_FORMAT, argument);
}
QMC_API int32_t QMC_ResetController(QMC_HANDLE handle) { return Req_Word(handle, REQ_RESET); }
QMC_API int32_t QMC_SetMac(QMC_HANDLE handle, const char *mac) { return Maint_SetMac(handle, mac); }
QMC_API int32_t QMC_GetMac(QMC_HANDLE handle, char *mac) { return Maint_GetMac(handle, mac); }
QMC_API int32_t QMC_ClearLog(QMC_HANDLE handle) { return Req_Word(handle, REQ_CLEAR_LOG); }
QMC_API int32_t QMC_ReturnDefault(QMC_HANDLE handle, int32_t argument) {
  return Req_WordArg(handle, REQ_DEFAULTS, argument);
}
QMC_API int32_t QMC_RomQarDefault(QMC_HANDLE handle) { return Req_WordArg(handle, REQ_DEFAULTS, kRomQarDefaults); }

}  // extern "C"
