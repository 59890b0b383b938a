// Matrices composed independently of the engine, as OpenGL multiplies
// them, for the placement tests to compare with.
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

// Rotation by deg degrees about the unit axis along (x, y, z) (Rodrigues).
inline M4 R(double deg, double x, double y, double z) {
  const double n = std::sqrt(x * x + y * y + z * z);
  x /= n, y /= n, z /= n;
  const double a = deg * M_PI / 180, c = std::cos(a), s = std::sin(a), t = 1 - c;
  M4 r = Identity();
  r.m[0] = t * x * x + c, r.m[4] = t * x * y - s * z, r.m[8] = t * x * z + s * y;
  r.m[1] = t * x * y + s * z, r.m[5] = t * y * y + c, r.m[9] = t * y * z - s * x;
  r.m[2] = t * x * z - s * y, r.m[6] = t * y * z + s * x, r.m[10] = t * z * z + c;
  return r;
}
inline M4 Rx(double d) { return R(d, 1, 0, 0); }
inline M4 Ry(double d) { return R(d, 0, 1, 0); }
inline M4 Rz(double d) { return R(d, 0, 0, 1); }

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
