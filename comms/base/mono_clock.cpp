/*
 * Keeps the monotonic and wall-clock sources in atomic function pointers that tests may swap.
 * Turns deadlines, kept as NowNs counts, into kernel time-outs and condition-variable moments.
 * With the system source, NowNs reads the steady clock in nanoseconds. A swapped source's
 * milliseconds are multiplied by a million, so every deadline follows the swapped time.
 */
#include "base/mono_clock.h"

#include <algorithm>
#include <atomic>
#include <climits>

namespace quelvo {
namespace {

uint64_t SystemMs() {
  using namespace std::chrono;
  return static_cast<uint64_t>(duration_cast<milliseconds>(WaitClock::now().time_since_epoch()).count());
}

std::atomic<MonoClockFn> g_clock{&SystemMs};

int64_t SystemUtcSeconds() {
  using namespace std::chrono;
  return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

std::atomic<WallClockFn> g_wall_clock{&SystemUtcSeconds};

// The system clock is the source: a moment's NowNs count is then its count
// on the wait objects' clock too.
bool SystemSource() { return g_clock.load(std::memory_order_acquire) == &SystemMs; }

int PollMsFor(std::chrono::nanoseconds left) {
  if (left <= std::chrono::nanoseconds::zero()) return 0;
  // Rounded up so that the wait never ends early: 1.2 ms left gives 2, and 0.3 ms gives 1 rather
  // than 0.
  const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
  return ms > INT_MAX ? INT_MAX : static_cast<int>(ms);
}

timespec TimespecFor(std::chrono::nanoseconds left) {
  // A negative remainder is clamped to zero; 1500000000 ns becomes 1 s and 500000000 ns.
  const int64_t ns = std::max<int64_t>(left.count(), 0);
  return {static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
}

}  // namespace

uint64_t NowMs() { return g_clock.load(std::memory_order_acquire)(); }

void SetMonoClock(MonoClockFn fn) {
  g_clock.store(fn ? fn : &SystemMs, std::memory_order_release);
}

uint64_t NowNs() {
  const MonoClockFn fn = g_clock.load(std::memory_order_acquire);
  if (fn != &SystemMs) return fn() * 1000000u;
  using namespace std::chrono;
  return static_cast<uint64_t>(duration_cast<nanoseconds>(WaitClock::now().time_since_epoch()).count());
}

// A negative span counts as zero, so a new deadline is never earlier than now.
MonoDeadline::MonoDeadline(std::chrono::nanoseconds after)
    : at_ns_(NowNs() + static_cast<uint64_t>(std::max<int64_t>(after.count(), 0))) {}

std::chrono::nanoseconds MonoDeadline::Left() const {
  const uint64_t now = NowNs();
  return std::chrono::nanoseconds(now >= at_ns_ ? 0 : static_cast<int64_t>(at_ns_ - now));
}

MonoDeadline MonoDeadline::Within(std::chrono::nanoseconds after) const {
  const MonoDeadline sooner(after);
  return sooner.at_ns_ < at_ns_ ? sooner : *this;
}

int MonoDeadline::PollMs() const { return PollMsFor(Left()); }

timespec MonoDeadline::LeftTimespec() const { return TimespecFor(Left()); }

WaitClock::time_point MonoDeadline::WaitTime() const {
  // The stored count can be used directly only when NowNs and the steady clock share an epoch. A
  // swapped source instead maps what is left onto the steady clock from now.
  if (SystemSource())
    return WaitClock::time_point(std::chrono::duration_cast<WaitClock::duration>(std::chrono::nanoseconds(at_ns_)));
  return WaitClock::now() + Left();
}

int PollMsUntil(WaitClock::time_point deadline) { return PollMsFor(deadline - WaitClock::now()); }

timespec TimespecUntil(WaitClock::time_point deadline) { return TimespecFor(deadline - WaitClock::now()); }

int64_t NowUtcSeconds() { return g_wall_clock.load(std::memory_order_acquire)(); }

void SetWallClock(WallClockFn fn) {
  g_wall_clock.store(fn ? fn : &SystemUtcSeconds, std::memory_order_release);
}

}  // namespace quelvo
