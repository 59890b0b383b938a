// Shared set-up for the engine tests: the viewer's robot state reset to its
// start values, FRAME parameters of a plausible standard SCARA, and model
// records of the table's kinds.
#pragma once

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "family_draw_methods.h"
#include "frame_table.h"
#include "model_store.h"
#include "robot_globals.h"

namespace robottest {

inline void ResetRobotState() {
  g_RobotState = RobotState{};
  g_hController = nullptr;
}

// The table entry of a kind (first variant), with its family rules; an
// empty entry when the table has none.
inline FrameModelEntry EntryOf(int frame, int axes, int variant = 0) {
  const int i = FindFrameEntry(frame, axes, variant);
  return i < 0 ? FrameModelEntry{} : g_FrameTable[i];
}

// P0 big arm 400, P1 small arm 300, P2 3600 pulses, P5 end offset 100,
// P6 lift per end-axis turn 20.
inline void SetScaraParameters() {
  g_fFrameParam[0] = 400;
  g_fFrameParam[1] = 300;
  g_fFrameParam[2] = 3600;
  g_fFrameParam[3] = 3600;
  g_fFrameParam[4] = 3600;
  g_fFrameParam[5] = 100;
  g_fFrameParam[6] = 20;
}

inline void SelectRobot(int frame, int axes, int variant = 0) {
  g_iFrame = frame;
  g_iFrameAxes = axes;
  g_iFrameVariant = variant;
}

// A model record with storage of its own, for draw methods whose catalogue
// entries are not built yet.
struct OwnedRecord {
  double blocks[3][kPartCount][3] = {};
  ModelRecord rec{};
  OwnedRecord() {
    rec.fParametersInfor = blocks[0];
    rec.fTranslatedInfor = blocks[1];
    rec.fRotatedInfor = blocks[2];
    rec.fScale = 0.01f;
    rec.iUnitsAxis = -1;
  }
  // Part i of the given kind and dimensions, offset by (x, 0, z).
  void Part(int i, int32_t kind, double d0, double d1, double d2, double x, double z) {
    rec.iDraw[i] = kind;
    blocks[0][i][0] = d0, blocks[0][i][1] = d1, blocks[0][i][2] = d2;
    blocks[1][i][0] = x, blocks[1][i][2] = z;
  }
  void Part(int i, int32_t kind, double d0, double d1, double d2) { Part(i, kind, d0, d1, d2, 0, 0); }
};

// A bare chain: every part one unit along X from the previous one.
inline PartArrays UnitChain() {
  PartArrays a{};
  for (auto &row : a.fTranslatedInfor) row[0] = 1;
  a.fScale = 1;
  return a;
}

// Joint axis j moves parts first..last (1-based) by motion along code.
inline void SetAxis(PartArrays &a, int j, int first, int last, int motion, int code) {
  a.iTogetherInfor[j][0] = first;
  a.iTogetherInfor[j][1] = last;
  a.iTogetherInfor[j][2] = motion;
  a.iTogetherInfor[j][3] = code;
}

// Every part kind once, plain sizes and negative ones (which mirror a solid).
inline void EveryPartKind(OwnedRecord &r) {
  r.Part(0, DRAW_BOX, -0.5, 0.3, 0.1, 0, 0);
  r.Part(1, DRAW_CYLINDER, 0.2, -0.3, 12, 0.6, 0.5);
  r.Part(2, DRAW_ROUND_BAR, 0.6, 0.15, 0.1, -0.3, 0.4);
  r.Part(3, DRAW_HALF_ROUND_BAR, 0.4, -0.15, 0.1, 0, 0.2);
  r.Part(4, DRAW_COLUMN_JOINT, -0.1, 0.3, 16, 0.2, 0.2);
  r.Part(5, DRAW_ELBOW, 0.08, 0.3, 16, -0.5, 0.1);
  r.Part(6, DRAW_OPEN_ELBOW, 0.08, -0.2, 8, 0.3, 0.1);
  r.Part(7, DRAW_CYLINDER, -0.1, 0.2, 5, 0.1, 0.1);
  r.Part(8, DRAW_BOX, 0.2, -0.2, -0.2, 0.2, 0.1);
}

// One drawing situation: robot state plus the call that draws it.
struct Scene {
  std::string name;
  std::function<void(CModelStore &, OwnedRecord &)> setup;
  std::function<void(CModelStore &, OwnedRecord &)> draw;
};

// One robot of each catalogue family drawn through the link chain, built by
// its real definition from plausible parameters and drawn through the store.
inline std::vector<Scene> CatalogueFamilyScenes() {
  const struct {
    const char *family;
    int frame, axes;
    std::vector<float> params;
  } robots[] = {
      {"special SCARA", 106, 4, {250, 200, 0.5f, 3600, 3600, 3600, 50, 20}},
      {"SCARA with a swing axis", 105, 5, {250, 200, 3600, 3600, 3600, 80, 3600, 30, 20, 10}},
      {"special five-axis SCARA", 108, 5, {250, 200, 3600, 3600, 3600, 120, 3600, 0, 0}},
      {"two-axis delta", 102, 2, {100, 50, 200, 400, 3600, 3600, 0, 0}},
      {"spraying arm", 103, 4, {50, 100, 3600, 400, 350, 120, 3600, 3600, 3600}},
      // The work point on the rotation centre: with an offset the beam and
      // the column share face planes with the frame, where depth rounding
      // may pick either face.
      {"gantry with workpiece rotation", 118, 5, {50, 3600, 3600, 0, 0, 1}},
      {"five-bar arm", 117, 2, {200, 300, 300, 200, 150, 0, 3600}},
      {"vertical spider", 13, 4, {300, 80, 400, 30, 0, 50, 3600}},
      {"double rotary table", 17, 5, {20, 30, 3600, 1, 10, 20, 3600, 1}},
      {"rotary telescopic arm", 5, 3, {400, 3600, 100, 3600}},
      {"five-joint arm", 25, 5, {50, 200, 3600, 400, 350, 100, 3600, 3600, 3600, 3600, 0, 0, 50}},
      {"six-axis arm", 86, 6, {150, 100, 50, 500, 300, 100, 100, 50, 30, 3600, 3600, 3600, 3600, 3600, 3600, 3600, 50, 0, 100}},
      {"collaborative arm", 77, 6, {150, 600, 300, 150, 100, 80, 3600}},
      {"UVW alignment stage", 33, 3, {35, 35, 35, 36000, 1, 1, 1}},
  };
  std::vector<Scene> scenes;
  for (const auto &r : robots)
    scenes.push_back({std::string("catalogue ") + r.family,
                      [r](CModelStore &store, OwnedRecord &) {
                        for (size_t k = 0; k < r.params.size(); ++k) g_fFrameParam[k] = r.params[k];
                        SelectRobot(r.frame, r.axes);
                        g_fAxisLength[0] = 100;
                        store.BuildAndSelect(g_RobotState);
                        for (int j = 0; j < 6; ++j) g_fJointPos[j] = 10.0f * (j + 1);
                        g_fWorldPos[0] = 20, g_fWorldPos[1] = -30, g_fWorldPos[2] = 40;
                      },
                      [](CModelStore &store, OwnedRecord &) { store.Draw(g_RobotState); }});
  return scenes;
}

// The record of a table entry built by the entry's own definition into
// owned storage, from the robot state as it stands: usable before the
// entry's draw method is in the table.
inline void DefineInto(OwnedRecord &r, int frame, int axes, int variant = 0) {
  const int i = FindFrameEntry(frame, axes, variant);
  if (i < 0) return;
  r.rec.entry = g_FrameTable[i];
  FrameAxisMap map{};
  FrameDescription description;
  FrameParamList params{};
  if (g_FrameTable[i].pfnDefine) g_FrameTable[i].pfnDefine(&r.rec, g_RobotState, &map, &description, &params);
}

inline void SetParameters(std::initializer_list<float> values) {
  int k = 0;
  for (float v : values) g_fFrameParam[k++] = v;
}

// Joint axis j of a record moves parts first..last (1-based).
inline void Couple(OwnedRecord &r, int j, int first, int last, int motion, int code) {
  r.rec.iTogetherInfor[0][j] = first;
  r.rec.iTogetherInfor[1][j] = last;
  r.rec.iTogetherInfor[2][j] = motion;
  r.rec.iTogetherInfor[3][j] = code;
}

// A palletiser (FRAME 3) as its definitions place it: base, head and block
// on the turning column, big arm and forearm turning about Y, a level
// flange and the end rod. Parameters: base offsets 200 and 500, arms 1000
// and 800.
inline void PalletiserFixture(OwnedRecord &r, int axes) {
  SelectRobot(3, axes);
  SetParameters({200, 500, 3600, 1000, 800, 3600, 3600, 0, 0, 3600});
  r.rec.entry = EntryOf(3, axes);
  r.rec.fScale = 0.001f;
  r.Part(0, DRAW_CYLINDER, 0.2, 0.1, 16);
  r.Part(1, DRAW_CYLINDER, 0.2, 0.1, 16, 0, 0.1);
  r.Part(2, DRAW_BOX, 0.2, 0.2, 0.2);
  r.Part(3, DRAW_ROUND_BAR, 1, 0.1, 0.1, 0.2, 0.3);
  r.Part(4, DRAW_ROUND_BAR, 0.8, 0.1, 0.1, 0, 1);
  r.Part(5, DRAW_NONE, 0, 0, 0, 0.8, 0);
  r.Part(6, DRAW_CYLINDER, 0.1, 0.1, 16);
  r.Part(7, DRAW_CYLINDER, 0.05, 0.3, 16);
  r.rec.fOCoorInfor[0] = 1.0f, r.rec.fOCoorInfor[2] = 0.5f;
  Couple(r, 0, 2, 8, 2, 3);
  Couple(r, 1, 4, 8, 2, -2);
  Couple(r, 2, 5, 8, 2, 2);
  Couple(r, 3, axes == 4 ? 7 : 0, 8, axes == 4 ? 2 : 0, 3);
}

// A hexapod record as its definitions describe one: s = 1.5 / p4, the
// base, sleeves, platform, flange and rods, and the base joints as
// absolute points.
inline void HexapodFixture(OwnedRecord &r, int frame = 66) {
  SelectRobot(frame, 6);
  SetParameters({120, 0.3f, 200, 0.2f, 300, 250, 400, 3600, 5, -7, 40, 0, 0, 0});
  for (int k = 0; k < 6; ++k) g_iWorldAxis[k] = 10 + k;
  r.rec.entry = EntryOf(frame, 6);
  const float *p = g_fFrameParam;
  const double s = 1.5 / p[4];
  r.rec.fScale = static_cast<float>(s);
  r.Part(0, DRAW_NONE, s * p[2], 0.1, 32);
  for (int k = 1; k <= 6; ++k) {
    const double base[6] = {1.04719755 - p[3] / 2, 1.04719755 + p[3] / 2, 3.14159265 - p[3] / 2,
                            3.14159265 + p[3] / 2, 5.23598775 - p[3] / 2, 5.23598775 + p[3] / 2};
    r.Part(k, DRAW_NONE, 0.04, s * p[5], 16);
    r.blocks[1][k][0] = s * p[2] * std::cos(base[k - 1]);
    r.blocks[1][k][1] = s * p[2] * std::sin(base[k - 1]);
    r.blocks[1][k][2] = 0.1;
  }
  r.Part(7, DRAW_NONE, s * p[0], 0.1, 16);
  r.Part(8, DRAW_NONE, 0.02, s * p[10], 16);
  const double span = s * (p[6] - p[5]), lref = 2 * s * p[5] > span ? span : 2 * s * p[5];
  for (int k = 9; k <= 14; ++k) r.Part(k, DRAW_NONE, 0.03, lref, 16);
  r.rec.fOCoorInfor[2] = 0.11f;
}

// A collaborative arm of the given kind: every part kind once, the
// housings among them, the arm turning at three joints.
inline void CollaborativeFixture(OwnedRecord &r, int frame, int axes, int variant = 0) {
  SelectRobot(frame, axes, variant);
  r.rec.entry = EntryOf(frame, axes, variant);
  EveryPartKind(r);
  Couple(r, 0, 2, 9, 2, 3);
  Couple(r, 1, 4, 9, 2, 2);
  Couple(r, 2, 6, 9, 2, -2);
  r.rec.fOCoorInfor[0] = 0.3f, r.rec.fOCoorInfor[2] = 0.6f;
}

// A delta; FRAME 2 has the geometry of the 4-axis definitions.
inline void DeltaRecord(OwnedRecord &r, int frame, int axes) {
  SelectRobot(frame, axes);
  SetParameters({200, 50, 300, 600, 3600, 3600, 3600, 10, -5, 20, 3600});
  DefineInto(r, 12, 4);
  r.rec.entry = EntryOf(frame, axes);
}

// One scene per draw method of the families and per robot kind it draws,
// each at a pose away from home.
inline std::vector<Scene> DrawMethodScenes() {
  std::vector<Scene> scenes;
  const auto direct = [](DrawMethodFn *method) {
    return [method](CModelStore &store, OwnedRecord &r) { method(store, r.rec, g_RobotState); };
  };
  for (int axes : {3, 4})
    scenes.push_back({"palletiser " + std::to_string(axes) + " axes",
                      [axes](CModelStore &, OwnedRecord &r) {
                        PalletiserFixture(r, axes);
                        for (int j = 0; j < 4; ++j) g_fJointPos[j] = 15.0f * (j + 1);
                      },
                      direct(DrawPalletiser)});
  const int deltas[3][2] = {{2, 3}, {12, 4}, {14, 4}};
  for (const auto &d : deltas)
    scenes.push_back({"delta " + std::to_string(d[0]) + "/" + std::to_string(d[1]),
                      [d](CModelStore &, OwnedRecord &r) {
                        DeltaRecord(r, d[0], d[1]);
                        g_fJointPos[0] = 20, g_fJointPos[1] = 30, g_fJointPos[2] = 10, g_fJointPos[3] = 45;
                        g_fWorldPos[0] = 30, g_fWorldPos[1] = -20, g_fWorldPos[2] = -450;
                      },
                      direct(DrawDelta)});
  for (int frame : {66, 67})
    scenes.push_back({"hexapod " + std::to_string(frame),
                      [frame](CModelStore &, OwnedRecord &r) {
                        HexapodFixture(r, frame);
                        const float pose[6] = {20, -10, 380, 5, -8, 12};
                        for (int k = 0; k < 6; ++k) g_fWorldPos[k] = pose[k];
                      },
                      direct(DrawHexapod)});
  const int collaborative[3][2] = {{76, 6}, {87, 5}, {88, 5}};
  for (const auto &c : collaborative)
    scenes.push_back({"collaborative " + std::to_string(c[0]) + "/" + std::to_string(c[1]),
                      [c](CModelStore &, OwnedRecord &r) {
                        CollaborativeFixture(r, c[0], c[1]);
                        for (int j = 0; j < 3; ++j) g_fJointPos[j] = 25.0f * (j + 1);
                      },
                      direct(DrawCollaborative)});
  const int wrists[3][2] = {{100, 5}, {104, 4}, {104, 5}};
  for (const auto &w : wrists)
    scenes.push_back({"xyz wrist " + std::to_string(w[0]) + "/" + std::to_string(w[1]),
                      [w](CModelStore &, OwnedRecord &r) {
                        SelectRobot(w[0], w[1]);
                        SetParameters({80, 3600, 3600, 10, 5});
                        g_fAxisLength[2] = 200;
                        DefineInto(r, w[0], w[1]);
                        const float pos[5] = {40, -30, 20, 60, 30};
                        for (int j = 0; j < 5; ++j) g_fJointPos[j] = pos[j];
                      },
                      direct(DrawXyzWrist)});
  scenes.push_back({"scara swing 101/5",
                    [](CModelStore &, OwnedRecord &r) {
                      SelectRobot(101, 5);
                      SetParameters({250, 200, 3600, 3600, 3600, 80, 3600, 30, 20, 10});
                      DefineInto(r, 101, 5);
                      for (int j = 0; j < 5; ++j) g_fJointPos[j] = 20.0f * (j + 1);
                    },
                    direct(DrawScaraSwing)});
  return scenes;
}

}  // namespace robottest
