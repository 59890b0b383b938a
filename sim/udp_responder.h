// Discovery responder: answers the UDP query "Get IPAddr" as a controller at
// one IPv4 address does, to the sender's address and port, from its own
// address. It hears the query sent to its address and, when a broadcast
// address is given, sent to that broadcast address (several responders on
// 127.0.0.2, 127.0.0.3, ... can share the port and 127.255.255.255).
#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

namespace qmcsim {

class UdpResponder {
 public:
  UdpResponder() = default;
  ~UdpResponder();
  UdpResponder(const UdpResponder &) = delete;
  UdpResponder &operator=(const UdpResponder &) = delete;

  // Returns an error text, empty on success. Port 0 picks one (see Port()).
  std::string Start(const std::string &address, uint16_t port, const std::string &broadcast = "");
  uint16_t Port() const { return port_; }
  // Silent: queries are counted but not answered.
  void SetSilent(bool silent) { silent_ = silent; }
  int Queries() const { return queries_.load(); }
  void Stop();  // joins the thread; idempotent

 private:
  void Loop();
  int unicast_ = -1, broadcast_ = -1;
  int wake_[2] = {-1, -1};
  uint16_t port_ = 0;
  std::string address_;
  std::atomic<bool> silent_{false};
  std::atomic<int> queries_{0};
  std::thread thread_;
};

}  // namespace qmcsim
