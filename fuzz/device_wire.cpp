// The framing of device calls between the library and a device in another
// process, on both sides: the device's reading of a request head and its
// input (DeviceServer::Answer over a simulated card and local device), and
// the library's reading of a reply head against what it asked for.
//
// Script: a request head and its input, a reply head and a capacity word.
#include <cstdlib>
#include <memory>
#include <vector>

#include "controller.h"
#include "device_server.h"
#include "device_sim.h"
#include "fuzz_input.h"
#include "link/device_wire.h"

namespace {

// One opening of each device, as a connection of DeviceServer has.
struct Devices {
  qmcsim::Controller controller;
  std::unique_ptr<quelvo::DeviceEndpoint> card =
      std::make_shared<qmcsim::SimCard>(controller, qmcsim::CardFaults{})->Open();
  std::unique_ptr<quelvo::DeviceEndpoint> local = std::make_shared<qmcsim::SimLocal>(controller)->Open();
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  using namespace quelvo;
  static Devices *devices = new Devices;  // lives for the whole run: threads of its own
  fuzz::FuzzInput in(data, size);
  const bool local = in.Byte() & 1;
  const fuzz::Bytes head = in.Take(kDeviceWireHead);
  if (head.size() == kDeviceWireHead) {
    DeviceRequestHead req;
    if (DeviceWire_ParseRequest(head.data(), &req)) {
      const fuzz::Bytes input = in.Take(req.in_len);
      std::vector<uint8_t> out;
      int out_fd = -1;
      DeviceEndpoint &device = local ? *devices->local : *devices->card;
      // An event registration needs a descriptor: none comes with a fuzz input.
      if (req.op != DeviceOp::kMap &&
          qmcsim::DeviceServer::Answer(device, head.data(), input, -1, &out, &out_fd)) {
        DeviceReplyHead reply;
        if (out.size() < kDeviceWireHead || !DeviceWire_ParseReply(out.data(), req.out_cap, &reply) ||
            out.size() != kDeviceWireHead + reply.out_len)
          abort();
      }
      if (out_fd >= 0) abort();
    }
  }
  const fuzz::Bytes reply_head = in.Take(kDeviceWireHead);
  const uint32_t cap = in.Word();
  if (reply_head.size() == kDeviceWireHead) {
    DeviceReplyHead reply;
    if (DeviceWire_ParseReply(reply_head.data(), cap, &reply) && reply.out_len > cap) abort();
  }
  return 0;
}
