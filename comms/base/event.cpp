/*
 * Implements Event on one mutex and condition variable. Set raises signalled_ and wakes sleepers
 * only when waiters_ counts any. A wait that succeeds on an auto-reset event clears the flag under
 * the lock, so each Set lets one waiter through.
 */
#include "base/event.h"

namespace quelvo {

void Event::Set() {
  bool wake;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    signalled_ = true;
    wake = waiters_ > 0;  // skip the wake-up call when nobody sleeps (the hot reply path)
  }
  if (!wake) return;
  if (manual_)
    cv_.notify_all();
  else
    cv_.notify_one();
}

void Event::Reset() {
  std::lock_guard<std::mutex> lock(mutex_);
  signalled_ = false;
}

void Event::Wait() {
  std::unique_lock<std::mutex> lock(mutex_);
  ++waiters_;
  cv_.wait(lock, [this] { return signalled_; });
  --waiters_;
  if (!manual_) signalled_ = false;
}

bool Event::WaitFor(uint32_t ms) {
  return WaitUntil(MonoDeadline(ms).WaitTime());
}

bool Event::WaitUntil(WaitClock::time_point deadline) {
  std::unique_lock<std::mutex> lock(mutex_);
  ++waiters_;
  bool got = cv_.wait_until(lock, deadline, [this] { return signalled_; });
  --waiters_;
  // A timed-out wait leaves the flag alone, so a Set that lands just after the deadline is kept
  // for the next wait.
  if (got && !manual_) signalled_ = false;
  return got;
}

bool Event::IsSet() {
  std::lock_guard<std::mutex> lock(mutex_);
  return signalled_;
}

int Event::Waiters() {
  std::lock_guard<std::mutex> lock(mutex_);
  return waiters_;
}

}  // namespace quelvo
