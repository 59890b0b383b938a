// The live logic's view of the real drawing engine: its model table, the
// records the model definitions fill, and its model store building from the
// viewer's robot state.
#pragma once

#include "robot_engine.h"
#include "robot_state.h"

class CModelStore;

namespace orvanta::live {

class EngineLink final : public RobotEngine {
 public:
  EngineLink(CModelStore &store, const RobotState &state) : store_(store), state_(state) {}
  bool HasEntry(int32_t frame, int32_t axes) const override;
  bool HasVariant(int32_t frame, int32_t axes, int32_t variant) const override;
  std::string Description(int32_t frame, int32_t axes) const override;
  bool Kinds(int32_t frame, int32_t axes, AxisKinds *kinds) const override;
  bool ClearAndBuild() override;
  bool Rebuild() override;
  int32_t DrawnVariant() const override;
  bool Params(int32_t frame, int32_t axes, int32_t *count, std::vector<std::string> *names) const override;
  bool UnitsAxis(int32_t *axis, float *pulsesPerRevolution) const override;

 private:
  CModelStore &store_;
  const RobotState &state_;
};

}  // namespace orvanta::live
