// Robot settings (command line, config file) and the program's options.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "options.h"
#include "settings.h"

namespace {

using qmcsim::MachineConfig;

// ApplySetting returns an empty string when it takes the setting and a message when it refuses it.
// The pairs probe edges such as table 63968 against 63969, param.31 against param.32, frame 0,
// axes 0 and units 0.
TEST(SimConfig, SettingsAcceptedAndRefused) {
  struct Case {
    const char *key, *value;
    bool ok;
  };
  // motion takes three or four values, none of them negative. virtuals refuses seven axes, a
  // repeated joint is refused, and frame.1 and colour are refused keys.
  const Case cases[] = {
      {"frame", "6", true},          {"joints", "0, 1,2", true},   {"virtuals", "", true},
      {"connect", "reframe", true},  {"table", "500", true},       {"params", "1,2.5,-3", true},
      {"param.31", "9", true},       {"units.2", "10", true},      {"motion.2", "0,30,8", true},
      {"motion.2", "1,2,3,0.5", true}, {"axes", "32", true},        {"moving", "0", true},
      {"preset", "scara4", true},    {"table", "63968", true},     {"frame", "x", false},
      {"joints", "0,-1", false},     {"joints", "0,0,0,0", false}, {"virtuals", "1,2,3,4,5,6,7", false},
      {"frame", "999", false},       {"frame", "0", false},        {"table", "63969", false},
      {"connect", "sideways", false}, {"param.32", "1", false},     {"units.2", "0", false},
      {"motion.2", "1,2", false},    {"motion.2", "1,2,-3", false}, {"axes", "0", false},
      {"preset", "hexapod9", false}, {"colour", "red", false},      {"frame.1", "2", false},
  };
  for (const Case &c : cases) {
    // A fresh config for each case, so no accepted setting carries into the next.
    MachineConfig cfg;
    EXPECT_EQ(qmcsim::ApplySetting(cfg, c.key, c.value).empty(), c.ok) << c.key << "=" << c.value;
  }
}

TEST(SimConfig, FileDescribesSeveralRobots) {
  MachineConfig cfg;
  qmcsim::Settings settings(cfg);
  // Keys before the first [robot] set the machine, and each [robot] begins a robot. '#' starts a
  // comment and blank lines are passed over. The second argument is the name that messages use.
  ASSERT_EQ(settings.LoadText("axes = 24   # a bigger controller\n"
                              "[robot]\nframe = 1\njoints = 0,1\nvirtuals = 2,3\ntable = 10\nparam.0 = 300\n"
                              "\n[robot]\nframe = 5\njoints = 20,21\ntable = 50\n"
                              "units.20 = 4\nmotion.20 = 1, 2, 3\n",
                              "two.conf"),
            "");
  // Finish runs after all text is loaded and returns an empty string when the robots fit together.
  ASSERT_EQ(settings.Finish(), "");
  EXPECT_EQ(cfg.axes, 24);
  ASSERT_EQ(cfg.robots.size(), 2u);
  // Joints 0 and 1 count toward the axis count; virtuals 2 and 3 do not.
  EXPECT_EQ(cfg.robots[0].AxisCount(), 2);
  EXPECT_EQ(cfg.robots[0].params[0], 300.0f);
  EXPECT_EQ(cfg.robots[1].frame, 5);
  EXPECT_EQ(cfg.motion[20].units, 4);
  // The third value of motion.20 is the period.
  EXPECT_EQ(cfg.motion[20].period, 3);
  // Each robot gives one BASE line with its joints and one CONNFRAME line with frame, table and
  // any virtuals, in the order the robots were given.
  EXPECT_EQ(qmcsim::FrameReport(cfg), "BASE(0,1)\nCONNFRAME(1,10,2,3)\nBASE(20,21)\nCONNFRAME(5,50)\n");

  MachineConfig bad;
  EXPECT_EQ(qmcsim::Settings(bad).LoadText("frame = 1\nnonsense\n", "bad.conf"),
            "bad.conf:2: expected key = value or [robot]");
  // An unreadable file gives the path followed by the system's error text.
  EXPECT_EQ(qmcsim::Settings(bad).LoadFile("/nonexistent/qmcsim.conf"),
            "/nonexistent/qmcsim.conf: cannot be read (No such file or directory)");
}

// Every way of giving robots, through the program's options: what each
// form makes, or the message that refuses it, naming where and which key.
TEST(SimConfig, SettingsMakeTheRobotsTheyReadAsOrAreRefused) {
  // What an accepted case must make, compared robot by robot in order.
  struct Robot {
    int frame, axes, table;
  };
  struct Case {
    const char *what;
    const char *file;  // written to a file that "{f}" in the arguments and the error names; null: none
    std::vector<std::string> args;
    std::vector<Robot> robots;  // when accepted
    std::string error;          // when refused
  };
  // The default robot reads as frame 1, 4 axes, TABLE 100. A robot that names no table gets the
  // next free block, 132 after one at 100, and the overlap message shows a block spans 32 entries
  // (131 to 162). Messages start with where the value came from (file:line, the --set argument or
  // the --robot argument) and then the key.
  const Case cases[] = {
      {"a preset in a [robot] section is that robot",
       "preset=scara4\n[robot]\npreset=frame66-6\n", {"--config", "{f}"}, {{1, 4, 100}, {66, 6, 132}}, ""},
      {"a preset changed in its section", "[robot]\npreset=frame6-6\ntable=300\n[robot]\npreset=scara4\n",
       {"--config", "{f}"}, {{6, 6, 300}, {1, 4, 100}}, ""},
      {"a robot key outside a section changes the default robot", "frame = 106\n", {"--config", "{f}"},
       {{106, 4, 100}}, ""},
      {"... or the robot given before it", "preset = frame6-6\nframe = 26\n", {"--config", "{f}"},
       {{26, 6, 100}}, ""},
      {"--set changes the default robot", nullptr, {"--set", "frame=107"}, {{107, 4, 100}}, ""},
      {"--set changes the last robot given", nullptr, {"--robot", "scara4", "--robot", "frame6-6", "--set", "table=400"},
       {{1, 4, 100}, {6, 6, 400}}, ""},
      {"a robot of its own takes the next free TABLE block", "[robot]\nframe=3\njoints=8,9,10,11\n",
       {"--robot", "scara4", "--config", "{f}"}, {{1, 4, 100}, {3, 4, 132}}, ""},

      {"--set frame=5 on the 4-axis default robot", nullptr, {"--set", "frame=5"}, {},
       "--set frame=5: frame: a FRAME 5 robot has 2 or 3 joint axes, not 4"},
      {"an unknown FRAME", "[robot]\nframe=999\njoints=0,1\n", {"--config", "{f}"}, {},
       "{f}:2: frame: FRAME 999 is no robot kind qmcsim knows (qmcsim --help lists the presets)"},
      {"an axis named twice", "joints=0,0,0,0\n", {"--config", "{f}"}, {}, "{f}:1: joints: axis 0 is named twice"},
      {"a joint that is also a virtual axis", "[robot]\nframe=1\njoints=0,1\nvirtuals=1,2\n", {"--config", "{f}"},
       {}, "{f}:4: virtuals: axis 1 is named twice"},
      {"two robots on the same axes", "preset=scara4\n[robot]\nframe=3\njoints=0,1,2,3\n", {"--config", "{f}"},
       {}, "{f}:4: joints: axis 0 is also an axis of the robot given at {f}:1"},
      {"two robots on the same TABLE entries", "[robot]\nframe=1\njoints=8,9\ntable=131\n",
       {"--robot", "scara4", "--config", "{f}"}, {},
       "{f}:4: table: TABLE(131) to TABLE(162) overlap the FRAME parameters of the robot given at --robot scara4 at "
       "TABLE(100)"},
      {"a FRAME 66 robot with 4 axes", "[robot]\nframe=66\njoints=0,1,2,3\n", {"--config", "{f}"}, {},
       "{f}:3: joints: a FRAME 66 robot has 6 joint axes, not 4"},
      {"motion on axis 99 of 16", "motion.99 = 0, 10, 5\npreset = scara4\n", {"--config", "{f}"}, {},
       "{f}:1: motion.99: axis 99 is beyond the axis count (16)"},
      {"a joint beyond the axis count", nullptr, {"--axes", "20", "--robot", "frame=1;joints=18,19,20"}, {},
       "--robot frame=1;joints=18,19,20: joints: axis 20 is beyond the axis count (20)"},
      {"a robot of its own without a FRAME", "[robot]\njoints=0,1\n", {"--config", "{f}"}, {},
       "{f}:1: [robot]: the robot needs frame= (or preset= first)"},
      {"a robot of its own without joints", "[robot]\nframe=1\n", {"--config", "{f}"}, {},
       "{f}:1: [robot]: the robot has no joint axes (joints=)"},
      {"an empty section", "[robot]\n[robot]\npreset=scara4\n", {"--config", "{f}"}, {},
       "{f}:1: [robot]: the section describes no robot"},
      {"a preset after other keys of its section", "[robot]\nframe=1\npreset=scara4\n", {"--config", "{f}"}, {},
       "{f}:3: preset: a [robot] section is one robot: its preset= comes first"},
      {"CONNREFRAME without virtual axes", nullptr, {"--robot", "frame=1;joints=0,1;connect=reframe"}, {},
       "--robot frame=1;joints=0,1;connect=reframe: connect: a CONNREFRAME robot needs virtual axes"},
  };
  // One file in a fresh directory, rewritten by each case that has one.
  char dir[] = "/tmp/qmcsim_settings_XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string path = std::string(dir) + "/robots.conf";
  // Puts the file's path in place of every {f}, in the arguments and in the expected messages
  // alike.
  auto fill = [&](std::string s) {
    for (size_t at; (at = s.find("{f}")) != std::string::npos;) s.replace(at, 3, path);
    return s;
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // Cases without a file leave the last one on disk, but none of those cases passes --config.
    if (c.file) std::ofstream(path) << c.file;
    // --listen comes first in every case, because a command line with nothing to serve is refused.
    std::vector<std::string> args = {"qmcsim", "--listen", "127.0.0.1:0"};
    for (const std::string &a : c.args) args.push_back(fill(a));
    std::vector<const char *> argv;
    for (const std::string &a : args) argv.push_back(a.c_str());
    qmcsim::Options o;
    EXPECT_EQ(qmcsim::ParseOptions(static_cast<int>(argv.size()), argv.data(), o), fill(c.error));
    // Refused cases have nothing more to check.
    if (!c.error.empty()) continue;
    ASSERT_EQ(o.config.machine.robots.size(), c.robots.size());
    for (size_t i = 0; i < c.robots.size(); ++i) {
      const qmcsim::RobotConfig &r = o.config.machine.robots[i];
      EXPECT_EQ(r.frame, c.robots[i].frame) << i;
      EXPECT_EQ(r.AxisCount(), c.robots[i].axes) << i;
      EXPECT_EQ(r.table, c.robots[i].table) << i;
    }
  }
  // The file is removed first because rmdir removes only an empty directory.
  std::remove(path.c_str());
  ::rmdir(dir);
}

TEST(SimConfig, ShippedExampleLoads) {
  MachineConfig cfg;
  qmcsim::Settings settings(cfg);
  // SIM_EXAMPLES is a string literal joined to the file name here.
  ASSERT_EQ(settings.LoadFile(SIM_EXAMPLES "/two_robots.conf"), "");
  ASSERT_EQ(settings.Finish(), "");
  ASSERT_EQ(cfg.robots.size(), 2u);
  EXPECT_EQ(cfg.robots[1].frame, 3);
  EXPECT_EQ(cfg.robots[1].AxisCount(), 4);
}

TEST(SimConfig, ProgramOptions) {
  // Takes the arguments by value and puts the program name in front as argv[0].
  auto parse = [](std::vector<const char *> args, qmcsim::Options &o) {
    args.insert(args.begin(), "qmcsim");
    return qmcsim::ParseOptions(static_cast<int>(args.size()), args.data(), o);
  };
  qmcsim::Options o;
  // --buffer sets command_capacity and --still clears moving; the port is read from after the
  // colon.
  ASSERT_EQ(parse({"--listen", "127.0.0.1:5020", "--buffer", "64", "--unit", "3", "--still"}, o), "");
  ASSERT_EQ(o.listen.size(), 1u);
  EXPECT_EQ(o.listen[0].second, 5020);
  EXPECT_EQ(o.config.command_capacity, 64);
  EXPECT_EQ(o.config.unit, 3);
  EXPECT_FALSE(o.config.machine.moving);
  ASSERT_EQ(o.config.machine.robots.size(), 1u);  // the SCARA when no robot is given
  EXPECT_EQ(o.config.machine.robots[0].frame, 1);

  // A robot given as key=value pairs joined by ';' sits beside a preset.
  qmcsim::Options two;
  ASSERT_EQ(parse({"--listen", "127.0.0.1:0", "--robot", "scara4", "--robot", "frame=6;joints=8,9,10,11,12,13;table=200"},
                  two),
            "");
  EXPECT_EQ(two.config.machine.robots.size(), 2u);

  // Each of these must come back with a message. The failure output names the last argument, or
  // (none).
  const std::vector<std::vector<const char *>> bad = {
      {},                                              // nothing to serve
      {"--listen", "127.0.0.1"},                       // no port
      {"--listen", "127.0.0.1:70000"},                 // port out of range
      {"--listen", "127.0.0.1:1", "--robot", "nope"},  // unknown preset
      {"--listen", "127.0.0.1:1", "--unit", "0"},
      {"--listen", "127.0.0.1:1", "--frobnicate"},
      {"--listen"},
  };
  for (auto &args : bad) {
    qmcsim::Options b;
    EXPECT_NE(parse(args, b), "") << (args.empty() ? "(none)" : args.back());
  }
  qmcsim::Options h;
  // --help is taken without --listen and only sets help.
  EXPECT_EQ(parse({"--help"}, h), "");
  EXPECT_TRUE(h.help);
}

}  // namespace
