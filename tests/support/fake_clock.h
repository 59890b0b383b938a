// Replaces the link layer's millisecond clock for the life of the object.
#pragma once
#include <atomic>
#include <cstdint>

#include "base/mono_clock.h"

namespace quelvo_test {

inline std::atomic<uint64_t> &FakeNow() {
  static std::atomic<uint64_t> now{1000000};
  return now;
}

struct FakeClock {
  explicit FakeClock(uint64_t start = 1000000) {
    FakeNow().store(start);
    quelvo::SetMonoClock([] { return FakeNow().load(); });
  }
  ~FakeClock() { quelvo::SetMonoClock(nullptr); }
  void Advance(uint64_t ms) { FakeNow().fetch_add(ms); }
  uint64_t Now() const { return FakeNow().load(); }
};

}  // namespace quelvo_test
