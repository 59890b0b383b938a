/*
 * Defines the single RobotState and binds each global name to one of its fields by reference, so a
 * write through g_iFrame or g_fAxisValue changes g_RobotState itself. The two position pointers
 * point into its fAxisValue at fixed offsets, and the controller link starts null, meaning not
 * connected.
 */
#include "robot_globals.h"

RobotState g_RobotState;
QMC_HANDLE g_hController = nullptr;

int32_t &g_iFrame = g_RobotState.iFrame;
int32_t &g_iFrameAxes = g_RobotState.iFrameAxes;
int32_t &g_iFrameVariant = g_RobotState.iFrameVariant;
bool &g_bFlipY = g_RobotState.bFlipY;
bool &g_bFlipZ = g_RobotState.bFlipZ;
bool &g_bXyzDemo = g_RobotState.bXyzDemo;
bool &g_bShowCoor = g_RobotState.bShowCoor;
float (&g_fFrameParam)[kFrameParamCount] = g_RobotState.fFrameParam;
int32_t (&g_iJointAxis)[kRobotAxes] = g_RobotState.iJointAxis;
int32_t (&g_iWorldAxis)[kRobotAxes] = g_RobotState.iWorldAxis;
float &g_fAngleScale = g_RobotState.fAngleScale;
float (&g_fAxisValue)[kAxisValueCount] = g_RobotState.fAxisValue;
float *const g_fWorldPos = g_RobotState.fAxisValue + kWorldPosOffset;
float *const g_fJointPos = g_RobotState.fAxisValue + kJointPosOffset;
float (&g_fAxisLength)[3] = g_RobotState.fAxisLength;
