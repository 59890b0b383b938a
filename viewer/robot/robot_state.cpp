/*
 * Defines the robot-state globals with their start values: no robot, every axis unassigned (-1),
 * an angle scale of one, and the world and joint views as fixed offsets into the poll array.
 */
#include "robot_state.h"

int32_t g_iFrame = 0;
int32_t g_iFrameAxes = 0;
int32_t g_iFrameVariant = 0;

bool g_bFlipY = false;
bool g_bFlipZ = false;
bool g_bXyzDemo = false;
bool g_bShowCoor = true;

float g_fFrameParam[kFrameParamCount] = {};
int32_t g_iJointAxis[kRobotAxes] = {-1, -1, -1, -1, -1, -1};
int32_t g_iWorldAxis[kRobotAxes] = {-1, -1, -1, -1, -1, -1};
float g_fAngleScale = 1.0f;

float g_fAxisValue[kAxisValueCount] = {};
float *const g_fWorldPos = &g_fAxisValue[12];
float *const g_fJointPos = &g_fAxisValue[18];

float g_fAxisLength[3] = {};
