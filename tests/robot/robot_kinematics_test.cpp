// Placement as plain math, without a display: the steps the kinematics
// compute for a part, multiplied out, against matrices composed here from
// what the models and their family rules say. Every coupling kind and every
// family rule has a row.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "matrix_compose.h"
#include "model_store.h"
#include "placement.h"
#include "robot_test_support.h"
#include "triad_placement_cases.h"

namespace {

using namespace robottest;

// What a placement case sets before it places, as data: the robot and
// where its part arrays come from, the direction settings, the angle and
// array scales (0: left as they are), FRAME parameters, couplings
// (SetAxis's arguments) and joint and world positions.
struct Value {
  int index;
  float value;
};

struct PlacementSetup {
  enum class Arrays { kNone, kUnitChain, kBuiltScara };
  Arrays arrays = Arrays::kNone;
  int frame = 0, axes = 0, variant = 0;
  bool flipY = false, flipZ = false;
  float angleScale = 0, scale = 0;
  std::vector<Value> params, joints, world;
  std::vector<std::array<int, 5>> couplings;

  PlacementSetup &FlipY() { flipY = true; return *this; }
  PlacementSetup &FlipZ() { flipZ = true; return *this; }
  PlacementSetup &AngleScale(float s) { angleScale = s; return *this; }
  PlacementSetup &Scale(float s) { scale = s; return *this; }
  PlacementSetup &Params(std::vector<Value> v) { params = std::move(v); return *this; }
  PlacementSetup &Joints(std::vector<Value> v) { joints = std::move(v); return *this; }
  PlacementSetup &World(std::vector<Value> v) { world = std::move(v); return *this; }
  PlacementSetup &Axis(int axis, int first, int last, int motion, int code) {
    couplings.push_back({axis, first, last, motion, code});
    return *this;
  }
};

// A robot of the table with empty part arrays.
PlacementSetup Robot(int frame, int axes, int variant = 0) {
  PlacementSetup s;
  s.frame = frame, s.axes = axes, s.variant = variant;
  return s;
}
// A standard SCARA built with the test parameters.
PlacementSetup BuiltScara(int axes, int variant = 0) {
  PlacementSetup s = Robot(1, axes, variant);
  s.arrays = PlacementSetup::Arrays::kBuiltScara;
  return s;
}
// No robot: a chain of unit parts along X.
PlacementSetup UnitParts() {
  PlacementSetup s;
  s.arrays = PlacementSetup::Arrays::kUnitChain;
  return s;
}

class KinematicsTest : public ::testing::Test {
 protected:
  void SetUp() override { robottest::ResetRobotState(); }
  void TearDown() override { robottest::ResetRobotState(); }

 public:
  // A built standard SCARA with the test parameters, unpacked for placement.
  PartArrays Scara(int axes, int variant = 0) {
    robottest::SetScaraParameters();
    robottest::SelectRobot(1, axes, variant);
    EXPECT_EQ(store_.BuildAndSelect(g_RobotState), 0);
    record_ = store_.m_Current;
    return UnpackRecord(store_.m_Current);
  }

  // Sets the robot state a case asks for; the part arrays to place.
  PartArrays Apply(const PlacementSetup &s) {
    g_bFlipY = s.flipY, g_bFlipZ = s.flipZ;  // before a build, which reads them
    PartArrays a{};
    if (s.arrays == PlacementSetup::Arrays::kBuiltScara) {
      a = Scara(s.axes, s.variant);
    } else if (s.frame != 0) {
      robottest::SelectRobot(s.frame, s.axes, s.variant);
    }
    if (s.arrays == PlacementSetup::Arrays::kUnitChain) a = UnitChain();
    if (s.scale != 0) a.fScale = s.scale;
    if (s.angleScale != 0) g_fAngleScale = s.angleScale;
    for (const Value &p : s.params) g_fFrameParam[p.index] = p.value;
    for (const auto &c : s.couplings) SetAxis(a, c[0], c[1], c[2], c[3], c[4]);
    for (const Value &j : s.joints) g_fJointPos[j.index] = j.value;
    for (const Value &w : s.world) g_fWorldPos[w.index] = w.value;
    return a;
  }

  orvanta_engine::Steps Place(const PartArrays &a, int part) const {
    return PartPlacement(record_, part, a.fTranslatedInfor, a.fRotatedInfor, a.iTogetherInfor, a.fScale,
                         g_RobotState);
  }

  CModelStore store_;
  ModelRecord record_{};
};

struct PlacementCase {
  const char *name;
  int part;
  PlacementSetup setup;
  M4 expected;
};

}  // namespace

// The turns the placement tests compose with, and the engine's, against
// points worked out by hand: a quarter turn about each axis carries the
// next axis onto the one after (X onto Y about Z, Y onto Z about X, Z onto
// X about Y), a reversed axis or angle turns the other way, 30, 45 and 60
// degrees land on their cosines and sines, and a slanted axis of any length
// is turned about (a third about the diagonal cycles the axes, a half about
// X + Y swaps them and reverses Z). Steps multiply first step leftmost, as
// OpenGL does: turning, then moving along the turned X, ends on Y.
TEST(MatrixCompose, RotationsAgreeWithValuesWorkedByHand) {
  constexpr double h = 0.7071067811865476;   // sqrt(2) / 2
  constexpr double r3 = 1.7320508075688772;  // sqrt(3)
  const struct {
    const char *name;
    double degrees, axis[3], from[3], to[3];
  } cases[] = {
      {"quarter about Z", 90, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
      {"quarter about X", 90, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
      {"quarter about Y", 90, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
      {"quarter about -Y", 90, {0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
      {"minus a quarter about Z", -90, {0, 0, 1}, {0, 1, 0}, {1, 0, 0}},
      {"30 about Z", 30, {0, 0, 1}, {2, 0, 0}, {r3, 1, 0}},
      {"45 about Y", 45, {0, 1, 0}, {1, 0, 0}, {h, 0, -h}},
      {"60 about X", 60, {1, 0, 0}, {0, 2, 0}, {0, 1, r3}},
      {"half about X", 180, {1, 0, 0}, {1, 2, 3}, {1, -2, -3}},
      {"quarter about a long Z", 90, {0, 0, 5}, {1, 0, 0}, {0, 1, 0}},
      {"third about the diagonal", 120, {1, 1, 1}, {1, 2, 3}, {3, 1, 2}},
      {"half about X + Y", 180, {2, 2, 0}, {1, 0, 3}, {0, 1, -3}},
  };
  const auto carry = [](const M4 &m, const double p[3], double out[3]) {
    for (int r = 0; r < 3; ++r) out[r] = m.m[r] * p[0] + m.m[4 + r] * p[1] + m.m[8 + r] * p[2] + m.m[12 + r];
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    double got[3];
    orvanta_engine::Mat4::Rotation(c.degrees, c.axis[0], c.axis[1], c.axis[2]).Apply(c.from, got);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[k], c.to[k], 1e-12) << "engine, " << k;
    int along = -1, nonZero = 0;
    for (int k = 0; k < 3; ++k)
      if (c.axis[k] != 0) along = k, ++nonZero;
    if (nonZero != 1) continue;  // the tests' turns are about the axes only
    const double turn = c.axis[along] > 0 ? c.degrees : -c.degrees;
    carry((along == 0 ? Rx : along == 1 ? Ry : Rz)(turn), c.from, got);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[k], c.to[k], 1e-12) << "composed here, " << k;
  }

  const double origin[3] = {0, 0, 0}, x[3] = {1, 0, 0};
  orvanta_engine::Steps turnThenMove;
  turnThenMove.Rotate(90, 0, 0, 1);
  turnThenMove.Translate(1, 0, 0);
  const orvanta_engine::Mat4 engine = turnThenMove.Matrix();
  const M4 composed = Chain({Rz(90), T(1, 0, 0)});
  double got[3];
  engine.Apply(origin, got);
  EXPECT_NEAR(got[0], 0, 1e-12);
  EXPECT_NEAR(got[1], 1, 1e-12);
  carry(composed, origin, got);
  EXPECT_NEAR(got[0], 0, 1e-12);
  EXPECT_NEAR(got[1], 1, 1e-12);
  // Moving, then turning in place: X, turned onto Y, is carried to (1, 1, 0).
  carry(Chain({T(1, 0, 0), Rz(90)}), x, got);
  EXPECT_NEAR(got[0], 1, 1e-12);
  EXPECT_NEAR(got[1], 1, 1e-12);
}

TEST_F(KinematicsTest, PlacementsMatchIndependentComposition) {
  const double lead = 20.0 / 360 / 400;  // screw travel per degree, in drawing units
  const std::vector<Value> wrist = {{16, 0.1f}, {17, 0.2f}, {18, 0.3f}};
  const std::vector<Value> fiveBar = {{0, 1}, {1, 1.5f}, {2, 1.5f}, {3, 1}, {4, 1}};
  // The five-bar's elbows at (0, 1) and (1, 1): the passive links meet at acos(1/3).
  const double closing = 70.52877936550931;
  const PlacementCase cases[] = {
      {"scara 2 axes, small arm, angle scale 0.5", 3, BuiltScara(2).AngleScale(0.5f).Joints({{0, 60}, {1, 90}}),
       Chain({T(-0.5, 0, 0), T(0, 0, 0.5), Rz(30), T(1, 0, 0.1), Rz(45), Rz(180)})},
      {"scara 2 axes, Y reversed", 3, BuiltScara(2).FlipY().Joints({{0, 30}, {1, 45}}),
       Chain({T(-0.5, 0, 0), T(0, 0, 0.5), Rz(-30), T(1, 0, 0.1), Rz(-45), Rz(180)})},
      {"scara 4 axes, tool triad with screw and lift", 6, BuiltScara(4).Joints({{0, 10}, {1, 20}, {2, 30}, {3, 40}}),
       Chain({T(-0.5, 0, 0), T(0, 0, 0.5), Rz(10), T(1, 0, 0.1), Rz(20), T(0.75, 0, 0.25), Rz(30), T(0, 0, lead * 30),
              T(0, 0, 40.0 / 400), T(0, 0, -0.6), T(0.25, 0, 0)})},
      {"scara 4 axes, Z reversed lowers the tool", 4, BuiltScara(4).FlipZ().Joints({{2, 30}, {3, 40}}),
       Chain({T(-0.5, 0, 0), T(0, 0, 0.5), T(1, 0, 0.1), T(0.75, 0, 0.25), Rz(30), T(0, 0, -lead * 30),
              T(0, 0, -40.0 / 400)})},
      {"scara 4 axes variant 1: the lift carries the column, screw included", 1,
       BuiltScara(4, 1).Joints({{2, 30}, {3, 40}}),
       Chain({T(-0.5, 0, 0), T(0, 0, 0), T(0, 0, lead * 30), T(0, 0, 40.0 / 400)})},
      {"scara 4 axes variant 1: the base disc stays", 0, BuiltScara(4, 1).Joints({{3, 40}}), T(-0.5, 0, 0)},
      {"range 3..5 turns part 4; motion -2, code -3 turns the other way", 4,
       UnitParts().Axis(0, 3, 5, -2, -3).Joints({{0, 30}}),
       Chain({T(1, 0, 0), T(1, 0, 0), T(1, 0, 0), Rz(-30), T(1, 0, 0), T(1, 0, 0)})},
      {"range 3..5 leaves part 5", 5, UnitParts().Axis(0, 3, 5, -2, -3).Joints({{0, 30}}), T(6, 0, 0)},
      {"motion 1 with code 4, and a column whose first part is 0, move nothing", 2,
       UnitParts().Axis(0, 1, 3, 1, 4).Axis(1, 0, 3, 2, 3).Joints({{0, 50}, {1, 50}}), T(3, 0, 0)},
      {"two axes at one step apply in axis order", 1,
       UnitParts().Scale(0.5f).Axis(0, 2, 2, 2, 3).Axis(1, 2, 2, 1, 1).Joints({{0, 90}, {1, 4}}),
       Chain({T(1, 0, 0), T(1, 0, 0), Rz(90), T(2, 0, 0)})},
      {"FRAME 15/2 travels by the world positions", 1,
       Robot(15, 2).Scale(2).Axis(2, 1, 2, 1, 2).Axis(3, 2, 2, 1, 1).Joints({{2, 99}, {3, 99}}).World(
           {{0, 0.5f}, {1, 0.25f}}),
       Chain({T(0, 0.5, 0), T(1, 0, 0)})},
      {"FRAME 18/4 tilted table, Y reversed", 0,
       Robot(18, 4).FlipY().Params({{5, 0.3f}, {6, 0.2f}, {7, 0.5f}}).Axis(3, 1, 1, 2, 3).Joints({{3, 40}}),
       Chain({Tilt(0.3f, -0.2f, 0.5f), Rz(40)})},
      {"FRAME 46/6 halves the real code", 0, Robot(46, 6).Axis(2, 1, 1, 2, 3).Joints({{1, 10}, {2, 20}}),
       Chain({Ry(15), Rz(20)})},
      {"FRAME 6/6 wrist on part 9", 9, Robot(6, 6).Params(wrist), Tilt(0.1f, 0.2f, 0.3f)},
      {"no wrist for other six-axis robots", 9, Robot(25, 6).Params(wrist), Identity()},
      {"FRAME 2/3 delta arm mounting", 1,
       Robot(2, 3).Axis(0, 1, 1, 2, -1).Axis(1, 2, 2, 2, -1).Joints({{0, 30}, {1, 20}}),
       Chain({Rx(90), Ry(-60), Rx(-20)})},
      {"FRAME 117 five-bar closes the linkage", 1, Robot(117, 2).Params(fiveBar).Joints({{0, 90}, {1, 90}}),
       Ry(90 - closing)},
      {"FRAME 117 second passive link", 3, Robot(117, 2).Params(fiveBar).Joints({{0, 90}, {1, 90}}),
       Ry(-(180 - closing - 90))},
      // The joint turns by -90, the correction leaves the passive link at
      // its closing angle whatever the joint did.
      {"FRAME 117 turns positions into angles once, as the joint motions do", 1,
       Robot(117, 2).Params(fiveBar).AngleScale(0.5f).Joints({{0, 180}, {1, 180}}).Axis(0, 1, 2, 2, -2),
       Chain({Ry(-90), Ry(90 - closing)})},  // the driving link and its passive link, about Y
      {"FRAME 117 that cannot close keeps the plain placement", 1,
       Robot(117, 2).Params({{0, 1}, {1, 0.2f}, {2, 0.2f}, {3, 1}, {4, 1}}).Joints({{0, 90}, {1, 90}}), Identity()},
      {"FRAME 106/2 gears the end axis to the big arm by P2", 1,
       Robot(106, 2).Params({{2, 0.5f}}).AngleScale(2).Axis(1, 1, 2, 2, -3).Joints({{0, 10}, {1, 20}}),
       Chain({Rz(-10), Rz(-40)})},
      {"FRAME 106/4 adds the lift screw of P7", 0,
       Robot(106, 4).Params({{2, 1}, {7, 36}}).Scale(0.5f).Axis(3, 1, 1, 1, 3).Joints({{2, 90}, {3, 4}}),
       Chain({T(0, 0, 36.0 / 360 * 90 * 0.5), T(0, 0, 2)})},
      {"FRAME 107/3 gears the end axis to the small arm", 0,
       Robot(107, 3).Params({{2, 2}}).Axis(2, 1, 1, 2, 3).Joints({{1, 15}, {2, 5}}), Chain({Rz(30), Rz(5)})},
      {"FRAME 107/2 has no geared axis", 0,
       Robot(107, 2).Params({{2, 2}}).Axis(2, 1, 1, 2, 3).Joints({{1, 15}, {2, 5}}), Rz(5)},
      {"FRAME 107/4 geared end axis and lift screw", 0,
       Robot(107, 4).Params({{2, 1}, {7, 36}}).Scale(1).Axis(2, 1, 1, 2, 3).Axis(3, 1, 1, 1, -3).Joints(
           {{1, 20}, {2, 30}, {3, 2}}),
       Chain({Rz(20), Rz(30), T(0, 0, -36.0 / 360 * 30), T(0, 0, -2)})},
      {"FRAME 105/5 raises the third axis by the fourth's screw (P9)", 0,
       Robot(105, 5).Params({{9, 72}}).Scale(0.5f).Axis(2, 1, 1, 1, 3).Axis(3, 2, 2, 2, 3).Joints({{2, 8}, {3, 180}}),
       Chain({T(0, 0, 72.0 / 360 * 180 * 0.5), T(0, 0, 4)})},
      {"FRAME 3/4 palletiser keeps the end link level", 0,
       Robot(3, 4).Axis(3, 1, 1, 2, 3).Joints({{1, 20}, {2, 30}, {3, 40}}),
       Chain({Ry(-20), Ry(-30), Rz(40)})},  // about -Y: the other way about Y
      {"FRAME 19/5 tilted table axis, Z reversed", 0,
       Robot(19, 5).FlipZ().Params({{10, 0.3f}, {11, 0.2f}, {12, 0.5f}}).Axis(4, 1, 1, 2, 3).Joints({{4, 40}}),
       Chain({Tilt(-0.3f, 0.2f, -0.5f), Rz(40)})},
      {"FRAME 26/6 second axis geared by P19, last axis by P5", 0,
       Robot(26, 6).Params({{19, 0.5f}, {5, 2}}).Axis(2, 1, 1, 2, 2).Axis(5, 1, 1, 2, 1).Joints(
           {{1, 30}, {2, 10}, {4, 5}, {5, 7}}),
       Chain({Ry(15), Ry(10), Rx(10), Rx(7)})},
      {"FRAME 46/6 fourth axis halved and geared by P19", 0,
       Robot(46, 6).Params({{19, 3}}).Axis(4, 1, 1, 2, 1).Joints({{3, 10}, {4, 20}}), Chain({Ry(15), Rx(20)})},
      {"FRAME 36/6 last axis geared by P5", 0,
       Robot(36, 6).Params({{5, -1}}).Axis(5, 1, 1, 2, 1).Joints({{4, 12}, {5, 3}}), Chain({Rx(-12), Rx(3)})},
      {"FRAME 76/6 variant 1 carries the wrist", 9, Robot(76, 6, 1).Params(wrist), Tilt(0.1f, 0.2f, 0.3f)},
      {"FRAME 14/4 delta, second arm mounting", 1, Robot(14, 4).Axis(1, 2, 2, 2, -1).Joints({{1, 20}}),
       Chain({Rx(90), Ry(-60), Rx(-20)})},
  };
  for (const PlacementCase &c : cases) {
    SCOPED_TRACE(c.name);
    robottest::ResetRobotState();
    record_ = ModelRecord{};
    const PartArrays a = Apply(c.setup);
    // The kind's table entry brings its family rules.
    if (record_.entry.iFrame == 0) record_.entry = robottest::EntryOf(g_iFrame, g_iFrameAxes, g_iFrameVariant);
    const orvanta_engine::Steps steps = Place(a, c.part);
    EXPECT_TRUE(steps.ok());
    const orvanta_engine::Mat4 got = steps.Matrix();
    for (int k = 0; k < 16; ++k) EXPECT_NEAR(got.m[k], c.expected.m[k], 2e-5) << "element " << k;
  }
}

// The z angle of a tilted table turns the work about the table's normal:
// the normal stays where the two tilts put it, whatever the z angle.
TEST_F(KinematicsTest, TiltedTableTurnsAboutItsOwnNormal) {
  struct Case {
    float tiltX, tiltY, turnZ;
    double normal[3];
    double xAxis[3];  // where the table's X axis ends up; not checked when NaN
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // sin 0.3 = 0.295520, cos 0.3 = 0.955336, sin 0.5 = 0.479426, cos 0.5 = 0.877583.
  const Case cases[] = {
      {0.5f, 0.3f, 0.0f, {0.295520, -0.458013, 0.838387}, {0.955336, 0.141680, -0.259343}},
      {0.5f, 0.3f, 1.2f, {0.295520, -0.458013, 0.838387}, {nan, nan, nan}},
      {0.5f, 0.3f, -2.5f, {0.295520, -0.458013, 0.838387}, {nan, nan, nan}},
      {0.5f, 0.0f, 1.5707963f, {0, -0.479426, 0.877583}, {0, 0.877583, 0.479426}},
      {0.0f, 0.0f, 0.7f, {0, 0, 1}, {0.764842, 0.644218, 0}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.tiltX << " " << c.tiltY << " " << c.turnZ);
    robottest::ResetRobotState();
    robottest::SelectRobot(18, 4);
    record_ = ModelRecord{};
    record_.entry = robottest::EntryOf(18, 4, 0);
    g_fFrameParam[5] = c.tiltX, g_fFrameParam[6] = c.tiltY, g_fFrameParam[7] = c.turnZ;
    PartArrays a{};
    SetAxis(a, 3, 1, 1, 2, 3);
    const orvanta_engine::Mat4 m = Place(a, 0).Matrix();
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(m.m[8 + k], c.normal[k], 1e-5) << "normal " << k;
      if (!std::isnan(c.xAxis[k])) {
        EXPECT_NEAR(m.m[k], c.xAxis[k], 1e-5) << "x axis " << k;
      }
    }
  }
}

// FRAME 112's swing arm hangs straight down at swing angle 0, whatever the
// swing axis's pulse count, and the swing axis turns it about -Y.
TEST_F(KinematicsTest, SwingArmRestsStraightDown) {
  const struct {
    float pulses, swing;
    double arm[3];  // the arm part's Z axis
  } cases[] = {
      {3600, 0, {0, 0, 1}},
      {10000, 0, {0, 0, 1}},
      {131072, 0, {0, 0, 1}},
      {10000, 30, {-0.5, 0, 0.866025}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.pulses << " " << c.swing);
    robottest::ResetRobotState();
    robottest::SelectRobot(112, 4);
    g_fFrameParam[0] = 100, g_fFrameParam[1] = 3600, g_fFrameParam[2] = c.pulses;
    ASSERT_EQ(store_.BuildAndSelect(g_RobotState), 0);
    record_ = store_.m_Current;
    g_fJointPos[3] = c.swing;
    const orvanta_engine::Mat4 m = Place(UnpackRecord(record_), 8).Matrix();
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(m.m[8 + k], c.arm[k], 1e-5) << k;
  }
}

TEST_F(KinematicsTest, NonFiniteValuesBreakThePlacement) {
  PartArrays a = UnitChain();
  a.fTranslatedInfor[1][2] = std::numeric_limits<float>::infinity();
  SetAxis(a, 0, 3, 3, 2, 3);
  g_fJointPos[0] = std::numeric_limits<float>::quiet_NaN();
  EXPECT_TRUE(Place(a, 0).ok());   // before the bad offset
  EXPECT_FALSE(Place(a, 1).ok());  // the offset cannot be applied
  EXPECT_FALSE(Place(a, 2).ok());  // a joint position that is not a number
  for (int part : {-1, kPartCount}) EXPECT_FALSE(Place(a, part).ok()) << part;
  // A refused step is never recorded: what was recorded is finite.
  const orvanta_engine::Steps steps = Place(a, 2);
  for (int i = 0; i < steps.size(); ++i) {
    EXPECT_TRUE(std::isfinite(steps[i].x) && std::isfinite(steps[i].y) && std::isfinite(steps[i].z));
    EXPECT_TRUE(std::isfinite(steps[i].angle));
  }
}

// How the triads point: the direction settings, then the family's rule.
TEST_F(KinematicsTest, TriadStyles) {
  const struct {
    int frame, axes;
    bool flipY, flipZ;
    float p0, p5;
    bool xNegative, yDown, zDown, zSecond;
  } cases[] = {
      {1, 4, false, false, 0, 0, false, false, false, false},  {1, 4, true, true, 0, 0, false, true, true, false},
      {17, 5, false, false, 0, 0, true, false, false, false},  {19, 5, false, false, 0, 0, true, false, false, false},
      {102, 2, false, false, 0, 0, false, false, false, true}, {100, 5, false, false, -1, 0, false, false, true, false},
      {104, 5, false, true, 1, 0, false, false, false, false}, {108, 5, false, false, 0, -1, false, false, true, false},
      {108, 5, false, true, 0, 1, false, false, false, false}, {104, 4, false, true, 1, 0, false, false, true, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::to_string(c.frame) + "/" + std::to_string(c.axes));
    robottest::ResetRobotState();
    g_bFlipY = c.flipY, g_bFlipZ = c.flipZ;
    g_fFrameParam[0] = c.p0, g_fFrameParam[5] = c.p5;
    ModelRecord record{};
    record.entry = robottest::EntryOf(c.frame, c.axes);
    const TriadStyle s = TriadStyleOf(record, g_RobotState);
    EXPECT_EQ(s.xAtNegativeEnd, c.xNegative);
    EXPECT_EQ(s.yDown, c.yDown);
    EXPECT_EQ(s.zDown, c.zDown);
    EXPECT_EQ(s.zIsSecondAxis, c.zSecond);
  }
}

// The collaborative housings belong to the collaborative arms alone.
TEST_F(KinematicsTest, CollaborativeShapes) {
  for (int i = 0; i < g_nFrameCount; ++i) {
    const FrameModelEntry &e = g_FrameTable[i];
    const bool collaborative = e.iFrame == 76 || e.iFrame == 77 || e.iFrame == 87 || e.iFrame == 88;
    ModelRecord record{};
    record.entry = e;
    EXPECT_EQ(RulesOf(record).collaborativeShapes, collaborative) << "entry " << i;
  }
}

// Where the link-chain triad sits: the steps' product and the base point
// against the shared table's matrices.
TEST_F(KinematicsTest, TriadPlacements) {
  using S = robottest::TriadPlacementSetting;
  for (const auto &c : robottest::TriadPlacementCases()) {
    SCOPED_TRACE(c.name);
    robottest::SetTriadPlacementState(c);
    ModelRecord record{};
    record.entry = robottest::EntryOf(c.frame, c.axes);
    PartArrays a{};
    a.fScale = static_cast<float>(S::fScale);
    for (int j = 0; j < 5; ++j) a.iTogetherInfor[j][3] = S::codes[j];
    a.fOCoorInfor[0] = 0.1f, a.fOCoorInfor[1] = 0.2f, a.fOCoorInfor[2] = 0.3f;
    double x = 0, y = 0;
    const orvanta_engine::Steps steps = TriadPlacement(record, a, g_RobotState, &x, &y);
    EXPECT_EQ(steps.ok(), c.placed);
    if (!c.placed) continue;
    EXPECT_FLOAT_EQ(x, c.mirrored ? -0.1f : 0.1f);
    EXPECT_FLOAT_EQ(y, c.mirrored ? -0.2f : 0.2f);
    const orvanta_engine::Mat4 got = steps.Matrix();
    const M4 want = c.expected(g_fFrameParam);
    for (int k = 0; k < 16; ++k) EXPECT_NEAR(got.m[k], want.m[k], 2e-5) << "element " << k;
  }
}

// The rods and platforms of the parallel linkages as geometry: the UVW
// stage, the two-axis delta and the spider, and the divisors that leave
// them out.
TEST_F(KinematicsTest, LinkageBlocks) {
  const auto blockOf = [](int frame, int axes) {
    ModelRecord record{};
    record.entry = robottest::EntryOf(frame, axes);
    LinkBlock block;
    const auto rule = RulesOf(record).linkBlock;
    EXPECT_NE(rule, nullptr) << frame << "/" << axes;
    if (rule) rule(&block, PartArrays{}, g_RobotState);
    return block;
  };
  float *J = g_fJointPos, *W = g_fWorldPos;

  // UVW: k = 0.7 / (P1 + P2); rods from the actuators to the platform centre.
  g_fFrameParam[1] = 30, g_fFrameParam[2] = 40;  // k = 0.01
  J[0] = 10, J[1] = 20, J[2] = 30, W[0] = 5, W[1] = 6, W[2] = 90;
  g_fAngleScale = 0.5f;
  LinkBlock uvw = blockOf(33, 3);
  ASSERT_TRUE(uvw.draw);
  ASSERT_EQ(uvw.rodCount, 3);
  const double uvwRods[3][2][3] = {{{0.35, -0.35, 0}, {0.05, 0.06, 0}},
                                   {{-0.35, 0.45, 0}, {0.05, 0.06, 0}},
                                   {{0.35, 0.55, 0}, {0.05, 0.06, 0}}};
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(uvw.rods[i].start[k], uvwRods[i][0][k], 1e-6) << i << " " << k;
      EXPECT_NEAR(uvw.rods[i].end[k], uvwRods[i][1][k], 1e-6) << i << " " << k;
    }
  EXPECT_EQ(uvw.platformPart, 3);
  EXPECT_FALSE(uvw.hasTool);
  const orvanta_engine::Mat4 platform = uvw.platform.Matrix();
  const M4 wantPlatform = Chain({T(0.05, 0.06, 0), Rz(45)});
  for (int k = 0; k < 16; ++k) EXPECT_NEAR(platform.m[k], wantPlatform.m[k], 1e-6);
  g_fFrameParam[1] = g_fFrameParam[2] = 0;
  EXPECT_FALSE(blockOf(33, 3).draw);  // zero divisor

  // Two-axis delta: s = 1 / P3; the platform at (s W0, 0, s P2 + 1 + s W1)
  // with a tool stub to (s P6, 0, s P7).
  robottest::ResetRobotState();
  J = g_fJointPos, W = g_fWorldPos;
  g_fFrameParam[0] = 1, g_fFrameParam[1] = 0.5f, g_fFrameParam[2] = 2, g_fFrameParam[3] = 4;
  g_fFrameParam[6] = 2, g_fFrameParam[7] = -4;
  W[0] = 2, W[1] = -8;
  LinkBlock delta = blockOf(102, 2);
  ASSERT_TRUE(delta.draw);
  EXPECT_EQ(delta.rodCount, 2);
  // Arms at 0 degrees: elbows at (-0.25 - 0.5, 1.5) and (0.25 + 0.5, 1.5).
  EXPECT_NEAR(delta.rods[0].start[0], -0.75, 1e-6);
  EXPECT_NEAR(delta.rods[0].start[2], 1.5, 1e-6);
  EXPECT_NEAR(delta.rods[1].start[0], 0.75, 1e-6);
  EXPECT_NEAR(delta.rods[0].end[0], 0.375, 1e-6);
  EXPECT_NEAR(delta.rods[1].end[0], 0.625, 1e-6);
  EXPECT_NEAR(delta.rods[0].end[2], -0.5, 1e-6);
  EXPECT_TRUE(delta.hasTool);
  EXPECT_EQ(delta.toolMaterial, 0);
  EXPECT_NEAR(delta.tool[0], 0.5, 1e-6);
  EXPECT_NEAR(delta.tool[2], -1.0, 1e-6);
  const orvanta_engine::Mat4 deltaPlatform = delta.platform.Matrix();
  EXPECT_NEAR(deltaPlatform.m[12], 0.5, 1e-6);
  EXPECT_NEAR(deltaPlatform.m[14], -0.5, 1e-6);
  g_fFrameParam[3] = 0;
  EXPECT_FALSE(blockOf(102, 2).draw);

  // Spider, four axes: the tool turns with the fourth joint, drawn in grey 2.
  robottest::ResetRobotState();
  J = g_fJointPos, W = g_fWorldPos;
  g_fFrameParam[0] = 200, g_fFrameParam[1] = 50, g_fFrameParam[2] = 0.7f, g_fFrameParam[3] = 1;
  g_iFrameAxes = 4;
  J[3] = 90;
  LinkBlock spider = blockOf(13, 4);
  ASSERT_TRUE(spider.draw);
  EXPECT_EQ(spider.platformPart, 9);
  ASSERT_TRUE(spider.hasTool);
  EXPECT_EQ(spider.toolMaterial, 2);
  const orvanta_engine::Mat4 turn = spider.toolTurn.Matrix();
  const M4 wantTurn = Rz(90);
  for (int k = 0; k < 16; ++k) EXPECT_NEAR(turn.m[k], wantTurn.m[k], 1e-6);
  // The tool offset (P3, P4) turned by the joint moves the platform centre.
  const orvanta_engine::Mat4 spiderPlatform = spider.platform.Matrix();
  EXPECT_NEAR(spiderPlatform.m[12], 0.0, 1e-6);
  EXPECT_NEAR(spiderPlatform.m[13], -1.0, 1e-5);
  g_iFrameAxes = 3;
  EXPECT_FALSE(blockOf(13, 3).hasTool);
  g_fFrameParam[2] = 0;
  EXPECT_FALSE(blockOf(13, 3).draw);  // zero divisor
}

// Every coupling kind: a travel (motion 1) along, or a turn (motion 2, or
// -2) about, X, Y or Z, either way round; any other motion or code moves
// nothing.
TEST_F(KinematicsTest, EveryCouplingKind) {
  const double pos = 30, scale = 0.5, angleScale = 2;
  for (int motion : {1, 2, -2, 3, 0})
    for (int code : {1, -1, 2, -2, 3, -3, 4, 0}) {
      SCOPED_TRACE("motion " + std::to_string(motion) + " code " + std::to_string(code));
      robottest::ResetRobotState();
      g_fAngleScale = static_cast<float>(angleScale);
      PartArrays a = UnitChain();
      a.fScale = static_cast<float>(scale);
      SetAxis(a, 0, 2, 4, motion, code);
      g_fJointPos[0] = static_cast<float>(pos);
      const int axis = code < 0 ? -code : code, sign = code < 0 ? -1 : 1;
      M4 move = Identity();
      if (axis >= 1 && axis <= 3) {
        const double d[3] = {axis == 1 ? 1.0 : 0.0, axis == 2 ? 1.0 : 0.0, axis == 3 ? 1.0 : 0.0};
        if (motion == 1) move = T(sign * pos * scale * d[0], sign * pos * scale * d[1], sign * pos * scale * d[2]);
        if (motion == 2 || motion == -2) move = (axis == 1 ? Rx : axis == 2 ? Ry : Rz)(sign * pos * angleScale);
      }
      const struct {
        int part;
        M4 want;
      } parts[] = {{0, T(1, 0, 0)},
                   {1, Chain({T(1, 0, 0), T(1, 0, 0), move})},
                   {3, Chain({T(1, 0, 0), T(1, 0, 0), move, T(1, 0, 0), T(1, 0, 0)})},
                   {4, T(5, 0, 0)}};  // past the last part moved
      for (const auto &p : parts) {
        const orvanta_engine::Mat4 got = Place(a, p.part).Matrix();
        for (int k = 0; k < 16; ++k) EXPECT_NEAR(got.m[k], p.want.m[k], 2e-5) << "part " << p.part << " element " << k;
      }
    }
}
