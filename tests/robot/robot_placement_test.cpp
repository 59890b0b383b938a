// The painter applies what the placement math computed: the modelview
// matrix read back from a real GL context after PlacePart against the
// steps' product, and transformed vertices (feedback mode) where positions
// matter. The placement rules themselves are tested as plain math
// (robot_kinematics_test.cpp).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "gl_harness.h"
#include "matrix_compose.h"
#include "model_store.h"
#include "placement.h"
#include "robot_test_support.h"
#include "scara_models.h"
#include "triad_placement_cases.h"

namespace {

using namespace robottest;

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
    EXPECT_EQ(store_.BuildAndSelect(g_RobotState), 0);
    return UnpackRecord(store_.m_Current);
  }

  bool Place(const PartArrays &a, int part, M4 *out) {
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const bool ok = store_.PlacePart(store_.m_Current, part, a.fTranslatedInfor, a.fRotatedInfor, a.iTogetherInfor,
                                     a.fScale, g_RobotState);
    gltest::ReadModelview(out->m);
    return ok;
  }

  CModelStore store_;
};

}  // namespace

TEST_F(PlacementTest, ModelviewIsTheProductOfTheSteps) {
  for (int axes : {2, 4}) {
    const PartArrays a = Scara(axes);
    g_fAngleScale = 0.5f;
    g_fJointPos[0] = 60, g_fJointPos[1] = -90, g_fJointPos[2] = 45, g_fJointPos[3] = 120;
    for (int part = 0; part < kPartCount; ++part) {
      SCOPED_TRACE(std::to_string(axes) + " axes, part " + std::to_string(part));
      M4 got;
      EXPECT_TRUE(Place(a, part, &got));
      const orvanta_engine::Mat4 want = PartPlacement(store_.m_Current, part, a.fTranslatedInfor, a.fRotatedInfor,
                                                      a.iTogetherInfor, a.fScale, g_RobotState)
                                            .Matrix();
      for (int k = 0; k < 16; ++k) EXPECT_NEAR(got.m[k], want.m[k], 2e-5) << "element " << k;
    }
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
        store_.PlacePart(store_.m_Current, 4, a.fTranslatedInfor, a.fRotatedInfor, a.iTogetherInfor, a.fScale,
                       g_RobotState);
      DrawScaraQuill(store_);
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
  using S = robottest::TriadPlacementSetting;
  const double o[3] = {0.1, 0.2, 0.3};  // fOCoorInfor
  for (const auto &c : robottest::TriadPlacementCases()) {
    if (!c.placed) continue;
    SCOPED_TRACE(c.name);
    robottest::SetTriadPlacementState(c);
    double blocks[3][kPartCount][3] = {};
    ModelRecord rec{};
    rec.fParametersInfor = blocks[0];
    rec.fTranslatedInfor = blocks[1];
    rec.fRotatedInfor = blocks[2];
    rec.fScale = static_cast<float>(S::fScale);
    for (int j = 0; j < 5; ++j) rec.iTogetherInfor[3][j] = S::codes[j];
    for (int k = 0; k < 3; ++k) rec.fOCoorInfor[k] = static_cast<float>(o[k]);

    rec.entry = robottest::EntryOf(c.frame, c.axes);
    std::vector<gltest::Primitive> lines;
    for (const auto &prim : gltest::Capture([&] { store_.DrawLinkChain(rec, g_RobotState); }))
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
