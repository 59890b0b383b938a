// The error-text export. It needs nothing of start-up, and answers after a
// failed start-up too, so a caller can describe that failure.
#include "base/errors.h"
#include "quelvo.h"

extern "C" QMC_API const char *QMC_GetErrcodeDescription(int32_t code) {
  return quelvo::Err_Description(code);
}
