// Rotary tables (FRAME 11, 17, 18, 19) and the XY slide (15): the tilted
// table axes, the triad carried on the work, and the slide that moves by
// its world positions; and the definitions of the five kinds.
#include <cmath>

#include "families.h"
#include "model_builder.h"

using orvanta_engine::Steps;
using orvanta_engine::TiltRotation;

namespace {

float FlipSign(bool flip) { return flip ? -1.0f : 1.0f; }

// Tilted rotary axis: about X by a, then by b about the turned Y axis, then
// by t about the tilted axis; the direction settings turn b and t round.
void TiltedAxis(Steps &steps, float a, float b, float t, const RobotState &s) {
  TiltRotation(steps, a, FlipSign(s.bFlipY) * b, FlipSign(s.bFlipZ) * t);
}

// The triad steps read the coupling codes, the angle scale, the X travel
// and the direction settings alike.
struct TriadInputs {
  const float *p;
  const float *J;
  double A, L, fScale, sy, sz;
  const PartArrays &a;
  int32_t c(int k) const { return a.iTogetherInfor[k][3]; }
};

TriadInputs InputsOf(const PartArrays &a, const RobotState &s) {
  return {s.fFrameParam, s.fJointPos(), s.fAngleScale, s.fAxisLength[0], a.fScale,
          s.bFlipY ? -1.0 : 1.0, s.bFlipZ ? -1.0 : 1.0, a};
}

void Frame11Triad(Steps &steps, double *, double *, const PartArrays &a, const RobotState &s) {
  const TriadInputs t = InputsOf(a, s);
  steps.Rotate((t.c(2) / 3) * t.J[2] * t.A, 0, 0, 1);
}

// P8 chooses the frame the triad shows: 1 the workpiece's, 0 the base's.
void Frame18Triad(Steps &steps, double *, double *, const PartArrays &a, const RobotState &s) {
  const TriadInputs t = InputsOf(a, s);
  const float *p = t.p;
  if (p[8] == 1.0f) {
    TiltRotation(steps, p[5], static_cast<float>(t.sy * p[6]), static_cast<float>(t.sz * p[7]));
    steps.Rotate((t.c(3) / 3) * t.J[3] * t.A, 0, 0, 1);
  } else if (p[8] == 0.0f) {
    const float M = std::fabs(p[0]) + std::fabs(p[1]);
    double tx = 0, ty = 0, tz = 0.11;
    if (M != 0) {
      tx = -0.8 * p[0] / M;
      ty = -t.sy * 0.8 * p[1] / M;
      tz = -0.8 * p[4] / M + 0.11;
    }
    steps.Translate(tx, ty, tz);
    steps.Translate(t.c(0) * t.J[0] * t.fScale, (t.c(1) / 2) * t.J[1] * t.fScale, (t.c(2) / 3) * t.J[2] * t.fScale);
    steps.Rotate((t.c(3) / 3) * t.J[3] * t.A, 0, 0, 1);
  }
}

void Frame17Triad(Steps &steps, double *, double *, const PartArrays &a, const RobotState &s) {
  const TriadInputs t = InputsOf(a, s);
  const float *p = t.p;
  const double L = t.L, sy = t.sy, sz = t.sz;
  steps.Translate(0.8 * p[4] / L, sy * 0.8 * p[0] / L + 0.675, sz * 0.8 * p[1] / L + 0.45);
  steps.Rotate(t.c(3) * t.J[3] * t.A, 1, 0, 0);
  steps.Translate(-0.8 * p[4] / L, sy * 0.8 * (p[5] - p[0]) / L, 0);
  steps.Rotate((t.c(4) / 3) * t.J[4] * t.A, 0, 0, 1);
  steps.Translate(0.8 * p[4] / L, -sy * 0.8 * p[5] / L, -sz * 0.8 * p[1] / L);
}

// P13 chooses the frame as P8 does for FRAME 18.
void Frame19Triad(Steps &steps, double *, double *, const PartArrays &a, const RobotState &s) {
  const TriadInputs t = InputsOf(a, s);
  const float *p = t.p;
  const float *J = t.J;
  const double L = t.L, sy = t.sy, sz = t.sz, A = t.A, fScale = t.fScale;
  if (p[13] == 1.0f) {
    steps.Translate((0.8 * p[8] - 0.8 * p[4]) / L, sy * 0.8 * p[0] / L + 0.675, sz * 0.8 * p[1] / L + 0.45);
    steps.Rotate(t.c(3) * J[3] * A, 1, 0, 0);
    steps.Translate(0.8 * (p[4] - p[8]) / L, sy * 0.8 * (p[5] - p[0]) / L, sz * 0.8 * (p[9] - p[1]) / L);
    TiltRotation(steps, -p[10], static_cast<float>(sy * p[11]), static_cast<float>(sz * p[12]));
    steps.Rotate((t.c(4) / 3) * J[4] * A, 0, 0, 1);
  } else if (p[13] == 0.0f) {
    steps.Translate(0.8 * p[4] / L, sy * 0.8 * p[0] / L + 0.675, sz * 0.8 * p[1] / L + 0.45);
    steps.Translate(-0.8 * p[4] / L, sy * 0.8 * (p[5] - p[0]) / L, 0);
    steps.Translate(0.8 * p[4] / L, -sy * 0.8 * p[5] / L, -sz * 0.8 * p[1] / L);
    steps.Translate(-J[0] * fScale, sy * J[1] * fScale, sz * J[2] * fScale);
    steps.Rotate(t.c(3) * J[3] * A, 1, 0, 0);
    steps.Rotate((t.c(4) / 3) * J[4] * A, 0, 0, 1);
  }
}

// The double tables draw their X head at the negative end.
void XAtNegativeEnd(TriadStyle *style, const RobotState &) { style->xAtNegativeEnd = true; }

bool Frame18Steps(Steps &steps, int j, const PlaceContext &c) {
  const float *P = c.state.fFrameParam;
  if (j == 3) TiltedAxis(steps, P[5], P[6], P[7], c.state);
  return false;
}

bool Frame19Steps(Steps &steps, int j, const PlaceContext &c) {
  const float *P = c.state.fFrameParam;
  if (j == 4) TiltedAxis(steps, -P[10], P[11], P[12], c.state);
  return false;
}

// The slide's two carriages travel by the world positions, not the joint ones.
bool Frame15Steps(Steps &steps, int j, const PlaceContext &c) {
  const float *W = c.state.fWorldPos();
  if (j == 2) {
    steps.Translate(0, (c.code(2) / 2) * W[1] * c.fScale, 0);
    return true;
  }
  if (j == 3) {
    steps.Translate(W[0] * c.fScale, 0, 0);
    return true;
  }
  return false;
}

}  // namespace

constexpr FamilyRules kFrame11_3Rules = FamilyRules{}.TriadAt(Frame11Triad);
constexpr FamilyRules kFrame17_5Rules = FamilyRules{}.TriadAt(Frame17Triad).Triad(XAtNegativeEnd);
constexpr FamilyRules kFrame18_4Rules = FamilyRules{}.JointSteps(Frame18Steps).TriadAt(Frame18Triad);
constexpr FamilyRules kFrame19_5Rules =
    FamilyRules{}.JointSteps(Frame19Steps).TriadAt(Frame19Triad).Triad(XAtNegativeEnd);
constexpr FamilyRules kFrame15_2Rules = FamilyRules{}.JointSteps(Frame15Steps);

namespace {

using catalogue::AxisSpec;
using catalogue::FlipY;
using catalogue::FlipZ;
using catalogue::ModelSpec;
using catalogue::SetKinds;

const char *const kTableNames[] = {
    "旋转中心与工作点的x方向偏移", "旋转中心与工作点的y方向偏移", "旋转台轴一圈脉冲数",
    "旋转台与XY是否逆时针的关系", "工作点的z方向偏移", "x方向的旋转角度", "y方向的旋转角度",
    "z方向的旋转角度", "是否使用工件坐标",
};

// FRAME 11 and 18: a table plate under a cross slide offset by the work
// point. With no work-point offset the scale falls back to the X travel and
// the offsets to their constant parts.
ModelSpec RotaryTableSpec(bool frame18, const RobotState &state) {
  const float *p = state.fFrameParam;
  ModelSpec m;
  const float sum = std::fabs(p[0]) + std::fabs(p[1]);
  const bool centred = sum == 0.0f;
  m.scale = centred ? catalogue::ScaleRule(2.5, state.fAxisLength[0]) : catalogue::ScaleRule(0.8, sum);
  m.unitsAxis = frame18 ? 3 : 2;
  m.unitsPulses = p[2];
  const double k = 0.8 / sum;  // the scale again, in double
  const double x = centred ? 0 : -p[0] * k;
  const double y = centred ? 0 : state.bFlipY ? p[1] * k : -p[1] * k;  // -+P1 S
  m.triad[0] = frame18 ? 0.0f : static_cast<float>(x);
  m.triad[1] = frame18 ? 0.0f : static_cast<float>(y);
  m.triad[2] = 0.11f;
  double z = 1;
  if (frame18) z = centred ? 1.11 : (state.bFlipZ ? p[4] * k : -p[4] * k) + 1.11;
  m.parts[0] = {DRAW_BOX, {2.5, 1.7, 0.1}};                                        // table plate
  m.parts[1] = {DRAW_GUIDE_LINE, {1, 0, 3}};                                        // table axis
  m.parts[2] = {DRAW_ROUND_BAR, {1, 0.2, 0.1}, {x + 0.5, y, z}};                    // cross slide
  m.parts[3] = {DRAW_ROUND_BAR, {1, 0.2, 0.1}, {-0.5, 0.5, 0}, {0, 0, 90}};
  m.parts[4] = {DRAW_GUIDE_LINE, {1, frame18 ? -1.0 : 0.0, 3}, {0, -0.5, -1}};     // tool line
  const int32_t table = p[3] != 0.0f ? FlipY(state, 3) : -FlipY(state, 3);
  m.axes[0] = AxisSpec{3, 5, 1, 1};
  m.axes[1] = AxisSpec{3, 5, 1, FlipY(state, 2)};
  if (frame18) {
    m.axes[2] = AxisSpec{3, 5, 1, FlipZ(state, 3)};
    m.axes[3] = AxisSpec{1, 2, 2, table};
    SetKinds(m, {1, 1, 1, 2, 0, 0}, {1, 2, 3, 0, 0, 0});
    m.name = "FRAME18-偏移旋转台-4轴";
    m.paramCount = 9;
  } else {
    m.axes[2] = AxisSpec{1, 2, 2, table};
    SetKinds(m, {1, 1, 2, 0, 0, 0}, {1, 2, 0, 0, 0, 0});
    m.name = "FRAME11-旋转台-3轴";
    m.paramCount = 4;
  }
  m.paramNames = kTableNames;
  m.nameCount = m.paramCount;
  return m;
}

const char *const kDoubleTableNames[] = {
    "旋转中心1与工作点的y方向偏移", "旋转中心1与工作点的z方向偏移", "旋转台1一圈脉冲数",
    "旋转台1与YZ是否逆时针的关系", "旋转中心2与工作点的x方向偏移", "旋转中心2与工作点的y方向偏移",
    "旋转台2一圈脉冲数", "旋转台2与XY是否逆时针的关系", "旋转1中心的x坐标", "旋转2中心的z坐标",
    "x方向的旋转角度", "y方向的旋转角度", "z方向的旋转角度", "是否使用工件坐标",
};

// FRAME 17 and 19: a tilting table carrying a turning table under an XYZ
// gantry; 19 gives the two rotation centres separately.
ModelSpec DoubleTableSpec(bool frame19, const RobotState &state) {
  const float *p = state.fFrameParam;
  ModelSpec m;
  m.scale = catalogue::ScaleRule(0.8, state.fAxisLength[0]);
  m.unitsAxis = 3;
  m.unitsPulses = p[2];
  const double s = m.scale, sy = state.bFlipY ? -1 : 1, sz = state.bFlipZ ? -1 : 1;
  m.parts[0] = {DRAW_BOX, {0.15, 0.5, 0.15}, {0.7, 0, 0}};       // foot
  m.parts[1] = {DRAW_BOX, {0.15, 0.15, 1.2}, {0, 0, 0.15}};      // upright
  m.parts[2] = {DRAW_BOX, {0.15, 0.5, 0.15}, {-1.4, 0, -0.15}};  // foot
  m.parts[3] = {DRAW_BOX, {0.15, 0.15, 1.2}, {0, 0, 0.15}};      // upright
  m.parts[4] = {DRAW_BOX, {2, 0.15, 0.15}, {0.7, 0, 1.2}};       // beam along X
  m.parts[5] = {DRAW_BOX, {0.15, 1.2, 0.15}, {p[4] * s, 0, 0.15}};  // beam along Y
  m.parts[6] = {DRAW_BOX, {0.15, 0.15, 1.2}, {0, 0.675, -0.525}};   // column
  m.parts[7] = {DRAW_GUIDE_LINE, {1.5, 0, 3}, {0, 0, -0.825}};      // tool line
  const double tiltX = frame19 ? -p[4] * s + p[8] * s : -p[4] * s;
  m.parts[8] = {DRAW_GUIDE_LINE, {-0.5, 0.5, 1}, {tiltX, sy * (p[0] * s), sz * (p[1] * s) + 0.3}};  // tilting axis
  const double turnX = frame19 ? -p[4] * s + (p[4] - p[8]) * s : 0;
  const double turnZ = frame19 ? sz * ((p[9] - p[1]) * s) : 0;
  m.parts[9] = {DRAW_GUIDE_LINE, {0.7, -0.3, 3}, {turnX, sy * ((p[5] - p[0]) * s), turnZ}};  // table axis
  m.parts[10] = {DRAW_BOX, {0.8, 0.5, 0.1}, {0, 0, -0.05}};                                   // table plate
  const bool same = state.bFlipY == state.bFlipZ;
  const int32_t tilt = (p[3] != 0.0f) == same ? 1 : -1;
  const int32_t turn = p[7] != 0.0f ? -FlipY(state, 3) : FlipY(state, 3);
  m.axes[0] = AxisSpec{6, 8, 1, -1};
  m.axes[1] = AxisSpec{6, 8, 1, FlipY(state, 2)};
  m.axes[2] = AxisSpec{7, 8, 1, FlipZ(state, 3)};
  m.axes[3] = AxisSpec{9, 11, 2, tilt};
  m.axes[4] = AxisSpec{10, 11, 2, turn};
  SetKinds(m, {1, 1, 1, 2, 2, 0}, {1, 2, 3, 0, 0, 0});
  m.name = frame19 ? "FRAME19-偏移双旋转台-5轴" : "FRAME17-双旋转台-5轴";
  m.paramCount = frame19 ? 14 : 8;
  m.paramNames = kDoubleTableNames;
  m.nameCount = m.paramCount;
  return m;
}

const char *const kSlideNames[] = {"J1正向时x方向", "J1正向时y方向", "J2正向时x方向", "J2正向时y方向"};

// FRAME 15: a slide frame with a bridge and a carriage, which the placement
// moves by the world positions, and two motor pointers.
ModelSpec SlideSpec(const RobotState &state) {
  ModelSpec m;
  m.scale = catalogue::ScaleRule(1.5, state.fAxisLength[1]);
  m.unitsAxis = -1;
  m.unitsPulses = state.fFrameParam[2];
  m.triad[2] = 0.775f;
  m.parts[0] = {DRAW_BOX, {1.9, 0.16, 0.16}, {0, -0.75, 0.7}};
  m.parts[1] = {DRAW_BOX, {0.15, 1.5, 0.15}, {0.75, 0.75, 0}};
  m.parts[2] = {DRAW_BOX, {1.9, 0.16, 0.16}, {-0.75, 0.75, 0}};
  m.parts[3] = {DRAW_BOX, {0.15, 1.5, 0.15}, {-0.75, -0.75, 0}};
  m.parts[4] = {DRAW_BOX, {1.5, 0.3, 0.13}, {0.75, 0, 0}};       // bridge
  m.parts[5] = {DRAW_BOX, {0.3, 0.4, 0.4}, {0, 0, -0.2}};        // carriage
  m.parts[6] = {DRAW_CYLINDER, {0.08, 0.2, 3}, {-0.75, -0.75, 0.28}};  // motor pointers
  m.parts[7] = {DRAW_CYLINDER, {0.08, 0.2, 3}, {1.5, 0, 0}};
  m.axes[0] = AxisSpec{7, 7, 2, FlipY(state, 3)};
  m.axes[1] = AxisSpec{8, 8, 2, FlipY(state, 3)};
  m.axes[2] = AxisSpec{5, 6, 1, FlipY(state, 2)};
  m.axes[3] = AxisSpec{6, 6, 1, 1};
  SetKinds(m, {2, 2, 0, 0, 0, 0}, {1, 2, 0, 0, 0, 0});
  m.name = "FRAME15-XY滑台-2轴";
  m.paramCount = 4;
  m.paramNames = kSlideNames;
  m.nameCount = 4;
  return m;
}

}  // namespace

CATALOGUE_DEFINITION(DefineFrame11_3Axis, RotaryTableSpec(false, p))
CATALOGUE_DEFINITION(DefineFrame18_4Axis, RotaryTableSpec(true, p))
CATALOGUE_DEFINITION(DefineFrame17_5Axis, DoubleTableSpec(false, p))
CATALOGUE_DEFINITION(DefineFrame19_5Axis, DoubleTableSpec(true, p))
CATALOGUE_DEFINITION(DefineFrame15_2Axis, SlideSpec(p))
