// The robot presets: every one is a valid machine, several share one
// controller without sharing an axis or a TABLE block, every axis of each
// moves, and the linkages stay closed over the motion: the delta's and the
// spider's rods keep their lengths, and the five-bar arm can always close.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "robot.h"
#include "settings.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

TEST(Presets, EachIsValidAndEveryAxisMoves) {
  for (const std::string &name : qmcsim::PresetNames()) {
    SCOPED_TRACE(name);
    qmcsim::MachineConfig cfg;
    ASSERT_TRUE(qmcsim::AddPreset(cfg, name));
    EXPECT_EQ(qmcsim::ValidateConfig(cfg), "");
    ASSERT_EQ(cfg.robots.size(), 1u);
    const qmcsim::RobotConfig &r = cfg.robots[0];
    EXPECT_EQ(r.joints.front(), 0);
    if (name != "scara4") {
      EXPECT_EQ(name, "frame" + std::to_string(r.frame) + "-" + std::to_string(r.AxisCount()));
    }
    for (int j : r.joints) {
      EXPECT_NE(qmcsim::AxisPosition(cfg, j, 0.7), qmcsim::AxisPosition(cfg, j, 2.3)) << "joint " << j;
    }
    for (size_t v = 0; v < r.virtuals.size(); ++v) {
      EXPECT_NE(qmcsim::VirtualPosition(cfg, r, v, 0.7), qmcsim::VirtualPosition(cfg, r, v, 2.3)) << "virtual " << v;
    }
  }
  qmcsim::MachineConfig cfg;
  EXPECT_FALSE(qmcsim::AddPreset(cfg, "frame999-2"));
  EXPECT_FALSE(qmcsim::AddPreset(cfg, "frame1-4 "));
  EXPECT_TRUE(cfg.robots.empty());
}

TEST(Presets, SeveralShareAControllerOnSeparateAxesAndTables) {
  qmcsim::MachineConfig cfg;
  ASSERT_TRUE(qmcsim::AddPreset(cfg, "scara4"));
  ASSERT_TRUE(qmcsim::AddPreset(cfg, "frame17-5"));
  ASSERT_TRUE(qmcsim::AddPreset(cfg, "frame13-4"));
  EXPECT_EQ(qmcsim::ValidateConfig(cfg), "");
  // scara4 keeps joints 0-3 and virtual axes 4-7, parameters at TABLE(100).
  EXPECT_EQ(cfg.robots[0].joints, (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(cfg.robots[0].virtuals, (std::vector<int>{4, 5, 6, 7}));
  EXPECT_EQ(cfg.robots[0].table, 100);
  EXPECT_EQ(cfg.robots[1].joints.front(), 8);
  EXPECT_EQ(cfg.robots[1].table, 132);
  EXPECT_EQ(cfg.robots[2].table, 164);
  std::set<int> used;
  for (const auto &r : cfg.robots) {
    for (int a : r.joints) EXPECT_TRUE(used.insert(a).second) << a;
    for (int a : r.virtuals) EXPECT_TRUE(used.insert(a).second) << a;
  }
  EXPECT_GE(cfg.axes, static_cast<int>(used.size()));
}

// Ten pulses per degree against 3600 per turn: rotary joints read degrees.
TEST(Presets, RotaryJointsReadDegreesAndLinearAxesMillimetres) {
  qmcsim::MachineConfig cfg;
  ASSERT_TRUE(qmcsim::AddPreset(cfg, "frame105-5"));
  const auto &j = cfg.robots[0].joints;
  EXPECT_EQ(cfg.motion[j[0]].units, 10.0);
  EXPECT_EQ(cfg.motion[j[2]].units, 100.0);  // the lift
  EXPECT_EQ(cfg.robots[0].params[2], 3600.0f);
}

TEST(Presets, LinkagesStayClosedOverTheMotion) {
  for (double t = 0; t < 30; t += 0.37) {
    {
      // Two-axis delta: upper rods P2 from the plate ends (P0), lower rods
      // P3 to the platform ends (P1); Z counts from the plate at P2 + P3.
      qmcsim::MachineConfig cfg;
      ASSERT_TRUE(qmcsim::AddPreset(cfg, "frame102-2"));
      const auto &r = cfg.robots[0];
      const auto &p = r.params;
      const double a0 = qmcsim::AxisPosition(cfg, r.joints[0], t) * kPi / 180;
      const double a1 = qmcsim::AxisPosition(cfg, r.joints[1], t) * kPi / 180;
      const double x = qmcsim::VirtualPosition(cfg, r, 0, t), z = qmcsim::VirtualPosition(cfg, r, 1, t);
      const double top = p[2] + p[3];
      const double l0 = std::hypot(-p[0] - p[2] * std::cos(a0) - (x - p[1]), top - p[2] * std::sin(a0) - (top + z));
      const double l1 = std::hypot(p[0] + p[2] * std::cos(a1) - (x + p[1]), top - p[2] * std::sin(a1) - (top + z));
      EXPECT_NEAR(l0, p[3], 0.01 * p[3]) << t;
      EXPECT_NEAR(l1, p[3], 0.01 * p[3]) << t;
      EXPECT_LT(z, 0) << t;  // the platform hangs below the plate
    }
    for (const char *name : {"frame13-3", "frame13-4"}) {
      // Vertical spider: actuators at 120 degrees on the circle P0, rods P2
      // to the platform of radius P1; the world point is the tool, offset
      // (P3, P4) turned by the fourth joint and P5 below the platform.
      qmcsim::MachineConfig cfg;
      ASSERT_TRUE(qmcsim::AddPreset(cfg, name));
      const auto &r = cfg.robots[0];
      const auto &p = r.params;
      const double c = std::cos(kPi / 6), s = std::sin(kPi / 6);
      double tx = p[3], ty = p[4];
      if (r.joints.size() == 4) {
        const double g = qmcsim::AxisPosition(cfg, r.joints[3], t) * kPi / 180;
        tx = p[3] * std::cos(g) - p[4] * std::sin(g);
        ty = p[3] * std::sin(g) + p[4] * std::cos(g);
        EXPECT_NEAR(qmcsim::VirtualPosition(cfg, r, 3, t), qmcsim::AxisPosition(cfg, r.joints[3], t), 1e-9);
      }
      const double qx = qmcsim::VirtualPosition(cfg, r, 0, t) - tx, qy = qmcsim::VirtualPosition(cfg, r, 1, t) - ty;
      const double qz = qmcsim::VirtualPosition(cfg, r, 2, t) - p[5];
      const double base[3][2] = {{-p[0] * c, p[0] * s}, {p[0] * c, p[0] * s}, {0, -p[0]}};
      const double plat[3][2] = {{-p[1] * c, p[1] * s}, {p[1] * c, p[1] * s}, {0, -p[1]}};
      for (int i = 0; i < 3; ++i) {
        const double dx = base[i][0] - (qx + plat[i][0]), dy = base[i][1] - (qy + plat[i][1]);
        const double dz = qmcsim::AxisPosition(cfg, r.joints[static_cast<size_t>(i)], t) - qz;
        EXPECT_NEAR(std::sqrt(dx * dx + dy * dy + dz * dz), p[2], 0.01 * p[2]) << name << " rod " << i << " t " << t;
        EXPECT_GT(dz, 0) << name << " t " << t;  // the platform hangs below the actuators
      }
    }
    {
      // Five-bar arm: the passive links (P1, P2) can always reach each other.
      qmcsim::MachineConfig cfg;
      ASSERT_TRUE(qmcsim::AddPreset(cfg, "frame117-2"));
      const auto &r = cfg.robots[0];
      const auto &p = r.params;
      const double q0 = qmcsim::AxisPosition(cfg, r.joints[0], t) * kPi / 180;
      const double q1 = qmcsim::AxisPosition(cfg, r.joints[1], t) * kPi / 180;
      const double d = std::hypot(p[4] + p[3] * std::cos(q1) - p[0] * std::cos(q0),
                                  p[3] * std::sin(q1) - p[0] * std::sin(q0));
      EXPECT_LE(d, p[1] + p[2]) << t;
      EXPECT_GT(d, std::fabs(p[1] - p[2])) << t;
    }
  }
}

}  // namespace
