// The connect texts of serial ports, cards and the local controller, as a
// caller hands them in: any bytes up to the first zero.
#include <cstdlib>
#include <cstring>

#include "fuzz_input.h"
#include "link/connect_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  using namespace quelvo;
  const std::string text = fuzz::AsText(data, size);
  uint32_t port = 0;
  Conn_ParseComPort(text.c_str(), &port);
  CardTarget card;
  if (Conn_ParseCard(text.c_str(), &card) == 0 && (card.index < 0 || card.device_number < 0)) abort();
  int16_t index = -1;
  char canonical[12];
  std::memset(canonical, 'x', sizeof canonical);
  Conn_ParseLocal(text.c_str(), &index, canonical, sizeof canonical);
  if (index < 0 || !std::memchr(canonical, 0, sizeof canonical)) abort();
  return 0;
}
