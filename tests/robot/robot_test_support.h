// Shared set-up for the engine tests: the viewer's robot state reset to its
// start values, FRAME parameters of a plausible standard SCARA, and model
// records of the table's kinds.
#pragma once

#include <functional>
#include <string>
#include <vector>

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

}  // namespace robottest
