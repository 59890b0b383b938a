/*
 * Turns the controller's report into hexapod geometry. HexapodPose reads the frame parameters and
 * world positions, builds the pose and tool rotations, finds the platform centre and places the
 * six joints on a circle of radius p0 at the angles HexapodJointAngles gives. HexapodPlatformSteps
 * reads that result's centre, turns and s, so it needs a HexapodPose result first. AimLeg and
 * UpperRodLength aim and size each leg piece between two joints in drawing units.
 */
#include "hexapod_geometry.h"

#include <cmath>

#include "guard.h"

using orvanta_engine::Deg;
using orvanta_engine::Finite;
using orvanta_engine::Finite3;
using orvanta_engine::Rad;
using orvanta_engine::Steps;

namespace {

// 120 degrees as the joint pattern writes it.
constexpr double kThirdTurn = 2.0943951000000003;

// Rz(c) Ry(b) Rx(a), angles in degrees, stored column by column.
void EulerMatrix(const double *degrees, double *m) {
  const double a = Rad(degrees[0]), b = Rad(degrees[1]), c = Rad(degrees[2]);
  const double ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b), cc = std::cos(c),
               sc = std::sin(c);
  const double columns[9] = {cb * cc, cb * sc, -sb, sa * sb * cc - ca * sc, sa * sb * sc + ca * cc, sa * cb,
                             ca * sb * cc + sa * sc, ca * sb * sc - sa * cc, ca * cb};
  for (int i = 0; i < 9; ++i) m[i] = columns[i];
}

// Rtool^T * Rpose * v.
void ToolFromPose(const HexapodPlatform &h, const double v[3], double out[3]) {
  double posed[3];
  for (int r = 0; r < 3; ++r) posed[r] = h.rpose[r] * v[0] + h.rpose[3 + r] * v[1] + h.rpose[6 + r] * v[2];
  for (int c = 0; c < 3; ++c)
    out[c] = h.rtool[3 * c] * posed[0] + h.rtool[3 * c + 1] * posed[1] + h.rtool[3 * c + 2] * posed[2];
}

}  // namespace

void HexapodJointAngles(float p1, double out[6]) {
  out[0] = p1 / 2.0;
  // Radians, stepping alternately by 120 degrees less p1 and by p1; for p1 = 0.2 they are 0.1,
  // 1.994, 2.194, 4.089, 4.289, 6.183, so each pair straddles 0, 120 or 240 degrees.
  for (int k = 1; k < 6; ++k) out[k] = out[k - 1] + (k % 2 ? kThirdTurn - p1 : p1);
}

HexapodPlatform HexapodPose(const RobotState &state) {
  HexapodPlatform h;
  const float *p = state.fFrameParam;
  // p4 = 0 makes s infinite, and the check below then marks the platform unusable.
  h.s = 1.5 / p[4];
  for (int k = 0; k < 6; ++k) {
    const double reported = state.iWorldAxis[k] == -1 ? 0.0 : state.fWorldPos()[k];
    // Only the three turns take the angle scale; x, y and z stay in controller units.
    h.pose[k] = k < 3 ? reported : reported * state.fAngleScale;
  }
  // p11..p13 are radians, and EulerMatrix takes degrees.
  for (int j = 0; j < 3; ++j) h.toolDegrees[j] = p[11 + j] * 180 / orvanta_engine::kPi;
  EulerMatrix(h.pose + 3, h.rpose);
  EulerMatrix(h.toolDegrees, h.rtool);

  for (int i = 0; i < 3; ++i) h.tool[i] = p[8 + i];
  double turned[3];
  ToolFromPose(h, h.tool, turned);
  for (int i = 0; i < 3; ++i) h.centre[i] = h.pose[i] - turned[i];

  double angles[6];
  HexapodJointAngles(p[1], angles);
  bool finite = Finite(h.s) && h.s != 0;
  for (int k = 0; k < 6; ++k) {
    // Each joint lies in the platform plane at radius p0, is turned like the tool vector and moved
    // by the centre, so the joints share the centre's controller units.
    const double onPlatform[3] = {p[0] * std::cos(angles[k]), p[0] * std::sin(angles[k]), 0};
    ToolFromPose(h, onPlatform, h.joints[k]);
    for (int i = 0; i < 3; ++i) h.joints[k][i] += h.centre[i];
    finite = finite && Finite3(h.joints[k][0], h.joints[k][1], h.joints[k][2]);
  }
  h.ok = finite;
  return h;
}

Steps HexapodPlatformSteps(const HexapodPlatform &h) {
  Steps steps;
  steps.Translate(h.s * h.centre[0], h.s * h.centre[1], h.s * h.centre[2]);
  // Turns about the columns of the rotations: the tool's undone, X first,
  // then the pose's, Z first.
  for (int c = 0; c < 3; ++c) steps.Rotate(-h.toolDegrees[c], h.rtool[3 * c], h.rtool[3 * c + 1], h.rtool[3 * c + 2]);
  for (int c = 2; c >= 0; --c)
    steps.Rotate(h.pose[3 + c], h.rpose[3 * c], h.rpose[3 * c + 1], h.rpose[3 * c + 2]);
  return steps;
}

LegPiece AimLeg(const double from[3], const double to[3]) {
  LegPiece leg;
  const double d[3] = {to[0] - from[0], to[1] - from[1], to[2] - from[2]};
  leg.distance = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  if (!Finite3(from[0], from[1], from[2]) || !Finite(leg.distance) || leg.distance == 0) {
    leg.steps.Refuse();
    return leg;
  }
  leg.steps.Translate(from[0], from[1], from[2]);
  double angle = 0;
  // With d = (1, 0, 1), distance 1.414 and angle 45 degrees about (0, 1, 0) tip +Z onto d.
  orvanta_engine::SafeAcos(d[2] / leg.distance, &angle);
  // The turn is about +Z x d; a leg along Z has no such axis (nor one that
  // survives single precision): straight up needs no turn, straight down a
  // half turn about X.
  if (std::hypot(d[0], d[1]) > 1e-6 * leg.distance)
    leg.steps.Rotate(Deg(angle), -d[1], d[0], 0);
  else if (d[2] < 0)
    leg.steps.Rotate(180, 1, 0, 0);
  return leg;
}

double UpperRodLength(double distance, double s, float p6) {
  // For s = 0.01 and p6 = 300 the cap is 3: a distance of 2.5 is kept, one of 4 is drawn as 3.
  const double longest = s * p6;
  return longest <= distance ? longest : distance;
}
