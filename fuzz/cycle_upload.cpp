// The cycle-upload layer reading what the controller sends it, over a
// scripted link (scripted_link.h): the enable reply that lays out a channel's
// block, pushed blocks and forced ones, and element reads from them by name
// and index. Script: framing byte, then steps (step byte, its arguments),
// each request's answer taken when it is sent.
#include <cstdlib>
#include <string>

#include "core/cycle_upload.h"
#include "core/req_core.h"
#include "scripted_link.h"

namespace {

using namespace quelvo;

// Mostly the four channels a link has, sometimes a number no byte holds or all.
int32_t Channel(fuzz::FuzzInput &in) {
  const uint8_t b = in.Byte() % 8;
  return b == 7 ? kCycleAll : b == 6 ? 300 : b;
}

std::string Text(fuzz::FuzzInput &in) {
  const fuzz::Bytes b = in.Take(in.Byte());
  return std::string(b.begin(), b.end());
}

void RunStep(const fuzz::ScriptedLink &h, fuzz::FuzzInput &in) {
  switch (in.Byte() % 6) {
    case 0: {
      const int32_t channel = Channel(in);
      const int32_t parameter = static_cast<int32_t>(in.Long());
      CycleUp_Enable(h, channel, parameter, Text(in).c_str());
      break;
    }
    case 1: CycleUp_Disable(h, Channel(in)); break;
    case 2: CycleUp_ForceOnce(h, Channel(in)); break;
    case 3: {
      const int32_t channel = Channel(in);
      const std::string name = Text(in);
      const int32_t index = static_cast<int16_t>(in.Word());
      double real = 0;
      int32_t integer = 0;
      CycleUp_ReadBuff(h, channel, name.c_str(), index, &real);
      CycleUp_ReadBuffInt(h, channel, name.c_str(), index, &integer);
      break;
    }
    case 4: CycleUp_GetRecvTimes(h, Channel(in)); break;
    default: {
      // Any request, so that its answer may be a pushed block instead.
      Req_Word(h, kReqState);
      break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  return fuzz::RunLinkScript(data, size, &RunStep);
}
