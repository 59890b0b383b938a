// Shared set-up for the engine tests: a robot state reset to its start
// values, a scripted controller for the units query, and FRAME parameters
// of a plausible standard SCARA.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "controller_api.h"
#include "frame_table.h"
#include "model_store.h"
#include "idle_controller.h"
#include "robot_state.h"

namespace robottest {

inline void ResetRobotState() {
  g_iFrame = g_iFrameAxes = g_iFrameVariant = 0;
  g_bFlipY = g_bFlipZ = g_bXyzDemo = false;
  g_bShowCoor = true;
  for (float &p : g_fFrameParam) p = 0;
  for (int j = 0; j < kRobotAxes; ++j) g_iJointAxis[j] = g_iWorldAxis[j] = -1;
  g_fAngleScale = 1.0f;
  for (float &v : g_fAxisValue) v = 0;
  for (float &l : g_fAxisLength) l = 0;
  g_hController = nullptr;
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

// Answers the units query with a fixed text and remembers what was asked.
class ScriptedController : public testsupport::IdleController {
 public:
  std::string unitsReply;
  std::vector<std::string> commands;

  int32_t OpenCom(uint32_t, QMC_HANDLE *) override { return 20007; }
  int32_t PeakCom(uint32_t, uint32_t, QMC_HANDLE *) override { return 20007; }
  int32_t Open(int32_t, const char *, QMC_HANDLE *) override { return 20009; }
  int32_t OpenEth(const char *, QMC_HANDLE *) override { return 20009; }
  int32_t SearchAndOpenEth(const char *, uint32_t, QMC_HANDLE *) override { return 20008; }
  int32_t AuxExecute(QMC_HANDLE, const char *command, char *reply, uint32_t size) override {
    commands.push_back(command);
    std::string text = unitsReply.substr(0, size ? size - 1 : 0);
    for (size_t i = 0; i < text.size(); ++i) reply[i] = text[i];
    reply[text.size()] = 0;
    return 0;
  }
  int32_t AuxDirectCommand(QMC_HANDLE, const char *, char *reply, uint32_t size) override {
    if (size) reply[0] = 0;
    return 0;
  }
};

// Installs a scripted controller for the life of the object.
class ControllerScope {
 public:
  ControllerScope() { previous_ = orvanta::SetController(&controller); }
  ~ControllerScope() { orvanta::SetController(previous_); }
  ControllerScope(const ControllerScope &) = delete;
  ControllerScope &operator=(const ControllerScope &) = delete;
  ScriptedController controller;

 private:
  orvanta::ControllerApi *previous_;
};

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

// One drawing situation: robot state plus the call that draws it.
struct Scene {
  std::string name;
  std::function<void(CModelStore &, OwnedRecord &)> setup;
  std::function<void(CModelStore &, OwnedRecord &)> draw;
};

}  // namespace robottest
