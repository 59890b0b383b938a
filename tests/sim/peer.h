// Test side of the simulator's wire: builds requests and reads replies with
// plain byte arithmetic, so the tests do not reuse the simulator's own framing.
#pragma once
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "bytes.h"
#include "controller.h"
#include "session.h"

namespace simtest {

using testsupport::Bytes;
using testsupport::Le16;

// Modbus TCP frame: MBAP (transaction 0), unit, function, data.
inline Bytes Tcp(uint8_t unit, uint8_t function, const Bytes &data) {
  size_t n = data.size() + 2;
  Bytes b{0, 0, 0, 0, static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n), unit, function};
  testsupport::Append(b, data);
  return b;
}

// A command packet: length, code, sequence, arguments (little-endian).
inline Bytes Packet(uint16_t code, uint16_t seq, const Bytes &args = {}) {
  Bytes p;
  Le16(p, static_cast<uint16_t>(6 + args.size()));
  Le16(p, code);
  Le16(p, seq);
  testsupport::Append(p, args);
  return p;
}

inline Bytes Command(uint16_t code, uint16_t seq, const Bytes &args = {}) { return Tcp(254, 72, Packet(code, seq, args)); }

inline Bytes Text(const std::string &s, bool zero = true) {
  Bytes b(s.begin(), s.end());
  if (zero) b.push_back(0);
  return b;
}

struct Reply {
  uint8_t function = 0;
  uint16_t length = 0, code = 0, seq = 0;
  uint32_t status = 0;
  Bytes data;  // function 72/73: after the 10-byte head; else after the function byte
  std::string text() const { return std::string(data.begin(), data.end()); }
};

// Every complete Modbus TCP frame in `b`.
inline std::vector<Reply> ParseTcp(const Bytes &b) {
  std::vector<Reply> out;
  size_t at = 0;
  while (b.size() - at >= 8) {
    size_t n = static_cast<size_t>((b[at + 4] << 8) | b[at + 5]);
    if (b.size() - at < 6 + n) break;
    Reply r;
    r.function = b[at + 7];
    const uint8_t *p = &b[at + 8];
    size_t len = n - 2;
    if ((r.function == 72 || r.function == 73) && len >= 10) {
      r.length = static_cast<uint16_t>(p[0] | (p[1] << 8));
      r.code = static_cast<uint16_t>(p[2] | (p[3] << 8));
      r.seq = static_cast<uint16_t>(p[4] | (p[5] << 8));
      r.status = static_cast<uint32_t>(p[6] | (p[7] << 8) | (p[8] << 16) | (static_cast<uint32_t>(p[9]) << 24));
      r.data.assign(p + 10, p + len);
    } else {
      r.data.assign(p, p + len);
    }
    out.push_back(r);
    at += 6 + n;
  }
  return out;
}

inline float AsFloat(const uint8_t *p) {
  uint32_t u = static_cast<uint32_t>(p[0] | (p[1] << 8) | (p[2] << 16)) | (static_cast<uint32_t>(p[3]) << 24);
  float f;
  std::memcpy(&f, &u, 4);
  return f;
}

// One session whose output is captured.
struct Peer {
  explicit Peer(qmcsim::Controller &c, qmcsim::Framing f = qmcsim::Framing::kTcp) {
    session = c.OpenSession(
        f,
        [this](const uint8_t *b, size_t n) {
          std::lock_guard<std::mutex> lock(mu);
          writes.emplace_back(b, b + n);
          return true;
        },
        [this] { closed = true; });
  }
  ~Peer() { session->Stop(); }
  // Feeds bytes; returns everything written since the last call.
  Bytes Send(const Bytes &b) {
    session->Feed(b.data(), b.size());
    return Take();
  }
  Bytes Take() {
    std::lock_guard<std::mutex> lock(mu);
    Bytes all;
    for (auto &w : writes) all.insert(all.end(), w.begin(), w.end());
    last_writes = writes.size();
    writes.clear();
    return all;
  }
  // One command, one reply expected.
  Reply Ask(uint16_t code, const Bytes &args = {}, uint16_t seq = 1) {
    auto r = ParseTcp(Send(Command(code, seq, args)));
    return r.size() == 1 ? r[0] : Reply{};
  }
  std::string Direct(const std::string &text) { return Ask(5, Text(text)).text(); }

  std::shared_ptr<qmcsim::Session> session;
  std::mutex mu;
  std::vector<Bytes> writes;
  size_t last_writes = 0;
  bool closed = false;
};

}  // namespace simtest
