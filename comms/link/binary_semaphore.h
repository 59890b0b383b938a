// A semaphore with initial and maximum count 1. Unlike a mutex it may be
// released by a thread that did not take it (a close releases what a request
// took, the cycle-upload close wakes a blocked reader), and releasing it when
// already free leaves it at 1.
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
  std::mutex mutex_;
  std::condition_variable cv_;
  bool available_;
};

}  // namespace quelvo
