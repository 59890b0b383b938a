// Serves a SimDevices set to other processes: in a folder, one Unix stream
// socket per device (pci0, pcie0, local0 ...), each connection an opening
// of its own of the device, whose calls arrive framed as the library's
// device bus sends them, the shared area's memfd and registered eventfds
// passed beside them.
//
//   qmcsim::DeviceServer server(devices);
//   std::string err = server.Start("/tmp/devs");  // then QUELVO_DEVICE_DIR=/tmp/devs
#pragma once
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "device_sim.h"

namespace qmcsim {

class DeviceServer {
 public:
  explicit DeviceServer(SimDevices &devices) : devices_(devices) {}
  ~DeviceServer() { Stop(); }
  DeviceServer(const DeviceServer &) = delete;
  DeviceServer &operator=(const DeviceServer &) = delete;

  // Makes the folder's sockets for every device of the set; an error text, empty on success.
  std::string Start(const std::string &folder);
  void Stop();  // closes every connection, joins every thread, removes the sockets; idempotent

  // Answers one framed request from `in` into `out` (and the descriptor to
  // pass, -1 for none): what a connection's thread does per request. False
  // when the head is malformed (the connection is then dropped).
  static bool Answer(quelvo::DeviceEndpoint &device, const uint8_t *head, const std::vector<uint8_t> &input,
                     int passed_fd, std::vector<uint8_t> *out, int *out_fd);

 private:
  struct Listener {
    int fd = -1;
    std::string path;
    quelvo::DeviceClass cls = quelvo::DeviceClass::Pci;
    int index = 0;
  };
  void AcceptLoop();
  void Serve(int fd, quelvo::DeviceEndpoint &device);

  SimDevices &devices_;
  std::vector<Listener> listeners_;
  int wake_[2] = {-1, -1};
  std::thread acceptor_;
  std::mutex mu_;
  std::vector<int> connections_;
  std::vector<std::thread> servers_;
  std::atomic<bool> stopping_{false};
};

}  // namespace qmcsim
