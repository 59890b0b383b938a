/*
 * Resets the panel's value fields and axis-number labels; the joint labels lose their preset "0"
 * to "5" too.
 */
#include "axis_panel.h"

#include "live_texts.h"

namespace orvanta::live {

void AxisPanel::ClearAxes() {
  for (auto *group : {&jointDpos, &virtDpos, &worldDpos, &jointMpos})
    for (PanelField &f : *group) f = {text::kNone, false};
  for (auto *labels : {&jointAxisNo, &worldAxisNo, &mposAxisNo})
    for (std::string &label : *labels) label.clear();
}

}  // namespace orvanta::live
