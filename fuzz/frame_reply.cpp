// The viewer's reader of the controller's "?*FRAME" reply, handed the bytes
// as a buffer of exactly their size (no terminator).
#include <cstdlib>
#include <vector>

#include "frame_reply.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  using namespace orvanta::live;
  const std::vector<char> reply(data, data + size);
  for (const FrameConnection &c : ScanFrameReply(reply.data(), reply.size())) {
    if (c.axes < 0) abort();
    if (!c.baseText.empty() && c.baseText.rfind(" - BASE(", 0) != 0) abort();
  }
  return 0;
}
