// Service operations on the controller.
#include "core/maintenance.h"
#include "core/req_core.h"
#include "exports/export_prologue.h"
#include "quelvo.h"

using namespace quelvo;

extern "C" {

// Req_WordArg sends a request code with the caller's argument; the exports here that take no
// argument use Req_Word with the code alone.
QMC_API int32_t QMC_LowFormatNand(QMC_HANDLE handle, int32_t argument) {
  return OnOpenLink(handle, [&](ConnRecord &rec) { return Req_WordArg(rec, kReqLowFormat, argument); });
}
// Each export here runs only on an open link and returns its helper's result unchanged; the MAC
// text pointers are passed straight through.
QMC_API int32_t QMC_ResetController(QMC_HANDLE handle) { return OnOpenLink(handle, [&](ConnRecord &rec) { return Req_Word(rec, kReqReset); }); }
QMC_API int32_t QMC_SetMac(QMC_HANDLE handle, const char *mac) { return OnOpenLink(handle, [&](ConnRecord &rec) { return Maint_SetMac(rec, mac); }); }
QMC_API int32_t QMC_GetMac(QMC_HANDLE handle, char *mac) { return OnOpenLink(handle, [&](ConnRecord &rec) { return Maint_GetMac(rec, mac); }); }
QMC_API int32_t QMC_ClearLog(QMC_HANDLE handle) { return OnOpenLink(handle, [&](ConnRecord &rec) { return Req_Word(rec, kReqClearLog); }); }
QMC_API int32_t QMC_ReturnDefault(QMC_HANDLE handle, int32_t argument) {
  return OnOpenLink(handle, [&](ConnRecord &rec) { return Req_WordArg(rec, kReqDefaults, argument); });
}
// The same request as QMC_ReturnDefault, with the argument fixed to kRomQarDefaults.
QMC_API int32_t QMC_RomQarDefault(QMC_HANDLE handle) { return OnOpenLink(handle, [&](ConnRecord &rec) { return Req_WordArg(rec, kReqDefaults, kRomQarDefaults); }); }

}  // extern "C"
