// Motion batches, named locks, global variables, float arrays, breakpoints,
// and the two exported case changers.
#include "core/motion_batch.h"
#include "core/req_core.h"
#include "exports/export_prologue.h"
#include "quelvo.h"

using namespace quelvo;

extern "C" {

// All counts and arrays go to Batch_MultiLine as given; result receives what the helper writes,
// and its status comes back through OnOpenLink.
QMC_API int32_t QMC_MultiLineN(QMC_HANDLE handle, int32_t first, int32_t second, int32_t lines, int32_t axes,
                               const int32_t *axis_list, const float *values, int32_t *result) {
  return OnOpenLink(handle, [&](ConnRecord &rec) { return Batch_MultiLine(rec, first, second, lines, axes, axis_list, values, result); });
}

// One helper serves both exports: true asks Batch_Lock to take the named lock, false to release
// it.
QMC_API int32_t QMC_Lock(QMC_HANDLE handle, const char *name) { return OnOpenLink(handle, [&](ConnRecord &rec) { return Batch_Lock(rec, name, true); }); }
QMC_API int32_t QMC_UnLock(QMC_HANDLE handle, const char *name) { return OnOpenLink(handle, [&](ConnRecord &rec) { return Batch_Lock(rec, name, false); }); }

// A null index pointer marks a plain variable; QMC_GlobalArrayGet passes the address of its own
// index, so the same helper reads one array element.
QMC_API int32_t QMC_GlobalVarGet(QMC_HANDLE handle, const char *name, float *value) {
  return OnOpenLink(handle, [&](ConnRecord &rec) { return Batch_GlobalGet(rec, name, nullptr, value); });
}

QMC_API int32_t QMC_GlobalArrayGet(QMC_HANDLE handle, const char *name, int32_t index, float *value) {
  return OnOpenLink(handle, [&](ConnRecord &rec) { return Batch_GlobalGet(rec, name, &index, value); });
}

QMC_API int32_t QMC_ArrayWritef(QMC_HANDLE handle, const char *name, int32_t first, int32_t count,
                                const float *values) {
  // first and count are forwarded unchecked; writing and reading float arrays differ only in the
  // helper and in values being const here.
  return OnOpenLink(handle, [&](ConnRecord &rec) { return Batch_ArrayWrite(rec, name, first, count, values); });
}

QMC_API int32_t QMC_ArrayReadf(QMC_HANDLE handle, const char *name, int32_t first, int32_t count, float *values) {
  return OnOpenLink(handle, [&](ConnRecord &rec) { return Batch_ArrayRead(rec, name, first, count, values); });
}

QMC_API int32_t QMC_BreakAdd(QMC_HANDLE handle, const char *file, int32_t number, uint8_t value) {
  return OnOpenLink(handle, [&](ConnRecord &rec) { return Batch_BreakAdd(rec, file, number, value); });
}

QMC_API int32_t QMC_BreakDel(QMC_HANDLE handle, const char *file, int32_t number) {
  return OnOpenLink(handle, [&](ConnRecord &rec) { return Batch_BreakDel(rec, file, number); });
}

// Clearing every breakpoint needs no file or number: a bare request code.
QMC_API int32_t QMC_BreakClear(QMC_HANDLE handle) { return OnOpenLink(handle, [&](ConnRecord &rec) { return Req_Word(rec, kReqBreakClear); }); }

// ASCII only: the library sets no locale, and a caller's locale must not
// change what a name or command text becomes.
QMC_API char *strupr(char *text) {
  // A null text comes back as null. Only 'a' to 'z' move, by the fixed gap between the cases, so
  // "qm1é" becomes "QM1é": digits and bytes above 127 stay.
  if (text)
    for (char *p = text; *p; ++p)
      if (*p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - 'a' + 'A');
  return text;
}

QMC_API char *strlwr(char *text) {
  // The mirror of strupr: only 'A' to 'Z' change, so "Ab9" becomes "ab9".
  if (text)
    for (char *p = text; *p; ++p)
      if (*p >= 'A' && *p <= 'Z') *p = static_cast<char>(*p - 'A' + 'a');
  return text;
}

}  // extern "C"
