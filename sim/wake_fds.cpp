#include "wake_fds.h"

#include <unistd.h>

namespace qmcsim {

void WakeLoop(int write_fd) {
  const char b = 1;
  // A full pipe already holds a wake-up: nothing is lost if this write fails.
  ssize_t ignored = ::write(write_fd, &b, 1);
  (void)ignored;
}

void CloseFds(std::initializer_list<int *> fds) {
  for (int *fd : fds) {
    if (*fd >= 0) ::close(*fd);
    *fd = -1;
  }
}

}  // namespace qmcsim
