// A serial port on a POSIX tty: exclusive open, raw 8-bit line settings,
// bounded writes, and a reader wait that another thread can cut short.
#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "base/trace.h"

namespace quelvo {

// Line settings in the controller family's codes: parity 0 none, 1 odd,
// 2 even, 3 mark, 4 space; stop bits 0 one, 1 one and a half, 2 two. Data
// bits are always 8.
struct SerialLine {
  uint32_t baud = 38400;
  int32_t parity = 0;
  int32_t stop_bits = 0;
};

class SerialPort {
 public:
  SerialPort() = default;
  ~SerialPort();
  SerialPort(const SerialPort &) = delete;
  SerialPort &operator=(const SerialPort &) = delete;

  // Opens a tty for this process alone; false when it is no tty, is taken,
  // or cannot be opened.
  bool Open(const std::string &path);
  // Raw 8-bit, no flow control, receiver on, DTR on, RTS off, and the
  // line's rate, parity and stop bits; both queues are emptied. False when
  // the driver refuses any of it (nothing is ever left at another speed
  // than asked without saying so).
  bool Apply(const SerialLine &line);
  // Writes every byte within `bound_ms`; false otherwise.
  bool Write(const uint8_t *bytes, uint32_t len, uint32_t bound_ms);
  // Reader side: waits until bytes are there (1), the port broke (-1) or
  // Wake was called (0).
  int WaitReadable();
  // Reads what is there: > 0 bytes read, 0 nothing now, -1 the port broke.
  int Read(uint8_t *buf, uint32_t max);
  // Ends the reader's current and every later wait.
  void Wake();
  void Close();
  // In a child after fork: closes this process's descriptors and nothing
  // more (the tty's exclusive mark and its lock stay the parent's).
  void Disown();
  bool IsOpen() const { return fd_.load() >= 0; }
  // Why the last Open, Apply or Write failed.
  const SysFailure &Failure() const { return failure_; }

 private:
  void CloseWake();
  bool Fail(const char *call, int error, const char *cause = nullptr) {
    failure_ = {call, error, cause};
    return false;
  }

  std::atomic<int> fd_{-1};
  int wake_fd_ = -1;
  std::mutex io_mu_;  // writes and settings against close
  SysFailure failure_;
};

}  // namespace quelvo
