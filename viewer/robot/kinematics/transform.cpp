#include "transform.h"

#include <cmath>

#include "guard.h"

namespace orvanta_engine {

Mat4 Mat4::Identity() {
  Mat4 r{};
  r.m[0] = r.m[5] = r.m[10] = r.m[15] = 1;
  return r;
}

Mat4 Mat4::Translation(double x, double y, double z) {
  Mat4 r = Identity();
  r.m[12] = x;
  r.m[13] = y;
  r.m[14] = z;
  return r;
}

Mat4 Mat4::Rotation(double degrees, double x, double y, double z) {
  const double n = std::sqrt(x * x + y * y + z * z);
  if (!(n > 0)) return Identity();
  x /= n, y /= n, z /= n;
  const double a = degrees * M_PI / 180, c = std::cos(a), s = std::sin(a), t = 1 - c;
  Mat4 r = Identity();
  r.m[0] = t * x * x + c, r.m[4] = t * x * y - s * z, r.m[8] = t * x * z + s * y;
  r.m[1] = t * x * y + s * z, r.m[5] = t * y * y + c, r.m[9] = t * y * z - s * x;
  r.m[2] = t * x * z - s * y, r.m[6] = t * y * z + s * x, r.m[10] = t * z * z + c;
  return r;
}

Mat4 Mat4::operator*(const Mat4 &b) const {
  Mat4 r{};
  for (int c = 0; c < 4; ++c)
    for (int row = 0; row < 4; ++row)
      for (int k = 0; k < 4; ++k) r.m[4 * c + row] += m[4 * k + row] * b.m[4 * c + k];
  return r;
}

void Mat4::Apply(const double p[3], double out[3]) const {
  for (int r = 0; r < 3; ++r) out[r] = m[r] * p[0] + m[4 + r] * p[1] + m[8 + r] * p[2] + m[12 + r];
}

void Steps::Push(const Step &step) {
  if (count_ == kCapacity) {
    ok_ = false;
    return;
  }
  steps_[count_++] = step;
}

void Steps::Translate(double x, double y, double z) {
  const float fx = static_cast<float>(x), fy = static_cast<float>(y), fz = static_cast<float>(z);
  if (!Finite3(fx, fy, fz)) {
    ok_ = false;
    return;
  }
  Push({Step::kTranslate, 0.0f, fx, fy, fz});
}

void Steps::Rotate(double degrees, double x, double y, double z) {
  const float a = static_cast<float>(degrees), fx = static_cast<float>(x), fy = static_cast<float>(y),
              fz = static_cast<float>(z);
  if (!Finite(a) || !Finite3(fx, fy, fz)) {
    ok_ = false;
    return;
  }
  if (fx == 0.0f && fy == 0.0f && fz == 0.0f) return;
  Push({Step::kRotate, a, fx, fy, fz});
}

Mat4 Steps::Matrix() const {
  Mat4 r = Mat4::Identity();
  for (int i = 0; i < count_; ++i) {
    const Step &s = steps_[i];
    r = r * (s.kind == Step::kTranslate ? Mat4::Translation(s.x, s.y, s.z) : Mat4::Rotation(s.angle, s.x, s.y, s.z));
  }
  return r;
}

// Each rotation turns the frame the next one is given in: the turned Y axis
// and the tilted table axis are that frame's own Y and Z. Given as the
// world directions they work out to, (0, cos b, sin b) and about
// (sin a, -sin b cos a, cos b cos a), they would be turned a second time,
// and the table's normal would swing round as g changes.
void TiltRotation(Steps &steps, float b, float a, float g) {
  steps.Rotate(Deg(b), 1, 0, 0);
  steps.Rotate(Deg(a), 0, 1, 0);
  steps.Rotate(Deg(g), 0, 0, 1);
}

}  // namespace orvanta_engine
