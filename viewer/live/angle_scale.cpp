/*
 * Builds the "?Units(n)" query in a 32-byte buffer, sends it with AuxExecute and reads the number
 * from the reply; every failure path gives the neutral scale 1.
 */
#include "angle_scale.h"

#include <cstdio>
#include <string_view>

#include "number_text.h"
#include "robot_state.h"

namespace orvanta::live {

float ReadAngleScale(ControllerApi &api, QMC_HANDLE controller, int32_t axis, float pulsesPerRevolution,
                     int32_t *result) {
  if (result) *result = 0;
  if (axis < 0) return 1.0f;
  char query[32];
  std::snprintf(query, sizeof query, "?Units(%d)", static_cast<int>(axis));
  char reply[32] = {};
  const int32_t code = api.AuxExecute(controller, query, reply, sizeof reply);
  if (result) *result = code;
  if (code != 0) return 1.0f;  // whatever a failed call left in the reply is no answer
  // Forces a terminator in case the reply filled all 32 bytes.
  reply[sizeof reply - 1] = '\0';
  return AngleScaleFromUnits(ReadNumber(std::string_view(reply)), pulsesPerRevolution);
}

}  // namespace orvanta::live
