#include "base/binary_semaphore.h"

#include "base/mono_clock.h"

namespace quelvo {

void BinarySemaphore::Enqueue(Waiter &w) {
  if (tail_)
    tail_->next = &w;
  else
    head_ = &w;
  tail_ = &w;
  word_.fetch_or(kQueued);  // before the waiter's last look: see Release
}

void BinarySemaphore::Remove(Waiter &w) {
  Waiter *prev = nullptr;
  for (Waiter *p = head_; p; prev = p, p = p->next) {
    if (p != &w) continue;
    (prev ? prev->next : head_) = p->next;
    if (tail_ == p) tail_ = prev;
    break;
  }
  if (head_) return;
  word_.fetch_and(~kQueued);
  woken_ = false;  // nobody is left to clear it
}

bool BinarySemaphore::TakeIfFree() {
  uint32_t w = word_.load(std::memory_order_relaxed);
  while (!(w & kTaken)) {
    if (word_.compare_exchange_weak(w, w | kTaken, std::memory_order_acquire, std::memory_order_relaxed)) return true;
  }
  return false;
}

bool BinarySemaphore::ClaimWake() {
  if (!head_ || woken_ || (word_.load() & kTaken)) return false;
  woken_ = true;
  return true;
}

// Queues w and waits for the semaphore (ms: the longest wait, or none for no
// limit). A fair release grants it to the head of the queue; an unfair one
// only frees it and wakes a waiter, which takes it if nobody was faster.
bool BinarySemaphore::Wait(std::unique_lock<std::mutex> &lock, Waiter &w, const uint32_t *ms) {
  Enqueue(w);
  std::condition_variable &cv = fair_ ? w.cv : cv_;
  const MonoDeadline deadline(ms ? *ms : 0);
  bool timed_out = false;
  for (;;) {
    if (w.granted) return true;
    if (w.refused) break;
    if (!fair_ && TakeIfFree()) {
      Remove(w);
      return true;
    }
    if (timed_out) break;
    if (ms) {
      timed_out = cv.wait_until(lock, deadline.WaitTime()) == std::cv_status::timeout;
    } else {
      cv.wait(lock);
    }
    if (!fair_) woken_ = false;
  }
  Remove(w);
  // A wake meant for us would be lost: pass it on.
  if (!fair_ && ClaimWake()) cv_.notify_one();
  return false;
}

bool BinarySemaphore::AcquireAt(Level refused_at) {
  if (!fair_ && level_.load() < refused_at && TakeIfFree()) return true;
  std::unique_lock<std::mutex> lock(mutex_);
  if (level_.load() >= refused_at) return false;
  if (TakeableNow() && TakeIfFree()) return true;
  Waiter w;
  w.refused_at = refused_at;
  return Wait(lock, w, nullptr);
}

bool BinarySemaphore::Acquire() { return AcquireAt(kAbandoned); }

bool BinarySemaphore::AcquireUnlessShut() { return AcquireAt(kShut); }

void BinarySemaphore::Raise(Level level) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (level_.load() >= level) return;
  level_.store(level);
  for (Waiter *p = head_; p; p = p->next) {
    if (p->refused_at > level) continue;
    p->refused = true;
    p->cv.notify_one();
  }
  if (!fair_) cv_.notify_all();
}

void BinarySemaphore::Reopen() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (level_.load() == kShut) level_.store(kOpen);
}

void BinarySemaphore::Shut() { Raise(kShut); }

void BinarySemaphore::Abandon() { Raise(kAbandoned); }

size_t BinarySemaphore::Waiters() {
  std::lock_guard<std::mutex> lock(mutex_);
  size_t n = 0;
  for (Waiter *p = head_; p; p = p->next) ++n;
  return n;
}

bool BinarySemaphore::TryAcquire() {
  if (!fair_) return TakeIfFree();
  std::lock_guard<std::mutex> lock(mutex_);
  return TakeableNow() && TakeIfFree();
}

bool BinarySemaphore::TryAcquireFor(uint32_t ms) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (level_.load() >= kShut) return false;
  if (TakeableNow() && TakeIfFree()) return true;
  if (ms == 0) return false;
  Waiter w;
  w.refused_at = kShut;
  return Wait(lock, w, &ms);
}

void BinarySemaphore::Release() {
  if (!fair_) {
    // Freed first: if a waiter queued before this, the flag says so and it
    // is woken below; if after, its own look finds the semaphore free.
    if (!(word_.fetch_and(~kTaken) & kQueued)) return;
    bool wake;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      wake = ClaimWake();
    }
    if (wake) cv_.notify_one();
    return;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  Waiter *w = head_;
  if (!w) {
    word_.fetch_and(~kTaken);
    return;
  }
  // Handed over while still taken: nobody can slip in between.
  head_ = w->next;
  if (!head_) {
    tail_ = nullptr;
    word_.fetch_and(~kQueued);
  }
  w->granted = true;
  w->cv.notify_one();
}

}  // namespace quelvo
