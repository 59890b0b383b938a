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

}  // namespace quelvo
