// The simulator's own parsing of transfer packets: starts, chunks, the RAM
// download, uploads, enumeration and the store's single requests, in any
// order. Input: steps of (code index, argument length, arguments).
#include <cstdint>

#include "controller.h"
#include "file_store.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static const uint16_t kCodes[] = {114, 130, 131, 132, 133, 134, 135, 136, 137, 138, 139, 140, 141, 169,
                                    198, 199, 200, 202, 208, 209, 210, 211, 222, 226, 421};
  fuzz::FuzzInput in(data, size);
  qmcsim::FileStore store;
  store.Put(209, "A", fuzz::Bytes(3000, 1));
  store.Put(222, "", fuzz::Bytes(10, 2));
  store.SetProposal({false, static_cast<uint16_t>(in.Word()), static_cast<uint16_t>(in.Word()), false});
  qmcsim::TransferDesk desk(store, in.Byte() & 1);
  for (int steps = 0; steps < 64 && !in.empty(); ++steps) {
    qmcsim::CommandRequest req;
    req.code = kCodes[in.Byte() % (sizeof kCodes / sizeof kCodes[0])];
    req.args = in.Take(in.Word() % 1500);
    if (in.Byte() & 1) {
      desk.ResumeState();
    } else if (desk.Serves(req.code)) {
      desk.Handle(req);
    }
  }
  return 0;
}
