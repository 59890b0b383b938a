// Closed linkages stay closed in the picture over the whole motion of
// their presets: the placement the engine computes for each pose the
// simulator reports, read as plain math.
#include <gtest/gtest.h>

#include <cmath>

#include "placement.h"
#include "preset_robot.h"
#include "robot_test_support.h"

namespace {

// The far end of a link drawn as a prism of the given length along its
// part's Z axis.
void LinkEnd(const ModelRecord &record, const PartArrays &a, int part, const RobotState &state, double out[3]) {
  const orvanta_engine::Steps steps = PartPlacement(record, part, a.fTranslatedInfor, a.fRotatedInfor,
                                                    a.iTogetherInfor, a.fScale, state);
  ASSERT_TRUE(steps.ok());
  const double end[3] = {0, 0, a.fParametersInfor[part][1]};
  steps.Matrix().Apply(end, out);
}

// The five-bar arm: at every pose of its preset the two passive links
// (parts 1 and 3) end in one point, the closure the correction computes,
// whatever the driving angles.
TEST(PresetMotion, FiveBarLinkageClosesAtEveryPose) {
  robottest::ResetRobotState();
  CModelStore store;
  robottest::PresetRobot robot("frame117-2", 0, store);
  ASSERT_TRUE(robot.ok);
  const ModelRecord record = store.m_Current;
  const PartArrays a = UnpackRecord(record);
  const float S = a.fScale;
  for (double t = 0; t < 40; t += 0.25) {
    robot.Pose(t);
    double first[3], second[3];
    LinkEnd(record, a, 1, robot.state, first);
    LinkEnd(record, a, 3, robot.state, second);
    // Where the joint angles put the elbows, computed here from the preset.
    const float *p = robot.state.fFrameParam;
    const double q0 = robot.state.fJointPos()[0] * robot.state.fAngleScale * M_PI / 180;
    const double q1 = robot.state.fJointPos()[1] * robot.state.fAngleScale * M_PI / 180;
    const double ex = (p[4] + p[3] * std::cos(q1)) * S, ez = p[3] * std::sin(q1) * S;
    const double fx = p[0] * std::cos(q0) * S, fz = p[0] * std::sin(q0) * S;
    const double d = std::hypot(ex - fx, ez - fz);
    ASSERT_LT(d, (p[1] + p[2]) * S) << "the preset keeps the linkage closable, t " << t;
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(first[k], second[k], 1e-4) << "axis " << k << ", t " << t;
  }
}

}  // namespace
