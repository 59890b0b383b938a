// Command line of the qmcsim program.
#pragma once
#include <string>
#include <vector>

#include "controller.h"

namespace qmcsim {

struct Options {
  Config config;
  std::vector<std::pair<std::string, uint16_t>> listen;  // TCP addresses to serve
  bool verbose = false;
  bool help = false;
};

extern const char kUsage[];

// Returns an error text, empty when the options are fine.
std::string ParseOptions(int argc, const char *const *argv, Options &out);

}  // namespace qmcsim
