// The general draw method: the common frame, plus the rods and platforms of
// three parallel linkages drawn on every pass, and the triad placed on the
// work of the rotary tables.
#include <cmath>

#include "draw_parts.h"
#include "gl_guard.h"
#include "hidden_faces.h"
#include "robot_state.h"

using orvanta_engine::Finite;
using orvanta_engine::GlSteps;
using orvanta_engine::Rad;
using orvanta_engine::SafeAcos;
using orvanta_engine::SideCount;
using orvanta_engine::TiltRotation;

namespace {

// True only when both the current FRAME number and the axis count match.
bool Is(int32_t frame, int32_t axes) { return g_iFrame == frame && g_iFrameAxes == axes; }
// FRAME 33 and 102 have their own branches in DrawLinkChainBlock. FRAME 13 with 3 or 4 axes falls
// through to the last branch, which alone reads joint 3.
bool HasLinkageBlock() { return Is(33, 3) || Is(102, 2) || Is(13, 3) || Is(13, 4); }

// Formulas run in double precision on the single-precision state; each
// stored coordinate is rounded to single precision.
double F(double v) { return static_cast<float>(v); }

struct Rod {
  double start[3];
  double end[3];
};

// The rods, and the tool stub drawn with the platform, are thick lines;
// whatever follows the block gets the caller's width back.
class ThickLines {
 public:
  // The caller passes the width it read once before the part loop. Here the width is set to 5, and
  // the destructor puts the old width back.
  explicit ThickLines(float restore) : restore_(restore) { glLineWidth(5.0f); }
  ~ThickLines() { glLineWidth(restore_); }
  ThickLines(const ThickLines &) = delete;
  ThickLines &operator=(const ThickLines &) = delete;

 private:
  float restore_;
};

// Only the spider branch uses this check, since its rods depend on an arc cosine and two
// divisions. The other branches check only their scale.
bool RodsFinite(const Rod *rods, int count) {
  for (int i = 0; i < count; ++i)
    for (int k = 0; k < 3; ++k)
      if (!Finite(rods[i].start[k]) || !Finite(rods[i].end[k])) return false;
  return true;
}

}  // namespace

void CModelStore::DrawLinkChain(ModelRecord record) {
  const CullHiddenFaces cull(*this);
  const PartArrays a = UnpackRecord(record);
  GLfloat lineWidth = 1.0f;
  // Part materials alternate 1, 2, 1, ... The block runs before each part's matrix push, so its
  // rods are drawn at the outer matrix on all 16 passes.
  const bool linkage = HasLinkageBlock();
  // The width is read only when a block will change it. Otherwise 1.0 is passed but never used.
  if (linkage) glGetFloatv(GL_LINE_WIDTH, &lineWidth);
  DrawParts(
      record, a, [](int i) { return i % 2 + 1; },
      [&](int i) {
        if (linkage) DrawLinkChainBlock(a, i, lineWidth);
      },
      [](int, int32_t) {});
  // Runs after the part loop, where DrawParts has popped every part's matrix.
  DrawLinkChainTriad(a);
}

void CModelStore::DrawLinkChainBlock(const PartArrays &a, int part, float lineWidth) {
  const float *p = g_fFrameParam;
  const float *J = g_fJointPos;
  const float *W = g_fWorldPos;
  const double A = g_fAngleScale;
  // Draws part i's prism from its first two dimensions, with the side count taken from the third,
  // at whatever matrix the block has set.
  const auto prismOf = [this, &a](int i) {
    DrawPrism(a.fParametersInfor[i][0], a.fParametersInfor[i][1], SideCount(a.fParametersInfor[i][2]));
  };
  const auto drawRods = [this](const Rod *rods, int count) {
    for (int i = 0; i < count; ++i) DrawLine(rods[i].start, rods[i].end);
  };
  SetMaterial(1);

  if (Is(33, 3)) {  // UVW alignment stage: three actuators push the platform
    // k scales the stage so that p1 + p2 maps to 0.7; for example, p1 = p2 = 0.35 gives k = 1. A
    // zero sum makes k infinite, and the pass draws nothing.
    const double k = F(0.7 / (static_cast<double>(p[1]) + p[2]));
    if (!Finite(k)) return;
    // Actuator 0 slides along X at y = -0.35, and actuators 1 and 2 slide along Y at x = -0.35 and
    // 0.35, each offset by 0.25. All three rods end at the platform centre.
    const Rod rods[3] = {{{F(k * J[0] + 0.25), -0.35, 0}, {F(k * W[0]), F(k * W[1]), 0}},
                         {{-0.35, F(k * J[1] + 0.25), 0}, {F(k * W[0]), F(k * W[1]), 0}},
                         {{0.35, F(k * J[2] + 0.25), 0}, {F(k * W[0]), F(k * W[1]), 0}}};
    const ThickLines thick(lineWidth);
    drawRods(rods, 3);
    if (part == 3) {
      // The block runs before DrawParts pushes, so this push and pop keep the translate out of the
      // part's own placement.
      glPushMatrix();
      GlSteps steps;
      steps.Translate(k * W[0], k * W[1], 0);
      steps.Rotate(W[2] * A, 0, 0, 1);
      if (steps.ok()) prismOf(3);
      glPopMatrix();
    }
    return;
  }

  if (Is(102, 2)) {  // 2-axis delta in the XZ plane
    // s = 1 / p3 makes the rod length one unit. A zero p3 gives an infinite s, and nothing is
    // drawn.
    const double s = 1.0 / p[3];
    if (!Finite(s)) return;
    const double t0 = Rad(J[0] * A), t1 = Rad(J[1] * A);
    // The two upper arms are mirrored. For t0 = 0, ea = -s*p2 and eb = 0, so the left elbow sits
    // s*p2 further out, level with the motor at height z0.
    const double ea = F(-s * p[2] * std::cos(t0)), eb = F(-s * p[2] * std::sin(t0));
    const double ec = F(s * p[2] * std::cos(t1)), ed = F(-s * p[2] * std::sin(t1));
    // z0 is the motor height. The effector moves vertically with world Y, because this robot lies
    // in the XZ plane.
    const double z0 = s * p[2] + 1.0, zE = z0 + s * W[1];
    const Rod rods[2] = {{{F(-s * p[0] + ea), 0, F(z0 + eb)}, {F(s * (W[0] - p[1])), 0, F(zE)}},
                         {{F(s * p[0] + ec), 0, F(z0 + ed)}, {F(s * (W[0] + p[1])), 0, F(zE)}}};
    const ThickLines thick(lineWidth);
    drawRods(rods, 2);
    // On pass 3 the platform and a tool stub to (s*p6, 0, s*p7) are drawn at the effector, but
    // only when the translate was accepted.
    if (part == 3) {
      glPushMatrix();
      GlSteps steps;
      steps.Translate(s * W[0], 0, zE);
      if (steps.ok()) {
        prismOf(3);
        const double origin[3] = {0, 0, 0}, tool[3] = {F(s * p[6]), 0, F(s * p[7])};
        DrawLine(origin, tool);
      }
      glPopMatrix();
    }
    return;
  }

  // Vertical spider arm: three vertical actuators, rods to a round platform.
  double X = p[3], Y = p[4];
  // Four axes: the stored offset (p3, p4) is turned by joint 3. The offset has length r and angle
  // u, where u takes its sign from p4. For example, p3 = 0, p4 = 1 and J3 = 0 give X = 0, Y = 1.
  // If r is zero the offset is (0, 0), and an arc cosine that cannot be computed ends the pass.
  if (g_iFrameAxes == 4) {
    const float r = std::sqrt(p[3] * p[3] + p[4] * p[4]);
    X = Y = 0;
    if (r != 0) {
      double u = 0;
      if (!SafeAcos(p[3] / r, &u)) return;
      if (p[4] != 0) u *= p[4] / std::fabs(p[4]);
      const double g = Rad(J[3] * A) + u;
      X = F(r * std::cos(g));
      Y = F(r * std::sin(g));
    }
  }
  // A zero p2 gives an infinite s and ends the pass before anything is drawn.
  const double s = 0.7 / p[2];
  if (!Finite(s)) return;
  const double C = std::cos(0.523598775), S = std::sin(0.523598775);
  // The platform and the actuator tops share the same 1.2 lift.
  const double zP = s * (W[2] - p[5]) + 1.2;
  // Actuators 0 and 1 stand at (-s*p0*C, s*p0*S) and (s*p0*C, s*p0*S), and actuator 2 stands at
  // (0, -s*p0), each raised by its joint. Each rod ends at the platform joint on the same side.
  const Rod rods[3] = {
      {{F(-s * p[0] * C), F(s * p[0] * S), F(s * J[0] + 1.2)},
       {F(s * ((W[0] - X) - p[1] * C)), F(s * ((W[1] - Y) + p[1] * S)), F(zP)}},
      {{F(s * p[0] * C), F(s * p[0] * S), F(s * J[1] + 1.2)},
       {F(s * ((W[0] - X) + p[1] * C)), F(s * ((W[1] - Y) + p[1] * S)), F(zP)}},
      {{0, F(-s * p[0]), F(s * J[2] + 1.2)}, {F(s * (W[0] - X)), F(s * (W[1] - Y - p[1])), F(zP)}}};
  // Rods that are not finite end the pass before the line width changes.
  if (!RodsFinite(rods, 3)) return;
  const ThickLines thick(lineWidth);
  drawRods(rods, 3);
  // The rotate comes after the prism, so only the tool line turns. Its tip lands at the platform
  // centre plus the turned offset, that is at (s*W0, s*W1, s*W2 + 1.2).
  if (part == 9) {
    glPushMatrix();
    GlSteps steps;
    steps.Translate(s * (W[0] - X), s * (W[1] - Y), zP);
    if (steps.ok()) {
      prismOf(9);
      if (g_iFrameAxes == 4) {
        steps.Rotate(J[3] * A, 0, 0, 1);
        SetMaterial(2);
        const double origin[3] = {0, 0, 0}, tool[3] = {F(s * p[3]), F(s * p[4]), F(s * p[5])};
        if (steps.ok()) DrawLine(origin, tool);
      }
    }
    glPopMatrix();
  }
}

void CModelStore::DrawLinkChainTriad(const PartArrays &a) {
  // Steps are applied to the current matrix, starting at the base triad point, and the triad is
  // drawn only if every step was accepted.
  if (!g_bShowCoor) return;
  const float *p = g_fFrameParam;
  const float *J = g_fJointPos;
  const double A = g_fAngleScale, L = g_fAxisLength[0], fScale = a.fScale;
  const double sy = g_bFlipY ? -1 : 1, sz = g_bFlipZ ? -1 : 1;
  // c(k) reads entry 3 of coupling group k. Dividing by an axis number gives a direction sign:
  // -3/3 = -1, while 1/3 = 0 stops that motion.
  const auto c = [&a](int k) { return a.iTogetherInfor[k][3]; };
  double x = a.fOCoorInfor[0], y = a.fOCoorInfor[1];
  const double z = a.fOCoorInfor[2];
  GlSteps steps;

  if (Is(11, 3)) {  // rotary table
    steps.Rotate((c(2) / 3) * J[2] * A, 0, 0, 1);
  } else if (Is(18, 4) && p[8] == 1.0f) {  // offset rotary table, workpiece frame
    TiltRotation(steps, p[5], static_cast<float>(sy * p[6]), static_cast<float>(sz * p[7]));
    steps.Rotate((c(3) / 3) * J[3] * A, 0, 0, 1);
  } else if (Is(18, 4) && p[8] == 0.0f) {  // offset rotary table, base frame
    // The offset is normalised by M. For example, p0 = 3 and p1 = 1 give M = 4 and tx = -0.6, ty =
    // -0.2*sy. A zero M leaves only the 0.11 lift.
    const float M = std::fabs(p[0]) + std::fabs(p[1]);
    double tx = 0, ty = 0, tz = 0.11;
    if (M != 0) {
      tx = -0.8 * p[0] / M;
      ty = -sy * 0.8 * p[1] / M;
      tz = -0.8 * p[4] / M + 0.11;
    }
    steps.Translate(tx, ty, tz);
    steps.Translate(c(0) * J[0] * fScale, (c(1) / 2) * J[1] * fScale, (c(2) / 3) * J[2] * fScale);
    steps.Rotate((c(3) / 3) * J[3] * A, 0, 0, 1);
  } else if (Is(17, 5)) {  // double rotary table
    // Every length is divided by the X travel L. The first translate moves to the tilt axis, the
    // turn about X follows joint 3, and the next translates move back before the Z turn.
    steps.Translate(0.8 * p[4] / L, sy * 0.8 * p[0] / L + 0.675, sz * 0.8 * p[1] / L + 0.45);
    steps.Rotate(c(3) * J[3] * A, 1, 0, 0);
    steps.Translate(-0.8 * p[4] / L, sy * 0.8 * (p[5] - p[0]) / L, 0);
    steps.Rotate((c(4) / 3) * J[4] * A, 0, 0, 1);
    steps.Translate(0.8 * p[4] / L, -sy * 0.8 * p[5] / L, -sz * 0.8 * p[1] / L);
  } else if (Is(19, 5) && p[13] == 1.0f) {  // offset double rotary table, workpiece frame
    steps.Translate((0.8 * p[8] - 0.8 * p[4]) / L, sy * 0.8 * p[0] / L + 0.675, sz * 0.8 * p[1] / L + 0.45);
    steps.Rotate(c(3) * J[3] * A, 1, 0, 0);
    steps.Translate(0.8 * (p[4] - p[8]) / L, sy * 0.8 * (p[5] - p[0]) / L, sz * 0.8 * (p[9] - p[1]) / L);
    TiltRotation(steps, -p[10], static_cast<float>(sy * p[11]), static_cast<float>(sz * p[12]));
    steps.Rotate((c(4) / 3) * J[4] * A, 0, 0, 1);
  } else if (Is(19, 5) && p[13] == 0.0f) {  // offset double rotary table, base frame
    // In the base frame the translates apply without any turn between them. The triad then follows
    // the linear joints and both turns.
    steps.Translate(0.8 * p[4] / L, sy * 0.8 * p[0] / L + 0.675, sz * 0.8 * p[1] / L + 0.45);
    steps.Translate(-0.8 * p[4] / L, sy * 0.8 * (p[5] - p[0]) / L, 0);
    steps.Translate(0.8 * p[4] / L, -sy * 0.8 * p[5] / L, -sz * 0.8 * p[1] / L);
    steps.Translate(-J[0] * fScale, sy * J[1] * fScale, sz * J[2] * fScale);
    steps.Rotate(c(3) * J[3] * A, 1, 0, 0);
    steps.Rotate((c(4) / 3) * J[4] * A, 0, 0, 1);
  } else if (Is(116, 5)) {  // workpiece rotation and swing: mirrored
    steps.Rotate(180, 1, 0, 0);
    x = -x;
    y = -y;
  }
  // A placement that could not be computed (no X travel set) has no place
  // for the triad.
  if (steps.ok()) DrawAxisTriad(x, y, z, 1.0);
}
