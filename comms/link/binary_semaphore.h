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
//
// A semaphore guarding something that is going away can be shut: callers
// of AcquireUnlessShut are refused from then on, those already waiting
// included, while plain Acquire (the closer's) still waits its turn, until
// it is reopened. An abandoned one refuses every waiter for good: its owner
// is being destroyed.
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

  // False only when the semaphore was abandoned.
  bool Acquire();
  // False when shut or abandoned, before or during the wait.
  bool AcquireUnlessShut();
  bool TryAcquire();
  // False when the time ran out before the semaphore was taken (or it was shut).
  bool TryAcquireFor(uint32_t ms);
  void Release();
  void Shut();
  // True while shut or abandoned: a holder busy-waiting for something may
  // end early, since whoever shut it is waiting to close.
  bool IsShut();
  // Takes new callers again after a shut (the waiters it refused stay refused).
  void Reopen();
  void Abandon();

 private:
  // A waiter lives on its thread's stack while it is queued.
  enum Level : uint8_t { kOpen, kShut, kAbandoned };
  struct Waiter {
    std::condition_variable cv;
    bool granted = false;
    Level refused_at = kAbandoned;  // the level from which this waiter gives up
    bool refused = false;           // set by the shut or abandon that reached it
    Waiter *next = nullptr;
  };
  void Enqueue(Waiter &w);
  void Remove(Waiter &w);
  // Free, and (when fair) nobody queued before the caller.
  bool TakeableNow() const { return available_ && (!fair_ || !head_); }
  bool Wait(std::unique_lock<std::mutex> &lock, Waiter &w, const uint32_t *ms);
  bool AcquireAt(Level refused_at);
  void Raise(Level level);

  std::mutex mutex_;
  bool available_;
  const bool fair_;
  Level level_ = kOpen;
  Waiter *head_ = nullptr;
  Waiter *tail_ = nullptr;
};

}  // namespace quelvo
