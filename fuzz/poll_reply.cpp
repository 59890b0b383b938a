// The viewer's position poll: a robot (or the XYZ demo) made of the input's
// first bytes, its poll planned, then the rest of the input read back as the
// controller's reply, handed over in a buffer of exactly its size.
#include <cstdlib>
#include <vector>

#include "axis_poll.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  using namespace orvanta::live;
  fuzz::FuzzInput in(data, size);
  QMC_HANDLE controller = nullptr;
  int32_t frame = 1, frameAxes = 6, frameVariant = 0;
  float frameParam[32] = {}, axisValue[24] = {}, axisLength[3] = {};
  int32_t jointAxis[6], worldAxis[6];
  float angleScale = 57.29578f;
  bool flipY = false, flipZ = false;
  const uint8_t flags = in.Byte();
  bool xyzDemo = flags & 1;
  AxisKinds kinds;
  for (int k = 0; k < 6; ++k) {
    const uint8_t j = in.Byte(), w = in.Byte();
    jointAxis[k] = j >= 128 ? -1 : j;
    worldAxis[k] = w >= 128 ? -1 : w;
    kinds.joint[k] = in.Byte() % 4;
    kinds.world[k] = in.Byte() % 8;
  }
  RobotState s{controller, frame,     frameAxes,  frameVariant, frameParam, jointAxis, worldAxis,
               axisValue,  angleScale, axisLength, flipY,        flipZ,      xyzDemo};
  AxisPanel panel;
  PrepareAxisPanel(s, kinds, panel);
  const PollPlan plan = xyzDemo ? PlanDemoPoll(s) : PlanRobotPoll(s, kinds);
  for (const PollSlot &slot : plan.slots)
    if (slot.field < 0 || slot.field > 5 || slot.store < -1 || slot.store > 23) abort();
  const fuzz::Bytes rest = in.Rest();
  const std::vector<char> reply(rest.begin(), rest.end());
  ApplyPollReply(plan, reply.data(), reply.size(), s, panel);
  return 0;
}
