// The engine's pictures must not change when its code is reshaped: every
// scene here is rendered under the viewer's camera and compared pixel for
// pixel with the picture recorded before. Set ROBOT_PIXEL_RECORD to a
// folder to write the pictures there instead (to record new references
// when a picture is meant to change).
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "gl_harness.h"
#include "model_store.h"
#include "robot_test_support.h"

namespace {

using robottest::OwnedRecord;
using robottest::Scene;

// Builds a list of named scenes, each pairing a setup function that fills global robot state, a
// CModelStore and an OwnedRecord with a draw function that renders from them. The test renders
// every scene from two fixed camera angles into a kW by kH picture, then either writes it to the
// record folder or compares it exactly with the stored PNG of the same name. Each scene gets reset
// globals and a fresh store and record, and setup runs once before both views, so both views see
// the same state. Changing kW or kH breaks every stored reference, because the sizes are asserted
// equal.
constexpr int kW = 400, kH = 300;

std::vector<Scene> Scenes() {
  std::vector<Scene> scenes;
  const auto viaStore = [](CModelStore &store, OwnedRecord &) { store.Draw(g_RobotState); };
  // The entry is taken from g_iFrame and g_iFrameAxes when the scene is drawn, so it picks up
  // whatever SelectRobot chose during setup.
  const auto chain = [](CModelStore &store, OwnedRecord &r) { r.rec.entry = robottest::EntryOf(g_iFrame, g_iFrameAxes);
    store.DrawLinkChain(r.rec, g_RobotState); };
  const auto gantry = [](CModelStore &store, OwnedRecord &) { store.DrawGantry(g_RobotState); };
  // Each pair becomes the second and third SelectRobot arguments; with both values of moved this
  // yields eight scenes, for example {4, 1} with moved set gives "scara_4_1_moved".
  const int scaras[4][2] = {{2, 0}, {3, 0}, {4, 0}, {4, 1}};
  for (const auto &s : scaras)
    for (bool moved : {false, true})
      scenes.push_back({"scara_" + std::to_string(s[0]) + "_" + std::to_string(s[1]) + (moved ? "_moved" : "_rest"),
                        [s, moved](CModelStore &store, OwnedRecord &) {
                          robottest::SetScaraParameters();
                          robottest::SelectRobot(1, s[0], s[1]);
                          // BuildAndSelect runs after the parameters and the robot choice are set,
                          // so it builds from them.
                          store.BuildAndSelect(g_RobotState);
                          // Joint j is set to 25*(j+1), which gives 25, 50, 75 and 100.
                          if (moved)
                            for (int j = 0; j < 4; ++j) g_fJointPos[j] = 25.0f * (j + 1);
                        },
                        viaStore});
  scenes.push_back({"scara_4_0_flipped_scaled",
                    [](CModelStore &store, OwnedRecord &) {
                      robottest::SetScaraParameters();
                      robottest::SelectRobot(1, 4, 0);
                      // The flip flags are set before the build, while the angle scale and the
                      // joint positions of 40, 80, 120 and 160 are set after it.
                      g_bFlipY = g_bFlipZ = true;
                      store.BuildAndSelect(g_RobotState);
                      g_fAngleScale = 0.5f;
                      for (int j = 0; j < 4; ++j) g_fJointPos[j] = 40.0f * (j + 1);
                    },
                    viaStore});
  scenes.push_back({"gantry",
                    [](CModelStore &, OwnedRecord &) {
                      // Gantry scenes leave the store untouched in setup and only write globals
                      // before DrawGantry is called.
                      g_fAxisLength[2] = 100;
                      g_fWorldPos[0] = 40, g_fWorldPos[1] = -30, g_fWorldPos[2] = 20;
                    },
                    gantry});
  scenes.push_back({"gantry_flipped",
                    [](CModelStore &, OwnedRecord &) {
                      g_fAxisLength[2] = 100;
                      g_bFlipY = g_bFlipZ = true;
                      g_fWorldPos[0] = 30, g_fWorldPos[1] = 40, g_fWorldPos[2] = 50;
                    },
                    gantry});
  for (int frame : {5, 76})
    scenes.push_back({"part_kinds_" + std::to_string(frame),
                      [frame](CModelStore &, OwnedRecord &r) {
                        robottest::SelectRobot(frame, 6);
                        robottest::EveryPartKind(r);
                        r.Part(9, DRAW_AXIS_TRIAD, 0, 0, 0, 0.1, 0.1);
                      },
                      chain});
  // Each entry holds a frame, an axis count and pairs of (g_fFrameParam index, value) written
  // during setup.
  const struct {
    int frame, axes;
    std::vector<std::pair<int, float>> params;
  } chains[] = {
      {33, 3, {{1, 100}, {2, 100}}},
      {102, 2, {{0, 100}, {1, 50}, {2, 200}, {3, 400}, {6, 10}, {7, -50}}},
      {13, 3, {{0, 200}, {1, 50}, {2, 300}, {3, 30}, {4, -40}, {5, 20}}},
      {13, 4, {{0, 200}, {1, 50}, {2, 300}, {3, 30}, {4, -40}, {5, 20}}},
      {11, 3, {}},
      {18, 4, {{0, 50}, {1, 60}, {4, 70}, {5, 0.1f}, {6, 0.2f}, {7, 0.3f}, {8, 0}}},
      {18, 4, {{0, 50}, {1, 60}, {4, 70}, {5, 0.1f}, {6, 0.2f}, {7, 0.3f}, {8, 1}}},
      {17, 5, {{0, 50}, {1, 60}, {4, 70}, {5, 80}}},
      {19, 5, {{0, 50}, {1, 60}, {4, 70}, {5, 80}, {8, 10}, {9, 20}, {10, 0.1f}, {13, 1}}},
      {19, 5, {{0, 50}, {1, 60}, {4, 70}, {5, 80}, {13, 0}}},
      {116, 5, {}},
      {100, 5, {{0, -1}}},
  };
  // A name suffix is added only when there are more than four params, and std::to_string prints
  // floats with six decimals; for example the 102/2 entry becomes "chain_102_2_p-50.000000". The
  // suffix keeps the two 18/4 entries apart.
  for (const auto &c : chains)
    scenes.push_back({"chain_" + std::to_string(c.frame) + "_" + std::to_string(c.axes) +
                          (c.params.size() > 4 ? "_p" + std::to_string(c.params.back().second) : ""),
                      [c](CModelStore &, OwnedRecord &r) {
                        robottest::SelectRobot(c.frame, c.axes);
                        r.Part(0, DRAW_BOX, 0.3, 0.3, 0.1);
                        r.Part(1, DRAW_ROUND_BAR, 0.5, 0.1, 0.1, 0, 0.1);
                        r.Part(3, DRAW_CYLINDER, 0.2, 0.05, 16);
                        r.Part(9, DRAW_CYLINDER, 0.2, 0.05, 16);
                        // Row 3 gets 3 in its first three columns, and column 0 of rows 0 to 2
                        // gets 2.
                        for (int j = 0; j < 3; ++j) r.rec.iTogetherInfor[3][j] = 3;
                        r.rec.iTogetherInfor[0][0] = 2, r.rec.iTogetherInfor[1][0] = 2;
                        r.rec.iTogetherInfor[2][0] = 2;
                        // Frame params are applied after the parts are added; the joints then get
                        // 10 through 60.
                        for (const auto &p : c.params) g_fFrameParam[p.first] = p.second;
                        g_fAxisLength[0] = 200;
                        for (int j = 0; j < 6; ++j) g_fJointPos[j] = 10.0f * (j + 1);
                        g_fWorldPos[0] = 5, g_fWorldPos[1] = 6, g_fWorldPos[2] = -300;
                      },
                      chain});
  return scenes;
}

// The pitch about x is applied after the viewer camera and before the yaw about z; the push and
// pop keep these rotations from carrying into the next view.
gltest::Image Render(const std::function<void()> &draw, float yaw, float pitch) {
  gltest::ApplyViewerCamera(kW, kH);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glPushMatrix();
  glRotatef(pitch, 1, 0, 0);
  glRotatef(yaw, 0, 0, 1);
  draw();
  glPopMatrix();
  return gltest::ReadBack(kW, kH);
}

TEST(RobotPixels, PicturesMatchTheRecordedOnes) {
  gltest::EnsureContext();
  // When this is set, pictures are only saved and nothing is compared.
  const char *record = std::getenv("ROBOT_PIXEL_RECORD");
  const struct {
    const char *name;
    float yaw, pitch;
  } views[] = {{"a", 35, 15}, {"b", 200, -60}};
  for (const Scene &scene : Scenes()) {
    // Reset happens before each scene so that globals changed by the previous scene cannot alter
    // this picture.
    robottest::ResetRobotState();
    CModelStore store;
    OwnedRecord record_;
    scene.setup(store, record_);
    for (const auto &v : views) {
      const std::string file = scene.name + "_" + v.name + ".png";
      SCOPED_TRACE(file);
      const gltest::Image got = Render([&] { scene.draw(store, record_); }, v.yaw, v.pitch);
      if (record) {
        EXPECT_TRUE(gltest::SavePng(std::string(record) + "/" + file, got));
        continue;
      }
      gltest::Image want;
      ASSERT_TRUE(gltest::LoadPng(std::string(ROBOT_PIXEL_DIR) + "/" + file, &want));
      ASSERT_EQ(want.width, got.width);
      ASSERT_EQ(want.height, got.height);
      size_t differ = 0, lit = 0;
      // The pixels are packed RGB, three bytes each; differ counts pixels where any channel
      // differs, and lit counts pixels that are not pure black.
      for (size_t i = 0; i < got.rgb.size(); i += 3) {
        differ += got.rgb[i] != want.rgb[i] || got.rgb[i + 1] != want.rgb[i + 1] || got.rgb[i + 2] != want.rgb[i + 2];
        lit += got.rgb[i] || got.rgb[i + 1] || got.rgb[i + 2];
      }
      EXPECT_EQ(differ, 0u);
      // Requiring more than 100 lit pixels stops a blank render from passing against a blank
      // reference.
      EXPECT_GT(lit, 100u);
      // A mismatching render is saved with a differs_ prefix so it can be compared by eye.
      if (differ) gltest::SavePng(std::string(ROBOT_PNG_DIR) + "/differs_" + file, got);
    }
  }
}

}  // namespace
