// A thread that is asked to stop, never killed. Its body polls StopRequested()
// or sleeps through SleepFor(), which a stop request cuts short; a body blocked
// in a system call is woken by the owner (e.g. shutting its socket down) before
// Join(). Destroying a running thread stops and joins it.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace quelvo {

class StoppableThread {
 public:
  StoppableThread() = default;
  ~StoppableThread();
  StoppableThread(const StoppableThread &) = delete;
  StoppableThread &operator=(const StoppableThread &) = delete;

  // False when the system could not start a thread (or one already runs).
  bool Start(std::function<void(StoppableThread &)> body);
  void RequestStop();
  // Waits for the body to return; harmless when never started or already joined.
  void Join();
  bool Running() const { return thread_.joinable(); }
  bool StopRequested() const { return stop_.load(std::memory_order_acquire); }
  // Sleeps up to ms; false when a stop was requested (before or during the sleep).
  bool SleepFor(uint32_t ms);
  // True on the thread that runs the body.
  // Read from the id the body stores first: the body may ask before Start
  // has finished storing the thread object (a link closing itself at once).
  bool IsCurrent() const { return runner_.load() == std::this_thread::get_id(); }

 private:
  std::thread thread_;
  std::atomic<std::thread::id> runner_{};
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::condition_variable cv_;
};

}  // namespace quelvo
