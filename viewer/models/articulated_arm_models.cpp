// Definitions of the articulated arms drawn by the link chain: the
// five-joint arm (FRAME 25) and the six-axis arms (6, 26, 36, 46, 78 and
// the palletising 86). The six-axis arms share one skeleton: base, column
// joint, upper-arm elbow, forearm, wrist joints, a square tool plate and a
// three-sided tool tip. Their placement rules are in arm_models.cpp.
#include <cmath>

#include "families.h"
#include "model_builder.h"

namespace {

using catalogue::AxisSpec;
using catalogue::FlipY;
using catalogue::ModelSpec;
using catalogue::SetKinds;

// Radians to degrees with the catalogue's value of pi.
constexpr double kDegrees = 180 / 3.14159265;

void SetNames(ModelSpec &m, const char *name, int32_t count, const char *const *names, int nameCount,
              const char *separator = ",") {
  m.name = name;
  m.paramCount = count;
  m.paramNames = names;
  m.nameCount = nameCount;
  m.separator = separator;
}

const char *const kFiveJointNames[] = {
    "底座的水平方向偏移", "底座的垂直方向偏移", "底座轴一圈脉冲数", "大臂轴长度", "小臂轴长度",
    "小小臂轴长度", "大臂轴一圈脉冲数", "小臂轴一圈脉冲数", "小小臂轴一圈脉冲数", "末端旋转轴一圈脉冲数",
    "末端零点位置时x方向偏移", "末端零点位置时y方向偏移", "大臂小臂零点位置时的偏移",
};

// The upper arm P3 is drawn 0.8 long. The column's tilt is the arctangent
// of the float quotient P0 / P1; the elbow turns over only for a positive
// P1.
ModelSpec FiveJointSpec(const RobotState &state) {
  const float *p = state.fFrameParam;
  ModelSpec m;
  m.scale = catalogue::ScaleRule(0.8, p[3]);
  m.unitsAxis = 0;
  m.unitsPulses = p[2];
  m.triad[0] = -0.5f;
  m.triad[2] = 0.1f;
  const double s = 0.8 / p[3];
  const double column = std::sqrt(s * p[0] * (s * p[0]) + s * p[1] * (s * p[1]));
  const double tilt = std::atan(p[0] / p[1]) * kDegrees;
  m.parts[0] = {DRAW_CYLINDER, {0.4, 0.2, 16}, {-0.5, 0, 0}};
  m.parts[1] = {DRAW_CYLINDER, {0.2, 0.01, 16}, {0, 0, 0.2}};
  m.parts[2] = {DRAW_COLUMN_JOINT, {0.13, column, 16}, {0, 0, -0.1}, {0, tilt, 0}};
  m.parts[3] = {DRAW_ELBOW, {0.13, 0.8, 16}, {s * p[0], 0, s * p[1]}, {0, 90, 0}};
  m.parts[4] = {DRAW_ELBOW, {0.125, s * p[12], 16}, {0, 0, 0.8}, {0, p[1] > 0 ? 180.0 : 0.0, 0}};
  m.parts[5] = {DRAW_ELBOW, {0.125, s * p[4], 16}, {s * p[12], 0, 0}, {0, 90, 0}};
  m.parts[6] = {DRAW_OPEN_ELBOW, {0.13, s * p[5] / 2, 16}, {0, 0, s * p[4]}, {0, 90, 0}};
  m.parts[7] = {DRAW_CYLINDER, {0.3, -0.05, 16}, {0, 0, s * p[5] / 2}};
  m.parts[8] = {DRAW_CYLINDER, {0.05, s * p[5] / 2, 3}, {s * p[10], s * p[11], 0}};
  m.axes[0] = AxisSpec{2, 9, 2, FlipY(state, 3)};
  m.axes[1] = AxisSpec{4, 9, 2, 2};
  m.axes[2] = AxisSpec{5, 9, 2, 2};
  m.axes[3] = AxisSpec{7, 9, 2, 2};
  m.axes[4] = AxisSpec{8, 9, 2, FlipY(state, 3)};
  SetKinds(m, {2, 2, 2, 2, 2, 0}, {1, 2, 3, 5, 6, 0});
  SetNames(m, "FRAME25-5关节机械手-5轴", 13, kFiveJointNames, 13);
  return m;
}

// ---- The six-axis skeleton.

const char *const kSixAxisNames[] = {
    "大盘的垂直高度", "1轴到2轴的X偏移", "大摆臂的长度", "3轴到4轴的垂直距离", "3轴到5轴的水平距离",
    "5转一圈6转动的圈数", "关节轴1一圈脉冲数", "关节轴2一圈脉冲数", "关节轴3一圈脉冲数", "关节轴4一圈脉冲数",
    "关节轴5一圈脉冲数", "关节轴6一圈脉冲数", "虚拟姿态轴一圈脉冲数", "末端到5轴的x偏移", "末端到5轴的y偏移",
    "末端到5轴的z偏移", "焊枪针头的x偏移", "焊枪针头的y偏移", "焊枪针头的z偏移", "2转一圈3转动的圈数",
};
const char *const kFrame46Names[] = {
    "大盘的垂直高度", "1轴到2轴的X偏移", "大摆臂的长度", "3轴到4轴的垂直距离", "3轴到5轴的水平距离",
    "5转一圈6转动的圈数", "关节轴1一圈脉冲数", "关节轴2一圈脉冲数", "关节轴3一圈脉冲数", "关节轴4一圈脉冲数",
    "关节轴5一圈脉冲数", "关节轴6一圈脉冲数", "虚拟姿态轴一圈脉冲数", "末端到5轴的x偏移", "末端到5轴的y偏移",
    "末端到5轴的z偏移", "焊枪针头的x偏移", "焊枪针头的y偏移", "焊枪针头的z偏移", "4转一圈5转动的圈数",
};
const char *const kFrame36Names[] = {
    "大盘的垂直高度", "1轴到2轴的X偏移", "大摆臂的长度", "3轴到4轴的垂直距离", "3轴到5轴的水平距离",
    "5转一圈6转动的圈数", "关节轴1一圈脉冲数", "关节轴2一圈脉冲数", "关节轴3一圈脉冲数", "关节轴4一圈脉冲数",
    "关节轴5一圈脉冲数", "关节轴6一圈脉冲数", "虚拟姿态轴一圈脉冲数", "末端到5轴的x偏移", "末端到5轴的y偏移",
    "末端到5轴的z偏移", "焊枪针头的x偏移", "焊枪针头的y偏移", "焊枪针头的z偏移", "4关节轴心y方向的偏移",
};
// FRAME 78's list; FRAME 86 inserts its two wrist offsets after the
// seventh name.
const char *const kFrame78Names[] = {
    "大盘的垂直高度", "1轴到2轴的X偏移", "J1 轴与 J2 轴之间的 Y 方向水平距离", "J2 轴到 J3 轴之间的主臂长度",
    "J3 轴到 J5 轴之间的主臂长度", "J3 轴到 J4 轴之间的垂直偏移（高度差）", "J6 轴轴长度", "关节轴1一圈脉冲数",
    "关节轴2一圈脉冲数", "关节轴3一圈脉冲数", "关节轴4一圈脉冲数", "关节轴5一圈脉冲数", "关节轴6一圈脉冲数",
    "虚拟姿态轴一圈脉冲数", "末端到5轴的x偏移", "末端到5轴的y偏移", "末端到5轴的z偏移", "焊枪针头的x偏移",
    "焊枪针头的y偏移", "焊枪针头的z偏移",
};
const char *const kFrame86Names[] = {
    "大盘的垂直高度", "1轴到2轴的X偏移", "J1 轴与 J2 轴之间的 Y 方向水平距离", "J2 轴到 J3 轴之间的主臂长度",
    "J3 轴到 J5 轴之间的主臂长度", "J3 轴到 J4 轴之间的垂直偏移（高度差）", "J6 轴轴长度",
    "J4 到 J6 轴之间的 X 方向偏移", "J4 到 J6 轴之间的 Y 方向偏移", "关节轴1一圈脉冲数", "关节轴2一圈脉冲数",
    "关节轴3一圈脉冲数", "关节轴4一圈脉冲数", "关节轴5一圈脉冲数", "关节轴6一圈脉冲数", "虚拟姿态轴一圈脉冲数",
    "末端到5轴的x偏移", "末端到5轴的y偏移", "末端到5轴的z偏移", "焊枪针头的x偏移", "焊枪针头的y偏移",
    "焊枪针头的z偏移",
};

// The tool plate is as wide as the larger of the end's two offsets, by
// absolute value; on a tie the second is taken.
double PlateReach(float x, float y) { return std::fabs(x) > std::fabs(y) ? std::fabs(x) : std::fabs(y); }

// Base, turntable, the column tilted towards the shoulder, and the upper
// arm, whose length is one model unit.
void ShoulderParts(ModelSpec &m, double s, const float *p, double column, double tilt) {
  m.parts[0] = {DRAW_CYLINDER, {0.25, 0.4, 16}, {-0.5, 0, 0}};
  m.parts[1] = {DRAW_CYLINDER, {0.2, 0.01, 16}, {0, 0, 0.4}};
  m.parts[2] = {DRAW_COLUMN_JOINT, {0.13, column, 16}, {0, 0, -0.1}, {0, tilt, 0}};
  m.parts[3] = {DRAW_ELBOW, {0.13, 1, 16}, {s * p[1], 0, s * p[0]}, {0, 90, 0}};
}

void SixAxisHead(ModelSpec &m, float scale, float pulses) {
  m.scale = scale;
  m.unitsAxis = 0;
  m.unitsPulses = pulses;
  m.triad[0] = -0.5f;
  m.triad[2] = 0.3f;
  SetKinds(m, {2, 2, 2, 2, 2, 2}, {1, 2, 3, 4, 5, 6});
}

// Every axis turns the rest of the chain, from part `from[j]` to `last`.
void ChainAxes(ModelSpec &m, const int32_t (&from)[6], int32_t last) {
  const int32_t codes[6] = {3, 2, 2, 1, 2, 1};
  for (int j = 0; j < 6; ++j) m.axes[j] = AxisSpec{from[j], last, 2, codes[j]};
}

// FRAME 26, 46, 6 and 36 (36 inserts a second forearm box). `tipSign`
// sets the tool tip above (+1) or below (-1) the end.
ModelSpec SkeletonSpec(const RobotState &state, bool secondForearm, double tipSign) {
  const float *p = state.fFrameParam;
  ModelSpec m;
  SixAxisHead(m, catalogue::ScaleRule(1.0, p[2]), p[6]);
  const double s = 1.0 / p[2];
  const double column = std::sqrt(s * p[0] * (s * p[0]) + s * p[1] * (s * p[1]));
  ShoulderParts(m, s, p, column, std::atan(s * p[1] / (s * p[0])) * kDegrees);
  m.parts[4] = {DRAW_BOX, {0.25, 0.25, s * p[3] + 0.12}, {0, 0, 1}};
  int i = 5;
  if (secondForearm) {
    m.parts[i++] = {DRAW_BOX, {0.25, 0.25, s * p[19] + 0.12}, {0, 0, s * p[3]}, {-90, 0, 0}};
    m.parts[i++] = {DRAW_OPEN_ELBOW, {0.13, 0.25, 16}, {0, s * p[19], 0}, {0, 180, 0}};
  } else {
    m.parts[i++] = {DRAW_OPEN_ELBOW, {0.13, 0.25, 16}, {0, 0, s * p[3]}, {0, 180, 0}};
  }
  const double reach = PlateReach(p[13], p[14]);
  m.parts[i++] = {DRAW_COLUMN_JOINT, {0.12, s * p[4] - 0.15, 16}, {0.15, 0, 0}, {0, 90, 0}};
  m.parts[i++] = {DRAW_OPEN_ELBOW, {0.12, s * p[15] / 2 - 0.01, 16}, {s * p[4] - 0.15, 0, 0}, {0, 180, 0}};
  m.parts[i++] = {DRAW_CYLINDER, {s * reach + 0.2, 0.01, 4}, {s * p[15] / 2 - 0.005, 0, 0}, {0, 90, 45}};
  m.parts[i++] = {DRAW_CYLINDER, {0.02, s * p[15] / 2, 3}, {-0.0005, s * p[14], tipSign * s * p[13]}, {0, 90, 0}};
  if (secondForearm) {
    m.parts[i++] = {DRAW_AXIS_TRIAD, {0.3, 0.3, 0.3}, {0, 0, 0}, {0, 90, 0}};
    ChainAxes(m, {2, 4, 5, 8, 9, 10}, 12);
  } else {
    ChainAxes(m, {2, 4, 6, 7, 8, 9}, 10);
  }
  return m;
}

ModelSpec Frame26Spec(const RobotState &state) {
  ModelSpec m = SkeletonSpec(state, false, 1);
  SetNames(m, "FRAME26-特殊6自由度-6轴", 20, kSixAxisNames, 20);
  return m;
}

ModelSpec Frame46Spec(const RobotState &state) {
  ModelSpec m = SkeletonSpec(state, false, 1);
  SetNames(m, "FRAME46-特殊6自由度-6轴", 20, kFrame46Names, 20);
  return m;
}

// The tool tip below the end, and the third axis moving from the forearm
// joint on.
ModelSpec Frame6Spec(const RobotState &state) {
  ModelSpec m = SkeletonSpec(state, false, -1);
  m.axes[2].first = 5;
  SetNames(m, "FRAME6-6自由度机械手，R类型控制器支持-6轴", 19, kSixAxisNames, 19);
  return m;
}

ModelSpec Frame36Spec(const RobotState &state) {
  ModelSpec m = SkeletonSpec(state, true, 1);
  SetNames(m, "FRAME36-特殊6自由度-6轴", 20, kFrame36Names, 20);
  return m;
}

// FRAME 78 and 86: the skeleton with a forearm in two boxes and a wrist box;
// the column's length and tilt are worked out in single precision. 86
// offsets the wrist (P7, P8) and shifts the later parameters by two.
ModelSpec WristOffsetSpec(const RobotState &state, bool palletiser) {
  const float *p = state.fFrameParam;
  const int shift = palletiser ? 2 : 0;
  ModelSpec m;
  SixAxisHead(m, catalogue::ScaleRule(1.0, p[3]), p[7 + shift]);
  const double s = 1.0 / p[3];
  const float x = static_cast<float>(s * p[0]), y = static_cast<float>(s * p[1]);
  ShoulderParts(m, s, p, std::sqrt(x * x + y * y), std::atan(y / x) * kDegrees);
  const float *end = p + 14 + shift;  // the end's x, y offsets and the tip length follow
  m.parts[4] = {DRAW_BOX, {0.25, 0.25, s * p[5] + 0.12}, {0, 0, 1}};
  m.parts[5] = {DRAW_BOX, {0.25, 0.25, s * p[2] + 0.12}, {0, 0, s * p[5]}, {-90, 0, 0}};
  m.parts[6] = {DRAW_OPEN_ELBOW, {0.13, 0.25, 16}, {0, s * p[2], 0}, {0, 180, 0}};
  m.parts[7] = {DRAW_COLUMN_JOINT, {0.12, s * p[4] - 0.15, 16}, {0.15, 0, 0}, {0, 90, 0}};
  if (palletiser) {
    const float wrist = std::sqrt(p[7] * p[7] + p[8] * p[8]);
    const float turn = std::atan2(static_cast<float>(-s * p[8]), static_cast<float>(-s * p[7]));
    m.parts[8] = {DRAW_BOX, {0.15, 0.25, s * wrist + 0.12}, {s * p[4] - 0.15, 0, 0}, {turn * kDegrees, 0, 0}};
    m.parts[9] = {DRAW_OPEN_ELBOW, {0.12, s * p[6] / 2 - 0.01, 16}, {0, s * p[8], -s * p[7]}, {0, 180, 0}};
  } else {
    m.parts[8] = {DRAW_BOX, {0.15, 0.25, 0.12}, {s * p[4] - 0.15, 0, 0}};
    m.parts[9] = {DRAW_OPEN_ELBOW, {0.12, s * p[6] / 2 - 0.01, 16}, {0, 0, 0}, {0, 180, 0}};
  }
  const double reach = PlateReach(end[0], end[1]);
  m.parts[10] = {DRAW_CYLINDER, {s * reach + 0.2, 0.01, 4}, {s * p[6] / 2 - 0.005, 0, 0}, {0, 90, 45}};
  m.parts[11] = {DRAW_CYLINDER, {0.02, s * end[2], 3}, {-0.0005, s * end[1], s * end[0]}, {0, 90, 0}};
  m.parts[12] = {DRAW_AXIS_TRIAD, {0.3, 0.3, 0.3}, {0, 0, 0}, {0, 90, 0}};
  ChainAxes(m, {2, 4, 5, 8, 9, 10}, 13);
  // The names of these two are separated by a comma and a tab.
  if (palletiser) {
    SetNames(m, "FRAME86-6轴码垛机械手-6轴", 22, kFrame86Names, 22, ",\t");
  } else {
    SetNames(m, "FRAME78-6轴机械手-6轴", 20, kFrame78Names, 20, ",\t");
  }
  return m;
}

ModelSpec Frame78Spec(const RobotState &state) { return WristOffsetSpec(state, false); }
ModelSpec Frame86Spec(const RobotState &state) { return WristOffsetSpec(state, true); }

}  // namespace

int32_t DefineFrame25_5Axis(ModelRecord *r, const RobotState &p, FrameAxisMap *a, FrameDescription *d,
                            FrameParamList *l) {
  return catalogue::BuildModel(FiveJointSpec(p), r, a, d, l);
}
int32_t DefineFrame6_6Axis(ModelRecord *r, const RobotState &p, FrameAxisMap *a, FrameDescription *d,
                           FrameParamList *l) {
  return catalogue::BuildModel(Frame6Spec(p), r, a, d, l);
}
int32_t DefineFrame26_6Axis(ModelRecord *r, const RobotState &p, FrameAxisMap *a, FrameDescription *d,
                            FrameParamList *l) {
  return catalogue::BuildModel(Frame26Spec(p), r, a, d, l);
}
int32_t DefineFrame36_6Axis(ModelRecord *r, const RobotState &p, FrameAxisMap *a, FrameDescription *d,
                            FrameParamList *l) {
  return catalogue::BuildModel(Frame36Spec(p), r, a, d, l);
}
int32_t DefineFrame46_6Axis(ModelRecord *r, const RobotState &p, FrameAxisMap *a, FrameDescription *d,
                            FrameParamList *l) {
  return catalogue::BuildModel(Frame46Spec(p), r, a, d, l);
}
int32_t DefineFrame78_6Axis(ModelRecord *r, const RobotState &p, FrameAxisMap *a, FrameDescription *d,
                            FrameParamList *l) {
  return catalogue::BuildModel(Frame78Spec(p), r, a, d, l);
}
int32_t DefineFrame86_6Axis(ModelRecord *r, const RobotState &p, FrameAxisMap *a, FrameDescription *d,
                            FrameParamList *l) {
  return catalogue::BuildModel(Frame86Spec(p), r, a, d, l);
}
