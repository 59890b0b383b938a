// Gantries of FRAME 110 to 118: the mirrored triad of the workpiece
// rotation with swing (116) and the closing linkage of the five-bar arm
// (117), and the definitions of 110, 112, 116, 117 and 118.
#include <cmath>

#include "families.h"
#include "guard.h"
#include "model_builder.h"

using orvanta_engine::kPi;
using orvanta_engine::SafeAcos;
using orvanta_engine::Steps;

namespace {

void Frame116Triad(Steps &steps, double *x, double *y, const PartArrays &, const RobotState &) {
  steps.Rotate(180, 1, 0, 0);
  *x = -*x;
  *y = -*y;
}

// The passive links of the five-bar arm follow the closure of the linkage;
// when it cannot close they keep their plain placement. The driving angles
// are the ones the joint motions turned the links by (the positions are
// held unscaled), so the correction takes them back exactly.
void FiveBarCorrection(Steps &steps, int part, const PlaceContext &c) {
  if (part != 1 && part != 3) return;
  const float *P = c.state.fFrameParam;
  const float *J = c.state.fJointPos();
  const double q0 = J[0] * c.state.fAngleScale, q1 = J[1] * c.state.fAngleScale;
  const double a0 = q0 / 180.0 * kPi, a1 = q1 / 180.0 * kPi;
  const double x1 = std::cos(a0) * P[0], y1 = std::sin(a0) * P[0];
  const double x2 = std::cos(a1) * P[3] + P[4], y2 = std::sin(a1) * P[3];
  const double dx = x2 - x1, dy = y2 - y1;
  const double d = std::sqrt(dx * dx + dy * dy);
  if (!(d <= static_cast<double>(P[1]) + P[2]) || d == 0) return;
  double ux = dx / d, uy = dy / d;
  double phi = std::atan2(uy, ux);
  bool flipped = false;
  if (phi >= 1.570796325 || phi < -1.570796325) {
    ux = -ux;
    uy = -uy;
    phi = std::atan2(uy, ux);
    flipped = true;
  }
  double A1 = 0, A2 = 0;
  if (!SafeAcos((P[1] * P[1] + d * d - P[2] * P[2]) / (2.0 * P[1] * d), &A1)) return;
  if (!SafeAcos((P[2] * P[2] + d * d - P[1] * P[1]) / (2.0 * P[2] * d), &A2)) return;
  const double t1 = flipped ? phi + kPi - A1 : phi + A1;
  const double t2 = flipped ? A2 + phi : kPi - A2 + phi;
  if (part == 1) steps.Rotate(-(t1 / kPi * 180 - q0), 0, 1, 0);
  if (part == 3) steps.Rotate(-(t2 / kPi * 180 - q1), 0, 1, 0);
}

}  // namespace

constexpr FamilyRules kFrame116_5Rules = FamilyRules{}.TriadAt(Frame116Triad);
constexpr FamilyRules kFrame117_2Rules = FamilyRules{}.AfterTurn(FiveBarCorrection);

namespace {

using catalogue::AxisSpec;
using catalogue::FlipY;
using catalogue::ModelSpec;
using catalogue::SetKinds;
using catalogue::SetNames;

// The XY(Z) gantry frame shared by 110 and 112: fixed geometry, S 0.01.
void GantryFrame(ModelSpec &m) {
  m.scale = 0.01f;
  m.triad[1] = 0.675f;
  m.triad[2] = 0.775f;
  m.parts[0] = {DRAW_BOX, {0.15, 0.5, 0.15}, {0.7, 0, 0}};
  m.parts[1] = {DRAW_BOX, {0.15, 0.15, 1.2}, {0, 0, 0.15}};
  m.parts[2] = {DRAW_BOX, {0.15, 0.5, 0.15}, {-1.4, 0, -0.15}};
  m.parts[3] = {DRAW_BOX, {0.15, 0.15, 1.2}, {0, 0, 0.15}};
  m.parts[4] = {DRAW_BOX, {2, 0.15, 0.15}, {0.7, 0, 1.2}};
  m.parts[5] = {DRAW_BOX, {0.15, 1.2, 0.15}, {0, 0, 0.15}};
  m.parts[6] = {DRAW_BOX, {0.15, 0.15, 1.2}, {0, 0.675, -0.525}};
}

const char *const kFrame110Names[] = {
    "零点时末端与V旋转中心的x偏移", "零点时末端与V旋转中心的y偏移", "垂直旋转轴一圈脉冲数"};

ModelSpec Frame110Spec(const RobotState &state) {
  const float *p = state.fFrameParam;
  ModelSpec m;
  GantryFrame(m);
  m.unitsAxis = 2;
  m.unitsPulses = p[2];
  m.parts[7] = {DRAW_CYLINDER, {0.3, -0.2, 16}};                                  // wrist disc
  m.parts[8] = {DRAW_CYLINDER, {0.02, -0.1, 3}, {0.01 * p[0], 0.01 * p[1], -0.2}};  // tool
  m.axes[0] = AxisSpec{6, 9, 1, 1};
  m.axes[1] = AxisSpec{7, 9, 1, FlipY(state, 2)};
  m.axes[2] = AxisSpec{8, 9, 2, FlipY(state, 3)};
  SetKinds(m, {1, 1, 2, 0, 0, 0}, {1, 2, 6, 0, 0, 0});
  SetNames(m, "FRAME110-XY+1轴手腕，虚拟轴定义2个-3轴", 3, kFrame110Names, 3);
  return m;
}

const char *const kFrame112Names[] = {"112 摆动轴长度", "垂直旋转轴一圈脉冲数", "摆动旋转轴一圈脉冲数",
                                      "零点时末端与V旋转中心的x偏移", "零点时末端与V旋转中心的y偏移"};

ModelSpec Frame112Spec(const RobotState &state) {
  const float *p = state.fFrameParam;
  ModelSpec m;
  GantryFrame(m);
  m.unitsAxis = 3;
  m.unitsPulses = p[1];
  m.parts[7] = {DRAW_CYLINDER, {0.2, -0.2, 16}};                                     // swing head disc
  // The swing arm hangs straight down at swing angle 0. P2 is the swing
  // axis's pulses per revolution, no angle: as a fixed turn it would tilt
  // the arm by whatever the count is modulo 360 degrees.
  m.parts[8] = {DRAW_CYLINDER, {0.05, -p[0] / 100.0, 16}, {0, 0, -0.2}};  // swing arm
  m.axes[0] = AxisSpec{6, 9, 1, 1};
  m.axes[1] = AxisSpec{6, 9, 1, FlipY(state, 2)};
  m.axes[2] = AxisSpec{7, 9, 1, 3};
  m.axes[3] = AxisSpec{9, 9, 2, -2};
  SetKinds(m, {1, 1, 1, 2, 0, 0}, {1, 2, 3, 4, 0, 0});
  SetNames(m, "FRAME112-XYZ+1轴摆动，虚拟轴定义4个-4轴", 4, kFrame112Names, 5);
  return m;
}

const char *const kFrame116Names[] = {"116 摆动轴长度", "工件旋转轴一圈脉冲数", "摆动旋转轴一圈脉冲数"};
const char *const kFrame118Names[] = {"118 摆动轴长度", "工件旋转轴一圈脉冲数", "摆动旋转轴一圈脉冲数",
                                      "旋转中心与工作点的y方向偏移", " 旋转中心与工作点的z方向偏移"};

// An XYZ gantry over a turning workpiece with a swing head. 118 replaces
// the workpiece cylinder by a plate and offsets the work point.
ModelSpec WorkpieceSpec(bool frame118, const RobotState &state) {
  const float *p = state.fFrameParam;
  ModelSpec m;
  m.scale = 0.01f;
  m.unitsAxis = 3;
  m.unitsPulses = p[1];
  m.triad[0] = 0.5f;
  m.triad[2] = 0.5f;
  const double swing = p[0] / 100.0;
  m.parts[0] = {DRAW_BOX, {0.1, 1, 0.1}};                  // base bar
  m.parts[1] = {DRAW_BOX, {0.1, 0.1, 1}, {0, -0.5, 0}};    // upright
  m.parts[2] = {DRAW_BOX, {0.1, 1, 0.1}, {0, 0.5, 1}};     // top bar
  m.parts[3] = {DRAW_BOX, {0.1, 0.1, 1}, {0, 0.5, -1}};    // upright
  if (frame118) {
    m.parts[4] = {DRAW_BOX, {0.4, 0.4, 0.02}, {0.5, -0.5, 0.5}, {0, -90, 0}};                     // workpiece plate
    m.parts[5] = {DRAW_AXIS_TRIAD, {0.3, 0.3, 0.3}, {0, -(p[3] / 100.0), -(p[4] / 100.0)}};     // work point
    m.parts[6] = {DRAW_BOX, {0.1, 1.5, 0.1}, {0, 0, swing + 0.5}};                               // beam
  } else {
    m.parts[4] = {DRAW_CYLINDER, {0.1, 1, 16}, {0.5, -0.5, 0.5}, {0, -90, 0}};  // workpiece axis
    m.parts[5] = {DRAW_AXIS_TRIAD, {0.3, 0.3, 0.3}, {0, 0, 0}, {0, 0, 180}};
    m.parts[6] = {DRAW_BOX, {0.1, 1.5, 0.1}, {0, 0, 0.5}};
  }
  m.parts[7] = {DRAW_BOX, {0.1, 0.1, 1.5}, {0, 0, -0.5}};        // column
  m.parts[8] = {DRAW_BOX, {0.05, 0.05, swing}, {0, 0, 0}, {180, 0, 0}};  // swing arm, pointing down
  m.parts[9] = {DRAW_SKIP, {0.02, 16, 0}};                       // carries the chain only
  m.axes[0] = AxisSpec{5, 6, 1, -1};
  m.axes[1] = AxisSpec{7, 10, 1, frame118 ? 2 : -2};
  m.axes[2] = AxisSpec{8, 10, 1, 3};
  m.axes[3] = AxisSpec{5, 6, 2, frame118 ? (p[5] != 0.0f ? 1 : -1) : -1};
  m.axes[4] = AxisSpec{9, 10, 2, frame118 ? 2 : -2};
  SetKinds(m, {1, 1, 1, 2, 2, 0}, {1, 2, 3, 4, 5, 0});
  if (frame118)
    SetNames(m, "FRAME118-XYZ+工件旋转+摆动，虚拟轴定义5个-5轴", 5, kFrame118Names, 5);
  else
    SetNames(m, "FRAME116-XYZ+工件旋转+摆动，虚拟轴定义5个-5轴", 4, kFrame116Names, 3);
  return m;
}

const char *const kFrame117Names[] = {"117  5连杆长度"};

// Four links lying along X; the placement closes the linkage. Each Pk·S is
// formed in single precision from the stored scale.
ModelSpec FiveBarSpec(const RobotState &state) {
  const float *p = state.fFrameParam;
  ModelSpec m;
  m.scale = catalogue::ScaleRule(1.0, p[0]);
  m.unitsAxis = 0;
  m.unitsPulses = p[6];
  m.triad[2] = 0.3f;
  const float S = m.scale;
  const double l0 = p[0] * S, l1 = p[1] * S, l2 = p[2] * S, l3 = p[3] * S;
  const double base = (p[4] - p[0]) * S;
  m.parts[0] = {DRAW_CYLINDER, {0.1, l0, 16}, {0, 0, 0.3}, {0, 90, 0}};   // first driving link
  m.parts[1] = {DRAW_CYLINDER, {0.1, l1, 16}, {l0, 0, 0}, {0, 90, 0}};    // its passive link
  m.parts[2] = {DRAW_CYLINDER, {0.1, l3, 16}, {base, 0, 0}, {0, 90, 0}};  // second driving link
  m.parts[3] = {DRAW_CYLINDER, {0.1, l2, 16}, {l3, 0, 0}, {0, 90, 0}};    // its passive link
  m.axes[0] = AxisSpec{1, 2, 2, -2};
  m.axes[1] = AxisSpec{3, 4, 2, -2};
  SetKinds(m, {2, 2, 0, 0, 0, 0}, {1, 2, 0, 0, 0, 0});
  SetNames(m, "FRAME117-2轴5连杆非对称并联机械手-2轴", 3, kFrame117Names, 1);
  return m;
}

}  // namespace

CATALOGUE_DEFINITION(DefineFrame110_3Axis, Frame110Spec(p))
CATALOGUE_DEFINITION(DefineFrame112_4Axis, Frame112Spec(p))
CATALOGUE_DEFINITION(DefineFrame116_5Axis, WorkpieceSpec(false, p))
CATALOGUE_DEFINITION(DefineFrame118_5Axis, WorkpieceSpec(true, p))
CATALOGUE_DEFINITION(DefineFrame117_2Axis, FiveBarSpec(p))
