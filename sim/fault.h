// Planned misbehaviour of the simulated controller, for tests of the other
// side of the link. A fault applies to the next replies that match it;
// requests without a reply (keep-alive) never use one up.
#pragma once
#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <vector>

namespace qmcsim {

enum class FaultKind {
  kDrop,            // send no reply
  kDelay,           // send the reply after delay_ms (by Session::Tick; later requests are answered meanwhile)
  kWrongSequence,   // reply with sequence + 1
  kWrongCode,       // reply with command code + 1
  kException,       // Modbus exception reply, code `value` (default 4)
  kStatus,          // reply status `value`, no data
  kShortPacket,     // a reply packet of `value` bytes (default 8: less than a header)
  kOversizeLength,  // a reply whose length field says `value` (default 0xFFFF); only the bytes up to the length field are sent
  kGarbage,         // `bytes` (default 00 13 37) written just before the reply
  kBadCrc,          // RTU only: the CRC is wrong (no effect on Modbus TCP, which has none)
  kSplit,           // the reply goes out in pieces of `value` bytes (default 1), delay_ms (default 1) apart
  kCoalesce,        // one write holds a stale copy of the previous reply, a pushed 400 packet, then the reply
  kCloseMidRequest, // the first `value` bytes of the reply (default none), then the connection is closed
  kTruncate,        // only the first `value` bytes of the reply (default all but the last); the connection stays
};

struct Fault {
  FaultKind kind = FaultKind::kDrop;
  int count = 1;        // replies it applies to; negative: until the plan is cleared
  int function = -1;    // only requests of this Modbus function; -1 any
  int code = -1;        // only command packets (function 72) with this code; -1 any
  int delay_ms = 0;
  uint32_t value = 0;
  std::vector<uint8_t> bytes;
};

// Thread-safe list of pending faults, consulted in the order they were added.
class FaultPlan {
 public:
  void Add(const Fault &f);
  void Clear();
  size_t Pending() const;
  // How many replies a fault has been applied to so far.
  uint64_t Applied() const;
  // The first fault that matches this reply, used up by one.
  std::optional<Fault> Take(uint8_t function, int code);

 private:
  mutable std::mutex mu_;
  std::deque<Fault> faults_;
  std::atomic<size_t> count_{0};  // faults_.size(), read without the lock by every reply
  uint64_t applied_ = 0;
};

}  // namespace qmcsim
