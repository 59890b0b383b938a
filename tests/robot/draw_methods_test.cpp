// The family draw methods in a real Mesa context, read back through
// feedback mode where a fault would show: the delta's rods end at the
// effector joints, the palletiser's end rod hangs its record length, a
// vertical hexapod leg runs from its platform joint straight down, the
// swing SCARA's pedestal moves with part 0, an all-zero wrist row draws
// nothing, the collaborative method paints what the link chain paints, the
// triad follows the setting, and degenerate parameters draw cleanly.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "delta_geometry.h"
#include "gl_harness.h"
#include "hexapod_geometry.h"
#include "model_store.h"
#include "robot_test_support.h"

namespace {

using gltest::Capture;
using gltest::Primitive;
using robottest::OwnedRecord;

bool IsLine(const Primitive &p) { return p.kind == GL_LINE_TOKEN || p.kind == GL_LINE_RESET_TOKEN; }

std::vector<Primitive> Lines(const std::vector<Primitive> &prims) {
  std::vector<Primitive> lines;
  for (const Primitive &p : prims)
    if (IsLine(p)) lines.push_back(p);
  return lines;
}

// Polygon corners within reach of the vertical line through (x, y).
gltest::Box PolygonsNear(const std::vector<Primitive> &prims, double x, double y, double reach) {
  gltest::Box box;
  for (const Primitive &p : prims) {
    if (p.kind != GL_POLYGON_TOKEN) continue;
    for (const auto &v : p.v) {
      if (std::hypot(v.x - x, v.y - y) > reach) continue;
      const double c[3] = {v.x, v.y, v.z};
      for (int k = 0; k < 3; ++k) {
        box.lo[k] = box.empty ? c[k] : std::min(box.lo[k], c[k]);
        box.hi[k] = box.empty ? c[k] : std::max(box.hi[k], c[k]);
      }
      box.empty = false;
    }
  }
  return box;
}

class DrawMethodTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gltest::EnsureContext();
    robottest::ResetRobotState();
  }
  void TearDown() override { robottest::ResetRobotState(); }
  CModelStore store_;
};

TEST_F(DrawMethodTest, DeltaRodsRunFromTheElbowsToTheEffectorJoints) {
  for (int frame : {2, 12}) {
    SCOPED_TRACE(frame);
    robottest::ResetRobotState();
    OwnedRecord r;
    robottest::DeltaRecord(r, frame, frame == 2 ? 3 : 4);
    g_bShowCoor = false;
    g_fJointPos[0] = 20, g_fJointPos[1] = -10, g_fJointPos[2] = 35, g_fJointPos[3] = 60;
    g_fWorldPos[0] = 40, g_fWorldPos[1] = -25, g_fWorldPos[2] = -500;
    const DeltaLinkage d = DeltaGeometry(g_RobotState);
    ASSERT_TRUE(d.ok);
    const auto lines = Lines(Capture([&] { DrawDelta(store_, r.rec, g_RobotState); }));
    // Three rods, and on the 4-axis delta the tool line.
    ASSERT_EQ(lines.size(), frame == 2 ? 3u : 4u);
    for (int k = 0; k < 3; ++k) {
      const auto &a = lines[k].v[0], &b = lines[k].v[1];
      const double got[2][3] = {{a.x, a.y, a.z}, {b.x, b.y, b.z}};
      for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(got[0][i], d.elbows[k][i], 1e-5);
        EXPECT_NEAR(got[1][i], d.joints[k][i], 1e-5);
      }
    }
    if (frame == 12) {  // the tool line ends at the tool point: the world position
      const double s = 1.0 / 600;
      const auto &end = lines[3].v[1];
      EXPECT_NEAR(end.x, s * 40, 1e-5);
      EXPECT_NEAR(end.y, s * -25, 1e-5);
      EXPECT_NEAR(end.z, 1 + s * 300 + s * -500, 1e-5);
    }
  }
}

TEST_F(DrawMethodTest, PalletiserEndRodHangsItsRecordLength) {
  for (double length : {0.3, 0.75}) {
    robottest::ResetRobotState();
    OwnedRecord r;
    robottest::PalletiserFixture(r, 3);
    g_bShowCoor = false;
    r.blocks[0][7][1] = length;
    r.blocks[1][7][0] = 3;  // well away from everything else
    const auto prims = Capture([&] { DrawPalletiser(store_, r.rec, g_RobotState); });
    // The rod stands 3 along X from part 6's origin (0.2 + 0.8, 0, 0.1 + 0.3 + 1).
    const gltest::Box rod = PolygonsNear(prims, 4.0, 0, 0.06);
    ASSERT_FALSE(rod.empty);
    EXPECT_NEAR(rod.hi[2] - rod.lo[2], length, 1e-5);
    EXPECT_NEAR(rod.hi[2], 1.4, 1e-5);
  }
}

TEST_F(DrawMethodTest, AVerticalHexapodLegHangsFromItsPlatformJointStraightDown) {
  OwnedRecord r;
  robottest::HexapodFixture(r);
  g_bShowCoor = false;
  g_fWorldPos[2] = 350;
  const HexapodPlatform h = HexapodPose(g_RobotState);
  ASSERT_TRUE(h.ok);
  // Base joints right under the platform joints; only the rods have sizes.
  for (int k = 0; k < 6; ++k) {
    r.blocks[1][k + 1][0] = h.s * h.joints[k][0];
    r.blocks[1][k + 1][1] = h.s * h.joints[k][1];
    r.blocks[1][k + 1][2] = 0.1;
  }
  for (int i = 0; i <= 8; ++i) r.blocks[0][i][0] = 0;
  const auto prims = Capture([&] { DrawHexapod(store_, r.rec, g_RobotState); });
  for (int k = 0; k < 6; ++k) {
    SCOPED_TRACE(k);
    const double top = h.s * h.joints[k][2];
    const double length = UpperRodLength(top - 0.1, h.s, g_fFrameParam[6]);
    const gltest::Box rod = PolygonsNear(prims, h.s * h.joints[k][0], h.s * h.joints[k][1], 0.031);
    ASSERT_FALSE(rod.empty);
    EXPECT_NEAR(rod.hi[2], top, 1e-5);
    EXPECT_NEAR(rod.lo[2], top - length, 1e-5);
  }
}

TEST_F(DrawMethodTest, SwingScaraPedestalMovesWithPartZero) {
  OwnedRecord r;
  robottest::SelectRobot(101, 5);
  r.rec.entry = robottest::EntryOf(101, 5);
  r.rec.fScale = 0.01f;
  robottest::Couple(r, 0, 1, 16, 1, 1);  // axis 0 carries the whole arm along X
  g_bShowCoor = false;
  gltest::Box at[2];
  for (int i = 0; i < 2; ++i) {
    g_fJointPos[0] = i ? 100.0f : 0.0f;
    at[i] = gltest::Bounds(Capture([&] { DrawScaraSwing(store_, r.rec, g_RobotState); }));
    ASSERT_FALSE(at[i].empty);
  }
  // Plate 0.6 x 0.4 x 0.1 at part 0's origin, the block 0.4 high.
  EXPECT_NEAR(at[0].lo[0], -0.3, 1e-5);
  EXPECT_NEAR(at[0].hi[0], 0.3, 1e-5);
  EXPECT_NEAR(at[0].hi[2], 0.4, 1e-5);
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(at[1].lo[k] - at[0].lo[k], k == 0 ? 1.0 : 0.0, 1e-5);
    EXPECT_NEAR(at[1].hi[k] - at[0].hi[k], k == 0 ? 1.0 : 0.0, 1e-5);
  }
}

TEST_F(DrawMethodTest, AnAllZeroWristRecordDrawsOnlyTheDrumPin) {
  OwnedRecord r;
  robottest::SelectRobot(104, 4);
  r.rec.entry = robottest::EntryOf(104, 4);
  r.blocks[1][8][0] = 0.4, r.blocks[1][8][1] = -0.2;  // where the next part hangs
  g_bShowCoor = false;
  const auto prims = Capture([&] { DrawXyzWrist(store_, r.rec, g_RobotState); });
  const gltest::Box pin = gltest::Bounds(prims);
  ASSERT_FALSE(pin.empty);
  const double lo[3] = {0.37, -0.23, -0.2}, hi[3] = {0.43, -0.17, 0.0};
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(pin.lo[k], lo[k], 1e-5);
    EXPECT_NEAR(pin.hi[k], hi[k], 1e-5);
  }
}

TEST_F(DrawMethodTest, CollaborativeArmPaintsWhatTheLinkChainPaints) {
  OwnedRecord r;
  robottest::CollaborativeFixture(r, 76, 6);
  for (int j = 0; j < 6; ++j) g_fJointPos[j] = 20.0f * (j + 1);
  const auto paint = [&](const std::function<void()> &draw) {
    gltest::ApplyViewerCamera();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glPushMatrix();
    glRotatef(30, 0, 0, 1);
    draw();
    glPopMatrix();
    return gltest::ReadBack();
  };
  const gltest::Image method = paint([&] { DrawCollaborative(store_, r.rec, g_RobotState); });
  const gltest::Image chain = paint([&] { store_.DrawLinkChain(r.rec, g_RobotState); });
  int lit = 0;
  for (unsigned char c : method.rgb) lit += c != 0;
  EXPECT_GT(lit, 1000);
  EXPECT_EQ(method.rgb, chain.rgb);
}

// Each method's triad: drawn with the setting, left out without it. The
// triad's lines are the only difference.
TEST_F(DrawMethodTest, TriadFollowsTheSetting) {
  const size_t triadLines =
      Lines(Capture([&] { store_.DrawAxisTriad(0, 0, 0, 1.0, TriadStyle{}); })).size();
  ASSERT_GT(triadLines, 0u);
  for (const robottest::Scene &scene : robottest::DrawMethodScenes()) {
    SCOPED_TRACE(scene.name);
    robottest::ResetRobotState();
    OwnedRecord r;
    scene.setup(store_, r);
    size_t lines[2];
    for (bool show : {false, true}) {
      g_bShowCoor = show;
      lines[show] = Lines(Capture([&] { scene.draw(store_, r); })).size();
    }
    EXPECT_EQ(lines[1], lines[0] + triadLines);
  }
}

// Zero divisors and unusable parameters: nothing fails, nothing non-finite
// reaches GL, and what does not need the divisor is still drawn.
TEST_F(DrawMethodTest, DegenerateParametersDrawCleanly) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    const char *name;
    std::function<void(OwnedRecord &)> setup;
    DrawMethodFn *method;
    bool drawsWithoutTriad;
  } cases[] = {
      {"palletiser, zero big arm: base plate, arms, flange and rod stay",
       [](OwnedRecord &r) {
         robottest::PalletiserFixture(r, 4);
         g_fFrameParam[3] = 0;
       },
       DrawPalletiser, true},
      {"palletiser, all NaN",
       [nan](OwnedRecord &r) {
         robottest::PalletiserFixture(r, 3);
         for (float &p : g_fFrameParam) p = nan;
       },
       DrawPalletiser, true},
      {"delta, zero rod: base and arms stay",
       [](OwnedRecord &r) {
         robottest::DeltaRecord(r, 12, 4);
         g_fFrameParam[3] = 0;
       },
       DrawDelta, true},
      {"delta, all NaN",
       [nan](OwnedRecord &r) {
         robottest::DeltaRecord(r, 2, 3);
         for (float &p : g_fFrameParam) p = nan;
       },
       DrawDelta, true},
      {"hexapod, zero initial leg: only the triad",
       [](OwnedRecord &r) {
         robottest::HexapodFixture(r);
         g_fFrameParam[4] = 0;
       },
       DrawHexapod, false},
      {"hexapod, all NaN",
       [nan](OwnedRecord &r) {
         robottest::HexapodFixture(r, 67);
         for (float &p : g_fFrameParam) p = nan;
       },
       DrawHexapod, false},
      {"hexapod, NaN pose: the base stays",
       [nan](OwnedRecord &r) {
         robottest::HexapodFixture(r);
         g_fWorldPos[3] = nan;
       },
       DrawHexapod, true},
      {"xyz wrist, all NaN",
       [nan](OwnedRecord &r) {
         robottest::SelectRobot(100, 5);
         for (float &p : g_fFrameParam) p = nan;
         robottest::DefineInto(r, 100, 5);
       },
       DrawXyzWrist, true},
      {"scara swing, all NaN",
       [nan](OwnedRecord &r) {
         robottest::SelectRobot(101, 5);
         for (float &p : g_fFrameParam) p = nan;
         robottest::DefineInto(r, 101, 5);
       },
       DrawScaraSwing, true},
      {"collaborative, NaN joints",
       [nan](OwnedRecord &r) {
         robottest::CollaborativeFixture(r, 88, 5);
         for (int j = 0; j < 6; ++j) g_fJointPos[j] = nan;
       },
       DrawCollaborative, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    robottest::ResetRobotState();
    OwnedRecord r;
    c.setup(r);
    for (bool show : {false, true}) {
      g_bShowCoor = show;
      gltest::ApplyViewerCamera();
      while (glGetError() != GL_NO_ERROR) {
      }
      const auto prims = Capture([&] { c.method(store_, r.rec, g_RobotState); });
      EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
      EXPECT_TRUE(gltest::AllFinite(prims));
      EXPECT_EQ(prims.empty(), !show && !c.drawsWithoutTriad) << show;
    }
  }
}

}  // namespace
