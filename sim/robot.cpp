#include "robot.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace qmcsim {
namespace {

constexpr double kPi = 3.14159265358979323846;

std::string Trim(const std::string &s) {
  size_t a = s.find_first_not_of(" \t\r\n");
  if (a == std::string::npos) return "";
  size_t b = s.find_last_not_of(" \t\r\n");
  return s.substr(a, b - a + 1);
}

bool ParseNumber(const std::string &text, double &out) {
  std::string t = Trim(text);
  if (t.empty()) return false;
  char *end = nullptr;
  out = std::strtod(t.c_str(), &end);
  return end && *end == '\0' && std::isfinite(out);
}

bool ParseInt(const std::string &text, int &out) {
  double d;
  if (!ParseNumber(text, d) || d != std::floor(d) || std::fabs(d) > 1e9) return false;
  out = static_cast<int>(d);
  return true;
}

bool ParseList(const std::string &text, std::vector<double> &out) {
  out.clear();
  std::string t = Trim(text);
  if (t.empty()) return true;
  std::stringstream ss(t);
  std::string item;
  while (std::getline(ss, item, ',')) {
    double d;
    if (!ParseNumber(item, d)) return false;
    out.push_back(d);
  }
  return true;
}

bool ParseAxisList(const std::string &text, std::vector<int> &out) {
  std::vector<double> v;
  if (!ParseList(text, v)) return false;
  out.clear();
  for (double d : v) {
    if (d != std::floor(d) || d < 0 || d > 1e6) return false;
    out.push_back(static_cast<int>(d));
  }
  return true;
}

// "units.3" -> ("units", 3); no suffix gives -1.
std::pair<std::string, int> SplitKey(const std::string &key, bool &ok) {
  ok = true;
  size_t dot = key.find('.');
  if (dot == std::string::npos) return {key, -1};
  int n;
  if (!ParseInt(key.substr(dot + 1), n) || n < 0) ok = false;
  return {key.substr(0, dot), ok ? n : -1};
}

RobotConfig &CurrentRobot(MachineConfig &cfg) {
  if (cfg.robots.empty()) cfg.robots.emplace_back();
  return cfg.robots.back();
}

// Position of an axis in the units the viewer turns into degrees: for the
// SCARA the joint angle in degrees is dpos * units * 360 / pulses per turn.
double JointDegrees(const MachineConfig &cfg, int axis, float pulses_per_turn, double t) {
  if (pulses_per_turn == 0) return 0;
  auto it = cfg.motion.find(axis);
  double units = it == cfg.motion.end() ? 1.0 : it->second.units;
  return AxisPosition(cfg, axis, t) * units * 360.0 / pulses_per_turn;
}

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

bool AddPreset(MachineConfig &cfg, const std::string &name) {
  if (name != "scara4") return false;
  RobotConfig r = ScaraPreset();
  // Ten pulses per degree on the rotary joints, so that the joint DPOS
  // reads in degrees; the lift runs at 100 pulses per mm.
  cfg.motion[r.joints[0]] = {10, 0, 60, 8, 0};
  cfg.motion[r.joints[1]] = {10, 20, 50, 6, 1.0};
  cfg.motion[r.joints[2]] = {10, 0, 90, 10, 0.5};
  cfg.motion[r.joints[3]] = {100, 0, 25, 5, 0};
  for (int v : r.virtuals) cfg.motion.try_emplace(v, AxisMotion{});
  cfg.robots.push_back(r);
  return true;
}

std::string ApplySetting(MachineConfig &cfg, const std::string &raw_key, const std::string &value) {
  bool ok;
  auto [key, n] = SplitKey(Trim(raw_key), ok);
  if (!ok) return "bad index in key '" + raw_key + "'";
  int i;
  double d;
  std::vector<double> list;
  if (key == "preset" && n < 0) {
    return AddPreset(cfg, Trim(value)) ? "" : "unknown robot preset '" + Trim(value) + "'";
  }
  if (key == "axes" && n < 0) {
    if (!ParseInt(value, i) || i < 1 || i > 256) return "axes must be 1 to 256";
    cfg.axes = i;
    return "";
  }
  if (key == "moving" && n < 0) {
    if (!ParseInt(value, i) || (i != 0 && i != 1)) return "moving must be 0 or 1";
    cfg.moving = i == 1;
    return "";
  }
  if (key == "units" && n >= 0) {
    if (!ParseNumber(value, d) || d == 0) return "units must be a non-zero number";
    cfg.motion[n].units = d;
    return "";
  }
  if (key == "motion" && n >= 0) {
    if (!ParseList(value, list) || list.size() < 3 || list.size() > 4 || list[2] < 0)
      return "motion is offset,amplitude,period[,phase] with period >= 0";
    AxisMotion &m = cfg.motion[n];
    m.offset = list[0];
    m.amplitude = list[1];
    m.period = list[2];
    m.phase = list.size() > 3 ? list[3] : 0;
    return "";
  }
  if (n >= 0 && key != "param") return "unknown key '" + raw_key + "'";
  RobotConfig &r = CurrentRobot(cfg);
  if (key == "frame") {
    if (!ParseInt(value, i) || i < 0) return "frame must be a number";
    r.frame = i;
  } else if (key == "joints") {
    if (!ParseAxisList(value, r.joints)) return "joints is a list of axis numbers";
  } else if (key == "virtuals") {
    if (!ParseAxisList(value, r.virtuals)) return "virtuals is a list of axis numbers";
  } else if (key == "connect") {
    std::string v = Trim(value);
    if (v == "frame") r.reframe = false;
    else if (v == "reframe") r.reframe = true;
    else return "connect is 'frame' or 'reframe'";
  } else if (key == "table") {
    if (!ParseInt(value, i) || i < 0) return "table must be a TABLE index";
    r.table = i;
  } else if (key == "params") {
    if (!ParseList(value, list) || list.size() > 32) return "params is a list of at most 32 numbers";
    r.params.fill(0);
    for (size_t k = 0; k < list.size(); ++k) r.params[k] = static_cast<float>(list[k]);
  } else if (key == "param") {
    if (n < 0 || n >= 32 || !ParseNumber(value, d)) return "param.N (N 0 to 31) takes a number";
    r.params[static_cast<size_t>(n)] = static_cast<float>(d);
  } else {
    return "unknown key '" + raw_key + "'";
  }
  return "";
}

std::string AddRobotSpec(MachineConfig &cfg, const std::string &spec) {
  if (spec.find('=') == std::string::npos) {
    return AddPreset(cfg, Trim(spec)) ? "" : "unknown robot preset '" + Trim(spec) + "'";
  }
  cfg.robots.emplace_back();
  std::stringstream ss(spec);
  std::string item;
  while (std::getline(ss, item, ';')) {
    if (Trim(item).empty()) continue;
    size_t eq = item.find('=');
    if (eq == std::string::npos) return "expected key=value in '" + item + "'";
    std::string err = ApplySetting(cfg, item.substr(0, eq), item.substr(eq + 1));
    if (!err.empty()) return err;
  }
  return "";
}

std::string LoadConfigText(MachineConfig &cfg, const std::string &text) {
  std::stringstream ss(text);
  std::string line;
  int number = 0;
  while (std::getline(ss, line)) {
    ++number;
    std::string t = Trim(line.substr(0, line.find('#')));
    if (t.empty()) continue;
    std::string where = "line " + std::to_string(number) + ": ";
    if (t == "[robot]") {
      cfg.robots.emplace_back();
      continue;
    }
    size_t eq = t.find('=');
    if (eq == std::string::npos) return where + "expected key = value";
    std::string err = ApplySetting(cfg, t.substr(0, eq), t.substr(eq + 1));
    if (!err.empty()) return where + err;
  }
  return "";
}

std::string LoadConfigFile(MachineConfig &cfg, const std::string &path) {
  std::ifstream in(path);
  if (!in) return "cannot read " + path;
  std::stringstream ss;
  ss << in.rdbuf();
  std::string err = LoadConfigText(cfg, ss.str());
  return err.empty() ? "" : path + ": " + err;
}

std::string ValidateConfig(const MachineConfig &cfg) {
  auto check = [&](const std::vector<int> &axes, const char *what) -> std::string {
    if (axes.size() > 6) return std::string("a robot has more than six ") + what;
    for (int a : axes)
      if (a >= cfg.axes) return std::string(what) + " axis " + std::to_string(a) + " is beyond the axis count";
    return "";
  };
  for (const RobotConfig &r : cfg.robots) {
    std::string e = check(r.joints, "joint");
    if (e.empty()) e = check(r.virtuals, "virtual");
    if (!e.empty()) return e;
    if (r.reframe && r.virtuals.empty()) return "a CONNREFRAME robot needs virtual axes";
  }
  for (const auto &[axis, m] : cfg.motion)
    if (axis >= cfg.axes) return "motion of axis " + std::to_string(axis) + " beyond the axis count";
  return "";
}

double AxisPosition(const MachineConfig &cfg, int axis, double t) {
  auto it = cfg.motion.find(axis);
  if (it == cfg.motion.end()) return 0;
  const AxisMotion &m = it->second;
  if (!cfg.moving || m.period <= 0) return m.offset;
  return m.offset + m.amplitude * std::sin(2 * kPi * t / m.period + m.phase);
}

double VirtualPosition(const MachineConfig &cfg, const RobotConfig &robot, size_t index, double t) {
  int axis = robot.virtuals.at(index);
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
