// The bit rate a tty is set to, standard or not (kept apart: the kernel's
// termios2 header clashes with <termios.h>).
#pragma once
#include <cstdint>

namespace qmcsim {

// The output rate of the tty behind `fd` in bit/s, 0 when it cannot be read.
uint32_t TtyRate(int fd);

}  // namespace qmcsim
