// What detection and polling need of the drawing engine: its model table,
// the names and axis kinds the model definitions write, and the build.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace orvanta::live {

// Axis kinds of a robot. Joint: 0 none, 2 rotary, other values linear.
// World: 0 unused, 1-3 X/Y/Z, 4-6 orientation about X/Y/Z.
struct AxisKinds {
  std::array<int32_t, 6> joint{};
  std::array<int32_t, 6> world{};
};

class RobotEngine {
 public:
  virtual ~RobotEngine() = default;
  // Whether the model table holds an entry for (frame, axes) of any variant.
  virtual bool HasEntry(int32_t frame, int32_t axes) const = 0;
  // Whether it holds one of exactly that variant.
  virtual bool HasVariant(int32_t frame, int32_t axes, int32_t variant) const = 0;
  // The robot kind's display name ("FRAME1-...-4轴"); empty when unknown.
  virtual std::string Description(int32_t frame, int32_t axes) const = 0;
  // The robot kind's axis kinds; false when the engine has none for it.
  virtual bool Kinds(int32_t frame, int32_t axes, AxisKinds *kinds) const = 0;
  // Empties the current model, rebuilds every model from the robot state and
  // selects the current robot's; false when there is no model for its
  // FRAME, axis count and variant.
  virtual bool ClearAndBuild() = 0;
  // Rebuilds every model from the robot state and selects the current
  // robot's, keeping the model shown until then when there is none: false
  // when there is no model for its FRAME, axis count and variant.
  virtual bool Rebuild() = 0;
  // The variant of the model selected now; -1 when none is.
  virtual int32_t DrawnVariant() const = 0;
  // The robot kind's parameter count and its parameter names in index
  // order; false when the engine has no parameter list for it.
  virtual bool Params(int32_t frame, int32_t axes, int32_t *count, std::vector<std::string> *names) const = 0;
  // The controller axis whose UNITS gives the selected model's angle scale,
  // and its pulses per revolution; false when the model has none.
  virtual bool UnitsAxis(int32_t *axis, float *pulsesPerRevolution) const = 0;
};

}  // namespace orvanta::live
