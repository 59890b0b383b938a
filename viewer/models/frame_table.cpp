#include "frame_table.h"

#include "families.h"
#include "family_draw_methods.h"
#include "model_painter.h"
#include "scara_models.h"

// Every entry has its definition and its draw method.

const int32_t g_nFrameCount = kFrameTableSize;

// Constant data: complete before any start-up code can read it.
constexpr FrameModelEntry g_FrameTable[kFrameTableSize] = {
    {1, 2, 0, DefineFrame1_2Axis, DrawScara, &kScaraRules},  // 0 standard SCARA
    {1, 3, 0, DefineFrame1_3Axis, DrawScara, &kScaraRules},  // 1
    {1, 4, 0, DefineFrame1_4Axis, DrawScara, &kScaraFourAxisRules},  // 2
    {101, 5, 0, DefineFrame101_5Axis, DrawScaraSwing, nullptr},  // 3 SCARA with swing axis
    {105, 5, 0, DefineFrame105_5Axis, DrawLinkChain, &kFrame105_5Rules},  // 4
    {106, 2, 0, DefineFrame106_2Axis, DrawLinkChain, &kFrame106Rules},    // 5 special SCARA
    {106, 3, 0, DefineFrame106_3Axis, DrawLinkChain, &kFrame106Rules},    // 6
    {106, 4, 0, DefineFrame106_4Axis, DrawLinkChain, &kFrame106_4Rules},  // 7
    {107, 2, 0, DefineFrame107_2Axis, DrawLinkChain, nullptr},            // 8
    {107, 3, 0, DefineFrame107_3Axis, DrawLinkChain, &kFrame107_3Rules},  // 9
    {107, 4, 0, DefineFrame107_4Axis, DrawLinkChain, &kFrame107_4Rules},  // 10
    {108, 5, 0, DefineFrame108_5Axis, DrawLinkChain, &kFrame108_5Rules},  // 11 special 5-axis SCARA
    {11, 3, 0, DefineFrame11_3Axis, DrawLinkChain, &kFrame11_3Rules},      // 12 rotary table
    {17, 5, 0, DefineFrame17_5Axis, DrawLinkChain, &kFrame17_5Rules},      // 13 double rotary table
    {18, 4, 0, DefineFrame18_4Axis, DrawLinkChain, &kFrame18_4Rules},      // 14 offset rotary table
    {19, 5, 0, DefineFrame19_5Axis, DrawLinkChain, &kFrame19_5Rules},      // 15 offset double rotary table
    {3, 3, 0, DefineFrame3_3Axis, DrawPalletiser, &kPalletiserRules},             // 16 palletising arm
    {3, 4, 0, DefineFrame3_4Axis, DrawPalletiser, &kPalletiserRules},             // 17
    {103, 4, 0, DefineFrame103_4Axis, DrawLinkChain, nullptr},             // 18 palletiser variant
    {5, 2, 0, DefineFrame5_2Axis, DrawLinkChain, nullptr},                 // 19 rotary telescopic arm
    {5, 3, 0, DefineFrame5_3Axis, DrawLinkChain, nullptr},                 // 20
    {15, 2, 0, DefineFrame15_2Axis, DrawLinkChain, &kFrame15_2Rules},      // 21 XY slide
    {102, 2, 0, DefineFrame102_2Axis, DrawLinkChain, &kFrame102_2Rules},   // 22 2-axis delta
    {2, 3, 0, DefineFrame2_3Axis, DrawDelta, &kDeltaRules},                  // 23 3-axis delta
    {12, 4, 0, DefineFrame12_4Axis, DrawDelta, &kDeltaRules},                // 24 4-axis delta
    {13, 3, 0, DefineFrame13_3Axis, DrawLinkChain, &kSpiderRules},         // 25 vertical spider arm
    {13, 4, 0, DefineFrame13_4Axis, DrawLinkChain, &kSpiderRules},         // 26
    {25, 5, 0, DefineFrame25_5Axis, DrawLinkChain, nullptr},               // 27 5-joint arm
    {6, 6, 0, DefineFrame6_6Axis, DrawLinkChain, &kFrame6_6Rules},         // 28 6-DOF arm
    {26, 6, 0, DefineFrame26_6Axis, DrawLinkChain, &kFrame26_6Rules},      // 29 special 6-DOF
    {36, 6, 0, DefineFrame36_6Axis, DrawLinkChain, &kFrame36_6Rules},      // 30 special 6-DOF
    {100, 5, 0, DefineFrame100_5Axis, DrawXyzWrist, &kXyzWristFiveAxisRules},   // 31 XYZ with 2-axis wrist
    {104, 4, 0, DefineFrame104_4Axis, DrawXyzWrist, nullptr},                   // 32
    {104, 5, 0, DefineFrame104_5Axis, DrawXyzWrist, &kXyzWristFiveAxisRules},   // 33
    {14, 4, 0, DefineFrame14_4Axis, DrawDelta, &kDeltaRules},                // 34 4-axis delta
    {46, 6, 0, DefineFrame46_6Axis, DrawLinkChain, &kFrame46_6Rules},      // 35 special 6-DOF
    {66, 6, 0, DefineFrame66_6Axis, DrawHexapod, &kHexapodRules},              // 36 hexapod
    {76, 6, 0, DefineFrame76_6Axis, DrawCollaborative, &kCollaborativeWristRules},   // 37 6-axis collaborative arm
    {77, 6, 0, DefineFrame77_6Axis, DrawLinkChain, &kCollaborativeWristRules},  // 38
    {86, 6, 0, DefineFrame86_6Axis, DrawLinkChain, nullptr},               // 39 6-axis palletising arm
    {1, 4, 1, DefineFrame1_4Axis_V1, DrawScara, &kScaraFourAxisRules},  // 40 standard SCARA, variant 1
    {110, 3, 0, DefineFrame110_3Axis, DrawLinkChain, nullptr},             // 41 XY with 1-axis wrist
    {76, 6, 1, DefineFrame76_6Axis_V1, DrawLinkChain, &kCollaborativeWristRules},  // 42 collaborative arm, variant 1
    {112, 4, 0, DefineFrame112_4Axis, DrawLinkChain, nullptr},             // 43 XYZ with 1-axis swing
    {116, 5, 0, DefineFrame116_5Axis, DrawLinkChain, &kFrame116_5Rules},   // 44 XYZ, workpiece rotation, swing
    {33, 3, 0, DefineFrame33_3Axis, DrawLinkChain, &kFrame33_3Rules},      // 45 UVW alignment stage
    {87, 5, 0, DefineFrame87_5Axis, DrawCollaborative, &kCollaborativeRules},        // 46 5-axis collaborative arm
    {117, 2, 0, DefineFrame117_2Axis, DrawLinkChain, &kFrame117_2Rules},   // 47 five-bar parallel arm
    {118, 5, 0, DefineFrame118_5Axis, DrawLinkChain, nullptr},             // 48 XYZ, workpiece rotation, swing
    {88, 5, 0, DefineFrame88_5Axis, DrawCollaborative, &kCollaborativeRules},        // 49 5-axis collaborative arm
    {67, 6, 0, DefineFrame67_6Axis, DrawHexapod, &kHexapodRules},              // 50 hexapod
    {78, 6, 0, DefineFrame78_6Axis, DrawLinkChain, nullptr},               // 51 6-axis arm
};

FrameAxisMap g_FrameAxisMap[kFrameRecordSlots] = {};
FrameDescription g_FrameDescription[kFrameRecordSlots] = {};
FrameParamList g_FrameParamList[kFrameRecordSlots] = {};

int FindFrameEntry(int32_t frame, int32_t axes) {
  for (int i = 0; i < g_nFrameCount; ++i)
    if (g_FrameTable[i].iFrame == frame && g_FrameTable[i].iAxes == axes) return i;
  return -1;
}

int FindFrameEntry(int32_t frame, int32_t axes, int32_t variant) {
  for (int i = 0; i < g_nFrameCount; ++i) {
    const FrameModelEntry &e = g_FrameTable[i];
    if (e.iFrame == frame && e.iAxes == axes && e.iVariant == variant) return i;
  }
  return -1;
}
