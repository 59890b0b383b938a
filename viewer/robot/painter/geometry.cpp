// Vector and matrix helpers: face normals for the solids and the angle,
// cross-product and rotation-matrix routines of the leg computations.
#include <cmath>

#include "guard.h"
#include "model_painter.h"

// The normal is (p3 - p2) x (p1 - p2), unit length: corners (0,0,0), (1,0,0), (0,1,0) give (0, 0,
// 1), so counter-clockwise corners face the viewer.
bool ModelPainter::TriangleNormal(const float *p1, const float *p2, const float *p3, float *out) {
  const float u[3] = {p3[0] - p2[0], p3[1] - p2[1], p3[2] - p2[2]};
  const float w[3] = {p1[0] - p2[0], p1[1] - p2[1], p1[2] - p2[2]};
  const float n[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
  const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  // A NaN or infinite length fails here too, with a zero normal.
  if (!(length > 0.0f) || !std::isfinite(length)) {  // collinear corners: no face direction
    out[0] = out[1] = out[2] = 0.0f;
    return false;
  }
  for (int k = 0; k < 3; ++k) out[k] = n[k] / length;
  return true;
}

// The angle in radians between segment u (ux0..uz1) and segment v; a zero-length or non-finite
// segment gives 0 and false.
bool ModelPainter::VectorAngle(double ux0, double uy0, double uz0, double ux1, double uy1, double uz1,
                              double vx0, double vy0, double vz0, double vx1, double vy1, double vz1,
                              double *out) {
  const double u[3] = {ux1 - ux0, uy1 - uy0, uz1 - uz0};
  const double v[3] = {vx1 - vx0, vy1 - vy0, vz1 - vz0};
  const double lengths = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]) *
                         std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  *out = 0.0;
  if (!(lengths > 0.0) || !std::isfinite(lengths)) return false;
  double c = (u[0] * v[0] + u[1] * v[1] + u[2] * v[2]) / lengths;
  // Rounding can push the cosine of (anti)parallel vectors just past 1.
  c = c > 1.0 ? 1.0 : (c < -1.0 ? -1.0 : c);
  *out = std::acos(c);
  return true;
}

// u x v of the two segments, not normalised; parallel segments give the zero vector.
void ModelPainter::CrossProduct(double ux0, double uy0, double uz0, double ux1, double uy1, double uz1,
                               double vx0, double vy0, double vz0, double vx1, double vy1, double vz1,
                               double *out) {
  const double u[3] = {ux1 - ux0, uy1 - uy0, uz1 - uz0};
  const double v[3] = {vx1 - vx0, vy1 - vy0, vz1 - vz0};
  out[0] = u[1] * v[2] - u[2] * v[1];
  out[1] = u[2] * v[0] - u[0] * v[2];
  out[2] = u[0] * v[1] - u[1] * v[0];
}

// Rz(c) Ry(b) Rx(a) from degrees, element 3c + r being row r of column c, the same matrix as
// EulerMatrix; it always returns 0.
int EulerToMatrix(const double *angles, double *out) {
  const double a = orvanta_engine::Rad(angles[0]), b = orvanta_engine::Rad(angles[1]),
               c = orvanta_engine::Rad(angles[2]);
  const double ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b), cc = std::cos(c),
               sc = std::sin(c);
  out[0] = cb * cc;
  out[1] = cb * sc;
  out[2] = -sb;
  out[3] = sa * sb * cc - ca * sc;
  out[4] = sa * sb * sc + ca * cc;
  out[5] = sa * cb;
  out[6] = ca * sb * cc + sa * sc;
  out[7] = ca * sb * sc - sa * cc;
  out[8] = ca * cb;
  return 0;
}

// The result goes through r, so out may be the same array as v.
int MatrixTimesVector(const double *m, const double *v, double *out) {
  double r[3];
  for (int i = 0; i < 3; ++i) r[i] = m[i] * v[0] + m[i + 3] * v[1] + m[i + 6] * v[2];
  for (int i = 0; i < 3; ++i) out[i] = r[i];
  return 0;
}

// Element 3i + j is the dot product of rows b[i] and a[j]; r lets out share storage with a or b,
// and identity inputs give identity.
int MatrixProduct(const double (*a)[3], const double (*b)[3], double *out) {
  double r[9];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r[3 * i + j] = b[i][0] * a[j][0] + b[i][1] * a[j][1] + b[i][2] * a[j][2];
  for (int k = 0; k < 9; ++k) out[k] = r[k];
  return 0;
}
