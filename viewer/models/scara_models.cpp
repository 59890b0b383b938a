// Standard SCARA, FRAME 1. Column on a round base, big and small arm
// turning about vertical axes, then (3 axes on) an end rotation axis with a
// tool bar and (4 axes) a lift axis. DrawScara draws its own base in place
// of part 0 and a quill in place of part 4, which the records still place.
#include "scara_models.h"

#include "draw_parts.h"
#include "hidden_faces.h"
#include "model_builder.h"

namespace {

using catalogue::AxisSpec;
using catalogue::FlipY;
using catalogue::FlipZ;
using catalogue::ModelSpec;

const char *const kParamNames[] = {
    "大关节轴长度",             // P0
    "小关节轴长度",             // P1
    "大关节轴一圈的脉冲数",     // P2
    "小关节轴一圈脉冲数",       // P3
    "末端旋转轴脉冲数",         // P4
    "末端旋转轴x方向偏移长度",  // P5
    "末端旋转轴转一圈升降轴移动的距离",  // P6
};

struct Member {
  int32_t axes;
  int32_t variant;
  const char *name;
  int32_t paramCount;  // also the number of names: P0 onward
};

constexpr Member kTwoAxis = {2, 0, "FRAME1-标准SCARA机械手-2轴", 4};
constexpr Member kThreeAxis = {3, 0, "FRAME1-标准SCARA机械手-3轴", 6};
constexpr Member kFourAxis = {4, 0, "FRAME1-标准SCARA机械手-4轴", 7};
constexpr Member kFourAxisV1 = {4, 1, "FRAME1-标准SCARA机械手-4轴", 6};

ModelSpec ScaraSpec(const Member &member, const RobotState &state) {
  const float *p = state.fFrameParam;
  ModelSpec m;
  m.scale = catalogue::ScaleRule(1.0, p[0]);
  m.unitsAxis = 0;
  m.unitsPulses = p[2];
  m.triad[0] = -0.5f;
  m.triad[1] = 0.0f;
  m.triad[2] = 0.35f;

  const double s = m.scale;
  const double big = p[0] * s, small = p[1] * s, endOffset = p[5] * s;
  const bool v1 = member.variant == 1;
  //             kind                  d0     d1     d2      x          y  z                   about X, Y, Z
  m.parts[0] = {DRAW_CYLINDER,       {0.2, 0.01, 16}, {-0.5, 0, 0}};                            // base disc
  m.parts[1] = {DRAW_CYLINDER,       {0.1, v1 ? 1.0 : 0.5, 16}};                               // column
  m.parts[2] = {DRAW_ROUND_BAR,      {big, 0.2, 0.1}, {0, 0, v1 ? 1.0 : 0.5}, {0, 0, 180}};    // big arm
  m.parts[3] = {DRAW_ROUND_BAR,      {small, 0.2, v1 ? 0.1 : 0.5}, {big, 0, 0.1}, {0, 0, 180}};  // small arm
  if (member.axes > 2) {
    m.parts[4] = {DRAW_CYLINDER,     {0.05, -0.5, v1 ? 0.0 : 3.0}, {small, 0, v1 ? 0.0 : 0.25}};  // tool shaft
    m.parts[5] = {DRAW_ROUND_BAR,    {endOffset, 0.2, 0.1}, {0, 0, v1 ? 0.1 : -0.6}, {0, 0, 180}};  // tool bar
    m.parts[6] = {DRAW_AXIS_TRIAD,   {0.3, 0.3, 0.3}, {endOffset, 0, 0}};                      // tool triad
  }

  const int32_t turn = FlipY(state, 3), lift = FlipZ(state, 3);
  if (member.axes == 2) {
    m.axes[0] = AxisSpec{3, 4, 2, turn};  // big arm
    m.axes[1] = AxisSpec{4, 4, 2, turn};  // small arm
  } else {
    m.axes[0] = AxisSpec{3, 7, 2, turn};
    m.axes[1] = AxisSpec{4, 7, 2, turn};
    m.axes[2] = AxisSpec{5, 7, 2, turn};  // end rotation
  }
  if (member.axes == 4) m.axes[3] = AxisSpec{v1 ? 2 : 5, 7, 1, lift};  // lift: whole arm in variant 1

  const int32_t joints[3][kJointAxes] = {{2, 2, 0, 0, 0, 0}, {2, 2, 2, 0, 0, 0}, {2, 2, 2, 1, 0, 0}};
  const int32_t worlds[3][kJointAxes] = {{1, 2, 0, 0, 0, 0}, {1, 2, 6, 0, 0, 0}, {1, 2, 6, 3, 0, 0}};
  for (int j = 0; j < kJointAxes; ++j) {
    m.jointKinds[j] = joints[member.axes - 2][j];
    m.worldKinds[j] = worlds[member.axes - 2][j];
  }

  m.name = member.name;
  m.paramCount = member.paramCount;
  m.paramNames = kParamNames;
  m.nameCount = member.paramCount;
  return m;
}

// The four-axis arm's end axis also screws the quill: a turn of it lifts
// the tool by P6.
bool FourAxisJointSteps(orvanta_engine::Steps &steps, int j, const PlaceContext &c) {
  if (j != 3) return false;
  const float *P = c.state.fFrameParam;
  const float *pos = c.state.fJointPos();
  const float S = c.state.fAngleScale;
  steps.Translate(0, 0, P[6] / 360 * (c.code(3) / 3) * pos[2] * S * c.fScale);
  return false;
}

constexpr int32_t kBaseKind = DRAW_CUSTOM;
constexpr int32_t kQuillKind = DRAW_CUSTOM + 1;

}  // namespace

constexpr FamilyRules kScaraRules{};
constexpr FamilyRules kScaraFourAxisRules = FamilyRules{}.JointSteps(FourAxisJointSteps);

void DrawScara(ModelPainter &painter, const ModelRecord &record, const RobotState &state) {
  const ModelPainter::CullHiddenFaces cull(painter);
  PartArrays a = UnpackRecord(record);
  a.iDraw[0] = kBaseKind;
  if (state.iFrameAxes > 2) a.iDraw[4] = kQuillKind;
  painter.DrawParts(
      record, a, state, [](int i) { return i % 5; }, [](int) {},
      [&painter](int, int32_t kind) {
        if (kind == kBaseKind) DrawScaraBase(painter);
        if (kind == kQuillKind) DrawScaraQuill(painter);
      });
  painter.DrawRecordTriad(record, a, state);
}

void DrawScaraPedestal(ModelPainter &painter) {
  painter.SetMaterial(1);
  painter.DrawBox(0.6, 0.4, 0.1);
  const float posts[4][2] = {{0.27f, 0.17f}, {-0.27f, 0.17f}, {0.27f, -0.17f}, {-0.27f, -0.17f}};
  for (const auto &post : posts) {
    painter.PushMatrix();
    painter.Translate(post[0], post[1], 0);
    painter.DrawPrism(0.01, 0.15, 32);
    painter.PopMatrix();
  }
  painter.DrawBox(0.45, 0.35, 0.4);
}

void DrawScaraBase(ModelPainter &painter) {
  DrawScaraPedestal(painter);
  painter.SetMaterial(2);
  painter.DrawPrism(0.11, 0.5, 32);
}

void DrawScaraQuill(ModelPainter &painter) {
  painter.SetMaterial(2);
  painter.PushMatrix();
  painter.Translate(0, 0, -0.5f);
  painter.DrawPrism(0.03, 1.5, 32);  // shaft
  painter.PopMatrix();
  painter.SetMaterial(1);
  painter.PushMatrix();
  painter.Translate(0, 0, -0.49f);
  painter.DrawPrism(0.05, 0.03, 32);  // lower collar
  painter.PopMatrix();
  painter.PushMatrix();
  painter.Translate(0, 0, 0.97f);
  painter.DrawPrism(0.05, 0.03, 32);  // upper collar
  painter.PopMatrix();
  painter.SetMaterial(2);
  painter.PushMatrix();
  painter.Translate(0.03f, 0, -0.49f);
  painter.DrawBox(0.05, 0.1, 0.03);  // bracket
  painter.PopMatrix();
}

CATALOGUE_DEFINITION(DefineFrame1_2Axis, ScaraSpec(kTwoAxis, p))
CATALOGUE_DEFINITION(DefineFrame1_3Axis, ScaraSpec(kThreeAxis, p))
CATALOGUE_DEFINITION(DefineFrame1_4Axis, ScaraSpec(kFourAxis, p))
CATALOGUE_DEFINITION(DefineFrame1_4Axis_V1, ScaraSpec(kFourAxisV1, p))
