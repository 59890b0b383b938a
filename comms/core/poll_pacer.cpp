/*
 * Spaces out busy polls: quick polls first, then doubling pauses capped at 1 ms; Progress resets
 * both.
 */
#include "core/poll_pacer.h"

#include <algorithm>

namespace quelvo {

void PollPacer::Pause(const MonoDeadline &deadline) {
  if (quick_left_ > 0) {
    --quick_left_;
    return;
  }
  rec_.closing_event.WaitUntil(deadline.Within(pause_).WaitTime());
  pause_ = std::min(pause_ * 2, kLongestPause);
}

void PollPacer::Progress() {
  quick_left_ = kQuickPolls;
  pause_ = kFirstPause;
}

}  // namespace quelvo
