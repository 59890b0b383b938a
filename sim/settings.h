// Robots and axes described by "key = value" settings: a settings file
// (one per line, '#' starts a comment, a line "[robot]" starts a robot
// section), `--robot` (a preset name, or "key=value;key=value..." for one
// robot) and `--set key=value`.
//
// Machine keys apply anywhere: axes=N, moving=0|1, units.AXIS=v,
// motion.AXIS=offset,amplitude,period[,phase]. Robot keys: preset=NAME,
// frame=N, joints=a,b,..., virtuals=a,b,..., connect=frame|reframe,
// table=I, params=p0,p1,..., param.K=v.
//  - Inside a [robot] section (and in one --robot) they describe that
//    section's robot: "preset=" makes it that preset and must come first;
//    other keys make a robot of their own, which needs frame= and joints=
//    (its table defaults to the next free block, NextFreeTable).
//  - Elsewhere (the top of a file, --set) "preset=" adds that preset, and
//    the other robot keys change the last robot given so far; with none
//    given yet, the default scara4 robot, which then stays.
// Settings that cannot describe robots are refused with a message naming
// where the key was given and the key: "two.conf:9: frame: ...".
#pragma once
#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "robot.h"

namespace qmcsim {

class Settings {
 public:
  explicit Settings(MachineConfig &cfg, size_t table_size = kTableEntries);

  // One setting given at `where` ("two.conf:9", "--set frame=5"). Returns
  // an error text, empty when fine; the checks that need every setting wait
  // for Finish().
  std::string Apply(const std::string &key, const std::string &value, const std::string &where);
  // A preset name, or "key=value;..." settings of one new robot.
  std::string AddRobot(const std::string &spec, const std::string &where);
  std::string LoadFile(const std::string &path);
  std::string LoadText(const std::string &text, const std::string &name);
  // Adds the default robot when none was given, then checks that the
  // settings describe robots this controller can have.
  std::string Finish();

  // Where a key was given, and when (later settings have higher orders).
  struct Place {
    std::string where;
    int order = 0;
  };
  using Places = std::map<std::string, Place>;  // key -> where it was last given

 private:
  std::string ApplyRobotKey(const std::string &name, int n, const std::string &key, const std::string &value,
                            const Place &place);
  size_t CurrentRobot();  // the robot that robot keys change now
  void AddDefaultRobot();
  Places &RobotPlaces(size_t robot);
  void StartSection(const std::string &where);
  std::string EndSection();

  MachineConfig &cfg_;
  const size_t table_size_;
  std::vector<Places> robots_;  // beside cfg_.robots; robots made elsewhere have none
  Places machine_;              // axes, moving, units.N, motion.N
  int order_ = 0;
  bool in_section_ = false;
  std::string section_where_;
  long section_robot_ = -1;  // the section's robot once a key made it
};

// Checks robots and axes as Finish() does, for a machine built in code.
std::string ValidateConfig(const MachineConfig &cfg, size_t table_size = kTableEntries);
// One setting or one --robot spec applied to a machine built in code
// (Settings::Apply and AddRobot without places).
std::string ApplySetting(MachineConfig &cfg, const std::string &key, const std::string &value);
std::string AddRobotSpec(MachineConfig &cfg, const std::string &spec);

}  // namespace qmcsim
