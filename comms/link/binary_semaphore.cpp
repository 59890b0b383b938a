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

void BinarySemaphore::Acquire() {
  std::unique_lock<std::mutex> lock(mutex_);
  if (available_ && !head_) {
    available_ = false;
    return;
  }
  Waiter w;
  Enqueue(w);
  w.cv.wait(lock, [&] { return w.granted; });
}

bool BinarySemaphore::TryAcquire() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!available_ || head_) return false;
  available_ = false;
  return true;
}

bool BinarySemaphore::TryAcquireFor(uint32_t ms) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (available_ && !head_) {
    available_ = false;
    return true;
  }
  if (ms == 0) return false;
  Waiter w;
  Enqueue(w);
  if (w.cv.wait_for(lock, std::chrono::milliseconds(ms), [&] { return w.granted; })) return true;
  Remove(w);
  return false;
}

void BinarySemaphore::Release() {
  std::lock_guard<std::mutex> lock(mutex_);
  Waiter *w = head_;
  if (!w) {
    available_ = true;
    return;
  }
  // Handed over while still taken: nobody can slip in between.
  head_ = w->next;
  if (!head_) tail_ = nullptr;
  w->granted = true;
  w->cv.notify_one();  // under the lock: the waiter's frame outlives the call
}

}  // namespace quelvo
