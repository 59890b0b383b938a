// Matrices composed independently of the engine, as OpenGL multiplies
// them, for the placement tests to compare with. Turns are about the
// coordinate axes only, each matrix written out as the textbook gives it
// (counter-clockwise seen from the axis's positive end) rather than
// derived from a turn about any axis as the engine does; a test of
// robot_kinematics_test.cpp pins both against values worked out by hand.
#pragma once

#include <cmath>
#include <initializer_list>

namespace robottest {

// Column-major 4x4, composed left to right as GL multiplies.
struct M4 {
  double m[16];
};

inline M4 Identity() {
  M4 r{};
  r.m[0] = r.m[5] = r.m[10] = r.m[15] = 1;
  return r;
}

inline M4 operator*(const M4 &a, const M4 &b) {
  M4 r{};
  for (int c = 0; c < 4; ++c)
    for (int row = 0; row < 4; ++row)
      for (int k = 0; k < 4; ++k) r.m[4 * c + row] += a.m[4 * k + row] * b.m[4 * c + k];
  return r;
}

inline M4 T(double x, double y, double z) {
  M4 r = Identity();
  r.m[12] = x;
  r.m[13] = y;
  r.m[14] = z;
  return r;
}

// A turn of deg degrees in the plane of axes u and v (0 X, 1 Y, 2 Z),
// carrying u towards v: element 4 * column + row.
inline M4 PlaneTurn(double deg, int u, int v) {
  const double a = deg * M_PI / 180, c = std::cos(a), s = std::sin(a);
  M4 r = Identity();
  r.m[4 * u + u] = c, r.m[4 * v + u] = -s;
  r.m[4 * u + v] = s, r.m[4 * v + v] = c;
  return r;
}
// About X: Y towards Z; about Y: Z towards X; about Z: X towards Y.
inline M4 Rx(double d) { return PlaneTurn(d, 1, 2); }
inline M4 Ry(double d) { return PlaneTurn(d, 2, 0); }
inline M4 Rz(double d) { return PlaneTurn(d, 0, 1); }

inline M4 Chain(std::initializer_list<M4> steps) {
  M4 r = Identity();
  for (const M4 &s : steps) r = r * s;
  return r;
}

inline constexpr double kDeg = 180 / M_PI;

// Rotary table tilt: about X by a, about the turned Y by b, about the tilted
// table normal by t (radians); GL turns each axis with the frame before it.
inline M4 Tilt(double a, double b, double t) { return Chain({Rx(a * kDeg), Ry(b * kDeg), Rz(t * kDeg)}); }

}  // namespace robottest
