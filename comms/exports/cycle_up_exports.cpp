// The cycle-upload exports.
#include "core/cycle_upload.h"
#include "core/lib_init.h"
#include "quelvo.h"

using namespace quelvo;

extern "C" QMC_API int32_t QMC_CycleUpEnable(QMC_HANDLE handle, int32_t channel, int32_t parameter,
                                             const char *items) {
  if (const int32_t rc = Lib_Status()) return rc;
  return CycleUp_Enable(handle, channel, parameter, items);
}

extern "C" QMC_API int32_t QMC_CycleUpDisable(QMC_HANDLE handle, int32_t channel) {
  if (const int32_t rc = Lib_Status()) return rc;
  return CycleUp_Disable(handle, channel);
}

extern "C" QMC_API int32_t QMC_CycleUpGetRecvTimes(QMC_HANDLE handle, int32_t channel) {
  if (Lib_Status() != 0) return 0;  // a count: nothing is known
  return CycleUp_GetRecvTimes(handle, channel);
}

extern "C" QMC_API int32_t QMC_CycleUpForceOnce(QMC_HANDLE handle, int32_t channel) {
  if (const int32_t rc = Lib_Status()) return rc;
  return CycleUp_ForceOnce(handle, channel);
}

extern "C" QMC_API int32_t QMC_CycleUpReadBuff(QMC_HANDLE handle, int32_t channel, const char *name,
                                               int32_t index, double *value) {
  if (const int32_t rc = Lib_Status()) return rc;
  return CycleUp_ReadBuff(handle, channel, name, index, value);
}

extern "C" QMC_API int32_t QMC_CycleUpReadBuffInt(QMC_HANDLE handle, int32_t channel, const char *name,
                                                  int32_t index, int32_t *value) {
  if (const int32_t rc = Lib_Status()) return rc;
  return CycleUp_ReadBuffInt(handle, channel, name, index, value);
}
