// A semaphore with initial and maximum count 1. Unlike a mutex it may be
// released by a thread that did not take it (a close releases what a request
// took, the cycle-upload close wakes a blocked reader), and releasing it when
// already free leaves it at 1.
//
// Waiters are served first come, first served: a release hands the semaphore
// straight to the longest waiter. A thread that releases and at once asks
// again (a request loop) can thus never starve the others (the keep-alive,
// a close).
#pragma once
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace quelvo {

class BinarySemaphore {
 public:
  explicit BinarySemaphore(bool available = true) : available_(available) {}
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

  std::mutex mutex_;
  bool available_;
  Waiter *head_ = nullptr;
  Waiter *tail_ = nullptr;
};

}  // namespace quelvo
