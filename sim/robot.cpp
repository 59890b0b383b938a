#include "robot.h"

#include <algorithm>
#include <cmath>

namespace qmcsim {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Position of an axis in the units the viewer turns into degrees: for the
// SCARA the joint angle in degrees is dpos * units * 360 / pulses per turn.
double JointDegrees(const MachineConfig &cfg, int axis, float pulses_per_turn, double t) {
  if (pulses_per_turn == 0) return 0;
  auto it = cfg.motion.find(axis);
  double units = it == cfg.motion.end() ? 1.0 : it->second.units;
  return AxisPosition(cfg, axis, t) * units * 360.0 / pulses_per_turn;
}

bool IsDelta(int frame) { return frame == 2 || frame == 12 || frame == 14; }

std::string AxisListText(const std::vector<int> &axes) {
  std::string s;
  for (size_t i = 0; i < axes.size(); ++i) {
    if (i) s += ',';
    s += std::to_string(axes[i]);
  }
  return s;
}

}  // namespace

RobotConfig ScaraPreset() {
  RobotConfig r;
  r.frame = 1;
  r.joints = {0, 1, 2, 3};
  r.virtuals = {4, 5, 6, 7};  // kinds X, Y, RZ, Z for a 4-axis SCARA
  r.table = 100;
  // Arm lengths (mm), pulses per turn of the three rotary joints, the end
  // offset and the lift per turn of the end axis.
  const float p[] = {250, 200, 3600, 3600, 3600, 50, 20};
  for (size_t i = 0; i < sizeof p / sizeof p[0]; ++i) r.params[i] = p[i];
  return r;
}

namespace {

// One moving axis of a preset. Rotary joints read in degrees: ten pulses per
// degree against 3600 pulses per turn in the FRAME parameters, so the
// viewer's angle scale is 1. Linear axes run at 100 pulses per mm.
struct PresetAxis {
  bool rotary;
  double offset, amplitude, period, phase;
};

struct Preset {
  const char *name;
  int frame;
  std::vector<float> params;
  std::vector<PresetAxis> joints;
  int virtuals;  // count; they move as plain axes unless VirtualPosition derives them
  // Motions of the virtual axes, when the preset gives them (rotary ones
  // carry the angle scale's UNITS); empty: the default motion or none.
  std::vector<PresetAxis> moving = {};
};

constexpr PresetAxis Rot(double offset, double amplitude, double period, double phase = 0) {
  return {true, offset, amplitude, period, phase};
}
constexpr PresetAxis Lin(double offset, double amplitude, double period, double phase = 0) {
  return {false, offset, amplitude, period, phase};
}

const std::vector<Preset> &Presets() {
  // Gear factor, pulses, end offset and lift per turn follow the arms.
  const std::vector<float> geared = {250, 200, 0.5f, 3600, 3600, 3600, 50, 20};
  const std::vector<PresetAxis> arm = {Rot(0, 60, 8), Rot(20, 50, 6, 1.0), Rot(0, 90, 10, 0.5), Lin(0, 25, 5)};
  const std::vector<PresetAxis> gantry5 = {Lin(0, 30, 8), Lin(0, 20, 6, 1), Lin(0, 20, 5, 2), Rot(0, 60, 10),
                                           Rot(0, 30, 7, 0.5)};
  const std::vector<PresetAxis> tables = {Lin(0, 30, 8), Lin(0, 20, 6, 1), Lin(0, 20, 5, 2), Rot(0, 20, 9),
                                          Rot(0, 60, 10, 0.5)};
  // Column 150 high, shoulder offset 100, upper arm 500, forearm offsets
  // 100 and 300, end offset (50, 0), tip 100; no gearing between axes.
  const std::vector<float> sixAxis = {150, 100, 500, 100, 300, 0, 3600, 3600, 3600, 3600,
                                      3600, 3600, 3600, 50, 0, 100, 0, 0, 0, 0};
  std::vector<float> sixAxisOffset = sixAxis;
  sixAxisOffset[19] = 50;  // the fourth joint's axis offset
  // Collaborative arm: heights 150, 600 (the arm), 300, offsets 150, 100, 80.
  const std::vector<float> cobot = {150, 600, 300, 150, 100, 80, 3600, 3600, 3600, 3600, 3600, 3600, 3600};
  const std::vector<PresetAxis> wrist6 = {Rot(0, 45, 8),       Rot(30, 15, 6, 1), Rot(30, 15, 5),
                                          Rot(0, 60, 7, 0.5), Rot(0, 40, 9, 1),  Rot(0, 90, 10)};
  const std::vector<PresetAxis> wrist5 = {Rot(0, 45, 8), Rot(30, 15, 6, 1), Rot(30, 15, 5), Rot(0, 40, 9, 1),
                                          Rot(0, 90, 10)};
  const std::vector<PresetAxis> palletiser = {Rot(0, 60, 8), Rot(10, 20, 6, 1), Rot(-10, 20, 5, 2), Rot(0, 90, 10)};
  const std::vector<float> delta = {200, 50, 300, 600, 3600, 3600, 3600, 10, -5, 20, 3600};
  const std::vector<PresetAxis> deltaMotors = {Rot(10, 25, 8), Rot(10, 25, 6, 1), Rot(10, 25, 7, 2), Rot(0, 90, 10)};
  const std::vector<float> hexapod = {120, 0.3f, 200, 0.2f, 300, 220, 400, 3600, 0, 0, 40, 0, 0, 0};
  const std::vector<PresetAxis> legs = {Lin(0, 5, 8), Lin(0, 5, 8, 1), Lin(0, 5, 8, 2),
                                        Lin(0, 5, 8, 3), Lin(0, 5, 8, 4), Lin(0, 5, 8, 5)};
  const std::vector<PresetAxis> pose = {Lin(0, 20, 8),   Lin(0, 20, 6, 1), Lin(0, 25, 7, 2),
                                        Rot(0, 5, 9, 0.5), Rot(0, 5, 5, 1.5), Rot(0, 10, 10)};
  auto first = [](const std::vector<PresetAxis> &axes, size_t n) {
    return std::vector<PresetAxis>(axes.begin(), axes.begin() + static_cast<long>(n));
  };
  static const std::vector<Preset> presets = {
      {"frame1-2", 1, {250, 200, 3600, 3600}, first(arm, 2), 2},
      {"frame1-3", 1, {250, 200, 3600, 3600, 3600, 50}, first(arm, 3), 3},
      {"frame1-4", 1, {250, 200, 3600, 3600, 3600, 50, 20}, arm, 4},
      {"frame106-2", 106, geared, first(arm, 2), 2},
      {"frame106-3", 106, geared, first(arm, 3), 3},
      {"frame106-4", 106, geared, arm, 4},
      {"frame107-2", 107, geared, first(arm, 2), 2},
      {"frame107-3", 107, geared, first(arm, 3), 3},
      {"frame107-4", 107, geared, arm, 4},
      // Swing radius 80, zero-point offset (30, 20), lift per V turn 10.
      {"frame105-5", 105, {250, 200, 3600, 3600, 3600, 80, 3600, 30, 20, 10},
       {Rot(0, 60, 8), Rot(20, 50, 6, 1), Lin(0, 25, 5), Rot(0, 90, 10), Rot(0, 40, 7)}, 5},
      {"frame108-5", 108, {250, 200, 3600, 3600, 3600, 120, 3600, 0, 0},
       {Rot(0, 60, 8), Rot(20, 50, 6, 1), Lin(0, 40, 5), Rot(0, 90, 10), Rot(0, 40, 7)}, 5},
      {"frame11-3", 11, {50, 50, 3600, 1}, {Lin(0, 40, 8), Lin(0, 40, 6, 1), Rot(0, 25, 10)}, 2},
      {"frame17-5", 17, {20, 30, 3600, 1, 10, 20, 3600, 1}, tables, 3},
      {"frame18-4", 18, {50, 50, 3600, 1, 20, 0, 0, 0, 0},
       {Lin(0, 40, 8), Lin(0, 40, 6, 1), Lin(20, 10, 5, 2), Rot(0, 25, 10)}, 3},
      {"frame19-5", 19, {20, 30, 3600, 1, 10, 20, 3600, 1, 5, 35, 0, 0, 0, 0}, tables, 3},
      {"frame103-4", 103, {50, 100, 3600, 400, 350, 120, 3600, 3600, 3600},
       {Rot(0, 60, 8), Rot(20, 20, 6, 1), Rot(-30, 20, 5), Rot(0, 30, 7)}, 4},
      {"frame15-2", 15, {1, 0, 0, 1}, {Rot(0, 180, 8), Rot(0, 180, 6, 1)}, 2},
      // Upper spacing 100, lower 50, upper rods 200, lower rods 400.
      {"frame102-2", 102, {100, 50, 200, 400, 3600, 3600, 0, 0}, {Rot(30, 20, 8), Rot(30, 20, 6, 1)}, 2},
      // Frame circle 300, platform 80, rods 400, tool offset (30, 0, 50).
      {"frame13-3", 13, {300, 80, 400, 30, 0, 50}, {Lin(0, 80, 8), Lin(0, 80, 6, 1), Lin(0, 80, 7, 2)}, 3},
      {"frame13-4", 13, {300, 80, 400, 30, 0, 50, 3600},
       {Lin(0, 80, 8), Lin(0, 80, 6, 1), Lin(0, 80, 7, 2), Rot(0, 90, 10)}, 4},
      {"frame110-3", 110, {30, 20, 3600}, {Lin(0, 40, 8), Lin(0, 40, 6, 1), Rot(0, 90, 10)}, 3},
      {"frame112-4", 112, {50, 3600, 3600, 0, 0}, {Lin(0, 30, 8), Lin(0, 20, 6, 1), Lin(0, 20, 5, 2), Rot(0, 40, 7)},
       4},
      {"frame116-5", 116, {50, 3600, 3600}, gantry5, 5},
      {"frame118-5", 118, {50, 3600, 3600, 20, 10, 1}, gantry5, 5},
      // Links 200, 300, 300, 200, joints 150 apart: d stays below 600.
      {"frame117-2", 117, {200, 300, 300, 200, 150, 0, 3600}, {Rot(120, 20, 8), Rot(60, 20, 6, 1)}, 2},
      // Zero length 400, 100 pulses per length unit; the beam slides out
      // 20 to 180.
      {"frame5-2", 5, {400, 3600, 100}, {Rot(0, 90, 8), Lin(100, 80, 6, 1)}, 2},
      {"frame5-3", 5, {400, 3600, 100, 3600}, {Rot(0, 90, 8), Lin(100, 80, 6, 1), Rot(0, 90, 7, 0.5)}, 3},
      // Base offset (50, 200), arms 400, 350, 100, elbow offset 50.
      {"frame25-5", 25, {50, 200, 3600, 400, 350, 100, 3600, 3600, 3600, 3600, 0, 0, 50}, wrist5, 5},
      {"frame6-6", 6, sixAxis, wrist6, 6},
      {"frame26-6", 26, sixAxis, wrist6, 6},
      {"frame36-6", 36, sixAxisOffset, wrist6, 6},
      {"frame46-6", 46, sixAxis, wrist6, 6},
      {"frame78-6", 78, {150, 100, 50, 500, 300, 100, 100, 3600, 3600, 3600, 3600, 3600, 3600, 3600, 50, 0, 100},
       wrist6, 6},
      // Wrist offset (50, 30) between J4 and J6.
      {"frame86-6", 86, {150, 100, 50, 500, 300, 100, 100, 50, 30, 3600, 3600, 3600, 3600, 3600, 3600, 3600, 50, 0, 100},
       wrist6, 6},
      {"frame76-6", 76, cobot, wrist6, 6},
      {"frame77-6", 77, cobot, wrist6, 6},
      // Stage spacing 35 + 35 (the plate moves 0.01 per unit), 36000 pulses
      // per turn against 100 per unit: the angle scale is 1; all three
      // directions positive.
      {"frame33-3", 33, {35, 35, 35, 36000, 1, 1, 1}, {Lin(0, 20, 8), Lin(0, 20, 6, 1), Lin(0, 20, 7, 2)}, 4},
      // The swing SCARA shares the arm of 105; its V turn lifts nothing and
      // it has no swing virtual axis.
      {"frame101-5", 101, {250, 200, 3600, 3600, 3600, 80, 3600, 30, 20, 10},
       {Rot(0, 60, 8), Rot(20, 50, 6, 1), Lin(0, 25, 5), Rot(0, 90, 10), Rot(0, 40, 7)}, 4},
      // Base offsets (200, 500), big arm 1000, forearm 800.
      {"frame3-3", 3, {200, 500, 3600, 1000, 800, 3600, 3600, 0, 0}, first(palletiser, 3), 3},
      {"frame3-4", 3, {200, 500, 3600, 1000, 800, 3600, 3600, 0, 0, 3600}, palletiser, 4},
      // Motors 200 from the centre, arms 300, rods 600 to joints 50 from
      // the effector's centre; tool offset (10, -5, 20).
      {"frame2-3", 2, delta, first(deltaMotors, 3), 3},
      {"frame12-4", 12, delta, deltaMotors, 3},
      {"frame14-4", 14, delta, deltaMotors, 4},
      {"frame100-5", 100, {80, 3600, 3600, 10, 5}, gantry5, 3},
      {"frame104-4", 104, {80, 3600, 3600, 10, 5}, first(gantry5, 4), 4},
      {"frame104-5", 104, {80, 3600, 3600, 10, 5}, gantry5, 5},
      // Platforms 120 and 200 with short sides 0.3 and 0.2 rad, legs 220 to
      // 400 (300 at rest); the tool 40 above the platform. The pose moves
      // around the rest height; the six leg drives are not drawn.
      {"frame66-6", 66, hexapod, legs, 6, pose},
      {"frame67-6", 67, hexapod, legs, 6, pose},
      {"frame87-5", 87, cobot, wrist5, 5},
      {"frame88-5", 88, cobot, wrist5, 5},
  };
  return presets;
}

// The next axis number no robot or motion uses yet. A motion beyond the
// axis count belongs to no axis (the settings refuse it): it moves nothing.
int NextFreeAxis(const MachineConfig &cfg) {
  int next = 0;
  for (const RobotConfig &r : cfg.robots) {
    for (int a : r.joints) next = std::max(next, a + 1);
    for (int a : r.virtuals) next = std::max(next, a + 1);
  }
  for (const auto &entry : cfg.motion)
    if (entry.first < cfg.axes) next = std::max(next, entry.first + 1);
  return next;
}

}  // namespace

std::vector<int> KindAxisCounts(int frame) {
  std::vector<int> counts;
  for (const Preset &p : Presets())
    if (p.frame == frame) counts.push_back(static_cast<int>(p.joints.size()));
  return counts;
}

int NextFreeTable(const MachineConfig &cfg) {
  for (int table = 100;; table += kFrameParams) {
    bool free = true;
    for (const RobotConfig &r : cfg.robots)
      free = free && (r.table + kFrameParams <= table || table + kFrameParams <= r.table);
    if (free) return table;
  }
}

std::vector<std::string> PresetNames() {
  std::vector<std::string> names = {"scara4"};
  for (const Preset &p : Presets()) names.push_back(p.name);
  return names;
}

bool AddPreset(MachineConfig &cfg, const std::string &name) {
  const std::string wanted = name == "scara4" ? "frame1-4" : name;
  for (const Preset &p : Presets()) {
    if (wanted != p.name) continue;
    // Robots added one after the other take the next free axes and the next
    // 32 TABLE entries, so several presets share one controller.
    RobotConfig r;
    r.frame = p.frame;
    r.table = NextFreeTable(cfg);
    for (size_t k = 0; k < p.params.size() && k < r.params.size(); ++k) r.params[k] = p.params[k];
    int axis = NextFreeAxis(cfg);
    for (const PresetAxis &j : p.joints) {
      r.joints.push_back(axis);
      cfg.motion[axis++] = {j.rotary ? 10.0 : 100.0, j.offset, j.amplitude, j.period, j.phase};
    }
    // Virtual axes that VirtualPosition derives from the joints only need
    // their UNITS; the others follow a motion of their own.
    const bool derived = p.frame == 1 || p.frame == 102 || p.frame == 13 || IsDelta(p.frame);
    for (int v = 0; v < p.virtuals; ++v) {
      r.virtuals.push_back(axis);
      if (static_cast<size_t>(v) < p.moving.size()) {
        const PresetAxis &m = p.moving[static_cast<size_t>(v)];
        cfg.motion[axis++] = {m.rotary ? 10.0 : 100.0, m.offset, m.amplitude, m.period, m.phase};
      } else {
        cfg.motion.try_emplace(axis++, derived ? AxisMotion{} : AxisMotion{100, 0, 30, 5.0 + v, 0.7 * v});
      }
    }
    cfg.axes = std::max(cfg.axes, axis);
    cfg.robots.push_back(r);
    return true;
  }
  return false;
}

double AxisPosition(const MachineConfig &cfg, int axis, double t) {
  auto it = cfg.motion.find(axis);
  if (it == cfg.motion.end()) return 0;
  const AxisMotion &m = it->second;
  if (!cfg.moving || m.period <= 0) return m.offset;
  return m.offset + m.amplitude * std::sin(2 * kPi * t / m.period + m.phase);
}

namespace {

struct Vec3 {
  double x, y, z;
};
Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 operator*(double k, Vec3 a) { return {k * a.x, k * a.y, k * a.z}; }
double Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 Cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

// The point at distance r from the three centres, on the lower side; false
// when the rods cannot reach.
bool LowerMeetingPoint(Vec3 c0, Vec3 c1, Vec3 c2, double r, Vec3 *out) {
  const Vec3 a = c1 - c0, b = c2 - c0, n = Cross(a, b);
  const double nn = Dot(n, n);
  if (nn == 0) return false;
  const Vec3 centre = c0 + (1.0 / (2 * nn)) * Cross(Dot(a, a) * b - Dot(b, b) * a, n);
  const double h2 = r * r - Dot(centre - c0, centre - c0);
  if (!(h2 >= 0)) return false;
  const Vec3 down = (n.z > 0 ? -1.0 : 1.0) * (1.0 / std::sqrt(nn)) * n;
  *out = centre + std::sqrt(h2) * down;
  return true;
}

// Two-axis delta (FRAME 102) in the XZ plane: the upper rods hang from the
// plate ends at P2 + P3 and turn down by their joints; the lower rods (P3)
// meet the platform ends P1 to either side of its centre. X, then Z from
// the plate's zero.
double Delta2Virtual(const MachineConfig &cfg, const RobotConfig &robot, size_t index, double t) {
  const auto &p = robot.params;
  const double top = static_cast<double>(p[2]) + p[3];
  const double t0 = JointDegrees(cfg, robot.joints[0], p[4], t) * kPi / 180;
  const double t1 = JointDegrees(cfg, robot.joints[1], p[5], t) * kPi / 180;
  const double ax = -p[0] - p[2] * std::cos(t0) + p[1], az = top - p[2] * std::sin(t0);
  const double bx = p[0] + p[2] * std::cos(t1) - p[1], bz = top - p[2] * std::sin(t1);
  const double dx = bx - ax, dz = bz - az, d = std::sqrt(dx * dx + dz * dz);
  const double h2 = static_cast<double>(p[3]) * p[3] - d * d / 4;
  if (d == 0 || h2 < 0) return 0;
  const double h = std::sqrt(h2);
  // The perpendicular that points down.
  double nx = -dz / d, nz = dx / d;
  if (nz > 0) nx = -nx, nz = -nz;
  const double cx = (ax + bx) / 2 + h * nx, cz = (az + bz) / 2 + h * nz;
  return index == 0 ? cx : cz - top;
}

// Virtual axis `index` of a parallel arm whose platform centre is q: the
// tool point X, Y, Z (the offset turned by the fourth joint when the arm
// has one, its Z below the centre), then that joint's angle.
double ToolPointAxis(const MachineConfig &cfg, const RobotConfig &robot, Vec3 q, Vec3 offset, float pulses,
                     size_t index, double t) {
  double x = offset.x, y = offset.y, turn = 0;
  if (robot.joints.size() >= 4) {
    turn = JointDegrees(cfg, robot.joints[3], pulses, t);
    const double g = turn * kPi / 180 + std::atan2(offset.y, offset.x);
    x = std::hypot(offset.x, offset.y) * std::cos(g);
    y = std::hypot(offset.x, offset.y) * std::sin(g);
  }
  switch (index) {
    case 0: return q.x + x;
    case 1: return q.y + y;
    case 2: return q.z + offset.z;
    default: return turn;
  }
}

// Vertical spider (FRAME 13): three actuators at 120 degrees on the circle
// P0 carry rods of length P2 to the platform of radius P1. Virtual axes:
// the tool point X, Y, Z (the tool offset P3, P4 turned by the fourth
// joint, P5 below), then that joint's angle.
double SpiderVirtual(const MachineConfig &cfg, const RobotConfig &robot, size_t index, double t) {
  const auto &p = robot.params;
  const double c = std::cos(kPi / 6), s = std::sin(kPi / 6), k = static_cast<double>(p[0]) - p[1];
  const Vec3 c0 = {-k * c, k * s, AxisPosition(cfg, robot.joints[0], t)};
  const Vec3 c1 = {k * c, k * s, AxisPosition(cfg, robot.joints[1], t)};
  const Vec3 c2 = {0, -k, AxisPosition(cfg, robot.joints[2], t)};
  Vec3 q{0, 0, 0};
  if (!LowerMeetingPoint(c0, c1, c2, p[2], &q)) return 0;
  return ToolPointAxis(cfg, robot, q, {p[3], p[4], p[5]}, p[6], index, t);
}

// Deltas (FRAME 2, 12, 14): motors at 150, 30 and 270 degrees on the
// circle P0 swing arms of P2; rods of P3 reach the effector's joints on the
// circle P1 around its centre. Virtual axes: the tool point X, Y, Z from the
// base plane (the offset P7, P8 turned by the fourth joint on 4-axis
// deltas, P9 below), then that joint's angle. Every motor angle takes the
// first motor's pulses per turn, as the one angle scale does in the viewer.
double DeltaVirtual(const MachineConfig &cfg, const RobotConfig &robot, size_t index, double t) {
  const auto &p = robot.params;
  const double bearings[3] = {150, 30, 270};
  Vec3 c[3];
  for (int k = 0; k < 3; ++k) {
    const double theta = JointDegrees(cfg, robot.joints[static_cast<size_t>(k)], p[4], t) * kPi / 180;
    const double reach = static_cast<double>(p[0]) - p[1] + p[2] * std::cos(theta);
    const double b = bearings[k] * kPi / 180;
    c[k] = {reach * std::cos(b), reach * std::sin(b), -p[2] * std::sin(theta)};
  }
  Vec3 q{0, 0, 0};
  if (!LowerMeetingPoint(c[0], c[1], c[2], p[3], &q)) return 0;
  return ToolPointAxis(cfg, robot, q, {p[7], p[8], p[9]}, p[4], index, t);
}

// Hexapods (FRAME 66, 67): the tool point's height moves around the rest
// height, where every leg has its initial length P4 between the base joints
// (a tenth of a drawn leg above the base) and the platform joints.
double HexapodRestHeight(const RobotConfig &robot) {
  const auto &p = robot.params;
  const double a = p[1] / 2.0, b = p[3] / 2.0;
  const double dx = p[2] * std::cos(kPi / 3 - b) - p[0] * std::cos(a);
  const double dy = p[2] * std::sin(kPi / 3 - b) - p[0] * std::sin(a);
  const double h2 = static_cast<double>(p[4]) * p[4] - dx * dx - dy * dy;
  return (h2 > 0 ? std::sqrt(h2) : 0) + p[4] / 15.0 + p[10];
}

}  // namespace

double VirtualPosition(const MachineConfig &cfg, const RobotConfig &robot, size_t index, double t) {
  int axis = robot.virtuals.at(index);
  if (robot.frame == 102 && robot.joints.size() == 2 && index < 2) return Delta2Virtual(cfg, robot, index, t);
  if (robot.frame == 13 && robot.joints.size() >= 3 && index < robot.joints.size())
    return SpiderVirtual(cfg, robot, index, t);
  if (IsDelta(robot.frame) && robot.joints.size() >= 3) return DeltaVirtual(cfg, robot, index, t);
  if ((robot.frame == 66 || robot.frame == 67) && index == 2)
    return HexapodRestHeight(robot) + AxisPosition(cfg, axis, t);
  if (robot.frame != 1 || robot.joints.size() < 2) return AxisPosition(cfg, axis, t);
  const auto &p = robot.params;
  double a1 = JointDegrees(cfg, robot.joints[0], p[2], t);
  double a2 = JointDegrees(cfg, robot.joints[1], p[3], t);
  double r1 = a1 * kPi / 180, r12 = (a1 + a2) * kPi / 180;
  // Virtual axis kinds of the SCARA by its axis count: X, Y, then RZ and Z.
  switch (index) {
    case 0: return p[0] * std::cos(r1) + p[1] * std::cos(r12);
    case 1: return p[0] * std::sin(r1) + p[1] * std::sin(r12);
    case 2:
      if (robot.joints.size() >= 3) return a1 + a2 + JointDegrees(cfg, robot.joints[2], p[4], t);
      return AxisPosition(cfg, axis, t);
    case 3:
      if (robot.joints.size() >= 4) return AxisPosition(cfg, robot.joints[3], t);
      return AxisPosition(cfg, axis, t);
    default: return AxisPosition(cfg, axis, t);
  }
}

std::string FrameReport(const MachineConfig &cfg) {
  std::string out;
  for (const RobotConfig &r : cfg.robots) {
    const std::vector<int> &base = r.reframe ? r.virtuals : r.joints;
    const std::vector<int> &rest = r.reframe ? r.joints : r.virtuals;
    out += "BASE(" + AxisListText(base) + ")\n";
    out += std::string(r.reframe ? "CONNREFRAME(" : "CONNFRAME(") + std::to_string(r.frame) + "," +
           std::to_string(r.table);
    if (!rest.empty()) out += "," + AxisListText(rest);
    out += ")\n";
  }
  return out;
}

}  // namespace qmcsim
