// Monotonic clock shared by every timing rule and every deadline of the
// library (reclaim after 20 minutes, 2 s receive idle, keep-alive pacing,
// the packaging layer's time stamps, the time-outs of requests, command
// text, connects, writes and device calls). 64-bit so that no difference
// ever wraps; tests swap the source to step through long idle periods
// without waiting. A swapped source moves every deadline made on it: a
// kernel wait for one lasts what is left of it on that source.
#pragma once
#include <time.h>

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

// The clock the system's wait objects take their moments on (condition
// variables, and through them Event and DeviceEvent); a MonoDeadline gives
// its moment on it. Nothing else in the library reads it.
using WaitClock = std::chrono::steady_clock;

// A moment on the clock: made some time from now, or at a count of NowNs.
class MonoDeadline {
 public:
  explicit MonoDeadline(uint32_t ms) : MonoDeadline(std::chrono::milliseconds(ms)) {}
  explicit MonoDeadline(std::chrono::nanoseconds after);
  static MonoDeadline At(uint64_t ns) { return MonoDeadline(ns, 0); }

  bool Passed() const { return NowNs() >= at_ns_; }
  // What is left of it, none once it has passed.
  std::chrono::nanoseconds Left() const;
  // The earlier of this moment and `after` from now.
  MonoDeadline Within(std::chrono::nanoseconds after) const;

  // What is left as the time-out of a kernel wait: for poll() in whole
  // milliseconds rounded up, so that the wait never ends before the moment
  // (a truncated 2 ms wait would last about 1), 0 once it has passed,
  // INT_MAX at most; for ppoll() and futexes to the nanosecond.
  int PollMs() const;
  timespec LeftTimespec() const;
  // The same moment for a wait object.
  WaitClock::time_point WaitTime() const;

 private:
  MonoDeadline(uint64_t at_ns, int) : at_ns_(at_ns) {}
  uint64_t at_ns_;
};

// As MonoDeadline's, for a moment a wait object was given.
int PollMsUntil(WaitClock::time_point deadline);
timespec TimespecUntil(WaitClock::time_point deadline);

// A bound on a short busy wait (a spin for a reply about to come): CPU time
// the caller may burn, on the system clock whatever source the rules run on,
// so that a test's stopped clock never makes a spin endless.
class SpinBudget {
 public:
  explicit SpinBudget(std::chrono::nanoseconds budget) : end_(WaitClock::now() + budget) {}
  bool Spent() const { return WaitClock::now() >= end_; }

 private:
  WaitClock::time_point end_;
};

// Wall-clock time in seconds since 1970-01-01 UTC, for the time stamps the
// library writes into files; tests swap the source to pin the stamp.
using WallClockFn = int64_t (*)();
int64_t NowUtcSeconds();
// Replaces the wall-clock source (nullptr restores the system clock).
void SetWallClock(WallClockFn fn);

}  // namespace quelvo
