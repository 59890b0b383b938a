/*
 * Runs one thread that ticks every listed session with the current time, then sleeps until the
 * earliest time they return, at most 20 ms on, or until Stop or Nudge sets its flag under mu_ and
 * signals cv_.
 */
#include "ticker.h"

#include <algorithm>

namespace qmcsim {

void Ticker::Start() {
  std::lock_guard<std::mutex> lock(mu_);
  if (thread_.joinable()) return;
  stop_ = false;
  thread_ = std::thread([this] { Loop(); });
}

void Ticker::Stop() {
  {
    std::lock_guard<std::mutex> lock(mu_);
    stop_ = true;
  }
  cv_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void Ticker::Nudge() {
  {
    std::lock_guard<std::mutex> lock(mu_);
    nudged_ = true;
  }
  cv_.notify_all();
}

void Ticker::Loop() {
  using Clock = std::chrono::steady_clock;
  std::unique_lock<std::mutex> lock(mu_);
  while (!stop_) {
    lock.unlock();
    Clock::time_point now = Clock::now();
    // A session that starts pushing is seen within this bound.
    Clock::time_point next = now + std::chrono::milliseconds(20);
    for (auto &s : sessions_()) next = std::min(next, s->Tick(now));
    lock.lock();
    // The lock is released while sessions tick, so a Nudge that lands then is kept in nudged_ and
    // ends this wait at once instead of being missed.
    cv_.wait_until(lock, next, [&] { return stop_ || nudged_; });
    nudged_ = false;
  }
}

}  // namespace qmcsim
