// Closed linkages stay closed in the picture over the whole motion of
// their presets: the placement the engine computes for each pose the
// simulator reports, read as plain math, and the deltas' rods as drawn.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "gl_harness.h"
#include "hexapod_geometry.h"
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

// The deltas' rods, read back from what is drawn, keep the rod length P3
// (drawn 1 long) at every pose of the preset's motion.
TEST(PresetMotion, DeltaRodsKeepTheirLength) {
  gltest::EnsureContext();
  for (const char *preset : {"frame2-3", "frame12-4", "frame14-4"}) {
    SCOPED_TRACE(preset);
    robottest::ResetRobotState();
    CModelStore store;
    robottest::PresetRobot robot(preset, 0, store);
    ASSERT_TRUE(robot.ok);
    robot.state.bShowCoor = false;
    for (double t = 0; t < 40; t += 0.5) {
      robot.Pose(t);
      std::vector<gltest::Primitive> rods;
      for (const gltest::Primitive &p : gltest::Capture([&] { store.Draw(robot.state); }))
        if (p.kind == GL_LINE_TOKEN || p.kind == GL_LINE_RESET_TOKEN) rods.push_back(p);
      ASSERT_GE(rods.size(), 3u) << "t " << t;
      for (int k = 0; k < 3; ++k) {
        const auto &a = rods[k].v[0], &b = rods[k].v[1];
        EXPECT_NEAR(std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z)),
                    1.0, 0.01)
            << "rod " << k << ", t " << t;
      }
    }
  }
}

// The hexapods' legs, from each base joint of the record to the platform
// joint the pose puts it at, stay between the shortest and the longest leg
// (P5, P6) at every pose of the preset's motion.
TEST(PresetMotion, HexapodLegsStayWithinTheirRange) {
  for (const char *preset : {"frame66-6", "frame67-6"}) {
    SCOPED_TRACE(preset);
    robottest::ResetRobotState();
    CModelStore store;
    robottest::PresetRobot robot(preset, 0, store);
    ASSERT_TRUE(robot.ok);
    const PartArrays a = UnpackRecord(store.m_Current);
    const float *p = robot.state.fFrameParam;
    double shortest = 1e9, longest = 0;
    for (double t = 0; t < 40; t += 0.25) {
      robot.Pose(t);
      const HexapodPlatform h = HexapodPose(robot.state);
      ASSERT_TRUE(h.ok) << "t " << t;
      for (int k = 0; k < 6; ++k) {
        double d2 = 0;
        for (int i = 0; i < 3; ++i) {
          const double d = h.s * h.joints[k][i] - a.fTranslatedInfor[k + 1][i];
          d2 += d * d;
        }
        const double leg = std::sqrt(d2) / h.s;
        shortest = std::min(shortest, leg);
        longest = std::max(longest, leg);
        EXPECT_GE(leg, p[5]) << "leg " << k << ", t " << t;
        EXPECT_LE(leg, p[6]) << "leg " << k << ", t " << t;
      }
    }
    EXPECT_LT(shortest, p[4]) << "the legs move both ways from the rest length";
    EXPECT_GT(longest, p[4]);
  }
}

}  // namespace
