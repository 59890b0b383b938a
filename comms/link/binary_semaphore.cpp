#include "link/binary_semaphore.h"

#include <chrono>

namespace quelvo {

void BinarySemaphore::Acquire() {
  std::unique_lock<std::mutex> lock(mutex_);
  cv_.wait(lock, [this] { return available_; });
  available_ = false;
}

bool BinarySemaphore::TryAcquire() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!available_) return false;
  available_ = false;
  return true;
}

bool BinarySemaphore::TryAcquireFor(uint32_t ms) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (!cv_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return available_; }))
    return false;
  available_ = false;
  return true;
}

void BinarySemaphore::Release() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    available_ = true;
  }
  cv_.notify_one();
}

}  // namespace quelvo
