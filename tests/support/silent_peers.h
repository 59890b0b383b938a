// Peers that take what the opening of a link sends and never answer, for
// tests of what ends an open under way: a listener whose queue is full (a
// connect never completes), pseudo-terminals nobody answers (the open's
// first request waits for its reply), and a card or a local controller in a
// device folder that take the first device call and never reply.
#pragma once
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "quelvo.h"

namespace testsupport {

// Of one kind of link. Serial lines are named to the library as COM1 on
// (QUELVO_COMn), a device in `dir` (QUELVO_DEVICE_DIR).
class SilentPeers {
 public:
  SilentPeers(int32_t kind, std::string dir) : kind_(kind), dir_(std::move(dir)) {}
  ~SilentPeers() {
    for (int fd : fds_) close(fd);
  }
  SilentPeers(const SilentPeers &) = delete;
  SilentPeers &operator=(const SilentPeers &) = delete;

  // Sets up the peers; false when that failed.
  bool Start(int callers) {
    if (kind_ == QMC_CONN_ETH) return StartListener();
    if (kind_ == QMC_CONN_COM) return StartLines(callers);
    return StartDevice(kind_ == QMC_CONN_PCI ? "pci0" : "local0");
  }
  // What caller i opens.
  std::string Connect(int i) const {
    if (kind_ == QMC_CONN_ETH) return "127.0.0.1:" + std::to_string(port_);
    if (kind_ == QMC_CONN_COM) return "COM" + std::to_string(i + 1);
    return kind_ == QMC_CONN_PCI ? "PCI1" : "LOCAL";
  }
  // True once the open of each of `callers` waits on its peer.
  bool AllWaiting(int callers) {
    if (kind_ == QMC_CONN_ETH) return ConnectsUnderWay() == callers;
    if (kind_ == QMC_CONN_PCI || kind_ == QMC_CONN_LOCAL) {
      for (int fd; (fd = accept4(fds_[0], nullptr, nullptr, SOCK_CLOEXEC)) >= 0;) fds_.push_back(fd);
      return static_cast<int>(fds_.size()) - 1 == callers && AllReadable(1);
    }
    return AllReadable(0);
  }

 private:
  // Listening with room for one connection, which it holds: further
  // connects are never answered.
  bool StartListener() {
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int filler = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    fds_ = {listener, filler};
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof at;
    if (bind(listener, reinterpret_cast<sockaddr *>(&at), len) != 0 || listen(listener, 0) != 0 ||
        getsockname(listener, reinterpret_cast<sockaddr *>(&at), &len) != 0)
      return false;
    port_ = ntohs(at.sin_port);
    return connect(filler, reinterpret_cast<sockaddr *>(&at), len) == 0;
  }
  // Connects to the listener still waiting for its answer.
  int ConnectsUnderWay() const {
    std::ifstream table("/proc/net/tcp");
    std::string line;
    std::getline(table, line);  // the heading
    int n = 0;
    while (std::getline(table, line)) {
      std::istringstream fields(line);
      std::string slot, local, remote, state;
      fields >> slot >> local >> remote >> state;
      const size_t colon = remote.find(':');
      n += state == "02" && colon != std::string::npos && std::stoi(remote.substr(colon + 1), nullptr, 16) == port_;
    }
    return n;
  }
  // A pseudo-terminal per caller, as its serial port.
  bool StartLines(int callers) {
    for (int i = 0; i < callers; ++i) {
      const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
      if (master < 0) return false;
      fds_.push_back(master);
      if (grantpt(master) != 0 || unlockpt(master) != 0) return false;
      setenv(("QUELVO_COM" + std::to_string(i + 1)).c_str(), ptsname(master), 1);
    }
    return true;
  }
  // The device's socket in the device folder; it accepts, reads and answers nothing.
  bool StartDevice(const char *name) {
    const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    fds_ = {listener};
    sockaddr_un at{};
    at.sun_family = AF_UNIX;
    std::snprintf(at.sun_path, sizeof at.sun_path, "%s/%s", dir_.c_str(), name);
    setenv("QUELVO_DEVICE_DIR", dir_.c_str(), 1);
    unlink(at.sun_path);  // an earlier round's
    return bind(listener, reinterpret_cast<sockaddr *>(&at), sizeof at) == 0 && listen(listener, 64) == 0;
  }
  // Every descriptor from `first` on holds bytes sent to it.
  bool AllReadable(size_t first) const {
    for (size_t i = first; i < fds_.size(); ++i) {
      pollfd p{fds_[i], POLLIN, 0};
      if (poll(&p, 1, 0) != 1) return false;
    }
    return true;
  }

  const int32_t kind_;
  const std::string dir_;
  std::vector<int> fds_;
  int port_ = 0;
};

}  // namespace testsupport
