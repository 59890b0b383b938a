#include "quelvo.h"

#include "core/errcodes.h"

extern "C" QMC_API const char *QMC_GetErrcodeDescription(int32_t code) {
  return quelvo::Err_Description(code);
}
