// Monotonic millisecond clock shared by every timing rule of the library
// (reclaim after 20 minutes, 2 s receive idle, keep-alive pacing, the
// packaging layer's time stamps, the time-outs of command text).
// 64-bit so that no difference ever wraps; tests swap the source to step
// through long idle periods without waiting.
#pragma once
#include <chrono>
#include <cstdint>

namespace quelvo {

using MonoClockFn = uint64_t (*)();

// Milliseconds since an arbitrary fixed start.
uint64_t NowMs();

// Replaces the clock source (nullptr restores the system clock).
void SetMonoClock(MonoClockFn fn);

// Nanoseconds on the same clock (a replaced source counts in its whole
// milliseconds). Deadlines that callers give in milliseconds are kept in
// this unit: counted in whole milliseconds, a wait that began late in one
// would end up to a millisecond before its time.
uint64_t NowNs();

// A moment some milliseconds from its making, on that clock.
class MonoDeadline {
 public:
  explicit MonoDeadline(uint32_t ms) : at_ns_(NowNs() + uint64_t{ms} * 1000000u) {}
  bool Passed() const { return NowNs() >= at_ns_; }
  // What is left of it, none once it has passed.
  std::chrono::nanoseconds Left() const;

 private:
  uint64_t at_ns_;
};

// Wall-clock time in seconds since 1970-01-01 UTC, for the time stamps the
// library writes into files; tests swap the source to pin the stamp.
using WallClockFn = int64_t (*)();
int64_t NowUtcSeconds();
// Replaces the wall-clock source (nullptr restores the system clock).
void SetWallClock(WallClockFn fn);

// Milliseconds from now to `deadline` as a poll() time-out: rounded up, so
// a wait never ends before its deadline (a truncated 2 ms wait would last
// about 1); 0 once it has passed, INT_MAX at most.
int PollMsUntil(std::chrono::steady_clock::time_point deadline);

}  // namespace quelvo
