// Hexapods (FRAME 66, 67): the angle scale comes from the fourth virtual
// axis, the platform's first turn; the draw method poses the platform from
// the six virtual axes of the robot state and aims the legs between it and
// the base; and their definitions.
#include <cmath>

#include "families.h"
#include "family_draw_methods.h"
#include "guard.h"
#include "hexapod_geometry.h"
#include "hidden_faces.h"
#include "model_builder.h"
#include "model_painter.h"

using orvanta_engine::SideCount;

namespace {

int32_t FourthWorldAxis(const ModelRecord &, const RobotState &state) { return state.iWorldAxis[3]; }

// Colour rows cycle through 2..6 with the shape's index.
int Row(int i) { return i % 5 + 2; }

void Prism(ModelPainter &painter, const float *row, double height) {
  painter.DrawPrism(row[0], height, SideCount(row[2]));
}

constexpr int kPlatformPass = 7;

// The platform with its flange and the tool line, in the platform's frame.
void DrawPlatform(ModelPainter &painter, const HexapodPlatform &h, const PartArrays &a) {
  const orvanta_engine::Steps steps = HexapodPlatformSteps(h);
  if (!steps.ok()) return;
  painter.ApplySteps(steps);
  Prism(painter, a.fParametersInfor[7], a.fParametersInfor[7][1]);
  painter.SetColourMaterial(Row(kPlatformPass + 1));
  painter.Translate(0, 0, 0.1f);
  const float *flange = a.fParametersInfor[8];
  const float flangeHeight = flange[1] / 3;
  Prism(painter, flange, flangeHeight);
  painter.SetColourMaterial(Row(kPlatformPass + 3));
  const double start[3] = {0, 0, flangeHeight};
  const double end[3] = {h.s * h.tool[0], h.s * h.tool[1], h.s * h.tool[2]};
  const ModelPainter::WideLines thick(painter, 5.0f);
  painter.DrawLine(start, end);
}

// A leg piece aimed by `leg`, `height` long.
void DrawLegPiece(ModelPainter &painter, const LegPiece &leg, const float *row, double height) {
  if (!leg.steps.ok()) return;
  painter.PushMatrix();
  painter.ApplySteps(leg.steps);
  Prism(painter, row, height);
  painter.PopMatrix();
}

}  // namespace

constexpr FamilyRules kHexapodRules = FamilyRules{}.UnitsFrom(FourthWorldAxis);

void DrawHexapod(ModelPainter &painter, const ModelRecord &record, const RobotState &state) {
  const ModelPainter::CullHiddenFaces cull(painter);
  const PartArrays a = UnpackRecord(record);
  const HexapodPlatform h = HexapodPose(state);
  // Everything but the triad is sized by s; without it only the triad stays.
  if (orvanta_engine::Finite(h.s) && h.s != 0) {
    // Of the sixteen shape slots only the base (0) and the platform (7)
    // hold a shape; each takes colour row i mod 5 + 2.
    painter.SetColourMaterial(Row(0));
    Prism(painter, a.fParametersInfor[0], a.fParametersInfor[0][1]);
    painter.SetColourMaterial(Row(kPlatformPass));
    painter.PushMatrix();
    DrawPlatform(painter, h, a);
    painter.PopMatrix();
    if (h.ok) {
      double P[6][3], B[6][3];
      for (int k = 0; k < 6; ++k)
        for (int i = 0; i < 3; ++i) P[k][i] = h.s * h.joints[k][i], B[k][i] = a.fTranslatedInfor[k + 1][i];
      // Upper rods hang from the platform joints, never longer than the
      // longest leg; lower sleeves stand on the base joints.
      painter.SetColourMaterial(2);
      for (int k = 0; k < 6; ++k) {
        const LegPiece rod = AimLeg(P[k], B[k]);
        DrawLegPiece(painter, rod, a.fParametersInfor[k + 9], UpperRodLength(rod.distance, h.s, state.fFrameParam[6]));
      }
      painter.SetColourMaterial(3);
      for (int k = 0; k < 6; ++k)
        DrawLegPiece(painter, AimLeg(B[k], P[k]), a.fParametersInfor[k + 1], a.fParametersInfor[k + 1][1]);
    }
  }
  painter.DrawRecordTriad(record, a, state);
}

// ---- Definitions of 66 and 67.

namespace {

using catalogue::AxisSpec;
using catalogue::ModelSpec;
using catalogue::SetKinds;

constexpr double kPi = 3.14159265;

const char *const kHexapodNames[] = {
    "动平台的半径", "动平台的短边角度", "静平台的半径", "静平台的短边角度", "初始杆长度", "最小杆长度",
    "最大杆长度", "姿态轴一圈的脉冲数", "末端到动平台中心的垂直距离", "末端到动平台中心的X偏移",
    "末端到动平台中心的Y偏移", "焊枪针头的x偏移", "焊枪针头的y偏移", "焊枪针头的z偏移",
};

// The rod's initial length P4 is drawn 1.5 long. The draw method places
// the moving platform itself; the record holds the static platform, the
// six lower joints as points around it, and the rest pose, whose height h
// comes from the first rod. A geometry the rods cannot span gives a height
// that is not a number, stored as it comes out.
ModelSpec HexapodSpec(const char *name, const RobotState &state) {
  const float *p = state.fFrameParam;
  ModelSpec m;
  m.scale = catalogue::ScaleRule(1.5, p[4]);
  m.unitsAxis = 0;
  m.unitsPulses = p[7];
  m.triad[2] = 0.11f;
  const double s = 1.5 / p[4];
  const double R = s * p[2], r = s * p[0], b = p[3] / 2.0, a = p[1] / 2.0;
  const double dx = R * std::cos(kPi / 3 - b) - r * std::cos(a), dy = R * std::sin(kPi / 3 - b) - r * std::sin(a);
  const double h = std::sqrt(2.25 - dx * dx - dy * dy);
  const double L = 2 * s * p[5] > s * (p[6] - p[5]) ? s * (p[6] - p[5]) : 2 * s * p[5];
  m.parts[0] = {DRAW_CYLINDER, {R, 0.1, 32}};
  const double lower[6] = {kPi / 3 - b, kPi / 3 + b, kPi - b, kPi + b, 5 * kPi / 3 - b, 5 * kPi / 3 + b};
  for (int k = 0; k < 6; ++k)
    m.parts[1 + k] = {DRAW_CYLINDER, {0.04, s * p[5], 16}, {R * std::cos(lower[k]), R * std::sin(lower[k]), 0.1}};
  m.parts[7] = {DRAW_CYLINDER, {r, 0.1, 16}, {-R * std::cos(5 * kPi / 3 + b), -R * std::sin(5 * kPi / 3 + b), h + 0.1}};
  m.parts[8] = {DRAW_CYLINDER, {0.02, s * p[10], 16}, {s * p[8], s * p[9], h + 0.2}};
  const double upper[6] = {a, 2 * kPi / 3 - a, 2 * kPi / 3 + a, 4 * kPi / 3 - a, 4 * kPi / 3 + a, 2 * kPi - a};
  for (int k = 0; k < 6; ++k)
    m.parts[9 + k] = {DRAW_CYLINDER, {0.03, L, 16}, {r * std::cos(upper[k]), r * std::sin(upper[k]), h + 0.1}};
  m.axes[0] = AxisSpec{1, 2, 1, 1};
  m.axes[1] = AxisSpec{1, 2, 1, 2};
  m.axes[2] = AxisSpec{1, 2, 1, 3};
  SetKinds(m, {1, 1, 1, 1, 1, 1}, {1, 2, 3, 4, 5, 6});
  catalogue::SetNames(m, name, 14, kHexapodNames, 14);
  return m;
}

}  // namespace

CATALOGUE_DEFINITION(DefineFrame66_6Axis, HexapodSpec("FRAME66-6足机械手-6轴", p))
CATALOGUE_DEFINITION(DefineFrame67_6Axis, HexapodSpec("FRAME67-6足机械手-6轴", p))
