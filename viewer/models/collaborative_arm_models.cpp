// Definitions of the collaborative arms (FRAME 76 and its variant 1, 77,
// 87, 88). Their column joints and elbows are drawn as housings (the
// family rules in arm_models.cpp). The arm length P1 is drawn one unit
// long, while the stored scale is 1 / P0: these arms have no travelling
// axis that would read it.
#include "families.h"
#include "model_builder.h"

namespace {

using catalogue::AxisSpec;
using catalogue::ModelSpec;
using catalogue::PartSpec;
using catalogue::SetKinds;

const char *const kCobotNames[] = {
    "1轴的垂直距离", "2轴的垂直距离", "3轴的垂直距离", "4轴相对1轴旋转中心水平距离", "5轴的垂直距离",
    "6轴旋转中心相对4轴的水平距离", "关节轴1一圈脉冲数", "关节轴2一圈脉冲数", "关节轴3一圈脉冲数",
    "关节轴4一圈脉冲数", "关节轴5一圈脉冲数", "关节轴6一圈脉冲数", "虚拟姿态轴一圈脉冲数", "末端到5轴的x偏移",
    "末端到5轴的y偏移", "末端到5轴的z偏移", "焊枪针头的x偏移", "焊枪针头的y偏移", "焊枪针头的z偏移",
    "4关节轴心y方向的偏移",
};
// FRAME 88 names only its first twelve parameters.
const char *const kFrame88Names[] = {
    "1轴的垂直距离", "2轴的垂直距离", "3轴的垂直距离", "4轴相对1轴旋转中心水平距离", "5轴的垂直距离",
    "6轴旋转中心相对4轴的水平距离", "关节轴1一圈脉冲数", "关节轴2一圈脉冲数", "关节轴3一圈脉冲数",
    "关节轴4一圈脉冲数", "关节轴5一圈脉冲数", "虚拟姿态轴一圈脉冲数",
};

// Where parts 2 to 9 sit and how they are turned: the arms differ in
// nothing else but their couplings.
struct Pose {
  double offset[3];
  double turn[3];
};

// The common dimensions and kinds, with the offsets and turns of FRAME 76;
// `axes` 5 or 6.
ModelSpec CobotSpec(const RobotState &state, int axes) {
  const float *p = state.fFrameParam;
  ModelSpec m;
  m.scale = catalogue::ScaleRule(1.0, p[0]);
  m.unitsAxis = 0;
  m.unitsPulses = p[6];
  m.triad[2] = 0.3f;
  const double s = 1.0 / p[1];
  m.parts[0] = {DRAW_CYLINDER, {0.25, 0.4, 16}};
  m.parts[1] = {DRAW_CYLINDER, {0.2, 0.01, 16}, {0, 0, 0.4}};
  m.parts[2] = {DRAW_COLUMN_JOINT, {0.14, s * p[0], 16}, {0, 0, -0.1}};
  m.parts[3] = {DRAW_ELBOW, {0.13, s * p[1], 16}, {0, 0.27, s * p[0]}};
  m.parts[4] = {DRAW_ELBOW, {0.12, s * p[2], 16}, {0, -0.25, s * p[1]}};
  m.parts[5] = {DRAW_CYLINDER, {0.11, s * p[3], 16}, {0, s * p[3] - 0.12, s * p[2]}, {90, 0, 0}};
  m.parts[6] = {DRAW_OPEN_ELBOW, {0.11, s * p[4], 16}, {0, 0, 0}, {90, 180, 0}};
  m.parts[7] = {DRAW_OPEN_ELBOW, {0.1, s * p[5], 16}, {0, 0.13, s * p[5] - 0.03}};
  m.parts[8] = {DRAW_CYLINDER, {0.1, 0.1, 3}, {0, s * p[5] - 0.1, 0.12}, {-90, 0, 0}};
  m.parts[9] = {DRAW_AXIS_TRIAD, {0.3, 0.3, 0.3}, {0, 0, 0}, {-90, 0, 0}};
  if (axes == 6) {
    SetKinds(m, {1, 1, 1, 1, 1, 1}, {1, 2, 3, 4, 5, 6});
  } else {
    SetKinds(m, {1, 1, 1, 1, 1, 0}, {1, 2, 3, 4, 5, 0});
  }
  m.paramCount = 20;
  m.paramNames = kCobotNames;
  m.nameCount = 20;
  return m;
}

void Place(ModelSpec &m, int first, const Pose *poses, int count) {
  for (int i = 0; i < count; ++i) {
    PartSpec &part = m.parts[first + i];
    for (int k = 0; k < 3; ++k) {
      part.offset[k] = poses[i].offset[k];
      part.turn[k] = poses[i].turn[k];
    }
  }
}

// Six axes over parts 3..10 on; `codes` their directions.
void SixAxes(ModelSpec &m, const int32_t (&codes)[6]) {
  const int32_t from[6] = {3, 4, 5, 6, 8, 9};
  for (int j = 0; j < 6; ++j) m.axes[j] = AxisSpec{from[j], 10, 2, codes[j]};
}

// The five-axis arms have no fourth wrist turn: the fifth axis turns the
// tool alone.
void FiveAxes(ModelSpec &m) {
  const int32_t from[5] = {3, 4, 5, 6, 9};
  const int32_t codes[5] = {3, 2, 2, 2, -3};
  for (int j = 0; j < 5; ++j) m.axes[j] = AxisSpec{from[j], 10, 2, codes[j]};
}

ModelSpec Frame76Spec(const RobotState &state, bool variant1) {
  ModelSpec m = CobotSpec(state, 6);
  SixAxes(m, {3, 2, variant1 ? -2 : 2, 2, 3, 2});
  m.name = variant1 ? "FRAME76-特殊6轴协助机械手-6轴" : "FRAME76-6轴协助机械手-6轴";
  return m;
}

// FRAME 77 is FRAME 76 mirrored.
ModelSpec Frame77Spec(const RobotState &state) {
  const double s = 1.0 / state.fFrameParam[1];
  const float *p = state.fFrameParam;
  ModelSpec m = CobotSpec(state, 6);
  const Pose poses[8] = {
      {{0, 0, -0.1}, {0, 0, 180}},
      {{0, -0.27, s * p[0]}, {0, -90, 0}},
      {{-s * p[1], 0.25, 0}, {0, -90, 0}},
      {{-s * p[2], -(s * p[3] - 0.12), 0}, {-90, 0, 0}},
      {{0, 0, 0}, {-90, 180, 0}},
      {{0, -0.13, -(s * p[5] - 0.03)}, {0, 180, 180}},
      {{0, -(s * p[5] - 0.1), -0.12}, {90, 0, 0}},
      {{0, 0, 0}, {90, 0, 0}},
  };
  Place(m, 2, poses, 8);
  SixAxes(m, {3, -2, -2, -2, -3, -2});
  m.name = "FRAME77-6轴协助机械手-6轴";
  return m;
}

// FRAME 87 and 88: the wrist turned one way (87, sense +1) or the other
// (88, sense -1).
ModelSpec FiveAxisSpec(const RobotState &state, double sense) {
  const double s = 1.0 / state.fFrameParam[1];
  const float *p = state.fFrameParam;
  ModelSpec m = CobotSpec(state, 5);
  const Pose poses[6] = {
      {{0, -0.25, s * p[1]}, {0, sense * 90, 0}},
      {{sense * s * p[2], s * p[3] - 0.12, 0}, {90, 0, 0}},
      {{0, 0, 0}, {-90, 0, -sense * 90}},
      {{sense * (s * p[5] - 0.03), 0.13, 0}, {0, sense * 90, -sense * 90}},
      {{sense * 0.12, 0, -(s * p[5] - 0.1)}, {-180, 0, 0}},
      {{0, 0, 0}, {-180, 0, 0}},
  };
  Place(m, 4, poses, 6);
  FiveAxes(m);
  return m;
}

ModelSpec Frame87Spec(const RobotState &state) {
  ModelSpec m = FiveAxisSpec(state, 1);
  m.name = "FRAME87-5轴协助机械手-5轴";
  return m;
}

ModelSpec Frame88Spec(const RobotState &state) {
  ModelSpec m = FiveAxisSpec(state, -1);
  m.name = "FRAME88-5轴协助机械手-5轴";
  m.paramNames = kFrame88Names;
  m.nameCount = 12;  // nParams stays 20
  return m;
}

}  // namespace

int32_t DefineFrame76_6Axis(ModelRecord *r, const RobotState &p, FrameAxisMap *a, FrameDescription *d,
                            FrameParamList *l) {
  return catalogue::BuildModel(Frame76Spec(p, false), r, a, d, l);
}
int32_t DefineFrame76_6Axis_V1(ModelRecord *r, const RobotState &p, FrameAxisMap *a, FrameDescription *d,
                               FrameParamList *l) {
  return catalogue::BuildModel(Frame76Spec(p, true), r, a, d, l);
}
int32_t DefineFrame77_6Axis(ModelRecord *r, const RobotState &p, FrameAxisMap *a, FrameDescription *d,
                            FrameParamList *l) {
  return catalogue::BuildModel(Frame77Spec(p), r, a, d, l);
}
int32_t DefineFrame87_5Axis(ModelRecord *r, const RobotState &p, FrameAxisMap *a, FrameDescription *d,
                            FrameParamList *l) {
  return catalogue::BuildModel(Frame87Spec(p), r, a, d, l);
}
int32_t DefineFrame88_5Axis(ModelRecord *r, const RobotState &p, FrameAxisMap *a, FrameDescription *d,
                            FrameParamList *l) {
  return catalogue::BuildModel(Frame88Spec(p), r, a, d, l);
}
