// Monotonic millisecond clock shared by every timing rule of the library
// (reclaim after 20 minutes, 2 s receive idle, keep-alive pacing, the
// packaging layer's time stamps).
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
