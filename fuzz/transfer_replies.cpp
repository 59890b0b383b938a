// The transfer engine and the RAM download reading hostile controller
// replies (start proposals, acknowledgements, resume states, upload pieces,
// directory entries) over a scripted link. Script: framing byte, then steps
// (routine byte, its sizes), each request's answer taken when it is sent.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "scripted_link.h"
#include "transfer/ram_download.h"
#include "transfer/xfer.h"

namespace {

using fuzz::Bytes;
using namespace quelvo;

void RunRoutine(const fuzz::ScriptedLink &h, fuzz::FuzzInput &in) {
  ConnRecord &rec = h;
  const uint8_t which = in.Byte() % 5;
  const uint16_t code = in.Word();
  switch (which) {
    case 0: {
      const Bytes data(in.Word() % 6000 + 1, 0x5A);
      Xfer_DownMem(rec, code, 0, data.data(), static_cast<uint32_t>(data.size()), "F");
      break;
    }
    case 1: {
      const uint32_t size = in.Word() % 5000 + 1;
      std::vector<uint8_t> buffer(size);
      uint32_t n = 0;
      if (Xfer_UpMem(rec, code, buffer.data(), size, "F", &n) == 0 && n > size) abort();
      break;
    }
    case 2: {
      char text[QMC_TEXT_OUT_MAX];
      uint32_t value = 0;
      if (Xfer_Enum(rec, code, in.Word(), text, &value) == 0 && std::strlen(text) >= sizeof text) abort();
      break;
    }
    case 3: {
      const Bytes data(in.Word() % 6000 + 1, 0x33);
      Ram_DownPart(rec, 1, data.data(), static_cast<uint32_t>(data.size()), nullptr);
      break;
    }
    default: {
      const Bytes data(4000, 0x11);
      std::vector<uint32_t> offsets;
      for (uint32_t at = 0; at < 4000; at += in.Byte() % 200 + 1) offsets.push_back(at);
      offsets.push_back(4000);
      Ram_DownPartBin(rec, 1, static_cast<uint32_t>(offsets.size() - 1), offsets.data(), data.data(), nullptr);
      break;
    }
  }
  if (rec.transfer_progress.load() != 0.0f) abort();  // every transfer ends at 0
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  return fuzz::RunLinkScript(data, size, &RunRoutine);
}
