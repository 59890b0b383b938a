// The simulator's settings: a settings file, a --robot spec or one --set,
// chosen by the first byte, then the check of the machine they made.
#include <string>

#include "fuzz_input.h"
#include "settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz::FuzzInput in(data, size);
  const uint8_t mode = in.Byte();
  const fuzz::Bytes rest = in.Rest();
  const std::string text(rest.begin(), rest.end());
  qmcsim::MachineConfig cfg;
  qmcsim::Settings settings(cfg);
  if (mode % 3 == 0) {
    settings.LoadText(text, "fuzz.conf");
  } else if (mode % 3 == 1) {
    settings.AddRobot(text, "--robot");
  } else {
    const size_t eq = text.find('=');
    settings.Apply(text.substr(0, eq), eq == std::string::npos ? "" : text.substr(eq + 1), "--set");
  }
  settings.Finish();
  return 0;
}
