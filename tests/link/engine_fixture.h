// A Modbus engine on plain buffers with scripted hooks: the send hook records
// the frame and lets the test answer it at once, as a reader would.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include <cstring>
#include <functional>
#include <vector>

#include "bytes.h"
#include "link/conn_hooks.h"
#include "link/crc16.h"
#include "link/modbus_engine.h"

namespace quelvo_test {

using Bytes = std::vector<uint8_t>;
// A wire format, as the engine's backend for it.
using Format = const quelvo::MbBackend *;
inline const char *Name(Format f) { return f == &quelvo::kMbTcp ? "tcp" : "rtu"; }

inline Bytes Hex(const char *text) {
  Bytes out;
  for (const char *p = text; *p;) {
    while (*p == ' ') ++p;
    if (!*p) break;
    out.push_back(static_cast<uint8_t>(std::strtoul(std::string(p, 2).c_str(), nullptr, 16)));
    p += 2;
  }
  return out;
}

// Wraps unit + function + data as a frame of the given format, built here
// by hand rather than by the backend under test.
inline Bytes Frame(Format mode, const Bytes &pdu) {
  Bytes out;
  if (mode == &quelvo::kMbTcp) {
    const size_t n = pdu.size();
    out = {0, 0, 0, 0, static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n)};
    testsupport::Append(out, pdu);
  } else {
    out = pdu;
    const uint16_t c = quelvo::Crc16Modbus(pdu.data(), pdu.size());
    out.push_back(static_cast<uint8_t>(c));
    out.push_back(static_cast<uint8_t>(c >> 8));
  }
  return out;
}

// unit, function, then a little-endian packet: length, code, sequence, value, data.
inline Bytes PacketPdu(uint8_t unit, uint8_t function, uint16_t code, uint16_t seq, int32_t value,
                       const Bytes &data = {}, int length_override = -1) {
  const uint16_t len = static_cast<uint16_t>(length_override >= 0 ? length_override : 10 + data.size());
  Bytes b = {unit, function, static_cast<uint8_t>(len), static_cast<uint8_t>(len >> 8),
             static_cast<uint8_t>(code), static_cast<uint8_t>(code >> 8),
             static_cast<uint8_t>(seq), static_cast<uint8_t>(seq >> 8)};
  const uint32_t v = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

struct TestLink {
  quelvo::ModbusEngine e;
  uint8_t send[quelvo::kMbBufferSize] = {};
  uint8_t reply[quelvo::kMbBufferSize] = {};
  uint8_t receive[quelvo::kMbBufferSize + quelvo::kMbRxSlack] = {};
  std::vector<Bytes> sent;
  std::vector<Bytes> pushes;
  std::function<void(TestLink &, const Bytes &)> on_send;
  std::atomic<int> signals{0};

  explicit TestLink(Format mode) {
    quelvo::Mb_Init(&e, mode, quelvo::kMbBufferSize, send, reply, receive);
    e.owner = this;
    e.hooks.send = [](quelvo::ModbusEngine &en, const uint8_t *f, uint32_t n) -> int32_t {
      TestLink &t = *static_cast<TestLink *>(en.owner);
      t.sent.emplace_back(f, f + n);
      if (t.on_send) t.on_send(t, t.sent.back());
      return 0;
    };
    e.hooks.wait_reply = [](quelvo::ModbusEngine &, uint32_t) -> int32_t { return 0; };
    e.hooks.reply_signalled = [](quelvo::ModbusEngine &en) {
      ++static_cast<TestLink *>(en.owner)->signals;
    };
    e.hooks.rx_start = &quelvo::Conn_StampRx;
    e.hooks.rx_idle = &quelvo::Conn_IsRxIdle;
    e.hooks.pushed = [](quelvo::ModbusEngine &en, uint8_t *p, uint32_t n) {
      p[n] = 0;  // the pushed-packet hook of the link writes a zero after the data
      static_cast<TestLink *>(en.owner)->pushes.emplace_back(p, p + n);
    };
  }
  Format mode() const { return e.backend; }
  void Feed(const Bytes &b) { quelvo::Mb_FeedBytes(&e, b.data(), static_cast<uint32_t>(b.size())); }
  // Sequence number of the last command sent.
  uint16_t LastSequence() const {
    const Bytes &f = sent.back();
    const size_t u = mode() == &quelvo::kMbTcp ? 6 : 0;
    return static_cast<uint16_t>(f[u + 6] | (f[u + 7] << 8));
  }
};

}  // namespace quelvo_test
