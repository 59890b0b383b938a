// Every catalogue entry, built from its simulator preset as the viewer
// would see it live and drawn at three poses of the preset's motion under
// the viewer's start camera: something is drawn, all of it inside the view,
// with no GL error and no non-finite vertex, and the robot visibly moves.
// An entry lacking its definition or draw method fails. A PNG per entry
// lands in the build folder.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>
#include <limits>
#include <string>

#include "gl_harness.h"
#include "model_store.h"
#include "preset_robot.h"
#include "robot_test_support.h"

namespace {

using robottest::PresetOf;
using robottest::PresetRobot;

int LitPixels(const gltest::Image &image, bool *onBorder) {
  int lit = 0;
  *onBorder = false;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      const gltest::Rgb c = image.At(x, y);
      if (c.r == 0 && c.g == 0 && c.b == 0) continue;
      ++lit;
      if (x == 0 || y == 0 || x == image.width - 1 || y == image.height - 1) *onBorder = true;
    }
  return lit;
}

class CataloguePicture : public ::testing::Test {
 protected:
  void SetUp() override {
    gltest::EnsureContext();
    robottest::ResetRobotState();
  }
  void TearDown() override { robottest::ResetRobotState(); }
  CModelStore store_;
};

TEST_F(CataloguePicture, EveryEntryDrawsItsPresetMoving) {
  for (int i = 0; i < g_nFrameCount; ++i) {
    const FrameModelEntry &e = g_FrameTable[i];
    const std::string name = PresetOf(e) + (e.iVariant ? "_v" + std::to_string(e.iVariant) : "");
    SCOPED_TRACE(name);
    ASSERT_TRUE(e.pfnDefine && e.pfnDraw) << "every entry has a definition and a draw method";
    PresetRobot robot(e, store_);
    ASSERT_TRUE(robot.ok) << "no preset, or the preset's robot does not build";
    std::vector<gltest::Image> pictures;
    for (double t : {0.7, 2.3, 4.1}) {
      robot.Pose(t);
      gltest::ApplyViewerCamera();
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      while (glGetError() != GL_NO_ERROR) {
      }
      store_.Draw(robot.state);
      EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "t " << t;
      pictures.push_back(gltest::ReadBack());
      bool onBorder = false;
      EXPECT_GT(LitPixels(pictures.back(), &onBorder), 0) << "t " << t;
      // The robot itself stays inside the view. The base triad is left out
      // here: its size is the engine's, and some kinds place it so that its
      // axes run past the edge of the start view.
      RobotState bare = robot.state;
      bare.bShowCoor = false;
      gltest::ApplyViewerCamera();
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      store_.Draw(bare);
      EXPECT_GT(LitPixels(gltest::ReadBack(), &onBorder), 0) << "t " << t;
      EXPECT_FALSE(onBorder) << "t " << t << ": the robot reaches the edge of the view";
      const auto prims = gltest::Capture([&] { store_.Draw(robot.state); });
      EXPECT_FALSE(prims.empty()) << "t " << t;
      EXPECT_TRUE(gltest::AllFinite(prims)) << "t " << t;
    }
    EXPECT_NE(pictures[0].rgb, pictures[1].rgb);
    EXPECT_NE(pictures[1].rgb, pictures[2].rgb);
    EXPECT_NE(pictures[0].rgb, pictures[2].rgb);
    EXPECT_TRUE(gltest::SavePng(std::string(ROBOT_PNG_DIR) + "/catalogue_" + name + ".png", pictures[1]));
  }
}

// The UVW stage's plate, drawn once, where the virtual axes put it: its
// box's corners lie around (k X, k Y) turned by the rotation axis, with
// k = 0.7 / (P1 + P2). A stage whose plate cannot be placed draws the plate
// as its record has it, cleanly.
TEST_F(CataloguePicture, StagePlateMovesAndTurnsOnce) {
  constexpr double kPi = 3.14159265358979323846;
  RobotState s;
  s.iFrame = 33, s.iFrameAxes = 3;
  s.bShowCoor = false;
  const float p[7] = {35, 35, 35, 36000, 1, 1, 1};  // k = 0.01
  for (int k = 0; k < 7; ++k) s.fFrameParam[k] = p[k];
  ASSERT_EQ(store_.BuildAndSelect(s), 0);
  // The faces of a 0.5 x 0.5 x 0.1 box standing at (cx, cy) turned by
  // `turn` degrees: polygons whose every corner is one of the box's.
  auto plateFaces = [](const std::vector<gltest::Primitive> &prims, double cx, double cy, double turn) {
    const double a = -turn * kPi / 180;
    int faces = 0;
    for (const auto &prim : prims) {
      if (prim.kind != GL_POLYGON_TOKEN || prim.v.empty()) continue;
      bool corners = true;
      for (const auto &v : prim.v) {
        const double dx = v.x - cx, dy = v.y - cy;
        const double u = dx * std::cos(a) - dy * std::sin(a), w = dx * std::sin(a) + dy * std::cos(a);
        corners = corners && std::fabs(std::fabs(u) - 0.25) < 1e-4 && std::fabs(std::fabs(w) - 0.25) < 1e-4 &&
                  (std::fabs(v.z) < 1e-4 || std::fabs(v.z - 0.1) < 1e-4);
      }
      faces += corners;
    }
    return faces;
  };
  const int plateAtOrigin = plateFaces(gltest::Capture([&] { store_.Draw(s); }), 0, 0, 0);
  ASSERT_GT(plateAtOrigin, 0);

  float *W = s.fWorldPos();
  W[0] = 100, W[1] = 50, W[2] = 30;
  const auto moved = gltest::Capture([&] { store_.Draw(s); });
  EXPECT_TRUE(gltest::AllFinite(moved));
  EXPECT_EQ(plateFaces(moved, 0, 0, 0), 0) << "no static plate is left at the origin";
  EXPECT_EQ(plateFaces(moved, 1.0, 0.5, 30), plateAtOrigin) << "one plate, moved and turned";

  s.fFrameParam[1] = 35, s.fFrameParam[2] = -35;  // P1 + P2 = 0: the plate cannot be placed
  ASSERT_EQ(store_.BuildAndSelect(s), 0);
  while (glGetError() != GL_NO_ERROR) {
  }
  const auto unplaced = gltest::Capture([&] { store_.Draw(s); });
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  EXPECT_TRUE(gltest::AllFinite(unplaced));
  EXPECT_EQ(plateFaces(unplaced, 0, 0, 0), plateAtOrigin) << "the record's plate, at the origin";
}

// Unusable parameters and zero travels: whatever the definitions store,
// drawing stays clean.
TEST_F(CataloguePicture, DegenerateParametersDrawCleanly) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (int i = 0; i < g_nFrameCount; ++i) {
    const FrameModelEntry &e = g_FrameTable[i];
    for (float v : {0.0f, -250.0f, 1e30f, nan}) {
      RobotState s;
      s.iFrame = e.iFrame, s.iFrameAxes = e.iAxes, s.iFrameVariant = e.iVariant;
      for (float &p : s.fFrameParam) p = v;
      for (int k = 0; k < kAxisValueCount; ++k) s.fAxisValue[k] = 10.0f * (k % 5) - 20;
      ASSERT_EQ(store_.BuildAndSelect(s), 0) << PresetOf(e);
      gltest::ApplyViewerCamera();
      while (glGetError() != GL_NO_ERROR) {
      }
      const auto prims = gltest::Capture([&] { store_.Draw(s); });
      EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << PresetOf(e) << " " << v;
      EXPECT_TRUE(gltest::AllFinite(prims)) << PresetOf(e) << " " << v;
    }
  }
}

}  // namespace
