// Monotonic millisecond clock shared by every timing rule of the link layer
// (reclaim after 20 minutes, 2 s receive idle, keep-alive pacing).
// 64-bit so that no difference ever wraps; tests swap the source to step
// through long idle periods without waiting.
#pragma once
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

}  // namespace quelvo
