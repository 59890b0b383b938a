// Part placement read back from a real GL context: the modelview matrix
// after PlacePart against matrices composed independently here, and
// transformed vertices (feedback mode) where positions matter.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <initializer_list>
#include <limits>

#include "gl_harness.h"
#include "model_store.h"
#include "robot_test_support.h"

namespace {

// Column-major 4x4, composed left to right as GL multiplies.
struct M4 {
  double m[16];
};

M4 Identity() {
  M4 r{};
  r.m[0] = r.m[5] = r.m[10] = r.m[15] = 1;
  return r;
}

M4 operator*(const M4 &a, const M4 &b) {
  M4 r{};
  for (int c = 0; c < 4; ++c)
    for (int row = 0; row < 4; ++row)
      for (int k = 0; k < 4; ++k) r.m[4 * c + row] += a.m[4 * k + row] * b.m[4 * c + k];
  return r;
}

M4 T(double x, double y, double z) {
  M4 r = Identity();
  r.m[12] = x;
  r.m[13] = y;
  r.m[14] = z;
  return r;
}

// Rotation by deg degrees about the unit axis along (x, y, z) (Rodrigues).
M4 R(double deg, double x, double y, double z) {
  const double n = std::sqrt(x * x + y * y + z * z);
  x /= n, y /= n, z /= n;
  const double a = deg * M_PI / 180, c = std::cos(a), s = std::sin(a), t = 1 - c;
  M4 r = Identity();
  r.m[0] = t * x * x + c, r.m[4] = t * x * y - s * z, r.m[8] = t * x * z + s * y;
  r.m[1] = t * x * y + s * z, r.m[5] = t * y * y + c, r.m[9] = t * y * z - s * x;
  r.m[2] = t * x * z - s * y, r.m[6] = t * y * z + s * x, r.m[10] = t * z * z + c;
  return r;
}
M4 Rx(double d) { return R(d, 1, 0, 0); }
M4 Ry(double d) { return R(d, 0, 1, 0); }
M4 Rz(double d) { return R(d, 0, 0, 1); }

M4 Chain(std::initializer_list<M4> steps) {
  M4 r = Identity();
  for (const M4 &s : steps) r = r * s;
  return r;
}

constexpr double kDeg = 180 / M_PI;

// Rotary table tilt: about X by a, about the turned Y by b, about the tilted
// table normal by t (radians).
M4 Tilt(double a, double b, double t) {
  const double axis[3] = {std::sin(b), -std::sin(a) * std::cos(b),
                          std::cos(a) * (std::sin(a) * (1 - std::cos(b)) * (1 - std::sin(a)) + std::cos(b))};
  return Chain({Rx(a * kDeg), R(b * kDeg, 0, std::cos(a), std::sin(a)), R(t * kDeg, axis[0], axis[1], axis[2])});
}

class PlacementTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gltest::EnsureContext();
    robottest::ResetRobotState();
  }
  void TearDown() override { robottest::ResetRobotState(); }

 public:
  // A built standard SCARA with the test parameters, unpacked for placement.
  PartArrays Scara(int axes, int variant = 0) {
    robottest::SetScaraParameters();
    robottest::SelectRobot(1, axes, variant);
    EXPECT_EQ(store_.BuildAndSelect(), 0);
    return UnpackRecord(store_.m_Current);
  }

  bool Place(const PartArrays &a, int part, M4 *out) {
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const bool ok = store_.PlacePart(store_.m_Current, part, a.iDraw, a.fParametersInfor, a.fTranslatedInfor,
                                     a.fRotatedInfor, a.iTogetherInfor, a.fOCoorInfor, a.fScale);
    gltest::ReadModelview(out->m);
    return ok;
  }

  CModelStore store_;
};

// A bare chain: every part one unit along X from the previous one.
PartArrays UnitChain() {
  PartArrays a{};
  for (auto &row : a.fTranslatedInfor) row[0] = 1;
  a.fScale = 1;
  return a;
}

void SetAxis(PartArrays &a, int j, int first, int last, int motion, int code) {
  a.iTogetherInfor[j][0] = first;
  a.iTogetherInfor[j][1] = last;
  a.iTogetherInfor[j][2] = motion;
  a.iTogetherInfor[j][3] = code;
}

struct PlacementCase {
  const char *name;
  int part;
  std::function<PartArrays(PlacementTest &)> setup;  // sets the robot state too
  std::function<M4()> expected;
};

}  // namespace

TEST_F(PlacementTest, ModelviewMatchesIndependentComposition) {
  const double lead = 20.0 / 360 / 400;  // screw travel per degree, in drawing units
  const PlacementCase cases[] = {
      {"scara 2 axes, small arm, angle scale 0.5", 3,
       [](PlacementTest &t) {
         auto a = t.Scara(2);
         g_fAngleScale = 0.5f;
         g_fJointPos[0] = 60, g_fJointPos[1] = 90;
         return a;
       },
       [] { return Chain({T(-0.5, 0, 0), T(0, 0, 0.5), Rz(30), T(1, 0, 0.1), Rz(45), Rz(180)}); }},
      {"scara 2 axes, Y reversed", 3,
       [](PlacementTest &t) {
         g_bFlipY = true;
         auto a = t.Scara(2);
         g_fJointPos[0] = 30, g_fJointPos[1] = 45;
         return a;
       },
       [] { return Chain({T(-0.5, 0, 0), T(0, 0, 0.5), Rz(-30), T(1, 0, 0.1), Rz(-45), Rz(180)}); }},
      {"scara 4 axes, tool triad with screw and lift", 6,
       [](PlacementTest &t) {
         auto a = t.Scara(4);
         g_fJointPos[0] = 10, g_fJointPos[1] = 20, g_fJointPos[2] = 30, g_fJointPos[3] = 40;
         return a;
       },
       [=] {
         return Chain({T(-0.5, 0, 0), T(0, 0, 0.5), Rz(10), T(1, 0, 0.1), Rz(20), T(0.75, 0, 0.25), Rz(30),
                       T(0, 0, lead * 30), T(0, 0, 40.0 / 400), T(0, 0, -0.6), T(0.25, 0, 0)});
       }},
      {"scara 4 axes, Z reversed lowers the tool", 4,
       [](PlacementTest &t) {
         g_bFlipZ = true;
         auto a = t.Scara(4);
         g_fJointPos[2] = 30, g_fJointPos[3] = 40;
         return a;
       },
       [=] {
         return Chain({T(-0.5, 0, 0), T(0, 0, 0.5), T(1, 0, 0.1), T(0.75, 0, 0.25), Rz(30), T(0, 0, -lead * 30),
                       T(0, 0, -40.0 / 400)});
       }},
      {"scara 4 axes variant 1: the lift carries the column, screw included", 1,
       [](PlacementTest &t) {
         auto a = t.Scara(4, 1);
         g_fJointPos[2] = 30, g_fJointPos[3] = 40;
         return a;
       },
       [=] { return Chain({T(-0.5, 0, 0), T(0, 0, 0), T(0, 0, lead * 30), T(0, 0, 40.0 / 400)}); }},
      {"scara 4 axes variant 1: the base disc stays", 0, [](PlacementTest &t) {
         auto a = t.Scara(4, 1);
         g_fJointPos[3] = 40;
         return a;
       },
       [] { return T(-0.5, 0, 0); }},
      {"range 3..5 turns part 4; motion -2, code -3 turns the other way", 4,
       [](PlacementTest &) {
         auto a = UnitChain();
         SetAxis(a, 0, 3, 5, -2, -3);
         g_fJointPos[0] = 30;
         return a;
       },
       [] { return Chain({T(1, 0, 0), T(1, 0, 0), T(1, 0, 0), Rz(-30), T(1, 0, 0), T(1, 0, 0)}); }},
      {"range 3..5 leaves part 5", 5,
       [](PlacementTest &) {
         auto a = UnitChain();
         SetAxis(a, 0, 3, 5, -2, -3);
         g_fJointPos[0] = 30;
         return a;
       },
       [] { return T(6, 0, 0); }},
      {"motion 1 with code 4, and a column whose first part is 0, move nothing", 2,
       [](PlacementTest &) {
         auto a = UnitChain();
         SetAxis(a, 0, 1, 3, 1, 4);
         SetAxis(a, 1, 0, 3, 2, 3);
         g_fJointPos[0] = g_fJointPos[1] = 50;
         return a;
       },
       [] { return T(3, 0, 0); }},
      {"two axes at one step apply in axis order", 1,
       [](PlacementTest &) {
         auto a = UnitChain();
         a.fScale = 0.5f;
         SetAxis(a, 0, 2, 2, 2, 3);
         SetAxis(a, 1, 2, 2, 1, 1);
         g_fJointPos[0] = 90, g_fJointPos[1] = 4;
         return a;
       },
       [] { return Chain({T(1, 0, 0), T(1, 0, 0), Rz(90), T(2, 0, 0)}); }},
      {"FRAME 15/2 travels by the world positions", 1,
       [](PlacementTest &) {
         robottest::SelectRobot(15, 2);
         PartArrays a{};
         a.fScale = 2;
         SetAxis(a, 2, 1, 2, 1, 2);
         SetAxis(a, 3, 2, 2, 1, 1);
         g_fJointPos[2] = g_fJointPos[3] = 99;
         g_fWorldPos[0] = 0.5f, g_fWorldPos[1] = 0.25f;
         return a;
       },
       [] { return Chain({T(0, 0.5, 0), T(1, 0, 0)}); }},
      {"FRAME 18/4 tilted table, Y reversed", 0,
       [](PlacementTest &) {
         robottest::SelectRobot(18, 4);
         g_bFlipY = true;
         g_fFrameParam[5] = 0.3f, g_fFrameParam[6] = 0.2f, g_fFrameParam[7] = 0.5f;
         PartArrays a{};
         SetAxis(a, 3, 1, 1, 2, 3);
         g_fJointPos[3] = 40;
         return a;
       },
       [] { return Chain({Tilt(0.3f, -0.2f, 0.5f), Rz(40)}); }},
      {"FRAME 46/6 halves the real code", 0,
       [](PlacementTest &) {
         robottest::SelectRobot(46, 6);
         PartArrays a{};
         SetAxis(a, 2, 1, 1, 2, 3);
         g_fJointPos[1] = 10, g_fJointPos[2] = 20;
         return a;
       },
       [] { return Chain({Ry(15), Rz(20)}); }},
      {"FRAME 6/6 wrist on part 9", 9,
       [](PlacementTest &) {
         robottest::SelectRobot(6, 6);
         g_fFrameParam[16] = 0.1f, g_fFrameParam[17] = 0.2f, g_fFrameParam[18] = 0.3f;
         return PartArrays{};
       },
       [] { return Tilt(0.1f, 0.2f, 0.3f); }},
      {"no wrist for other six-axis robots", 9,
       [](PlacementTest &) {
         robottest::SelectRobot(25, 6);
         g_fFrameParam[16] = 0.1f, g_fFrameParam[17] = 0.2f, g_fFrameParam[18] = 0.3f;
         return PartArrays{};
       },
       [] { return Identity(); }},
      {"FRAME 2/3 delta arm mounting", 1,
       [](PlacementTest &) {
         robottest::SelectRobot(2, 3);
         PartArrays a{};
         SetAxis(a, 0, 1, 1, 2, -1);
         SetAxis(a, 1, 2, 2, 2, -1);
         g_fJointPos[0] = 30, g_fJointPos[1] = 20;
         return a;
       },
       [] { return Chain({Rx(90), Ry(-60), Rx(-20)}); }},
      {"FRAME 117 five-bar closes the linkage", 1,
       [](PlacementTest &) {
         robottest::SelectRobot(117, 2);
         const float p[5] = {1, 1.5f, 1.5f, 1, 1};
         for (int k = 0; k < 5; ++k) g_fFrameParam[k] = p[k];
         g_fJointPos[0] = g_fJointPos[1] = 90;
         return PartArrays{};
       },
       // Elbows at (0, 1) and (1, 1): the passive links meet at acos(1/3).
       [] { return Ry(90 - 70.52877936550931); }},
      {"FRAME 117 second passive link", 3,
       [](PlacementTest &) {
         robottest::SelectRobot(117, 2);
         const float p[5] = {1, 1.5f, 1.5f, 1, 1};
         for (int k = 0; k < 5; ++k) g_fFrameParam[k] = p[k];
         g_fJointPos[0] = g_fJointPos[1] = 90;
         return PartArrays{};
       },
       [] { return Ry(-(180 - 70.52877936550931 - 90)); }},
      {"FRAME 117 turns positions into angles once, as the joint motions do", 1,
       [](PlacementTest &) {
         robottest::SelectRobot(117, 2);
         const float p[5] = {1, 1.5f, 1.5f, 1, 1};
         for (int k = 0; k < 5; ++k) g_fFrameParam[k] = p[k];
         g_fAngleScale = 0.5f;
         g_fJointPos[0] = g_fJointPos[1] = 180;
         PartArrays a{};
         SetAxis(a, 0, 1, 2, 2, -2);  // the driving link and its passive link, about Y
         return a;
       },
       // The joint turns by -90, the correction leaves the passive link at
       // its closing angle whatever the joint did.
       [] { return Chain({Ry(-90), Ry(90 - 70.52877936550931)}); }},
      {"FRAME 117 that cannot close keeps the plain placement", 1,
       [](PlacementTest &) {
         robottest::SelectRobot(117, 2);
         const float p[5] = {1, 0.2f, 0.2f, 1, 1};
         for (int k = 0; k < 5; ++k) g_fFrameParam[k] = p[k];
         g_fJointPos[0] = g_fJointPos[1] = 90;
         return PartArrays{};
       },
       [] { return Identity(); }},
  };
  for (const PlacementCase &c : cases) {
    SCOPED_TRACE(c.name);
    robottest::ResetRobotState();
    const PartArrays a = c.setup(*this);
    M4 got;
    EXPECT_TRUE(Place(a, c.part, &got));
    const M4 want = c.expected();
    for (int k = 0; k < 16; ++k) EXPECT_NEAR(got.m[k], want.m[k], 2e-5) << "element " << k;
  }
}

TEST_F(PlacementTest, NonFiniteValuesNeverReachTheMatrix) {
  PartArrays a = UnitChain();
  a.fTranslatedInfor[1][2] = std::numeric_limits<float>::infinity();
  SetAxis(a, 0, 3, 3, 2, 3);
  g_fJointPos[0] = std::numeric_limits<float>::quiet_NaN();
  M4 got;
  EXPECT_TRUE(Place(a, 0, &got));   // before the bad offset
  EXPECT_FALSE(Place(a, 1, &got));  // the offset cannot be applied
  for (double v : got.m) EXPECT_TRUE(std::isfinite(v));
  EXPECT_FALSE(Place(a, 2, &got));  // a joint position that is not a number
  for (double v : got.m) EXPECT_TRUE(std::isfinite(v));
}

TEST_F(PlacementTest, QuillFollowsTheLiftAndTheEndAxis) {
  const PartArrays a = Scara(4);
  auto quill = [&] {
    return gltest::Bounds(gltest::Capture([&] {
      store_.PlacePart(store_.m_Current, 4, a.iDraw, a.fParametersInfor, a.fTranslatedInfor, a.fRotatedInfor,
                       a.iTogetherInfor, a.fOCoorInfor, a.fScale);
      store_.DrawScaraQuill();
    }));
  };
  const gltest::Box rest = quill();
  ASSERT_FALSE(rest.empty);
  // Shaft from 0.5 below to 1.0 above the tool flange at 0.85.
  EXPECT_NEAR(rest.lo[2], 0.35, 1e-4);
  EXPECT_NEAR(rest.hi[2], 1.85, 1e-4);

  g_fJointPos[3] = 100;  // lift: 100 controller units at scale 1/400
  const gltest::Box lifted = quill();
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(lifted.lo[k] - rest.lo[k], k == 2 ? 0.25 : 0.0, 1e-4);
    EXPECT_NEAR(lifted.hi[k] - rest.hi[k], k == 2 ? 0.25 : 0.0, 1e-4);
  }

  g_fJointPos[3] = 0;
  g_fJointPos[2] = 90;  // a quarter turn of the end axis also screws the quill up by a quarter lead
  const gltest::Box turned = quill();
  EXPECT_NEAR(turned.hi[2] - rest.hi[2], 20.0 / 4 / 400, 1e-4);
  // The bracket, on the flange's +X side at rest, turns to the +Y side.
  const double cx = -0.5 + 1.0 + 0.75;  // the quill's axis: base, big arm, small arm
  EXPECT_NEAR(rest.hi[0] - cx, 0.055, 1e-3);
  EXPECT_NEAR(turned.hi[1], 0.055, 1e-3);
}

// The end-of-arm triad of the rotary tables and FRAME 116, read back through
// feedback mode: the ends of its three axis lines against the triad's points
// carried through matrices composed here.
TEST_F(PlacementTest, LinkChainTriadPlacements) {
  const double o[3] = {0.1, 0.2, 0.3};  // fOCoorInfor
  const double J[5] = {10, 20, 30, 40, 50}, A = 0.5, L = 200, fScale = 0.01;
  // Axis codes c0..c4: -1, 2, 3, 3, -3; flip Y set, flip Z clear.
  const float sy = -1, sz = 1;
  const struct {
    const char *name;
    int frame, axes;
    std::vector<std::pair<int, float>> params;
    std::function<M4(const float *p)> expected;
    bool mirrored;
  } cases[] = {
      {"rotary table", 11, 3, {}, [&](const float *) { return Rz(J[2] * A); }, false},
      {"offset rotary table, workpiece frame", 18, 4, {{5, 0.1f}, {6, 0.2f}, {7, 0.3f}, {8, 1}},
       [&](const float *p) { return Chain({Tilt(p[5], sy * p[6], sz * p[7]), Rz(J[3] * A)}); }, false},
      {"offset rotary table, base frame", 18, 4, {{0, 50}, {1, 60}, {4, 70}, {8, 0}},
       [&](const float *p) {
         const double M = 110;
         return Chain({T(-0.8 * p[0] / M, -sy * 0.8 * p[1] / M, -0.8 * p[4] / M + 0.11),
                       T(-J[0] * fScale, J[1] * fScale, J[2] * fScale), Rz(J[3] * A)});
       },
       false},
      {"offset rotary table, base frame, no offsets", 18, 4, {{4, 70}, {8, 0}},
       [&](const float *) {
         return Chain({T(0, 0, 0.11), T(-J[0] * fScale, J[1] * fScale, J[2] * fScale), Rz(J[3] * A)});
       },
       false},
      {"offset rotary table, neither frame", 18, 4, {{5, 0.1f}, {8, 2}}, [](const float *) { return Identity(); },
       false},
      {"double rotary table", 17, 5, {{0, 50}, {1, 60}, {4, 70}, {5, 80}},
       [&](const float *p) {
         return Chain({T(0.8 * p[4] / L, sy * 0.8 * p[0] / L + 0.675, sz * 0.8 * p[1] / L + 0.45),
                       Rx(3 * J[3] * A), T(-0.8 * p[4] / L, sy * 0.8 * (p[5] - p[0]) / L, 0), Rz(-J[4] * A),
                       T(0.8 * p[4] / L, -sy * 0.8 * p[5] / L, -sz * 0.8 * p[1] / L)});
       },
       false},
      {"offset double rotary table, workpiece frame", 19, 5,
       {{0, 50}, {1, 60}, {4, 70}, {5, 80}, {8, 10}, {9, 20}, {10, 0.1f}, {11, 0.2f}, {12, 0.3f}, {13, 1}},
       [&](const float *p) {
         return Chain({T((0.8 * p[8] - 0.8 * p[4]) / L, sy * 0.8 * p[0] / L + 0.675, sz * 0.8 * p[1] / L + 0.45),
                       Rx(3 * J[3] * A),
                       T(0.8 * (p[4] - p[8]) / L, sy * 0.8 * (p[5] - p[0]) / L, sz * 0.8 * (p[9] - p[1]) / L),
                       Tilt(-p[10], sy * p[11], sz * p[12]), Rz(-J[4] * A)});
       },
       false},
      {"offset double rotary table, base frame", 19, 5, {{0, 50}, {1, 60}, {4, 70}, {5, 80}, {13, 0}},
       [&](const float *p) {
         return Chain({T(0.8 * p[4] / L, sy * 0.8 * p[0] / L + 0.675, sz * 0.8 * p[1] / L + 0.45),
                       T(-0.8 * p[4] / L, sy * 0.8 * (p[5] - p[0]) / L, 0),
                       T(0.8 * p[4] / L, -sy * 0.8 * p[5] / L, -sz * 0.8 * p[1] / L),
                       T(-J[0] * fScale, sy * J[1] * fScale, sz * J[2] * fScale), Rx(3 * J[3] * A), Rz(-J[4] * A)});
       },
       false},
      {"workpiece rotation and swing", 116, 5, {}, [](const float *) { return Rx(180); }, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    robottest::ResetRobotState();
    robottest::SelectRobot(c.frame, c.axes);
    for (const auto &p : c.params) g_fFrameParam[p.first] = p.second;
    g_bFlipY = true;
    g_fAngleScale = static_cast<float>(A);
    g_fAxisLength[0] = static_cast<float>(L);
    for (int j = 0; j < 5; ++j) g_fJointPos[j] = static_cast<float>(J[j]);
    double blocks[3][kPartCount][3] = {};
    ModelRecord rec{};
    rec.fParametersInfor = blocks[0];
    rec.fTranslatedInfor = blocks[1];
    rec.fRotatedInfor = blocks[2];
    rec.fScale = static_cast<float>(fScale);
    const int32_t codes[5] = {-1, 2, 3, 3, -3};
    for (int j = 0; j < 5; ++j) rec.iTogetherInfor[3][j] = codes[j];
    for (int k = 0; k < 3; ++k) rec.fOCoorInfor[k] = static_cast<float>(o[k]);

    std::vector<gltest::Primitive> lines;
    for (const auto &prim : gltest::Capture([&] { store_.DrawLinkChain(rec); }))
      if (prim.kind == GL_LINE_TOKEN || prim.kind == GL_LINE_RESET_TOKEN) lines.push_back(prim);
    ASSERT_GE(lines.size(), 8u);
    const M4 m = c.expected(g_fFrameParam);
    const double x = c.mirrored ? -o[0] : o[0], y = c.mirrored ? -o[1] : o[1], z = o[2];
    // The X axis line, then (after the X letter's two strokes) the Y axis
    // line, then (after the Y letter's three) the Z axis line.
    const struct {
      size_t line;
      double from[3], to[3];
    } axes[] = {{0, {x - 1, y, z}, {x + 1, y, z}}, {3, {x, y - 1, z}, {x, y + 1, z}}, {7, {x, y, z - 1}, {x, y, z + 1}}};
    for (const auto &axis : axes) {
      for (int end = 0; end < 2; ++end) {
        const double *p = end ? axis.to : axis.from;
        const gltest::Vertex &v = lines[axis.line].v[end];
        const double got[3] = {v.x, v.y, v.z};
        for (int r = 0; r < 3; ++r) {
          const double want = m.m[r] * p[0] + m.m[4 + r] * p[1] + m.m[8 + r] * p[2] + m.m[12 + r];
          EXPECT_NEAR(got[r], want, 2e-5) << "line " << axis.line << " end " << end << " coordinate " << r;
        }
      }
    }
  }
}
