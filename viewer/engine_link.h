// What the viewer uses of the drawing engine's robot state. The engine owns
// and defines these; until it is linked into the program, engine_standin.cpp
// defines them. Swap this header for the engine's own once it is wired in.
#pragma once

#include <cstdint>

#include "quelvo.h"

extern QMC_HANDLE g_hController;  // 0 = not connected
extern int32_t g_iFrame;          // FRAME number of the current robot, 0 = none
extern int32_t g_iFrameAxes;      // its axis count, 0 = none
extern int32_t g_iFrameVariant;   // model variant 0 or 1
extern uint8_t g_bXyzDemo;        // XYZ demo mode
extern uint8_t g_bShowCoor;       // coordinate triads shown

class CModelStore;  // the engine's model store (held by the view)
