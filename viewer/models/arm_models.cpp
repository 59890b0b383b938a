// Articulated arms: the six-axis arms (FRAME 6, 26, 36, 46), the
// collaborative arms (76, 77, 87, 88) and the palletising arm (3): their
// geared axes, the tilted wrist and the collaborative housings. Their
// definitions come with the catalogue.
#include "families.h"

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
