// Serial front end of the simulated controller: a pseudo-terminal pair whose
// master side the simulator serves with Modbus RTU framing (CRC included);
// the library opens the slave side (SlavePath(), e.g. "/dev/pts/7") as its
// serial port. One session serves whoever has the slave open. A fault that
// closes the connection leaves this session silent until Stop().
//
// The line is paced as a serial line runs: every byte takes 10 bit times
// (start, 8 data, stop) at the line rate, each direction on its own wire,
// a request handled once its last byte is in, a reply seen once its last
// byte is out. The simulator's own rate follows the rate the slave side is
// set to until request 226 is answered (at the old rate); from then on it
// keeps the rate 226 named, and while the two differ neither side can read
// the other: bytes are lost both ways.
//
//   qmcsim::PtyServer pty(controller);
//   std::string err = pty.Start();
//   setenv("QUELVO_COM3", pty.SlavePath().c_str(), 1);
#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "controller.h"
#include "session.h"
#include "ticker.h"

namespace qmcsim {

class PtyServer {
 public:
  explicit PtyServer(Controller &controller) : c_(controller) {}
  ~PtyServer();
  PtyServer(const PtyServer &) = delete;
  PtyServer &operator=(const PtyServer &) = delete;

  // Opens the pair and starts serving; returns an error text, empty on success.
  std::string Start();
  const std::string &SlavePath() const { return slave_path_; }
  // The simulator's own line rate in bit/s; 0 while it follows the slave's.
  uint32_t OwnRate() const { return own_rate_.load(); }
  // Bytes that crossed the line, each way (lost ones not counted); a reply's
  // bytes count before the peer can read them.
  uint64_t BytesIn() const { return bytes_in_.load(); }
  uint64_t BytesOut() const { return bytes_out_.load(); }
  std::shared_ptr<Session> session() const { return session_; }
  void Stop();  // joins every thread; idempotent

 private:
  void ReadLoop();
  bool WriteAll(const uint8_t *p, size_t n);
  // False on a failed write or a stop; `unsent`: the bytes that did not go out.
  bool WriteNow(const uint8_t *p, size_t n, size_t &unsent);
  // The rate both sides run at, 0 when they differ (nothing gets through).
  uint32_t LineRate() const;
  // Waits until `until` or a stop; false on a stop.
  bool SleepUntil(std::chrono::steady_clock::time_point until) const;
  // The time `n` bytes take on the line at `rate` bit/s.
  static std::chrono::nanoseconds LineTime(size_t n, uint32_t rate);
  void TakeRateSwitch();

  Controller &c_;
  int master_ = -1;
  int slave_keep_ = -1;  // our own slave descriptor: the master never sees a hang-up between users
  int wake_[2] = {-1, -1};
  std::string slave_path_;
  std::shared_ptr<Session> session_;
  std::thread reader_;
  std::atomic<bool> stopping_{false};
  std::atomic<uint32_t> own_rate_{0};
  uint32_t switch_seen_ = 0;  // the last rate request 226 named, when taken up
  std::atomic<uint64_t> bytes_in_{0}, bytes_out_{0};
  // When each wire is free again: the reader's and the writers' (the
  // session's thread and the ticker's, one at a time).
  std::chrono::steady_clock::time_point rx_free_{}, tx_free_{};
  Ticker ticker_{[this] { return std::vector<std::shared_ptr<Session>>{session_}; }};
};

}  // namespace qmcsim
