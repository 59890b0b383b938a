/*
 * Maps the view combo's texts onto yaw and pitch in whole degrees, and steps those angles from the
 * turn buttons, changing them only through the caller's references.
 */
#include "view_presets.h"

#include <cmath>

namespace orvanta {

const char *const kManualViewText = "手动视角";

const std::vector<std::string> &ViewAngleItems() {
  static const std::vector<std::string> items = {
      kManualViewText, "前视角", "后视角", "左视角", "右视角", "俯视角",
      "仰视角", "西南视角", "西北视角", "东南视角", "东北视角"};
  return items;
}

bool ApplyViewPreset(const std::string &text, int32_t &yaw, int32_t &pitch) {
  if (text == kManualViewText) return true;
  struct Preset {
    const char *text;
    int32_t yaw, pitch;
  };
  // The upward view looks up the slope atan(0.2), truncated to whole degrees.
  static const int32_t kUpPitch = static_cast<int32_t>(std::atan(0.2) * 180 / 3.14159265);
  // kUpPitch comes to 11: atan(0.2) is about 0.197 rad, or 11.3 degrees, truncated.
  const Preset presets[] = {
      {"前视角", 0, 0},   {"后视角", 180, 0},  {"左视角", 90, 0},     {"右视角", -90, 0},
      {"俯视角", 0, -90}, {"仰视角", 0, kUpPitch}, {"西南视角", 45, 0}, {"西北视角", 135, 0},
      {"东南视角", -45, 0},
  };
  yaw = -135;  // any other text is the north-east view
  pitch = 0;
  for (const Preset &p : presets) {
    if (text == p.text) {
      yaw = p.yaw;
      pitch = p.pitch;
      break;
    }
  }
  // Every preset, matched or not, turns the manual view off.
  return false;
}

bool ApplyTurnButton(TurnButton button, bool manualView, int32_t &yaw, int32_t &pitch) {
  // Outside the manual view the angles stay as they are; the 5-degree steps are never wrapped.
  if (!manualView) return false;
  switch (button) {
    case TurnButton::PitchUp: pitch -= 5; break;
    case TurnButton::PitchDown: pitch += 5; break;
    case TurnButton::YawLeft: yaw += 5; break;
    case TurnButton::YawRight: yaw -= 5; break;
  }
  return true;
}

}  // namespace orvanta
