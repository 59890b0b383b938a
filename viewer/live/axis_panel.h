// The control panel's axis fields as data: the view copies them into its
// widgets, writing a text only when it differs from the widget's.
#pragma once

#include <array>
#include <string>

namespace orvanta::live {

struct PanelField {
  std::string text;
  bool enabled = true;
};

struct AxisPanel {
  // Joint rows go by joint index; the virtual-axis rows by the axis kind
  // (index 0-5 = X, Y, Z, RX, RY, RZ).
  std::array<PanelField, 6> jointDpos, jointMpos, virtDpos, worldDpos;
  std::array<std::string, 6> jointAxisNo{"0", "1", "2", "3", "4", "5"};
  std::array<std::string, 6> mposAxisNo, worldAxisNo;
  bool connected = false;  // connect button disabled, disconnect enabled

  // Every value field "无" and disabled, every axis number empty.
  void ClearAxes();
};

}  // namespace orvanta::live
