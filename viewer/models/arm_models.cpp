// Articulated arms: the six-axis arms (FRAME 6, 26, 36, 46), the
// collaborative arms (76, 77, 87, 88) and the palletising arm (3): their
// geared axes, the tilted wrist and the collaborative housings; and the
// definition of the palletiser variant used as a spraying arm (103).
#include "families.h"
#include "model_builder.h"

using orvanta_engine::Steps;
using orvanta_engine::TiltRotation;

namespace {

// The last axis turns about X geared by P5.
void LastAxis(Steps &steps, int j, const PlaceContext &c) {
  if (j != 5) return;
  const float *P = c.state.fFrameParam;
  const float *pos = c.state.fJointPos();
  const float S = c.state.fAngleScale;
  steps.Rotate(pos[4] * S * c.code(5) * P[5], 1, 0, 0);
}

bool Frame6Steps(Steps &steps, int j, const PlaceContext &c) {
  LastAxis(steps, j, c);
  return false;
}

bool Frame26Steps(Steps &steps, int j, const PlaceContext &c) {
  const float *P = c.state.fFrameParam;
  const float *pos = c.state.fJointPos();
  const float S = c.state.fAngleScale;
  if (j == 2) steps.Rotate(pos[1] * S * (c.code(2) / 2) * P[19], 0, 1, 0);
  LastAxis(steps, j, c);
  return false;
}

// FRAME 46 halves its codes as reals, not as whole numbers.
bool Frame46Steps(Steps &steps, int j, const PlaceContext &c) {
  const float *P = c.state.fFrameParam;
  const float *pos = c.state.fJointPos();
  const float S = c.state.fAngleScale;
  if (j == 2) steps.Rotate(pos[1] * S * c.code(2) / 2.0f, 0, 1, 0);
  if (j == 4) steps.Rotate(pos[3] * S * c.code(4) / 2.0f * P[19], 0, 1, 0);
  LastAxis(steps, j, c);
  return false;
}

// The palletiser's end link stays level: it turns back by both arm angles.
bool PalletiserSteps(Steps &steps, int j, const PlaceContext &c) {
  if (j != 3) return false;
  const float *pos = c.state.fJointPos();
  const float S = c.state.fAngleScale;
  steps.Rotate(pos[1] * S, 0, -1, 0);
  steps.Rotate(pos[2] * S, 0, -1, 0);
  return false;
}

// The wrist of the six-axis arms is tilted by P16..P18 at part 9.
void Wrist(Steps &steps, int part, const PlaceContext &c) {
  if (part != 9) return;
  const float *P = c.state.fFrameParam;
  TiltRotation(steps, P[16], P[17], P[18]);
}

constexpr FamilyRules kWristArm = FamilyRules{}.BeforeTurn(Wrist);

}  // namespace

constexpr FamilyRules kFrame6_6Rules = kWristArm.JointSteps(Frame6Steps);
constexpr FamilyRules kFrame26_6Rules = kWristArm.JointSteps(Frame26Steps);
constexpr FamilyRules kFrame36_6Rules = kWristArm.JointSteps(Frame6Steps);
constexpr FamilyRules kFrame46_6Rules = kWristArm.JointSteps(Frame46Steps);
constexpr FamilyRules kCollaborativeWristRules = kWristArm.Collaborative();
constexpr FamilyRules kCollaborativeRules = FamilyRules{}.Collaborative();
constexpr FamilyRules kPalletiserRules = FamilyRules{}.JointSteps(PalletiserSteps);

namespace {

const char *const kSprayNames[] = {
    "底座的水平方向偏移", "底座的垂直方向偏移", "底座轴一圈脉冲数", "大臂轴长度", "小臂轴长度",
    "小小臂轴长度", "大臂轴一圈脉冲数", "小臂轴一圈脉冲数", "小小臂轴一圈脉冲数",
};

// A turning base carrying three arms that turn about Y. The arm joints are
// stored as kind 1 (their positions are used unscaled) while the coupling
// turns them: that is how this kind is defined.
catalogue::ModelSpec SprayArmSpec(const RobotState &state) {
  using catalogue::AxisSpec;
  const float *p = state.fFrameParam;
  catalogue::ModelSpec m;
  m.scale = catalogue::ScaleRule(1.0, p[3]);
  m.unitsAxis = 0;
  m.unitsPulses = p[2];
  m.triad[2] = 0.31f;
  const double s = m.scale;
  const double third = p[5] * s / 2;
  m.parts[0] = {DRAW_CYLINDER, {p[0] * s + 0.3, 0.1, 16}};                                          // base disc
  m.parts[1] = {DRAW_CYLINDER, {p[0] * s + 0.2, 0.3, 16}};                                          // turntable
  m.parts[2] = {DRAW_HALF_ROUND_BAR, {p[1] * s, 0.3, 0.12}, {p[0] * s, -0.06, p[1] * s + 0.3}, {-90, 0, -90}};  // upright
  m.parts[3] = {DRAW_ROUND_BAR, {p[3] * s, 0.29, 0.12}, {0, 0, 0}, {90, 0, -90}};                   // big arm
  m.parts[4] = {DRAW_ROUND_BAR, {p[4] * s, 0.3, 0.04}, {0, 0, 1}, {-90, 0, 90}};                    // small arm
  m.parts[5] = {DRAW_HALF_ROUND_BAR, {third, 0.3, 0.04}, {0, 0.04, p[4] * s}, {-90, 0, 90}};        // third arm
  m.parts[6] = {DRAW_CYLINDER, {0.01, third, 16}, {0, 0.02, third}};                                // tool
  m.axes[0] = AxisSpec{2, 7, 2, catalogue::FlipY(state, 3)};
  m.axes[1] = AxisSpec{4, 7, 2, 2};
  m.axes[2] = AxisSpec{5, 7, 2, 2};
  m.axes[3] = AxisSpec{6, 7, 2, 2};
  catalogue::SetKinds(m, {2, 1, 1, 1, 0, 0}, {1, 2, 3, 5, 0, 0});
  m.name = "FRAME103-码垛变形，喷涂机械手-4轴";
  m.paramCount = 9;
  m.paramNames = kSprayNames;
  m.nameCount = 9;
  return m;
}

}  // namespace

CATALOGUE_DEFINITION(DefineFrame103_4Axis, SprayArmSpec(p))
