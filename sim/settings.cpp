/*
 * Reads machine settings from key=value text, a file, single settings or a --robot spec into a
 * MachineConfig, then checks the whole machine. Machine keys (axes, moving, units.N, motion.N) go
 * straight into the config. Robot keys go to the robot of the open [robot] section, or else to the
 * last robot, and that robot is created on first need. Each accepted key's location and a growing
 * order number are kept in Places, one set per robot plus one for the machine. Finish then runs
 * Validator, which uses those places to name the latest key behind an error.
 */
#include "settings.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>

namespace qmcsim {
namespace {

// Checked both when a list is parsed and again by Validator, because presets and ValidateConfig
// input never pass through ParseAxisList.
constexpr size_t kMaxAxesPerList = 6;  // joint or virtual axes of a robot the viewer keeps
constexpr int kMaxAxes = 256;
const char kDefaultRobot[] = "scara4";
// Robot places store the section's own location under this key. Apply never accepts it as a key
// name, so it cannot collide with a real key.
const char kSectionKey[] = "[robot]";  // the key a section's own place is kept under

std::string Trim(const std::string &s) {
  size_t a = s.find_first_not_of(" \t\r\n");
  if (a == std::string::npos) return "";
  size_t b = s.find_last_not_of(" \t\r\n");
  return s.substr(a, b - a + 1);
}

// The whole trimmed text must be consumed, so "1.5x" fails. inf and nan parse but are refused by
// isfinite.
bool ParseNumber(const std::string &text, double &out) {
  std::string t = Trim(text);
  if (t.empty()) return false;
  char *end = nullptr;
  out = std::strtod(t.c_str(), &end);
  return end && *end == '\0' && std::isfinite(out);
}

// Parsed as a double, so "3.0" gives 3 and "3.5" fails. The 1e9 bound keeps the cast inside int
// range.
bool ParseInt(const std::string &text, int &out) {
  double d;
  if (!ParseNumber(text, d) || d != std::floor(d) || std::fabs(d) > 1e9) return false;
  out = static_cast<int>(d);
  return true;
}

// Empty text is an empty list and succeeds. "1,,2" fails on its empty item, but "1,2," gives {1,2}
// because getline extracts nothing after the last comma and stops.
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

// An axis list: numbers from 0, each once, at most six. Empty on success.
std::string ParseAxisList(const std::string &text, const char *what, std::vector<int> &out) {
  std::vector<double> v;
  if (!ParseList(text, v)) return std::string(what) + " is a list of axis numbers";
  std::vector<int> axes;
  for (double d : v) {
    // Besides integrality, the 1e6 bound keeps the int cast defined.
    if (d != std::floor(d) || d < 0 || d > 1e6) return std::string(what) + " is a list of axis numbers";
    if (std::find(axes.begin(), axes.end(), static_cast<int>(d)) != axes.end())
      return "axis " + std::to_string(static_cast<int>(d)) + " is named twice";
    axes.push_back(static_cast<int>(d));
  }
  // Duplicates are reported before the length, so seven items with a repeat report the repeat.
  if (axes.size() > kMaxAxesPerList) return std::string("a robot has at most six ") + what + " axes";
  out = axes;
  return "";
}

// "units.3" -> ("units", 3); no suffix gives -1.
std::pair<std::string, int> SplitKey(const std::string &key, bool &ok) {
  // Only the first dot splits: "param.3.5" passes "3.5" to ParseInt and fails. "units.-1" also
  // fails, while a key with no dot is never an error.
  ok = true;
  size_t dot = key.find('.');
  if (dot == std::string::npos) return {key, -1};
  int n;
  if (!ParseInt(key.substr(dot + 1), n) || n < 0) ok = false;
  return {key.substr(0, dot), ok ? n : -1};
}

// "units" without an index is not a machine key, and IsRobotKey does not know it either, so Apply
// reports it as an unknown key.
bool IsMachineKey(const std::string &name, int n) {
  return ((name == "axes" || name == "moving") && n < 0) || ((name == "units" || name == "motion") && n >= 0);
}

// param passes here with any index, even none (-1). ApplyRobotKey refuses indices outside 0 to
// kFrameParams-1.
bool IsRobotKey(const std::string &name, int n) {
  if (name == "param") return true;  // its index is checked with its value
  static const std::set<std::string> keys = {"preset", "frame", "joints", "virtuals", "connect", "table", "params"};
  return n < 0 && keys.count(name) != 0;
}

// The axis index of units.N or motion.N is not checked against axes here, because axes= may come
// later. Validator checks it against the final count.
std::string ApplyMachineKey(MachineConfig &cfg, const std::string &name, int n, const std::string &value) {
  int i;
  double d;
  std::vector<double> list;
  if (name == "axes") {
    if (!ParseInt(value, i) || i < 1 || i > kMaxAxes) return "axes must be 1 to 256";
    cfg.axes = i;
  } else if (name == "moving") {
    if (!ParseInt(value, i) || (i != 0 && i != 1)) return "moving must be 0 or 1";
    cfg.moving = i == 1;
  } else if (name == "units") {
    if (!ParseNumber(value, d) || d == 0) return "units must be a non-zero number";
    cfg.motion[n].units = d;
  } else {
    // For example, "0,10,2" sets offset 0, amplitude 10 and period 2, and the phase defaults to 0.
    if (!ParseList(value, list) || list.size() < 3 || list.size() > 4 || list[2] < 0)
      return "motion is offset,amplitude,period[,phase] with period >= 0";
    AxisMotion &m = cfg.motion[n];
    m.offset = list[0];
    m.amplitude = list[1];
    m.period = list[2];
    m.phase = list.size() > 3 ? list[3] : 0;
  }
  return "";
}

// For example, {2,4} gives "2 or 4" and {3,4,6} gives "3, 4 or 6".
std::string CountsText(const std::vector<int> &counts) {
  std::string s;
  for (size_t i = 0; i < counts.size(); ++i) {
    if (i) s += i + 1 == counts.size() ? " or " : ", ";
    s += std::to_string(counts[i]);
  }
  return s;
}

std::string UnknownFrame(int frame) {
  return "FRAME " + std::to_string(frame) + " is no robot kind qmcsim knows (qmcsim --help lists the presets)";
}

// Names the kFrameParams TABLE entries that start at `table`, the span Validator keeps inside the
// table and apart from other robots.
std::string TableText(int table) {
  return "TABLE(" + std::to_string(table) + ") to TABLE(" + std::to_string(table + kFrameParams - 1) + ")";
}

// Judges a whole machine; `places` (one per robot, may be short) and
// `machine` name what to blame in the message.
class Validator {
 public:
  Validator(const MachineConfig &cfg, size_t table_size, const std::vector<Settings::Places> &places,
            const Settings::Places &machine)
      : cfg_(cfg), table_size_(table_size), places_(places), machine_(machine) {}

  // Robots are checked in order, first alone and then against the earlier robots, and only the
  // first error is returned. Machine motion axes come last, so a robot error wins.
  std::string Run() const {
    for (size_t i = 0; i < cfg_.robots.size(); ++i) {
      std::string e = Robot(i);
      if (e.empty()) e = Against(i);
      if (!e.empty()) return e;
    }
    for (const auto &entry : cfg_.motion) {
      const std::string axis = std::to_string(entry.first);
      if (entry.first >= cfg_.axes)
        return Blame(machine_, {"motion." + axis, "units." + axis}, "the machine") + ": axis " + axis +
               " is beyond the axis count (" + std::to_string(cfg_.axes) + ")";
    }
    return "";
  }

 private:
  const Settings::Places &PlacesOf(size_t i) const {
    static const Settings::Places none;
    return i < places_.size() ? places_[i] : none;
  }

  // "where: key" of the latest of `keys` given, else of the section or
  // preset that made the robot, else `fallback`.
  static std::string Blame(const Settings::Places &p, const std::vector<std::string> &keys,
                           const std::string &fallback) {
    for (const std::vector<std::string> &group : {keys, std::vector<std::string>{"preset", kSectionKey}}) {
      const Settings::Place *best = nullptr;
      std::string best_key;
      for (const std::string &k : group) {
        auto it = p.find(k);
        if (it != p.end() && (!best || it->second.order > best->order)) {
          best = &it->second;
          best_key = k;
        }
      }
      if (best) return best->where + ": " + best_key;
    }
    return fallback;
  }

  std::string Blame(size_t i, const std::vector<std::string> &keys) const {
    return Blame(PlacesOf(i), keys, "robot " + std::to_string(i + 1));
  }

  // How another robot is named in a message.
  std::string Name(size_t i) const {
    const Settings::Places &p = PlacesOf(i);
    // The section location is preferred over a preset for a robot given in a section.
    for (const char *k : {kSectionKey, "preset"}) {
      auto it = p.find(k);
      if (it != p.end()) return "the robot given at " + it->second.where;
    }
    return "robot " + std::to_string(i + 1);
  }

  std::string Robot(size_t i) const {
    const RobotConfig &r = cfg_.robots[i];
    const Settings::Places &p = PlacesOf(i);
    // A section that set only keys such as joints= made a default RobotConfig whose frame was
    // never chosen.
    if (p.count(kSectionKey) && !p.count("frame") && !p.count("preset"))
      return Blame(i, {}) + ": the robot needs frame= (or preset= first)";
    if (r.joints.empty()) return Blame(i, {"joints"}) + ": the robot has no joint axes (joints=)";
    const std::vector<int> counts = KindAxisCounts(r.frame);
    if (counts.empty()) return Blame(i, {"frame"}) + ": " + UnknownFrame(r.frame);
    if (std::find(counts.begin(), counts.end(), r.AxisCount()) == counts.end())
      return Blame(i, {"frame", "joints"}) + ": a FRAME " + std::to_string(r.frame) + " robot has " +
             CountsText(counts) + " joint axes, not " + std::to_string(r.AxisCount());
    for (const auto &[axes, key] : {std::pair{&r.joints, "joints"}, std::pair{&r.virtuals, "virtuals"}}) {
      if (axes->size() > kMaxAxesPerList) return Blame(i, {key}) + ": a robot has at most six " + key + " axes";
      for (size_t k = 0; k < axes->size(); ++k) {
        const int a = (*axes)[k];
        if (a >= cfg_.axes)
          return Blame(i, {key}) + ": axis " + std::to_string(a) + " is beyond the axis count (" +
                 std::to_string(cfg_.axes) + ")";
        // Counting over both lists catches an axis named in joints and again in virtuals, and also
        // repeats within a preset's lists, which bypass ParseAxisList.
        if (std::count(r.joints.begin(), r.joints.end(), a) + std::count(r.virtuals.begin(), r.virtuals.end(), a) > 1)
          return Blame(i, {"joints", "virtuals"}) + ": axis " + std::to_string(a) + " is named twice";
      }
    }
    if (r.reframe && r.virtuals.empty()) return Blame(i, {"connect"}) + ": a CONNREFRAME robot needs virtual axes";
    if (r.table < 0 || static_cast<size_t>(r.table) + kFrameParams > table_size_)
      return Blame(i, {"table"}) + ": " + TableText(r.table) + " are beyond the controller's " +
             std::to_string(table_size_) + " TABLE entries";
    return "";
  }

  // Robot i against the robots before it: no axis or TABLE entry is shared.
  std::string Against(size_t i) const {
    const RobotConfig &r = cfg_.robots[i];
    for (size_t j = 0; j < i; ++j) {
      const RobotConfig &o = cfg_.robots[j];
      for (const auto &[axes, key] : {std::pair{&r.joints, "joints"}, std::pair{&r.virtuals, "virtuals"}}) {
        for (int a : *axes) {
          if (std::count(o.joints.begin(), o.joints.end(), a) + std::count(o.virtuals.begin(), o.virtuals.end(), a))
            return Blame(i, {key}) + ": axis " + std::to_string(a) + " is also an axis of " + Name(j);
        }
      }
      // Two spans of equal length overlap when each starts before the other ends. With K =
      // kFrameParams, tables 0 and K do not overlap, while 0 and K-1 do.
      if (r.table < o.table + kFrameParams && o.table < r.table + kFrameParams)
        return Blame(i, {"table"}) + ": " + TableText(r.table) + " overlap the FRAME parameters of " + Name(j) +
               " at TABLE(" + std::to_string(o.table) + ")";
    }
    return "";
  }

  const MachineConfig &cfg_;
  const size_t table_size_;
  const std::vector<Settings::Places> &places_;
  const Settings::Places &machine_;
};

}  // namespace

Settings::Settings(MachineConfig &cfg, size_t table_size) : cfg_(cfg), table_size_(table_size) {}

Settings::Places &Settings::RobotPlaces(size_t robot) {
  // Grows robots_ so that its index matches cfg_.robots. Robots already in the config when
  // Settings began get empty places and fall back to "robot N" in messages.
  if (robots_.size() <= robot) robots_.resize(robot + 1);
  return robots_[robot];
}

// Inside a section, the robot is made on the first robot key that is not preset=. It gets the next
// free TABLE block, and the section's location is recorded with a fresh order, below that key's
// own order.
size_t Settings::CurrentRobot() {
  if (in_section_) {
    if (section_robot_ < 0) {
      RobotConfig r;
      r.table = NextFreeTable(cfg_);
      cfg_.robots.push_back(r);
      section_robot_ = static_cast<long>(cfg_.robots.size() - 1);
      RobotPlaces(cfg_.robots.size() - 1)[kSectionKey] = {section_where_, ++order_};
    }
    return static_cast<size_t>(section_robot_);
  }
  // Outside a section, keys change the last robot, and scara4 is added first if there is none.
  if (cfg_.robots.empty()) AddDefaultRobot();
  return cfg_.robots.size() - 1;
}

void Settings::AddDefaultRobot() {
  AddPreset(cfg_, kDefaultRobot);
  RobotPlaces(cfg_.robots.size() - 1)["preset"] = {std::string("the default robot (") + kDefaultRobot + ")",
                                                   ++order_};
}

// Every call takes an order number, even for a refused key, but only accepted keys are recorded.
// The order still rises strictly with file position.
std::string Settings::Apply(const std::string &raw_key, const std::string &value, const std::string &where) {
  const std::string key = Trim(raw_key);
  const std::string fail = where + ": " + key + ": ";
  bool ok;
  auto [name, n] = SplitKey(key, ok);
  if (!ok) return fail + "bad index in the key";
  const Place place{where, ++order_};
  std::string err;
  if (IsMachineKey(name, n)) {
    err = ApplyMachineKey(cfg_, name, n, value);
    if (err.empty()) machine_[key] = place;
  } else if (IsRobotKey(name, n)) {
    err = ApplyRobotKey(name, n, key, value, place);
  } else {
    err = "unknown key";
  }
  return err.empty() ? "" : fail + err;
}

std::string Settings::ApplyRobotKey(const std::string &name, int n, const std::string &key, const std::string &value,
                                    const Place &place) {
  const std::string v = Trim(value);
  if (name == "preset") {
    // Outside a section, each preset= appends another robot. Inside one, preset= is allowed only
    // before any other key has made the section's robot.
    if (in_section_ && section_robot_ >= 0) return "a [robot] section is one robot: its preset= comes first";
    if (!AddPreset(cfg_, v)) return "unknown robot preset '" + v + "' (qmcsim --help lists them)";
    const size_t made = cfg_.robots.size() - 1;
    if (in_section_) section_robot_ = static_cast<long>(made);
    RobotPlaces(made)[key] = place;
    return "";
  }
  // Checked before a robot is touched: a refused key changes nothing.
  int i = 0;
  double d = 0;
  std::vector<double> list;
  std::vector<int> axes;
  std::string err;
  if (name == "frame") {
    if (!ParseInt(v, i)) return "frame must be a number";
    if (KindAxisCounts(i).empty()) return UnknownFrame(i);
  } else if (name == "joints" || name == "virtuals") {
    err = ParseAxisList(v, name == "joints" ? "joint" : "virtual", axes);
  } else if (name == "connect") {
    if (v != "frame" && v != "reframe") return "connect is 'frame' or 'reframe'";
  } else if (name == "table") {
    if (!ParseInt(v, i) || i < 0) return "table must be a TABLE index";
    if (static_cast<size_t>(i) + kFrameParams > table_size_)
      return TableText(i) + " are beyond the controller's " + std::to_string(table_size_) + " TABLE entries";
  } else if (name == "params") {
    if (!ParseList(v, list) || list.size() > kFrameParams) return "params is a list of at most 32 numbers";
  } else if (n < 0 || n >= kFrameParams || !ParseNumber(v, d)) {
    return "param.N (N 0 to 31) takes a number";
  }
  if (!err.empty()) return err;

  // CurrentRobot is reached only after the value passed, so a refused key neither opens the
  // section's robot nor adds the default robot.
  const size_t index = CurrentRobot();
  RobotConfig &r = cfg_.robots[index];
  if (name == "frame") r.frame = i;
  else if (name == "joints") r.joints = axes;
  else if (name == "virtuals") r.virtuals = axes;
  else if (name == "connect") r.reframe = v == "reframe";
  else if (name == "table") r.table = i;
  else if (name == "params") {
    // A short list zeroes the remaining parameters rather than keeping the old ones.
    r.params.fill(0);
    for (size_t k = 0; k < list.size(); ++k) r.params[k] = static_cast<float>(list[k]);
  } else {
    r.params[static_cast<size_t>(n)] = static_cast<float>(d);
  }
  RobotPlaces(index)[key] = place;
  return "";
}

void Settings::StartSection(const std::string &where) {
  in_section_ = true;
  section_where_ = where;
  section_robot_ = -1;
}

std::string Settings::EndSection() {
  in_section_ = false;
  // A section with no accepted robot key (for example, only comments or machine keys) is an error.
  if (section_robot_ < 0) return section_where_ + ": " + kSectionKey + ": the section describes no robot";
  return "";
}

std::string Settings::AddRobot(const std::string &spec, const std::string &where) {
  StartSection(where);
  // A spec without '=' is a preset name. in_section_ is cleared directly, because the preset
  // either made the robot or failed.
  if (spec.find('=') == std::string::npos) {
    std::string err = Apply("preset", spec, where);
    in_section_ = false;
    return err;
  }
  std::stringstream ss(spec);
  std::string item;
  while (std::getline(ss, item, ';')) {
    if (Trim(item).empty()) continue;
    size_t eq = item.find('=');
    if (eq == std::string::npos) {
      // Every early return clears in_section_, so a failed spec does not leave later keys going
      // into a half-made section.
      in_section_ = false;
      return where + ": expected key=value in '" + item + "'";
    }
    std::string err = Apply(item.substr(0, eq), item.substr(eq + 1), where);
    if (!err.empty()) {
      in_section_ = false;
      return err;
    }
  }
  return EndSection();
}

std::string Settings::LoadText(const std::string &text, const std::string &name) {
  std::stringstream ss(text);
  std::string line;
  int number = 0;
  while (std::getline(ss, line)) {
    ++number;
    // '#' starts a comment anywhere on a line. Line numbers count blank and comment lines too, so
    // locations match the file.
    const std::string t = Trim(line.substr(0, line.find('#')));
    if (t.empty()) continue;
    const std::string where = name + ":" + std::to_string(number);
    std::string err;
    if (t == kSectionKey) {
      // A new [robot] header closes the previous section, and an empty previous section fails
      // here.
      if (in_section_) err = EndSection();
      StartSection(where);
    } else if (t.find('=') == std::string::npos) {
      err = where + ": expected key = value or [robot]";
    } else {
      // Split at the first '=', so a value may itself contain '='.
      err = Apply(t.substr(0, t.find('=')), t.substr(t.find('=') + 1), where);
    }
    if (!err.empty()) {
      in_section_ = false;
      return err;
    }
  }
  // The end of the text closes a section still open.
  return in_section_ ? EndSection() : "";
}

std::string Settings::LoadFile(const std::string &path) {
  std::ifstream in(path);
  if (!in) return path + ": cannot be read (" + std::strerror(errno) + ")";
  std::stringstream ss;
  ss << in.rdbuf();
  return LoadText(ss.str(), path);
}

std::string Settings::Finish() {
  if (cfg_.robots.empty()) AddDefaultRobot();
  // The default robot is added only when the whole input named none. Validation sees every robot,
  // with its recorded places.
  return Validator(cfg_, table_size_, robots_, machine_).Run();
}

std::string ValidateConfig(const MachineConfig &cfg, size_t table_size) {
  // With no places, every blame falls back to "robot N" or "the machine".
  return Validator(cfg, table_size, {}, {}).Run();
}

std::string ApplySetting(MachineConfig &cfg, const std::string &key, const std::string &value) {
  // A throwaway Settings: places are lost and Finish never runs, so nothing is validated here. A
  // robot key may still add the default robot.
  return Settings(cfg).Apply(key, value, "setting");
}

std::string AddRobotSpec(MachineConfig &cfg, const std::string &spec) {
  return Settings(cfg).AddRobot(spec, "--robot " + spec);
}

}  // namespace qmcsim
