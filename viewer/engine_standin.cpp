// Start values of the robot state the viewer reads, used while the drawing
// engine (which owns them) is not linked into the program.
#include "engine_link.h"

QMC_HANDLE g_hController = nullptr;
int32_t g_iFrame = 0;
int32_t g_iFrameAxes = 0;
int32_t g_iFrameVariant = 0;
uint8_t g_bXyzDemo = 0;
uint8_t g_bShowCoor = 1;
