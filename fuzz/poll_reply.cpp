// The viewer's position poll: a robot (or the XYZ demo) made of the input's
// first bytes, its poll planned, then the rest of the input read back as the
// controller's reply, handed over in a buffer of exactly its size.
#include <cstdlib>
#include <vector>

#include "axis_poll.h"
#include "robot_state_refs.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  using namespace orvanta::live;
  fuzz::FuzzInput in(data, size);
  QMC_HANDLE controller = nullptr;
  RobotState robot;
  robot.iFrame = 1;
  robot.iFrameAxes = 6;
  robot.fAngleScale = 57.29578f;
  const uint8_t flags = in.Byte();
  robot.bXyzDemo = flags & 1;
  AxisKinds kinds;
  for (int k = 0; k < 6; ++k) {
    const uint8_t j = in.Byte(), w = in.Byte();
    robot.iJointAxis[k] = j >= 128 ? -1 : j;
    robot.iWorldAxis[k] = w >= 128 ? -1 : w;
    kinds.joint[k] = in.Byte() % 4;
    kinds.world[k] = in.Byte() % 8;
  }
  LiveState s = LiveStateOf(robot, controller);
  const bool xyzDemo = robot.bXyzDemo;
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
