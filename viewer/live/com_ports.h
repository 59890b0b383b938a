// The serial ports the connection dialog lists: port numbers whose device
// opens. Port n is the tty the library opens for it (the environment
// variable QUELVO_COM<n>, else /dev/ttyS<n-1>).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace orvanta::live {

// Port numbers the dialog looks for.
constexpr int32_t kFirstListedPort = 1;
constexpr int32_t kLastListedPort = 49;

std::string ComDevicePath(int32_t port);

// Whether the port's device exists and opens for reading; it is closed at
// once. Never waits for a modem line and never becomes the controlling tty.
bool ProbeComPort(int32_t port);

using PortProbe = std::function<bool(int32_t port)>;

// Appends to list the numbers ("%d") of ports 1 to 49 that it does not hold
// yet and whose probe succeeds. A listed port stays listed and is not
// probed again, so a port in use by the open link is never touched.
void AddComPorts(std::vector<std::string> &list, const PortProbe &probe = ProbeComPort);

}  // namespace orvanta::live
