// The servers' poll loops each watch the read end of a pipe: one byte on the
// write end tells the loop to stop, so no thread is ever cut off mid-call.
#pragma once
#include <initializer_list>

namespace qmcsim {

// Wakes the loop watching the pipe whose write end is `write_fd`.
void WakeLoop(int write_fd);
// Closes every open descriptor and marks it closed (-1).
void CloseFds(std::initializer_list<int *> fds);

}  // namespace qmcsim
