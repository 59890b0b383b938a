#include "base/mono_clock.h"

#include <atomic>
#include <chrono>
#include <climits>

namespace quelvo {
namespace {

uint64_t SystemMs() {
  using namespace std::chrono;
  return static_cast<uint64_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

std::atomic<MonoClockFn> g_clock{&SystemMs};

int64_t SystemUtcSeconds() {
  using namespace std::chrono;
  return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

std::atomic<WallClockFn> g_wall_clock{&SystemUtcSeconds};

}  // namespace

uint64_t NowMs() { return g_clock.load(std::memory_order_acquire)(); }

void SetMonoClock(MonoClockFn fn) {
  g_clock.store(fn ? fn : &SystemMs, std::memory_order_release);
}

uint64_t NowNs() {
  const MonoClockFn fn = g_clock.load(std::memory_order_acquire);
  if (fn != &SystemMs) return fn() * 1000000u;
  using namespace std::chrono;
  return static_cast<uint64_t>(duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count());
}

std::chrono::nanoseconds MonoDeadline::Left() const {
  const uint64_t now = NowNs();
  return std::chrono::nanoseconds(now >= at_ns_ ? 0 : static_cast<int64_t>(at_ns_ - now));
}

int64_t NowUtcSeconds() { return g_wall_clock.load(std::memory_order_acquire)(); }

void SetWallClock(WallClockFn fn) {
  g_wall_clock.store(fn ? fn : &SystemUtcSeconds, std::memory_order_release);
}

int PollMsUntil(std::chrono::steady_clock::time_point deadline) {
  const auto left = deadline - std::chrono::steady_clock::now();
  if (left <= std::chrono::steady_clock::duration::zero()) return 0;
  const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
  return ms > INT_MAX ? INT_MAX : static_cast<int>(ms);
}

}  // namespace quelvo
