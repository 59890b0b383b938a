// The library calls qaux forwards to, kept in one place.
#pragma once
#include <cstdint>

#include "quelvo.h"

namespace qaux {

int32_t LinkExecute(QMC_HANDLE handle, const char *command, uint32_t timeout_ms, char *reply,
                    uint32_t size);
int32_t LinkDirectCommand(QMC_HANDLE handle, const char *command, char *reply, uint32_t size);
int32_t LinkClose(QMC_HANDLE handle);

}  // namespace qaux
