// The robots a simulated controller reports, and how its axes move.
//
// A robot is a kinematic connection on the controller: a FRAME number, the
// list of joint axes and of virtual (world) axes, the TABLE index where its
// 32 FRAME parameters live, and whether it was made with CONNFRAME (joints
// are the BASE list, virtual axes follow the table index) or CONNREFRAME
// (virtual axes are the BASE list, joints follow the table index).
//
// Robots and axes are described by "key=value" settings, the same in a
// config file (one per line, '#' starts a comment, "[robot]" starts the next
// robot) and on the command line (--robot "frame=1;joints=0,1,2,3;...").
#pragma once
#include <array>
#include <map>
#include <string>
#include <vector>

namespace qmcsim {

struct RobotConfig {
  int frame = 1;
  std::vector<int> joints;   // controller axis numbers of the joint axes
  std::vector<int> virtuals; // controller axis numbers of the virtual axes
  bool reframe = false;      // made with CONNREFRAME
  int table = 100;           // first TABLE index of the 32 FRAME parameters
  std::array<float, 32> params{};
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
// next 32 TABLE entries; false for an unknown name. "frame<F>-<axes>" names
// one robot kind per preset; "scara4" is "frame1-4".
bool AddPreset(MachineConfig &cfg, const std::string &name);
std::vector<std::string> PresetNames();

// Applies one "key=value" setting. Robot keys (frame, joints, virtuals,
// connect, table, params, param.N) go to the last robot, which is created
// when there is none. Machine keys: axes, moving, units.N, motion.N
// ("offset,amplitude,period[,phase]"). Returns an error text, empty when fine.
std::string ApplySetting(MachineConfig &cfg, const std::string &key, const std::string &value);
// "k=v;k=v;..." settings for one new robot, or a preset name.
std::string AddRobotSpec(MachineConfig &cfg, const std::string &spec);
// Reads a config file; returns an error text naming the line, empty when fine.
std::string LoadConfigFile(MachineConfig &cfg, const std::string &path);
std::string LoadConfigText(MachineConfig &cfg, const std::string &text);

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

namespace qmcsim {
// Checks axis numbers against the axis count and list sizes (at most six
// joints and six virtual axes per robot, what the viewer keeps).
std::string ValidateConfig(const MachineConfig &cfg);
}  // namespace qmcsim
