// The robots a simulated controller reports, and how its axes move.
//
// A robot is a kinematic connection on the controller: a FRAME number, the
// list of joint axes and of virtual (world) axes, the TABLE index where its
// 32 FRAME parameters live, and whether it was made with CONNFRAME (joints
// are the BASE list, virtual axes follow the table index) or CONNREFRAME
// (virtual axes are the BASE list, joints follow the table index).
//
// Robots and axes are described by "key=value" settings (settings.h).
#pragma once
#include <array>
#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace qmcsim {

constexpr int kFrameParams = 32;         // FRAME parameters of a robot, in TABLE from its index
constexpr size_t kTableEntries = 64000;  // TABLE elements of a controller unless configured

struct RobotConfig {
  int frame = 1;
  std::vector<int> joints;   // controller axis numbers of the joint axes
  std::vector<int> virtuals; // controller axis numbers of the virtual axes
  bool reframe = false;      // made with CONNREFRAME
  int table = 100;           // first TABLE index of the kFrameParams FRAME parameters
  std::array<float, kFrameParams> params{};
  int AxisCount() const { return static_cast<int>(joints.size()); }
};

// How one axis moves: position(t) = offset + amplitude * sin(2*pi*t/period + phase).
// A period of 0 holds the axis at its offset.
struct AxisMotion {
  double units = 1.0;  // UNITS: pulses per user unit
  double offset = 0;
  double amplitude = 0;
  double period = 0;   // seconds
  double phase = 0;    // radians
};

struct MachineConfig {
  int axes = 16;
  std::vector<RobotConfig> robots;
  std::map<int, AxisMotion> motion;  // axes not listed stand still at 0 with UNITS 1
  bool moving = true;                // false: every axis holds its offset
};

// The default robot of the demo: a 4-axis SCARA (FRAME 1) on axes 0-3 with
// virtual axes 4-7 (X, Y, RZ, Z), parameters at TABLE(100).
RobotConfig ScaraPreset();
// Adds a named preset with its axis motions on the next free axes and the
// next free TABLE block (NextFreeTable); false for an unknown name. "frame<F>-<axes>" names
// one robot kind per preset; "scara4" is "frame1-4".
bool AddPreset(MachineConfig &cfg, const std::string &name);
std::vector<std::string> PresetNames();
// The joint axis counts the robot kinds of a FRAME number have (one per
// preset); empty for a FRAME number no kind has.
std::vector<int> KindAxisCounts(int frame);
// The first block of kFrameParams TABLE entries from TABLE(100) on, in
// steps of kFrameParams, that no robot's parameters overlap.
int NextFreeTable(const MachineConfig &cfg);

// The demanded position of an axis at time t (seconds since start).
double AxisPosition(const MachineConfig &cfg, int axis, double t);
// The world coordinates of a robot's virtual axis at time t: a SCARA
// (FRAME 1), the deltas (2, 12, 14, 102) and the vertical spider (13)
// compute them from their joints, so that their rods keep their lengths; a
// hexapod's height moves around its rest height; other robots move them
// like plain axes.
double VirtualPosition(const MachineConfig &cfg, const RobotConfig &robot, size_t index, double t);
// The text the controller prints for "?*FRAME".
std::string FrameReport(const MachineConfig &cfg);

}  // namespace qmcsim

