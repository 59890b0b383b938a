// Robot settings (command line, config file) and the program's options.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "options.h"
#include "robot.h"

namespace {

using qmcsim::MachineConfig;

TEST(SimConfig, SettingsAcceptedAndRefused) {
  struct Case {
    const char *key, *value;
    bool ok;
  };
  const Case cases[] = {
      {"frame", "6", true},          {"joints", "0, 1,2", true},   {"virtuals", "", true},
      {"connect", "reframe", true},  {"table", "500", true},       {"params", "1,2.5,-3", true},
      {"param.31", "9", true},       {"units.2", "10", true},      {"motion.2", "0,30,8", true},
      {"motion.2", "1,2,3,0.5", true}, {"axes", "32", true},        {"moving", "0", true},
      {"preset", "scara4", true},    {"frame", "x", false},        {"joints", "0,-1", false},
      {"connect", "sideways", false}, {"param.32", "1", false},     {"units.2", "0", false},
      {"motion.2", "1,2", false},    {"motion.2", "1,2,-3", false}, {"axes", "0", false},
      {"preset", "hexapod9", false}, {"colour", "red", false},      {"frame.1", "2", false},
  };
  for (const Case &c : cases) {
    MachineConfig cfg;
    EXPECT_EQ(qmcsim::ApplySetting(cfg, c.key, c.value).empty(), c.ok) << c.key << "=" << c.value;
  }
}

TEST(SimConfig, FileDescribesSeveralRobots) {
  MachineConfig cfg;
  std::string err = qmcsim::LoadConfigText(cfg,
                                           "axes = 24   # a bigger controller\n"
                                           "[robot]\nframe = 1\njoints = 0,1\nvirtuals = 2,3\ntable = 10\nparam.0 = 300\n"
                                           "\n[robot]\nframe = 5\njoints = 20,21\ntable = 50\n"
                                           "units.20 = 4\nmotion.20 = 1, 2, 3\n");
  ASSERT_EQ(err, "");
  EXPECT_EQ(cfg.axes, 24);
  ASSERT_EQ(cfg.robots.size(), 2u);
  EXPECT_EQ(cfg.robots[0].AxisCount(), 2);
  EXPECT_EQ(cfg.robots[0].params[0], 300.0f);
  EXPECT_EQ(cfg.robots[1].frame, 5);
  EXPECT_EQ(cfg.motion[20].units, 4);
  EXPECT_EQ(cfg.motion[20].period, 3);
  EXPECT_EQ(qmcsim::ValidateConfig(cfg), "");
  EXPECT_EQ(qmcsim::FrameReport(cfg), "BASE(0,1)\nCONNFRAME(1,10,2,3)\nBASE(20,21)\nCONNFRAME(5,50)\n");

  MachineConfig bad;
  EXPECT_EQ(qmcsim::LoadConfigText(bad, "frame = 1\nnonsense\n"), "line 2: expected key = value");
  EXPECT_NE(qmcsim::LoadConfigFile(bad, "/nonexistent/qmcsim.conf"), "");
  MachineConfig beyond;
  ASSERT_EQ(qmcsim::AddRobotSpec(beyond, "joints=0,1,2,3,4,5,6"), "");
  EXPECT_NE(qmcsim::ValidateConfig(beyond), "");
  beyond.robots[0].joints = {16};
  EXPECT_NE(qmcsim::ValidateConfig(beyond), "");
}

TEST(SimConfig, ShippedExampleLoads) {
  MachineConfig cfg;
  ASSERT_EQ(qmcsim::LoadConfigFile(cfg, SIM_EXAMPLES "/two_robots.conf"), "");
  EXPECT_EQ(qmcsim::ValidateConfig(cfg), "");
  ASSERT_EQ(cfg.robots.size(), 2u);
  EXPECT_EQ(cfg.robots[1].frame, 3);
  EXPECT_EQ(cfg.robots[1].AxisCount(), 4);
}

TEST(SimConfig, ProgramOptions) {
  auto parse = [](std::vector<const char *> args, qmcsim::Options &o) {
    args.insert(args.begin(), "qmcsim");
    return qmcsim::ParseOptions(static_cast<int>(args.size()), args.data(), o);
  };
  qmcsim::Options o;
  ASSERT_EQ(parse({"--listen", "127.0.0.1:5020", "--buffer", "64", "--unit", "3", "--still"}, o), "");
  ASSERT_EQ(o.listen.size(), 1u);
  EXPECT_EQ(o.listen[0].second, 5020);
  EXPECT_EQ(o.config.command_capacity, 64);
  EXPECT_EQ(o.config.unit, 3);
  EXPECT_FALSE(o.config.machine.moving);
  ASSERT_EQ(o.config.machine.robots.size(), 1u);  // the SCARA when no robot is given
  EXPECT_EQ(o.config.machine.robots[0].frame, 1);

  qmcsim::Options two;
  ASSERT_EQ(parse({"--listen", "127.0.0.1:0", "--robot", "scara4", "--robot", "frame=6;joints=8,9,10,11,12,13;table=200"},
                  two),
            "");
  EXPECT_EQ(two.config.machine.robots.size(), 2u);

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
  EXPECT_EQ(parse({"--help"}, h), "");
  EXPECT_TRUE(h.help);
}

}  // namespace
