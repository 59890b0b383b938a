// The live logic's view of the real drawing engine: its model table, the
// records the model definitions fill, its model store and its robot-state
// globals.
#pragma once

#include "robot_engine.h"
#include "robot_state_refs.h"

class CModelStore;

namespace orvanta::live {

class EngineLink final : public RobotEngine {
 public:
  explicit EngineLink(CModelStore &store) : store_(store) {}
  bool HasEntry(int32_t frame, int32_t axes) const override;
  bool HasVariant(int32_t frame, int32_t axes, int32_t variant) const override;
  std::string Description(int32_t frame, int32_t axes) const override;
  bool Kinds(int32_t frame, int32_t axes, AxisKinds *kinds) const override;
  bool ClearAndBuild() override;

 private:
  CModelStore &store_;
};

// The engine's robot-state globals.
RobotState EngineRobotState();

}  // namespace orvanta::live
