// One writer at a time, for writers that must not wait, when they let go,
// for their stores to reach other caches. A mutex's release is a locked
// instruction, which holds the releasing thread until every store before
// it has taken its cache line from the threads reading it: a thread that
// publishes data many readers watch (a link's reader thread storing
// cycle-upload blocks) would pay that on every release. Here a release
// while nobody waits is a plain store.
//
// Writers that meet (rarely) sleep on the lock word, and the release that
// lets one in wakes it. A release that had not yet seen it waiting (its
// store racing the waiter's mark) wakes nobody: the waiter's sleep is
// bounded, 1 ms at first and twice as long at each look up to 64 ms, so
// the race costs it a look, never the lock, and a long hold only a few.
//
//   WriterLock lock;
//   std::lock_guard<WriterLock> hold(lock);
#pragma once
#include <atomic>
#include <cstdint>

namespace quelvo {

class WriterLock {
 public:
  WriterLock() = default;
  WriterLock(const WriterLock &) = delete;
  WriterLock &operator=(const WriterLock &) = delete;

  void lock();
  void unlock();
  // In a child after fork, alone: free, whichever thread of the parent held it.
  void RenewInForkChild() { state_.store(kFree); }

 private:
  static constexpr uint32_t kFree = 0, kHeld = 1, kWaited = 2;
  std::atomic<uint32_t> state_{kFree};
};

}  // namespace quelvo
