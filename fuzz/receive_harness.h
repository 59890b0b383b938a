// The Modbus receive machine of one framing, driven the way a link drives it:
// bytes arriving in pieces of any size, between requests or as the answer to
// one (register and coil reads and writes, command packets), on the primary
// stream and on a second stream with its own assembler. Pushed packets go
// through the link's own hook into an auto-upload callback that reads them.
//
// Script, one step after another: a step byte, then the step's arguments.
// A reply is a length word, that many wire bytes, then its piece sizes.
#pragma once
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "fuzz_input.h"
#include "link/conn_hooks.h"
#include "link/conn_record.h"
#include "link/modbus_engine.h"

namespace fuzz {

inline FuzzInput *g_script = nullptr;
inline volatile uint32_t g_sink = 0;  // keeps the callback's reads

inline void FeedWire(quelvo::ModbusEngine &e, quelvo::RxAssembler &rx) {
  const Bytes wire = g_script->Take(g_script->Word() & 0x0FFF);
  g_script->Chunked(wire, [&](const uint8_t *p, size_t n) {
    quelvo::Mb_FeedStream(&e, &rx, p, static_cast<uint32_t>(n));
    // A frame under assembly never outgrows the buffer or its own length.
    if (rx.position > e.buffer_size || (rx.expected && rx.position >= rx.expected)) abort();
  });
}

inline int32_t SendAnswered(quelvo::ModbusEngine &e, const uint8_t *, uint32_t) {
  FeedWire(e, e.rx);
  return 0;
}

inline int32_t NoWait(quelvo::ModbusEngine &, uint32_t) { return 0; }

inline void ReadPushedText(QMC_HANDLE, int32_t, int32_t length, uint8_t *text) {
  uint32_t sum = 0;
  for (int32_t i = 0; i <= length; ++i) sum += text[i];  // the text and its zero
  g_sink = sum;
}

inline int RunReceive(const quelvo::MbBackend *format, const uint8_t *data, size_t size) {
  using namespace quelvo;
  FuzzInput in(data, size);
  g_script = &in;
  g_MbSequence.store(0);  // command sequence numbers the script can echo
  auto rec = std::make_unique<ConnRecord>();
  ModbusEngine &e = rec->engine;
  // Buffers of their own, not the record's: ASan sees a write past one.
  std::vector<uint8_t> send(kMbBufferSize), reply(kMbBufferSize), receive(kMbBufferSize + kMbRxSlack);
  Mb_Init(&e, format, kMbBufferSize, send.data(), reply.data(), receive.data());
  e.owner = rec.get();
  e.hooks.send = &SendAnswered;
  e.hooks.wait_reply = &NoWait;
  e.hooks.pushed = &Conn_OnPushed;
  rec->autoup_callback.store(&ReadPushedText);
  std::vector<uint8_t> second_buffer(kMbBufferSize + kMbRxSlack);
  RxAssembler second;
  Mb_InitAssembler(&e, &second, second_buffer.data());

  for (int steps = 0; steps < 64 && !in.empty(); ++steps) {
    switch (in.Byte() % 8) {
      case 0: FeedWire(e, e.rx); break;
      case 1: FeedWire(e, second); break;
      case 2: {
        const uint32_t count = in.Byte() % 125 + 1u;
        const uint16_t start = in.Word();
        std::vector<int16_t> dest(count);
        Mb_ReadWords(&e, start, count, dest.data(), 0);
        break;
      }
      case 3: {
        const uint32_t count = in.Word() % 2000 + 1u;
        const uint16_t start = in.Word();
        std::vector<uint8_t> dest((count + 7) / 8);
        Mb_ReadBits(&e, start, count, dest.data(), 0);
        break;
      }
      case 4: {
        Bytes packet = in.Take(in.Byte());
        packet.resize(std::max<size_t>(packet.size(), 6));
        packet[0] = static_cast<uint8_t>(packet.size());
        packet[1] = 0;
        std::vector<uint8_t> area(2048);  // the request area the callers hand in
        Mb_Command(&e, packet.data(), area.data(), 0);
        break;
      }
      case 5: {
        const uint32_t count = in.Byte() % kMbMaxWriteRegisters + 1u;
        const uint16_t start = in.Word();
        std::vector<int16_t> values(count);
        for (int16_t &v : values) v = static_cast<int16_t>(in.Word());
        Mb_WriteWords(&e, start, count, values.data(), 0);
        break;
      }
      case 6: {
        const uint32_t count = in.Word() % kMbMaxWriteCoils + 1u;
        const uint16_t start = in.Word();
        Bytes bits = in.Take((count + 7) / 8);
        bits.resize((count + 7) / 8);
        Mb_WriteCoilsRequest(&e, start, count, bits.data(), 0);
        break;
      }
      default: Mb_SetUnit(&e, in.Byte()); break;
    }
  }
  g_script = nullptr;
  return 0;
}

}  // namespace fuzz
