// A semaphore with initial and maximum count 1. Unlike a mutex it may be
// released by a thread that did not take it (a close releases what a request
// took, the cycle-upload close wakes a blocked reader), and releasing it when
// already free leaves it at 1.
//
// A fair semaphore serves waiters first come, first served: a release hands
// it straight to the longest waiter, so a thread that releases and at once
// asks again (a request loop) can never starve the others (the keep-alive, a
// close). The price is a thread switch per hand-over, which a lock taken for
// a few microseconds by many threads (a cycle-upload channel read by several
// threads while the reader thread stores blocks) cannot afford: there an
// unfair semaphore lets a running thread take a free lock at once, and a
// woken waiter competes for it again.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace quelvo {

class BinarySemaphore {
 public:
  enum class Order { kFair, kUnfair };
  explicit BinarySemaphore(bool available = true, Order order = Order::kFair)
      : available_(available), fair_(order == Order::kFair) {}
  BinarySemaphore(const BinarySemaphore &) = delete;
  BinarySemaphore &operator=(const BinarySemaphore &) = delete;

  void Acquire();
  bool TryAcquire();
  // False when the time ran out before the semaphore was taken.
  bool TryAcquireFor(uint32_t ms);
  void Release();

 private:
  // A waiter lives on its thread's stack while it is queued.
  struct Waiter {
    std::condition_variable cv;
    bool granted = false;
    Waiter *next = nullptr;
  };
  void Enqueue(Waiter &w);
  void Remove(Waiter &w);
  // Free, and (when fair) nobody queued before the caller.
  bool TakeableNow() const { return available_ && (!fair_ || !head_); }
  bool Wait(std::unique_lock<std::mutex> &lock, Waiter &w, const uint32_t *ms);

  std::mutex mutex_;
  bool available_;
  const bool fair_;
  Waiter *head_ = nullptr;
  Waiter *tail_ = nullptr;
};

}  // namespace quelvo
