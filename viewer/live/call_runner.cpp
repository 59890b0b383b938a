/*
 * Runs controller calls either inline (ImmediateCalls) or on one worker thread (CallThread). The
 * worker takes jobs under mu_, runs each call with the lock released, queues its result and calls
 * wake_; the window's thread then drains the results with Deliver. stop_ makes the worker drop
 * what it has, and wakeStopped_ under wakeMu_ keeps wake_ from running once RequestStop returns.
 */
#include "call_runner.h"

#include <utility>

namespace orvanta::live {
namespace {

class Immediate final : public CallRunner {
 public:
  void Run(std::function<int32_t()> call, std::function<void(int32_t)> done) override { done(call()); }
};

}  // namespace

CallRunner &ImmediateCalls() {
  static Immediate runner;
  return runner;
}

CallThread::CallThread(std::function<void()> wake) : wake_(std::move(wake)) {}

CallThread::~CallThread() { Stop(); }

void CallThread::Run(std::function<int32_t()> call, std::function<void(int32_t)> done) {
  std::lock_guard<std::mutex> lock(mu_);
  // The worker starts lazily, and again after Stop joined it, with both stop flags reset.
  if (!thread_.joinable()) {
    stop_ = false;
    {
      std::lock_guard<std::mutex> wakeLock(wakeMu_);
      wakeStopped_ = false;
    }
    thread_ = std::thread([this] { Loop(); });
  }
  jobs_.push_back({std::move(call), std::move(done)});
  cv_.notify_one();
}

void CallThread::Loop() {
  std::unique_lock<std::mutex> lock(mu_);
  for (;;) {
    cv_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
    if (stop_) return;
    Job job = std::move(jobs_.front());
    jobs_.pop_front();
    running_ = true;
    // Unlocked during the call so Run, Busy and RequestStop never wait on a slow controller.
    lock.unlock();
    const int32_t value = job.call();
    lock.lock();
    running_ = false;
    // A stop requested during the call discards its result, so its done never runs.
    if (stop_) return;
    results_.push_back({std::move(job.done), value});
    // Told outside the lock: the window's side may take it at once.
    lock.unlock();
    {
      std::lock_guard<std::mutex> wakeLock(wakeMu_);
      if (!wakeStopped_) wake_();
    }
    lock.lock();
  }
}

void CallThread::Deliver() {
  for (;;) {
    Result result{};
    {
      std::lock_guard<std::mutex> lock(mu_);
      // Each result is popped under the lock and run without it, so a done may call Run or Deliver
      // itself.
      if (results_.empty()) return;
      result = std::move(results_.front());
      results_.pop_front();
    }
    // A done may run a modal loop that delivers the results after it.
    result.done(result.value);
  }
}

bool CallThread::Busy() const {
  std::lock_guard<std::mutex> lock(mu_);
  return running_ || !jobs_.empty();
}

void CallThread::RequestStop() {
  {
    std::lock_guard<std::mutex> lock(mu_);
    stop_ = true;
    jobs_.clear();
    results_.clear();
  }
  cv_.notify_all();
  // Whoever wake tells may be going away once this returns.
  std::lock_guard<std::mutex> wakeLock(wakeMu_);
  wakeStopped_ = true;
}

void CallThread::Stop() {
  RequestStop();
  if (thread_.joinable()) thread_.join();
}

}  // namespace orvanta::live
