// A link of either framing whose transport answers every request from a
// fuzz script, for harnesses of the layers that read controller replies.
// Each answer is one of: a reply packet built around the script's status and
// data (the request's code and sequence echoed, or the script's own, which
// also makes pushed packets of any kind), raw wire bytes, or nothing (a
// time-out); handed in pieces of any size.
//
// Answer script: shape byte, then for a packet [code, sequence], status long,
// data length word, the data, [length word]; for raw bytes a length word and
// the bytes; then the piece sizes.
#pragma once
#include <cstdlib>
#include <vector>

#include "fuzz_input.h"
#include "link/conn_hooks.h"
#include "link/conn_table.h"
#include "link/crc16.h"

namespace fuzz {

using namespace quelvo;

inline FuzzInput *g_link_script = nullptr;

inline Bytes ReplyWire(const ModbusEngine &e, const uint8_t *frame, uint32_t len) {
  FuzzInput &in = *g_link_script;
  const uint8_t shape = in.Byte();
  if ((shape & 3) == 2) return in.Take(in.Word() & 0x0FFF);
  if ((shape & 3) == 3) return {};
  const bool tcp = e.backend == &kMbTcp;
  const uint8_t *request = frame + (tcp ? 6 : 0);  // unit, function, packet
  if (len < (tcp ? 14u : 10u)) return {};
  Bytes pdu = {e.unit, static_cast<uint8_t>(shape & 8 ? kFcPushed : kFcCommand), 0, 0};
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

inline int32_t Answer(ModbusEngine &e, const uint8_t *frame, uint32_t len) {
  OwnerOf(e).reply_event.Reset();
  const Bytes wire = ReplyWire(e, frame, len);
  g_link_script->Chunked(wire, [&](const uint8_t *p, size_t n) { Mb_FeedBytes(&e, p, static_cast<uint32_t>(n)); });
  return 0;
}

inline int32_t NoWait(ModbusEngine &, uint32_t) { return 0; }

inline int32_t Open(ConnRecord &) { return 0; }

inline LinkTransport MakeTransport(const LinkFraming &framing) {
  LinkTransport t;
  t.open = &Open;
  t.hooks = Conn_StreamHooks(&Answer, &NoWait);
  t.framing = framing;
  return t;
}

inline const LinkTransport kScriptedRtu = MakeTransport(kRtuFraming);
inline const LinkTransport kScriptedTcp = MakeTransport(kTcpFraming);

// One link per input: the script's first byte picks the framing. The
// engine runs on buffers of its own, not the record's, so ASan sees a write
// past one; time-outs do not close the link. Close with CloseScriptedLink.
class ScriptedLink {
 public:
  explicit ScriptedLink(FuzzInput &in) {
    static const bool ready = [] {
      Conn_InitTable();
      Conn_SetTransport(CONN_COM, &kScriptedRtu);
      Conn_SetTransport(CONN_ETH, &kScriptedTcp);
      return true;
    }();
    (void)ready;
    g_link_script = &in;
    g_MbSequence.store(0);
    rec_ = Conn_Alloc();
    if (!rec_) abort();
    const int32_t kind = in.Byte() & 1 ? CONN_ETH : CONN_COM;
    if (Conn_Open(kind, "fuzz", rec_, 1) != 0) abort();
    rec_->autoclose_count.store(0);
    ModbusEngine &e = rec_->engine;
    const MbHooks hooks = e.hooks;
    void *owner = e.owner;
    const uint8_t kind_byte = e.kind;
    Mb_Init(&e, e.backend, kMbBufferSize, send_.data(), reply_.data(), receive_.data());
    e.hooks = hooks;
    e.owner = owner;
    e.kind = kind_byte;
  }
  ~ScriptedLink() {
    Conn_Close(rec_);
    Conn_Free(rec_);
    g_link_script = nullptr;
  }
  ScriptedLink(const ScriptedLink &) = delete;
  ScriptedLink &operator=(const ScriptedLink &) = delete;
  // Stands for the link in calls to the layer under test, whichever of the
  // two it takes: the handle or the record.
  operator ConnHandle() const { return Conn_HandleOf(rec_); }
  operator ConnRecord &() const { return *rec_; }

 private:
  std::vector<uint8_t> send_ = std::vector<uint8_t>(kMbBufferSize);
  std::vector<uint8_t> reply_ = std::vector<uint8_t>(kMbBufferSize);
  std::vector<uint8_t> receive_ = std::vector<uint8_t>(kMbBufferSize + kMbRxSlack);
  ConnRecord *rec_ = nullptr;
};

// One input: a scripted link, then up to 32 steps of the script.
template <typename Step>
int RunLinkScript(const uint8_t *data, size_t size, Step step) {
  FuzzInput in(data, size);
  ScriptedLink link(in);
  for (int steps = 0; steps < 32 && !in.empty(); ++steps) step(link, in);
  return 0;
}

}  // namespace fuzz
