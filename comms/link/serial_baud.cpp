/*
 * Sets and reads back a tty's line rate as a plain number of bits per second through termios2, for
 * rates outside the classic rate codes.
 */
#include "link/serial_baud.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

#include <cerrno>

namespace quelvo {

bool Serial_SetOtherBaud(int fd, uint32_t baud) {
  struct termios2 t {};
  if (ioctl(fd, TCGETS2, &t) < 0) return false;
  // Both rate-code fields are cleared (input sits IBSHIFT bits up) so BOTHER alone makes the
  // driver use c_ispeed and c_ospeed.
  t.c_cflag &= ~(CBAUD | (CBAUD << IBSHIFT));
  t.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
  t.c_ispeed = baud;
  t.c_ospeed = baud;
  int rc;
  do {
    rc = ioctl(fd, TCSETS2, &t);
  } while (rc < 0 && errno == EINTR);
  return rc == 0;
}

bool Serial_ReadOtherBaud(int fd, uint32_t *baud) {
  struct termios2 t {};
  if (ioctl(fd, TCGETS2, &t) < 0) return false;
  *baud = t.c_ospeed;
  return true;
}

}  // namespace quelvo
