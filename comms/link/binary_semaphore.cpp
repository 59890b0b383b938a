#include "link/binary_semaphore.h"

#include <chrono>

namespace quelvo {

void BinarySemaphore::Enqueue(Waiter &w) {
  if (tail_)
    tail_->next = &w;
  else
    head_ = &w;
  tail_ = &w;
}

void BinarySemaphore::Remove(Waiter &w) {
  Waiter *prev = nullptr;
  for (Waiter *p = head_; p; prev = p, p = p->next) {
    if (p != &w) continue;
    (prev ? prev->next : head_) = p->next;
    if (tail_ == p) tail_ = prev;
    return;
  }
}

// Queues w and waits for the semaphore (ms: the longest wait, or none for no
// limit). A fair release grants it to the head of the queue; an unfair one
// only frees it and wakes the head, which takes it if nobody was faster.
bool BinarySemaphore::Wait(std::unique_lock<std::mutex> &lock, Waiter &w, const uint32_t *ms) {
  Enqueue(w);
  auto refused = [&] { return !w.granted && w.refused; };
  auto ready = [&] { return w.granted || (!fair_ && available_ && head_ == &w) || refused(); };
  bool in_time = true;
  if (ms) {
    in_time = w.cv.wait_for(lock, std::chrono::milliseconds(*ms), ready);
  } else {
    w.cv.wait(lock, ready);
  }
  if (!in_time || refused()) {
    Remove(w);
    // A wake meant for us would be lost: pass it on.
    if (!fair_ && available_ && head_) head_->cv.notify_one();
    return false;
  }
  if (!w.granted) {  // unfair: took a free semaphore
    Remove(w);
    available_ = false;
  }
  return true;
}

bool BinarySemaphore::AcquireAt(Level refused_at) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (level_ >= refused_at) return false;
  if (TakeableNow()) {
    available_ = false;
    return true;
  }
  Waiter w;
  w.refused_at = refused_at;
  return Wait(lock, w, nullptr);
}

bool BinarySemaphore::Acquire() { return AcquireAt(kAbandoned); }

bool BinarySemaphore::AcquireUnlessShut() { return AcquireAt(kShut); }

void BinarySemaphore::Raise(Level level) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (level_ >= level) return;
  level_ = level;
  for (Waiter *p = head_; p; p = p->next) {
    if (p->refused_at > level) continue;
    p->refused = true;
    p->cv.notify_one();
  }
}

void BinarySemaphore::Reopen() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (level_ == kShut) level_ = kOpen;
}

void BinarySemaphore::Shut() { Raise(kShut); }

void BinarySemaphore::Abandon() { Raise(kAbandoned); }

bool BinarySemaphore::IsShut() {
  std::lock_guard<std::mutex> lock(mutex_);
  return level_ != kOpen;
}

bool BinarySemaphore::TryAcquire() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!TakeableNow()) return false;
  available_ = false;
  return true;
}

bool BinarySemaphore::TryAcquireFor(uint32_t ms) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (level_ >= kShut) return false;
  if (TakeableNow()) {
    available_ = false;
    return true;
  }
  if (ms == 0) return false;
  Waiter w;
  w.refused_at = kShut;
  return Wait(lock, w, &ms);
}

void BinarySemaphore::Release() {
  std::lock_guard<std::mutex> lock(mutex_);
  Waiter *w = head_;
  if (!w) {
    available_ = true;
    return;
  }
  if (!fair_) {
    available_ = true;
    w->cv.notify_one();  // under the lock: the waiter's frame outlives the call
    return;
  }
  // Handed over while still taken: nobody can slip in between.
  head_ = w->next;
  if (!head_) tail_ = nullptr;
  w->granted = true;
  w->cv.notify_one();
}

}  // namespace quelvo
