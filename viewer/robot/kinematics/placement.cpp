/*
 * Builds a part's placement as steps from a model record. RulesOf gives the family's hooks or an
 * empty set; UnpackRecord makes the draw method's single-precision copy with the coupling table
 * transposed. PartPlacement walks the chain from part 0 up to the requested part, adding each
 * offset and the motion of every joint axis that starts there, and the family hooks may replace a
 * joint's motion or add steps around the part's fixed turns. TriadPlacement gives the triad's
 * point and whatever steps its rule adds.
 */
#include "placement.h"

using orvanta_engine::Steps;

namespace {

// Every hook is null here, so a record without rules takes the plain path everywhere.
const FamilyRules kNoRules{};

}  // namespace

const FamilyRules &RulesOf(const ModelRecord &record) {
  return record.entry.pRules ? *record.entry.pRules : kNoRules;
}

TriadStyle TriadStyleOf(const ModelRecord &record, const RobotState &state) {
  TriadStyle style;
  style.yDown = state.bFlipY;
  style.zDown = state.bFlipZ;
  if (const auto rule = RulesOf(record).triadStyle) rule(&style, state);
  return style;
}

PartArrays UnpackRecord(const ModelRecord &record) {
  PartArrays a{};
  for (int i = 0; i < kPartCount; ++i) {
    a.iDraw[i] = record.iDraw[i];
    for (int k = 0; k < 3; ++k) {
      a.fParametersInfor[i][k] = static_cast<float>(record.fParametersInfor[i][k]);
      a.fTranslatedInfor[i][k] = static_cast<float>(record.fTranslatedInfor[i][k]);
      a.fRotatedInfor[i][k] = static_cast<float>(record.fRotatedInfor[i][k]);
    }
  }
  for (int j = 0; j < kJointAxes; ++j)
    for (int row = 0; row < 4; ++row) a.iTogetherInfor[j][row] = record.iTogetherInfor[row][j];
  for (int k = 0; k < 3; ++k) a.fOCoorInfor[k] = record.fOCoorInfor[k];
  a.fScale = record.fScale;
  return a;
}

void AxisMotion(Steps &steps, const int32_t *axis, float pos, float fScale, float angleScale) {
  // The sign of the motion field is ignored: 1 is a travel, 2 a turn, any other value moves
  // nothing.
  const int32_t motion = axis[2] < 0 ? -axis[2] : axis[2];
  const int32_t code = axis[3];
  const float S = angleScale;
  if (motion == 1) {
    if (code == 1 || code == -1) steps.Translate(code * pos * fScale, 0, 0);
    // code / 2 keeps the sign: code = -2, pos = 5 and fScale = 0.01 give a travel of -0.05 along
    // Y.
    if (code == 2 || code == -2) steps.Translate(0, (code / 2) * pos * fScale, 0);
    if (code == 3 || code == -3) steps.Translate(0, 0, (code / 3) * pos * fScale);
  } else if (motion == 2) {
    // Turns are pos times the angle scale, in degrees, with no fScale.
    if (code == 1 || code == -1) steps.Rotate(code * pos * S, 1, 0, 0);
    if (code == 2 || code == -2) steps.Rotate((code / 2) * pos * S, 0, 1, 0);
    if (code == 3 || code == -3) steps.Rotate((code / 3) * pos * S, 0, 0, 1);
  }
}

Steps PartPlacement(const ModelRecord &record, int part, const float (*fTranslatedInfor)[3],
                    const float (*fRotatedInfor)[3], const int32_t (*iTogetherInfor)[4], float fScale,
                    const RobotState &state) {
  Steps steps;
  if (part < 0 || part >= kPartCount) {
    steps.Refuse();  // no such part: nothing to place
    return steps;
  }
  const FamilyRules &rules = RulesOf(record);
  const PlaceContext context{state, iTogetherInfor, fScale};
  const float *pos = state.fJointPos();
  for (int c = 0; c <= part; ++c) {
    steps.Translate(fTranslatedInfor[c][0], fTranslatedInfor[c][1], fTranslatedInfor[c][2]);
    for (int j = 0; j < kJointAxes; ++j) {
      const int32_t *axis = iTogetherInfor[j];
      // Axis j moves parts first..last (1-based); its motion applies once,
      // at the chain step of its first part.
      if (axis[0] != c + 1 || part >= axis[1]) continue;
      // A true return means the family wrote this joint's steps itself, so the plain motion is
      // skipped.
      const bool replaced = rules.jointSteps && rules.jointSteps(steps, j, context);
      if (!replaced) AxisMotion(steps, axis, pos[j], fScale, state.fAngleScale);
    }
  }
  if (rules.beforeTurn) rules.beforeTurn(steps, part, context);
  steps.Rotate(fRotatedInfor[part][0], 1, 0, 0);
  steps.Rotate(fRotatedInfor[part][1], 0, 1, 0);
  steps.Rotate(fRotatedInfor[part][2], 0, 0, 1);
  if (rules.afterTurn) rules.afterTurn(steps, part, context);
  return steps;
}

Steps TriadPlacement(const ModelRecord &record, const PartArrays &a, const RobotState &state, double *x,
                     double *y) {
  Steps steps;
  *x = a.fOCoorInfor[0];
  *y = a.fOCoorInfor[1];
  // Without a rule the triad sits at fOCoorInfor's x and y with no steps.
  if (const auto rule = RulesOf(record).triadPlacement) rule(steps, x, y, a, state);
  return steps;
}
