// Drawing in a real Mesa context: the primitives and part kinds through
// feedback mode, the GL state every draw method leaves behind, pixels under
// the viewer's camera, and pictures of the models for a person to look at.
#include <gtest/gtest.h>

#include <GL/glu.h>

#include <unistd.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>

#include "gl_harness.h"
#include "model_store.h"
#include "placement.h"
#include "robot_test_support.h"
#include "threads.h"

namespace {

using gltest::Capture;
using gltest::Primitive;

using robottest::OwnedRecord;

// The first table entry of a FRAME number, whatever its axis count.
FrameModelEntry EntryOfFrame(int frame) {
  // A linear scan where the first match wins, so when one FRAME has entries for several axis
  // counts, the table's order decides which entry is returned.
  for (int i = 0; i < g_nFrameCount; ++i)
    if (g_FrameTable[i].iFrame == frame) return g_FrameTable[i];
  // With no match the result is a value-initialised entry with every field zero, which the draw
  // methods receive as an unknown robot.
  return {};
}

int Count(const std::vector<Primitive> &prims, GLenum kind) {
  int n = 0;
  // Feedback marks the first segment of a stippled or restarted line with GL_LINE_RESET_TOKEN, but
  // it is still a line, so asking for lines counts both tokens. Every other kind must match
  // exactly.
  for (const Primitive &p : prims) n += p.kind == kind || (kind == GL_LINE_TOKEN && p.kind == GL_LINE_RESET_TOKEN);
  return n;
}

// Distinct polygon corners at height z (feedback may split polygons into
// triangles, so corners are counted rather than faces).
std::vector<gltest::Vertex> CornersAt(const std::vector<Primitive> &prims, double z) {
  std::vector<gltest::Vertex> corners;
  for (const Primitive &p : prims) {
    if (p.kind != GL_POLYGON_TOKEN) continue;
    for (const auto &v : p.v) {
      // Only z is tested here. A corner counts as being at the height when it lies within 1e-5 of
      // it.
      if (std::fabs(v.z - z) > 1e-5) continue;
      bool known = false;
      // A vertex that feedback repeats, because a polygon was split into triangles or a side face
      // shares it, matches an earlier corner in x and y and is dropped. A 16-sided cap therefore
      // gives 16 corners, not three per triangle.
      for (const auto &c : corners) known |= std::fabs(c.x - v.x) < 1e-5 && std::fabs(c.y - v.y) < 1e-5;
      if (!known) corners.push_back(v);
    }
  }
  return corners;
}

class DrawTest : public ::testing::Test {
 protected:
  // Each test starts with a context and a reset global robot state. TearDown resets again, so
  // joint positions, flips and FRAME parameters set by one test never reach the next.
  void SetUp() override {
    gltest::EnsureContext();
    robottest::ResetRobotState();
  }
  void TearDown() override { robottest::ResetRobotState(); }

  void BuildScara(int axes, int variant = 0) {
    robottest::SetScaraParameters();
    robottest::SelectRobot(1, axes, variant);
    // A failed ASSERT here only returns from this helper. The calling test carries on with
    // whatever the store holds.
    ASSERT_EQ(store_.BuildAndSelect(g_RobotState), 0);
  }

  CModelStore store_;
};

TEST_F(DrawTest, PrismCornersAndSideCounts) {
  const auto square = Capture([&] { store_.DrawPrism(0.1, 0.5, 4); });
  // With radius 0.1 and four sides, the corners sit on the axes, the first on +X, at both z = 0
  // and z = 0.5. The prism stands on the XY plane, and its radius is measured to the corners.
  const double corners[4][2] = {{0.1, 0}, {0, 0.1}, {-0.1, 0}, {0, -0.1}};
  for (double z : {0.0, 0.5}) {
    const auto got = CornersAt(square, z);
    ASSERT_EQ(got.size(), 4u) << z;
    for (const auto &want : corners) {
      bool found = false;
      for (const auto &v : got) found |= std::fabs(v.x - want[0]) < 1e-5 && std::fabs(v.y - want[1]) < 1e-5;
      EXPECT_TRUE(found) << want[0] << "," << want[1] << " at " << z;
    }
  }

  const struct {
    double radius, height;
    int sides;
    bool draws;
  } cases[] = {{0.1, 0.5, 3, true},    {0.1, 0.5, 32, true}, {0.1, 0.5, 2, false},
               {0.1, 0.5, 33, false},  {0.1, 0.5, -4, false}, {0.1, 0.5, 0, false},
               {0.0, 0.5, 16, false},  {0.1, 0.0, 16, false}, {NAN, 0.5, 16, false},
               {0.1, INFINITY, 16, false}};
  // Accepted side counts run from 3 to 32. A zero, negative, NaN or infinite radius or height, or
  // a side count outside that range, is expected to produce no primitive at all.
  for (const auto &c : cases) {
    const auto prims = Capture([&] { store_.DrawPrism(c.radius, c.height, c.sides); });
    EXPECT_EQ(!prims.empty(), c.draws) << c.radius << " " << c.height << " " << c.sides;
  }
}

TEST_F(DrawTest, PrismBottomFaceIsLitFromBelow) {
  const auto prims = Capture(
      [&] {
        const float below[4] = {0, 0, -1, 0}, white[4] = {1, 1, 1, 1}, black[4] = {0, 0, 0, 1};
        glEnable(GL_LIGHTING);
        glEnable(GL_LIGHT0);
        // With w = 0 this is a directional light shining up from -Z. Ambient and specular are
        // black, so a vertex's red is only the diffuse term: 1 where the normal points straight
        // down and 0 where it points up.
        glLightfv(GL_LIGHT0, GL_POSITION, below);
        glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
        glLightfv(GL_LIGHT0, GL_SPECULAR, black);
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, black);
        glMaterialfv(GL_FRONT, GL_AMBIENT, black);
        glMaterialfv(GL_FRONT, GL_DIFFUSE, white);
        glMaterialfv(GL_FRONT, GL_SPECULAR, black);
        store_.DrawPrism(0.1, 0.5, 16);
      },
      true);
  // DrawPrism is expected to emit the top cap first and the bottom cap last, so the front and back
  // primitives are the two caps. A bottom normal pointing the wrong way would leave the last one
  // dark.
  ASSERT_GE(prims.size(), 2u);
  EXPECT_NEAR(prims.front().v[0].z, 0.5, 1e-5);  // top: faces away from the light
  EXPECT_LT(prims.front().v[0].colour[0], 0.05f);
  EXPECT_NEAR(prims.back().v[0].z, 0.0, 1e-5);   // bottom: faces the light
  EXPECT_GT(prims.back().v[0].colour[0], 0.95f);
}

TEST_F(DrawTest, PartKinds) {
  // Sizes are floats. A cylinder with 16.9 sides gives 16 corners and one with 0.5 gives no shape,
  // so the count is truncated. The round bar's two 16-sided ends give 32 corners at z = 0.1. The
  // half round bar's ends are each half a 16-gon, 9 corners apiece, which makes 18.
  const struct {
    const char *name;
    int frame;
    int32_t kind;
    float d[3];
    bool built;
    bool faces, lines;
    double topZ;     // height of the first corner drawn, when checked
    int topCorners;  // distinct corners at that height, when checked
  } cases[] = {
      {"none", 6, 0, {0.1f, 0.5f, 16}, true, false, false, NAN, 0},
      {"skip", 6, 8, {0.1f, 0.5f, 16}, true, false, false, NAN, 0},
      {"unknown", 6, 11, {0.1f, 0.5f, 16}, true, false, false, NAN, 0},
      {"negative", 6, -1, {0.1f, 0.5f, 16}, true, false, false, NAN, 0},
      {"custom", 6, 21, {0.1f, 0.5f, 16}, true, false, false, NAN, 0},
      {"cylinder, 16.9 sides", 6, 1, {0.1f, 0.5f, 16.9f}, true, true, false, 0.5, 16},
      {"cylinder, half a side", 6, 1, {0.1f, 0.5f, 0.5f}, true, false, false, NAN, 0},
      {"box with a zero side", 6, 2, {1, 0, 1}, true, false, false, NAN, 0},
      {"box", 6, 2, {1, 1, 1}, true, true, false, 1.0, 4},
      {"round bar: two 16-sided ends and a box", 6, 3, {1, 0.2f, 0.1f}, true, true, false, 0.1, 32},
      {"half round bar", 6, 4, {1, 0.2f, 0.1f}, true, true, false, 0.1, 18},
      {"column joint", 6, 5, {0.1f, 0.3f, 16}, true, true, false, 0.3, -1},
      {"collaborative column joint", 76, 5, {0.1f, 0.3f, 16}, true, true, false, 0.4, -1},
      {"elbow", 6, 6, {0.1f, 0.3f, 16}, true, true, false, NAN, -1},
      {"open elbow", 6, 7, {0.1f, 0.3f, 16}, true, true, false, NAN, -1},
      {"collaborative elbow", 87, 6, {0.1f, 0.3f, 16}, true, true, false, NAN, -1},
      {"joint column", 88, 7, {0.1f, 0.3f, 16}, true, true, false, 0.12, -1},
      {"triad before a build", 6, 10, {0, 0, 0}, false, false, false, NAN, 0},
      {"triad after a build", 6, 10, {0, 0, 0}, true, true, true, NAN, -1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    robottest::SelectRobot(c.frame, 6);
    // Only part 2 gets a kind and sizes. Every other slot stays zero, which the 'none' row shows
    // draws nothing.
    store_.m_Current.entry = EntryOfFrame(c.frame);
    // The two triad rows differ only in this flag: kind 10 draws nothing until the store counts as
    // built.
    store_.m_bBuilt = c.built;
    int32_t kinds[kPartCount] = {};
    float dims[kPartCount][3] = {};
    kinds[2] = c.kind;
    for (int k = 0; k < 3; ++k) dims[2][k] = c.d[k];
    double before[16], after[16];
    gltest::ReadModelview(before);
    const auto prims = Capture([&] {
      store_.DrawPart(store_.m_Current, 2, kinds, dims, g_RobotState);
    });
    EXPECT_EQ(Count(prims, GL_POLYGON_TOKEN) > 0, c.faces);
    EXPECT_EQ(Count(prims, GL_LINE_TOKEN) > 0, c.lines);
    // A NaN topZ skips the height check. A topCorners of -1 keeps the height check but skips the
    // corner count.
    if (!std::isnan(c.topZ) && !prims.empty()) {
      EXPECT_NEAR(prims.front().v[0].z, c.topZ, 1e-5);
      if (c.topCorners >= 0) {
        EXPECT_EQ(CornersAt(prims, c.topZ).size(), static_cast<size_t>(c.topCorners));
      }
    }
    gltest::ReadModelview(after);
    // Compared exactly, so the part must hand back the very matrix it found. A push and pop pair
    // does that, and any leftover translation or turn fails here.
    for (int k = 0; k < 16; ++k) EXPECT_EQ(before[k], after[k]);
  }
}

TEST_F(DrawTest, GuideLineRunsAlongItsAxis) {
  const struct {
    float axis;
    double from[3], to[3];
  } cases[] = {{1, {0.2, 0, 0}, {0.8, 0, 0}}, {2, {0, 0.2, 0}, {0, 0.8, 0}}, {3, {0, 0, 0.2}, {0, 0, 0.8}}};
  for (const auto &c : cases) {
    int32_t kinds[kPartCount] = {};
    float dims[kPartCount][3] = {};
    kinds[0] = DRAW_GUIDE_LINE;
    // For a guide line the three sizes are start, end and axis number. For example, 0.2 and 0.8 on
    // axis 2 give a segment from (0, 0.2, 0) to (0, 0.8, 0).
    dims[0][0] = 0.2f, dims[0][1] = 0.8f, dims[0][2] = c.axis;
    GLboolean stippleAfter = GL_TRUE;
    const auto prims = Capture([&] {
      store_.DrawPart(store_.m_Current, 0, kinds, dims, g_RobotState);
      // Read inside the capture, straight after the draw, so it shows the stipple state DrawPart
      // left behind.
      stippleAfter = glIsEnabled(GL_LINE_STIPPLE);
    });
    EXPECT_FALSE(stippleAfter);
    // A single primitive means the guide is one segment, whether feedback reports it as a line or
    // a line reset.
    ASSERT_EQ(prims.size(), 1u) << c.axis;
    const double got[2][3] = {{prims[0].v[0].x, prims[0].v[0].y, prims[0].v[0].z},
                              {prims[0].v[1].x, prims[0].v[1].y, prims[0].v[1].z}};
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(got[0][k], c.from[k], 1e-5);
      EXPECT_NEAR(got[1][k], c.to[k], 1e-5);
    }
  }
}

// Where the arrow heads (the triad's only polygons) sit: the sign of the end
// of each axis that carries a head, 0 when the axis has none.
struct Heads {
  int x = 0, y = 0, z = 0;
};
Heads TriadHeads(CModelStore &store) {
  Heads h;
  ModelRecord record{};
  record.entry = robottest::EntryOf(g_iFrame, g_iFrameAxes);
  const TriadStyle style = TriadStyleOf(record, g_RobotState);
  for (const Primitive &p : Capture([&] { store.DrawAxisTriad(0, 0, 0, 1.0, style); })) {
    if (p.kind != GL_POLYGON_TOKEN) continue;
    double c[3] = {0, 0, 0};
    // The centroid of the polygon's corners. A head at the end of the unit-length axis has its
    // centre near +1 or -1 on that axis, beyond the 0.9 threshold.
    for (const auto &v : p.v) c[0] += v.x / p.v.size(), c[1] += v.y / p.v.size(), c[2] += v.z / p.v.size();
    // If one axis had heads at both ends, the one drawn last would decide the sign.
    if (std::fabs(c[0]) > 0.9) h.x = c[0] > 0 ? 1 : -1;
    if (std::fabs(c[1]) > 0.9) h.y = c[1] > 0 ? 1 : -1;
    if (std::fabs(c[2]) > 0.9) h.z = c[2] > 0 ? 1 : -1;
  }
  return h;
}

TEST_F(DrawTest, TriadHeadsFollowTheRobotAndTheDirectionSettings) {
  const struct {
    int frame, axes;
    bool flipY, flipZ;
    float p0, p5;
    Heads heads;
  } cases[] = {
      {1, 4, false, false, 0, 0, {1, 1, 1}},   {1, 4, true, true, 0, 0, {1, -1, -1}},
      {17, 5, false, false, 0, 0, {-1, 1, 1}}, {19, 5, false, false, 0, 0, {-1, 1, 1}},
      {102, 2, false, false, 0, 0, {1, 0, 1}}, {100, 5, false, false, -1, 0, {1, 1, -1}},
      {104, 5, false, true, 1, 0, {1, 1, 1}},  {108, 5, false, false, 0, -1, {1, 1, -1}},
  };
  for (const auto &c : cases) {
    robottest::SelectRobot(c.frame, c.axes);
    // These are set before TriadHeads, which reads them through TriadStyleOf. In these rows a
    // negative P0 on FRAME 100 or a negative P5 on FRAME 108 turns the Z head down, and FRAME 102
    // with two axes has no Y head.
    g_bFlipY = c.flipY, g_bFlipZ = c.flipZ;
    g_fFrameParam[0] = c.p0, g_fFrameParam[5] = c.p5;
    const Heads h = TriadHeads(store_);
    EXPECT_EQ(h.x, c.heads.x) << c.frame << "/" << c.axes;
    EXPECT_EQ(h.y, c.heads.y) << c.frame << "/" << c.axes;
    EXPECT_EQ(h.z, c.heads.z) << c.frame << "/" << c.axes;
  }
}

TEST_F(DrawTest, DrawNeedsARobotAndADrawMethod) {
  BuildScara(2);
  // An axis count of 0 stands for no robot, so Draw must emit nothing even though a record was
  // built.
  g_iFrameAxes = 0;
  EXPECT_TRUE(Capture([&] { store_.Draw(g_RobotState); }).empty());
  g_iFrameAxes = 2;
  EXPECT_FALSE(Capture([&] { store_.Draw(g_RobotState); }).empty());
  // A value-initialised record carries no draw method, so Draw again emits nothing.
  store_.m_Current = ModelRecord{};
  EXPECT_TRUE(Capture([&] { store_.Draw(g_RobotState); }).empty());
}

using robottest::Scene;

std::vector<Scene> Scenes() {
  std::vector<Scene> scenes;
  const auto viaStore = [](CModelStore &store, OwnedRecord &) { store.Draw(g_RobotState); };
  // The entry is looked up at draw time from whatever robot the scene's setup selected, so one
  // lambda serves every chain scene.
  const auto chain = [](CModelStore &store, OwnedRecord &r) { r.rec.entry = robottest::EntryOf(g_iFrame, g_iFrameAxes);
    store.DrawLinkChain(r.rec, g_RobotState); };
  const int scaras[4][2] = {{2, 0}, {3, 0}, {4, 0}, {4, 1}};
  for (const auto &s : scaras)
    scenes.push_back({"scara " + std::to_string(s[0]) + " axes variant " + std::to_string(s[1]),
                      [s](CModelStore &store, OwnedRecord &) {
                        robottest::SetScaraParameters();
                        robottest::SelectRobot(1, s[0], s[1]);
                        store.BuildAndSelect(g_RobotState);
                        // Joint positions of 20, 40, 60 and 80 keep the links away from their rest
                        // pose, so the picture is not a straight line of parts.
                        for (int j = 0; j < 4; ++j) g_fJointPos[j] = 20.0f * (j + 1);
                      },
                      viaStore});
  scenes.push_back({"scara with a zero arm length",
                    [](CModelStore &store, OwnedRecord &) {
                      robottest::SetScaraParameters();
                      // Cleared after the test parameters are set and before the build, so the
                      // build sees the zero arm length.
                      g_fFrameParam[0] = 0;
                      robottest::SelectRobot(1, 4);
                      store.BuildAndSelect(g_RobotState);
                    },
                    viaStore});
  scenes.push_back({"gantry",
                    [](CModelStore &, OwnedRecord &) {
                      g_fAxisLength[2] = 100;
                      g_bFlipY = g_bFlipZ = true;
                      g_fWorldPos[0] = 30, g_fWorldPos[1] = 40, g_fWorldPos[2] = 50;
                    },
                    [](CModelStore &store, OwnedRecord &) { store.DrawGantry(g_RobotState); }});
  // This setup changes nothing, so the gantry draws with the Z length that ResetRobotState leaves.
  scenes.push_back({"gantry without a Z travel", [](CModelStore &, OwnedRecord &) {},
                    [](CModelStore &store, OwnedRecord &) { store.DrawGantry(g_RobotState); }});

  // The link-chain FRAME blocks and triad placements, with plausible
  // parameters and again with every parameter and length zero.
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
      {18, 4, {{8, 2}}},
      {17, 5, {{0, 50}, {1, 60}, {4, 70}, {5, 80}}},
      {19, 5, {{0, 50}, {1, 60}, {4, 70}, {5, 80}, {8, 10}, {9, 20}, {10, 0.1f}, {13, 1}}},
      {19, 5, {{0, 50}, {1, 60}, {4, 70}, {5, 80}, {13, 0}}},
      {116, 5, {}},
  };
  for (const auto &c : chains)
    for (bool zero : {false, true}) {
      scenes.push_back({"link chain FRAME " + std::to_string(c.frame) + "/" + std::to_string(c.axes) +
                            (zero ? " all zero" : ""),
                        [c, zero](CModelStore &, OwnedRecord &r) {
                          robottest::SelectRobot(c.frame, c.axes);
                          // The box at part 0 and the cylinders at parts 3 and 9 give each chain
                          // solids to place besides the block's lines.
                          r.Part(0, DRAW_BOX, 0.3, 0.3, 0.1);
                          r.Part(3, DRAW_CYLINDER, 0.2, 0.05, 16);
                          r.Part(9, DRAW_CYLINDER, 0.2, 0.05, 16);
                          for (int j = 0; j < 3; ++j) r.rec.iTogetherInfor[3][j] = 3;
                          // The zero variant stops here, so every FRAME parameter, axis length and
                          // joint and world position keeps its reset value.
                          if (zero) return;
                          for (const auto &p : c.params) g_fFrameParam[p.first] = p.second;
                          g_fAxisLength[0] = 200;
                          for (int j = 0; j < 6; ++j) g_fJointPos[j] = 10.0f * (j + 1);
                          g_fWorldPos[0] = 5, g_fWorldPos[1] = 6, g_fWorldPos[2] = -300;
                        },
                        chain});
    }
  for (Scene &scene : robottest::CatalogueFamilyScenes()) scenes.push_back(std::move(scene));
  for (Scene &scene : robottest::DrawMethodScenes()) scenes.push_back(std::move(scene));
  return scenes;
}

// The pieces of GL state a draw method may change and must hand back: modelview stack depth, line
// width, stipple switch and pattern, and colour material.
struct GlState {
  GLint depth;
  GLfloat width;
  GLboolean stipple, colourMaterial;
  GLint pattern;
};
GlState ReadState() {
  GlState s{};
  glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &s.depth);
  glGetFloatv(GL_LINE_WIDTH, &s.width);
  s.stipple = glIsEnabled(GL_LINE_STIPPLE);
  s.colourMaterial = glIsEnabled(GL_COLOR_MATERIAL);
  glGetIntegerv(GL_LINE_STIPPLE_PATTERN, &s.pattern);
  return s;
}

TEST_F(DrawTest, EveryDrawLeavesTheStateItFoundAndNothingNonFinite) {
  for (const Scene &scene : Scenes()) {
    for (bool showCoor : {true, false})
      for (bool callerState : {false, true}) {
        SCOPED_TRACE(scene.name + (showCoor ? ", triad" : ", no triad") +
                     (callerState ? ", caller state set" : ""));
        robottest::ResetRobotState();
        CModelStore store;
        OwnedRecord record;
        scene.setup(store, record);
        g_bShowCoor = showCoor;
        gltest::ApplyViewerCamera();
        // There are two caller states: the defaults (width 1, pattern 0xFFFF, both switches off)
        // and their opposites (width 3, 0x00FF, both on). A draw that sets fixed values instead of
        // restoring the ones it found fails one of the two.
        glLineWidth(callerState ? 3.0f : 1.0f);
        glLineStipple(2, callerState ? 0x00FF : 0xFFFF);
        callerState ? glEnable(GL_LINE_STIPPLE) : glDisable(GL_LINE_STIPPLE);
        callerState ? glEnable(GL_COLOR_MATERIAL) : glDisable(GL_COLOR_MATERIAL);
        // Pending errors are drained first, so the check after the draw sees only errors the draw
        // raised.
        while (glGetError() != GL_NO_ERROR) {
        }
        const GlState before = ReadState();
        scene.draw(store, record);
        const GlState after = ReadState();
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        EXPECT_EQ(after.depth, before.depth);
        EXPECT_EQ(after.width, before.width);
        EXPECT_EQ(after.stipple, before.stipple);
        EXPECT_EQ(after.pattern, before.pattern);
        EXPECT_EQ(after.colourMaterial, before.colourMaterial);
        // The camera matrix and the caller's switches are cleared, so the capture pass starts from
        // plain state.
        glLoadIdentity();
        glDisable(GL_LINE_STIPPLE);
        glDisable(GL_COLOR_MATERIAL);

        const auto prims = Capture([&] { scene.draw(store, record); });
        EXPECT_FALSE(prims.empty());  // degenerate input skips pieces, not the model
        EXPECT_TRUE(gltest::AllFinite(prims));
      }
  }
}

// Renders one frame with the viewer's camera turned by yaw and pitch;
// probe runs with the model matrix in place (for gluProject).
gltest::Image RenderFrame(const std::function<void()> &draw, float yaw, float pitch,
                          const std::function<void()> &probe = [] {}) {
  gltest::ApplyViewerCamera();
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glPushMatrix();
  // Pitch is multiplied on first, so the model turns by yaw about its own Z before the pitch tips
  // it about X.
  glRotatef(pitch, 1, 0, 0);
  glRotatef(yaw, 0, 0, 1);
  draw();
  probe();
  glPopMatrix();
  return gltest::ReadBack();
}

// The dominant colour near a window point: 'r', 'g', 'b', 'k' (black) or '?'.
char Hue(const gltest::Image &image, double wx, double wy, int reach = 0) {
  std::set<char> seen;
  for (int dy = -reach; dy <= reach; ++dy)
    for (int dx = -reach; dx <= reach; ++dx) {
      const int x = static_cast<int>(std::lround(wx)) + dx, y = static_cast<int>(std::lround(wy)) + dy;
      // Points outside the image are skipped. If every point is outside, nothing is seen and the
      // result is '?'.
      if (x < 0 || y < 0 || x >= image.width || y >= image.height) continue;
      const gltest::Rgb c = image.At(x, y);
      if (c.r == 0 && c.g == 0 && c.b == 0) {
        seen.insert('k');
      } else if (c.r > 2 * c.g + 20 && c.r > 2 * c.b + 20) {
        seen.insert('r');
      } else if (c.g > 2 * c.r + 20 && c.g > 2 * c.b + 20) {
        seen.insert('g');
      } else if (c.b > c.r + 20 && c.b > c.g + 20) {
        seen.insert('b');
      } else {
        seen.insert('?');
      }
    }
  // Any coloured pixel in the window wins over black, and red wins over green, green over blue.
  for (char want : {'r', 'g', 'b'})
    if (seen.count(want)) return want;
  // The result is 'k' only when every pixel looked at is exactly black. A mix of black and
  // unclassified pixels gives '?'.
  return seen.count('k') && seen.size() == 1 ? 'k' : '?';
}

TEST_F(DrawTest, GantryPixelsWhereTheCameraPutsThem) {
  g_fAxisLength[2] = 100;
  g_bShowCoor = false;
  double beam[2], carriage[2], column[2], xHead[2];
  // These points are projected while the yaw-30 model matrix is still on the stack. A failed
  // ASSERT returns from the lambda only.
  const auto probe = [&] {
    ASSERT_TRUE(gltest::Project(0.7, 0, 1.275, &beam[0], &beam[1]));
    ASSERT_TRUE(gltest::Project(0, -0.3, 1.425, &carriage[0], &carriage[1]));
    ASSERT_TRUE(gltest::Project(0, 0.675, 1.9, &column[0], &column[1]));
    ASSERT_TRUE(gltest::Project(1.03, 0.675, 0.825, &xHead[0], &xHead[1]));
  };
  const auto gantry = [&] { store_.DrawGantry(g_RobotState); };
  const gltest::Image plain = RenderFrame(gantry, 30, 0, probe);
  EXPECT_EQ(Hue(plain, beam[0], beam[1]), 'r');
  EXPECT_EQ(Hue(plain, carriage[0], carriage[1]), 'g');
  // Colour row 4: yellow ambient, blue diffuse; the viewer's strong ambient
  // light makes the side the camera sees olive.
  const gltest::Rgb c = plain.At(static_cast<int>(column[0]), static_cast<int>(column[1]));
  EXPECT_GT(c.r, 60);
  EXPECT_NEAR(c.r, c.g, 10);
  EXPECT_LT(c.b, c.r);
  // The image corners lie outside the model and must show the black clear colour.
  EXPECT_EQ(Hue(plain, 5, 5), 'k');
  EXPECT_EQ(Hue(plain, gltest::kWidth - 5, gltest::kHeight - 5), 'k');
  EXPECT_EQ(Hue(plain, xHead[0], xHead[1], 4), 'k');  // no triad

  // xHead was projected during the first render. It still holds because the camera and the yaw are
  // unchanged.
  g_bShowCoor = true;
  const gltest::Image withTriad = RenderFrame(gantry, 30, 0);
  EXPECT_EQ(Hue(withTriad, xHead[0], xHead[1], 4), 'r');
}

// The delta's and the spider's tool stub hangs below the platform and is
// drawn as thick as the rods. Seen square-on through an orthographic box
// (200 pixels per unit), unlit, so that every pixel of a line is white.
TEST_F(DrawTest, PlatformToolStubIsDrawnAsThickAsTheRods) {
  const struct {
    int frame, axes;
    std::vector<std::pair<int, float>> params;
    double eye[3];    // the camera looks from here at the origin, Z up
    double stub[3];   // the stub's midpoint: the rods are at least 0.3 away
  } cases[] = {
      // s = 1: platform at (0, 0, 1.5), stub down to z = 0.5.
      {102, 2, {{0, 0.5f}, {1, 0.2f}, {2, 0.5f}, {3, 1}, {7, -1}}, {0, -5, 0}, {0, 0, 1.0}},
      // s = 1: platform at (0, 0, 2.2), stub down to z = 1.2.
      {13, 4, {{0, 0.5f}, {1, 0.2f}, {2, 0.7f}, {5, -1}}, {5, 0, 0}, {0, 0, 1.7}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.frame);
    robottest::ResetRobotState();
    robottest::SelectRobot(c.frame, c.axes);
    for (const auto &p : c.params) g_fFrameParam[p.first] = p.second;
    g_bShowCoor = false;
    OwnedRecord record;  // no parts: only the block's lines are drawn
    // The test sets up its own camera instead of the viewer's, so the scale of 200 pixels per unit
    // holds.
    glViewport(0, 0, gltest::kWidth, gltest::kHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-2, 2, -0.5, 2.5, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(c.eye[0], c.eye[1], c.eye[2], 0, 0, 0, 0, 0, 1);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glLineWidth(1.0f);
    glColor3f(1, 1, 1);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    record.rec.entry = robottest::EntryOf(c.frame, c.axes);
    store_.DrawLinkChain(record.rec, g_RobotState);
    double wx = 0, wy = 0;
    ASSERT_TRUE(gltest::Project(c.stub[0], c.stub[1], c.stub[2], &wx, &wy));
    const gltest::Image image = gltest::ReadBack();
    int lit = 0;
    // This scans 41 pixels along the row through the stub's midpoint. The rods lie at least 0.3
    // units, 60 pixels, to the side, so only the stub can light this row. Four to six lit pixels
    // mean a thick line, where width 1 would light about one.
    for (int dx = -20; dx <= 20; ++dx) {
      const gltest::Rgb px = image.At(static_cast<int>(wx) + dx, static_cast<int>(wy));
      lit += px.r + px.g + px.b > 0;
    }
    EXPECT_GE(lit, 4);
    EXPECT_LE(lit, 6);
    // The glLineWidth(1.0f) set above must come back after the thicker stub.
    GLfloat width = 0;
    glGetFloatv(GL_LINE_WIDTH, &width);
    EXPECT_EQ(width, 1.0f);
  }
}

TEST_F(DrawTest, PicturesOfTheModels) {
  const struct {
    const char *file;
    int axes, variant;
  } scaras[] = {{"scara_2axis.png", 2, 0}, {"scara_3axis.png", 3, 0}, {"scara_4axis.png", 4, 0},
                {"scara_4axis_v1.png", 4, 1}};
  for (const auto &s : scaras) {
    BuildScara(s.axes, s.variant);
    g_fJointPos[0] = 30, g_fJointPos[1] = 60, g_fJointPos[2] = 45, g_fJointPos[3] = 120;
    const gltest::Image image = RenderFrame([&] { store_.Draw(g_RobotState); }, 35, 15);
    EXPECT_TRUE(gltest::SavePng(std::string(ROBOT_PNG_DIR) + "/" + s.file, image));
    // A reach of 200 looks at a wide window, so this fails only when everything near the centre is
    // black. A '?' still passes.
    EXPECT_NE(Hue(image, gltest::kWidth / 2, gltest::kHeight / 2, 200), 'k') << s.file;
  }
  for (const Scene &scene : robottest::DrawMethodScenes()) {
    robottest::ResetRobotState();
    OwnedRecord record;
    scene.setup(store_, record);
    const gltest::Image image = RenderFrame([&] { scene.draw(store_, record); }, 35, 15);
    std::string file = scene.name;
    // The cast keeps isalnum away from negative char values. Every character but letters and
    // digits becomes '_', so "a b/c" becomes "a_b_c".
    for (char &c : file) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    EXPECT_TRUE(gltest::SavePng(std::string(ROBOT_PNG_DIR) + "/method_" + file + ".png", image));
    EXPECT_NE(Hue(image, gltest::kWidth / 2, gltest::kHeight / 2, 200), 'k') << file;
  }
  // The scene loop left its globals behind, so they are reset before the gantry is posed.
  robottest::ResetRobotState();
  g_fAxisLength[2] = 100;
  g_fWorldPos[0] = 40, g_fWorldPos[1] = -30, g_fWorldPos[2] = 20;
  const gltest::Image gantry = RenderFrame([&] { store_.DrawGantry(g_RobotState); }, 30, 10);
  EXPECT_TRUE(gltest::SavePng(std::string(ROBOT_PNG_DIR) + "/gantry.png", gantry));
}

}  // namespace

// The leak checker stops every thread of the process at exit; with the
// renderer's worker threads beside it, its tracer has crashed on two-core
// machines. Test runs set the renderer up without them (see the test
// properties), and a draw must leave the process with its one thread.
TEST(GlProcess, DrawingLeavesNoRendererThreadBehind) {
  gltest::EnsureContext();
  gltest::ApplyViewerCamera();
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glBegin(GL_TRIANGLES);
  glVertex3d(-1, 0, 0);
  glVertex3d(1, 0, 0);
  glVertex3d(0, 0, 1);
  glEnd();
  // glFinish makes the renderer complete the draw before any thread is counted.
  glFinish();
  (void)gltest::ReadBack();
  // Held against the process's first thread alone: a thread still on its
  // way out is waited for, a worker that stays fails.
  testsupport::ThreadIds first;
  // On Linux the main thread's id equals the process id, so only the main thread goes into the
  // baseline. Any other thread still alive is reported.
  for (const auto &t : testsupport::ThreadsNow())
    if (t.first == getpid()) first.insert(t);
  // The message prints llvmpipe's thread count and Mesa's shader cache switch, the settings that
  // decide whether worker threads start.
  EXPECT_EQ(testsupport::ThreadsLeftSince(first), testsupport::ThreadIds{})
      << "LP_NUM_THREADS=" << (std::getenv("LP_NUM_THREADS") ? std::getenv("LP_NUM_THREADS") : "(unset)")
      << ", MESA_SHADER_CACHE_DISABLE="
      << (std::getenv("MESA_SHADER_CACHE_DISABLE") ? std::getenv("MESA_SHADER_CACHE_DISABLE") : "(unset)");
}
