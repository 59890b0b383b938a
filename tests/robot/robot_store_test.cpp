// The model table, the model store's build and selection from the robot
// state, the standard SCARA definitions and the geometry helpers: no
// display needed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <tuple>

#include "model_store.h"
#include "scara_models.h"
#include "robot_test_support.h"

using robottest::ResetRobotState;
using robottest::SelectRobot;
using robottest::SetScaraParameters;

namespace {

class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetRobotState();
    SetScaraParameters();
  }
  void TearDown() override { ResetRobotState(); }
};

TEST(FrameTable, KeysAreUniqueAndSearchesFindTheFirstMatch) {
  ASSERT_EQ(g_nFrameCount, 52);
  std::set<std::tuple<int, int, int>> keys;
  for (int i = 0; i < g_nFrameCount; ++i)
    keys.insert({g_FrameTable[i].iFrame, g_FrameTable[i].iAxes, g_FrameTable[i].iVariant});
  EXPECT_EQ(keys.size(), 52u);

  EXPECT_EQ(FindFrameEntry(1, 4, 1), 40);
  EXPECT_EQ(FindFrameEntry(1, 4, 0), 2);
  EXPECT_EQ(FindFrameEntry(1, 4), 2);
  EXPECT_EQ(FindFrameEntry(76, 6, 1), 42);
  EXPECT_EQ(FindFrameEntry(76, 6), 37);
  EXPECT_EQ(FindFrameEntry(4, 3), -1);
  EXPECT_EQ(FindFrameEntry(1, 5), -1);
  EXPECT_EQ(FindFrameEntry(1, 2, 1), -1);
}

TEST(RobotState, PositionsAreViewsIntoThePolledValues) {
  ResetRobotState();
  g_fAxisValue[12] = 1.5f;
  g_fAxisValue[23] = -2.5f;
  EXPECT_EQ(g_fWorldPos[0], 1.5f);
  EXPECT_EQ(g_fJointPos[5], -2.5f);
  g_fJointPos[0] = 7;
  EXPECT_EQ(g_fAxisValue[18], 7.0f);
  ResetRobotState();
}

TEST(FrameTable, StandardScaraEntriesDrawWithTheirOwnMethod) {
  for (int i = 0; i < g_nFrameCount; ++i) {
    const bool scara = i == 0 || i == 1 || i == 2 || i == 40;
    EXPECT_EQ(g_FrameTable[i].pfnDraw == DrawScara, scara) << "entry " << i;
    if (scara) {
      EXPECT_NE(g_FrameTable[i].pfnDefine, nullptr) << "entry " << i;
    }
  }
}

TEST_F(StoreTest, ConstructionNamesEveryBuiltModelWithoutBuilding) {
  CModelStore store;
  EXPECT_FALSE(store.m_bBuilt);
  EXPECT_EQ(store.m_Current.entry.pfnDraw, nullptr);
  EXPECT_EQ(g_FrameDescription[0].strName, "FRAME1-标准SCARA机械手-2轴");
  EXPECT_EQ(g_FrameDescription[40].strName, "FRAME1-标准SCARA机械手-4轴");
  EXPECT_EQ(g_FrameDescription[40].entry.iVariant, 1);
  EXPECT_EQ(g_FrameParamList[0].strParams, "大关节轴长度,小关节轴长度,大关节轴一圈的脉冲数,小关节轴一圈脉冲数");
  // Every entry has a definition (16: the palletising arm).
  EXPECT_EQ(g_FrameDescription[16].strName, "FRAME3-码垛机械手-3轴");
  EXPECT_EQ(g_FrameDescription[16].entry.iFrame, 3);
  EXPECT_EQ(g_FrameParamList[16].nParams, 9);
}

TEST_F(StoreTest, SelectionFollowsTheFullKey) {
  CModelStore store;
  const struct {
    int frame, axes, variant, result, entry;
  } cases[] = {{1, 4, 1, 0, 40}, {1, 4, 0, 0, 2}, {1, 2, 0, 0, 0}, {1, 3, 0, 0, 1}};
  for (const auto &c : cases) {
    SelectRobot(c.frame, c.axes, c.variant);
    EXPECT_EQ(store.BuildAndSelect(g_RobotState), c.result);
    EXPECT_EQ(store.m_Current.entry.iVariant, g_FrameTable[c.entry].iVariant);
    EXPECT_EQ(store.m_Current.entry.iAxes, c.axes);
  }
  EXPECT_TRUE(store.m_bBuilt);

  // No match: result 1, the previous model stays.
  SelectRobot(4, 3);
  EXPECT_EQ(store.BuildAndSelect(g_RobotState), 1);
  EXPECT_EQ(store.m_Current.entry.iAxes, 3);
  SelectRobot(0, 0);
  EXPECT_EQ(store.BuildAndSelect(g_RobotState), 1);
}

// The store does no I/O: it names the axis whose UNITS give the angle
// scale, and the caller reads them.
TEST_F(StoreTest, UnitsAxisOfTheSelectedModel) {
  const struct {
    int frame, axes, variant;
    bool has;
    int32_t axis;
  } cases[] = {{1, 4, 0, true, 3}, {1, 4, 1, true, 3}, {1, 3, 0, true, 3}, {1, 2, 0, true, 3}};
  for (const auto &c : cases) {
    g_iJointAxis[0] = 3;
    g_fFrameParam[2] = 1800;
    SelectRobot(c.frame, c.axes, c.variant);
    CModelStore store;
    int32_t axis = -1;
    float pulses = 0;
    EXPECT_FALSE(store.UnitsAxis(g_RobotState, &axis, &pulses));  // nothing selected yet
    ASSERT_EQ(store.BuildAndSelect(g_RobotState), 0);
    EXPECT_EQ(store.UnitsAxis(g_RobotState, &axis, &pulses), c.has);
    EXPECT_EQ(axis, c.axis);
    EXPECT_EQ(pulses, 1800.0f);
  }
  // Without a controller axis for the units joint there is nothing to ask.
  g_iJointAxis[0] = -1;
  CModelStore store;
  ASSERT_EQ(store.BuildAndSelect(g_RobotState), 0);
  int32_t axis = 0;
  float pulses = 0;
  EXPECT_FALSE(store.UnitsAxis(g_RobotState, &axis, &pulses));
}

// A hexapod's angle scale follows its fourth virtual axis, whatever its
// record names (the rule waits in the family file for the definition).
TEST_F(StoreTest, HexapodUnitsFollowTheFourthVirtualAxis) {
  for (int frame : {66, 67}) {
    CModelStore store;
    robottest::OwnedRecord owned;
    owned.rec.entry = robottest::EntryOf(frame, 6);
    owned.rec.iUnitsAxis = 0;
    store.m_Current = owned.rec;
    g_iJointAxis[0] = 3;
    g_iWorldAxis[3] = 11;
    int32_t axis = -1;
    float pulses = 0;
    ASSERT_TRUE(store.UnitsAxis(g_RobotState, &axis, &pulses)) << frame;
    EXPECT_EQ(axis, 11) << frame;
  }
}

// Every kind the table lists selects its own model; none lacks a
// definition or a draw method.
TEST_F(StoreTest, EveryKindSelectsItsOwnModel) {
  CModelStore store;
  for (int i = 0; i < g_nFrameCount; ++i) {
    const FrameModelEntry &e = g_FrameTable[i];
    SelectRobot(e.iFrame, e.iAxes, e.iVariant);
    ASSERT_NE(e.pfnDefine, nullptr) << "entry " << i;
    ASSERT_NE(e.pfnDraw, nullptr) << "entry " << i;
    EXPECT_EQ(store.BuildAndSelect(g_RobotState), 0) << "entry " << i;
    EXPECT_EQ(store.m_Current.entry.iFrame, e.iFrame);
    EXPECT_EQ(store.m_Current.entry.iAxes, e.iAxes);
    EXPECT_EQ(store.m_Current.entry.iVariant, e.iVariant);
  }
}

TEST_F(StoreTest, ScaraRecordsFollowTheParametersAndDirectionSettings) {
  CModelStore store;
  SelectRobot(1, 4);
  ASSERT_EQ(store.BuildAndSelect(g_RobotState), 0);
  const ModelRecord &r = store.m_Current;
  EXPECT_FLOAT_EQ(r.fScale, 1.0f / 400);
  EXPECT_EQ(r.fUnitsPulses, 3600.0f);
  EXPECT_EQ(r.iUnitsAxis, 0);
  EXPECT_NEAR(r.fParametersInfor[2][0], 1.0, 1e-6);   // big arm 400 long at scale 1/400
  EXPECT_NEAR(r.fTranslatedInfor[3][0], 1.0, 1e-6);   // small arm sits at the big arm's end
  EXPECT_NEAR(r.fParametersInfor[3][0], 0.75, 1e-6);
  EXPECT_NEAR(r.fTranslatedInfor[6][0], 0.25, 1e-6);  // triad at the end offset
  EXPECT_EQ(r.iTogetherInfor[3][0], 3);
  EXPECT_EQ(r.iTogetherInfor[3][3], 3);

  // Flip Y turns the three rotary codes, flip Z only the lift, at the next build.
  g_bFlipY = true;
  EXPECT_EQ(store.m_Current.iTogetherInfor[3][0], 3);
  ASSERT_EQ(store.BuildAndSelect(g_RobotState), 0);
  EXPECT_EQ(store.m_Current.iTogetherInfor[3][0], -3);
  EXPECT_EQ(store.m_Current.iTogetherInfor[3][2], -3);
  EXPECT_EQ(store.m_Current.iTogetherInfor[3][3], 3);
  g_bFlipY = false;
  g_bFlipZ = true;
  ASSERT_EQ(store.BuildAndSelect(g_RobotState), 0);
  EXPECT_EQ(store.m_Current.iTogetherInfor[3][0], 3);
  EXPECT_EQ(store.m_Current.iTogetherInfor[3][3], -3);

  // The tables are the entry's blocks: a later build with other lengths
  // shows through the copy.
  g_fFrameParam[1] = 600;
  store.BuildAndSelect(g_RobotState);
  EXPECT_NEAR(r.fParametersInfor[3][0], 1.5, 1e-6);
}

TEST_F(StoreTest, ScaraParameterListsAndUnusedRows) {
  CModelStore store;
  const struct {
    int entry, nParams;
    bool namesLift;
  } cases[] = {{0, 4, false}, {1, 6, false}, {2, 7, true}, {40, 6, false}};
  for (const auto &c : cases) {
    const FrameParamList &list = g_FrameParamList[c.entry];
    EXPECT_EQ(list.nParams, c.nParams) << c.entry;
    EXPECT_EQ(std::count(list.strParams.begin(), list.strParams.end(), ','), c.nParams - 1) << c.entry;
    EXPECT_EQ(list.strParams.find("末端旋转轴转一圈升降轴移动的距离") != std::string::npos, c.namesLift);
  }
  const int32_t kinds[3][6] = {{2, 2, 0, 0, 0, 0}, {2, 2, 2, 0, 0, 0}, {2, 2, 2, 1, 0, 0}};
  for (int i = 0; i < 3; ++i)
    EXPECT_TRUE(std::equal(kinds[i], kinds[i] + 6, g_FrameAxisMap[i].iJointKind)) << i;
  EXPECT_EQ(g_FrameAxisMap[40].iWorldKind[3], 3);

  SelectRobot(1, 2);
  ASSERT_EQ(store.BuildAndSelect(g_RobotState), 0);
  const ModelRecord &r = store.m_Current;
  for (int part = 4; part < kPartCount; ++part) {
    EXPECT_EQ(r.iDraw[part], 0);
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(r.fParametersInfor[part][k], 0.0);
      EXPECT_EQ(r.fTranslatedInfor[part][k], 0.0);
      EXPECT_EQ(r.fRotatedInfor[part][k], 0.0);
    }
  }
  for (int j = 2; j < kJointAxes; ++j)
    for (int row = 0; row < 4; ++row) EXPECT_EQ(r.iTogetherInfor[row][j], 0);
}

TEST_F(StoreTest, VariantOneDiffersOnlyWhereItsModelSays) {
  CModelStore store;
  SelectRobot(1, 4, 0);
  store.BuildAndSelect(g_RobotState);
  const ModelRecord v0 = store.m_Current;
  SelectRobot(1, 4, 1);
  store.BuildAndSelect(g_RobotState);
  const ModelRecord v1 = store.m_Current;
  EXPECT_EQ(v1.fParametersInfor[1][1], 1.0);
  EXPECT_EQ(v1.fTranslatedInfor[2][2], 1.0);
  EXPECT_EQ(v1.fParametersInfor[3][2], 0.1);
  EXPECT_EQ(v1.fParametersInfor[4][2], 0.0);
  EXPECT_EQ(v1.fTranslatedInfor[4][2], 0.0);
  EXPECT_EQ(v1.fTranslatedInfor[5][2], 0.1);
  EXPECT_EQ(v1.iTogetherInfor[0][3], 2);  // the lift moves the whole arm
  EXPECT_EQ(v0.iTogetherInfor[0][3], 5);
  int differing = 0;
  for (int i = 0; i < kPartCount; ++i)
    for (int k = 0; k < 3; ++k)
      differing += (v0.fParametersInfor[i][k] != v1.fParametersInfor[i][k]) +
                   (v0.fTranslatedInfor[i][k] != v1.fTranslatedInfor[i][k]) +
                   (v0.fRotatedInfor[i][k] != v1.fRotatedInfor[i][k]);
  EXPECT_EQ(differing, 6);
}

TEST_F(StoreTest, VectorHelpers) {
  CModelStore store;
  double angle = -1;
  EXPECT_TRUE(store.VectorAngle(0, 0, 0, 1, 2, 3, 5, 5, 5, 7, 9, 11, &angle));  // parallel
  EXPECT_NEAR(angle, 0.0, 1e-7);
  EXPECT_TRUE(store.VectorAngle(0, 0, 0, 1, 0, 0, 0, 0, 0, -3, 0, 0, &angle));  // opposite
  EXPECT_NEAR(angle, 3.14159265, 1e-7);
  // Large parallel vectors whose cosine rounds past 1 still give an angle.
  EXPECT_TRUE(store.VectorAngle(0, 0, 0, 0.1, 0.7, 1e8, 0, 0, 0, 0.3, 2.1, 3e8, &angle));
  EXPECT_TRUE(std::isfinite(angle));
  EXPECT_FALSE(store.VectorAngle(1, 1, 1, 1, 1, 1, 0, 0, 0, 1, 0, 0, &angle));  // zero length
  EXPECT_EQ(angle, 0.0);

  double cross[3];
  store.CrossProduct(1, 1, 1, 2, 1, 1, 0, 0, 0, 0, 1, 0, cross);  // X x Y
  EXPECT_DOUBLE_EQ(cross[0], 0);
  EXPECT_DOUBLE_EQ(cross[1], 0);
  EXPECT_DOUBLE_EQ(cross[2], 1);

  float normal[3];
  const float a[3] = {1, 0, 0}, b[3] = {0, 1, 0}, c[3] = {-1, 0, 0};
  EXPECT_TRUE(store.TriangleNormal(a, b, c, normal));
  EXPECT_FLOAT_EQ(normal[2], 1.0f);
  const float d[3] = {2, 0, 0};
  EXPECT_FALSE(store.TriangleNormal(a, d, c, normal));  // collinear
  EXPECT_EQ(normal[0] + normal[1] + normal[2], 0.0f);
}

TEST(MatrixHelpers, EulerMatrixRotatesAboutXThenYThenZ) {
  const double quarter[3] = {0, 0, 90}, x[3] = {1, 0, 0};
  double m[9], out[3];
  EulerToMatrix(quarter, m);
  MatrixTimesVector(m, x, out);
  EXPECT_NEAR(out[0], 0, 1e-8);
  EXPECT_NEAR(out[1], 1, 1e-8);
  EXPECT_NEAR(out[2], 0, 1e-8);

  // X by 90 takes Y to Z; then Y by 90 takes Z to X: Y ends on X.
  const double xy[3] = {90, 90, 0}, y[3] = {0, 1, 0};
  EulerToMatrix(xy, m);
  MatrixTimesVector(m, y, out);
  EXPECT_NEAR(out[0], 1, 1e-8);
  EXPECT_NEAR(out[1], 0, 1e-8);
  EXPECT_NEAR(out[2], 0, 1e-8);

  // MatrixProduct gives b times the transpose of a.
  const double a[3][3] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 10}};
  const double b[3][3] = {{0, 1, 0}, {2, 0, 1}, {1, 1, 1}};
  double p[9];
  MatrixProduct(a, b, p);
  EXPECT_DOUBLE_EQ(p[0], 2);   // row 0 of b . row 0 of a
  EXPECT_DOUBLE_EQ(p[5], 24);  // row 1 of b . row 2 of a: 14 + 10
  EXPECT_DOUBLE_EQ(p[7], 15);  // row 2 of b . row 1 of a: 4 + 5 + 6
}

}  // namespace
