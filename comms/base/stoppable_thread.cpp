#include "base/stoppable_thread.h"

#include <cerrno>
#include <chrono>
#include <system_error>

namespace quelvo {

StoppableThread::~StoppableThread() {
  RequestStop();
  // A body that destroys its own owner cannot join itself; it is ending anyway.
  if (IsCurrent() && thread_.joinable()) thread_.detach();
  Join();
}

bool StoppableThread::Start(std::function<void(StoppableThread &)> body) {
  if (thread_.joinable()) return false;
  stop_.store(false, std::memory_order_release);
  try {
    thread_ = std::thread([this, body = std::move(body)] {
      runner_.store(std::this_thread::get_id());
      body(*this);
    });
  } catch (const std::system_error &e) {
    errno = e.code().value();  // for the caller's trace, as a failed pthread_create would
    return false;
  }
  return true;
}

void StoppableThread::RequestStop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_.store(true, std::memory_order_release);
  }
  cv_.notify_all();
}

void StoppableThread::Join() {
  if (IsCurrent()) return;  // never looks at the thread object from the thread itself
  if (!thread_.joinable()) return;
  thread_.join();
  runner_.store(std::thread::id());  // ids are reused by later threads
}

bool StoppableThread::SleepFor(uint32_t ms) {
  std::unique_lock<std::mutex> lock(mutex_);
  return !cv_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return StopRequested(); });
}

}  // namespace quelvo
