// Deltas (FRAME 2, 12, 14 and the two-axis 102), the vertical spider arm
// (13) and the UVW alignment stage (33): the arm mountings, and the rods
// and platform of each linkage as geometry for the link-chain draw method.
// Their definitions come with the catalogue.
#include <cmath>

#include "families.h"
#include "guard.h"

using orvanta_engine::F;
using orvanta_engine::Finite;
using orvanta_engine::Rad;
using orvanta_engine::SafeAcos;
using orvanta_engine::Steps;

namespace {

// The first two arms hang 120 degrees apart from the base plate.
bool DeltaSteps(Steps &steps, int j, const PlaceContext &) {
  if (j == 0) {
    steps.Rotate(90, 1, 0, 0);
    steps.Rotate(60, 0, 1, 0);
  } else if (j == 1) {
    steps.Rotate(90, 1, 0, 0);
    steps.Rotate(-60, 0, 1, 0);
  }
  return false;
}

bool RodsFinite(const LinkBlock &b) {
  for (int i = 0; i < b.rodCount; ++i)
    for (int k = 0; k < 3; ++k)
      if (!Finite(b.rods[i].start[k]) || !Finite(b.rods[i].end[k])) return false;
  return true;
}

// UVW alignment stage: three actuators push the platform.
void UvwBlock(LinkBlock *b, const PartArrays &, const RobotState &s) {
  const float *p = s.fFrameParam;
  const float *J = s.fJointPos();
  const float *W = s.fWorldPos();
  const double k = F(0.7 / (static_cast<double>(p[1]) + p[2]));
  if (!Finite(k)) return;
  const LinkBlock::Rod rods[3] = {{{F(k * J[0] + 0.25), -0.35, 0}, {F(k * W[0]), F(k * W[1]), 0}},
                                  {{-0.35, F(k * J[1] + 0.25), 0}, {F(k * W[0]), F(k * W[1]), 0}},
                                  {{0.35, F(k * J[2] + 0.25), 0}, {F(k * W[0]), F(k * W[1]), 0}}};
  b->draw = true;
  b->rodCount = 3;
  for (int i = 0; i < 3; ++i) b->rods[i] = rods[i];
  b->platformPart = 3;
  b->platform.Translate(k * W[0], k * W[1], 0);
  b->platform.Rotate(W[2] * static_cast<double>(s.fAngleScale), 0, 0, 1);
}

// Two-axis delta in the XZ plane, with a tool stub on the platform.
void Delta2Block(LinkBlock *b, const PartArrays &, const RobotState &st) {
  const float *p = st.fFrameParam;
  const float *J = st.fJointPos();
  const float *W = st.fWorldPos();
  const double A = st.fAngleScale;
  const double s = 1.0 / p[3];
  if (!Finite(s)) return;
  const double t0 = Rad(J[0] * A), t1 = Rad(J[1] * A);
  const double ea = F(-s * p[2] * std::cos(t0)), eb = F(-s * p[2] * std::sin(t0));
  const double ec = F(s * p[2] * std::cos(t1)), ed = F(-s * p[2] * std::sin(t1));
  const double z0 = s * p[2] + 1.0, zE = z0 + s * W[1];
  const LinkBlock::Rod rods[2] = {{{F(-s * p[0] + ea), 0, F(z0 + eb)}, {F(s * (W[0] - p[1])), 0, F(zE)}},
                                  {{F(s * p[0] + ec), 0, F(z0 + ed)}, {F(s * (W[0] + p[1])), 0, F(zE)}}};
  b->draw = true;
  b->rodCount = 2;
  for (int i = 0; i < 2; ++i) b->rods[i] = rods[i];
  b->platformPart = 3;
  b->platform.Translate(s * W[0], 0, zE);
  b->hasTool = true;
  b->tool[0] = F(s * p[6]);
  b->tool[2] = F(s * p[7]);
}

// Vertical spider arm: three vertical actuators, rods to a round platform;
// the four-axis member turns its tool about the platform's axis.
void SpiderBlock(LinkBlock *b, const PartArrays &, const RobotState &st) {
  const float *p = st.fFrameParam;
  const float *J = st.fJointPos();
  const float *W = st.fWorldPos();
  const double A = st.fAngleScale;
  const bool fourAxes = st.iFrameAxes == 4;
  double X = p[3], Y = p[4];
  if (fourAxes) {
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
  const double s = 0.7 / p[2];
  if (!Finite(s)) return;
  const double C = std::cos(0.523598775), S = std::sin(0.523598775);
  const double zP = s * (W[2] - p[5]) + 1.2;
  const LinkBlock::Rod rods[3] = {
      {{F(-s * p[0] * C), F(s * p[0] * S), F(s * J[0] + 1.2)},
       {F(s * ((W[0] - X) - p[1] * C)), F(s * ((W[1] - Y) + p[1] * S)), F(zP)}},
      {{F(s * p[0] * C), F(s * p[0] * S), F(s * J[1] + 1.2)},
       {F(s * ((W[0] - X) + p[1] * C)), F(s * ((W[1] - Y) + p[1] * S)), F(zP)}},
      {{0, F(-s * p[0]), F(s * J[2] + 1.2)}, {F(s * (W[0] - X)), F(s * (W[1] - Y - p[1])), F(zP)}}};
  b->rodCount = 3;
  for (int i = 0; i < 3; ++i) b->rods[i] = rods[i];
  if (!RodsFinite(*b)) return;
  b->draw = true;
  b->platformPart = 9;
  b->platform.Translate(s * (W[0] - X), s * (W[1] - Y), zP);
  if (fourAxes) {
    b->hasTool = true;
    b->toolTurn.Rotate(J[3] * A, 0, 0, 1);
    b->toolMaterial = 2;
    b->tool[0] = F(s * p[3]);
    b->tool[1] = F(s * p[4]);
    b->tool[2] = F(s * p[5]);
  }
}

// The two-axis delta's vertical axis is its second.
void ZIsSecondAxis(TriadStyle *style, const RobotState &) { style->zIsSecondAxis = true; }

}  // namespace

constexpr FamilyRules kDeltaRules = FamilyRules{}.JointSteps(DeltaSteps);
constexpr FamilyRules kFrame102_2Rules = FamilyRules{}.Linkage(Delta2Block).Triad(ZIsSecondAxis);
constexpr FamilyRules kSpiderRules = FamilyRules{}.Linkage(SpiderBlock);
constexpr FamilyRules kFrame33_3Rules = FamilyRules{}.Linkage(UvwBlock);
