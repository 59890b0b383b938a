// The robot state: what the view tells the drawing engine and the model
// catalogue about the connected robot and how the user wants it shown.
// Plain globals, read and written on the UI thread only.
#pragma once

#include <cstdint>

#include "quelvo.h"

// The open controller link (0 = not connected). The view owns it; the
// engine only passes it on to the controller calls it makes.
extern QMC_HANDLE g_hController;

extern int32_t g_iFrame;         // FRAME number of the current robot, 0 = none
extern int32_t g_iFrameAxes;     // its axis count, 0 = none
extern int32_t g_iFrameVariant;  // model variant chosen in the panel, 0 or 1

extern bool g_bFlipY;
extern bool g_bFlipZ;
extern bool g_bXyzDemo;
extern bool g_bShowCoor;  // starts true

constexpr int kFrameParamCount = 32;
extern float g_fFrameParam[kFrameParamCount];

constexpr int kRobotAxes = 6;
extern int32_t g_iJointAxis[kRobotAxes];  // controller axis numbers, -1 = none
extern int32_t g_iWorldAxis[kRobotAxes];

// Turns a controller position of a rotary axis into degrees; set at every
// successful build from the units axis of the selected model.
extern float g_fAngleScale;

// The last position poll, four groups of six: joint command positions,
// virtual command positions, virtual world positions, joint measured
// positions. Values are stored as the controller reports them (unscaled);
// the engine applies g_fAngleScale where it turns a position into an angle.
constexpr int kAxisValueCount = 24;
extern float g_fAxisValue[kAxisValueCount];
// Views into g_fAxisValue (entries 12..17 and 18..23), not copies.
extern float *const g_fWorldPos;
extern float *const g_fJointPos;

extern float g_fAxisLength[3];  // x, y, z travel in millimetres
