// Chunks a card hands back for replies and pushed data, checked as the card
// transport checks them and fed, as it feeds them, into the primary
// assembler (replies) and a second one (pushes).
//
// Script: packet size word, then steps: a byte choosing the stream, a
// length byte, that many chunk bytes.
#include <cstdlib>
#include <memory>
#include <vector>

#include "fuzz_input.h"
#include "link/conn_hooks.h"
#include "link/pci_transport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  using namespace quelvo;
  fuzz::FuzzInput in(data, size);
  auto rec = std::make_unique<ConnRecord>();
  ModbusEngine &e = rec->engine;
  std::vector<uint8_t> send(kMbBufferSize), reply(kMbBufferSize), receive(kMbBufferSize + kMbRxSlack),
      pushed(kMbBufferSize + kMbRxSlack);
  Mb_Init(&e, &kMbRtu, kMbBufferSize, send.data(), reply.data(), receive.data());
  e.owner = rec.get();
  e.hooks = Conn_StreamHooks(nullptr, nullptr);
  RxAssembler push_rx;
  Mb_InitAssembler(&e, &push_rx, pushed.data());
  const uint32_t packet = kPciMinPacket + in.Word() % (kPciMaxPacket - kPciMinPacket + 1);
  while (!in.empty()) {
    const bool push = in.Byte() & 1;
    const fuzz::Bytes chunk = in.Take(in.Byte());
    PciChunk c;
    if (!Pci_ParseChunk(chunk.data(), static_cast<uint32_t>(chunk.size()), packet, &c)) continue;
    if (c.payload < chunk.data() || c.payload + c.length > chunk.data() + chunk.size()) abort();
    if (push) {
      Mb_FeedStream(&e, &push_rx, c.payload, c.length);
    } else {
      Mb_FeedBytes(&e, c.payload, c.length);
    }
    if (push_rx.position > e.buffer_size || e.rx.position > e.buffer_size) abort();
  }
  return 0;
}
