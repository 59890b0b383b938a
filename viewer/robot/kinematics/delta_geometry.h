// The delta robots' linkage as plain math: three motors on a fixed base
// swing upper arms whose elbows carry rods down to a small effector that
// stays parallel to the base. The record holds the base and the upper
// arms; the rods and the effector follow from the FRAME parameters, the
// motor angles and the tool's world position. The drawing unit is the rod
// length: a controller length L is drawn as s * L with s = 1 / p3, and the
// base plane lies at height 1 + s * p2.
#pragma once

#include "robot_state.h"
#include "transform.h"

// Offset (X, Y) of the tool point from the effector centre in the base
// plane. A four-axis delta turns its tool offset with the effector's axis;
// the others take it as stored. False when it cannot be computed.
bool DeltaToolOffset(const RobotState &state, double *x, double *y);

struct DeltaLinkage {
  bool ok = false;  // false: nothing of the rods or the effector can be drawn
  double elbows[3][3] = {};  // the upper arms' ends, motors at 150, 30 and 270 degrees
  double joints[3][3] = {};  // the rod joints on the effector, same order
  // Where the effector disc sits (root frame) and its turn about Z; not
  // ok() when the effector's own axis is unusable.
  orvanta_engine::Steps effector;
  bool hasToolLine = false;   // four-axis deltas: a line to the tool point
  double toolEnd[3] = {};     // in the effector's turned frame
};

// Rods run from elbow k to joint k. Positions are used as the controller
// reports them; every motor angle is multiplied by the angle scale once.
DeltaLinkage DeltaGeometry(const RobotState &state);
