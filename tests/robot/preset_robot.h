// A catalogue robot as the viewer holds it live against a simulator preset:
// the preset's parameters and axes in the robot state, the lengths the
// live layer sets for its kind, the model built, the angle scale from the
// preset's UNITS, and the positions of the preset's motion at any time.
#pragma once

#include <string>

#include "model_store.h"
#include "robot.h"
#include "robot_detection.h"
#include "robot_state_refs.h"
#include "settings.h"

namespace robottest {

inline std::string PresetOf(const FrameModelEntry &e) {
  return "frame" + std::to_string(e.iFrame) + "-" + std::to_string(e.iAxes);
}

struct PresetRobot {
  qmcsim::MachineConfig cfg;
  RobotState state;
  bool ok = false;

  PresetRobot(const std::string &preset, int32_t variant, CModelStore &store) {
    if (!qmcsim::AddPreset(cfg, preset) || !qmcsim::ValidateConfig(cfg).empty()) return;
    const qmcsim::RobotConfig &r = cfg.robots.front();
    state.iFrame = r.frame;
    state.iFrameAxes = r.AxisCount();
    state.iFrameVariant = variant;
    for (int k = 0; k < kFrameParamCount; ++k) state.fFrameParam[k] = r.params[static_cast<size_t>(k)];
    for (size_t i = 0; i < r.joints.size() && i < kRobotAxes; ++i) state.iJointAxis[i] = r.joints[i];
    for (size_t i = 0; i < r.virtuals.size() && i < kRobotAxes; ++i) state.iWorldAxis[i] = r.virtuals[i];
    QMC_HANDLE none = nullptr;
    orvanta::live::LiveState live = orvanta::live::LiveStateOf(state, none);
    orvanta::live::ApplyKindDefaults(live);
    if (store.BuildAndSelect(state) != 0) return;
    int32_t axis = -1;
    float pulses = 0;
    if (store.UnitsAxis(state, &axis, &pulses)) {
      const auto it = cfg.motion.find(axis);
      state.fAngleScale = AngleScaleFromUnits(it == cfg.motion.end() ? 1.0 : it->second.units, pulses);
    }
    ok = true;
  }
  PresetRobot(const FrameModelEntry &e, CModelStore &store) : PresetRobot(PresetOf(e), e.iVariant, store) {}

  // The joint and world positions the controller reports at time t.
  void Pose(double t) {
    const qmcsim::RobotConfig &r = cfg.robots.front();
    for (size_t i = 0; i < r.joints.size() && i < kRobotAxes; ++i)
      state.fJointPos()[i] = static_cast<float>(qmcsim::AxisPosition(cfg, r.joints[i], t));
    for (size_t i = 0; i < r.virtuals.size() && i < kRobotAxes; ++i)
      state.fWorldPos()[i] = static_cast<float>(qmcsim::VirtualPosition(cfg, r, i, t));
  }
};

}  // namespace robottest
