// One guard rule for the whole engine: a value that cannot be computed (a
// zero divisor, an arc cosine outside [-1, 1], a zero-length vector, a
// non-finite number from the controller) never reaches OpenGL. The step
// that needs it is skipped and the rest of the drawing goes on.
#pragma once

#include <GL/gl.h>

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

// Matrix steps that refuse non-finite values. A refused step marks the
// sequence as broken so that whatever was to be drawn there is skipped.
// A rotation about a zero-length axis means nothing and is left out.
class GlSteps {
 public:
  void Translate(double x, double y, double z) {
    const float fx = static_cast<float>(x), fy = static_cast<float>(y), fz = static_cast<float>(z);
    if (!Finite3(fx, fy, fz)) {
      ok_ = false;
      return;
    }
    glTranslatef(fx, fy, fz);
  }
  void Rotate(double degrees, double x, double y, double z) {
    const float a = static_cast<float>(degrees), fx = static_cast<float>(x),
                fy = static_cast<float>(y), fz = static_cast<float>(z);
    if (!Finite(a) || !Finite3(fx, fy, fz)) {
      ok_ = false;
      return;
    }
    if (fx == 0.0f && fy == 0.0f && fz == 0.0f) return;
    glRotatef(a, fx, fy, fz);
  }
  bool ok() const { return ok_; }

 private:
  bool ok_ = true;
};

// Pi as the engine writes it everywhere.
constexpr double kPi = 3.14159265;
inline double Deg(double radians) { return radians * 180.0 / kPi; }
inline double Rad(double degrees) { return degrees / 180.0 * kPi; }

// The tilt rotation of the rotary tables: about X by b, then by a about the
// turned Y axis, then by g about the tilted table axis (all in radians,
// single-precision sines and cosines).
inline void TiltRotation(GlSteps &steps, float b, float a, float g) {
  const float sb = std::sin(b), cb = std::cos(b), sa = std::sin(a), ca = std::cos(a);
  steps.Rotate(Deg(b), 1, 0, 0);
  steps.Rotate(Deg(a), 0, cb, sb);
  steps.Rotate(Deg(g), sa, -sb * ca, cb * (sb * (1.0f - ca) * (1.0f - sb) + ca));
}

}  // namespace orvanta_engine
