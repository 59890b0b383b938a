// XYZ gantry with a two-axis wrist (FRAME 100, 104): the definitions and the
// triad rule of the five-axis members. The draw method comes later; the
// gantry frame is fixed geometry and only the wrist takes lengths.
#include <cmath>

#include "draw_parts.h"
#include "families.h"
#include "family_draw_methods.h"
#include "hidden_faces.h"
#include "model_builder.h"

namespace {

using catalogue::AxisSpec;
using catalogue::FlipY;
using catalogue::ModelSpec;

// The vertical head points down when P0 is negative, whatever the Z setting.
void ZDownWithNegativeP0(TriadStyle *style, const RobotState &state) { style->zDown = state.fFrameParam[0] < 0; }

const char *const kWristNames[] = {
    "摆动轴长度", "垂直旋转轴一圈脉冲数", "摆动旋转轴一圈脉冲数", "零点时末端与V旋转中心的x偏移",
    "零点时末端与V旋转中心的y偏移",
};

// The Z travel follows the sign of the swing length. A zero or NaN length
// has no sign; it counts as positive rather than converting NaN to int.
int32_t ZSense(float p0) { return p0 < 0 ? -3 : 3; }

ModelSpec WristSpec(int32_t axes, const char *name, const int32_t (&worlds)[kJointAxes], const RobotState &state) {
  const float *p = state.fFrameParam;
  ModelSpec m;
  m.scale = axes == 4 ? catalogue::ScaleRule(1.2, state.fAxisLength[2]) : catalogue::ScaleRule(0.1, std::fabs(p[0]));
  m.unitsAxis = 3;
  m.unitsPulses = p[1];
  m.triad[0] = 0.0f;
  m.triad[1] = 0.675f;
  m.triad[2] = 0.775f;

  const double s = m.scale;
  m.parts[0] = {DRAW_BOX, {0.15, 0.5, 0.15}, {0.7, 0, 0}};        // foot
  m.parts[1] = {DRAW_BOX, {0.15, 0.15, 1.2}, {0, 0, 0.15}};       // upright
  m.parts[2] = {DRAW_BOX, {0.15, 0.5, 0.15}, {-1.4, 0, -0.15}};   // foot
  m.parts[3] = {DRAW_BOX, {0.15, 0.15, 1.2}, {0, 0, 0.15}};       // upright
  m.parts[4] = {DRAW_BOX, {2, 0.15, 0.15}, {0.7, 0, 1.2}};        // beam along X
  m.parts[5] = {DRAW_BOX, {0.15, 1.2, 0.15}, {0, 0, 0.15}};       // beam along Y
  m.parts[6] = {DRAW_BOX, {0.15, 0.15, 1.2}, {0, 0.675, -0.525}};  // column
  const int32_t y = FlipY(state, 2), turn = FlipY(state, 3);
  if (axes == 4) {
    m.parts[7] = {DRAW_CYLINDER, {0.07, -0.2, 3}};  // stub
    m.axes[0] = AxisSpec{6, 8, 1, 1};
    m.axes[1] = AxisSpec{6, 8, 1, y};
    m.axes[2] = AxisSpec{7, 8, 1, 3};
    m.axes[3] = AxisSpec{8, 8, 2, turn};
  } else {
    m.parts[7] = {DRAW_CYLINDER, {0.3, -0.2, 16}};  // wrist disc
    m.parts[8] = {DRAW_CYLINDER, {0.02, -std::fabs(p[0]) * s, 3}, {p[3] * s, p[4] * s, -0.2}};  // tool
    m.axes[0] = AxisSpec{6, 9, 1, 1};
    m.axes[1] = AxisSpec{6, 9, 1, y};
    m.axes[2] = AxisSpec{7, 9, 1, ZSense(p[0])};
    m.axes[3] = AxisSpec{8, 9, 2, turn};
    m.axes[4] = AxisSpec{9, 9, 2, -2};
  }
  const int32_t joints[kJointAxes] = {1, 1, 1, 2, axes == 5 ? 2 : 0, 0};
  catalogue::SetKinds(m, joints, worlds);
  m.name = name;
  m.paramCount = 5;
  m.paramNames = kWristNames;
  m.nameCount = 5;
  return m;
}

}  // namespace

constexpr FamilyRules kXyzWristFiveAxisRules = FamilyRules{}.Triad(ZDownWithNegativeP0);

CATALOGUE_DEFINITION(DefineFrame100_5Axis, WristSpec(5, "FRAME100-XYZ+2轴手腕，虚拟轴定义3个-5轴", {1, 2, 3, 0, 0, 0}, p))
CATALOGUE_DEFINITION(DefineFrame104_4Axis, WristSpec(4, "FRAME104-XYZ+2轴手腕，虚拟轴定义4个-4轴", {1, 2, 3, 6, 0, 0}, p))
CATALOGUE_DEFINITION(DefineFrame104_5Axis, WristSpec(5, "FRAME104-XYZ+2轴手腕，虚拟轴定义5个-5轴", {1, 2, 3, 6, 5, 0}, p))

// ---- The draw method: the gantry's feet, braced columns, beams, slide and
// wrist drums as fixed shapes at the places the record gives parts 0..8.

namespace {

enum WristShape : int32_t {
  kFoot = DRAW_CUSTOM,
  kBracedColumn,
  kCrossBeam,
  kYBeam,
  kSlide,
  kDrum,
  kSwingHead,
};
constexpr int32_t kWristShapes[9] = {kFoot, kBracedColumn, kFoot, kBracedColumn, kCrossBeam,
                                     kYBeam, kSlide, kDrum, kSwingHead};

void Brace(ModelPainter &painter, float y, float degrees, float d0, float d1, float d2) {
  painter.PushMatrix();
  painter.Translate(0, y, 0);
  painter.Rotate(degrees, 1, 0, 0);
  painter.DrawBox(d0, d1, d2);
  painter.PopMatrix();
}

void DrawWristShape(ModelPainter &painter, int32_t kind, const float *d, const float *nextOffset) {
  const float d0 = d[0], d1 = d[1], d2 = d[2];
  switch (kind) {
    case kFoot:
      painter.SetMaterial(1);
      painter.DrawBox(d0 * 2.5, 5 * d1, d2 / 3);
      painter.DrawBox(2 * d0, 5 * d1, d2);
      break;
    case kBracedColumn: {
      painter.SetMaterial(1);
      painter.DrawBox(d0, d1, d2);
      const float c = static_cast<float>((d2 / 2) * std::cos(0.523598775));
      Brace(painter, -c, -30, d0, d1, d2);
      Brace(painter, c, 30, d0, d1, d2);
      break;
    }
    case kCrossBeam:
      painter.SetMaterial(2);
      painter.DrawBox(2 * d0, d1 * 1.5, d2 / 3);
      painter.DrawBox(2 * d0, d1, d2);
      break;
    case kYBeam:
      painter.SetMaterial(2);
      painter.DrawBox(d0 * 1.5, 2 * d1, d2 / 3);
      painter.DrawBox(d0, 2 * d1, d2);
      break;
    case kSlide:
      painter.SetMaterial(2);
      painter.DrawBox(d0, d1, d2);
      break;
    case kDrum:
      painter.SetMaterial(1);
      painter.PushMatrix();
      painter.DrawPrism(d0, 0.3 * d1, 32);
      painter.SetMaterial(2);
      painter.DrawPrism(0.6 * d0, 0.4 * d1, 32);
      painter.PopMatrix();
      // The pin stands where the next part hangs.
      painter.PushMatrix();
      painter.Translate(nextOffset[0], nextOffset[1], -0.2f);
      painter.DrawPrism(0.03, 0.2, 32);
      painter.PopMatrix();
      break;
    case kSwingHead:
      painter.SetMaterial(1);
      painter.DrawPrism(d0, d1, 32);
      painter.SetMaterial(2);
      painter.PushMatrix();
      painter.Rotate(90, 1, 0, 0);
      painter.Translate(0, 0, -2 * d0);
      painter.DrawPrism(2 * d0, 4 * d0, 32);
      painter.PopMatrix();
      break;
    default:
      break;
  }
}

}  // namespace

void DrawXyzWrist(ModelPainter &painter, const ModelRecord &record, const RobotState &state) {
  const ModelPainter::CullHiddenFaces cull(painter);
  PartArrays a = UnpackRecord(record);
  for (int i = 0; i < 9; ++i) a.iDraw[i] = kWristShapes[i];
  // No material per part: each part keeps the one set last.
  painter.DrawParts(
      record, a, state, [](int) { return 0; }, [](int) {},
      [&](int i, int32_t kind) {
        const float *next = a.fTranslatedInfor[i + 1 < kPartCount ? i + 1 : i];
        DrawWristShape(painter, kind, a.fParametersInfor[i], next);
      });
  painter.DrawRecordTriad(record, a, state);
}
