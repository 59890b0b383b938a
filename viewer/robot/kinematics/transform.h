// Placement as plain math: a part's placement is the list of elementary
// steps (translations and rotations, in the order OpenGL multiplies them)
// that lead from its parent frame to the part, and their product. The
// painter hands the steps to OpenGL one by one, so the picture is the one
// those very calls make; tests read the product.
#pragma once

#include <cstdint>

namespace orvanta_engine {

// Column-major 4x4, as OpenGL stores it.
struct Mat4 {
  double m[16];
  static Mat4 Identity();
  static Mat4 Translation(double x, double y, double z);
  // Rotation by degrees about the axis (x, y, z), which need not be unit.
  static Mat4 Rotation(double degrees, double x, double y, double z);
  Mat4 operator*(const Mat4 &b) const;
  // The point p carried through the matrix.
  void Apply(const double p[3], double out[3]) const;
};

struct Step {
  enum Kind : uint8_t { kTranslate, kRotate };
  Kind kind;
  float angle;  // degrees, rotations only
  float x, y, z;
};

// A sequence of steps that refuses non-finite values: a refused step marks
// the sequence as broken, so that whatever was to be drawn there is
// skipped. A rotation about a zero-length axis means nothing and is left
// out. Values are narrowed to single precision, as OpenGL's float calls
// take them.
class Steps {
 public:
  static constexpr int kCapacity = 64;  // a part needs at most 16 offsets, 6 axes and a few fixed turns

  void Translate(double x, double y, double z);
  void Rotate(double degrees, double x, double y, double z);
  // Marks the sequence as broken without a step.
  void Refuse() { ok_ = false; }
  bool ok() const { return ok_; }
  int size() const { return count_; }
  const Step &operator[](int i) const { return steps_[i]; }
  // The product of the steps, first step leftmost.
  Mat4 Matrix() const;

 private:
  void Push(const Step &step);
  Step steps_[kCapacity];
  int count_ = 0;
  bool ok_ = true;
};

// The tilt rotation of the rotary tables and the six-axis wrists: about X
// by b, then by a about the turned Y axis, then by g about the tilted table
// axis, its normal (all in radians). The normal ends up along
// (sin a, -sin b cos a, cos b cos a) whatever g is.
void TiltRotation(Steps &steps, float b, float a, float g);

}  // namespace orvanta_engine
