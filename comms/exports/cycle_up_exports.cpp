// The cycle-upload exports.
#include "core/cycle_upload.h"
#include "exports/export_prologue.h"

using namespace quelvo;

extern "C" QMC_API int32_t QMC_CycleUpEnable(QMC_HANDLE handle, int32_t channel, int32_t parameter,
                                             const char *items) {
  // These forward to the CycleUp routines on the pinned record. Open_Link calls CycleUp_Disable
  // with kCycleAll while opening, so every channel starts disabled.
  return OnOpenLink(handle, [&](ConnRecord &rec) { return CycleUp_Enable(rec, channel, parameter, items); });
}

extern "C" QMC_API int32_t QMC_CycleUpDisable(QMC_HANDLE handle, int32_t channel) {
  return OnOpenLink(handle, [&](ConnRecord &rec) { return CycleUp_Disable(rec, channel); });
}

// A count: 0 when nothing is known, 20009 for a bad handle.
extern "C" QMC_API int32_t QMC_CycleUpGetRecvTimes(QMC_HANDLE handle, int32_t channel) {
  // The second fallback is err::kHandle, so a bad handle gives 20009 instead of a count.
  return OnOpenLinkValue(handle, 0, err::kHandle, [&](ConnRecord &rec) { return CycleUp_GetRecvTimes(rec, channel); });
}

extern "C" QMC_API int32_t QMC_CycleUpForceOnce(QMC_HANDLE handle, int32_t channel) {
  return OnOpenLink(handle, [&](ConnRecord &rec) { return CycleUp_ForceOnce(rec, channel); });
}

// Reads check the handle themselves and pin no record (see cycle_upload.h).
extern "C" QMC_API int32_t QMC_CycleUpReadBuff(QMC_HANDLE handle, int32_t channel, const char *name,
                                               int32_t index, double *value) {
  // The raw handle goes to CycleUp_ReadBuff without OnOpenLink. This variant and the int variant
  // differ only in the output type.
  return Unlinked([&] { return CycleUp_ReadBuff(handle, channel, name, index, value); });
}

extern "C" QMC_API int32_t QMC_CycleUpReadBuffInt(QMC_HANDLE handle, int32_t channel, const char *name,
                                                  int32_t index, int32_t *value) {
  return Unlinked([&] { return CycleUp_ReadBuffInt(handle, channel, name, index, value); });
}
