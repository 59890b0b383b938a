// Program run control and debugging, and the services the controller does
// not offer (fixed results, no exchange).
#include "base/errors.h"
#include "core/req_core.h"
#include "core/run_debug.h"
#include "exports/export_prologue.h"
#include "quelvo.h"

using namespace quelvo;

extern "C" {

// Resume, pause, stop and cancel-online are bare request codes with no argument, run only on an
// open link.
QMC_API int32_t QMC_Resume(QMC_HANDLE handle) { return OnOpenLink(handle, [&](ConnRecord &rec) { return Req_Word(rec, kReqResume); }); }
QMC_API int32_t QMC_Pause(QMC_HANDLE handle) { return OnOpenLink(handle, [&](ConnRecord &rec) { return Req_Word(rec, kReqPause); }); }
QMC_API int32_t QMC_Stop(QMC_HANDLE handle) { return OnOpenLink(handle, [&](ConnRecord &rec) { return Req_Word(rec, kReqStop); }); }
QMC_API int32_t QMC_CancelOnline(QMC_HANDLE handle) { return OnOpenLink(handle, [&](ConnRecord &rec) { return Req_Word(rec, kReqCancelOnline); }); }

QMC_API int32_t QMC_StepRun(QMC_HANDLE handle, uint16_t first, uint8_t second, uint8_t third, int32_t fourth,
                            int32_t fifth) {
  // The five step arguments go to Run_Step unchanged, each in its own width.
  return OnOpenLink(handle, [&](ConnRecord &rec) { return Run_Step(rec, first, second, third, fourth, fifth); });
}

QMC_API int32_t QMC_GetTaskState(QMC_HANDLE handle, int32_t task, uint8_t *state, uint8_t *second, int16_t *line,
                                 int32_t *position, char *file) {
  // TaskStateOut bundles the five out pointers in parameter order; none is checked here before
  // Run_TaskState gets them.
  return OnOpenLink(handle, [&](ConnRecord &rec) { return Run_TaskState(rec, task, TaskStateOut{state, second, line, position, file}); });
}

QMC_API int32_t QMC_GetFileState(QMC_HANDLE handle, int32_t file, char *name) {
  return OnOpenLink(handle, [&](ConnRecord &rec) { return Run_FileState(rec, file, name); });
}

QMC_API int32_t QMC_GetTaskStackState(QMC_HANDLE handle, int32_t task, uint16_t level, uint8_t *depth,
                                      int32_t *line, char *name) {
  return OnOpenLink(handle, [&](ConnRecord &rec) { return Run_StackState(rec, task, level, depth, line, name); });
}

QMC_API int32_t QMC_GetStringType(QMC_HANDLE handle, uint16_t scope, const char *name, int16_t *type,
                                  int32_t *value, int32_t *pair) {
  return OnOpenLink(handle, [&](ConnRecord &rec) { return Run_SymbolType(rec, scope, name, type, value, pair); });
}

QMC_API int32_t QMC_EnumLocal(QMC_HANDLE handle, int32_t first, uint16_t second, uint16_t third, int32_t *value,
                              int32_t *value2, int32_t *value3, char *name) {
  // LocalOut bundles the four out pointers in the same way as TaskStateOut above.
  return OnOpenLink(handle, [&](ConnRecord &rec) { return Run_Local(rec, first, second, third, LocalOut{value, value2, value3, name}); });
}

QMC_API int32_t QMC_EnumChildCard(QMC_HANDLE handle, int32_t index, QMC_ChildCard *card) {
  return OnOpenLink(handle, [&](ConnRecord &rec) {
    // A null card fails with kArgument before the helper is called, so no request is made.
    if (!card) return err::kArgument;
    // Results land in a zeroed local; card is written only on kOk, so after any failure the
    // caller's struct is as it was.
    ChildCardOut got{};
    const int32_t rc = Run_ChildCard(rec, index, &got);
    if (rc == err::kOk) {
      card->id = got.id;
      card->kind = got.kind;
      // Copied field by field, the five bytes one at a time, so ChildCardOut and QMC_ChildCard
      // need not share a layout.
      for (int i = 0; i < 5; ++i) card->bytes[i] = got.bytes[i];
    }
    return rc;
  });
}

QMC_API int32_t QMC_ReadMessage(QMC_HANDLE handle, char *buffer, uint32_t size, uint32_t *length) {
  // buffer, size and length go to Run_ReadMessage as given.
  return OnOpenLink(handle, [&](ConnRecord &rec) { return Run_ReadMessage(rec, buffer, size, length); });
}

// Services the controller does not offer: one routine per group, exported
// under every name of the group. A syntax check that cannot check answers as
// they do, on an open link, and writes no report.
QMC_API int32_t QMC_CheckProgramSyntax(QMC_HANDLE handle, const char *, char *, uint32_t) {
  // Unlike the three below, this one hands the handle to OnOpenLink, so the fixed answer goes
  // through it; the string and size arguments are unnamed and unused.
  return OnOpenLink(handle, [](ConnRecord &) { return err::kControllerNotSupport; });
}
QMC_API int32_t QMC_EnumSub(QMC_HANDLE, const char *, void *) {
  // The handle is unnamed and never reaches Unlinked, so it cannot change the answer; whatever
  // Unlinked returns around the lambda's kControllerNotSupport comes back.
  return Unlinked([] { return err::kControllerNotSupport; });
}
QMC_API int32_t QMC_EnumVar(QMC_HANDLE, const char *, int32_t, int32_t, void *, uint32_t) {
  return Unlinked([] { return err::kControllerNotSupport; });
}
QMC_API int32_t QMC_EnumArray(QMC_HANDLE, const char *, void *, uint32_t, uint32_t *) {
  return Unlinked([] { return err::kControllerNotSupport; });
}
// The same routines under their other names.
QMC_API int32_t QMC_UpQar(QMC_HANDLE h, const char *name, void *out) { return QMC_EnumSub(h, name, out); }
// Like QMC_UpQar, this alias forwards its arguments in order to QMC_EnumSub and so gives the same
// answer.
QMC_API int32_t QMC_UpQarToProject(QMC_HANDLE h, const char *name, void *out) { return QMC_EnumSub(h, name, out); }
QMC_API int32_t QMC_ModifyLocal(QMC_HANDLE h, const char *name, int32_t a, int32_t b, void *data, uint32_t size) {
  // a and b fill the two int32_t slots of QMC_EnumVar in order.
  return QMC_EnumVar(h, name, a, b, data, size);
}
QMC_API int32_t QMC_EnumLabel(QMC_HANDLE h, const char *name, void *out, uint32_t size, uint32_t *length) {
  // Label, parameter and memory uploads all go to QMC_EnumArray, with size and length passed on as
  // given.
  return QMC_EnumArray(h, name, out, size, length);
}
QMC_API int32_t QMC_EnumPara(QMC_HANDLE h, const char *name, void *out, uint32_t size, uint32_t *length) {
  return QMC_EnumArray(h, name, out, size, length);
}
QMC_API int32_t QMC_UpQarToMem(QMC_HANDLE h, const char *name, void *out, uint32_t size, uint32_t *length) {
  return QMC_EnumArray(h, name, out, size, length);
}

}  // extern "C"
