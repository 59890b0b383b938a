#include "core/poll_pacer.h"

#include <algorithm>

namespace quelvo {

void PollPacer::Pause(const MonoDeadline &deadline) {
  if (quick_left_ > 0) {
    --quick_left_;
    return;
  }
  const std::chrono::nanoseconds sleep = std::min<std::chrono::nanoseconds>(pause_, deadline.Left());
  rec_.closing_event.WaitUntil(std::chrono::steady_clock::now() + sleep);
  pause_ = std::min(pause_ * 2, kLongestPause);
}

void PollPacer::Progress() {
  quick_left_ = kQuickPolls;
  pause_ = kFirstPause;
}

}  // namespace quelvo
