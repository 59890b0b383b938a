// Serial front end of the simulated controller: a pseudo-terminal pair whose
// master side the simulator serves with Modbus RTU framing (CRC included);
// the library opens the slave side (SlavePath(), e.g. "/dev/pts/7") as its
// serial port. One session serves whoever has the slave open. A fault that
// closes the connection leaves this session silent until Stop().
//
//   qmcsim::PtyServer pty(controller);
//   std::string err = pty.Start();
//   setenv("QUELVO_COM3", pty.SlavePath().c_str(), 1);
#pragma once
#include <atomic>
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
  std::shared_ptr<Session> session() const { return session_; }
  void Stop();  // joins every thread; idempotent

 private:
  void ReadLoop();
  bool WriteAll(const uint8_t *p, size_t n);

  Controller &c_;
  int master_ = -1;
  int slave_keep_ = -1;  // our own slave descriptor: the master never sees a hang-up between users
  int wake_[2] = {-1, -1};
  std::string slave_path_;
  std::shared_ptr<Session> session_;
  std::thread reader_;
  std::atomic<bool> stopping_{false};
  Ticker ticker_{[this] { return std::vector<std::shared_ptr<Session>>{session_}; }};
};

}  // namespace qmcsim
