// Special SCARA (FRAME 106, 107: the end axis is geared to an arm axis),
// the special five-axis SCARA (108) and the SCARA with a swing axis (105):
// the placement and triad rules of the kinds. Their definitions come with
// the catalogue.
#include "families.h"

using orvanta_engine::Steps;

namespace {

// The end axis of 106 turns with the big arm by the gear factor P2.
bool Frame106Steps(Steps &steps, int j, const PlaceContext &c) {
  const float *P = c.state.fFrameParam;
  const float *pos = c.state.fJointPos();
  const float S = c.state.fAngleScale;
  if (j == 1) steps.Rotate(pos[0] * S * (c.code(1) / 3) * P[2], 0, 0, 1);
  return false;
}

// The four-axis members' lift also follows the end axis's screw (P7).
void LiftScrew(Steps &steps, const PlaceContext &c) {
  const float *P = c.state.fFrameParam;
  const float *pos = c.state.fJointPos();
  const float S = c.state.fAngleScale;
  steps.Translate(0, 0, P[7] / 360 * (c.code(3) / 3) * pos[2] * S * c.fScale);
}

bool Frame106_4Steps(Steps &steps, int j, const PlaceContext &c) {
  Frame106Steps(steps, j, c);
  if (j == 3) LiftScrew(steps, c);
  return false;
}

// The end axis of 107 turns with the small arm by the gear factor P2.
bool Frame107Steps(Steps &steps, int j, const PlaceContext &c) {
  const float *P = c.state.fFrameParam;
  const float *pos = c.state.fJointPos();
  const float S = c.state.fAngleScale;
  if (j == 2) steps.Rotate(pos[1] * S * (c.code(2) / 3) * P[2], 0, 0, 1);
  return false;
}

bool Frame107_4Steps(Steps &steps, int j, const PlaceContext &c) {
  Frame107Steps(steps, j, c);
  if (j == 3) LiftScrew(steps, c);
  return false;
}

// The swing SCARA's third axis rides on a screw turned by the fourth (P9).
bool Frame105Steps(Steps &steps, int j, const PlaceContext &c) {
  const float *P = c.state.fFrameParam;
  const float *pos = c.state.fJointPos();
  const float S = c.state.fAngleScale;
  if (j == 2) steps.Translate(0, 0, P[9] / 360 * (c.code(3) / 3) * pos[3] * S * c.fScale);
  return false;
}

// The five-axis special SCARA's vertical head points down with a negative P5.
void Frame108Triad(TriadStyle *style, const RobotState &state) { style->zDown = state.fFrameParam[5] < 0; }

}  // namespace

constexpr FamilyRules kFrame106Rules = FamilyRules{}.JointSteps(Frame106Steps);
constexpr FamilyRules kFrame106_4Rules = FamilyRules{}.JointSteps(Frame106_4Steps);
constexpr FamilyRules kFrame107_3Rules = FamilyRules{}.JointSteps(Frame107Steps);
constexpr FamilyRules kFrame107_4Rules = FamilyRules{}.JointSteps(Frame107_4Steps);
constexpr FamilyRules kFrame105_5Rules = FamilyRules{}.JointSteps(Frame105Steps);
constexpr FamilyRules kFrame108_5Rules = FamilyRules{}.Triad(Frame108Triad);
