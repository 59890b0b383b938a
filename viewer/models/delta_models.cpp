// Deltas (FRAME 2, 12, 14 and the two-axis 102), the vertical spider arm
// (13) and the UVW alignment stage (33): the arm mountings, and the rods
// and platform of each linkage as geometry for the link-chain draw method,
// and the definitions of 2, 102, 12, 14, 13 and 33.
#include <cmath>

#include "delta_geometry.h"
#include "draw_parts.h"
#include "families.h"
#include "family_draw_methods.h"
#include "guard.h"
#include "hidden_faces.h"
#include "model_builder.h"

using orvanta_engine::F;
using orvanta_engine::Finite;
using orvanta_engine::Rad;
using orvanta_engine::SafeAcos;
using orvanta_engine::Steps;

namespace {

// The first two arms hang 120 degrees apart from the base plate.
bool DeltaSteps(Steps &steps, int j, const PlaceContext &) {
  if (j == 0) {
    steps.Rotate(90, 1, 0, 0);
    steps.Rotate(60, 0, 1, 0);
  } else if (j == 1) {
    steps.Rotate(90, 1, 0, 0);
    steps.Rotate(-60, 0, 1, 0);
  }
  return false;
}

bool RodsFinite(const LinkBlock &b) {
  for (int i = 0; i < b.rodCount; ++i)
    for (int k = 0; k < 3; ++k)
      if (!Finite(b.rods[i].start[k]) || !Finite(b.rods[i].end[k])) return false;
  return true;
}

// UVW alignment stage: three actuators push the platform.
void UvwBlock(LinkBlock *b, const PartArrays &, const RobotState &s) {
  const float *p = s.fFrameParam;
  const float *J = s.fJointPos();
  const float *W = s.fWorldPos();
  const double k = F(0.7 / (static_cast<double>(p[1]) + p[2]));
  if (!Finite(k)) return;
  const LinkBlock::Rod rods[3] = {{{F(k * J[0] + 0.25), -0.35, 0}, {F(k * W[0]), F(k * W[1]), 0}},
                                  {{-0.35, F(k * J[1] + 0.25), 0}, {F(k * W[0]), F(k * W[1]), 0}},
                                  {{0.35, F(k * J[2] + 0.25), 0}, {F(k * W[0]), F(k * W[1]), 0}}};
  b->draw = true;
  b->rodCount = 3;
  for (int i = 0; i < 3; ++i) b->rods[i] = rods[i];
  b->platformPart = 3;
  b->platformByKind = true;  // the plate is part 3's box, moved and turned
  b->platform.Translate(k * W[0], k * W[1], 0);
  b->platform.Rotate(W[2] * static_cast<double>(s.fAngleScale), 0, 0, 1);
}

// Two-axis delta in the XZ plane, with a tool stub on the platform.
void Delta2Block(LinkBlock *b, const PartArrays &, const RobotState &st) {
  const float *p = st.fFrameParam;
  const float *J = st.fJointPos();
  const float *W = st.fWorldPos();
  const double A = st.fAngleScale;
  const double s = 1.0 / p[3];
  if (!Finite(s)) return;
  const double t0 = Rad(J[0] * A), t1 = Rad(J[1] * A);
  const double ea = F(-s * p[2] * std::cos(t0)), eb = F(-s * p[2] * std::sin(t0));
  const double ec = F(s * p[2] * std::cos(t1)), ed = F(-s * p[2] * std::sin(t1));
  const double z0 = s * p[2] + 1.0, zE = z0 + s * W[1];
  const LinkBlock::Rod rods[2] = {{{F(-s * p[0] + ea), 0, F(z0 + eb)}, {F(s * (W[0] - p[1])), 0, F(zE)}},
                                  {{F(s * p[0] + ec), 0, F(z0 + ed)}, {F(s * (W[0] + p[1])), 0, F(zE)}}};
  b->draw = true;
  b->rodCount = 2;
  for (int i = 0; i < 2; ++i) b->rods[i] = rods[i];
  b->platformPart = 3;
  b->platform.Translate(s * W[0], 0, zE);
  b->hasTool = true;
  b->tool[0] = F(s * p[6]);
  b->tool[2] = F(s * p[7]);
}

// Vertical spider arm: three vertical actuators, rods to a round platform;
// the four-axis member turns its tool about the platform's axis.
void SpiderBlock(LinkBlock *b, const PartArrays &, const RobotState &st) {
  const float *p = st.fFrameParam;
  const float *J = st.fJointPos();
  const float *W = st.fWorldPos();
  const double A = st.fAngleScale;
  const bool fourAxes = st.iFrameAxes == 4;
  double X = p[3], Y = p[4];
  if (fourAxes) {
    const float r = std::sqrt(p[3] * p[3] + p[4] * p[4]);
    X = Y = 0;
    if (r != 0) {
      double u = 0;
      if (!SafeAcos(p[3] / r, &u)) return;
      if (p[4] != 0) u *= p[4] / std::fabs(p[4]);
      const double g = Rad(J[3] * A) + u;
      X = F(r * std::cos(g));
      Y = F(r * std::sin(g));
    }
  }
  const double s = 0.7 / p[2];
  if (!Finite(s)) return;
  const double C = std::cos(0.523598775), S = std::sin(0.523598775);
  const double zP = s * (W[2] - p[5]) + 1.2;
  const LinkBlock::Rod rods[3] = {
      {{F(-s * p[0] * C), F(s * p[0] * S), F(s * J[0] + 1.2)},
       {F(s * ((W[0] - X) - p[1] * C)), F(s * ((W[1] - Y) + p[1] * S)), F(zP)}},
      {{F(s * p[0] * C), F(s * p[0] * S), F(s * J[1] + 1.2)},
       {F(s * ((W[0] - X) + p[1] * C)), F(s * ((W[1] - Y) + p[1] * S)), F(zP)}},
      {{0, F(-s * p[0]), F(s * J[2] + 1.2)}, {F(s * (W[0] - X)), F(s * (W[1] - Y - p[1])), F(zP)}}};
  b->rodCount = 3;
  for (int i = 0; i < 3; ++i) b->rods[i] = rods[i];
  if (!RodsFinite(*b)) return;
  b->draw = true;
  b->platformPart = 9;
  b->platform.Translate(s * (W[0] - X), s * (W[1] - Y), zP);
  if (fourAxes) {
    b->hasTool = true;
    b->toolTurn.Rotate(J[3] * A, 0, 0, 1);
    b->toolMaterial = 2;
    b->tool[0] = F(s * p[3]);
    b->tool[1] = F(s * p[4]);
    b->tool[2] = F(s * p[5]);
  }
}

// The two-axis delta's vertical axis is its second.
void ZIsSecondAxis(TriadStyle *style, const RobotState &) { style->zIsSecondAxis = true; }

}  // namespace

constexpr FamilyRules kDeltaRules = FamilyRules{}.JointSteps(DeltaSteps);
constexpr FamilyRules kFrame102_2Rules = FamilyRules{}.Linkage(Delta2Block).Triad(ZIsSecondAxis);
constexpr FamilyRules kSpiderRules = FamilyRules{}.Linkage(SpiderBlock);
constexpr FamilyRules kFrame33_3Rules = FamilyRules{}.Linkage(UvwBlock);

// ---- Definitions: deltas 2, 102, 12, 14, the spider 13 and the UVW stage 33.

namespace {

using catalogue::AxisSpec;
using catalogue::ModelSpec;
using catalogue::SetKinds;

// The angle the three motors and columns stand apart by, evaluated at each
// build as the placement code does.
double Cos30() { return std::cos(3.14159265 / 6); }
double Sin30() { return std::sin(3.14159265 / 6); }

const char *const kDelta2Names[] = {
    "上间距半径", "下间距半径", "上杆长度", "下杆长度", "关节轴1一圈脉冲数", "关节轴2一圈脉冲数",
    "末端与下面中心点的x偏移", "末端与下面中心点的y偏移",
};

// Two upper rods hang from the ends of the top plate; the draw method's
// linkage block adds the lower rods and the platform (part 3, kind 0).
ModelSpec Delta2Spec(const RobotState &state) {
  const float *p = state.fFrameParam;
  ModelSpec m;
  m.scale = catalogue::ScaleRule(1.0, p[3]);
  m.unitsAxis = 0;
  m.unitsPulses = p[4];
  const double s = m.scale;
  const double top = p[2] * s + 1, plate = p[0] * s, rod = p[2] * s;
  m.triad[2] = static_cast<float>(top);
  m.parts[0] = {DRAW_BOX, {2 * plate, 0.4, 0.1}, {0, 0, top}};
  m.parts[1] = {DRAW_CYLINDER, {0.03, rod, 16}, {-plate, 0, 0}, {0, -90, 0}};
  m.parts[2] = {DRAW_CYLINDER, {0.03, rod, 16}, {2 * plate, 0, 0}, {0, 90, 0}};
  m.parts[3] = {DRAW_NONE, {p[1] * s, 0.05, 16}};
  m.axes[0] = AxisSpec{2, 2, 2, -2};
  m.axes[1] = AxisSpec{3, 3, 2, 2};
  SetKinds(m, {2, 2, 0, 0, 0, 0}, {1, 2, 0, 0, 0, 0});
  m.name = "FRAME102-2轴delta-2轴";
  m.paramCount = 8;
  m.paramNames = kDelta2Names;
  m.nameCount = 8;
  return m;
}

const char *const kDelta4Names[] = {
    "上间距半径", "下间距半径", "上杆长度", "下杆长度", "关节轴1一圈脉冲数", "关节轴2一圈脉冲数",
    "关节轴3一圈脉冲数", "末端与下面中心点的x偏移", "末端与下面中心点的y偏移", "末端与下面中心点的z偏移",
    "末端旋转轴一圈脉冲数",
};

// Three upper arms 120 degrees apart on the base circle; the platform
// (part 4, kind 0) is the draw method's. Values recompute 1 / P3 in double.
// The three- and four-axis deltas share all of it but their axis kinds and
// parameter lists.
ModelSpec DeltaSpec(const char *name, int32_t axes, int32_t fourthWorld, const RobotState &state) {
  const float *p = state.fFrameParam;
  ModelSpec m;
  m.scale = catalogue::ScaleRule(1.0, p[3]);
  m.unitsAxis = 0;
  m.unitsPulses = p[4];
  const double s = 1.0 / p[3];
  const double r = p[0] * s, rod = p[2] * s, c = Cos30(), sn = Sin30();
  m.triad[2] = static_cast<float>(p[2] * s + 1);
  m.parts[0] = {DRAW_CYLINDER, {r, 0.1, 16}, {0, 0, p[2] * s + 1}};
  m.parts[1] = {DRAW_CYLINDER, {0.03, rod, 16}, {-r * c, r * sn, 0}, {180, 0, 0}};
  m.parts[2] = {DRAW_CYLINDER, {0.03, rod, 16}, {2 * r * c, 0, 0}, {180, 0, 0}};
  m.parts[3] = {DRAW_CYLINDER, {0.03, rod, 16}, {-r * c, -r * sn - r, 0}, {90, 0, 0}};
  m.parts[4] = {DRAW_NONE, {p[1] * s, 0.05, 16}};
  m.axes[0] = AxisSpec{2, 2, 2, -1};
  m.axes[1] = AxisSpec{3, 3, 2, -1};
  m.axes[2] = AxisSpec{4, 4, 2, 1};
  if (axes == 4) {
    SetKinds(m, {2, 2, 2, 2, 0, 0}, {1, 2, 3, fourthWorld, 0, 0});
  } else {
    SetKinds(m, {2, 2, 2, 0, 0, 0}, {1, 2, 3, 0, 0, 0});
  }
  const int32_t count = axes == 4 ? 11 : 10;  // the three-axis list lacks the end rotation
  catalogue::SetNames(m, name, count, kDelta4Names, count);
  return m;
}

const char *const kUvwNames[] = {"33 U V W 轴的距离参数", "虚拟旋转轴一圈脉冲数", "U V W 轴的方向"};

// A code whose sense is set by a parameter: a zero parameter reverses it.
int32_t SenseOf(float parameter, int32_t code) { return parameter != 0 ? code : -code; }

// Fixed frame bars and the plate; the linkage block draws the plate where
// the virtual axes put it. Only P3 to P6 are read.
ModelSpec UvwSpec(const RobotState &state) {
  const float *p = state.fFrameParam;
  ModelSpec m;
  m.scale = 0.01f;
  m.unitsAxis = 0;
  m.unitsPulses = p[3];
  m.parts[0] = {DRAW_BOX, {0.5, 0.1, 0.1}, {0, -0.35, 0}};
  m.parts[1] = {DRAW_BOX, {0.1, 0.5, 0.1}, {-0.35, 0.35, 0}};
  m.parts[2] = {DRAW_BOX, {0.1, 0.5, 0.1}, {0.7, 0, 0}};
  m.parts[3] = {DRAW_BOX, {0.5, 0.5, 0.1}, {-0.35, 0, 0}};
  m.parts[4] = {DRAW_AXIS_TRIAD};
  m.axes[0] = AxisSpec{1, 1, 1, SenseOf(p[4], 1)};
  m.axes[1] = AxisSpec{2, 2, 1, SenseOf(p[5], 2)};
  m.axes[2] = AxisSpec{3, 3, 1, SenseOf(p[6], 2)};
  m.axes[3] = AxisSpec{4, 4, 2, 3};
  SetKinds(m, {1, 1, 1, 2, 0, 0}, {1, 2, 3, 4, 0, 0});
  // Three names for the groups P0-P2, P3 and P4-P6.
  catalogue::SetNames(m, "FRAME33-UVW 对位平台，虚拟轴定义3个-3轴", 3, kUvwNames, 3);
  return m;
}

const char *const kSpiderNames[] = {
    "大外切圆的半径", "小外切圆的半径", "连杆的长度", "末端点到小外切圆圆心的x的偏移",
    "末端点到小外切圆圆心的y的偏移", "末端点到小外切圆圆心的z的偏移", "第四个关节轴一圈脉冲数",
};

// A triangular frame with three columns; the rods and the platform (part
// 9, kind 0) come from the draw method's linkage block. Values recompute
// 0.7 / P2 in double.
ModelSpec SpiderSpec(int32_t axes, const RobotState &state) {
  const float *p = state.fFrameParam;
  ModelSpec m;
  m.scale = catalogue::ScaleRule(0.7, p[2]);
  m.unitsAxis = axes == 4 ? 3 : -1;
  m.unitsPulses = p[6];
  m.triad[2] = 1.2f;
  const double r = p[0] * (0.7 / p[2]), c = Cos30();
  const double side = 2 * r * c;
  m.parts[0] = {DRAW_BOX, {0.15, side, 0.15}, {r * c / 2, -r / 4, 0}, {0, 0, -30}};
  m.parts[1] = {DRAW_BOX, {0.15, side, 0.15}, {-r * c, 0, 0}, {0, 0, 30}};
  m.parts[2] = {DRAW_BOX, {side, 0.15, 0.15}, {r * c / 2, 3 * r / 4, 0}};
  m.parts[3] = {DRAW_BOX, {0.15, 0.15, 1.6}, {0, -3 * r / 2, 0}};
  m.parts[4] = {DRAW_BOX, {0.15, 0.15, 1.6}, {r * c, 3 * r / 2, 0}};
  m.parts[5] = {DRAW_BOX, {0.15, 0.15, 1.6}, {-2 * r * c, 0, 0}};
  m.parts[6] = {DRAW_BOX, {0.15, side, 0.15}, {r * c / 2, -3 * r / 4, 1.6}, {0, 0, 30}};
  m.parts[7] = {DRAW_BOX, {0.15, side, 0.15}, {r * c, 0, 0}, {0, 0, -30}};
  m.parts[8] = {DRAW_BOX, {side, 0.15, 0.15}, {-r * c / 2, 3 * r / 4, 0}};
  m.parts[9] = {DRAW_NONE, {p[1] * (0.7 / p[2]), 0.05, 16}};
  if (axes == 4) {
    m.axes[3].code = 3;  // a direction only: first part 0 moves nothing
    SetKinds(m, {1, 1, 1, 2, 0, 0}, {1, 2, 3, 6, 0, 0});
  } else {
    SetKinds(m, {1, 1, 1, 0, 0, 0}, {1, 2, 3, 0, 0, 0});
  }
  m.name = axes == 4 ? "FRAME13-4轴垂直蜘蛛手，R类型控制器支持-4轴" : "FRAME13-3轴垂直蜘蛛手，R类型控制器支持-3轴";
  m.paramCount = axes == 4 ? 7 : 6;
  m.paramNames = kSpiderNames;
  m.nameCount = m.paramCount;
  return m;
}

}  // namespace

CATALOGUE_DEFINITION(DefineFrame102_2Axis, Delta2Spec(p))
CATALOGUE_DEFINITION(DefineFrame12_4Axis, DeltaSpec("FRAME12-4轴delta，R类型控制器支持-4轴", 4, 0, p))
CATALOGUE_DEFINITION(DefineFrame14_4Axis, DeltaSpec("FRAME14-4轴delta，R类型控制器支持-4轴", 4, 6, p))
CATALOGUE_DEFINITION(DefineFrame13_3Axis, SpiderSpec(3, p))
CATALOGUE_DEFINITION(DefineFrame13_4Axis, SpiderSpec(4, p))
CATALOGUE_DEFINITION(DefineFrame2_3Axis, DeltaSpec("FRAME2-3轴delta，R类型控制器支持-3轴", 3, 0, p))
CATALOGUE_DEFINITION(DefineFrame33_3Axis, UvwSpec(p))

// ---- The deltas' draw method: the base plate with its motor posts and the
// three upper arms in fixed shapes at the places the record gives them;
// the rods and the effector from the delta's linkage, in the root frame.

namespace {

constexpr int32_t kDeltaArmKind = DRAW_CUSTOM;
constexpr int32_t kDeltaBaseKind = DRAW_CUSTOM + 1;

// Each shape inside its own push and pop, after the given turn and shift.
void Turned(ModelPainter &painter, float x, float z, double radius, double height, int sides) {
  painter.PushMatrix();
  painter.Translate(x, 0, z);
  painter.Rotate(90, 0, 1, 0);
  painter.DrawPrism(radius, height, sides);
  painter.PopMatrix();
}

void DrawDeltaBase(ModelPainter &painter, float d0) {
  painter.SetMaterial(1);
  painter.DrawPrism(d0, 0.05, 32);
  const float r0 = 0.8f * d0;
  const float posts[3][2] = {{0, -r0},
                             {static_cast<float>(r0 * std::cos(0.523598775)), static_cast<float>(r0 * std::sin(0.523598775))},
                             {static_cast<float>(r0 * std::cos(2.6179938750000002)),
                              static_cast<float>(r0 * std::sin(2.6179938750000002))}};
  for (const auto &post : posts) {
    painter.PushMatrix();
    painter.Translate(post[0], post[1], 0);
    painter.DrawPrism(0.2 * d0, 0.3, 16);
    painter.PopMatrix();
  }
}

void DrawDeltaArm(ModelPainter &painter, float d0, float d1) {
  painter.SetMaterial(1);
  painter.DrawBox(2 * d0, d0, d1);
  painter.SetMaterial(2);
  Turned(painter, 0, 0, 3 * d0, d1 / 5, 16);                                      // motor drum
  Turned(painter, 0, 0, d0, d1 / 2, 16);                                          // shaft
  Turned(painter, static_cast<float>(-(d0 * 2.5 / 2)), d1, d0, 2 * d0, 16);       // elbow pin
}

void DrawEffector(ModelPainter &painter, const DeltaLinkage &d, const PartArrays &a) {
  if (!d.effector.ok()) return;
  painter.PushMatrix();
  painter.ApplySteps(d.effector);
  const float d0 = a.fParametersInfor[4][0], d1 = a.fParametersInfor[4][1];
  const float r4 = 0.7f * d0;
  painter.DrawPrism(r4, 0.8 * d1, 32);
  painter.SetMaterial(2);
  // Three joint pins round the disc, 60 and 120 degrees apart about X once
  // turned to lie flat.
  const float tilts[3] = {0, 60, 120};
  for (int k = 0; k < 3; ++k) {
    painter.PushMatrix();
    painter.Rotate(90, 0, 1, 0);
    if (tilts[k] != 0) painter.Rotate(tilts[k], 1, 0, 0);
    painter.Translate(0, k == 1 ? r4 : -r4, -0.02f);
    painter.DrawPrism(0.3 * d0, 0.04, 16);
    painter.PopMatrix();
  }
  if (d.hasToolLine) {
    painter.SetMaterial(1);
    const double origin[3] = {0, 0, 0};
    painter.DrawLine(origin, d.toolEnd);
  }
  painter.PopMatrix();
}

}  // namespace

void DrawDelta(ModelPainter &painter, const ModelRecord &record, const RobotState &state) {
  const ModelPainter::CullHiddenFaces cull(painter);
  PartArrays a = UnpackRecord(record);
  a.iDraw[0] = kDeltaBaseKind;
  for (int i = 1; i <= 3; ++i) a.iDraw[i] = kDeltaArmKind;
  const DeltaLinkage linkage = DeltaGeometry(state);
  // The rods are the same on every pass: drawn once, before the parts.
  const auto beforePass = [&](int i) {
    if (!linkage.ok || (i != 0 && i != 4)) return;
    painter.SetMaterial(1);
    const ModelPainter::WideLines thick(painter, 10.0f);
    if (i == 0)
      for (int k = 0; k < 3; ++k) painter.DrawLine(linkage.elbows[k], linkage.joints[k]);
    else
      DrawEffector(painter, linkage, a);
  };
  // Every pass starts from material 1: the rods' material.
  painter.DrawParts(
      record, a, state, [](int) { return 1; }, beforePass,
      [&](int i, int32_t kind) {
        if (kind == kDeltaBaseKind) DrawDeltaBase(painter, a.fParametersInfor[i][0]);
        if (kind == kDeltaArmKind) DrawDeltaArm(painter, a.fParametersInfor[i][0], a.fParametersInfor[i][1]);
      });
  painter.DrawRecordTriad(record, a, state);
}
