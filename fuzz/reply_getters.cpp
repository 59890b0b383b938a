// The request core's getters reading controller replies: a link of either
// framing whose transport answers every request from the script, with a
// reply packet built around the script's status and data (the request's code
// and sequence echoed, or the script's own), or raw wire bytes, or nothing;
// handed in pieces of any size.
//
// Script: framing byte, then steps (getter byte, code word, its arguments),
// each request's answer taken when it is sent.
#include <cstdlib>
#include <vector>

#include "core/req_core.h"
#include "fuzz_input.h"
#include "link/conn_hooks.h"
#include "link/conn_table.h"
#include "link/crc16.h"
#include "link/link_errors.h"

namespace {

using fuzz::Bytes;
using namespace quelvo;

fuzz::FuzzInput *g_script = nullptr;

Bytes ReplyWire(const ModbusEngine &e, const uint8_t *frame, uint32_t len) {
  fuzz::FuzzInput &in = *g_script;
  const uint8_t shape = in.Byte();
  if ((shape & 3) == 2) return in.Take(in.Word() & 0x0FFF);
  if ((shape & 3) == 3) return {};
  const bool tcp = e.mode == MB_MODE_TCP;
  const uint8_t *request = frame + (tcp ? 6 : 0);  // unit, function, packet
  if (len < (tcp ? 14u : 10u)) return {};
  Bytes pdu = {e.unit, static_cast<uint8_t>(shape & 8 ? MB_FC_PUSHED : MB_FC_COMMAND), 0, 0};
  if (shape & 1) {
    for (int i = 0; i < 4; ++i) pdu.push_back(in.Byte());
  } else {
    pdu.insert(pdu.end(), request + 4, request + 8);  // code and sequence
  }
  const uint32_t status = in.Long();
  for (int i = 0; i < 4; ++i) pdu.push_back(static_cast<uint8_t>(status >> (8 * i)));
  Bytes body = in.Take(in.Word() % 2100);
  pdu.insert(pdu.end(), body.begin(), body.end());
  const uint16_t length = shape & 4 ? in.Word() : static_cast<uint16_t>(pdu.size() - 2);
  pdu[2] = static_cast<uint8_t>(length);
  pdu[3] = static_cast<uint8_t>(length >> 8);
  Bytes wire;
  if (tcp) {
    const size_t n = pdu.size();
    wire = {0, 0, 0, 0, static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n)};
    wire.insert(wire.end(), pdu.begin(), pdu.end());
  } else {
    wire = pdu;
    const uint16_t crc = Crc16Modbus(pdu.data(), pdu.size()) ^ (shape & 16 ? 1 : 0);
    wire.push_back(static_cast<uint8_t>(crc));
    wire.push_back(static_cast<uint8_t>(crc >> 8));
  }
  return wire;
}

int32_t Answer(ModbusEngine &e, const uint8_t *frame, uint32_t len) {
  OwnerOf(e).reply_event.Reset();
  const Bytes wire = ReplyWire(e, frame, len);
  g_script->Chunked(wire, [&](const uint8_t *p, size_t n) { Mb_FeedBytes(&e, p, static_cast<uint32_t>(n)); });
  return 0;
}

int32_t NoWait(ModbusEngine &, uint32_t) { return 0; }

int32_t Open(ConnRecord &) { return 0; }

LinkTransport MakeTransport() {
  LinkTransport t;
  t.open = &Open;
  t.hooks = Conn_StreamHooks(&Answer, &NoWait);
  return t;
}

const LinkTransport kScripted = MakeTransport();

void RunGetter(ConnHandle h, fuzz::FuzzInput &in) {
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
      if (Req_GetData(h, code, dest.data(), size, &n) == kOk && n > dest.size()) abort();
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
    case 7: { uint8_t ext[REQ_EXT_SPEC_SIZE]; Req_QueryExtSpec(h, ext); break; }
    case 8: {
      const uint32_t size = in.Word() % 4096;
      std::vector<char> text(size);
      uint32_t n = 0;
      uint8_t end = 0;
      if (Req_ReadExecuteReply(h, text.data(), size, &n, &end) == kOk && n > size) abort();
      break;
    }
    case 9: Req_WaitExecuteDone(h, 0); break;
    default: Req_Word(h, code); break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static const bool ready = [] {
    Conn_InitTable();
    Conn_SetTransport(CONN_COM, &kScripted);
    Conn_SetTransport(CONN_ETH, &kScripted);
    return true;
  }();
  (void)ready;
  fuzz::FuzzInput in(data, size);
  g_script = &in;
  g_MbSequence.store(0);
  ConnRecord *rec = Conn_Alloc();
  if (!rec) abort();
  const int32_t kind = in.Byte() & 1 ? CONN_ETH : CONN_COM;
  if (Conn_Open(kind, "fuzz", rec, 1) != kOk) abort();
  rec->autoclose_count.store(0);  // time-outs must not end the script's link
  // The engine on buffers of their own, not the record's: ASan sees a write past one.
  std::vector<uint8_t> send(MB_BUFFER_SIZE), reply(MB_BUFFER_SIZE), receive(MB_BUFFER_SIZE + MB_RX_SLACK);
  {
    ModbusEngine &e = rec->engine;
    const MbHooks hooks = e.hooks;
    void *owner = e.owner;
    const uint8_t kind_byte = e.kind;
    Mb_Init(&e, e.mode, MB_BUFFER_SIZE, send.data(), reply.data(), receive.data());
    e.hooks = hooks;
    e.owner = owner;
    e.kind = kind_byte;
  }
  const ConnHandle h = Conn_HandleOf(rec);
  for (int steps = 0; steps < 32 && !in.empty(); ++steps) RunGetter(h, in);
  Conn_Close(rec);
  Conn_Free(rec);
  g_script = nullptr;
  return 0;
}
