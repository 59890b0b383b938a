// Line speeds that the classic termios rate codes cannot name, through the
// kernel's arbitrary-rate interface. Kept apart because its kernel header
// clashes with <termios.h>.
#pragma once
#include <cstdint>

namespace quelvo {

// Sets both directions to `baud` bits per second, leaving every other flag
// as it is. False when the driver refuses.
bool Serial_SetOtherBaud(int fd, uint32_t baud);
// The output rate the driver reports, in bits per second.
bool Serial_ReadOtherBaud(int fd, uint32_t *baud);

}  // namespace quelvo
