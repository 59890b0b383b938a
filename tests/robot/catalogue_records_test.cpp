// The catalogue's definitions of the special SCARAs, the swing SCARAs, the
// XYZ wrists, the deltas and spider, the spraying arm, the gantries, the
// five-bar arm, the rotary tables and the XY slide; the three-axis delta, the
// UVW stage, the five-joint, palletising, telescopic, six-axis and
// collaborative arms and the hexapods: their records for one
// fixture parameter set, their relations, the direction settings and the
// stated edge cases. Expected values are written out from the models'
// descriptions, not taken from the catalogue's own tables.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "frame_table.h"
#include "model_store.h"
#include "param_names.h"
#include "robot_test_support.h"

namespace {

// One definition run into storage of its own.
struct Built {
  // Holds the record that the definition fills and its three value blocks, indexed table, then
  // part, then column. The readers below index straight into it without bounds checks. Callers
  // keep part below kPartCount and the column below 3, as every loop in this file does.
  robottest::OwnedRecord owned;
  // The axis map, description and parameter list are value-initialised here and filled only
  // through the pointers Build hands to pfnDefine. A Built returned early keeps them as
  // initialised.
  FrameAxisMap axisMap{};
  FrameDescription description{};
  FrameParamList paramList{};
  const ModelRecord &rec() const { return owned.rec; }
  // P reads block 0, T block 1 and R block 2 of the same part and column. The expected R values in
  // this file are degree values such as 180 and -90.
  double P(int part, int k) const { return owned.blocks[0][part][k]; }
  double T(int part, int k) const { return owned.blocks[1][part][k]; }
  double R(int part, int k) const { return owned.blocks[2][part][k]; }
};

// Finds the catalogue entry for frame and axes and runs its define function into a fresh Built. It
// reports through EXPECT rather than ASSERT, so a missing entry or define function fails the check
// but still returns a Built. The calling test then goes on and fails on values instead of
// stopping.
Built Build(int frame, int axes, const RobotState &state) {
  Built b;
  // The third argument selects variant 0. The one test that needs variant 1 of FRAME 76 repeats
  // these steps by hand instead of calling Build.
  const int i = FindFrameEntry(frame, axes, 0);
  EXPECT_GE(i, 0) << frame << "/" << axes;
  // Without an entry there is nothing to copy or call, so the untouched Built is returned.
  if (i < 0) return b;
  // The entry is copied into the record before the define function runs, so the record carries the
  // catalogue entry it was built from.
  b.owned.rec.entry = g_FrameTable[i];
  EXPECT_NE(g_FrameTable[i].pfnDefine, nullptr) << frame << "/" << axes;
  if (!g_FrameTable[i].pfnDefine) return b;
  // Each define function is expected to return 0 for every input used here, the degenerate ones
  // included.
  EXPECT_EQ(g_FrameTable[i].pfnDefine(&b.owned.rec, state, &b.axisMap, &b.description, &b.paramList), 0);
  return b;
}

// P[k] = 100 + 10 k: every parameter distinct and non-zero. Axis travels
// x 200, y 300, z 600.
RobotState Fixture() {
  // A fresh state per call, so a test can change a copy without affecting the fixture used by
  // later cases.
  RobotState s;
  // Worked values: P0 = 100, P1 = 110, P3 = 130, P8 = 180. Many expected values below are these
  // numbers times a scale; for example, d = 1/130 is 1/P3.
  for (int k = 0; k < kFrameParamCount; ++k) s.fFrameParam[k] = 100.0f + 10.0f * k;
  // Only the first three travels are set, and the FRAME 11, 15, 17 and 104 scale checks depend on
  // them.
  s.fAxisLength[0] = 200;
  s.fAxisLength[1] = 300;
  s.fAxisLength[2] = 600;
  return s;
}

// One joint's column of the record's four coupling rows: first goes to row 0, last to row 1,
// motion to row 2 and code to row 3. The direction settings only ever leave code unchanged or
// negate it.
struct Axis {
  int first, last, motion, code;
};

// The expected head of one catalogue member under the fixture. It holds the name and parameter
// texts, the scale, the units axis and pulses, the triad, the draw kinds of the leading parts, the
// coupling of the leading joints and the axis map kinds.
struct Member {
  int frame, axes;
  const char *name;
  int nParams;
  const char *params;
  double scale;
  int unitsAxis;
  // For example, 130 for FRAME 106 is P3 = 100 + 10·3, and 190 for FRAME 86 is P9. It is compared
  // exactly, since a copied float needs no tolerance.
  float pulses;  // the fixture parameter copied
  float triad[3];
  std::vector<int> kinds;  // iDraw, zero beyond
  std::vector<Axis> coupling;  // flags clear, zero beyond
  // Compared with the axis map's iJointKind and iWorldKind for all six joints; unused joints carry
  // 0.
  int joints[6], worlds[6];
};

// Character arrays so the two-axis rows can use them directly as params, while ParamsOf joins them
// with kEnd3 or kEnd4 for the three- and four-axis lists.
const char kGeared106[] =
    "大关节轴长度,小关节轴长度,大关节转动一圈小关节变动的圈数,大关节轴一圈的脉冲数,小关节轴一圈脉冲数";
const char kGeared107[] =
    "大关节轴长度,小关节轴长度,小关节转动一圈旋转关节变动的圈数,大关节轴一圈的脉冲数,小关节轴一圈脉冲数";
// With the five base names, kEnd3 gives the seven names of the three-axis lists and kEnd4 the
// eight of the four-axis lists, matching nParams 7 and 8.
const std::string kEnd3 = ",末端旋转轴脉冲数,末端旋转轴x方向偏移长度";
const std::string kEnd4 = kEnd3 + ",末端旋转轴转一圈升降轴移动的距离";
// Nine names for FRAME 101; FRAME 105 appends one, giving its nParams of 10.
const std::string kSwing =
    "关节轴1的长度,关节轴2的长度,关节轴1一圈脉冲数,关节轴2一圈脉冲数,虚拟V轴一圈脉冲数,摆动半径,"
    "虚拟w轴一圈脉冲数,零点时x方向的偏移,零点时y方向的偏移";
const std::string kWrist =
    "摆动轴长度,垂直旋转轴一圈脉冲数,摆动旋转轴一圈脉冲数,零点时末端与V旋转中心的x偏移,零点时末端与V旋转中心的y偏移";
// kTable4 has four names for FRAME 11; kTable9 extends it to nine for FRAME 18. The counts match
// those rows' nParams.
const std::string kTable4 = "旋转中心与工作点的x方向偏移,旋转中心与工作点的y方向偏移,旋转台轴一圈脉冲数,旋转台与XY是否逆时针的关系";
const std::string kTable9 = kTable4 + ",工作点的z方向偏移,x方向的旋转角度,y方向的旋转角度,z方向的旋转角度,是否使用工件坐标";
// kDouble8 has eight names for FRAME 17; kDouble14 extends it to fourteen for FRAME 19.
const std::string kDouble8 =
    "旋转中心1与工作点的y方向偏移,旋转中心1与工作点的z方向偏移,旋转台1一圈脉冲数,旋转台1与YZ是否逆时针的关系,"
    "旋转中心2与工作点的x方向偏移,旋转中心2与工作点的y方向偏移,旋转台2一圈脉冲数,旋转台2与XY是否逆时针的关系";
const std::string kDouble14 = kDouble8 + ",旋转1中心的x坐标,旋转2中心的z坐标,x方向的旋转角度,y方向的旋转角度,z方向的旋转角度,是否使用工件坐标";
// Eleven names for FRAME 12 and 14. The three-axis list is the same text without the last name,
// which the FRAME 2 prefix check relies on.
const std::string kDelta4 =
    "上间距半径,下间距半径,上杆长度,下杆长度,关节轴1一圈脉冲数,关节轴2一圈脉冲数,关节轴3一圈脉冲数,"
    "末端与下面中心点的x偏移,末端与下面中心点的y偏移,末端与下面中心点的z偏移,末端旋转轴一圈脉冲数";
// Six names; the four-axis spider adds one more in ParamsOf, giving seven.
const std::string kSpider6 =
    "大外切圆的半径,小外切圆的半径,连杆的长度,末端点到小外切圆圆心的x的偏移,末端点到小外切圆圆心的y的偏移,"
    "末端点到小外切圆圆心的z的偏移";

// Second half.
const std::string kDelta3 =
    "上间距半径,下间距半径,上杆长度,下杆长度,关节轴1一圈脉冲数,关节轴2一圈脉冲数,关节轴3一圈脉冲数,"
    "末端与下面中心点的x偏移,末端与下面中心点的y偏移,末端与下面中心点的z偏移";
const std::string kFiveJoint =
    "底座的水平方向偏移,底座的垂直方向偏移,底座轴一圈脉冲数,大臂轴长度,小臂轴长度,小小臂轴长度,大臂轴一圈脉冲数,"
    "小臂轴一圈脉冲数,小小臂轴一圈脉冲数,末端旋转轴一圈脉冲数,末端零点位置时x方向偏移,末端零点位置时y方向偏移,"
    "大臂小臂零点位置时的偏移";
// Nine names for FRAME 3 with three axes; the four-axis list adds one, giving nParams 10.
const std::string kPallet3 =
    "底座的水平方向偏移,底座的垂直方向偏移,底座轴一圈脉冲数,大臂轴长度,小臂轴长度,大臂轴一圈脉冲数,小臂轴一圈脉冲数,"
    "末端的水平偏移,末端的垂直偏移";
const std::string kTele2 = "伸缩轴零点时的长度,大旋转轴一圈脉冲数,伸缩轴一个长度单位脉冲数";
// Nineteen names for FRAME 6; FRAME 26, 46 and 36 each append a different twentieth name.
const std::string kSix19 =
    "大盘的垂直高度,1轴到2轴的X偏移,大摆臂的长度,3轴到4轴的垂直距离,3轴到5轴的水平距离,5转一圈6转动的圈数,"
    "关节轴1一圈脉冲数,关节轴2一圈脉冲数,关节轴3一圈脉冲数,关节轴4一圈脉冲数,关节轴5一圈脉冲数,关节轴6一圈脉冲数,"
    "虚拟姿态轴一圈脉冲数,末端到5轴的x偏移,末端到5轴的y偏移,末端到5轴的z偏移,焊枪针头的x偏移,焊枪针头的y偏移,"
    "焊枪针头的z偏移";
// A tab follows each comma here. The name reader drops exactly one tab after a comma, so the names
// it returns carry none.
const std::string k78 =
    "大盘的垂直高度,\t1轴到2轴的X偏移,\tJ1 轴与 J2 轴之间的 Y 方向水平距离,\tJ2 轴到 J3 轴之间的主臂长度,"
    "\tJ3 轴到 J5 轴之间的主臂长度,\tJ3 轴到 J4 轴之间的垂直偏移（高度差）,\tJ6 轴轴长度,\t关节轴1一圈脉冲数,"
    "\t关节轴2一圈脉冲数,\t关节轴3一圈脉冲数,\t关节轴4一圈脉冲数,\t关节轴5一圈脉冲数,\t关节轴6一圈脉冲数,"
    "\t虚拟姿态轴一圈脉冲数,\t末端到5轴的x偏移,\t末端到5轴的y偏移,\t末端到5轴的z偏移,\t焊枪针头的x偏移,"
    "\t焊枪针头的y偏移,\t焊枪针头的z偏移";
// The FRAME 78 text with two names inserted at indices 7 and 8. Every later FRAME 86 parameter
// therefore sits two places further on, which the 78/86 comparison undoes by shifting values.
const std::string k86 =
    "大盘的垂直高度,\t1轴到2轴的X偏移,\tJ1 轴与 J2 轴之间的 Y 方向水平距离,\tJ2 轴到 J3 轴之间的主臂长度,"
    "\tJ3 轴到 J5 轴之间的主臂长度,\tJ3 轴到 J4 轴之间的垂直偏移（高度差）,\tJ6 轴轴长度,"
    "\tJ4 到 J6 轴之间的 X 方向偏移,\tJ4 到 J6 轴之间的 Y 方向偏移,\t关节轴1一圈脉冲数,"
    "\t关节轴2一圈脉冲数,\t关节轴3一圈脉冲数,\t关节轴4一圈脉冲数,\t关节轴5一圈脉冲数,\t关节轴6一圈脉冲数,"
    "\t虚拟姿态轴一圈脉冲数,\t末端到5轴的x偏移,\t末端到5轴的y偏移,\t末端到5轴的z偏移,\t焊枪针头的x偏移,"
    "\t焊枪针头的y偏移,\t焊枪针头的z偏移";
// Eleven names. The FRAME 88 list adds one, giving the twelve the name reader test counts, while
// kCobot20 adds nine for the twenty-name lists.
const std::string kCobot12 =
    "1轴的垂直距离,2轴的垂直距离,3轴的垂直距离,4轴相对1轴旋转中心水平距离,5轴的垂直距离,6轴旋转中心相对4轴的水平距离,"
    "关节轴1一圈脉冲数,关节轴2一圈脉冲数,关节轴3一圈脉冲数,关节轴4一圈脉冲数,关节轴5一圈脉冲数";
const std::string kCobot20 = kCobot12 +
    ",关节轴6一圈脉冲数,虚拟姿态轴一圈脉冲数,末端到5轴的x偏移,末端到5轴的y偏移,末端到5轴的z偏移,焊枪针头的x偏移,"
    "焊枪针头的y偏移,焊枪针头的z偏移,4关节轴心y方向的偏移";
const std::string kHexapod =
    "动平台的半径,动平台的短边角度,静平台的半径,静平台的短边角度,初始杆长度,最小杆长度,最大杆长度,姿态轴一圈的脉冲数,"
    "末端到动平台中心的垂直距离,末端到动平台中心的X偏移,末端到动平台中心的Y偏移,焊枪针头的x偏移,焊枪针头的y偏移,"
    "焊枪针头的z偏移";

// Coupling rows shared by several members, one Axis per joint, starting at joint 0. Joints past
// the end of a list are expected to be all zero.
const std::vector<Axis> kGeared2 = {{3, 4, 2, 3}, {4, 4, 2, 3}};
const std::vector<Axis> kGeared3 = {{3, 6, 2, 3}, {4, 6, 2, 3}, {5, 6, 2, 3}};
const std::vector<Axis> kGeared4 = {{3, 6, 2, 3}, {4, 6, 2, 3}, {5, 6, 2, 3}, {5, 6, 1, 3}};
const std::vector<Axis> kSwing5 = {{2, 8, 2, 3}, {3, 8, 2, 3}, {4, 8, 1, 3}, {4, 8, 2, 3}, {7, 8, 2, -2}};
const std::vector<Axis> kWrist5 = {{6, 9, 1, 1}, {6, 9, 1, 2}, {7, 9, 1, 3}, {8, 9, 2, 3}, {9, 9, 2, -2}};
const std::vector<Axis> kWorkpiece116 = {{5, 6, 1, -1}, {7, 10, 1, -2}, {8, 10, 1, 3}, {5, 6, 2, -1}, {9, 10, 2, -2}};
const std::vector<Axis> kDoubleTable = {{6, 8, 1, -1}, {6, 8, 1, 2}, {7, 8, 1, 3}, {9, 11, 2, 1}, {10, 11, 2, -3}};
// Used by FRAME 12, 14 and 2. Only three joints are coupled, so the fourth joint of the four-axis
// deltas has all-zero rows.
const std::vector<Axis> kDelta = {{2, 2, 2, -1}, {3, 3, 2, -1}, {4, 4, 2, 1}};
// kSix10 and kSix13 differ in the last index, 10 against 13, and in the later first indices,
// matching the longer part chains of FRAME 78 and 86.
const std::vector<Axis> kSix10 = {{2, 10, 2, 3}, {4, 10, 2, 2}, {6, 10, 2, 2}, {7, 10, 2, 1}, {8, 10, 2, 2},
                                  {9, 10, 2, 1}};
const std::vector<Axis> kSix13 = {{2, 13, 2, 3}, {4, 13, 2, 2}, {5, 13, 2, 2}, {8, 13, 2, 1}, {9, 13, 2, 2},
                                  {10, 13, 2, 1}};
const std::vector<Axis> kCobot5 = {{3, 10, 2, 3}, {4, 10, 2, 2}, {5, 10, 2, 2}, {6, 10, 2, 2}, {9, 10, 2, -3}};
// Draw kinds of the leading parts. Any part after the list must have kind 0 and zero P, T and R
// cells.
const std::vector<int> kSixKinds = {1, 1, 5, 6, 2, 7, 5, 7, 1, 1};
const std::vector<int> kWristBoxKinds = {1, 1, 5, 6, 2, 2, 7, 5, 2, 7, 1, 1, 10};
const std::vector<int> kCobotKinds = {1, 1, 5, 6, 6, 1, 7, 7, 1, 10};

// Built once on first call as a function-local static and shared by every test that loops over the
// members.
const std::vector<Member> &Members() {
  // With the fixture, |P0| + |P1| = 100 + 110 = 210, so m11 ≈ 0.00381. It is the FRAME 11 and 18
  // scale, and FRAME 11's triad is (-100·m11, -110·m11, 0.11).
  const double m11 = 0.8 / 210;  // 0.8 / (|P0| + |P1|)
  // Field order follows Member. For FRAME 102 the triad z is 120/130 + 1 ≈ 1.923, that is P2/P3 +
  // 1. An empty params text is filled in by ParamsOf.
  static const std::vector<Member> members = {
      {106, 2, "FRAME106-特殊SCARA-2轴", 5, kGeared106, 0.01, 0, 130, {-0.5f, 0, 0.35f}, {1, 1, 3, 3}, kGeared2,
       {2, 2, 0, 0, 0, 0}, {1, 2, 0, 0, 0, 0}},
      {106, 3, "FRAME106-特殊SCARA-3轴", 7, "", 0.01, 0, 130, {-0.5f, 0, 0.35f}, {1, 1, 3, 3, 1, 3}, kGeared3,
       {2, 2, 2, 0, 0, 0}, {1, 2, 6, 0, 0, 0}},
      {106, 4, "FRAME106-特殊SCARA-4轴", 8, "", 0.01, 0, 130, {-0.5f, 0, 0.35f}, {1, 1, 3, 3, 1, 3}, kGeared4,
       {2, 2, 2, 1, 0, 0}, {1, 2, 6, 3, 0, 0}},
      {107, 2, "FRAME107-特殊SCARA-2轴", 5, kGeared107, 0.01, 0, 130, {-0.5f, 0, 0.35f}, {1, 1, 3, 3}, kGeared2,
       {2, 2, 0, 0, 0, 0}, {1, 2, 0, 0, 0, 0}},
      {107, 3, "FRAME107-特殊SCARA-3轴", 7, "", 0.01, 0, 130, {-0.5f, 0, 0.35f}, {1, 1, 3, 3, 1, 3}, kGeared3,
       {2, 2, 2, 0, 0, 0}, {1, 2, 6, 0, 0, 0}},
      {107, 4, "FRAME107-特殊SCARA-4轴", 8, "", 0.01, 0, 130, {-0.5f, 0, 0.35f}, {1, 1, 3, 3, 1, 3}, kGeared4,
       {2, 2, 2, 1, 0, 0}, {1, 2, 6, 3, 0, 0}},
      {101, 5, "FRAME101-SCARA+摆动-5轴", 9, "", 0.01, 0, 120, {-0.5f, 0, 0.3f}, {4, 3, 3, 1, 1, 4, 4, 1}, kSwing5,
       {2, 2, 1, 2, 2, 0}, {1, 2, 3, 6, 0, 0}},
      {105, 5, "FRAME105-SCARA+摆动-5轴", 10, "", 0.01, 0, 120, {-0.5f, 0, 0.3f}, {4, 3, 3, 1, 1, 4, 4, 1}, kSwing5,
       {2, 2, 1, 2, 2, 0}, {1, 2, 3, 6, 5, 0}},
      {108, 5, "FRAME108-特殊5轴SCARA-5轴", 9, "", 0.008, 0, 120, {-1, 0, 0.55f}, {1, 1, 2, 4, 3, 4, 1, 7, 1},
       {{5, 9, 2, 3}, {6, 9, 2, 3}, {3, 9, 1, 3}, {9, 9, 2, 3}, {8, 9, 2, 2}}, {2, 2, 1, 2, 2, 0}, {1, 2, 3, 6, 5, 0}},
      {100, 5, "FRAME100-XYZ+2轴手腕，虚拟轴定义3个-5轴", 5, "", 0.001, 3, 110, {0, 0.675f, 0.775f},
       {2, 2, 2, 2, 2, 2, 2, 1, 1}, kWrist5, {1, 1, 1, 2, 2, 0}, {1, 2, 3, 0, 0, 0}},
      {104, 4, "FRAME104-XYZ+2轴手腕，虚拟轴定义4个-4轴", 5, "", 0.002, 3, 110, {0, 0.675f, 0.775f},
       {2, 2, 2, 2, 2, 2, 2, 1}, {{6, 8, 1, 1}, {6, 8, 1, 2}, {7, 8, 1, 3}, {8, 8, 2, 3}}, {1, 1, 1, 2, 0, 0},
       {1, 2, 3, 6, 0, 0}},
      {104, 5, "FRAME104-XYZ+2轴手腕，虚拟轴定义5个-5轴", 5, "", 0.001, 3, 110, {0, 0.675f, 0.775f},
       {2, 2, 2, 2, 2, 2, 2, 1, 1}, kWrist5, {1, 1, 1, 2, 2, 0}, {1, 2, 3, 6, 5, 0}},
      {102, 2, "FRAME102-2轴delta-2轴", 8,
       "上间距半径,下间距半径,上杆长度,下杆长度,关节轴1一圈脉冲数,关节轴2一圈脉冲数,末端与下面中心点的x偏移,"
       "末端与下面中心点的y偏移",
       1.0 / 130, 0, 140, {0, 0, static_cast<float>(120.0 / 130 + 1)}, {2, 1, 1, 0}, {{2, 2, 2, -2}, {3, 3, 2, 2}},
       {2, 2, 0, 0, 0, 0}, {1, 2, 0, 0, 0, 0}},
      {103, 4, "FRAME103-码垛变形，喷涂机械手-4轴", 9,
       "底座的水平方向偏移,底座的垂直方向偏移,底座轴一圈脉冲数,大臂轴长度,小臂轴长度,小小臂轴长度,大臂轴一圈脉冲数,"
       "小臂轴一圈脉冲数,小小臂轴一圈脉冲数",
       1.0 / 130, 0, 120, {0, 0, 0.31f}, {1, 1, 4, 3, 3, 4, 1}, {{2, 7, 2, 3}, {4, 7, 2, 2}, {5, 7, 2, 2}, {6, 7, 2, 2}},
       {2, 1, 1, 1, 0, 0}, {1, 2, 3, 5, 0, 0}},
      {110, 3, "FRAME110-XY+1轴手腕，虚拟轴定义2个-3轴", 3,
       "零点时末端与V旋转中心的x偏移,零点时末端与V旋转中心的y偏移,垂直旋转轴一圈脉冲数", 0.01, 2, 120,
       {0, 0.675f, 0.775f}, {2, 2, 2, 2, 2, 2, 2, 1, 1}, {{6, 9, 1, 1}, {7, 9, 1, 2}, {8, 9, 2, 3}},
       {1, 1, 2, 0, 0, 0}, {1, 2, 6, 0, 0, 0}},
      {112, 4, "FRAME112-XYZ+1轴摆动，虚拟轴定义4个-4轴", 4,
       "112 摆动轴长度,垂直旋转轴一圈脉冲数,摆动旋转轴一圈脉冲数,零点时末端与V旋转中心的x偏移,零点时末端与V旋转中心的y偏移",
       0.01, 3, 110, {0, 0.675f, 0.775f}, {2, 2, 2, 2, 2, 2, 2, 1, 1},
       {{6, 9, 1, 1}, {6, 9, 1, 2}, {7, 9, 1, 3}, {9, 9, 2, -2}}, {1, 1, 1, 2, 0, 0}, {1, 2, 3, 4, 0, 0}},
      {116, 5, "FRAME116-XYZ+工件旋转+摆动，虚拟轴定义5个-5轴", 4, "116 摆动轴长度,工件旋转轴一圈脉冲数,摆动旋转轴一圈脉冲数",
       0.01, 3, 110, {0.5f, 0, 0.5f}, {2, 2, 2, 2, 1, 10, 2, 2, 2, 8}, kWorkpiece116, {1, 1, 1, 2, 2, 0},
       {1, 2, 3, 4, 5, 0}},
      {118, 5, "FRAME118-XYZ+工件旋转+摆动，虚拟轴定义5个-5轴", 5,
       "118 摆动轴长度,工件旋转轴一圈脉冲数,摆动旋转轴一圈脉冲数,旋转中心与工作点的y方向偏移, 旋转中心与工作点的z方向偏移",
       0.01, 3, 110, {0.5f, 0, 0.5f}, {2, 2, 2, 2, 2, 10, 2, 2, 2, 8},
       {{5, 6, 1, -1}, {7, 10, 1, 2}, {8, 10, 1, 3}, {5, 6, 2, 1}, {9, 10, 2, 2}}, {1, 1, 1, 2, 2, 0},
       {1, 2, 3, 4, 5, 0}},
      {117, 2, "FRAME117-2轴5连杆非对称并联机械手-2轴", 3, "117  5连杆长度", 0.01, 0, 160, {0, 0, 0.3f}, {1, 1, 1, 1},
       {{1, 2, 2, -2}, {3, 4, 2, -2}}, {2, 2, 0, 0, 0, 0}, {1, 2, 0, 0, 0, 0}},
      {12, 4, "FRAME12-4轴delta，R类型控制器支持-4轴", 11, "", 1.0 / 130, 0, 140,
       {0, 0, static_cast<float>(120.0 / 130 + 1)}, {1, 1, 1, 1, 0}, kDelta, {2, 2, 2, 2, 0, 0}, {1, 2, 3, 0, 0, 0}},
      {14, 4, "FRAME14-4轴delta，R类型控制器支持-4轴", 11, "", 1.0 / 130, 0, 140,
       {0, 0, static_cast<float>(120.0 / 130 + 1)}, {1, 1, 1, 1, 0}, kDelta, {2, 2, 2, 2, 0, 0}, {1, 2, 3, 6, 0, 0}},
      {13, 3, "FRAME13-3轴垂直蜘蛛手，R类型控制器支持-3轴", 6, "", 0.7 / 120, -1, 160, {0, 0, 1.2f},
       {2, 2, 2, 2, 2, 2, 2, 2, 2, 0}, {}, {1, 1, 1, 0, 0, 0}, {1, 2, 3, 0, 0, 0}},
      {13, 4, "FRAME13-4轴垂直蜘蛛手，R类型控制器支持-4轴", 7, "", 0.7 / 120, 3, 160, {0, 0, 1.2f},
       {2, 2, 2, 2, 2, 2, 2, 2, 2, 0}, {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 3}}, {1, 1, 1, 2, 0, 0},
       {1, 2, 3, 6, 0, 0}},
      {11, 3, "FRAME11-旋转台-3轴", 4, "", m11, 2, 120,
       {static_cast<float>(-100 * m11), static_cast<float>(-110 * m11), 0.11f}, {2, 9, 3, 3, 9},
       {{3, 5, 1, 1}, {3, 5, 1, 2}, {1, 2, 2, 3}}, {1, 1, 2, 0, 0, 0}, {1, 2, 0, 0, 0, 0}},
      {18, 4, "FRAME18-偏移旋转台-4轴", 9, "", m11, 3, 120, {0, 0, 0.11f}, {2, 9, 3, 3, 9},
       {{3, 5, 1, 1}, {3, 5, 1, 2}, {3, 5, 1, 3}, {1, 2, 2, 3}}, {1, 1, 1, 2, 0, 0}, {1, 2, 3, 0, 0, 0}},
      {17, 5, "FRAME17-双旋转台-5轴", 8, "", 0.004, 3, 120, {0, 0, 0}, {2, 2, 2, 2, 2, 2, 2, 9, 9, 9, 2},
       kDoubleTable, {1, 1, 1, 2, 2, 0}, {1, 2, 3, 0, 0, 0}},
      {19, 5, "FRAME19-偏移双旋转台-5轴", 14, "", 0.004, 3, 120, {0, 0, 0}, {2, 2, 2, 2, 2, 2, 2, 9, 9, 9, 2},
       kDoubleTable, {1, 1, 1, 2, 2, 0}, {1, 2, 3, 0, 0, 0}},
      {15, 2, "FRAME15-XY滑台-2轴", 4, "J1正向时x方向,J1正向时y方向,J2正向时x方向,J2正向时y方向", 0.005, -1, 120,
       {0, 0, 0.775f}, {2, 2, 2, 2, 2, 2, 1, 1}, {{7, 7, 2, 3}, {8, 8, 2, 3}, {5, 6, 1, 2}, {6, 6, 1, 1}},
       {2, 2, 0, 0, 0, 0}, {1, 2, 0, 0, 0, 0}},
      // Second half.
      {2, 3, "FRAME2-3轴delta，R类型控制器支持-3轴", 10, "", 1.0 / 130, 0, 140,
       {0, 0, static_cast<float>(120.0 / 130 + 1)}, {1, 1, 1, 1, 0}, kDelta, {2, 2, 2, 0, 0, 0}, {1, 2, 3, 0, 0, 0}},
      {33, 3, "FRAME33-UVW 对位平台，虚拟轴定义3个-3轴", 3, "33 U V W 轴的距离参数,虚拟旋转轴一圈脉冲数,U V W 轴的方向",
       0.01, 0, 130, {0, 0, 0}, {2, 2, 2, 2, 10}, {{1, 1, 1, 1}, {2, 2, 1, 2}, {3, 3, 1, 2}, {4, 4, 2, 3}},
       {1, 1, 1, 2, 0, 0}, {1, 2, 3, 4, 0, 0}},
      {25, 5, "FRAME25-5关节机械手-5轴", 13, "", 0.8 / 130, 0, 120, {-0.5f, 0, 0.1f}, {1, 1, 5, 6, 6, 6, 7, 1, 1},
       {{2, 9, 2, 3}, {4, 9, 2, 2}, {5, 9, 2, 2}, {7, 9, 2, 2}, {8, 9, 2, 3}}, {2, 2, 2, 2, 2, 0}, {1, 2, 3, 5, 6, 0}},
      {3, 3, "FRAME3-码垛机械手-3轴", 9, "", 1.0 / 130, 0, 120, {-0.5f, 0, 0.1f}, {1, 1, 5, 6, 1, 2, 1, 1},
       {{2, 8, 2, 3}, {4, 8, 2, 2}, {5, 8, 2, 2}}, {2, 1, 1, 0, 0, 0}, {1, 2, 3, 0, 0, 0}},
      {3, 4, "FRAME3-码垛机械手-4轴", 10, "", 1.0 / 130, 0, 120, {-0.5f, 0, 0.1f}, {1, 1, 5, 6, 1, 2, 1, 1},
       {{2, 8, 2, 3}, {4, 8, 2, 2}, {5, 8, 2, 2}, {7, 8, 2, 3}}, {2, 1, 1, 2, 0, 0}, {1, 2, 3, 6, 0, 0}},
      {5, 2, "FRAME5-旋转伸缩机械手-2轴", 3, "", 0.01, 0, 110, {-0.5f, 0, 0.02f}, {1, 1, 4, 4},
       {{3, 4, 2, 3}, {4, 4, 1, 1}}, {2, 1, 0, 0, 0, 0}, {1, 2, 0, 0, 0, 0}},
      {5, 3, "FRAME5-旋转伸缩机械手-3轴", 4, "", 0.01, 0, 110, {-0.5f, 0, 0.02f}, {1, 1, 4, 4, 1},
       {{3, 5, 2, 3}, {4, 5, 1, 1}, {5, 5, 2, 3}}, {2, 1, 2, 0, 0, 0}, {1, 2, 6, 0, 0, 0}},
      {6, 6, "FRAME6-6自由度机械手，R类型控制器支持-6轴", 19, "", 1.0 / 120, 0, 160, {-0.5f, 0, 0.3f}, kSixKinds,
       {{2, 10, 2, 3}, {4, 10, 2, 2}, {5, 10, 2, 2}, {7, 10, 2, 1}, {8, 10, 2, 2}, {9, 10, 2, 1}},
       {2, 2, 2, 2, 2, 2}, {1, 2, 3, 4, 5, 6}},
      {26, 6, "FRAME26-特殊6自由度-6轴", 20, "", 1.0 / 120, 0, 160, {-0.5f, 0, 0.3f}, kSixKinds, kSix10,
       {2, 2, 2, 2, 2, 2}, {1, 2, 3, 4, 5, 6}},
      {46, 6, "FRAME46-特殊6自由度-6轴", 20, "", 1.0 / 120, 0, 160, {-0.5f, 0, 0.3f}, kSixKinds, kSix10,
       {2, 2, 2, 2, 2, 2}, {1, 2, 3, 4, 5, 6}},
      {36, 6, "FRAME36-特殊6自由度-6轴", 20, "", 1.0 / 120, 0, 160, {-0.5f, 0, 0.3f},
       {1, 1, 5, 6, 2, 2, 7, 5, 7, 1, 1, 10},
       {{2, 12, 2, 3}, {4, 12, 2, 2}, {5, 12, 2, 2}, {8, 12, 2, 1}, {9, 12, 2, 2}, {10, 12, 2, 1}},
       {2, 2, 2, 2, 2, 2}, {1, 2, 3, 4, 5, 6}},
      {78, 6, "FRAME78-6轴机械手-6轴", 20, "", 1.0 / 130, 0, 170, {-0.5f, 0, 0.3f}, kWristBoxKinds, kSix13,
       {2, 2, 2, 2, 2, 2}, {1, 2, 3, 4, 5, 6}},
      {86, 6, "FRAME86-6轴码垛机械手-6轴", 22, "", 1.0 / 130, 0, 190, {-0.5f, 0, 0.3f}, kWristBoxKinds, kSix13,
       {2, 2, 2, 2, 2, 2}, {1, 2, 3, 4, 5, 6}},
      {76, 6, "FRAME76-6轴协助机械手-6轴", 20, "", 0.01, 0, 160, {0, 0, 0.3f}, kCobotKinds,
       {{3, 10, 2, 3}, {4, 10, 2, 2}, {5, 10, 2, 2}, {6, 10, 2, 2}, {8, 10, 2, 3}, {9, 10, 2, 2}},
       {1, 1, 1, 1, 1, 1}, {1, 2, 3, 4, 5, 6}},
      {77, 6, "FRAME77-6轴协助机械手-6轴", 20, "", 0.01, 0, 160, {0, 0, 0.3f}, kCobotKinds,
       {{3, 10, 2, 3}, {4, 10, 2, -2}, {5, 10, 2, -2}, {6, 10, 2, -2}, {8, 10, 2, -3}, {9, 10, 2, -2}},
       {1, 1, 1, 1, 1, 1}, {1, 2, 3, 4, 5, 6}},
      {87, 5, "FRAME87-5轴协助机械手-5轴", 20, "", 0.01, 0, 160, {0, 0, 0.3f}, kCobotKinds, kCobot5,
       {1, 1, 1, 1, 1, 0}, {1, 2, 3, 4, 5, 0}},
      {88, 5, "FRAME88-5轴协助机械手-5轴", 20, "", 0.01, 0, 160, {0, 0, 0.3f}, kCobotKinds, kCobot5,
       {1, 1, 1, 1, 1, 0}, {1, 2, 3, 4, 5, 0}},
      {66, 6, "FRAME66-6足机械手-6轴", 14, "", 1.5 / 140, 0, 170, {0, 0, 0.11f},
       {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, {{1, 2, 1, 1}, {1, 2, 1, 2}, {1, 2, 1, 3}},
       {1, 1, 1, 1, 1, 1}, {1, 2, 3, 4, 5, 6}},
      {67, 6, "FRAME67-6足机械手-6轴", 14, "", 1.5 / 140, 0, 170, {0, 0, 0.11f},
       {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, {{1, 2, 1, 1}, {1, 2, 1, 2}, {1, 2, 1, 3}},
       {1, 1, 1, 1, 1, 1}, {1, 2, 3, 4, 5, 6}},
  };
  return members;
}

// The lists the table above leaves as "" (long ones built from pieces).
std::string ParamsOf(const Member &m) {
  // A non-empty params text is used as written. FRAME 13's rows leave it empty, but it is resolved
  // here before the switch, with the extra pulse name only for four axes.
  if (*m.params || m.frame == 13) {
    if (m.frame == 13) return m.axes == 4 ? kSpider6 + ",第四个关节轴一圈脉冲数" : kSpider6;
    return m.params;
  }
  // The remaining members are resolved by frame, and by axis count where the three- and four-axis
  // lists differ.
  switch (m.frame) {
    case 106: return std::string(kGeared106) + (m.axes == 3 ? kEnd3 : kEnd4);
    case 107: return std::string(kGeared107) + (m.axes == 3 ? kEnd3 : kEnd4);
    case 101: return kSwing;
    case 105: return kSwing + ",关节V轴旋转一圈导致关节Z轴变化的距离";
    case 108:
      return "关节轴1的长度,关节轴2的长度,关节轴1一圈脉冲数,关节轴2一圈脉冲数,虚拟V轴一圈脉冲数,摆动半径,"
             "摆动半径虚拟w轴一圈脉冲数,零点时x方向的偏移,零点时y方向的偏移";
    case 100: case 104: return kWrist;
    case 12: case 14: return kDelta4;
    case 11: return kTable4;
    case 18: return kTable9;
    case 17: return kDouble8;
    case 19: return kDouble14;
    case 2: return kDelta3;
    case 25: return kFiveJoint;
    case 3: return m.axes == 4 ? kPallet3 + ",末端轴的一圈脉冲数" : kPallet3;
    case 5: return m.axes == 3 ? kTele2 + ",末端旋转轴一圈脉冲数" : kTele2;
    case 6: return kSix19;
    case 26: return kSix19 + ",2转一圈3转动的圈数";
    case 46: return kSix19 + ",4转一圈5转动的圈数";
    case 36: return kSix19 + ",4关节轴心y方向的偏移";
    case 78: return k78;
    case 86: return k86;
    case 76: case 77: case 87: return kCobot20;
    case 88: return kCobot12 + ",虚拟姿态轴一圈脉冲数";
    case 66: case 67: return kHexapod;
  }
  // A frame with an empty text and no case gets "?". That never equals a real list, so an added
  // member without a case fails the text check.
  return "?";
}

// Used as the scoped-trace label and in failure messages, for example "106/4".
std::string Key(const Member &m) { return std::to_string(m.frame) + "/" + std::to_string(m.axes); }

// Builds every member once under the fixture and checks its texts, head values, draw kinds,
// coupling rows and axis map kinds against the table.
TEST(CatalogueRecords, HeadsKindsCouplingAndTexts) {
  const RobotState state = Fixture();
  for (const Member &m : Members()) {
    SCOPED_TRACE(Key(m));
    const Built b = Build(m.frame, m.axes, state);
    const ModelRecord &r = b.rec();
    EXPECT_EQ(b.description.strName, m.name);
    EXPECT_EQ(b.paramList.nParams, m.nParams);
    EXPECT_EQ(b.paramList.strParams, ParamsOf(m));
    EXPECT_EQ(b.description.entry.iFrame, m.frame);
    EXPECT_EQ(b.paramList.entry.iAxes, m.axes);
    EXPECT_EQ(b.axisMap.entry.iFrame, m.frame);
    // A relative tolerance, since the expected scale is a double such as 1/130 while the record's
    // value may be stored with less precision.
    EXPECT_NEAR(r.fScale, m.scale, 1e-6 * m.scale);
    EXPECT_EQ(r.iUnitsAxis, m.unitsAxis);
    EXPECT_EQ(r.fUnitsPulses, m.pulses);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(r.fOCoorInfor[k], m.triad[k], 1e-6) << "triad " << k;
    for (int i = 0; i < kPartCount; ++i) {
      // Parts beyond the member's kinds list must have kind 0; parts inside it are compared with
      // their listed kind.
      const int kind = i < static_cast<int>(m.kinds.size()) ? m.kinds[i] : 0;
      EXPECT_EQ(r.iDraw[i], kind) << "part " << i;
      // Untouched parts must also have every P, T and R cell at exactly zero. Parts inside the
      // list, even with kind 0, are not checked here.
      if (i >= static_cast<int>(m.kinds.size())) {
        for (int k = 0; k < 3; ++k) {
          EXPECT_TRUE(b.P(i, k) == 0 && b.T(i, k) == 0 && b.R(i, k) == 0) << "part " << i;
        }
      }
    }
    for (int j = 0; j < kJointAxes; ++j) {
      // Joints beyond the coupling list are expected to be all zero in the four rows.
      const Axis a = j < static_cast<int>(m.coupling.size()) ? m.coupling[j] : Axis{0, 0, 0, 0};
      EXPECT_EQ(r.iTogetherInfor[0][j], a.first) << "axis " << j;
      EXPECT_EQ(r.iTogetherInfor[1][j], a.last) << "axis " << j;
      EXPECT_EQ(r.iTogetherInfor[2][j], a.motion) << "axis " << j;
      EXPECT_EQ(r.iTogetherInfor[3][j], a.code) << "axis " << j;
      EXPECT_EQ(b.axisMap.iJointKind[j], m.joints[j]) << "axis " << j;
      EXPECT_EQ(b.axisMap.iWorldKind[j], m.worlds[j]) << "axis " << j;
    }
  }
}

// One cell of each formula shape, per member, for the fixture set.
TEST(CatalogueRecords, FormulaCells) {
  const RobotState state = Fixture();
  // Cosine and sine of 30 degrees, with π written to eight decimals; the difference from exact π
  // is far below the tolerance.
  const double c30 = std::cos(3.14159265 / 6), s30 = std::sin(3.14159265 / 6);
  // d = 1/P3, sp = 0.7/P2 and m11 = 0.8/(P0 + P1) for the fixture, all in double.
  const double d = 1.0 / 130, sp = 0.7 / 120, m11 = 0.8 / 210;
  // 1/P0 in single precision. The FRAME 117 cells are cast to float so the expected values are
  // rounded the same way.
  const float s117 = 1.0f / 100;
  // Second half: 0.8 / P3, 1 / P2, 1 / P1 and 1.5 / P4 of the fixture;
  // FRAME 78's column in single precision.
  const double f25 = 0.8 / 130, e = 1.0 / 120, c = 1.0 / 110, h = 1.5 / 140, deg = 180 / 3.14159265;
  // 100/130 and 110/130 rounded to float first, so the square root and arctangent for FRAME 78 are
  // taken from the same single-precision inputs.
  const float x78 = static_cast<float>(100 * d), y78 = static_cast<float>(110 * d);
  // Selects which block a cell reads: P for block 0, T for block 1, R for block 2.
  enum Table { P, T, R };
  // One checked cell: member, block, part, column and the expected value written out from the
  // model. For example, FRAME 101 P at part 4, column 0 is 0.01·√(170² + 180²) ≈ 2.476, using P7
  // and P8.
  const struct {
    int frame, axes;
    Table table;
    int part, k;
    double expected;
  } cells[] = {
      {106, 4, P, 2, 0, 1.0}, {106, 4, T, 3, 0, 1.0}, {106, 4, P, 3, 0, 1.1}, {106, 4, T, 4, 0, 1.1},
      {106, 4, P, 5, 0, 1.6}, {106, 4, P, 4, 1, -0.5}, {106, 4, T, 5, 2, -0.6}, {106, 4, R, 5, 2, 180},
      {107, 2, P, 3, 2, 0.5}, {106, 3, P, 6, 0, 0},
      {101, 5, P, 4, 0, 0.01 * std::sqrt(170.0 * 170 + 180.0 * 180)}, {101, 5, T, 5, 0, 1.7},
      {101, 5, T, 5, 1, 1.8}, {101, 5, P, 6, 0, 0.75}, {101, 5, P, 7, 1, 0.75}, {101, 5, T, 7, 2, -1.5},
      {101, 5, P, 2, 2, 0.3}, {101, 5, R, 5, 2, -90},
      {105, 5, P, 2, 2, 0.5}, {105, 5, P, 4, 0, 1.72}, {105, 5, T, 5, 1, 0.01}, {105, 5, P, 6, 2, 3.58},
      {105, 5, T, 6, 1, 3.58}, {105, 5, T, 7, 1, -1.79},
      {108, 5, P, 4, 0, 0.8}, {108, 5, T, 5, 0, 0.8}, {108, 5, P, 5, 0, 0.88}, {108, 5, P, 7, 1, 0.6},
      {108, 5, P, 8, 1, -0.6}, {108, 5, T, 8, 0, 1.36}, {108, 5, T, 8, 1, 1.44}, {108, 5, T, 8, 2, -0.6},
      {108, 5, R, 7, 1, -90}, {108, 5, T, 2, 2, 0.9},
      {100, 5, P, 8, 1, -0.1}, {100, 5, T, 8, 0, 0.13}, {100, 5, T, 8, 1, 0.14}, {100, 5, P, 7, 0, 0.3},
      {104, 4, P, 7, 0, 0.07}, {104, 4, P, 7, 2, 3}, {104, 5, T, 6, 1, 0.675},
      {102, 2, P, 0, 0, 200 * d}, {102, 2, T, 0, 2, 120 * d + 1}, {102, 2, P, 1, 1, 120 * d},
      {102, 2, T, 1, 0, -100 * d}, {102, 2, T, 2, 0, 200 * d}, {102, 2, R, 1, 1, -90}, {102, 2, P, 3, 0, 110 * d},
      {103, 4, P, 0, 0, 100 * d + 0.3}, {103, 4, P, 1, 0, 100 * d + 0.2}, {103, 4, T, 2, 2, 110 * d + 0.3},
      {103, 4, P, 3, 0, 1.0}, {103, 4, P, 5, 0, 150 * d / 2}, {103, 4, T, 6, 2, 150 * d / 2},
      {103, 4, T, 5, 2, 140 * d}, {103, 4, R, 2, 0, -90},
      {110, 3, T, 8, 0, 1.0}, {110, 3, T, 8, 1, 1.1}, {110, 3, P, 8, 1, -0.1},
      {112, 4, P, 8, 1, -1.0}, {112, 4, R, 8, 1, 0}, {112, 4, P, 7, 0, 0.2},
      {116, 5, P, 8, 2, 1.0}, {116, 5, R, 8, 0, 180}, {116, 5, R, 5, 2, 180}, {116, 5, P, 9, 1, 16},
      {118, 5, T, 5, 1, -1.3}, {118, 5, T, 5, 2, -1.4}, {118, 5, T, 6, 2, 1.5}, {118, 5, P, 4, 2, 0.02},
      {118, 5, R, 5, 2, 0},
      {117, 2, P, 0, 1, static_cast<float>(100 * s117)}, {117, 2, P, 1, 1, static_cast<float>(110 * s117)},
      {117, 2, P, 2, 1, static_cast<float>(130 * s117)}, {117, 2, P, 3, 1, static_cast<float>(120 * s117)},
      {117, 2, T, 2, 0, static_cast<float>(40 * s117)}, {117, 2, T, 3, 0, static_cast<float>(130 * s117)},
      {117, 2, R, 2, 1, 90},
      {12, 4, P, 0, 0, 100 * d}, {12, 4, T, 0, 2, 120 * d + 1}, {12, 4, T, 1, 0, -100 * d * c30},
      {12, 4, T, 1, 1, 100 * d * s30}, {12, 4, T, 2, 0, 2 * 100 * d * c30},
      {12, 4, T, 3, 1, -100 * d * s30 - 100 * d}, {12, 4, R, 3, 0, 90}, {12, 4, P, 4, 0, 110 * d},
      {13, 4, P, 0, 1, 2 * 100 * sp * c30}, {13, 4, T, 0, 0, 100 * sp * c30 / 2}, {13, 4, T, 0, 1, -100 * sp / 4},
      {13, 4, T, 2, 1, 3 * 100 * sp / 4}, {13, 4, T, 3, 1, -3 * 100 * sp / 2}, {13, 4, T, 5, 0, -2 * 100 * sp * c30},
      {13, 4, T, 6, 2, 1.6}, {13, 4, R, 7, 2, -30}, {13, 3, P, 9, 0, 110 * sp}, {13, 3, P, 8, 0, 2 * 100 * sp * c30},
      {11, 3, T, 2, 0, -100 * m11 + 0.5}, {11, 3, T, 2, 1, -110 * m11}, {11, 3, T, 2, 2, 1},
      {11, 3, P, 1, 2, 3}, {11, 3, R, 3, 2, 90}, {11, 3, P, 4, 1, 0},
      {18, 4, T, 2, 2, -140 * m11 + 1.11}, {18, 4, P, 4, 1, -1},
      {17, 5, T, 5, 0, 140 * 0.004}, {17, 5, T, 8, 0, -140 * 0.004}, {17, 5, T, 8, 1, 100 * 0.004},
      {17, 5, T, 8, 2, 110 * 0.004 + 0.3}, {17, 5, T, 9, 1, (150 - 100) * 0.004}, {17, 5, T, 9, 0, 0},
      {17, 5, P, 8, 0, -0.5}, {17, 5, P, 10, 0, 0.8},
      {19, 5, T, 8, 0, -140 * 0.004 + 180 * 0.004}, {19, 5, T, 9, 0, -140 * 0.004 + (140 - 180) * 0.004},
      {19, 5, T, 9, 2, (190 - 110) * 0.004},
      {15, 2, T, 6, 2, 0.28}, {15, 2, P, 4, 0, 1.5}, {15, 2, T, 7, 0, 1.5},
      // Second half.
      {2, 3, P, 0, 0, 100 * d}, {2, 3, T, 1, 0, -100 * d * c30}, {2, 3, T, 3, 1, -100 * d * s30 - 100 * d},
      {2, 3, P, 4, 0, 110 * d}, {2, 3, R, 2, 0, 180},
      {33, 3, P, 3, 0, 0.5}, {33, 3, P, 3, 1, 0.5}, {33, 3, P, 3, 2, 0.1}, {33, 3, T, 3, 0, -0.35},
      {33, 3, T, 1, 1, 0.35}, {33, 3, T, 2, 0, 0.7},
      {25, 5, P, 2, 1, std::hypot(100 * f25, 110 * f25)}, {25, 5, R, 2, 1, std::atan(100.0f / 110.0f) * deg},
      {25, 5, T, 3, 0, 100 * f25}, {25, 5, T, 3, 2, 110 * f25}, {25, 5, R, 4, 1, 180}, {25, 5, P, 4, 1, 220 * f25},
      {25, 5, T, 5, 0, 220 * f25}, {25, 5, P, 6, 1, 150 * f25 / 2}, {25, 5, P, 7, 1, -0.05},
      {25, 5, T, 8, 0, 200 * f25}, {25, 5, T, 8, 1, 210 * f25},
      {3, 3, P, 2, 1, std::hypot(100 * d, 110 * d)}, {3, 3, T, 3, 0, 100 * d}, {3, 3, P, 5, 0, 140 * d},
      {3, 3, T, 6, 0, 140 * d}, {3, 3, P, 6, 2, 16}, {3, 4, P, 6, 2, 4},
      {3, 3, P, 7, 1, -d * std::sqrt(170.0f * 170.0f + 180.0f * 180.0f)},
      {3, 3, R, 7, 1, std::atan(170.0f / 180.0f) * deg},
      {5, 2, P, 2, 0, 1}, {5, 2, R, 2, 2, 180}, {5, 2, T, 3, 0, 1.1}, {5, 3, P, 4, 1, -0.2},
      {26, 6, P, 2, 1, std::hypot(100 * e, 110 * e)}, {26, 6, R, 2, 1, std::atan(110.0 / 100) * deg},
      {26, 6, T, 3, 0, 110 * e}, {26, 6, T, 3, 2, 100 * e}, {26, 6, P, 4, 2, 130 * e + 0.12},
      {26, 6, T, 5, 2, 130 * e}, {26, 6, P, 6, 1, 140 * e - 0.15}, {26, 6, T, 7, 0, 140 * e - 0.15},
      {26, 6, P, 7, 1, 250 * e / 2 - 0.01}, {26, 6, P, 8, 0, 240 * e + 0.2}, {26, 6, T, 8, 0, 250 * e / 2 - 0.005},
      {26, 6, R, 8, 2, 45}, {26, 6, P, 9, 1, 250 * e / 2}, {26, 6, T, 9, 1, 240 * e}, {26, 6, T, 9, 2, 230 * e},
      {6, 6, T, 9, 2, -230 * e}, {46, 6, T, 9, 2, 230 * e},
      {36, 6, P, 5, 2, 290 * e + 0.12}, {36, 6, T, 5, 2, 130 * e}, {36, 6, R, 5, 0, -90}, {36, 6, T, 6, 1, 290 * e},
      {36, 6, P, 9, 0, 240 * e + 0.2}, {36, 6, T, 10, 2, 230 * e}, {36, 6, R, 11, 1, 90},
      {78, 6, P, 2, 1, std::sqrt(x78 * x78 + y78 * y78)}, {78, 6, R, 2, 1, std::atan(y78 / x78) * deg},
      {78, 6, P, 4, 2, 150 * d + 0.12}, {78, 6, P, 5, 2, 120 * d + 0.12}, {78, 6, T, 5, 2, 150 * d},
      {78, 6, T, 6, 1, 120 * d}, {78, 6, T, 8, 0, 140 * d - 0.15}, {78, 6, P, 9, 1, 160 * d / 2 - 0.01},
      {78, 6, P, 10, 0, 250 * d + 0.2}, {78, 6, P, 11, 1, 260 * d}, {78, 6, T, 11, 1, 250 * d},
      {78, 6, T, 11, 2, 240 * d}, {78, 6, P, 12, 0, 0.3},
      {86, 6, P, 8, 2, d * std::sqrt(170.0f * 170.0f + 180.0f * 180.0f) + 0.12},
      {86, 6, R, 8, 0, std::atan2(static_cast<float>(-d * 180), static_cast<float>(-d * 170)) * deg},
      {86, 6, T, 9, 1, 180 * d}, {86, 6, T, 9, 2, -170 * d}, {86, 6, P, 10, 0, 270 * d + 0.2},
      {86, 6, P, 11, 1, 280 * d}, {86, 6, T, 11, 1, 270 * d}, {86, 6, T, 11, 2, 260 * d},
      {76, 6, P, 2, 1, 100 * c}, {76, 6, T, 3, 1, 0.27}, {76, 6, T, 3, 2, 100 * c}, {76, 6, P, 4, 1, 120 * c},
      {76, 6, T, 5, 1, 130 * c - 0.12}, {76, 6, T, 5, 2, 120 * c}, {76, 6, R, 6, 1, 180}, {76, 6, P, 7, 1, 150 * c},
      {76, 6, T, 7, 2, 150 * c - 0.03}, {76, 6, T, 8, 1, 150 * c - 0.1}, {76, 6, R, 9, 0, -90},
      {77, 6, R, 2, 2, 180}, {77, 6, T, 3, 1, -0.27}, {77, 6, T, 4, 0, -110 * c}, {77, 6, T, 5, 1, -(130 * c - 0.12)},
      {77, 6, T, 7, 2, -(150 * c - 0.03)}, {77, 6, R, 7, 2, 180}, {77, 6, T, 8, 2, -0.12}, {77, 6, R, 9, 0, 90},
      {87, 5, R, 4, 1, 90}, {87, 5, T, 5, 0, 120 * c}, {87, 5, R, 6, 2, -90}, {87, 5, T, 7, 0, 150 * c - 0.03},
      {87, 5, T, 8, 0, 0.12}, {87, 5, T, 8, 2, -(150 * c - 0.1)}, {87, 5, R, 9, 0, -180},
      {88, 5, R, 4, 1, -90}, {88, 5, T, 5, 0, -120 * c}, {88, 5, R, 6, 2, 90}, {88, 5, T, 7, 0, -150 * c + 0.03},
      {88, 5, R, 7, 1, -90}, {88, 5, T, 8, 0, -0.12},
      {66, 6, P, 0, 0, 120 * h}, {66, 6, P, 0, 2, 32}, {66, 6, P, 3, 1, 150 * h}, {66, 6, P, 7, 0, 100 * h},
      {66, 6, P, 8, 1, 200 * h}, {66, 6, T, 8, 0, 180 * h}, {66, 6, P, 12, 1, (160 - 150) * h},
      {66, 6, T, 4, 0, 120 * h * std::cos(3.14159265 + 65)}, {66, 6, T, 4, 2, 0.1},
      {66, 6, T, 10, 1, 100 * h * std::sin(2 * 3.14159265 / 3 - 55)},
  };
  // Each cell builds its member afresh, so cells are independent of each other and of their order.
  for (const auto &c : cells) {
    const Built b = Build(c.frame, c.axes, state);
    const double v = c.table == P ? b.P(c.part, c.k) : c.table == T ? b.T(c.part, c.k) : b.R(c.part, c.k);
    // The relative tolerance is scaled by max(1, |expected|), which makes it absolute for small
    // values. An expected 180 allows 1.8e-4; an expected 0.3 allows 1e-6.
    EXPECT_NEAR(v, c.expected, 1e-6 * std::max(1.0, std::fabs(c.expected)))
        << c.frame << "/" << c.axes << " table " << c.table << " part " << c.part << " col " << c.k;
  }
}

// Cells that differ between two builds, as "table part col" and "code j".
std::vector<std::string> Differences(const Built &a, const Built &b, bool withKinds) {
  // Entries come out in a fixed order, and the expected Diff lists in the tests are written in
  // that same order. Blocks come first by table, part and column, then draw kinds, coupling rows
  // row by row, triad, scale, and last joint and world kinds joint by joint.
  std::vector<std::string> out;
  const char *names[] = {"P", "T", "R"};
  // Compared with !=, so a NaN cell shows up as a difference even when both builds hold NaN.
  for (int t = 0; t < 3; ++t)
    for (int i = 0; i < kPartCount; ++i)
      for (int k = 0; k < 3; ++k)
        if (a.owned.blocks[t][i][k] != b.owned.blocks[t][i][k])
          out.push_back(std::string(names[t]) + " " + std::to_string(i) + " " + std::to_string(k));
  for (int i = 0; i < kPartCount; ++i)
    if (a.rec().iDraw[i] != b.rec().iDraw[i]) out.push_back("kind " + std::to_string(i));
  // "axis r j" names coupling row r of joint j. Row 3 holds the direction codes, so "axis 3 2" is
  // joint 2's code.
  for (int row = 0; row < 4; ++row)
    for (int j = 0; j < kJointAxes; ++j)
      if (a.rec().iTogetherInfor[row][j] != b.rec().iTogetherInfor[row][j])
        out.push_back("axis " + std::to_string(row) + " " + std::to_string(j));
  for (int k = 0; k < 3; ++k)
    if (a.rec().fOCoorInfor[k] != b.rec().fOCoorInfor[k]) out.push_back("triad " + std::to_string(k));
  if (a.rec().fScale != b.rec().fScale) out.push_back("scale");
  // When false, the axis map kinds are left out, and only the record is compared.
  if (withKinds)
    for (int j = 0; j < kJointAxes; ++j) {
      if (a.axisMap.iJointKind[j] != b.axisMap.iJointKind[j]) out.push_back("joint " + std::to_string(j));
      if (a.axisMap.iWorldKind[j] != b.axisMap.iWorldKind[j]) out.push_back("world " + std::to_string(j));
    }
  return out;
}

using Diff = std::vector<std::string>;

// Builds pairs of related members under the same state and checks that they differ in exactly the
// listed cells and texts.
TEST(CatalogueRecords, RelatedMembersDifferOnlyWhereTheirModelsSay) {
  const RobotState state = Fixture();
  for (int axes : {2, 3, 4}) {
    // FRAME 106 and 107 must build identical records and axis maps for two, three and four axes.
    // Only the name and one parameter name differ.
    const Built a = Build(106, axes, state), b = Build(107, axes, state);
    EXPECT_EQ(Differences(a, b, true), Diff{}) << axes;
    EXPECT_NE(a.description.strName, b.description.strName);
    std::string n106 = a.paramList.strParams, n107 = b.paramList.strParams;
    // The one differing name is replaced by "*" in each list before comparing. If that name is
    // missing, find returns npos and std::string::replace throws std::out_of_range, which the test
    // reports as a failure.
    n106.replace(n106.find("大关节转动一圈小关节变动的圈数"), std::string("大关节转动一圈小关节变动的圈数").size(), "*");
    n107.replace(n107.find("小关节转动一圈旋转关节变动的圈数"), std::string("小关节转动一圈旋转关节变动的圈数").size(), "*");
    EXPECT_EQ(n106, n107) << axes;
  }
  {
    const Built a = Build(12, 4, state), b = Build(14, 4, state);
    // The only difference is joint 3's world kind, 0 for FRAME 12 and 6 for FRAME 14.
    EXPECT_EQ(Differences(a, b, true), (Diff{"world 3"}));
    EXPECT_EQ(a.paramList.strParams, b.paramList.strParams);
  }
  {
    const Built a = Build(100, 5, state), b = Build(104, 5, state);
    // The only differences are the world kinds of joints 3 and 4: 0 and 0 for FRAME 100, 6 and 5
    // for FRAME 104.
    EXPECT_EQ(Differences(a, b, true), (Diff{"world 3", "world 4"}));
    EXPECT_EQ(a.paramList.strParams, b.paramList.strParams);
  }
  {
    RobotState s = state;
    // With the fixture's P5 = 150, FRAME 118 gives joint 3 code 1. With P5 = 0 it gives -1, equal
    // to FRAME 116's code, so "axis 3 3" drops out of the expected list.
    s.fFrameParam[5] = 0;  // 118's axis 3 then runs as 116's
    const Built a = Build(116, 5, s), b = Build(118, 5, s);
    // The remaining differences are part 4's sizes, three cells of parts 5 and 6, part 5's z turn,
    // part 4's kind (1 against 2), and the codes of joints 1 and 4 (-2 against 2).
    const Diff parts = {"P 4 0", "P 4 1", "P 4 2", "T 5 1", "T 5 2", "T 6 2", "R 5 2", "kind 4",
                        "axis 3 1", "axis 3 4"};
    EXPECT_EQ(Differences(a, b, false), parts);
  }
  // Second half.
  {
    // 46 and 26: only the description and the last name.
    const Built a = Build(26, 6, state), b = Build(46, 6, state);
    EXPECT_EQ(Differences(a, b, true), Diff{});
  }
  {
    // 6: the tool tip below the end, the third axis from part 5, one name less.
    const Built a = Build(26, 6, state), b = Build(6, 6, state);
    // FRAME 6 differs in part 9's z, -230/120 against +230/120, and in joint 2's first part, 5
    // against 4.
    EXPECT_EQ(Differences(a, b, true), (Diff{"T 9 2", "axis 0 2"}));
    // FRAME 26's parameter list is FRAME 6's with one name appended.
    EXPECT_EQ(b.paramList.strParams + ",2转一圈3转动的圈数", a.paramList.strParams);
  }
  {
    // 36: a second forearm box after part 4, parts 5 to 9 moved to 6 to 10.
    const Built a = Build(26, 6, state), b = Build(36, 6, state);
    // Parts 0 to 4 must match cell for cell between FRAME 26 and 36.
    for (int i = 0; i < 5; ++i)
      for (int k = 0; k < 3; ++k) EXPECT_TRUE(a.P(i, k) == b.P(i, k) && a.T(i, k) == b.T(i, k) && a.R(i, k) == b.R(i, k));
    // FRAME 36's parts 7 to 10 must equal FRAME 26's parts 6 to 9, each shifted one index on.
    for (int i = 7; i <= 10; ++i)
      for (int k = 0; k < 3; ++k)
        EXPECT_TRUE(a.P(i - 1, k) == b.P(i, k) && a.T(i - 1, k) == b.T(i, k) && a.R(i - 1, k) == b.R(i, k)) << i;
  }
  {
    // 86 against 78: the wrist offset, the later parameters two further on.
    RobotState s78 = state, s86 = state;
    // Moves each FRAME 78 value two places on. For example, FRAME 86's P9 receives 170, FRAME 78's
    // P7, so both models read the same values under their own indices.
    for (int k = 9; k < kFrameParamCount; ++k) s86.fFrameParam[k] = s78.fFrameParam[k - 2];
    // Zeroing the two inserted parameters removes the wrist offset, so the part that depends on it
    // can be compared.
    s86.fFrameParam[7] = s86.fFrameParam[8] = 0;
    const Built a = Build(78, 6, s78), b = Build(86, 6, s86);
    // With no wrist offset only the box's turn differs: atan2(-0, -0) is a
    // half turn, and finite.
    EXPECT_EQ(Differences(a, b, true), (Diff{"R 8 0"}));
    // atan2(-0, -0) is -π, which is -180 degrees, where FRAME 78's box has its own turn.
    EXPECT_NEAR(b.R(8, 0), -180, 1e-4);
    // d·√(0² + 0²) + 0.12 gives exactly 0.12 with both offsets zero.
    EXPECT_EQ(b.P(8, 2), 0.12);
  }
  {
    // 76 and its variant 1: axis 2's direction and the description.
    Built a = Build(76, 6, state), b;
    const int i = FindFrameEntry(76, 6, 1);
    ASSERT_GE(i, 0);
    b.owned.rec.entry = g_FrameTable[i];
    // ASSERT ends the test here if the define function fails, since the comparisons below would
    // read an unfilled record.
    ASSERT_EQ(g_FrameTable[i].pfnDefine(&b.owned.rec, state, &b.axisMap, &b.description, &b.paramList), 0);
    // Variant 1 changes only joint 2's direction code, from 2 to -2. The name differs, but the
    // parameter list stays the same.
    EXPECT_EQ(Differences(a, b, true), (Diff{"axis 3 2"}));
    EXPECT_EQ(b.rec().iTogetherInfor[3][2], -2);
    EXPECT_EQ(b.description.strName, "FRAME76-特殊6轴协助机械手-6轴");
    EXPECT_EQ(a.paramList.strParams, b.paramList.strParams);
  }
  {
    // 88 against 87: the wrist turned the other way.
    const Built a = Build(87, 5, state), b = Build(88, 5, state);
    // FRAME 88 differs from FRAME 87 in three x positions and four turns, all of parts 4 to 8.
    EXPECT_EQ(Differences(a, b, true), (Diff{"T 5 0", "T 7 0", "T 8 0", "R 4 1", "R 6 2", "R 7 1", "R 7 2"}));
  }
  {
    // 66 and 67: only the description.
    const Built a = Build(66, 6, state), b = Build(67, 6, state);
    EXPECT_EQ(Differences(a, b, true), Diff{});
    EXPECT_EQ(a.paramList.strParams, b.paramList.strParams);
  }
  {
    // 3/4 against 3/3: part 6's sides, the wrist coupling, the kinds of axis 3.
    const Built a = Build(3, 3, state), b = Build(3, 4, state);
    // Adding the fourth axis changes part 6's z size from 16 to 4, fills joint 3's four coupling
    // rows and sets joint 3's joint and world kinds.
    EXPECT_EQ(Differences(a, b, true), (Diff{"P 6 2", "axis 0 3", "axis 1 3", "axis 2 3", "axis 3 3", "joint 3", "world 3"}));
  }
  {
    // FRAME 2 shares parts 0 to 4 and the coupling of axes 0 to 2 with 12.
    const Built a = Build(2, 3, state), b = Build(12, 4, state);
    // Axis map kinds are left out, since FRAME 2 has three joints and FRAME 12 four. Every block
    // cell, draw kind, coupling row, triad and scale must still match.
    EXPECT_EQ(Differences(a, b, false), Diff{});
    // FRAME 12's list must begin with FRAME 2's whole list.
    EXPECT_EQ(b.paramList.strParams.substr(0, a.paramList.strParams.size()), a.paramList.strParams);
  }
}

// What the direction settings change: exactly the cells the models mark.
TEST(CatalogueRecords, DirectionSettingsChangeOnlyTheirCells) {
  // Each case builds one member with and without the given flip settings and lists every expected
  // difference in Differences order.
  const struct {
    int frame, axes;
    bool y, z;
    Diff changed;
  } cases[] = {
      {106, 4, true, false, {"axis 3 0", "axis 3 1", "axis 3 2"}},
      {106, 4, false, true, {"axis 3 3"}},
      {107, 2, true, false, {"axis 3 0", "axis 3 1"}},
      {101, 5, true, false, {"axis 3 0", "axis 3 1", "axis 3 3"}},
      {101, 5, false, true, {"axis 3 2"}},
      // P8 positive: part 6 y becomes -0.02 with flip Y.
      {105, 5, true, false, {"T 6 1", "axis 3 0", "axis 3 1", "axis 3 3"}},
      {108, 5, true, false, {"axis 3 0", "axis 3 1", "axis 3 3"}},
      {108, 5, false, true, {"axis 3 2"}},
      {100, 5, true, false, {"axis 3 1", "axis 3 3"}},
      {100, 5, false, true, {}},
      {104, 4, true, false, {"axis 3 1", "axis 3 3"}},
      {102, 2, true, true, {}},
      {103, 4, true, false, {"axis 3 0"}},
      {103, 4, false, true, {}},
      {110, 3, true, false, {"axis 3 1", "axis 3 2"}},
      {112, 4, true, false, {"axis 3 1"}},
      {112, 4, false, true, {}},
      {116, 5, true, true, {}},
      {118, 5, true, true, {}},
      {117, 2, true, true, {}},
      {12, 4, true, true, {}},
      {13, 4, true, true, {}},
      {11, 3, true, false, {"T 2 1", "axis 3 1", "axis 3 2", "triad 1"}},
      {11, 3, false, true, {}},
      {18, 4, true, false, {"T 2 1", "axis 3 1", "axis 3 3"}},
      {18, 4, false, true, {"T 2 2", "axis 3 2"}},
      {17, 5, true, false, {"T 8 1", "T 9 1", "axis 3 1", "axis 3 3", "axis 3 4"}},
      {17, 5, false, true, {"T 8 2", "axis 3 2", "axis 3 3"}},
      {17, 5, true, true, {"T 8 1", "T 8 2", "T 9 1", "axis 3 1", "axis 3 2", "axis 3 4"}},
      {19, 5, false, true, {"T 8 2", "T 9 2", "axis 3 2", "axis 3 3"}},
      {15, 2, true, false, {"axis 3 0", "axis 3 1", "axis 3 2"}},
      {15, 2, false, true, {}},
      {25, 5, true, false, {"axis 3 0", "axis 3 4"}},
      {3, 3, true, false, {"axis 3 0"}},
      {3, 4, true, false, {"axis 3 0", "axis 3 3"}},
      {5, 2, true, false, {"axis 3 0"}},
      {5, 3, true, false, {"axis 3 0", "axis 3 2"}},
      {2, 3, true, true, {}},
      {33, 3, true, true, {}},
      {6, 6, true, true, {}},
      {26, 6, true, true, {}},
      {36, 6, true, true, {}},
      {46, 6, true, true, {}},
      {78, 6, true, true, {}},
      {86, 6, true, true, {}},
      {76, 6, true, true, {}},
      {77, 6, true, true, {}},
      {87, 5, true, true, {}},
      {88, 5, true, true, {}},
      {66, 6, true, true, {}},
  };
  for (const auto &c : cases) {
    // Both states come from the fixture, so the flip flags are the only difference between them.
    RobotState plain = Fixture(), flipped = Fixture();
    flipped.bFlipY = c.y;
    flipped.bFlipZ = c.z;
    const Built a = Build(c.frame, c.axes, plain), b = Build(c.frame, c.axes, flipped);
    // For example, FRAME 17 with both flips changes joints 1, 2 and 4 but not joint 3. Joint 3 is
    // negated once by each flip, which returns it to its plain code. FRAME 11 with flip Y also
    // turns the triad y from -110·m11 to +110·m11.
    EXPECT_EQ(Differences(a, b, true), c.changed) << c.frame << "/" << c.axes << " y " << c.y << " z " << c.z;
    // Every changed code is the plain one negated.
    for (int j = 0; j < kJointAxes; ++j) {
      const int32_t p = a.rec().iTogetherInfor[3][j], f = b.rec().iTogetherInfor[3][j];
      // Row 3 is checked for every joint, so a flip may leave a code alone or negate it, but can
      // never give it a new magnitude.
      EXPECT_TRUE(p == f || p == -f) << c.frame << " axis " << j;
    }
  }
}

TEST(CatalogueRecords, StatedEdgeCases) {
  // FRAME 11 without a work-point offset falls back to the X travel.
  {
    RobotState s = Fixture();
    // With no work-point offset, the m11 divisor P0 + P1 is zero.
    s.fFrameParam[0] = s.fFrameParam[1] = 0;
    const Built b = Build(11, 3, s);
    // The expected scale with the fixture's X travel of 200 is 0.0125.
    EXPECT_FLOAT_EQ(b.rec().fScale, 0.0125f);
    EXPECT_EQ(b.rec().fOCoorInfor[0], 0.0f);
    EXPECT_EQ(b.rec().fOCoorInfor[1], 0.0f);
    EXPECT_FLOAT_EQ(b.rec().fOCoorInfor[2], 0.11f);
    // The fixture formulas -P0·m11 + 0.5 and -P1·m11 give exactly 0.5 and 0 once both offsets are
    // zero.
    EXPECT_EQ(b.T(2, 0), 0.5);
    EXPECT_EQ(b.T(2, 1), 0.0);
    // FRAME 18's part 2 z is exactly 1.11 with both offsets zero.
    const Built b18 = Build(18, 4, s);
    EXPECT_DOUBLE_EQ(b18.T(2, 2), 1.11);
  }
  for (bool flipY : {false, true}) {
    RobotState s = Fixture();
    // The divisor becomes 0.5 + 0.5 = 1, so the scale is 0.8/1 = 0.8.
    s.fFrameParam[0] = s.fFrameParam[1] = 0.5f;
    s.bFlipY = flipY;
    const Built b = Build(11, 3, s);
    // The triad y is -0.5·0.8 = -0.4, and flip Y turns it to +0.4.
    const double y = flipY ? 0.4 : -0.4;
    EXPECT_FLOAT_EQ(b.rec().fScale, 0.8f);
    EXPECT_FLOAT_EQ(b.rec().fOCoorInfor[0], -0.4f);
    EXPECT_FLOAT_EQ(b.rec().fOCoorInfor[1], static_cast<float>(y));
    // The x position is -0.4 + 0.5 = 0.1, and the y position follows the triad's sign.
    EXPECT_NEAR(b.T(2, 0), 0.1, 1e-9);
    EXPECT_NEAR(b.T(2, 1), y, 1e-9);
    EXPECT_EQ(b.T(2, 2), 1.0);
  }
  // The rotary table's sense follows P3, exactly against zero.
  const struct {
    // One case: set P[param] to value, apply the flips, and expect the code of the given joint.
    int frame, axes, param;
    float value;
    bool y, z;
    int axis, code;
  } senses[] = {
      {11, 3, 3, 0.0f, false, false, 2, -3}, {11, 3, 3, 1.0f, false, false, 2, 3},
      {11, 3, 3, -0.0f, false, false, 2, -3}, {11, 3, 3, 0.0f, true, false, 2, 3},
      {11, 3, 3, std::numeric_limits<float>::quiet_NaN(), false, false, 2, 3},
      {18, 4, 3, 0.0f, false, false, 3, -3},
      {17, 5, 3, 1.0f, false, false, 3, 1}, {17, 5, 3, 1.0f, true, true, 3, 1},
      {17, 5, 3, 1.0f, true, false, 3, -1}, {17, 5, 3, 1.0f, false, true, 3, -1},
      {17, 5, 3, 0.0f, false, false, 3, -1}, {17, 5, 3, 0.0f, true, false, 3, 1},
      {17, 5, 7, 0.0f, false, false, 4, 3}, {17, 5, 7, 1.0f, false, false, 4, -3},
      {17, 5, 7, 1.0f, true, false, 4, 3}, {19, 5, 7, 0.0f, true, false, 4, -3},
      {118, 5, 5, 0.0f, false, false, 3, -1}, {118, 5, 5, 1.0f, false, false, 3, 1},
      {118, 5, 5, -1.0f, false, false, 3, 1},
      // 3 sgn(P0): -3 for a negative length, +3 for zero or NaN.
      {100, 5, 0, -50.0f, false, false, 2, -3}, {104, 5, 0, -50.0f, false, false, 2, -3},
      {100, 5, 0, 0.0f, false, false, 2, 3},
      {100, 5, 0, std::numeric_limits<float>::quiet_NaN(), false, false, 2, 3},
  };
  // Each case starts from the fixture, so only the one parameter and the flags differ.
  for (const auto &c : senses) {
    RobotState s = Fixture();
    s.fFrameParam[c.param] = c.value;
    s.bFlipY = c.y;
    s.bFlipZ = c.z;
    const Built b = Build(c.frame, c.axes, s);
    // For FRAME 11, P3 = 0 and -0.0 both compare equal to zero and give -3. NaN compares unequal
    // and gives 3, as 1.0 does. Flip Y with P3 = 0 turns -3 back to 3.
    EXPECT_EQ(b.rec().iTogetherInfor[3][c.axis], c.code)
        << c.frame << " P" << c.param << "=" << c.value << " y " << c.y << " z " << c.z;
  }
  // A negative swing length keeps the scale positive and the tool height.
  {
    RobotState s = Fixture();
    s.fFrameParam[0] = -50;
    const Built b = Build(100, 5, s);
    // With P0 = -50, FRAME 100's scale is 0.002, a positive value, against the fixture's 0.001.
    EXPECT_FLOAT_EQ(b.rec().fScale, 0.002f);
    // -0.1 is the same part 8 y as in the fixture cells, so the negative length leaves the tool
    // height alone.
    EXPECT_NEAR(b.P(8, 1), -0.1, 1e-7);
  }
  // FRAME 104/4: the Z travel of 600 maps onto the column height.
  EXPECT_FLOAT_EQ(Build(104, 4, Fixture()).rec().fScale, 0.002f);
  // FRAME 105: part 6 y by the sign of P8 and the Y setting.
  const struct {
    // A FRAME 105 case: P8, the Y setting and the expected part 6 y.
    float p8;
    bool y;
    double expected;  // 2 (|P8 S| - 0.01) or -0.02
  } swings[] = {{180, false, 3.58}, {180, true, -0.02}, {-180, false, -0.02}, {-180, true, 3.58},
                {0, false, -0.02}, {0, true, -0.02}};
  // For P8 = 180, |P8·0.01| = 1.8, so 2·(1.8 - 0.01) = 3.58. That value comes out when P8 is
  // positive with no flip or negative with flip Y. Zero gives -0.02 either way.
  for (const auto &c : swings) {
    RobotState s = Fixture();
    s.fFrameParam[8] = c.p8;
    s.bFlipY = c.y;
    EXPECT_NEAR(Build(105, 5, s).T(6, 1), c.expected, 1e-6) << c.p8 << " " << c.y;
  }
  // FRAME 101 with no zero-point offset: the flange has no radius yet the
  // parts after it are still placed.
  {
    RobotState s = Fixture();
    s.fFrameParam[7] = s.fFrameParam[8] = 0;
    const Built b = Build(101, 5, s);
    // 0.01·√(0² + 0²) leaves part 4 with no radius.
    EXPECT_EQ(b.P(4, 0), 0.0);
    // Part 7 keeps its cylinder kind and the fixture's z of -1.5, so it is still placed.
    EXPECT_EQ(b.rec().iDraw[7], DRAW_CYLINDER);
    EXPECT_NEAR(b.T(7, 2), -1.5, 1e-6);
  }
  // FRAME 102 with no upper spacing: no plate width, both rods at the centre.
  {
    RobotState s = Fixture();
    s.fFrameParam[0] = 0;
    const Built b = Build(102, 2, s);
    // The fixture gives 2·100/130 ≈ 1.538 here. With P0 = 0 the plate width and both rod x
    // positions are exactly zero.
    EXPECT_EQ(b.P(0, 0), 0.0);
    EXPECT_EQ(b.T(1, 0), 0.0);
    EXPECT_EQ(b.T(2, 0), 0.0);
  }
}

// The second half's conditional values, and what the engine relies on in
// its records, stated once more value by value.
TEST(CatalogueRecords, SecondHalfConditionalValues) {
  // FRAME 33: a zero direction parameter reverses its axis; any other
  // value, negative included, keeps it. The turn of the plate stays 3.
  for (float v : {0.0f, -0.0f, 1.0f, -5.0f}) {
    RobotState st = Fixture();
    // The three direction parameters get the same value, so all three sign changes are seen
    // together.
    st.fFrameParam[4] = st.fFrameParam[5] = st.fFrameParam[6] = v;
    const Built b = Build(33, 3, st);
    // The comparison is against zero, so -0.0 counts as zero and reverses the axes, while -5 keeps
    // them. Codes 1, 2, 2 become -1, -2, -2.
    const int sense = v != 0 ? 1 : -1;
    EXPECT_EQ(b.rec().iTogetherInfor[3][0], sense * 1) << v;
    EXPECT_EQ(b.rec().iTogetherInfor[3][1], sense * 2) << v;
    EXPECT_EQ(b.rec().iTogetherInfor[3][2], sense * 2) << v;
    // Joint 3's code stays 3 whatever value the three parameters have.
    EXPECT_EQ(b.rec().iTogetherInfor[3][3], 3) << v;
  }
  // FRAME 25: the fourth part turns over only for a positive P1.
  for (float p1 : {110.0f, 0.0f, -110.0f}) {
    RobotState st = Fixture();
    st.fFrameParam[1] = p1;
    const Built b = Build(25, 5, st);
    // A positive P1 gives 180. Zero and negative P1 give 0.
    EXPECT_EQ(b.R(4, 1), p1 > 0 ? 180.0 : 0.0) << p1;
    if (p1 == 0) {
      // P0/P1 = 100/0 is +infinity, whose arctangent is 90 degrees.
      EXPECT_NEAR(b.R(2, 1), 90, 1e-5);  // atan(P0 / 0)
    }
  }
  // The tool plate: the larger absolute end offset, the second on a tie.
  const struct {
    // The two parameter indices compared differ per frame, because FRAME 78 and 86 place their end
    // offsets later in their lists.
    int frame;
    int x, y;     // the parameters compared
    float px, py;
    double reach;
  } plates[] = {
      {26, 13, 14, 230, -240, 240}, {26, 13, 14, -250, 240, 250}, {26, 13, 14, -240, 240, 240},
      {6, 13, 14, 240, -240, 240},  {78, 14, 15, -300, 0, 300},   {86, 16, 17, 0, -270, 270},
  };
  for (const auto &c : plates) {
    RobotState st = Fixture();
    st.fFrameParam[c.x] = c.px;
    st.fFrameParam[c.y] = c.py;
    const Built b = Build(c.frame, 6, st);
    // The scale is 1/P3 = 1/130 for FRAME 78 and 86, and 1/P2 = 1/120 for FRAME 26 and 6.
    const double s = 1.0 / (c.frame == 78 || c.frame == 86 ? 130 : 120);
    // The tool plate is part 10 for FRAME 78 and 86 and part 8 for FRAME 26 and 6.
    const int plate = c.frame == 78 || c.frame == 86 ? 10 : 8;
    // For example, FRAME 26 with 230 and -240 takes the larger absolute value, 240, giving 240/120
    // + 0.2 = 2.2.
    EXPECT_NEAR(b.P(plate, 0), s * c.reach + 0.2, 1e-9) << c.frame << " " << c.px << " " << c.py;
  }
  // The hexapod rods: the span P6 - P5 unless twice P5 is no longer.
  for (float p5 : {100.0f, 120.0f, 150.0f}) {
    RobotState st = Fixture();
    // P6 is fixed at 360, so the rule's switch point is P5 = 120.
    st.fFrameParam[5] = p5;
    st.fFrameParam[6] = 3 * 120.0f;  // 2 * 120 == 360 - 120
    const Built b = Build(66, 6, st);
    const double s = 1.5 / 140;
    // For P5 = 100: 200 > 260 is false, giving 2·s·100. For P5 = 120: 240 > 240 is false, giving
    // 2·s·120. For P5 = 150: 300 > 210 is true, giving s·210.
    const double expected = 2 * p5 > 360 - p5 ? s * (360 - p5) : 2 * s * p5;
    EXPECT_NEAR(b.P(9, 1), expected, 1e-9) << p5;
    // Parts 9 and 14, the first and last rod parts, both use the same length.
    EXPECT_NEAR(b.P(14, 1), expected, 1e-9) << p5;
  }
  // A geometry the rods cannot span: the rest height is not a number.
  {
    RobotState st = Fixture();
    st.fFrameParam[0] = 1000;  // the moving platform far wider than the rods reach
    const Built b = Build(67, 6, st);
    // Both rest-height cells are NaN, while the platform positions of part 1 stay finite.
    EXPECT_TRUE(std::isnan(b.T(7, 2)));
    EXPECT_TRUE(std::isnan(b.T(9, 2)));
    EXPECT_TRUE(std::isfinite(b.T(1, 0)));
  }
}

// What the drawing engine relies on in these records, as its own contract
// states it.
TEST(CatalogueRecords, SecondHalfAsTheEngineReadsThem) {
  const RobotState state = Fixture();
  // thirty is π/6 computed from the eight-decimal π.
  const double s2 = 1.0 / 130, thirty = 0.5235987750000001;
  {
    const Built b = Build(2, 3, state);
    // Parts 0 to 4 of FRAME 2, each as rows of P, T and R. For example, part 0's P x is 100/130 ≈
    // 0.769 and its T z is 120/130 + 1 ≈ 1.923.
    const double rows[5][3][3] = {
        {{100 * s2, 0.1, 16}, {0, 0, 120 * s2 + 1}, {0, 0, 0}},
        {{0.03, 120 * s2, 16}, {-100 * s2 * std::cos(thirty), 100 * s2 * std::sin(thirty), 0}, {180, 0, 0}},
        {{0.03, 120 * s2, 16}, {2 * 100 * s2 * std::cos(thirty), 0, 0}, {180, 0, 0}},
        {{0.03, 120 * s2, 16}, {-100 * s2 * std::cos(thirty), -100 * s2 * std::sin(thirty) - 100 * s2, 0}, {90, 0, 0}},
        {{110 * s2, 0.05, 16}, {0, 0, 0}, {0, 0, 0}},
    };
    for (int i = 0; i < 5; ++i)
      for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(b.P(i, k), rows[i][0][k], 1e-9) << "FRAME 2 part " << i;
        EXPECT_NEAR(b.T(i, k), rows[i][1][k], 1e-9) << "FRAME 2 part " << i;
        EXPECT_NEAR(b.R(i, k), rows[i][2][k], 1e-9) << "FRAME 2 part " << i;
      }
    // Part 4 carries sizes, 110/130 and 0.05, yet has draw kind 0. FRAME 2's kinds list covers
    // part 4, so the zero-filled check in the head test does not apply to it.
    EXPECT_EQ(b.rec().iDraw[4], 0);
  }
  {
    const Built b = Build(66, 6, state);
    // half is P3/2 = 65. It is added to and taken from 60, 180 and 300 degrees, written in
    // radians, to get the six platform angles.
    const double s = 1.5 / 140, half = 130 / 2.0;
    const double alpha[6] = {1.0471975500000001 - half, 1.0471975500000001 + half, 3.14159265 - half,
                             3.14159265 + half,         5.2359877500000005 - half, 5.2359877500000005 + half};
    EXPECT_NEAR(b.P(0, 0), s * 120, 1e-9);
    // 32 is compared exactly; it does not depend on the scale.
    EXPECT_EQ(b.P(0, 2), 32);
    // Parts 1 to 6 each take height s·P5 = s·150 and sit on radius s·P2 = s·120 at their own
    // angle, at z 0.1.
    for (int k = 1; k <= 6; ++k) {
      EXPECT_NEAR(b.P(k, 1), s * 150, 1e-9);
      EXPECT_NEAR(b.T(k, 0), s * 120 * std::cos(alpha[k - 1]), 1e-9) << k;
      EXPECT_NEAR(b.T(k, 1), s * 120 * std::sin(alpha[k - 1]), 1e-9) << k;
      EXPECT_EQ(b.T(k, 2), 0.1);
    }
    EXPECT_NEAR(b.P(7, 0), s * 100, 1e-9);
    EXPECT_NEAR(b.P(8, 1), s * 200, 1e-9);
    // With the fixture, 2·s·150 exceeds s·(160 - 150), so the rod length is s·10.
    const double rod = 2 * s * 150 > s * (160 - 150) ? s * (160 - 150) : 2 * s * 150;
    for (int k = 9; k <= 14; ++k) EXPECT_NEAR(b.P(k, 1), rod, 1e-9) << k;
    // Part 15 is the first part after the fifteen listed kinds and must stay zero.
    EXPECT_EQ(b.P(15, 0), 0);
  }
  {
    // The stage's plate: part 3, a box of (0.5, 0.5, 0.1).
    const Built b = Build(33, 3, state);
    // FRAME 33's part 3 is a box with the three exact sizes below.
    EXPECT_EQ(b.rec().iDraw[3], DRAW_BOX);
    EXPECT_EQ(b.P(3, 0), 0.5);
    EXPECT_EQ(b.P(3, 1), 0.5);
    EXPECT_EQ(b.P(3, 2), 0.1);
  }
  // The palletiser's parameters in the order its draw method reads them.
  EXPECT_EQ(catalogue::ParamNames(Build(3, 3, state).paramList.strParams),
            (std::vector<std::string>{"底座的水平方向偏移", "底座的垂直方向偏移", "底座轴一圈脉冲数", "大臂轴长度",
                                      "小臂轴长度", "大臂轴一圈脉冲数", "小臂轴一圈脉冲数", "末端的水平偏移",
                                      "末端的垂直偏移"}));
}

// The one reader of parameter lists: split at commas, one tab after a
// comma dropped, nothing else trimmed, no name for an empty text.
TEST(CatalogueRecords, ParameterNameReader) {
  const RobotState state = Fixture();
  const struct {
    int frame, axes;
    // count is the number of names the reader returns, and nParams is the record's own count.
    // FRAME 88 (12 against 20), 112 (5 against 4) and 117 (1 against 3) show that the two are not
    // tied.
    size_t count;
    int nParams;
    std::vector<std::pair<size_t, std::string>> names;  // some of them, by index
  } cases[] = {
      {2, 3, 10, 10, {{0, "上间距半径"}, {9, "末端与下面中心点的z偏移"}}},
      {78, 6, 20, 20, {{1, "1轴到2轴的X偏移"}, {2, "J1 轴与 J2 轴之间的 Y 方向水平距离"}}},
      {86, 6, 22, 22, {{7, "J4 到 J6 轴之间的 X 方向偏移"}, {21, "焊枪针头的z偏移"}}},
      {88, 5, 12, 20, {{11, "虚拟姿态轴一圈脉冲数"}}},
      {33, 3, 3, 3, {{0, "33 U V W 轴的距离参数"}, {2, "U V W 轴的方向"}}},
      {112, 4, 5, 4, {{0, "112 摆动轴长度"}}},
      {117, 2, 1, 3, {{0, "117  5连杆长度"}}},
      {118, 5, 5, 5, {{4, " 旋转中心与工作点的z方向偏移"}}},
  };
  for (const auto &c : cases) {
    const Built b = Build(c.frame, c.axes, state);
    // catalogue::ParamNames is the reader under test; it splits the stored list text.
    const std::vector<std::string> names = catalogue::ParamNames(b.paramList.strParams);
    EXPECT_EQ(names.size(), c.count) << c.frame;
    EXPECT_EQ(b.paramList.nParams, c.nParams) << c.frame;
    for (const auto &n : c.names) {
      ASSERT_LT(n.first, names.size()) << c.frame;
      EXPECT_EQ(names[n.first], n.second) << c.frame << " name " << n.first;
    }
    // No returned name may hold a tab, which covers the tab after each comma in the FRAME 78 and
    // 86 lists.
    for (const std::string &n : names) EXPECT_EQ(n.find('\t'), std::string::npos) << c.frame;
  }
  // An empty text gives no names, not one empty name.
  EXPECT_TRUE(catalogue::ParamNames("").empty());
  // Only the first tab after a comma is dropped, so "\tb" keeps its second tab and " c" its space.
  // The trailing comma yields a final empty name.
  EXPECT_EQ(catalogue::ParamNames("a,\t\tb, c,"), (std::vector<std::string>{"a", "\tb", " c", ""}));
}

// What the store's constructor runs at every start (all zero), and other
// unusable input: every member stores without a sanitizer finding, the
// divisors that become zero give non-finite scales as stored, and the
// texts do not depend on the parameters.
TEST(CatalogueRecords, DegenerateInputStoresWithoutFault) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Every parameter is set to the same value: zero, a negative value, a huge value and NaN, each
  // with both flips off and both on.
  for (float v : {0.0f, -250.0f, 1e30f, nan}) {
    RobotState s;
    // Only the parameters are set; the axis travels keep RobotState's own initial values.
    for (float &p : s.fFrameParam) p = v;
    // s is reused across both flip passes; only the flags change between them.
    for (bool flip : {false, true}) {
      s.bFlipY = s.bFlipZ = flip;
      for (const Member &m : Members()) {
        const Built b = Build(m.frame, m.axes, s);
        // The name and parameter texts must equal the fixture's for every value, so they do not
        // depend on the parameters.
        EXPECT_EQ(b.description.strName, m.name) << Key(m) << " " << v;
        EXPECT_EQ(b.paramList.strParams, ParamsOf(m)) << Key(m) << " " << v;
        for (int j = 0; j < kJointAxes; ++j) {
          const int32_t code = b.rec().iTogetherInfor[3][j];
          // Whatever the input, each direction code stays within -3 to 3.
          EXPECT_TRUE(code >= -3 && code <= 3) << Key(m) << " axis " << j;
        }
      }
    }
  }
  // An all-default state, with no parameters and no travels set.
  RobotState zero;
  // FRAME 106's scale divides by a parameter that is zero here, so the stored value is infinite or
  // NaN.
  EXPECT_FALSE(std::isfinite(Build(106, 2, zero).rec().fScale));
  EXPECT_FALSE(std::isfinite(Build(17, 5, zero).rec().fScale));  // zero X travel
  EXPECT_FALSE(std::isfinite(Build(15, 2, zero).rec().fScale));  // zero Y travel
  EXPECT_FALSE(std::isfinite(Build(11, 3, zero).rec().fScale));  // no offset and zero X travel
  // FRAME 116's scale is the constant 0.01 whatever the input, the same value the head test
  // expects under the fixture.
  EXPECT_FLOAT_EQ(Build(116, 5, zero).rec().fScale, 0.01f);     // a constant
}

// The entries this catalogue fills: 22 drawn by the link chain, 6 by draw
// methods of their own.
TEST(CatalogueEntries, EveryEntryIsBuiltAndDrawn) {
  // Entries whose draw function must be DrawLinkChain.
  const std::vector<std::pair<int, int>> chain = {
      {105, 5}, {106, 2}, {106, 3}, {106, 4}, {107, 2}, {107, 3}, {107, 4}, {108, 5}, {11, 3}, {17, 5}, {18, 4},
      {19, 5}, {103, 4}, {15, 2}, {102, 2}, {13, 3}, {13, 4}, {110, 3}, {112, 4}, {116, 5}, {117, 2}, {118, 5},
      {5, 2},  {5, 3},   {25, 5},  {6, 6},   {26, 6},  {36, 6},  {46, 6},  {77, 6},  {86, 6},  {33, 3},  {78, 6}};
  // Entries that must carry their own draw method, checked by comparing function pointers.
  const struct {
    int frame, axes;
    DrawMethodFn *method;
  } own[] = {{101, 5, DrawScaraSwing},    {12, 4, DrawDelta},         {14, 4, DrawDelta},
             {100, 5, DrawXyzWrist},      {104, 4, DrawXyzWrist},     {104, 5, DrawXyzWrist},
             {3, 3, DrawPalletiser},      {3, 4, DrawPalletiser},     {2, 3, DrawDelta},
             {66, 6, DrawHexapod},        {67, 6, DrawHexapod},       {76, 6, DrawCollaborative},
             {87, 5, DrawCollaborative},  {88, 5, DrawCollaborative}};
  // The store works on global state, so that state is reset before and after this test.
  robottest::ResetRobotState();
  // The same values as Fixture, P[k] = 100 + 10k, written into the global parameters.
  for (int k = 0; k < kFrameParamCount; ++k) g_fFrameParam[k] = 100.0f + 10.0f * k;
  CModelStore store;
  // For one entry: checks that its define and draw functions are set as expected, selects it,
  // builds it through the store and confirms that the store's current record is that frame.
  const auto builds = [&](int frame, int axes, DrawMethodFn *method) {
    SCOPED_TRACE(std::to_string(frame) + "/" + std::to_string(axes));
    const FrameModelEntry e = robottest::EntryOf(frame, axes);
    EXPECT_NE(e.pfnDefine, nullptr);
    EXPECT_EQ(e.pfnDraw, method);
    robottest::SelectRobot(frame, axes);
    // BuildAndSelect must return 0 and leave m_Current holding the selected entry.
    EXPECT_EQ(store.BuildAndSelect(g_RobotState), 0);
    EXPECT_EQ(store.m_Current.entry.iFrame, frame);
  };
  // All entries are built through one store in turn, so each build must replace the previous
  // current record.
  for (const auto &fa : chain) builds(fa.first, fa.second, &DrawLinkChain);
  for (const auto &o : own) builds(o.frame, o.axes, o.method);
  // The collaborative arm's second model is drawn by the link chain.
  const int v1 = FindFrameEntry(76, 6, 1);
  // FRAME 76's variant 1 must sit at table index 42.
  ASSERT_EQ(v1, 42);
  EXPECT_EQ(g_FrameTable[v1].pfnDraw, &DrawLinkChain);
  // Selects variant 1 explicitly, so the store builds the second model of FRAME 76 rather than
  // variant 0.
  robottest::SelectRobot(76, 6, 1);
  EXPECT_EQ(store.BuildAndSelect(g_RobotState), 0);
  EXPECT_EQ(store.m_Current.entry.iVariant, 1);
  // Clears the global state so later tests do not see the fixture parameters.
  robottest::ResetRobotState();
}

}  // namespace
