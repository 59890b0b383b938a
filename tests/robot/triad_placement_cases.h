// Where the link-chain triad sits, one table for the placement math and
// for the lines it draws: the rotary tables carry it on the work, FRAME 116
// mirrors it. Each case sets the robot state; its matrix is composed here.
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "matrix_compose.h"
#include "robot_test_support.h"

namespace robottest {

// One row of the table: the FRAME kind and axis count for SelectRobot, the FRAME parameter writes,
// and a lambda giving the matrix those settings should yield.
struct TriadPlacementCase {
  const char *name;
  int frame, axes;
  std::vector<std::pair<int, float>> params;
  // Receives the parameter values, and the lambdas index p with the numbers that params writes, so
  // in the workpiece-frame case p[5] is 0.1. Lambdas that ignore p name no parameter.
  std::function<M4(const float *p)> expected;
  // Set only in the FRAME 116 case.
  bool mirrored;
  bool placed;  // false: no X travel set, no place for the triad
};

// Joint positions, angle scale, X travel and model scale of every case;
// axis codes c0..c4: -1, 2, 3, 3, -3; flip Y set, flip Z clear.
struct TriadPlacementSetting {
  // Copied into g_fJointPos and scaled by A in the lambdas. J[2] = 30 gives Rz(15) in the first
  // case, and J[3] = 40 gives Rx(3 * 40 * 0.5) = Rx(60) in the double tables.
  static constexpr double J[5] = {10, 20, 30, 40, 50};
  // A goes to g_fAngleScale, and L goes to g_fAxisLength[0] when the case is placed. fScale turns
  // joint positions into shifts, so J[0] = 10 gives -0.1 on X.
  static constexpr double A = 0.5, L = 200, fScale = 0.01;
  static constexpr int32_t codes[5] = {-1, 2, 3, 3, -3};
};

inline std::vector<TriadPlacementCase> TriadPlacementCases() {
  using S = TriadPlacementSetting;
  const double *J = S::J;
  const double A = S::A, L = S::L, fScale = S::fScale;
  // Signs of the Y and Z terms: sy = -1 matches the g_bFlipY = true written by
  // SetTriadPlacementState, and sz = 1 matches the clear flip Z.
  const float sy = -1, sz = 1;
  return {
      {"rotary table", 11, 3, {}, [=](const float *) { return Rz(J[2] * A); }, false, true},
      {"offset rotary table, workpiece frame", 18, 4, {{5, 0.1f}, {6, 0.2f}, {7, 0.3f}, {8, 1}},
       [=](const float *p) { return Chain({Tilt(p[5], sy * p[6], sz * p[7]), Rz(J[3] * A)}); }, false, true},
      {"offset rotary table, base frame", 18, 4, {{0, 50}, {1, 60}, {4, 70}, {8, 0}},
       [=](const float *p) {
         // Base-frame offsets here divide by 110 instead of L. p[0] = 50 gives X -0.364, p[1] = 60
         // gives Y +0.436, and p[4] = 70 gives Z -0.509 + 0.11 = -0.399.
         const double M = 110;
         return Chain({T(-0.8 * p[0] / M, -sy * 0.8 * p[1] / M, -0.8 * p[4] / M + 0.11),
                       T(-J[0] * fScale, J[1] * fScale, J[2] * fScale), Rz(J[3] * A)});
       },
       false, true},
      {"offset rotary table, base frame, no offsets", 18, 4, {{4, 70}, {8, 0}},
       [=](const float *) {
         // Only params 4 and 8 are written, and the expected shift is just (0, 0, 0.11) with no
         // p[4] term. The joint shift stays (-0.1, 0.2, 0.3).
         return Chain({T(0, 0, 0.11), T(-J[0] * fScale, J[1] * fScale, J[2] * fScale), Rz(J[3] * A)});
       },
       false, true},
      {"offset rotary table, neither frame", 18, 4, {{5, 0.1f}, {8, 2}}, [](const float *) { return Identity(); },
       false, true},
      {"double rotary table", 17, 5, {{0, 50}, {1, 60}, {4, 70}, {5, 80}},
       [=](const float *p) {
         // With L = 200 the first shift is (0.28, -0.2 + 0.675, 0.24 + 0.45) = (0.28, 0.475,
         // 0.69), followed by Rx(60) and Rz(-25).
         return Chain({T(0.8 * p[4] / L, sy * 0.8 * p[0] / L + 0.675, sz * 0.8 * p[1] / L + 0.45),
                       Rx(3 * J[3] * A), T(-0.8 * p[4] / L, sy * 0.8 * (p[5] - p[0]) / L, 0), Rz(-J[4] * A),
                       T(0.8 * p[4] / L, -sy * 0.8 * p[5] / L, -sz * 0.8 * p[1] / L)});
       },
       false, true},
      {"offset double rotary table, workpiece frame", 19, 5,
       {{0, 50}, {1, 60}, {4, 70}, {5, 80}, {8, 10}, {9, 20}, {10, 0.1f}, {11, 0.2f}, {12, 0.3f}, {13, 1}},
       [=](const float *p) {
         return Chain({T((0.8 * p[8] - 0.8 * p[4]) / L, sy * 0.8 * p[0] / L + 0.675, sz * 0.8 * p[1] / L + 0.45),
                       Rx(3 * J[3] * A),
                       T(0.8 * (p[4] - p[8]) / L, sy * 0.8 * (p[5] - p[0]) / L, sz * 0.8 * (p[9] - p[1]) / L),
                       Tilt(-p[10], sy * p[11], sz * p[12]), Rz(-J[4] * A)});
       },
       false, true},
      {"offset double rotary table, base frame", 19, 5, {{0, 50}, {1, 60}, {4, 70}, {5, 80}, {13, 0}},
       [=](const float *p) {
         // With the parameters given, the three offset shifts sum to (0.28, 0.675, 0.45). Unlike
         // the workpiece frame, both rotations come after the joint shift (-0.1, -0.2, 0.3).
         return Chain({T(0.8 * p[4] / L, sy * 0.8 * p[0] / L + 0.675, sz * 0.8 * p[1] / L + 0.45),
                       T(-0.8 * p[4] / L, sy * 0.8 * (p[5] - p[0]) / L, 0),
                       T(0.8 * p[4] / L, -sy * 0.8 * p[5] / L, -sz * 0.8 * p[1] / L),
                       T(-J[0] * fScale, sy * J[1] * fScale, sz * J[2] * fScale), Rx(3 * J[3] * A), Rz(-J[4] * A)});
       },
       false, true},
      {"workpiece rotation and swing", 116, 5, {}, [](const float *) { return Rx(180); }, true, true},
      {"a kind without a rule", 1, 4, {}, [](const float *) { return Identity(); }, false, true},
      {"double rotary table without an X travel", 17, 5, {}, [](const float *) { return Identity(); }, false,
       false},
  };
}

// The robot state of a case.
inline void SetTriadPlacementState(const TriadPlacementCase &c) {
  using S = TriadPlacementSetting;
  // Starts from ResetRobotState so each case begins alike. FRAME parameters not listed in params
  // are left as the reset leaves them.
  ResetRobotState();
  SelectRobot(c.frame, c.axes);
  for (const auto &p : c.params) g_fFrameParam[p.first] = p.second;
  g_bFlipY = true;
  g_fAngleScale = static_cast<float>(S::A);
  // A zero X travel is what an unplaced case means, and the double rotary case with placed false
  // expects Identity.
  g_fAxisLength[0] = c.placed ? static_cast<float>(S::L) : 0.0f;
  for (int j = 0; j < 5; ++j) g_fJointPos[j] = static_cast<float>(S::J[j]);
}

}  // namespace robottest
