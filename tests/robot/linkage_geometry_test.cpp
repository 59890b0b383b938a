// The parallel linkages and the palletiser's sizes as plain math, without a
// display: delta elbows, tool offsets and rod joints; hexapod pose, platform
// centre and joints, leg aims and lengths; palletiser sizes; and the angle
// rule for each.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "delta_geometry.h"
#include "hexapod_geometry.h"
#include "matrix_compose.h"
#include "palletiser_geometry.h"

namespace {

using namespace robottest;

// Pi to eight places, used below in place of M_PI to turn the tool angles from radians into
// degrees and to build the expected joint bearings.
constexpr double kPiAsWritten = 3.14159265;
// Fed into parameters and positions to check that unusable input is refused.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

void ExpectPoint(const double *got, double x, double y, double z, double tol = 1e-5) {
  EXPECT_NEAR(got[0], x, tol);
  EXPECT_NEAR(got[1], y, tol);
  EXPECT_NEAR(got[2], z, tol);
}

// Compares the engine's matrix element by element against the independently composed M4, and names
// the failing index.
void ExpectMatrix(const orvanta_engine::Mat4 &got, const M4 &want, double tol = 1e-5) {
  for (int k = 0; k < 16; ++k) EXPECT_NEAR(got.m[k], want.m[k], tol) << "element " << k;
}

// The frame number follows the axis count as these tests use it: 2 for three axes, 12 otherwise.
// Only the first four parameters are set.
RobotState Delta(int axes, float p0, float p1, float p2, float p3) {
  RobotState s;
  s.iFrame = axes == 3 ? 2 : 12;
  s.iFrameAxes = axes;
  s.fFrameParam[0] = p0, s.fFrameParam[1] = p1, s.fFrameParam[2] = p2, s.fFrameParam[3] = p3;
  return s;
}

// At zero angles, each elbow sits at bearing 150, 30 or 270 degrees, at reach (p0 + p2) / p3 and
// height 1 + p2 / p3. For example, 200, 300, 600 gives a reach of 0.833 and a height of 1.5.
TEST(DeltaGeometry, ElbowsAtZeroAnglesLieInTheBasePlane) {
  const struct {
    float p0, p2, p3;
  } cases[] = {{200, 300, 600}, {100, 250, 1000}, {50, 400, 300}};
  for (const auto &c : cases) {
    const RobotState s = Delta(4, c.p0, 40, c.p2, c.p3);
    const DeltaLinkage d = DeltaGeometry(s);
    ASSERT_TRUE(d.ok);
    const double scale = 1.0 / c.p3;
    const double bearings[3] = {150, 30, 270};
    for (int k = 0; k < 3; ++k) {
      SCOPED_TRACE(k);
      const double reach = scale * (c.p0 + c.p2), b = bearings[k] * M_PI / 180;
      ExpectPoint(d.elbows[k], reach * std::cos(b), reach * std::sin(b), 1 + scale * c.p2, 1e-5);
    }
  }
}

TEST(DeltaGeometry, AMotorTurnsItsElbowByTheScaledAngle) {
  // Motor 2 at 90 with scale 0.5 lands where 45 with scale 1 does: down by
  // s * p2 * sin 45, in by s * p2 * (1 - cos 45).
  RobotState scaled = Delta(3, 200, 40, 300, 600), plain = scaled;
  scaled.fAngleScale = 0.5f;
  // 90 × 0.5 = 45. With s = 1/600 and h = 0.7071, the expected point is y = -(200 + 212.13) / 600
  // = -0.687 and z = 1 + 0.5 - 0.354 = 1.146; x is 0 on the 270-degree bearing.
  scaled.fJointPos()[2] = 90;
  plain.fJointPos()[2] = 45;
  const DeltaLinkage a = DeltaGeometry(scaled), b = DeltaGeometry(plain);
  ASSERT_TRUE(a.ok && b.ok);
  ExpectPoint(a.elbows[2], b.elbows[2][0], b.elbows[2][1], b.elbows[2][2], 1e-7);
  const double s = 1.0 / 600, h = std::sqrt(0.5);
  ExpectPoint(a.elbows[2], 0, -s * (200 + 300 * h), 1 + s * 300 - s * 300 * h);
}

// The offset (p7, p8) is turned by axis 3 times the angle scale with four axes. For example, 180 ×
// 0.5 = 90 carries (30, 0) to (0, 30). With three axes the offset comes back as stored.
TEST(DeltaGeometry, ToolOffset) {
  const struct {
    const char *name;
    int axes;
    float p7, p8, j3, scale;
    double x, y;
  } cases[] = {
      {"no offset: centred whatever the axis", 4, 0, 0, 77, 1, 0, 0},
      {"p8 = 0, p7 < 0: u is 180 degrees", 4, -30, 0, 0, 1, -30, 0},
      {"p8 = 0, p7 < 0, turned 90", 4, -30, 0, 90, 1, 0, -30},
      {"p8 < 0: the negative arc cosine", 4, 30, -30, 0, 1, 30, -30},
      {"turned by the scaled axis", 4, 30, 0, 180, 0.5f, 0, 30},
      {"three axes: as stored, unturned", 3, 30, -20, 90, 1, 30, -20},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    RobotState s = Delta(c.axes, 200, 40, 300, 600);
    s.fFrameParam[7] = c.p7, s.fFrameParam[8] = c.p8;
    s.fJointPos()[3] = c.j3;
    s.fAngleScale = c.scale;
    double x = 0, y = 0;
    ASSERT_TRUE(DeltaToolOffset(s, &x, &y));
    EXPECT_NEAR(x, c.x, 1e-4);
    EXPECT_NEAR(y, c.y, 1e-4);
  }
}

// The rod joints sit at radius p1 = 40 on the same three bearings, around the tool point less p7.
// Their height is 1 + 300k + k(-500 - 25) = 1 + 0.5 - 0.875 = 0.625.
TEST(DeltaGeometry, RodJointsSurroundTheToolPointLessItsOffset) {
  RobotState s = Delta(4, 200, 40, 300, 600);
  s.fFrameParam[7] = 10, s.fFrameParam[8] = 0, s.fFrameParam[9] = 25;
  float *W = s.fWorldPos();
  W[0] = 50, W[1] = -20, W[2] = -500;
  const DeltaLinkage d = DeltaGeometry(s);
  ASSERT_TRUE(d.ok);
  const double k = 1.0 / 600, z = 1 + k * 300 + k * (-500 - 25);
  const double cx = 50 - 10, cy = -20, c30 = std::cos(M_PI / 6), s30 = 0.5;
  ExpectPoint(d.joints[0], k * (cx - 40 * c30), k * (cy + 40 * s30), z);
  ExpectPoint(d.joints[1], k * (cx + 40 * c30), k * (cy + 40 * s30), z);
  ExpectPoint(d.joints[2], k * cx, k * (cy - 40), z);
  // The effector sits at their centre; the tool line ends at the tool point.
  const double origin[3] = {0, 0, 0};
  double centre[3];
  d.effector.Matrix().Apply(origin, centre);
  ExpectPoint(centre, k * cx, k * cy, z);
  EXPECT_TRUE(d.hasToolLine);
  // With p8 = 0, the tool line ends at k·(p7, 0, p9); a three-axis delta draws no tool line.
  ExpectPoint(d.toolEnd, k * 10, 0, k * 25);
  EXPECT_FALSE(DeltaGeometry(Delta(3, 200, 40, 300, 600)).hasToolLine);
}

// A zero rod length p3, all-NaN parameters and a NaN motor angle each make the whole linkage
// unusable.
TEST(DeltaGeometry, UnusableInputDrawsNoRods) {
  RobotState zeroRod = Delta(4, 200, 40, 300, 0);
  RobotState nanParams = Delta(4, kNaN, kNaN, kNaN, kNaN);
  for (float &p : nanParams.fFrameParam) p = kNaN;
  RobotState nanMotor = Delta(4, 200, 40, 300, 600);
  nanMotor.fJointPos()[1] = kNaN;
  for (const RobotState *s : {&zeroRod, &nanParams, &nanMotor}) EXPECT_FALSE(DeltaGeometry(*s).ok);
  // The effector's own axis only loses the effector.
  RobotState nanTurn = Delta(3, 200, 40, 300, 600);
  nanTurn.fJointPos()[3] = kNaN;
  const DeltaLinkage d = DeltaGeometry(nanTurn);
  EXPECT_TRUE(d.ok);
  EXPECT_FALSE(d.effector.ok());
}

// Every size is divided by p3. In each case a = p1/p3, b = p0/p3, f = p4/p3 and hb = a - 0.15. For
// example, 500/1000 - 0.15 = 0.35. A zero p3 fails all of them; a NaN p0 fails only b.
TEST(PalletiserGeometry, SizesInBigArmLengths) {
  const struct {
    float p0, p1, p3, p4;
    double hb, a, b, f;
    bool hbOk, bOk, fOk;
  } cases[] = {
      {200, 500, 1000, 800, 0.35, 0.5, 0.2, 0.8, true, true, true},
      {0, 0, 400, 400, -0.15, 0, 0, 1, true, true, true},
      {-100, 1000, 500, 250, 1.85, 2, -0.2, 0.5, true, true, true},
      {200, 500, 0, 800, 0, 0, 0, 0, false, false, false},
      {kNaN, 500, 1000, 800, 0.35, 0.5, 0, 0.8, true, false, true},
  };
  for (const auto &c : cases) {
    RobotState s;
    s.fFrameParam[0] = c.p0, s.fFrameParam[1] = c.p1, s.fFrameParam[3] = c.p3, s.fFrameParam[4] = c.p4;
    const PalletiserSizes z = PalletiserGeometry(s);
    SCOPED_TRACE(c.p3);
    EXPECT_EQ(z.hbOk, c.hbOk);
    // The table has no flag of its own for a, which is expected to share hb's flag.
    EXPECT_EQ(z.aOk, c.hbOk);
    EXPECT_EQ(z.bOk, c.bOk);
    EXPECT_EQ(z.fOk, c.fOk);
    if (z.hbOk) {
      EXPECT_NEAR(z.hb, c.hb, 1e-6);
      EXPECT_NEAR(z.a, c.a, 1e-6);
    }
    if (z.bOk) {
      EXPECT_NEAR(z.b, c.b, 1e-6);
    }
    if (z.fOk) {
      EXPECT_NEAR(z.f, c.f, 1e-12);
    }
  }
}

// A hexapod with all six virtual axes on controller axes 10..15.
RobotState Hexapod() {
  // The joint radius is 120, p1 = 0.3 is the joint spread, p4 = 300 gives the scale 1.5/300, and
  // p5 and p6 are the leg limits. The tool offset (5, -7, 40) puts the home centre at (-5, 7,
  // -40).
  RobotState s;
  s.iFrame = 66, s.iFrameAxes = 6;
  float *p = s.fFrameParam;
  p[0] = 120, p[1] = 0.3f, p[2] = 200, p[3] = 0.2f, p[4] = 300, p[5] = 250, p[6] = 400;
  p[8] = 5, p[9] = -7, p[10] = 40;
  for (int k = 0; k < 6; ++k) s.iWorldAxis[k] = 10 + k;
  return s;
}

TEST(HexapodGeometry, HomePoseJoints) {
  for (float p1 : {0.3f, 0.0f}) {
    RobotState s = Hexapod();
    s.fFrameParam[1] = p1;
    const HexapodPlatform h = HexapodPose(s);
    ASSERT_TRUE(h.ok);
    // 1.5 / 300 = 0.005.
    EXPECT_DOUBLE_EQ(h.s, 1.5 / 300);
    ExpectPoint(h.centre, -5, 7, -40, 1e-9);
    double phi[6];
    HexapodJointAngles(p1, phi);
    // Two thirds of kPiAsWritten: 3.14159265 × 2 / 3.
    const double third = 2.0943951000000003;
    const double want[6] = {p1 / 2.0, third - p1 / 2.0, third + p1 / 2.0, 2 * third - p1 / 2.0,
                            2 * third + p1 / 2.0, 3 * third - p1 / 2.0};
    for (int k = 0; k < 6; ++k) {
      SCOPED_TRACE(k);
      EXPECT_NEAR(phi[k], want[k], 1e-7);
      ExpectPoint(h.joints[k], 120 * std::cos(phi[k]) - 5, 120 * std::sin(phi[k]) + 7, -40, 1e-9);
    }
    // 3 × third falls short of 2π by about 7.2e-9, which is 8.6e-7 at radius 120, hence the looser
    // 1e-6 on the last pair.
    if (p1 == 0) {  // the joints pair up at 120, 240 and 360 degrees
      ExpectPoint(h.joints[1], h.joints[2][0], h.joints[2][1], h.joints[2][2], 1e-9);
      ExpectPoint(h.joints[3], h.joints[4][0], h.joints[4][1], h.joints[4][2], 1e-9);
      ExpectPoint(h.joints[5], h.joints[0][0], h.joints[0][1], h.joints[0][2], 1e-6);
    }
  }
}

// The pose (x, y, z, a, b, c) against an independent composition:
// centre = pose - Rtool^-1 Rpose tool, joint = centre + Rtool^-1 Rpose rim,
// and the platform's frame carries the rim onto the joints the legs use.
TEST(HexapodGeometry, PoseTurnsThePlatformAboutTheToolPoint) {
  RobotState s = Hexapod();
  float *p = s.fFrameParam;
  p[11] = 0.2f, p[12] = -0.1f, p[13] = 0.4f;
  const float pose[6] = {30, -20, 410, 10, -15, 25};
  for (int k = 0; k < 6; ++k) s.fWorldPos()[k] = pose[k];
  const HexapodPlatform h = HexapodPose(s);
  ASSERT_TRUE(h.ok);
  // Rotation about Z by c, then Y by b, then X by a, in GL order.
  const M4 rpose = Chain({Rz(25), Ry(-15), Rx(10)});
  const double t[3] = {p[11] * 180 / kPiAsWritten, p[12] * 180 / kPiAsWritten, p[13] * 180 / kPiAsWritten};
  // The tool turn is inverted by reversing the order and negating each angle.
  const M4 rtoolInverse = Chain({Rx(-t[0]), Ry(-t[1]), Rz(-t[2])});
  const M4 turn = rtoolInverse * rpose;
  // Applies only the upper 3×3 of the column-major matrix; the translation is ignored.
  const auto turned = [&](const double v[3], double out[3]) {
    for (int r = 0; r < 3; ++r) out[r] = turn.m[r] * v[0] + turn.m[4 + r] * v[1] + turn.m[8 + r] * v[2];
  };
  const double tool[3] = {5, -7, 40};
  double offset[3];
  turned(tool, offset);
  ExpectPoint(h.centre, 30 - offset[0], -20 - offset[1], 410 - offset[2], 1e-4);
  const orvanta_engine::Mat4 frame = HexapodPlatformSteps(h).Matrix();
  // The platform frame translates to the scaled centre, then applies the combined turn.
  ExpectMatrix(frame, T(h.s * h.centre[0], h.s * h.centre[1], h.s * h.centre[2]) * turn, 1e-5);
  double phi[6];
  HexapodJointAngles(p[1], phi);
  for (int k = 0; k < 6; ++k) {
    // A rim point at scaled radius 120 on the platform plane should land on the scaled joint.
    const double rim[3] = {h.s * 120 * std::cos(phi[k]), h.s * 120 * std::sin(phi[k]), 0};
    double onFrame[3];
    frame.Apply(rim, onFrame);
    ExpectPoint(onFrame, h.s * h.joints[k][0], h.s * h.joints[k][1], h.s * h.joints[k][2], 1e-5);
  }
}

// The pose angle 90 is halved to 45 and the position 100 is left as is. The tool angle of π/2
// reads as 90 degrees and is not scaled. The tool's inverse is Rx(-90).
TEST(HexapodGeometry, AngleScaleTurnsThePoseOnceAndNeverTheTool) {
  RobotState s = Hexapod();
  s.fFrameParam[8] = s.fFrameParam[9] = s.fFrameParam[10] = 0;
  s.fFrameParam[11] = static_cast<float>(kPiAsWritten / 2);
  s.fAngleScale = 0.5f;
  const float pose[6] = {100, 0, 0, 90, 0, 0};
  for (int k = 0; k < 6; ++k) s.fWorldPos()[k] = pose[k];
  const HexapodPlatform h = HexapodPose(s);
  EXPECT_DOUBLE_EQ(h.pose[0], 100);
  EXPECT_DOUBLE_EQ(h.pose[3], 45);
  EXPECT_NEAR(h.toolDegrees[0], 90, 1e-4);
  ExpectMatrix(HexapodPlatformSteps(h).Matrix(), Chain({T(h.s * 100, 0, 0), Rx(-90), Rx(45)}));
}

TEST(HexapodGeometry, AnAbsentVirtualAxisReadsZeroInItsOwnSlot) {
  RobotState s = Hexapod();
  const float pose[6] = {30, -20, 410, 10, -15, 25};
  for (int k = 0; k < 6; ++k) s.fWorldPos()[k] = pose[k];
  // With axis 2 absent, only the z slot reads 0; the other slots keep their own values and do not
  // shift down.
  s.iWorldAxis[2] = -1;
  const HexapodPlatform h = HexapodPose(s);
  const double want[6] = {30, -20, 0, 10, -15, 25};
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(h.pose[k], want[k], 1e-9) << k;
}

TEST(HexapodGeometry, UnusableInput) {
  RobotState zeroLeg = Hexapod();
  // A zero rest leg p4 makes the scale 1.5/p4 unusable.
  zeroLeg.fFrameParam[4] = 0;
  EXPECT_FALSE(HexapodPose(zeroLeg).ok);
  RobotState nan = Hexapod();
  for (float &p : nan.fFrameParam) p = kNaN;
  EXPECT_FALSE(HexapodPose(nan).ok);
  RobotState nanPose = Hexapod();
  // A NaN pose angle makes both the pose and its platform steps unusable.
  nanPose.fWorldPos()[4] = kNaN;
  const HexapodPlatform h = HexapodPose(nanPose);
  EXPECT_FALSE(h.ok);
  EXPECT_FALSE(HexapodPlatformSteps(h).ok());
}

// The leg's local origin must map to from, and (0, 0, length) must map to to. The vertical and
// nearly vertical cases exercise aiming along Z.
TEST(HexapodGeometry, LegsAimTheirLocalZAtTheOtherEnd) {
  const struct {
    const char *name;
    double from[3], to[3];
  } cases[] = {
      {"slanted", {0.1, 0.2, 1.5}, {0.6, -0.3, 0.1}},
      {"straight down", {0.3, 0.4, 1.5}, {0.3, 0.4, 0.1}},
      {"straight up", {0.3, 0.4, 0.1}, {0.3, 0.4, 1.5}},
      {"nearly down", {0.3, 0.4, 1.5}, {0.3 + 1e-12, 0.4, 0.1}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const LegPiece leg = AimLeg(c.from, c.to);
    ASSERT_TRUE(leg.steps.ok());
    const double d[3] = {c.to[0] - c.from[0], c.to[1] - c.from[1], c.to[2] - c.from[2]};
    const double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    EXPECT_NEAR(leg.distance, length, 1e-12);
    const double base[3] = {0, 0, 0}, tip[3] = {0, 0, length};
    double got[3];
    leg.steps.Matrix().Apply(base, got);
    ExpectPoint(got, c.from[0], c.from[1], c.from[2]);
    leg.steps.Matrix().Apply(tip, got);
    ExpectPoint(got, c.to[0], c.to[1], c.to[2]);
  }
  const double p[3] = {0.3, 0.4, 1.5}, nan[3] = {kNaN, 0, 0};
  EXPECT_FALSE(AimLeg(p, p).steps.ok());  // a zero leg has no direction
  EXPECT_FALSE(AimLeg(p, nan).steps.ok());
}

// The rod length is capped at s × p6 = 0.005 × 400 = 2: a distance of 1 stays 1, and 3 becomes 2.
TEST(HexapodGeometry, UpperRodsNeverOutgrowTheLongestLeg) {
  const double s = 1.5 / 300;
  const struct {
    double distance, want;
  } cases[] = {{1.0, 1.0}, {s * 400, s * 400}, {3.0, s * 400}};
  for (const auto &c : cases) EXPECT_DOUBLE_EQ(UpperRodLength(c.distance, s, 400), c.want) << c.distance;
}

}  // namespace
