// One guard rule for the whole engine: a value that cannot be computed (a
// zero divisor, an arc cosine outside [-1, 1], a zero-length vector, a
// non-finite number from the controller) never reaches OpenGL. The step
// that needs it is skipped and the rest of the drawing goes on.
#pragma once

#include <cmath>

namespace orvanta_engine {

inline bool Finite(double v) { return std::isfinite(v); }
inline bool Finite3(double x, double y, double z) { return Finite(x) && Finite(y) && Finite(z); }

// Arc cosine with rounding noise tolerated; false when the argument is
// genuinely outside [-1, 1] (or not a number).
inline bool SafeAcos(double c, double *out) {
  if (!(c >= -1.000001 && c <= 1.000001)) return false;
  *out = std::acos(c < -1.0 ? -1.0 : (c > 1.0 ? 1.0 : c));
  return true;
}

// Side counts are stored as reals; anything that is not a plain number
// becomes 0 sides, which draws nothing.
inline int SideCount(double v) {
  if (!(v > -1.0e6 && v < 1.0e6)) return 0;
  return static_cast<int>(v);
}

// Pi as the engine writes it everywhere.
constexpr double kPi = 3.14159265;
inline double Deg(double radians) { return radians * 180.0 / kPi; }
inline double Rad(double degrees) { return degrees / 180.0 * kPi; }

// Formulas run in double precision on the single-precision state; each
// stored coordinate is rounded to single precision.
inline double F(double v) { return static_cast<float>(v); }

}  // namespace orvanta_engine
