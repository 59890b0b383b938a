// Definitions of the palletising arm (FRAME 3, drawn by its own method)
// and of the rotary telescopic arm (FRAME 5, drawn by the link chain). The
// palletiser's placement rules are in arm_models.cpp.
#include <cmath>

#include "families.h"
#include "model_builder.h"

namespace {

using catalogue::AxisSpec;
using catalogue::FlipY;
using catalogue::ModelSpec;
using catalogue::SetKinds;

constexpr double kDegrees = 180 / 3.14159265;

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
  m.name = axes == 4 ? "FRAME3-码垛机械手-4轴" : "FRAME3-码垛机械手-3轴";
  m.paramCount = axes == 4 ? 10 : 9;
  m.paramNames = kPalletiserNames;
  m.nameCount = m.paramCount;
  return m;
}

const char *const kTelescopicNames[] = {
    "伸缩轴零点时的长度", "大旋转轴一圈脉冲数", "伸缩轴一个长度单位脉冲数", "末端旋转轴一圈脉冲数",
};

// A turning column with a beam whose outer half slides out; its zero
// length P0 is drawn one unit long. The three-axis member turns a tool at
// the beam's end.
ModelSpec TelescopicSpec(const RobotState &state, int axes) {
  const float *p = state.fFrameParam;
  ModelSpec m;
  m.scale = catalogue::ScaleRule(1.0, p[0]);
  m.unitsAxis = 0;
  m.unitsPulses = p[1];
  m.triad[0] = -0.5f;
  m.triad[2] = 0.02f;
  const double s = 1.0 / p[0];
  m.parts[0] = {DRAW_CYLINDER, {0.2, 0.1, 16}, {-0.5, 0, 0}};
  m.parts[1] = {DRAW_CYLINDER, {0.15, 1, 16}};
  m.parts[2] = {DRAW_HALF_ROUND_BAR, {s * p[0], 0.3, 0.1}, {0, 0, 1}, {0, 0, 180}};
  m.parts[3] = {DRAW_HALF_ROUND_BAR, {s * p[0], 0.25, 0.08}, {1.1, 0, 0}};
  if (axes == 3) {
    m.parts[4] = {DRAW_CYLINDER, {0.05, -0.2, 3}};
    m.axes[0] = AxisSpec{3, 5, 2, FlipY(state, 3)};
    m.axes[1] = AxisSpec{4, 5, 1, 1};
    m.axes[2] = AxisSpec{5, 5, 2, FlipY(state, 3)};
    SetKinds(m, {2, 1, 2, 0, 0, 0}, {1, 2, 6, 0, 0, 0});
  } else {
    m.axes[0] = AxisSpec{3, 4, 2, FlipY(state, 3)};
    m.axes[1] = AxisSpec{4, 4, 1, 1};
    SetKinds(m, {2, 1, 0, 0, 0, 0}, {1, 2, 0, 0, 0, 0});
  }
  m.name = axes == 3 ? "FRAME5-旋转伸缩机械手-3轴" : "FRAME5-旋转伸缩机械手-2轴";
  m.paramCount = axes == 3 ? 4 : 3;
  m.paramNames = kTelescopicNames;
  m.nameCount = m.paramCount;
  return m;
}

}  // namespace

int32_t DefineFrame3_3Axis(ModelRecord *r, const RobotState &p, FrameAxisMap *a, FrameDescription *d,
                           FrameParamList *l) {
  return catalogue::BuildModel(PalletiserSpec(p, 3), r, a, d, l);
}
int32_t DefineFrame3_4Axis(ModelRecord *r, const RobotState &p, FrameAxisMap *a, FrameDescription *d,
                           FrameParamList *l) {
  return catalogue::BuildModel(PalletiserSpec(p, 4), r, a, d, l);
}
int32_t DefineFrame5_2Axis(ModelRecord *r, const RobotState &p, FrameAxisMap *a, FrameDescription *d,
                           FrameParamList *l) {
  return catalogue::BuildModel(TelescopicSpec(p, 2), r, a, d, l);
}
int32_t DefineFrame5_3Axis(ModelRecord *r, const RobotState &p, FrameAxisMap *a, FrameDescription *d,
                           FrameParamList *l) {
  return catalogue::BuildModel(TelescopicSpec(p, 3), r, a, d, l);
}
