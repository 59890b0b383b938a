// The draw methods leave out the back faces of their solids while the depth
// test hides them. The picture must stay the one drawn with every face (a
// face wound the wrong way round would vanish), the caller's culling state
// must come back, and feedback must still report every face.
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

std::vector<Scene> Scenes() {
  std::vector<Scene> scenes;
  const int scaras[4][2] = {{2, 0}, {3, 0}, {4, 0}, {4, 1}};
  for (const auto &s : scaras)
    scenes.push_back({"scara " + std::to_string(s[0]) + "/" + std::to_string(s[1]),
                      [s](CModelStore &store, OwnedRecord &) {
                        robottest::SetScaraParameters();
                        robottest::SelectRobot(1, s[0], s[1]);
                        store.BuildAndSelect(g_RobotState);
                        for (int j = 0; j < 4; ++j) g_fJointPos[j] = 30.0f * (j + 1);
                      },
                      [](CModelStore &store, OwnedRecord &) { store.Draw(g_RobotState); }});
  scenes.push_back({"gantry",
                    [](CModelStore &, OwnedRecord &) {
                      g_fAxisLength[2] = 100;
                      g_fWorldPos[0] = 40, g_fWorldPos[1] = -30, g_fWorldPos[2] = 20;
                    },
                    [](CModelStore &store, OwnedRecord &) { store.DrawGantry(g_RobotState); }});
  // Every part kind, plain and cobot, with negative sizes (which mirror a
  // solid) among them.
  for (int frame : {5, 76})
    scenes.push_back({"part kinds, FRAME " + std::to_string(frame),
                      [frame](CModelStore &, OwnedRecord &r) {
                        robottest::SelectRobot(frame, 6);
                        robottest::EveryPartKind(r);
                      },
                      [](CModelStore &store, OwnedRecord &r) { r.rec.entry = robottest::EntryOf(g_iFrame, g_iFrameAxes);
    store.DrawLinkChain(r.rec, g_RobotState); }});
  for (Scene &scene : robottest::CatalogueFamilyScenes()) scenes.push_back(std::move(scene));
  for (Scene &scene : robottest::DrawMethodScenes()) scenes.push_back(std::move(scene));
  return scenes;
}

// Blending that writes the source unchanged draws the same picture, but
// blending makes hidden faces matter in general, so every face is drawn.
void KeepEveryFace() {
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ZERO);
}

gltest::Image Render(const std::function<void()> &draw, float yaw, float pitch, bool mirror, bool everyFace) {
  gltest::ApplyViewerCamera();
  if (everyFace) KeepEveryFace();
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glPushMatrix();
  glRotatef(pitch, 1, 0, 0);
  glRotatef(yaw, 0, 0, 1);
  if (mirror) glScalef(-1, 1, 1);
  draw();
  glPopMatrix();
  glDisable(GL_BLEND);
  return gltest::ReadBack();
}

TEST(HiddenFaceCulling, SamePictureAndTheCallersStateBack) {
  gltest::EnsureContext();
  const struct {
    float yaw, pitch;
    bool mirror;
  } views[] = {{35, 15, false}, {200, -60, false}, {120, 70, false}, {300, -20, true}};
  const std::vector<float> callerColours(4 * 256, 1.0f);
  for (const Scene &scene : Scenes()) {
    robottest::ResetRobotState();
    CModelStore store;
    OwnedRecord record;
    scene.setup(store, record);
    const auto draw = [&] { scene.draw(store, record); };
    for (const auto &v : views) {
      SCOPED_TRACE(scene.name + " at " + std::to_string(v.yaw) + "/" + std::to_string(v.pitch) +
                   (v.mirror ? " mirrored" : ""));
      const gltest::Image all = Render(draw, v.yaw, v.pitch, v.mirror, true);

      // The caller's culling settings, and a colour array of its own.
      glFrontFace(GL_CW);
      glCullFace(GL_FRONT);
      glColorPointer(4, GL_FLOAT, 0, callerColours.data());
      glEnableClientState(GL_COLOR_ARRAY);
      const gltest::Image culled = Render(draw, v.yaw, v.pitch, v.mirror, false);
      GLint front = 0, mode = 0;
      glGetIntegerv(GL_FRONT_FACE, &front);
      glGetIntegerv(GL_CULL_FACE_MODE, &mode);
      EXPECT_EQ(front, GL_CW);
      EXPECT_EQ(mode, GL_FRONT);
      EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
      EXPECT_TRUE(glIsEnabled(GL_COLOR_ARRAY));
      EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
      EXPECT_FALSE(glIsEnabled(GL_NORMAL_ARRAY));
      glDisableClientState(GL_COLOR_ARRAY);
      glFrontFace(GL_CCW);
      glCullFace(GL_BACK);

      // Where a front and a back face meet on the outline their depths can
      // round alike; such a pixel may go either way. A lost face costs far more.
      int lit = 0, changed = 0;
      for (size_t i = 0; i < all.rgb.size(); i += 3) {
        int d = 0;
        for (int c = 0; c < 3; ++c) d = std::max(d, std::abs(all.rgb[i + c] - culled.rgb[i + c]));
        lit += all.rgb[i] || all.rgb[i + 1] || all.rgb[i + 2];
        changed += d > 2;
      }
      EXPECT_GT(lit, 2000);
      EXPECT_LE(changed, 12);
    }
    // Feedback reports every face whatever the depth test.
    gltest::ApplyViewerCamera();
    const size_t plain = gltest::Capture(draw).size();
    const size_t everyFace = gltest::Capture([&] {
                               KeepEveryFace();
                               draw();
                               glDisable(GL_BLEND);
                             }).size();
    EXPECT_EQ(plain, everyFace) << scene.name;
  }
}

}  // namespace
