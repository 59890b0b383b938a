// The definitions and rules of the robot families, one set of rules per
// robot kind that has any, from the family files. The
// table entries hang them on; kinds not named here place and draw by the
// plain chain.
#pragma once

#include "family_rules.h"
#include "frame_table.h"

// special_scara_models.cpp: special SCARA (106, 107), special five-axis
// SCARA (108), SCARA with a swing axis (105).
extern const FamilyRules kFrame106Rules;      // 2 and 3 axes
extern const FamilyRules kFrame106_4Rules;
extern const FamilyRules kFrame107_3Rules;
extern const FamilyRules kFrame107_4Rules;
extern const FamilyRules kFrame108_5Rules;
extern const FamilyRules kFrame105_5Rules;
DefineModelFn DefineFrame106_2Axis;
DefineModelFn DefineFrame106_3Axis;
DefineModelFn DefineFrame106_4Axis;
DefineModelFn DefineFrame107_2Axis;
DefineModelFn DefineFrame107_3Axis;
DefineModelFn DefineFrame107_4Axis;
DefineModelFn DefineFrame101_5Axis;  // drawn by DrawScaraSwing
DefineModelFn DefineFrame105_5Axis;
DefineModelFn DefineFrame108_5Axis;

// rotary_table_models.cpp: rotary tables (11, 17, 18, 19) and the XY slide (15).
extern const FamilyRules kFrame11_3Rules;
extern const FamilyRules kFrame17_5Rules;
extern const FamilyRules kFrame18_4Rules;
extern const FamilyRules kFrame19_5Rules;
extern const FamilyRules kFrame15_2Rules;
DefineModelFn DefineFrame11_3Axis;
DefineModelFn DefineFrame17_5Axis;
DefineModelFn DefineFrame18_4Axis;
DefineModelFn DefineFrame19_5Axis;
DefineModelFn DefineFrame15_2Axis;

// xyz_wrist_models.cpp: XYZ gantry with a two-axis wrist (100, 104).
extern const FamilyRules kXyzWristFiveAxisRules;
DefineModelFn DefineFrame100_5Axis;  // the three drawn by DrawXyzWrist
DefineModelFn DefineFrame104_4Axis;
DefineModelFn DefineFrame104_5Axis;

// delta_models.cpp: deltas (2, 12, 14, 102), the vertical spider (13) and
// the UVW alignment stage (33).
extern const FamilyRules kDeltaRules;
extern const FamilyRules kFrame102_2Rules;
extern const FamilyRules kSpiderRules;
extern const FamilyRules kFrame33_3Rules;
DefineModelFn DefineFrame102_2Axis;
DefineModelFn DefineFrame12_4Axis;  // drawn by DrawDelta
DefineModelFn DefineFrame14_4Axis;  // drawn by DrawDelta
DefineModelFn DefineFrame13_3Axis;
DefineModelFn DefineFrame13_4Axis;
DefineModelFn DefineFrame2_3Axis;   // drawn by DrawDelta
DefineModelFn DefineFrame33_3Axis;

// gantry_models.cpp: workpiece rotation with swing (116), five-bar (117).
extern const FamilyRules kFrame116_5Rules;
extern const FamilyRules kFrame117_2Rules;
DefineModelFn DefineFrame110_3Axis;
DefineModelFn DefineFrame112_4Axis;
DefineModelFn DefineFrame116_5Axis;
DefineModelFn DefineFrame117_2Axis;
DefineModelFn DefineFrame118_5Axis;

// arm_models.cpp: six-axis arms (6, 26, 36, 46), collaborative arms (76,
// 77, 87, 88).
extern const FamilyRules kFrame6_6Rules;
extern const FamilyRules kFrame26_6Rules;
extern const FamilyRules kFrame36_6Rules;
extern const FamilyRules kFrame46_6Rules;
extern const FamilyRules kCollaborativeWristRules;  // 76/6, 77/6
extern const FamilyRules kCollaborativeRules;       // 87/5, 88/5

// articulated_arm_models.cpp: the five-joint arm (25) and the six-axis
// arms (6, 26, 36, 46, 78, 86).
DefineModelFn DefineFrame25_5Axis;
DefineModelFn DefineFrame6_6Axis;
DefineModelFn DefineFrame26_6Axis;
DefineModelFn DefineFrame36_6Axis;
DefineModelFn DefineFrame46_6Axis;
DefineModelFn DefineFrame78_6Axis;
DefineModelFn DefineFrame86_6Axis;

// collaborative_arm_models.cpp: collaborative arms (76, 77, 87, 88).
DefineModelFn DefineFrame76_6Axis;  // drawn by DrawCollaborative
DefineModelFn DefineFrame76_6Axis_V1;
DefineModelFn DefineFrame77_6Axis;
DefineModelFn DefineFrame87_5Axis;  // drawn by DrawCollaborative
DefineModelFn DefineFrame88_5Axis;  // drawn by DrawCollaborative

// palletiser_models.cpp: the palletising arm (3) and its variant used as a
// spraying arm (103).
extern const FamilyRules kPalletiserRules;  // 3/3, 3/4
DefineModelFn DefineFrame3_3Axis;  // drawn by DrawPalletiser
DefineModelFn DefineFrame3_4Axis;  // drawn by DrawPalletiser
DefineModelFn DefineFrame103_4Axis;

// telescopic_arm_models.cpp: the rotary telescopic arm (5).
DefineModelFn DefineFrame5_2Axis;
DefineModelFn DefineFrame5_3Axis;

// hexapod_models.cpp: hexapods (66, 67).
extern const FamilyRules kHexapodRules;
DefineModelFn DefineFrame66_6Axis;  // drawn by DrawHexapod
DefineModelFn DefineFrame67_6Axis;  // drawn by DrawHexapod
