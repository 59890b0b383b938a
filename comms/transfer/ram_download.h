// The piecewise download into the controller's RAM file store (request 138):
// a begin packet, parts cut by the caller's data or at its segment
// boundaries, an end packet. Its own chunk size, window and resume rules,
// and a stream value the controller names the download by.
#pragma once
#include <cstdint>

#include "link/conn_record.h"

namespace quelvo {

constexpr uint16_t kXferRamCode = 138;
constexpr uint32_t kXferRamChunkMax = 2016;

// Begin; 20013 for a name over 1024 characters. `out_value` (optional)
// gets the i32 at reply data 4 when the reply holds it.
int32_t Ram_DownBegin(ConnRecord &rec, uint16_t stream, int32_t argument, const char *name, int32_t *out_value);
// Text parts: `data` cut into chunks of the controller's size.
int32_t Ram_DownPart(ConnRecord &rec, uint16_t stream, const void *data, uint32_t length, int32_t *out_value);
// Binary parts: only whole segments per part. `offsets` holds count + 1
// increasing positions into `data`.
int32_t Ram_DownPartBin(ConnRecord &rec, uint16_t stream, uint32_t count, const uint32_t *offsets,
                        const void *data, int32_t *out_value);
int32_t Ram_DownEnd(ConnRecord &rec, uint16_t stream);

}  // namespace quelvo
