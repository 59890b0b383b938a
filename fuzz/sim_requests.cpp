// The simulator's readers of the family requests (identity and I/O, tasks,
// display and camera, maintenance, batches, arrays, breakpoints) and of
// lock lines, fed any arguments. Input: steps of (code byte, argument length
// byte, arguments), or a lock line.
#include <string>
#include <vector>

#include "controller.h"
#include "families.h"
#include "fuzz_input.h"

namespace {

constexpr uint16_t kCodes[] = {7,   103, 104, 105, 111, 112, 113, 114, 115, 116, 117, 118, 119, 120, 121,
                               122, 123, 124, 125, 126, 127, 128, 129, 146, 147, 149, 150, 151, 152, 155,
                               156, 157, 158, 165, 166, 167, 203, 204, 206, 207, 220, 223, 227, 300, 301,
                               306, 307, 308, 309, 313, 320, 330, 331, 332, 333};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static qmcsim::Controller *sim = [] {
    auto *c = new qmcsim::Controller();
    c->families().display().SetImage(0, {40, 30, 16, {}});
    c->families().batch().SetArray("ARR", std::vector<float>(64, 1.0f));
    c->families().display().SetDamage({{0, 0, 800, 480}});
    return c;
  }();
  fuzz::FuzzInput in(data, size);
  while (!in.empty()) {
    const uint8_t pick = in.Byte();
    if (pick == 0xFF) {
      const fuzz::Bytes line = in.Take(in.Byte());
      sim->families().locks().Run(std::string(line.begin(), line.end()), 1 + in.Byte() % 3);
      continue;
    }
    qmcsim::CommandRequest req;
    req.code = kCodes[pick % (sizeof kCodes / sizeof kCodes[0])];
    req.args = in.Take(in.Word() % 2100);
    sim->families().Serve(req);
  }
  return 0;
}
