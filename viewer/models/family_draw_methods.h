// The draw methods that the robot families bring with them, besides the
// general link chain and the standard SCARA's. Each draws the whole robot
// for one repaint from its record and the robot state it is given, through
// the painter; none talks to the controller.
#pragma once

#include "frame_table.h"

// special_scara_models.cpp: the SCARA with a swing axis (101/5) on a
// pedestal, its parts in three materials.
DrawMethodFn DrawScaraSwing;
// palletiser_models.cpp: the palletising arm (3/3, 3/4) in fixed shapes.
DrawMethodFn DrawPalletiser;
// arm_models.cpp: the collaborative arms (76/6 variant 0, 87/5, 88/5) as
// their records say.
DrawMethodFn DrawCollaborative;
// delta_models.cpp: the deltas (2/3, 12/4, 14/4) with their rods and effector.
DrawMethodFn DrawDelta;
// xyz_wrist_models.cpp: the XYZ gantries with a two-axis wrist (100/5,
// 104/4, 104/5) in fixed shapes.
DrawMethodFn DrawXyzWrist;
// hexapod_models.cpp: the hexapods (66/6, 67/6), posed by their six
// virtual axes.
DrawMethodFn DrawHexapod;
