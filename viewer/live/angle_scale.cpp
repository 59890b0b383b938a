#include "angle_scale.h"

#include <cstdio>
#include <string_view>

#include "number_text.h"
#include "robot_state.h"

namespace orvanta::live {

float ReadAngleScale(ControllerApi &api, QMC_HANDLE controller, int32_t axis, float pulsesPerRevolution) {
  if (axis < 0) return 1.0f;
  char query[32];
  std::snprintf(query, sizeof query, "?Units(%d)", static_cast<int>(axis));
  char reply[32] = {};
  // A failed query leaves the reply empty: the scale is then 1.
  api.AuxExecute(controller, query, reply, sizeof reply);
  reply[sizeof reply - 1] = '\0';
  return AngleScaleFromUnits(ReadNumber(std::string_view(reply)), pulsesPerRevolution);
}

}  // namespace orvanta::live
