// Command line of the qmcsim program.
#pragma once
#include <string>
#include <vector>

#include "controller.h"
#include "settings.h"

namespace qmcsim {

struct Options {
  Config config;
  std::vector<std::pair<std::string, uint16_t>> listen;  // TCP addresses to serve
  bool serial = false;                                   // serve a pseudo-terminal
  std::string serial_link;                               // symlink to its slave side
  std::vector<std::pair<std::string, uint16_t>> discovery;  // discovery responders
  std::string broadcast;                                 // broadcast address they also hear
  bool discovery_silent = false;
  std::string local_manager;                             // Unix socket path of the local manager
  std::string devices;                                   // folder to serve simulated devices in
  int pci_cards = 0, pcie_cards = 0;                     // cards served there
  bool local_device = false;                             // a local controller device served there
  bool verbose = false;
  bool help = false;
};

extern const char kUsage[];

// Returns an error text, empty when the options are fine.
std::string ParseOptions(int argc, const char *const *argv, Options &out);

}  // namespace qmcsim
