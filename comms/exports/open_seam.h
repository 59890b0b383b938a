// SEAM (command-text exports): the open sequence and the auto-upload switch
// need QMC_DirectCommand and QMC_CycleUpDisable, which come with the
// command-text and cycle-upload exports. Until those land these two send the
// same requests themselves; then they become one-line calls to the exports.
#pragma once
#include <cstdint>

#include "quelvo.h"

namespace quelvo {

// QMC_DirectCommand(h, text, nullptr, 0): request 5, status only.
int32_t Seam_DirectCommand(QMC_HANDLE h, const char *text);
// QMC_CycleUpDisable(h, -1).
int32_t Seam_CycleUpDisableAll(QMC_HANDLE h);

}  // namespace quelvo
