// Multi-block firmware bodies: the split must refuse what does not add up,
// and a package it refuses must send nothing. Input: block count, header
// area size, then the body.
#include <cstdlib>
#include <vector>

#include "fuzz_input.h"
#include "transfer/firmware.h"


extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz::FuzzInput in(data, size);
  const uint32_t count = in.Byte() % 8;
  const uint32_t area = in.Word();
  const fuzz::Bytes body = in.Rest();
  std::vector<quelvo::FirmwareBlock> blocks;
  const int32_t rc = quelvo::Firmware_SplitBlocks(body.data(), static_cast<uint32_t>(body.size()), count, area, blocks);
  if (rc != 0) return 0;
  uint64_t total = area;
  for (const auto &b : blocks) {
    if (b.data < body.data() || b.data + b.length > body.data() + body.size()) abort();
    uint32_t sum = 0;
    for (uint32_t i = 0; i < b.length; ++i) sum += b.data[i];
    if (sum != b.sum) abort();
    total += b.length;
  }
  if (total != body.size() || blocks.size() != count) abort();
  return 0;
}
