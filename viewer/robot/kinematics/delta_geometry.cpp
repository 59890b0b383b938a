/*
 * Computes a delta robot's linkage for drawing, in units of the rod length. DeltaToolOffset comes
 * first, because the effector centre is the tool's world position minus that offset. The elbows
 * then follow from the motor angles, and the rod joints follow from the effector centre. When a
 * divisor is zero or a value is not finite, DeltaGeometry returns a default linkage with ok false,
 * so callers draw neither rods nor effector.
 */
#include "delta_geometry.h"

#include <cmath>

#include "guard.h"

using orvanta_engine::F;
using orvanta_engine::Finite;
using orvanta_engine::kPi;
using orvanta_engine::SafeAcos;

namespace {

// 30 degrees as the delta's formulas write it.
constexpr double kThirty = 0.5235987750000001;

// Read twice: it decides whether the tool offset turns with joint 3 and whether a tool line is
// drawn.
bool FourAxes(const RobotState &state) { return state.iFrameAxes == 4; }

bool AllFinite(const double (&points)[3][3]) {
  for (const auto &p : points)
    for (double v : p)
      if (!Finite(v)) return false;
  return true;
}

}  // namespace

// A four-axis delta turns (p7, p8) by joint 3's angle. For example, p7 = 0, p8 = 2 and J3 = 0 give
// r = 2 and u = pi/2, so the offset is (0, 2). A zero r leaves (0, 0) and returns true.
bool DeltaToolOffset(const RobotState &state, double *x, double *y) {
  const float *p = state.fFrameParam;
  *x = *y = 0;
  if (!FourAxes(state)) {
    *x = p[7];
    *y = p[8];
    return Finite(*x) && Finite(*y);
  }
  const float r = std::sqrt(p[7] * p[7] + p[8] * p[8]);
  if (!Finite(r)) return false;
  if (r == 0) return true;
  double u = 0;
  if (!SafeAcos(p[7] / r, &u)) return false;
  // Each intermediate value is rounded to single precision.
  u = static_cast<float>(u);
  if (p[8] != 0) u = static_cast<float>((p[8] / std::fabs(p[8])) * u);
  // Degrees divided by 180 and multiplied by pi give radians.
  const float quotient = state.fJointPos()[3] * state.fAngleScale / 180.0f;
  const double phi = quotient * kPi + u;
  *x = F(r * std::cos(phi));
  *y = F(r * std::sin(phi));
  return Finite(*x) && Finite(*y);
}

DeltaLinkage DeltaGeometry(const RobotState &state) {
  DeltaLinkage d;
  const float *p = state.fFrameParam;
  const float *J = state.fJointPos();
  const float *W = state.fWorldPos();
  const double A = state.fAngleScale;
  // A zero p3 makes s infinite, and the default linkage with ok false is returned.
  const double s = 1.0 / p[3];
  double X = 0, Y = 0;
  if (!Finite(s) || !DeltaToolOffset(state, &X, &Y)) return d;

  const double base = s * p[2] + 1;
  const double c30 = std::cos(kThirty), s30 = std::sin(kThirty);
  double rho[3], lift[3];
  for (int k = 0; k < 3; ++k) {
    const double theta = (J[k] * A) * kPi / 180;
    // rho is the elbow's horizontal distance from the base centre: the motor radius p0 plus the
    // arm p2 projected by the motor angle.
    rho[k] = s * (p[0] + p[2] * std::cos(theta));
    lift[k] = F(-s * p[2] * std::sin(theta));
  }
  const double elbows[3][3] = {{F(-rho[0] * c30), F(rho[0] * s30), base + lift[0]},
                               {F(rho[1] * c30), F(rho[1] * s30), base + lift[1]},
                               {0, F(-rho[2]), base + lift[2]}};
  const double ex = W[0] - X, ey = W[1] - Y;
  // The effector's height is the base height plus the tool's vertical world position less the tool
  // offset p9.
  const double z = base + s * static_cast<float>(W[2] - p[9]);
  // Joint k sits on the same side of the effector as elbow k.
  const double joints[3][3] = {{s * (ex - p[1] * c30), s * (ey + p[1] * s30), z},
                               {s * (ex + p[1] * c30), s * (ey + p[1] * s30), z},
                               {s * ex, s * (ey - p[1]), z}};
  // Both arrays are checked before anything is copied, so a half-filled linkage is never returned.
  if (!AllFinite(elbows) || !AllFinite(joints)) return d;
  for (int k = 0; k < 3; ++k)
    for (int i = 0; i < 3; ++i) d.elbows[k][i] = elbows[k][i], d.joints[k][i] = joints[k][i];

  d.effector.Translate(F(s * ex), F(s * ey), F(z));
  d.effector.Rotate(J[3] * A, 0, 0, 1);
  d.hasToolLine = FourAxes(state);
  d.toolEnd[0] = s * p[7];
  d.toolEnd[1] = s * p[8];
  d.toolEnd[2] = s * p[9];
  d.ok = true;
  return d;
}
