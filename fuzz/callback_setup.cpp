// The controller's answer to callback set-up (request 160): the id and the
// offset of the mailboxes, which must lie whole inside the shared mapping
// before any pointer is made from them.
//
// Script: shared base, area size, channel count, mapping size, then the
// reply packet's data.
#include <cstdlib>
#include <cstring>

#include "fuzz_input.h"
#include "link/local_transport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  using namespace quelvo;
  fuzz::FuzzInput in(data, size);
  const uint32_t shared_base = in.Long();
  const uint32_t area = in.Long();
  const int32_t count = static_cast<int32_t>(in.Byte() % 12) - 2;
  const uint64_t mapped = in.Long();
  const fuzz::Bytes reply = in.Rest();
  if (reply.size() < 8) return 0;  // a short reply is refused before the offset is read
  int32_t offset;
  std::memcpy(&offset, reply.data() + 4, 4);
  uint64_t base = 0;
  if (Local_MailboxBase(shared_base, area, count, offset, mapped, &base) == 0 &&
      (base % 4 != 0 || base + static_cast<uint64_t>(count) * area > mapped || count < 1 || count > 8))
    abort();
  return 0;
}
