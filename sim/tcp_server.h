// Modbus TCP front end of the simulated controller: listens on one IPv4
// address and port, serves any number of connections (one Session each),
// and drives time-based pushes. Every thread it starts is joined by Stop().
//
//   qmcsim::Controller c;
//   qmcsim::TcpServer server(c);
//   std::string err = server.Start("127.0.0.1", 0);  // port 0: the system picks
//   uint16_t port = server.Port();
//   ...
//   server.Stop();                                   // also done by the destructor
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "controller.h"
#include "session.h"
#include "ticker.h"

namespace qmcsim {

class TcpServer {
 public:
  explicit TcpServer(Controller &controller) : c_(controller) {}
  ~TcpServer();
  TcpServer(const TcpServer &) = delete;
  TcpServer &operator=(const TcpServer &) = delete;

  // Binds and starts serving; returns an error text, empty on success.
  std::string Start(const std::string &address, uint16_t port);
  uint16_t Port() const { return port_; }
  // Closes the listener and every connection, joins every thread. Idempotent.
  void Stop();
  // Connections currently open.
  size_t Connections() const;
  // Closes every open connection; the listener keeps accepting.
  void DropConnections();

 private:
  struct Conn {
    int fd = -1;
    std::shared_ptr<Session> session;
    std::thread thread;
    std::atomic<bool> done{false};
  };
  void AcceptLoop();
  void ConnLoop(Conn *conn);
  void Reap(bool all);
  std::vector<std::shared_ptr<Session>> LiveSessions() const;

  Controller &c_;
  int listen_fd_ = -1;
  int wake_[2] = {-1, -1};  // written once at Stop: wakes every poll
  uint16_t port_ = 0;
  std::atomic<bool> stopping_{false};
  bool started_ = false;
  std::thread accept_thread_;

  mutable std::mutex mu_;  // conns_ and their fds
  std::list<std::unique_ptr<Conn>> conns_;
  Ticker ticker_{[this] { return LiveSessions(); }};
};

}  // namespace qmcsim
