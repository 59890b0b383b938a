// The simulator's reading of a cycle-upload item list (request 427), then a
// forced block of what it took: any text, against TABLE, VR, the axes and a
// named global and array.
#include <cstdlib>
#include <string>
#include <vector>

#include "controller.h"
#include "cycle_list.h"
#include "families.h"
#include "fuzz_input.h"
#include "session.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static qmcsim::Controller *sim = [] {
    auto *c = new qmcsim::Controller();
    c->families().batch().SetGlobal("G", 1e300);
    c->families().batch().SetArray("ARR", std::vector<float>(64, -3.5f));
    c->SetTable(1, 5e9f);
    return c;
  }();
  const std::string text = fuzz::AsText(data, size);
  std::vector<qmcsim::CycleItem> items;
  if (qmcsim::ParseCycleList(text, items) == qmcsim::CycleParse::kOk && items.size() > qmcsim::kCycleMaxItems)
    abort();

  auto session = sim->OpenSession(qmcsim::Framing::kTcp, [](const uint8_t *, size_t) { return true; }, [] {});
  std::vector<uint8_t> args = {7, 1, 0, 0, 0, 0};
  args.insert(args.end(), text.begin(), text.end());
  args.push_back(0);
  const qmcsim::CommandReply enabled = session->CycleEnable(args);
  if (enabled.status == 0) {
    const qmcsim::CommandReply block = session->CycleForce({7});
    // The block is as long as the reply said, after the channel byte.
    if (block.status != 0 || enabled.data.size() < 4 ||
        block.data.size() != 1u + (enabled.data[2] | (enabled.data[3] << 8)))
      abort();
  }
  return 0;
}
