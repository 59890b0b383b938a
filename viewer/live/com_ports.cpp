/*
 * Maps port numbers to device paths, tests whether a device opens, and appends to a list the
 * numbers of ports 1 to 49 that open.
 */
#include "com_ports.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

namespace orvanta::live {

std::string ComDevicePath(int32_t port) {
  const std::string name = "QUELVO_COM" + std::to_string(port);
  // An empty variable counts as unset; port 3, for instance, falls back to /dev/ttyS2.
  if (const char *path = std::getenv(name.c_str()); path && *path) return path;
  return "/dev/ttyS" + std::to_string(port - 1);
}

bool ProbeComPort(int32_t port) {
  const int fd = open(ComDevicePath(port).c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  close(fd);
  return true;
}

void AddComPorts(std::vector<std::string> &list, const PortProbe &probe) {
  for (int32_t port = kFirstListedPort; port <= kLastListedPort; ++port) {
    const std::string text = std::to_string(port);
    // A number already listed is skipped before any probe, so its device is never opened here.
    if (std::find(list.begin(), list.end(), text) != list.end()) continue;
    if (probe(port)) list.push_back(text);
  }
}

}  // namespace orvanta::live
