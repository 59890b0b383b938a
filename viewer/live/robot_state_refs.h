// The live logic's view of the robot state: references to the fields of the
// viewer's one RobotState value and to its link handle, so that tests can
// hand it storage of their own.
#pragma once

#include <cstdint>

#include "quelvo.h"
#include "robot_state.h"

namespace orvanta::live {

struct LiveState {
  QMC_HANDLE &controller;      // open link, null when not connected
  int32_t &frame;              // FRAME number, 0 = no robot
  int32_t &frameAxes;          // axis count, 0 = no robot
  int32_t &frameVariant;       // model variant the user picked, 0 or 1
  float (&frameParam)[kFrameParamCount];  // FRAME parameters from TABLE memory
  int32_t (&jointAxis)[kRobotAxes];       // controller axis numbers, -1 none
  int32_t (&worldAxis)[kRobotAxes];
  // Poll values by slot: 0-5 joint DPOS, 6-11 virtual DPOS, then the world
  // and the joint positions (RobotState's offsets); kept as the controller
  // sends them.
  float (&axisValue)[kAxisValueCount];
  float &angleScale;           // controller position -> degrees (RobotState's rule)
  float (&axisLength)[3];
  bool &flipY;
  bool &flipZ;
  bool &xyzDemo;

  float *WorldPos() const { return axisValue + kWorldPosOffset; }
  float *JointPos() const { return axisValue + kJointPosOffset; }
};

inline LiveState LiveStateOf(RobotState &s, QMC_HANDLE &controller) {
  return {controller,  s.iFrame,      s.iFrameAxes,  s.iFrameVariant, s.fFrameParam, s.iJointAxis, s.iWorldAxis,
          s.fAxisValue, s.fAngleScale, s.fAxisLength, s.bFlipY,        s.bFlipZ,       s.bXyzDemo};
}

}  // namespace orvanta::live
