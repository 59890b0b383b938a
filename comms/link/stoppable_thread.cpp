/*
 * Runs one body on its own thread, with a stop flag the body checks and a condition variable that
 * cuts its SleepFor short; RequestStop must come before Join for a waiting body to end.
 */
#include "link/stoppable_thread.h"

#include <chrono>
#include <system_error>

namespace quelvo {

StoppableThread::~StoppableThread() {
  RequestStop();
  // A body that destroys its own owner cannot join itself; it is ending anyway.
  if (thread_.joinable() && IsCurrent()) thread_.detach();
  Join();
}

bool StoppableThread::Start(std::function<void(StoppableThread &)> body) {
  if (thread_.joinable()) return false;
  // Reset so that a thread started again after an earlier stop and Join does not see the old
  // request.
  stop_.store(false, std::memory_order_release);
  try {
    thread_ = std::thread([this, body = std::move(body)] { body(*this); });
  } catch (const std::system_error &) {
    return false;
  }
  return true;
}

void StoppableThread::RequestStop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Set under the mutex so that a SleepFor between its predicate check and its wait cannot miss
    // the notify.
    stop_.store(true, std::memory_order_release);
  }
  cv_.notify_all();
}

void StoppableThread::Join() {
  if (thread_.joinable() && !IsCurrent()) thread_.join();
}

bool StoppableThread::SleepFor(uint32_t ms) {
  std::unique_lock<std::mutex> lock(mutex_);
  return !cv_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return StopRequested(); });
}

}  // namespace quelvo
