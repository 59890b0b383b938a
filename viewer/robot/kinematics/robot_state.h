// The robot state as one value: what the viewer knows of the connected
// robot and how the user wants it shown. The viewer owns the instance; the
// engine's build and draw take it as an argument and never keep it.
#pragma once

#include <cmath>
#include <cstdint>

constexpr int kFrameParamCount = 32;
constexpr int kRobotAxes = 6;

// The last position poll, four groups of six: joint command positions,
// virtual command positions, virtual world positions, joint measured
// positions. The world and joint positions are the third and fourth group.
constexpr int kAxisValueCount = 24;
constexpr int kWorldPosOffset = 12;
constexpr int kJointPosOffset = 18;

// The angle rule, stated once for every draw method. Positions are stored
// as the controller reports them, never scaled. UNITS is pulses per
// controller unit, so one controller unit of a rotary axis is
// UNITS * 360 / pulses-per-revolution degrees: that is fAngleScale, and a
// draw method turns a position into degrees by multiplying by it once, at
// the place where it turns a part. Without a usable UNITS the scale is 1.
inline float AngleScaleFromUnits(double units, float pulsesPerRevolution) {
  if (!std::isfinite(units) || units <= 0) return 1.0f;
  const double scale = units * 360.0 / pulsesPerRevolution;
  return std::isfinite(scale) && scale != 0.0 ? static_cast<float>(scale) : 1.0f;
}

struct RobotState {
  int32_t iFrame = 0;         // FRAME number of the current robot, 0 = none
  int32_t iFrameAxes = 0;     // its axis count, 0 = none
  int32_t iFrameVariant = 0;  // model variant chosen in the panel, 0 or 1

  bool bFlipY = false;
  bool bFlipZ = false;
  bool bXyzDemo = false;
  bool bShowCoor = true;

  float fFrameParam[kFrameParamCount] = {};
  int32_t iJointAxis[kRobotAxes] = {-1, -1, -1, -1, -1, -1};  // controller axis numbers, -1 = none
  int32_t iWorldAxis[kRobotAxes] = {-1, -1, -1, -1, -1, -1};

  // Controller position of a rotary axis -> degrees (the rule above); set
  // after every successful build from the selected model's units axis.
  float fAngleScale = 1.0f;

  float fAxisValue[kAxisValueCount] = {};
  float fAxisLength[3] = {};  // x, y, z travel in millimetres

  // Views into fAxisValue, not copies.
  float *fWorldPos() { return fAxisValue + kWorldPosOffset; }
  const float *fWorldPos() const { return fAxisValue + kWorldPosOffset; }
  float *fJointPos() { return fAxisValue + kJointPosOffset; }
  const float *fJointPos() const { return fAxisValue + kJointPosOffset; }
};
