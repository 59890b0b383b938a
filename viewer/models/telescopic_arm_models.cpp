// The rotary telescopic arm (FRAME 5): its definitions. It is drawn by the
// link chain and needs no placement rule of its own.
#include "families.h"
#include "model_builder.h"

namespace {

using catalogue::AxisSpec;
using catalogue::FlipY;
using catalogue::ModelSpec;
using catalogue::SetKinds;
using catalogue::SetNames;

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
  const int32_t count = axes == 3 ? 4 : 3;
  SetNames(m, axes == 3 ? "FRAME5-旋转伸缩机械手-3轴" : "FRAME5-旋转伸缩机械手-2轴", count, kTelescopicNames, count);
  return m;
}

}  // namespace

CATALOGUE_DEFINITION(DefineFrame5_2Axis, TelescopicSpec(p, 2))
CATALOGUE_DEFINITION(DefineFrame5_3Axis, TelescopicSpec(p, 3))
