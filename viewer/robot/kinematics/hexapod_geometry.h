// The hexapod as plain math: six telescopic legs join six points of a
// fixed base to six points of a moving platform whose pose (x, y, z and
// three turns) the controller reports as its six virtual axes. A leg is a
// lower sleeve standing on its base joint and an upper rod hanging from its
// platform joint, each aimed at the other end. The drawing unit is set by
// the initial leg length: s = 1.5 / p4.
#pragma once

#include "robot_state.h"
#include "transform.h"

struct HexapodPlatform {
  bool ok = false;  // false: the scale or the pose cannot be used
  double s = 0;
  // Virtual axis k in slot k (an absent axis reads 0): x, y, z as reported,
  // the three turns in degrees (the angle scale applied once).
  double pose[6] = {};
  double tool[3] = {};         // the tool vector p8..p10, platform frame
  double toolDegrees[3] = {};  // the tool's turns, p11..p13 in degrees
  // Rpose = Rz Ry Rx of the pose turns, Rtool the same of the tool turns;
  // 3x3, element 3c + r is row r of column c.
  double rpose[9] = {};
  double rtool[9] = {};
  double centre[3] = {};     // the platform centre, controller units
  double joints[6][3] = {};  // the platform joints, controller units
};

// The platform of the robot in state: the reported point is the tool
// point; the centre lies the tool vector (p8, p9, p10), turned by
// Rtool^-1 * Rpose, behind it.
HexapodPlatform HexapodPose(const RobotState &state);

// The angles of the six platform joints about the platform centre: pairs
// around 0, 120 and 240 degrees, p1 apart.
void HexapodJointAngles(float p1, double out[6]);

// The steps from the root frame to the platform's frame (drawing units):
// its centre, the tool turns undone, the pose turns.
orvanta_engine::Steps HexapodPlatformSteps(const HexapodPlatform &platform);

// One leg piece standing at `from` with its local +Z aimed at `to`
// (drawing units). Not ok() when the two points coincide or are not
// finite: there is no direction to aim at.
struct LegPiece {
  orvanta_engine::Steps steps;
  double distance = 0;  // from `from` to `to`
};
LegPiece AimLeg(const double from[3], const double to[3]);

// The drawn length of an upper rod: the joint distance, but never more than
// the longest leg s * p6.
double UpperRodLength(double distance, double s, float p6);
