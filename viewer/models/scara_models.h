// Standard SCARA arm, FRAME 1: 2, 3 and 4 axes, and the 4-axis variant 1.
#pragma once

#include "frame_table.h"

DefineModelFn DefineFrame1_2Axis;
DefineModelFn DefineFrame1_3Axis;
DefineModelFn DefineFrame1_4Axis;
DefineModelFn DefineFrame1_4Axis_V1;
