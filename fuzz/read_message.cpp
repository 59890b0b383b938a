// The controller's message text read in flagged pieces (QMC_ReadMessage)
// over a scripted link (scripted_link.h): pieces of any length and flag,
// empty ones, none at all. Script: framing byte, buffer size word, then each
// request's answer. The buffer is exactly its size, so ASan sees an overrun.
#include <cstdlib>
#include <vector>

#include "quelvo.h"
#include "scripted_link.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz::FuzzInput in(data, size);
  fuzz::ScriptedLink link(in);
  const QMC_HANDLE h = link;
  const uint32_t room = in.Word() % 6000;
  std::vector<char> buffer(room ? room : 1);
  uint32_t length = 0;
  const int32_t rc = QMC_ReadMessage(h, buffer.data(), room, &length);
  if ((rc == QMC_ERR_OK || rc == QMC_ERR_BUFFER_TOO_SMALL) && length > room) abort();
  return 0;
}
