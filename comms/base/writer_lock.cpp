/*
 * Takes the lock with one compare-and-swap from free to held. A contender marks the word waited
 * and sleeps on it, in bounded waits, until its exchange finds it free. A release is a plain store
 * unless the word was marked.
 */
#include "base/writer_lock.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

namespace quelvo {

void WriterLock::lock() {
  uint32_t free = kFree;
  if (state_.compare_exchange_strong(free, kHeld, std::memory_order_acquire, std::memory_order_relaxed)) return;
  // Marked waited, so that the holder's release wakes us; asleep until then.
  long look_ms = 1;
  // Exchanging in waited rather than held keeps the mark when this thread wins, so its own release
  // wakes any other sleeper.
  while (state_.exchange(kWaited, std::memory_order_acquire) != kFree) {
    const timespec bound{look_ms / 1000, (look_ms % 1000) * 1000 * 1000};
    ::syscall(SYS_futex, reinterpret_cast<uint32_t *>(&state_), FUTEX_WAIT_PRIVATE, kWaited, &bound, nullptr, 0);
    if (look_ms < 64) look_ms *= 2;
  }
}

void WriterLock::unlock() {
  if (state_.load(std::memory_order_relaxed) == kHeld) {
    state_.store(kFree, std::memory_order_release);
    return;
  }
  state_.store(kFree, std::memory_order_release);
  ::syscall(SYS_futex, reinterpret_cast<uint32_t *>(&state_), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}

}  // namespace quelvo
