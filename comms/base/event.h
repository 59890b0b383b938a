// Signalled/non-signalled event. An auto-reset event lets exactly one wait
// through per Set and clears itself; a manual-reset event stays signalled
// until Reset and releases every waiter.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "base/mono_clock.h"

namespace quelvo {

class Event {
 public:
  explicit Event(bool manual_reset = false, bool signalled = false)
      : manual_(manual_reset), signalled_(signalled) {}
  Event(const Event &) = delete;
  Event &operator=(const Event &) = delete;

  void Set();
  void Reset();
  void Wait();
  // True when the event was signalled within the time.
  bool WaitFor(uint32_t ms);
  // True when the event was signalled before `deadline` (never earlier than
  // it when not).
  bool WaitUntil(WaitClock::time_point deadline);
  bool IsSet();
  // The threads waiting on it right now (a test waits for a thread to wait).
  int Waiters();

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  const bool manual_;
  bool signalled_;
  int waiters_ = 0;
};

}  // namespace quelvo
