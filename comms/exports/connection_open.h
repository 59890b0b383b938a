// The open sequence shared by the open exports and discovery.
#pragma once
#include <cstdint>

#include "quelvo.h"

namespace quelvo {

// Allocates, opens the transport with `timeout_ms` as the link's reply
// time-out, reads the system capability record, switches cyclic upload off and
// asks for the extended capability record; writes *out only on success.
int32_t Open_Link(int32_t kind, const char *connect, uint32_t timeout_ms, QMC_HANDLE *out);

}  // namespace quelvo
