// The request core's getters reading controller replies, over a scripted
// link (scripted_link.h). Script: framing byte, then steps (getter byte, code
// word, its arguments), each request's answer taken when it is sent.
#include <cstdlib>
#include <vector>

#include "core/req_core.h"
#include "scripted_link.h"

namespace {

using fuzz::Bytes;
using namespace quelvo;

void RunGetter(const fuzz::ScriptedLink &h, fuzz::FuzzInput &in) {
  const uint8_t which = in.Byte() % 11;
  const uint16_t code = in.Word();
  switch (which) {
    case 0: { uint8_t v; Req_GetByte(h, code, &v); break; }
    case 1: { int16_t v; Req_GetWord(h, code, &v); break; }
    case 2: { int32_t v; Req_GetInt(h, code, &v); break; }
    case 3: { int32_t v; Req_GetRamSpace(h, code, in.Word(), &v); break; }
    case 4: { int32_t v; Req_GetAxisFeature(h, code, in.Byte(), &v); break; }
    case 5: {
      // Bounded, or unbounded into the smallest area the contract allows.
      const uint32_t size = in.Word() % 2100;
      std::vector<uint8_t> dest(size ? size : 2034);
      uint16_t n = 0;
      if (Req_GetData(h, code, dest.data(), size, &n) == 0 && n > dest.size()) abort();
      break;
    }
    case 6: {
      const Bytes blob = in.Take(in.Byte());
      const uint32_t size = in.Word() % 2100;
      std::vector<uint8_t> dest(size);
      int16_t n = 0;
      Req_BlobGetData(h, code, blob.data(), static_cast<uint32_t>(blob.size()), dest.data(), size, &n);
      break;
    }
    case 7: { uint8_t ext[kReqExtSpecSize]; Req_QueryExtSpec(h, ext); break; }
    case 8: {
      const uint32_t size = in.Word() % 4096;
      std::vector<char> text(size);
      uint32_t n = 0;
      uint8_t end = 0;
      if (Req_ReadExecuteReply(h, text.data(), size, &n, &end) == 0 && n > size) abort();
      break;
    }
    case 9: Req_WaitExecuteDone(h, 0); break;
    default: Req_Word(h, code); break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  return fuzz::RunLinkScript(data, size, &RunGetter);
}
