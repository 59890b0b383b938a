// Rotary tables (FRAME 11, 17, 18, 19) and the XY slide (15): the tilted
// table axes, the triad carried on the work, and the slide that moves by
// its world positions. Their definitions come with the catalogue.
#include <cmath>

#include "families.h"

using orvanta_engine::Steps;
using orvanta_engine::TiltRotation;

namespace {

float FlipSign(bool flip) { return flip ? -1.0f : 1.0f; }

// Tilted rotary axis: about X by a, then by b about the turned Y axis, then
// by t about the tilted axis; the direction settings turn b and t round.
void TiltedAxis(Steps &steps, float a, float b, float t, const RobotState &s) {
  TiltRotation(steps, a, FlipSign(s.bFlipY) * b, FlipSign(s.bFlipZ) * t);
}

// The triad steps read the coupling codes, the angle scale, the X travel
// and the direction settings alike.
struct TriadInputs {
  const float *p;
  const float *J;
  double A, L, fScale, sy, sz;
  const PartArrays &a;
  int32_t c(int k) const { return a.iTogetherInfor[k][3]; }
};

TriadInputs InputsOf(const PartArrays &a, const RobotState &s) {
  return {s.fFrameParam, s.fJointPos(), s.fAngleScale, s.fAxisLength[0], a.fScale,
          s.bFlipY ? -1.0 : 1.0, s.bFlipZ ? -1.0 : 1.0, a};
}

void Frame11Triad(Steps &steps, double *, double *, const PartArrays &a, const RobotState &s) {
  const TriadInputs t = InputsOf(a, s);
  steps.Rotate((t.c(2) / 3) * t.J[2] * t.A, 0, 0, 1);
}

// P8 chooses the frame the triad shows: 1 the workpiece's, 0 the base's.
void Frame18Triad(Steps &steps, double *, double *, const PartArrays &a, const RobotState &s) {
  const TriadInputs t = InputsOf(a, s);
  const float *p = t.p;
  if (p[8] == 1.0f) {
    TiltRotation(steps, p[5], static_cast<float>(t.sy * p[6]), static_cast<float>(t.sz * p[7]));
    steps.Rotate((t.c(3) / 3) * t.J[3] * t.A, 0, 0, 1);
  } else if (p[8] == 0.0f) {
    const float M = std::fabs(p[0]) + std::fabs(p[1]);
    double tx = 0, ty = 0, tz = 0.11;
    if (M != 0) {
      tx = -0.8 * p[0] / M;
      ty = -t.sy * 0.8 * p[1] / M;
      tz = -0.8 * p[4] / M + 0.11;
    }
    steps.Translate(tx, ty, tz);
    steps.Translate(t.c(0) * t.J[0] * t.fScale, (t.c(1) / 2) * t.J[1] * t.fScale, (t.c(2) / 3) * t.J[2] * t.fScale);
    steps.Rotate((t.c(3) / 3) * t.J[3] * t.A, 0, 0, 1);
  }
}

void Frame17Triad(Steps &steps, double *, double *, const PartArrays &a, const RobotState &s) {
  const TriadInputs t = InputsOf(a, s);
  const float *p = t.p;
  const double L = t.L, sy = t.sy, sz = t.sz;
  steps.Translate(0.8 * p[4] / L, sy * 0.8 * p[0] / L + 0.675, sz * 0.8 * p[1] / L + 0.45);
  steps.Rotate(t.c(3) * t.J[3] * t.A, 1, 0, 0);
  steps.Translate(-0.8 * p[4] / L, sy * 0.8 * (p[5] - p[0]) / L, 0);
  steps.Rotate((t.c(4) / 3) * t.J[4] * t.A, 0, 0, 1);
  steps.Translate(0.8 * p[4] / L, -sy * 0.8 * p[5] / L, -sz * 0.8 * p[1] / L);
}

// P13 chooses the frame as P8 does for FRAME 18.
void Frame19Triad(Steps &steps, double *, double *, const PartArrays &a, const RobotState &s) {
  const TriadInputs t = InputsOf(a, s);
  const float *p = t.p;
  const float *J = t.J;
  const double L = t.L, sy = t.sy, sz = t.sz, A = t.A, fScale = t.fScale;
  if (p[13] == 1.0f) {
    steps.Translate((0.8 * p[8] - 0.8 * p[4]) / L, sy * 0.8 * p[0] / L + 0.675, sz * 0.8 * p[1] / L + 0.45);
    steps.Rotate(t.c(3) * J[3] * A, 1, 0, 0);
    steps.Translate(0.8 * (p[4] - p[8]) / L, sy * 0.8 * (p[5] - p[0]) / L, sz * 0.8 * (p[9] - p[1]) / L);
    TiltRotation(steps, -p[10], static_cast<float>(sy * p[11]), static_cast<float>(sz * p[12]));
    steps.Rotate((t.c(4) / 3) * J[4] * A, 0, 0, 1);
  } else if (p[13] == 0.0f) {
    steps.Translate(0.8 * p[4] / L, sy * 0.8 * p[0] / L + 0.675, sz * 0.8 * p[1] / L + 0.45);
    steps.Translate(-0.8 * p[4] / L, sy * 0.8 * (p[5] - p[0]) / L, 0);
    steps.Translate(0.8 * p[4] / L, -sy * 0.8 * p[5] / L, -sz * 0.8 * p[1] / L);
    steps.Translate(-J[0] * fScale, sy * J[1] * fScale, sz * J[2] * fScale);
    steps.Rotate(t.c(3) * J[3] * A, 1, 0, 0);
    steps.Rotate((t.c(4) / 3) * J[4] * A, 0, 0, 1);
  }
}

// The double tables draw their X head at the negative end.
void XAtNegativeEnd(TriadStyle *style, const RobotState &) { style->xAtNegativeEnd = true; }

bool Frame18Steps(Steps &steps, int j, const PlaceContext &c) {
  const float *P = c.state.fFrameParam;
  if (j == 3) TiltedAxis(steps, P[5], P[6], P[7], c.state);
  return false;
}

bool Frame19Steps(Steps &steps, int j, const PlaceContext &c) {
  const float *P = c.state.fFrameParam;
  if (j == 4) TiltedAxis(steps, -P[10], P[11], P[12], c.state);
  return false;
}

// The slide's two carriages travel by the world positions, not the joint ones.
bool Frame15Steps(Steps &steps, int j, const PlaceContext &c) {
  const float *W = c.state.fWorldPos();
  if (j == 2) {
    steps.Translate(0, (c.code(2) / 2) * W[1] * c.fScale, 0);
    return true;
  }
  if (j == 3) {
    steps.Translate(W[0] * c.fScale, 0, 0);
    return true;
  }
  return false;
}

}  // namespace

constexpr FamilyRules kFrame11_3Rules = FamilyRules{}.TriadAt(Frame11Triad);
constexpr FamilyRules kFrame17_5Rules = FamilyRules{}.TriadAt(Frame17Triad).Triad(XAtNegativeEnd);
constexpr FamilyRules kFrame18_4Rules = FamilyRules{}.JointSteps(Frame18Steps).TriadAt(Frame18Triad);
constexpr FamilyRules kFrame19_5Rules =
    FamilyRules{}.JointSteps(Frame19Steps).TriadAt(Frame19Triad).Triad(XAtNegativeEnd);
constexpr FamilyRules kFrame15_2Rules = FamilyRules{}.JointSteps(Frame15Steps);
