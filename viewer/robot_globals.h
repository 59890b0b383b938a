// The viewer's one robot state and its link handle. The view, its panel and
// its dialogs share them on the UI thread; the engine and the live logic
// get them as arguments. The global names are the robot state's fields.
#pragma once

#include <cstdint>

#include "quelvo.h"
#include "robot_state.h"

extern RobotState g_RobotState;

// The open controller link (0 = not connected); the live session opens and
// closes it.
extern QMC_HANDLE g_hController;

extern int32_t &g_iFrame;
extern int32_t &g_iFrameAxes;
extern int32_t &g_iFrameVariant;
extern bool &g_bFlipY;
extern bool &g_bFlipZ;
extern bool &g_bXyzDemo;
extern bool &g_bShowCoor;
extern float (&g_fFrameParam)[kFrameParamCount];
extern int32_t (&g_iJointAxis)[kRobotAxes];
extern int32_t (&g_iWorldAxis)[kRobotAxes];
extern float &g_fAngleScale;
extern float (&g_fAxisValue)[kAxisValueCount];
extern float *const g_fWorldPos;
extern float *const g_fJointPos;
extern float (&g_fAxisLength)[3];
