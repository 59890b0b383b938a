// A semaphore with initial and maximum count 1. Unlike a mutex it may be
// released by a thread that did not take it (a close releases what a request
// took), and releasing it when already free leaves it at 1.
//
// A fair semaphore serves waiters first come, first served: a release hands
// it straight to the longest waiter, so a thread that releases and at once
// asks again (a request loop) can never starve the others (the keep-alive, a
// close). The price is a thread switch per hand-over, which a lock taken for
// a few microseconds by many threads (a link lock that requesters take one
// after another) cannot afford: there an unfair semaphore lets a running
// thread take a free lock at once, and a woken waiter competes for it again. An unfair one is taken and released
// without its internal lock while nobody waits, and a release wakes a waiter
// only when none woken earlier is still on its way: a thread that keeps
// taking it pays no system call for the others.
//
// A semaphore guarding something that is going away can be shut: callers
// of AcquireUnlessShut are refused from then on, those already waiting
// included, while plain Acquire (the closer's) still waits its turn, until
// it is reopened. An abandoned one refuses every waiter for good: its owner
// is being destroyed.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>

namespace quelvo {

class BinarySemaphore {
 public:
  enum class Order { kFair, kUnfair };
  explicit BinarySemaphore(bool available = true, Order order = Order::kFair)
      : word_(available ? 0u : kTaken), fair_(order == Order::kFair) {}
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
  // True while shut or abandoned: a holder waiting for something may end
  // early, since whoever shut it is waiting to close. Takes no lock.
  bool IsShut() const { return level_.load() != kOpen; }
  // Waiters() as an int, for callers that count in ints.
  int Waiting() { return static_cast<int>(Waiters()); }
  // Taken, or callers queued for it (a glance: it may change at once).
  bool Busy() const { return word_.load() != 0; }
  // Takes new callers again after a shut (the waiters it refused stay refused).
  void Reopen();
  void Abandon();
  // The threads queued for it right now (a test waits for a thread to be in
  // line before it acts).
  size_t Waiters();

 private:
  // A waiter lives on its thread's stack while it is queued.
  enum Level : uint8_t { kOpen, kShut, kAbandoned };
  struct Waiter {
    std::condition_variable cv;  // a fair semaphore's hand-over wakes this one waiter
    bool granted = false;
    Level refused_at = kAbandoned;  // the level from which this waiter gives up
    bool refused = false;           // set by the shut or abandon that reached it
    Waiter *next = nullptr;
  };
  void Enqueue(Waiter &w);
  void Remove(Waiter &w);
  static constexpr uint32_t kTaken = 1;   // word_: someone holds it
  static constexpr uint32_t kQueued = 2;  // word_: a waiter is queued (changed under mutex_)
  // Takes it if free: under mutex_ when fair, from anywhere when unfair.
  bool TakeIfFree();
  // Free, and (when fair) nobody queued before the caller.
  bool TakeableNow() const { return !(word_.load() & kTaken) && (!fair_ || !head_); }
  bool Wait(std::unique_lock<std::mutex> &lock, Waiter &w, const uint32_t *ms);
  bool AcquireAt(Level refused_at);
  void Raise(Level level);
  // Unfair, under mutex_: whether a waiter should be woken now (none woken
  // is still on its way); marks it woken.
  bool ClaimWake();

  std::mutex mutex_;
  // Unfair waiters all wait here: a release may then wake one after letting
  // go of mutex_, so the woken thread does not at once block on it.
  std::condition_variable cv_;
  std::atomic<uint32_t> word_;
  const bool fair_;
  std::atomic<Level> level_{kOpen};  // changed under mutex_
  bool woken_ = false;               // unfair: a waiter was woken and has not looked yet
  Waiter *head_ = nullptr;
  Waiter *tail_ = nullptr;
};

}  // namespace quelvo
