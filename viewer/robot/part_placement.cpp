// Placement of one part: the chain of offsets from the base, the joint
// motions of the coupling table and the extra motions of the kinematics
// that a plain chain cannot express.
#include <cmath>

#include "gl_guard.h"
#include "model_store.h"
#include "robot_state.h"

using orvanta_engine::Deg;
using orvanta_engine::GlSteps;
using orvanta_engine::kPi;
using orvanta_engine::SafeAcos;
using orvanta_engine::TiltRotation;

namespace {

bool Is(int32_t frame, int32_t axes) { return g_iFrame == frame && g_iFrameAxes == axes; }

// Tilted rotary axis: about X by a, then by b about the turned Y axis, then
// by t about the tilted axis; sY and sZ follow the direction settings.
void TiltedAxis(GlSteps &steps, float a, float b, float t, float sY, float sZ) {
  TiltRotation(steps, a, sY * b, sZ * t);
}

float FlipSign(bool flip) { return flip ? -1.0f : 1.0f; }

// Plain motion of joint axis j: a travel along or a turn about the axis of
// its code.
void AxisMotion(GlSteps &steps, const int32_t *axis, float pos, float fScale) {
  const int32_t motion = axis[2] < 0 ? -axis[2] : axis[2];
  const int32_t code = axis[3];
  const float S = g_fAngleScale;
  if (motion == 1) {
    if (code == 1 || code == -1) steps.Translate(code * pos * fScale, 0, 0);
    if (code == 2 || code == -2) steps.Translate(0, (code / 2) * pos * fScale, 0);
    if (code == 3 || code == -3) steps.Translate(0, 0, (code / 3) * pos * fScale);
  } else if (motion == 2) {
    if (code == 1 || code == -1) steps.Rotate(code * pos * S, 1, 0, 0);
    if (code == 2 || code == -2) steps.Rotate((code / 2) * pos * S, 0, 1, 0);
    if (code == 3 || code == -3) steps.Rotate((code / 3) * pos * S, 0, 0, 1);
  }
}

// The extra steps of axis j that come before (or instead of) its motion.
// Returns true when they replace the motion.
bool ExtraSteps(GlSteps &steps, int j, const int32_t (*axes)[4], float fScale) {
  const float *P = g_fFrameParam;
  const float *pos = g_fJointPos;
  const float S = g_fAngleScale;
  const bool delta = Is(2, 3) || Is(12, 4) || Is(14, 4);
  const auto code = [axes](int k) { return axes[k][3]; };
  const float sY = FlipSign(g_bFlipY), sZ = FlipSign(g_bFlipZ);
  switch (j) {
    case 0:
      if (delta) {
        steps.Rotate(90, 1, 0, 0);
        steps.Rotate(60, 0, 1, 0);
      }
      return false;
    case 1:
      if (Is(106, 2) || Is(106, 3) || Is(106, 4))
        steps.Rotate(pos[0] * S * (code(1) / 3) * P[2], 0, 0, 1);
      if (delta) {
        steps.Rotate(90, 1, 0, 0);
        steps.Rotate(-60, 0, 1, 0);
      }
      return false;
    case 2:
      if (Is(107, 3) || Is(107, 4)) steps.Rotate(pos[1] * S * (code(2) / 3) * P[2], 0, 0, 1);
      if (Is(26, 6)) steps.Rotate(pos[1] * S * (code(2) / 2) * P[19], 0, 1, 0);
      if (Is(46, 6)) steps.Rotate(pos[1] * S * code(2) / 2.0f, 0, 1, 0);  // real division, on purpose
      if (Is(105, 5)) steps.Translate(0, 0, P[9] / 360 * (code(3) / 3) * pos[3] * S * fScale);
      if (Is(15, 2)) {
        steps.Translate(0, (code(2) / 2) * g_fWorldPos[1] * fScale, 0);
        return true;
      }
      return false;
    case 3:
      if (Is(1, 4)) steps.Translate(0, 0, P[6] / 360 * (code(3) / 3) * pos[2] * S * fScale);
      if (Is(106, 4) || Is(107, 4)) steps.Translate(0, 0, P[7] / 360 * (code(3) / 3) * pos[2] * S * fScale);
      if (Is(18, 4)) TiltedAxis(steps, P[5], P[6], P[7], sY, sZ);
      if (Is(3, 3) || Is(3, 4)) {
        steps.Rotate(pos[1] * S, 0, -1, 0);
        steps.Rotate(pos[2] * S, 0, -1, 0);
      }
      if (Is(15, 2)) {
        steps.Translate(g_fWorldPos[0] * fScale, 0, 0);
        return true;
      }
      return false;
    case 4:
      if (Is(19, 5)) TiltedAxis(steps, -P[10], P[11], P[12], sY, sZ);
      if (Is(46, 6)) steps.Rotate(pos[3] * S * code(4) / 2.0f * P[19], 0, 1, 0);  // real division
      return false;
    case 5:
      if (Is(6, 6) || Is(26, 6) || Is(36, 6) || Is(46, 6)) steps.Rotate(pos[4] * S * code(5) * P[5], 1, 0, 0);
      return false;
    default:
      return false;
  }
}

// The passive links of the five-bar arm (FRAME 117) follow the closure of
// the linkage; when it cannot close they keep their plain placement. The
// driving angles are the ones the joint motions turned the links by (the
// positions are held unscaled), so the correction takes them back exactly.
void FiveBarCorrection(GlSteps &steps, int part) {
  const float *P = g_fFrameParam;
  const double q0 = g_fJointPos[0] * g_fAngleScale, q1 = g_fJointPos[1] * g_fAngleScale;
  const double a0 = q0 / 180.0 * kPi, a1 = q1 / 180.0 * kPi;
  const double x1 = std::cos(a0) * P[0], y1 = std::sin(a0) * P[0];
  const double x2 = std::cos(a1) * P[3] + P[4], y2 = std::sin(a1) * P[3];
  const double dx = x2 - x1, dy = y2 - y1;
  const double d = std::sqrt(dx * dx + dy * dy);
  if (!(d <= static_cast<double>(P[1]) + P[2]) || d == 0) return;
  double ux = dx / d, uy = dy / d;
  double phi = std::atan2(uy, ux);
  bool flipped = false;
  if (phi >= 1.570796325 || phi < -1.570796325) {
    ux = -ux;
    uy = -uy;
    phi = std::atan2(uy, ux);
    flipped = true;
  }
  double A1 = 0, A2 = 0;
  if (!SafeAcos((P[1] * P[1] + d * d - P[2] * P[2]) / (2.0 * P[1] * d), &A1)) return;
  if (!SafeAcos((P[2] * P[2] + d * d - P[1] * P[1]) / (2.0 * P[2] * d), &A2)) return;
  const double t1 = flipped ? phi + kPi - A1 : phi + A1;
  const double t2 = flipped ? A2 + phi : kPi - A2 + phi;
  if (part == 1) steps.Rotate(-(t1 / kPi * 180 - q0), 0, 1, 0);
  if (part == 3) steps.Rotate(-(t2 / kPi * 180 - q1), 0, 1, 0);
}

bool HasWrist() {
  if (g_iFrameAxes != 6) return false;
  switch (g_iFrame) {
    case 6: case 26: case 36: case 46: case 76: case 77: return true;
    default: return false;
  }
}

}  // namespace

bool CModelStore::PlacePart(const ModelRecord &, int part, const int32_t *, const float (*)[3],
                            const float (*fTranslatedInfor)[3], const float (*fRotatedInfor)[3],
                            const int32_t (*iTogetherInfor)[4], const float *, float fScale) {
  if (part < 0 || part >= kPartCount) return false;
  GlSteps steps;
  for (int c = 0; c <= part; ++c) {
    steps.Translate(fTranslatedInfor[c][0], fTranslatedInfor[c][1], fTranslatedInfor[c][2]);
    for (int j = 0; j < kJointAxes; ++j) {
      const int32_t *axis = iTogetherInfor[j];
      // Axis j moves parts first..last (1-based); its motion applies once,
      // at the chain step of its first part.
      if (axis[0] != c + 1 || part >= axis[1]) continue;
      if (!ExtraSteps(steps, j, iTogetherInfor, fScale)) AxisMotion(steps, axis, g_fJointPos[j], fScale);
    }
  }
  if (part == 9 && HasWrist()) TiltedAxis(steps, g_fFrameParam[16], g_fFrameParam[17], g_fFrameParam[18], 1, 1);
  steps.Rotate(fRotatedInfor[part][0], 1, 0, 0);
  steps.Rotate(fRotatedInfor[part][1], 0, 1, 0);
  steps.Rotate(fRotatedInfor[part][2], 0, 0, 1);
  if (g_iFrame == 117 && (part == 1 || part == 3)) FiveBarCorrection(steps, part);
  return steps.ok();
}
