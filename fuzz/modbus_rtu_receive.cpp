// The RTU receive machine under any chunking (see receive_harness.h).
#include "receive_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  return fuzz::RunReceive(&quelvo::kMbRtu, data, size);
}
