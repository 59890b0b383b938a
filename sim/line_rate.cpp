/*
 * Reads a tty's output rate through termios2, which also reports nonstandard rates.
 */
#include "line_rate.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

namespace qmcsim {

uint32_t TtyRate(int fd) {
  struct termios2 t {};
  if (::ioctl(fd, TCGETS2, &t) < 0) return 0;
  return t.c_ospeed;
}

}  // namespace qmcsim
