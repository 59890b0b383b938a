// The rules the articulated arms share: the geared axes of the six-axis
// arms (FRAME 6, 26, 36, 46), the tilted wrist they have in common with
// the six-axis collaborative arms (76, 77), and the collaborative housings
// (76, 77, 87, 88); and the collaborative arms' draw method.
#include "draw_parts.h"
#include "families.h"
#include "family_draw_methods.h"
#include "hidden_faces.h"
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

// ---- The collaborative arms' draw method: their records as they describe
// them, in two alternating materials.

void DrawCollaborative(ModelPainter &painter, const ModelRecord &record, const RobotState &state) {
  const ModelPainter::CullHiddenFaces cull(painter);
  const PartArrays a = UnpackRecord(record);
  painter.DrawParts(
      record, a, state, [](int i) { return i % 2 + 1; }, [](int) {}, [](int, int32_t) {});
  painter.DrawRecordTriad(record, a, state);
}
