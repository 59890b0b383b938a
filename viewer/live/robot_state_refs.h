// The robot state that the view writes and the drawing engine reads. The
// globals belong to the engine; the live logic reaches them through this
// record of references, so tests can hand it storage of their own.
#pragma once

#include <cstdint>

#include "quelvo.h"

namespace orvanta::live {

struct RobotState {
  QMC_HANDLE &controller;      // open link, null when not connected
  int32_t &frame;              // FRAME number, 0 = no robot
  int32_t &frameAxes;          // axis count, 0 = no robot
  int32_t &frameVariant;       // model variant the user picked, 0 or 1
  float (&frameParam)[32];     // FRAME parameters from TABLE memory
  int32_t (&jointAxis)[6];     // controller axis numbers, -1 none
  int32_t (&worldAxis)[6];
  // Poll values by slot: 0-5 joint DPOS, 6-11 virtual DPOS, 12-17 world
  // positions, 18-23 joint MPOS; kept as the controller sends them (the
  // engine turns positions into degrees itself).
  float (&axisValue)[24];
  float &angleScale;           // controller position -> degrees, set by the engine
  float (&axisLength)[3];
  bool &flipY;
  bool &flipZ;
  bool &xyzDemo;

  float *WorldPos() const { return axisValue + 12; }
  float *JointPos() const { return axisValue + 18; }
};

}  // namespace orvanta::live
