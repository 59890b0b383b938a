// The palletising arm (FRAME 3) and its variant used as a spraying arm
// (103): the end link that stays level, the definitions of both, and the
// draw method of FRAME 3 in fixed shapes, sized by the arm's geometry
// (palletiser_geometry.h). The variant is drawn by the link chain.
#include <cmath>

#include "draw_parts.h"
#include "families.h"
#include "family_draw_methods.h"
#include "hidden_faces.h"
#include "model_builder.h"
#include "palletiser_geometry.h"

using orvanta_engine::Steps;

namespace {

// The palletiser's end link stays level: it turns back by both arm angles.
bool PalletiserSteps(Steps &steps, int j, const PlaceContext &c) {
  if (j != 3) return false;
  const float *pos = c.state.fJointPos();
  const float S = c.state.fAngleScale;
  steps.Rotate(pos[1] * S, 0, -1, 0);
  steps.Rotate(pos[2] * S, 0, -1, 0);
  return false;
}

}  // namespace

constexpr FamilyRules kPalletiserRules = FamilyRules{}.JointSteps(PalletiserSteps);

// ---- Definitions: the palletising arm 3 and the spraying arm 103.

namespace {

using catalogue::AxisSpec;
using catalogue::FlipY;
using catalogue::ModelSpec;
using catalogue::kDegrees;
using catalogue::SetKinds;
using catalogue::SetNames;

const char *const kPalletiserNames[] = {
    "底座的水平方向偏移", "底座的垂直方向偏移", "底座轴一圈脉冲数", "大臂轴长度", "小臂轴长度",
    "大臂轴一圈脉冲数", "小臂轴一圈脉冲数", "末端的水平偏移", "末端的垂直偏移", "末端轴的一圈脉冲数",
};

// The big arm P3 is drawn one unit long. The end rod reaches the tool
// point (P7, P8): its length and tilt are worked out in single precision.
// The arm joints are kind 1 (their positions are used unscaled) while the
// coupling turns them: that is how this kind is defined.
ModelSpec PalletiserSpec(const RobotState &state, int axes) {
  const float *p = state.fFrameParam;
  ModelSpec m;
  m.scale = catalogue::ScaleRule(1.0, p[3]);
  m.unitsAxis = 0;
  m.unitsPulses = p[2];
  m.triad[0] = -0.5f;
  m.triad[2] = 0.1f;
  const double s = 1.0 / p[3];
  const float rod = std::sqrt(p[7] * p[7] + p[8] * p[8]);
  const float tilt = std::atan(p[7] / p[8]);
  m.parts[0] = {DRAW_CYLINDER, {0.5, 0.2, 16}, {-0.5, 0, 0}};
  m.parts[1] = {DRAW_CYLINDER, {0.2, 0.01, 16}, {0, 0, 0.2}};
  m.parts[2] = {DRAW_COLUMN_JOINT, {0.15, std::sqrt(s * p[0] * (s * p[0]) + s * p[1] * (s * p[1])), 16}, {0, 0, -0.1}};
  m.parts[3] = {DRAW_ELBOW, {0.15, 1, 16}, {s * p[0], 0, s * p[1]}};
  m.parts[4] = {DRAW_CYLINDER, {0.16, 0.16, 16}, {0, 0, 1}};
  m.parts[5] = {DRAW_BOX, {s * p[4], 0.29, 0.2}};
  m.parts[6] = {DRAW_CYLINDER, {0.2, -0.2, axes == 4 ? 4.0 : 16.0}, {s * p[4], 0, 0}};
  m.parts[7] = {DRAW_CYLINDER, {0.03, -s * rod, 3}, {0, 0, 0}, {0, tilt * kDegrees, 0}};
  m.axes[0] = AxisSpec{2, 8, 2, FlipY(state, 3)};
  m.axes[1] = AxisSpec{4, 8, 2, 2};
  m.axes[2] = AxisSpec{5, 8, 2, 2};
  if (axes == 4) {
    m.axes[3] = AxisSpec{7, 8, 2, FlipY(state, 3)};
    SetKinds(m, {2, 1, 1, 2, 0, 0}, {1, 2, 3, 6, 0, 0});
  } else {
    SetKinds(m, {2, 1, 1, 0, 0, 0}, {1, 2, 3, 0, 0, 0});
  }
  const int32_t count = axes == 4 ? 10 : 9;
  SetNames(m, axes == 4 ? "FRAME3-码垛机械手-4轴" : "FRAME3-码垛机械手-3轴", count, kPalletiserNames, count);
  return m;
}

const char *const kSprayNames[] = {
    "底座的水平方向偏移", "底座的垂直方向偏移", "底座轴一圈脉冲数", "大臂轴长度", "小臂轴长度",
    "小小臂轴长度", "大臂轴一圈脉冲数", "小臂轴一圈脉冲数", "小小臂轴一圈脉冲数",
};

// A turning base carrying three arms that turn about Y. The arm joints are
// stored as kind 1 (their positions are used unscaled) while the coupling
// turns them: that is how this kind is defined.
ModelSpec SprayArmSpec(const RobotState &state) {
  const float *p = state.fFrameParam;
  ModelSpec m;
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
  m.axes[0] = AxisSpec{2, 7, 2, FlipY(state, 3)};
  m.axes[1] = AxisSpec{4, 7, 2, 2};
  m.axes[2] = AxisSpec{5, 7, 2, 2};
  m.axes[3] = AxisSpec{6, 7, 2, 2};
  SetKinds(m, {2, 1, 1, 1, 0, 0}, {1, 2, 3, 5, 0, 0});
  m.name = "FRAME103-码垛变形，喷涂机械手-4轴";
  m.paramCount = 9;
  m.paramNames = kSprayNames;
  m.nameCount = 9;
  return m;
}

}  // namespace

CATALOGUE_DEFINITION(DefineFrame3_3Axis, PalletiserSpec(p, 3))
CATALOGUE_DEFINITION(DefineFrame3_4Axis, PalletiserSpec(p, 4))
CATALOGUE_DEFINITION(DefineFrame103_4Axis, SprayArmSpec(p))

// ---- The draw method of FRAME 3: base, column, head, block, arms, flange
// and end rod in fixed shapes.

namespace {

constexpr int32_t kPalletiserFirstKind = DRAW_CUSTOM;  // parts 0..7 take 20..27

void Post(ModelPainter &painter, float x, float y) {
  painter.PushMatrix();
  painter.Translate(x, y, 0);
  painter.DrawPrism(0.01, 0.15, 32);
  painter.PopMatrix();
}

// A pivot: two drums across the arm, at y along it once turned.
void Pivot(ModelPainter &painter, float y) {
  painter.PushMatrix();
  painter.Rotate(-90, 1, 0, 0);
  painter.Translate(0, y, -0.05f);
  painter.DrawPrism(0.1, 0.4, 32);
  painter.PopMatrix();
  painter.PushMatrix();
  painter.Rotate(-90, 1, 0, 0);
  painter.Translate(0, y, -0.1f);
  painter.DrawPrism(0.2, 0.2, 32);
  painter.PopMatrix();
}

// Shapes the p3 = 0 guard leaves out are those sized or placed by the
// scaled values; the rest of each part is drawn.
void DrawPalletiserPart(ModelPainter &painter, int32_t kind, const PalletiserSizes &z, const PartArrays &a) {
  switch (kind - kPalletiserFirstKind) {
    case 0:  // machine base and column
      painter.SetMaterial(1);
      painter.DrawBox(0.8, 0.6, 0.05);
      Post(painter, 0.37f, 0.27f);
      Post(painter, -0.37f, 0.27f);
      Post(painter, 0.37f, -0.27f);
      Post(painter, -0.37f, -0.27f);
      painter.DrawPrism(0.25, 0.1, 6);
      painter.SetMaterial(2);
      if (z.hbOk) {
        painter.DrawPrism(0.15, z.hb - 0.01f, 32);
        painter.DrawPrism(0.1, z.hb, 32);
      }
      break;
    case 1:  // head
      painter.SetMaterial(1);
      if (!z.aOk || !z.bOk) break;
      painter.PushMatrix();
      painter.Translate(0, 0, z.a - 0.35f);
      painter.DrawPrism(0.25, 0.05, 32);
      painter.Translate(0, 0, 0.05f);
      painter.DrawPrism(z.b + 0.3f, 0.05, 32);
      painter.Translate(-0.15f, 0.15f, 0);
      painter.DrawPrism(0.1, 0.5, 32);
      painter.PopMatrix();
      break;
    case 2:  // block
      painter.SetMaterial(1);
      if (!z.aOk || !z.bOk) break;
      painter.PushMatrix();
      painter.Translate(z.b, 0, z.a - 0.25f);
      painter.DrawBox(0.4, 0.3, 0.25);
      painter.PopMatrix();
      break;
    case 3:  // big arm, one unit long, between its two pivots
      painter.SetMaterial(2);
      Pivot(painter, 0);
      painter.SetMaterial(1);
      painter.PushMatrix();
      painter.DrawPrism(0.1, 1.0, 32);
      painter.PopMatrix();
      painter.SetMaterial(2);
      Pivot(painter, -1.0f);
      break;
    case 4:  // forearm
      painter.SetMaterial(1);
      if (!z.fOk) break;
      painter.PushMatrix();
      painter.Rotate(90, 0, 1, 0);
      painter.DrawPrism(0.1, z.f, 32);
      painter.PopMatrix();
      break;
    case 6:  // flange
      painter.SetMaterial(1);
      painter.PushMatrix();
      painter.Translate(0, 0, -0.1f);
      painter.DrawPrism(0.2, 0.15, 5);
      painter.PopMatrix();
      painter.SetMaterial(2);
      painter.PushMatrix();
      painter.Translate(0, 0, -0.1f);
      painter.DrawPrism(0.15, 0.15, 32);
      painter.DrawPrism(0.1, 0.3, 32);
      painter.Translate(0, 0, -0.01f);
      painter.DrawPrism(0.1, 0.01, 32);
      painter.PopMatrix();
      break;
    case 7: {  // end rod, hanging its record length below the part
      const float length = a.fParametersInfor[7][1];
      painter.SetMaterial(2);
      painter.PushMatrix();
      painter.Translate(0, 0, -length);
      painter.DrawPrism(0.05, length, 32);
      painter.PopMatrix();
      break;
    }
    default:  // 25 (part 5) adds nothing
      break;
  }
}

}  // namespace

void DrawPalletiser(ModelPainter &painter, const ModelRecord &record, const RobotState &state) {
  const ModelPainter::CullHiddenFaces cull(painter);
  PartArrays a = UnpackRecord(record);
  for (int i = 0; i < 8; ++i) a.iDraw[i] = kPalletiserFirstKind + i;
  const PalletiserSizes sizes = PalletiserGeometry(state);
  painter.DrawParts(
      record, a, state, [](int) { return 1; }, [](int) {},
      [&](int i, int32_t kind) {
        if (i < 8) DrawPalletiserPart(painter, kind, sizes, a);
      });
  painter.DrawRecordTriad(record, a, state);
}
