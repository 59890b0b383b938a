// Which library call opens a link, and what the connection dialog offers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "controller_api.h"

namespace orvanta::live {

// Opens a link by the name typed or chosen in the connection dialog: a PCI
// card name ("PCI…"), a local real-time controller ("LOCAL…", both without
// regard to case), the local host address (opened without a probe) or any
// other address (probed first). Returns the library's result.
int32_t OpenByName(ControllerApi &api, const std::string &name, QMC_HANDLE *handle);

// Serial port numbers the library accepts.
constexpr int32_t kMinComPort = 1;
constexpr int32_t kMaxComPort = 1024;
// The library's result for a port it cannot open; also given for typed
// numbers outside the range, which are refused rather than cut down.
constexpr int32_t kBadComPort = QMC_ERR_COM;

// The entries the dialog's name list always holds, first.
std::vector<std::string> FixedConnectNames();

// The dialog's name list: the fixed entries, then the cards, the local
// controllers and the addresses that answered a network search. The search
// waits for answers: it runs off the window's thread.
std::vector<std::string> ConnectNames(ControllerApi &api);

}  // namespace orvanta::live
