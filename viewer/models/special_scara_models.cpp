// Special SCARA (FRAME 106, 107: the end axis is geared to an arm axis),
// the special five-axis SCARA (108) and the SCARA with a swing axis (105):
// their definitions and the placement and triad rules of the kinds.
#include <cmath>

#include "draw_parts.h"
#include "families.h"
#include "family_draw_methods.h"
#include "hidden_faces.h"
#include "model_builder.h"
#include "scara_models.h"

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

namespace {

using catalogue::AxisSpec;
using catalogue::FlipY;
using catalogue::FlipZ;
using catalogue::ModelSpec;
using catalogue::SetKinds;

// ---- 106, 107: the standard SCARA's arms, one parameter index later from
// the gear factor P2 on, without the tool triad.

const char *const kGearedNames106[] = {
    "大关节轴长度", "小关节轴长度", "大关节转动一圈小关节变动的圈数", "大关节轴一圈的脉冲数",
    "小关节轴一圈脉冲数", "末端旋转轴脉冲数", "末端旋转轴x方向偏移长度", "末端旋转轴转一圈升降轴移动的距离",
};
const char *const kGearedNames107[] = {
    "大关节轴长度", "小关节轴长度", "小关节转动一圈旋转关节变动的圈数", "大关节轴一圈的脉冲数",
    "小关节轴一圈脉冲数", "末端旋转轴脉冲数", "末端旋转轴x方向偏移长度", "末端旋转轴转一圈升降轴移动的距离",
};

ModelSpec GearedScaraSpec(int32_t axes, const char *name, const char *const *names, const RobotState &state) {
  const float *p = state.fFrameParam;
  ModelSpec m;
  m.scale = catalogue::ScaleRule(1.0, p[0]);
  m.unitsAxis = 0;
  m.unitsPulses = p[3];
  m.triad[0] = -0.5f;
  m.triad[1] = 0.0f;
  m.triad[2] = 0.35f;

  const double s = m.scale;
  const double big = p[0] * s, small = p[1] * s, endOffset = p[6] * s;
  m.parts[0] = {DRAW_CYLINDER, {0.2, 0.01, 16}, {-0.5, 0, 0}};                 // base disc
  m.parts[1] = {DRAW_CYLINDER, {0.1, 0.5, 16}};                                // column
  m.parts[2] = {DRAW_ROUND_BAR, {big, 0.2, 0.1}, {0, 0, 0.5}, {0, 0, 180}};    // big arm
  m.parts[3] = {DRAW_ROUND_BAR, {small, 0.2, 0.5}, {big, 0, 0.1}, {0, 0, 180}};  // small arm
  const int32_t turn = FlipY(state, 3);
  if (axes == 2) {
    m.axes[0] = AxisSpec{3, 4, 2, turn};
    m.axes[1] = AxisSpec{4, 4, 2, turn};
    SetKinds(m, {2, 2, 0, 0, 0, 0}, {1, 2, 0, 0, 0, 0});
  } else {
    m.parts[4] = {DRAW_CYLINDER, {0.05, -0.5, 3}, {small, 0, 0.25}};                 // tool shaft
    m.parts[5] = {DRAW_ROUND_BAR, {endOffset, 0.2, 0.1}, {0, 0, -0.6}, {0, 0, 180}};  // tool bar
    m.axes[0] = AxisSpec{3, 6, 2, turn};
    m.axes[1] = AxisSpec{4, 6, 2, turn};
    m.axes[2] = AxisSpec{5, 6, 2, turn};
    if (axes == 4) {
      m.axes[3] = AxisSpec{5, 6, 1, FlipZ(state, 3)};
      SetKinds(m, {2, 2, 2, 1, 0, 0}, {1, 2, 6, 3, 0, 0});
    } else {
      SetKinds(m, {2, 2, 2, 0, 0, 0}, {1, 2, 6, 0, 0, 0});
    }
  }
  m.name = name;
  m.paramCount = axes == 2 ? 5 : axes == 3 ? 7 : 8;
  m.paramNames = names;
  m.nameCount = m.paramCount;
  return m;
}

// ---- 101, 105, 108: five axes with a swing.

const char *const kSwingNames[] = {
    "关节轴1的长度", "关节轴2的长度", "关节轴1一圈脉冲数", "关节轴2一圈脉冲数", "虚拟V轴一圈脉冲数",
    "摆动半径", "虚拟w轴一圈脉冲数", "零点时x方向的偏移", "零点时y方向的偏移",
    "关节V轴旋转一圈导致关节Z轴变化的距离",
};
const char *const kFrame108Names[] = {
    "关节轴1的长度", "关节轴2的长度", "关节轴1一圈脉冲数", "关节轴2一圈脉冲数", "虚拟V轴一圈脉冲数",
    "摆动半径", "摆动半径虚拟w轴一圈脉冲数", "零点时x方向的偏移", "零点时y方向的偏移",
};

void SwingCoupling(ModelSpec &m, const RobotState &state) {
  const int32_t turn = FlipY(state, 3);
  m.axes[0] = AxisSpec{2, 8, 2, turn};
  m.axes[1] = AxisSpec{3, 8, 2, turn};
  m.axes[2] = AxisSpec{4, 8, 1, FlipZ(state, 3)};
  m.axes[3] = AxisSpec{4, 8, 2, turn};
  m.axes[4] = AxisSpec{7, 8, 2, -2};
}

// FRAME 101 and 105 share the arm; 105 reshapes the flange and the swing
// arm around the zero-point offset.
ModelSpec SwingScaraSpec(bool frame105, const RobotState &state) {
  const float *p = state.fFrameParam;
  ModelSpec m;
  m.scale = catalogue::ScaleRule(1.0, p[0]);
  m.unitsAxis = 0;
  m.unitsPulses = p[2];
  m.triad[0] = -0.5f;
  m.triad[1] = 0.0f;
  m.triad[2] = 0.3f;

  const double s = m.scale;
  const double big = p[0] * s, small = p[1] * s, swing = std::fabs(p[5] * s);
  const double offX = p[7] * s, offY = p[8] * s;
  m.parts[0] = {DRAW_HALF_ROUND_BAR, {0.5, 0.2, 0.3}, {-0.5, 0, 0}};                          // base
  m.parts[1] = {DRAW_ROUND_BAR, {big, 0.2, 0.3}, {0, 0, 0.3}, {0, 0, 180}};                   // arm 1
  m.parts[2] = {DRAW_ROUND_BAR, {small, 0.2, frame105 ? 0.5 : 0.3}, {big, 0, 0.3}, {0, 0, 180}};  // arm 2
  m.parts[3] = {DRAW_CYLINDER, {0.02, -0.5, 16}, {small, 0, 0.25}};                           // lift shaft
  const double flange =
      frame105 ? std::fabs(offX) + 0.02 : std::fabs(s * std::sqrt(double(p[7]) * p[7] + double(p[8]) * p[8]));
  m.parts[4] = {DRAW_CYLINDER, {flange, -0.02, 16}, {0, 0, -0.5}};                            // flange
  m.parts[5] = {DRAW_HALF_ROUND_BAR, {0.04, 0.05, 0.02}, {offX, frame105 ? 0.01 : offY, -0.04}, {90, 0, -90}};
  m.parts[6] = {DRAW_HALF_ROUND_BAR, {swing / 2, 0.05, 0.05}, {0, 0, 0}, {90, 0, 90}};       // swing arm
  m.parts[7] = {DRAW_CYLINDER, {0.01, swing / 2, 16}, {0, 0, -swing}};                        // tool
  if (frame105) {
    const double reach = 2 * (std::fabs(offY) - 0.01);
    const double b = state.bFlipY ? 1 : 0;
    m.parts[6].dims[2] = reach;
    m.parts[6].offset[1] = p[8] * (b - 0.5) > 0 ? -0.02 : reach;
    m.parts[7].offset[1] = 0.01 - std::fabs(offY);
  }
  SwingCoupling(m, state);
  SetKinds(m, {2, 2, 1, 2, 2, 0}, {1, 2, 3, 6, frame105 ? 5 : 0, 0});
  m.name = frame105 ? "FRAME105-SCARA+摆动-5轴" : "FRAME101-SCARA+摆动-5轴";
  m.paramCount = frame105 ? 10 : 9;
  m.paramNames = kSwingNames;
  m.nameCount = m.paramCount;
  return m;
}

// FRAME 108 hangs its arms below a box raised on two posts.
ModelSpec Frame108Spec(const RobotState &state) {
  const float *p = state.fFrameParam;
  ModelSpec m;
  m.scale = catalogue::ScaleRule(0.8, p[0]);
  m.unitsAxis = 0;
  m.unitsPulses = p[2];
  m.triad[0] = -1.0f;
  m.triad[1] = 0.0f;
  m.triad[2] = 0.55f;

  const double s = m.scale;
  const double big = p[0] * s, small = p[1] * s, swing = std::fabs(p[5] * s);
  m.parts[0] = {DRAW_CYLINDER, {0.03, 1.5, 16}, {-1, 0.2, 0}};                          // post
  m.parts[1] = {DRAW_CYLINDER, {0.03, 1.5, 16}, {0, -0.4, 0}};                          // post
  m.parts[2] = {DRAW_BOX, {0.2, 0.5, 0.2}, {0, 0.2, 0.9}};                              // raised box
  m.parts[3] = {DRAW_HALF_ROUND_BAR, {0.3, 0.3, 0.2}, {0.4, 0, 0}};                     // short bar
  m.parts[4] = {DRAW_ROUND_BAR, {big, 0.3, 0.2}, {0, 0, -0.2}, {0, 0, 180}};            // arm 1
  m.parts[5] = {DRAW_HALF_ROUND_BAR, {small, 0.3, 0.3}, {big, 0, -0.3}, {0, 0, 180}};   // arm 2
  m.parts[6] = {DRAW_CYLINDER, {0.16, 0.31, 16}, {small, 0.155, 0.16}, {90, 0, 0}};     // swing drum
  m.parts[7] = {DRAW_OPEN_ELBOW, {0.17, swing / 2, 16}, {0, -0.155, 0}, {0, -90, 0}};   // swing elbow
  m.parts[8] = {DRAW_CYLINDER, {0.03, -swing / 2, 3}, {p[7] * s, p[8] * s, -swing / 2}};  // tool
  const int32_t turn = FlipY(state, 3);
  m.axes[0] = AxisSpec{5, 9, 2, turn};
  m.axes[1] = AxisSpec{6, 9, 2, turn};
  m.axes[2] = AxisSpec{3, 9, 1, FlipZ(state, 3)};
  m.axes[3] = AxisSpec{9, 9, 2, turn};
  m.axes[4] = AxisSpec{8, 9, 2, 2};
  SetKinds(m, {2, 2, 1, 2, 2, 0}, {1, 2, 3, 6, 5, 0});
  m.name = "FRAME108-特殊5轴SCARA-5轴";
  m.paramCount = 9;
  m.paramNames = kFrame108Names;
  m.nameCount = 9;
  return m;
}

}  // namespace

CATALOGUE_DEFINITION(DefineFrame106_2Axis, GearedScaraSpec(2, "FRAME106-特殊SCARA-2轴", kGearedNames106, p))
CATALOGUE_DEFINITION(DefineFrame106_3Axis, GearedScaraSpec(3, "FRAME106-特殊SCARA-3轴", kGearedNames106, p))
CATALOGUE_DEFINITION(DefineFrame106_4Axis, GearedScaraSpec(4, "FRAME106-特殊SCARA-4轴", kGearedNames106, p))
CATALOGUE_DEFINITION(DefineFrame107_2Axis, GearedScaraSpec(2, "FRAME107-特殊SCARA-2轴", kGearedNames107, p))
CATALOGUE_DEFINITION(DefineFrame107_3Axis, GearedScaraSpec(3, "FRAME107-特殊SCARA-3轴", kGearedNames107, p))
CATALOGUE_DEFINITION(DefineFrame107_4Axis, GearedScaraSpec(4, "FRAME107-特殊SCARA-4轴", kGearedNames107, p))
CATALOGUE_DEFINITION(DefineFrame101_5Axis, SwingScaraSpec(false, p))
CATALOGUE_DEFINITION(DefineFrame105_5Axis, SwingScaraSpec(true, p))
CATALOGUE_DEFINITION(DefineFrame108_5Axis, Frame108Spec(p))

// ---- The SCARA with a swing axis stands on a pedestal drawn in the base
// piece's frame, so that it moves with the base; its pieces cycle through
// three materials.

void DrawScaraSwing(ModelPainter &painter, const ModelRecord &record, const RobotState &state) {
  const ModelPainter::CullHiddenFaces cull(painter);
  const PartArrays a = UnpackRecord(record);
  painter.DrawParts(
      record, a, state, [](int i) { return i % 3 + 1; }, [](int) {},
      [&painter](int i, int32_t) {
        if (i == 0) DrawScaraPedestal(painter);
      });
  painter.DrawRecordTriad(record, a, state);
}
