// The view-angle presets of the panel's view combo.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orvanta {

// The combo's items, in order; item 0 is the manual view.
const std::vector<std::string> &ViewAngleItems();
extern const char *const kManualViewText;

// Applies the preset named by text (UTF-8) to the angles. Returns the new
// manual-view flag: true only for the manual view, which keeps the angles.
bool ApplyViewPreset(const std::string &text, int32_t &yaw, int32_t &pitch);

// Turn-button steps; they act only while the manual view is on.
enum class TurnButton { PitchUp, PitchDown, YawLeft, YawRight };
bool ApplyTurnButton(TurnButton button, bool manualView, int32_t &yaw, int32_t &pitch);

}  // namespace orvanta
