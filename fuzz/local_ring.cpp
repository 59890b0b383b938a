// What a local controller device puts in shared memory: its open reply, and
// ring indices and data it may have corrupted. Reads stay inside the ring
// and refuse indices beyond it; the free space never wraps.
//
// Script: the 32-byte open reply, its returned length byte, a mapping size
// word; then the ring's two index words and its data.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz_input.h"
#include "link/local_transport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  using namespace quelvo;
  fuzz::FuzzInput in(data, size);
  const fuzz::Bytes reply = in.Take(kLocalOpenReply);
  const uint32_t returned = in.Byte() % (kLocalOpenReply + 8);
  const uint64_t mapped = uint64_t{in.Long()};
  std::vector<uint8_t> exact(reply.begin(), reply.end());
  exact.resize(returned < exact.size() ? exact.size() : returned);
  LocalOpenReply open;
  if (Local_ParseOpenReply(exact.data(), static_cast<uint32_t>(exact.size() < returned ? exact.size() : returned),
                           mapped, &open) == 0) {
    if (open.device_index < 0 || uint64_t{open.ring_offset} + open.area_size > mapped ||
        open.area_size / 2 < kLocalRingSize || open.shared_base > mapped)
      abort();
  }
  std::vector<uint8_t> ring(kLocalRingSize);
  const fuzz::Bytes body = in.Take(kLocalRingSize);
  if (!body.empty()) std::memcpy(ring.data(), body.data(), body.size());
  std::vector<uint8_t> out(kLocalRingData);
  uint32_t taken = 0, next = 0;
  if (Local_RingTake(ring.data(), out.data(), &taken, &next) == 0 &&
      (taken >= kLocalRingData || next >= kLocalRingData))
    abort();
  uint32_t write, read;
  std::memcpy(&write, ring.data(), 4);
  std::memcpy(&read, ring.data() + 4, 4);
  if (write < kLocalRingData && read < kLocalRingData && Local_RingFree(write, read) > kLocalRingData - 2) abort();
  return 0;
}
