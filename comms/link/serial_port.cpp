#include "link/serial_port.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "base/mono_clock.h"
#include "link/serial_baud.h"

namespace quelvo {
namespace {

struct RateCode {
  uint32_t baud;
  speed_t code;
};

constexpr RateCode kRates[] = {
    {50, B50},         {75, B75},         {110, B110},       {134, B134},       {150, B150},
    {200, B200},       {300, B300},       {600, B600},       {1200, B1200},     {1800, B1800},
    {2400, B2400},     {4800, B4800},     {9600, B9600},     {19200, B19200},   {38400, B38400},
    {57600, B57600},   {115200, B115200}, {230400, B230400}, {460800, B460800}, {500000, B500000},
    {576000, B576000}, {921600, B921600}, {1000000, B1000000}, {1152000, B1152000},
    {1500000, B1500000}, {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000},
    {3500000, B3500000}, {4000000, B4000000}};

bool RateCodeOf(uint32_t baud, speed_t *code) {
  for (const RateCode &r : kRates) {
    if (r.baud == baud) {
      *code = r.code;
      return true;
    }
  }
  return false;
}

bool ParityFlags(int32_t parity, tcflag_t *flags) {
  switch (parity) {
    case 0: *flags = 0; return true;
    case 1: *flags = PARENB | PARODD; return true;
    case 2: *flags = PARENB; return true;
    case 3: *flags = PARENB | PARODD | CMSPAR; return true;
    case 4: *flags = PARENB | CMSPAR; return true;
    default: return false;
  }
}

// One and a half stop bits exist only with 5 data bits; with 8 they are
// refused, as the serial drivers of the controller family's PCs do.
bool StopFlags(int32_t stop_bits, tcflag_t *flags) {
  switch (stop_bits) {
    case 0: *flags = 0; return true;
    case 2: *flags = CSTOPB; return true;
    default: return false;
  }
}

int SetAttr(int fd, const termios &t) {
  int rc;
  do {
    rc = tcsetattr(fd, TCSANOW, &t);
  } while (rc < 0 && errno == EINTR);
  return rc;
}

// The driver may take part of a change and still report success: read back.
bool Took(int fd, const termios &want, bool standard_rate) {
  termios got{};
  if (tcgetattr(fd, &got) < 0) return false;
  const tcflag_t line = CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS | CREAD | CLOCAL;
  if ((got.c_cflag & line) != (want.c_cflag & line)) return false;
  if (standard_rate && cfgetospeed(&got) != cfgetospeed(&want)) return false;
  return true;
}

// A UART reaches arbitrary rates only approximately; within 2 % the line
// still works with the other side, beyond that it is another speed.
bool CloseEnough(uint32_t want, uint32_t got) {
  const uint32_t diff = want > got ? want - got : got - want;
  return diff <= want / 50;
}

}  // namespace

SerialPort::~SerialPort() { Close(); }

bool SerialPort::Open(const std::string &path) {
  Close();
  const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return Fail("open", errno);
  // TIOCEXCL keeps other openers out but not privileged ones; the lock
  // also keeps out a second open by root or by this very process.
  const char *refused = !isatty(fd)                        ? "isatty"
                        : flock(fd, LOCK_EX | LOCK_NB) < 0 ? "flock"
                        : ioctl(fd, TIOCEXCL) < 0          ? "TIOCEXCL"
                                                           : nullptr;
  if (refused) {
    Fail(refused, errno);
    ::close(fd);
    return false;
  }
  const int wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wake < 0) {
    Fail("eventfd", errno);
    ioctl(fd, TIOCNXCL);
    ::close(fd);
    return false;
  }
  std::lock_guard<std::mutex> lock(io_mu_);
  wake_fd_ = wake;
  fd_.store(fd);
  return true;
}

bool SerialPort::Apply(const SerialLine &line) {
  std::lock_guard<std::mutex> lock(io_mu_);
  const int fd = fd_.load();
  if (fd < 0) return Fail("apply", EBADF);
  tcflag_t parity = 0, stop = 0;
  if (!ParityFlags(line.parity, &parity) || !StopFlags(line.stop_bits, &stop) || line.baud == 0)
    return Fail("line settings", 0, "parity, stop bits or rate not possible");
  termios t{};
  if (tcgetattr(fd, &t) < 0) return Fail("tcgetattr", errno);
  cfmakeraw(&t);
  t.c_iflag &= ~(IXON | IXOFF | IXANY | INPCK | PARMRK);
  t.c_iflag |= IGNBRK | IGNPAR;  // bytes damaged on the line are dropped; the CRC check catches the rest
  t.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS | HUPCL);
  t.c_cflag |= CS8 | CREAD | CLOCAL | parity | stop;
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
  speed_t code = B38400;
  const bool standard = RateCodeOf(line.baud, &code);
  if (standard) {
    cfsetispeed(&t, code);
    cfsetospeed(&t, code);
  }
  if (SetAttr(fd, t) < 0) return Fail("tcsetattr", errno);
  if (!Took(fd, t, standard)) return Fail("tcsetattr", 0, "the driver did not take the line settings");
  if (!standard) {
    uint32_t got = 0;
    if (!Serial_SetOtherBaud(fd, line.baud) || !Serial_ReadOtherBaud(fd, &got))
      return Fail("TCSETS2", errno);
    if (!CloseEnough(line.baud, got)) return Fail("TCSETS2", 0, "the rate the driver took is more than 2 % off");
  }
  // Ptys and some adapters have no modem lines: their absence is no fault.
  const int dtr = TIOCM_DTR, rts = TIOCM_RTS;
  ioctl(fd, TIOCMBIS, &dtr);
  ioctl(fd, TIOCMBIC, &rts);
  tcflush(fd, TCIOFLUSH);
  return true;
}

bool SerialPort::Write(const uint8_t *bytes, uint32_t len, uint32_t bound_ms) {
  std::lock_guard<std::mutex> lock(io_mu_);
  const int fd = fd_.load();
  if (fd < 0) return Fail("write", EBADF);
  const MonoDeadline end(bound_ms);
  uint32_t done = 0;
  while (done < len) {
    const ssize_t n = ::write(fd, bytes + done, len - done);
    if (n > 0) {
      done += static_cast<uint32_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return Fail("write", errno);
    const int left = end.PollMs();
    if (left <= 0) return Fail("write", 0, "the port took no more bytes in time");
    pollfd p{fd, POLLOUT, 0};
    if (::poll(&p, 1, left) < 0 && errno != EINTR) return Fail("poll", errno);
  }
  return true;
}

int SerialPort::WaitReadable() {
  pollfd p[2] = {{fd_.load(), POLLIN, 0}, {wake_fd_, POLLIN, 0}};
  for (;;) {
    const int rc = ::poll(p, 2, -1);
    if (rc < 0 && errno == EINTR) continue;
    if (rc < 0) return -1;
    if (p[1].revents) return 0;
    if (p[0].revents & POLLIN) return 1;
    if (p[0].revents & (POLLHUP | POLLERR | POLLNVAL)) return -1;
  }
}

int SerialPort::Read(uint8_t *buf, uint32_t max) {
  for (;;) {
    const ssize_t n = ::read(fd_.load(), buf, max);
    if (n > 0) return static_cast<int>(n);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return 0;
    return -1;  // end of file (the other side hung up) or a device error
  }
}

void SerialPort::Wake() {
  if (wake_fd_ < 0) return;
  const uint64_t one = 1;
  while (::write(wake_fd_, &one, sizeof one) < 0 && errno == EINTR) {
  }
}

void SerialPort::Close() {
  std::lock_guard<std::mutex> lock(io_mu_);
  const int fd = fd_.exchange(-1);
  if (fd >= 0) {
    // The exclusive mark outlives our descriptor while anyone else keeps
    // the tty open; clear it so that the port can be opened again.
    ioctl(fd, TIOCNXCL);
    ::close(fd);
  }
  CloseWake();
}

void SerialPort::Disown() {
  const int fd = fd_.exchange(-1);
  if (fd >= 0) ::close(fd);
  CloseWake();
}

void SerialPort::CloseWake() {
  if (wake_fd_ >= 0) ::close(wake_fd_);
  wake_fd_ = -1;
}

}  // namespace quelvo
