// Multi-block firmware packages: the body's block headers checked whole
// before a byte goes out, then every block sent with its own start request.
#pragma once
#include <cstdint>
#include <vector>

#include "link/conn_record.h"

namespace quelvo {

constexpr uint32_t kFwBlockHead = 16;   // data length, header step, word, byte sum; the name follows
constexpr uint32_t kFwBlockStepMin = kFwBlockHead + 1;

struct FirmwareBlock {
  uint32_t length = 0;
  uint32_t word = 0;
  uint32_t sum = 0;
  const char *name = nullptr;   // inside the body, zero-terminated
  const uint8_t *data = nullptr;
};

// Splits a (clear) body of `count` blocks whose headers fill `header_area`
// bytes: 20018 for no block; 20012 for a header step under 17 or outside
// the header area, or data outside the body; 20013 for a name without its
// zero or over 1023 characters; then 20011 for a wrong byte sum and 20012
// when the blocks and the header area do not add up to the body.
int32_t Firmware_SplitBlocks(const uint8_t *body, uint32_t body_length, uint32_t count, uint32_t header_area,
                             std::vector<FirmwareBlock> &out);

// Checks the whole package, then sends block 0, 1, ... (the last as -1)
// under one hold of the transfer lock; progress runs over the package.
int32_t Xfer_DownFirmware(ConnRecord &rec, uint16_t code, const uint8_t *body, uint32_t body_length,
                          uint32_t count, uint32_t header_area);

}  // namespace quelvo
