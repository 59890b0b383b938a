// Paces the polls of a controller that is busy (no room for command text,
// a command still running). The first polls follow each other at once, so
// a controller that is nearly done costs no pause; then the pauses double
// from 50 us to 1 ms, so that a long wait asks at most about a thousand
// times a second and the caller is back within about a millisecond of the
// controller being ready. A pause sleeps on the link's closing event: a
// close ends it at once, and the next poll finds the link closed.
#pragma once
#include <chrono>

#include "base/mono_clock.h"
#include "link/conn_record.h"

namespace quelvo {

class PollPacer {
 public:
  explicit PollPacer(ConnRecord &rec) : rec_(rec) {}
  PollPacer(const PollPacer &) = delete;
  PollPacer &operator=(const PollPacer &) = delete;

  // Before the next poll: at once while quick polls are left, else a
  // pause, never past `deadline`.
  void Pause(const MonoDeadline &deadline);
  // The controller moved on (room, text): the next polls follow at once again.
  void Progress();

 private:
  static constexpr int kQuickPolls = 3;
  static constexpr std::chrono::microseconds kFirstPause{50};
  static constexpr std::chrono::microseconds kLongestPause{1000};

  ConnRecord &rec_;
  int quick_left_ = kQuickPolls;
  std::chrono::microseconds pause_ = kFirstPause;
};

}  // namespace quelvo
