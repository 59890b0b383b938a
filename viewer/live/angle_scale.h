// The angle scale of the selected model, read from the controller after a
// successful build and handed to the engine in the robot state.
#pragma once

#include <cstdint>

#include "controller_api.h"

namespace orvanta::live {

// Asks the controller for the UNITS of axis ("?Units(<axis>)") and turns it
// into the angle scale by the robot state's rule (AngleScaleFromUnits):
// 1 when there is no axis (-1) or no usable reply. result, when given,
// takes the query's result (0 when none is made): a lost link is the
// caller's to handle.
float ReadAngleScale(ControllerApi &api, QMC_HANDLE controller, int32_t axis, float pulsesPerRevolution,
                     int32_t *result = nullptr);

}  // namespace orvanta::live
