/*
 * Builds the control panel's fixed table of controls once, fits each control to a client width,
 * and keeps the panel's vertical scroll position between 0 and Range(), which is the content
 * height minus the client height. PanelControlRect moves only controls marked movedByLayout. A
 * combo with a right margin is stretched; any other control with one is slid so its fixed width
 * ends that margin from the right edge. Resize must come first, since Scroll and Wheel measure
 * every step from the client height it stores.
 */
#include "panel_layout.h"

#include <algorithm>

#include "resource.h"

namespace orvanta {
namespace {

using K = PanelControlKind;

// Twenty fixed controls, then eight per axis row for six rows, 68 in all.
std::vector<PanelControl> BuildControls() {
  std::vector<PanelControl> c = {
      {IDC_VIEW_ANGLE_LABEL, K::Label, "视角切换：", {10, 15, 80, 15}},
      {IDC_VIEW_ANGLE, K::Combo, "", {90, 10, 0, 15}, 75},
      // Left where the template put it (13, 20 dialog units, 41 x 8).
      {IDC_MODEL_LABEL, K::Label, "模型切换：", {22, 32, 72, 15}, -1, false},
      {IDC_MODEL, K::Combo, "", {20, 50, 70, 20}},
      {IDC_HELP_BUTTON, K::ImageButton, "", {0, 10, 36, 36}, 10},
      {IDC_PITCH_UP, K::ImageButton, "上", {110, 40, 70, 36}},
      {IDC_YAW_LEFT, K::ImageButton, "左", {15, 86, 70, 36}},
      {IDC_VIEW_RESET, K::ImageButton, "还原", {110, 86, 70, 36}},
      {IDC_YAW_RIGHT, K::ImageButton, "右", {205, 86, 70, 36}},
      {IDC_PITCH_DOWN, K::ImageButton, "下", {110, 132, 70, 36}},
      {IDC_CONNECT, K::Button, "连接", {15, 178, 120, 26}},
      {IDC_DISCONNECT, K::Button, "断开连接", {155, 178, 120, 26}},
      {IDC_REDETECT, K::Button, "切换", {15, 214, 120, 26}},
      {IDC_SETTINGS, K::Button, "参数", {155, 214, 120, 26}},
      {IDC_SHOW_COOR, K::Button, "隐藏坐标系", {15, 250, 120, 26}},
      {IDC_XYZ_DEMO, K::Button, "xyz演示", {155, 250, 120, 26}},
      {IDC_JOINT_DPOS_LABEL, K::Label, "关节轴DPOS：", {15, 286, 120, 15}},
      {IDC_JOINT_MPOS_LABEL, K::Label, "关节轴MPOS:", {155, 286, 120, 15}},
      {IDC_VIRT_DPOS_LABEL, K::Label, "虚拟轴DPOS:", {15, 491, 120, 15}},
      {IDC_WORLD_DPOS_LABEL, K::Label, "WORLD_DPOS:", {155, 491, 120, 15}},
  };
  static const char *const kDigits[6] = {"0", "1", "2", "3", "4", "5"};
  static const char *const kVirtual[6] = {"X", "Y", "Z", "RX", "RY", "RZ"};
  for (int32_t i = 0; i < 6; ++i) {
    // Rows are 30 px apart, and each label sits 5 px below its 25-px edit. The last world edit (i
    // = 5) spans 661 to 686, inside kPanelContentHeight.
    int32_t row = 30 * i;
    // Each group's ids are its base id plus the axis index.
    c.push_back({IDC_JOINT_AXIS_NO + i, K::Label, kDigits[i], {15, 311 + row, 20, 15}});
    c.push_back({IDC_JOINT_DPOS + i, K::ValueEdit, "", {40, 306 + row, 95, 25}});
    c.push_back({IDC_MPOS_AXIS_NO + i, K::Label, kDigits[i], {155, 311 + row, 20, 15}});
    c.push_back({IDC_JOINT_MPOS + i, K::ValueEdit, "", {175, 306 + row, 95, 25}});
    c.push_back({IDC_VIRT_AXIS_NAME + i, K::Label, kVirtual[i], {15, 516 + row, 20, 15}});
    c.push_back({IDC_VIRT_DPOS + i, K::ValueEdit, "", {40, 511 + row, 95, 25}});
    c.push_back({IDC_WORLD_AXIS_NO + i, K::Label, kDigits[i], {155, 516 + row, 20, 15}});
    c.push_back({IDC_WORLD_DPOS + i, K::ValueEdit, "", {175, 511 + row, 95, 25}});
  }
  return c;
}

}  // namespace

const std::vector<PanelControl> &PanelControls() {
  // Built on the first call only; later calls return the same table.
  static const std::vector<PanelControl> controls = BuildControls();
  return controls;
}

std::optional<PanelRect> PanelControlRect(const PanelControl &control, int32_t cw) {
  if (!control.movedByLayout) return std::nullopt;
  PanelRect r = control.rect;
  // With a client width of 300, the view-angle combo (x 90, margin 75) gets width 135, and the
  // help button (width 36, margin 10) gets x 254.
  if (control.rightMargin >= 0) {
    if (control.kind == PanelControlKind::Combo)
      r.width = cw - control.rightMargin - r.x;
    else
      r.x = cw - control.rightMargin - r.width;
  }
  return r;
}

void PanelScroll::Resize(int32_t clientHeight) {
  m_nScrollPos = 0;
  m_nClientHeight = clientHeight;
}

// With a client height of 491 the range is 200, so a line is 10 px and a page is 20 px. Both steps
// are at least 1 px.
int32_t PanelScroll::LineStep() const { return std::max(Range() / 20, 1); }
int32_t PanelScroll::PageStep() const { return std::max(Range() / 10, 1); }

std::optional<int32_t> PanelScroll::Scroll(ScrollRequest request, int32_t thumb) {
  const int32_t range = Range(), pos = m_nScrollPos;
  int32_t delta = 0;
  switch (request) {
    case ScrollRequest::LineUp:
      // An ignored request returns nullopt rather than 0, so the caller neither scrolls nor
      // redraws.
      if (pos <= 0) return std::nullopt;
      delta = -std::min(LineStep(), pos);
      break;
    case ScrollRequest::LineDown:
      if (pos >= range) return std::nullopt;
      delta = std::min(LineStep(), range - pos);
      break;
    case ScrollRequest::PageUp:
      if (pos <= 0) return std::nullopt;
      delta = -std::min(PageStep(), pos);
      break;
    case ScrollRequest::PageDown:
      if (pos >= range) return std::nullopt;
      delta = std::min(PageStep(), range - pos);
      break;
    case ScrollRequest::ThumbPosition:
    case ScrollRequest::ThumbTrack:
      // A client taller than the content gives a negative range, which clamps the thumb to 0. A
      // zero delta is still returned here, not nullopt.
      delta = std::clamp(thumb, 0, std::max(range, 0)) - pos;
      break;
    case ScrollRequest::Other:
      return std::nullopt;
  }
  m_nScrollPos += delta;
  return delta;
}

int32_t PanelScroll::Wheel(int32_t delta) {
  const int32_t range = Range(), pos = m_nScrollPos;
  int32_t step = 0;
  // A delta of exactly 0 takes the upward branch.
  if (delta < 0) {
    if (pos < range) step = std::min(LineStep(), range - pos);
  } else if (pos > 0) {
    step = -std::min(LineStep(), pos);
  }
  m_nScrollPos += step;
  return step;
}

}  // namespace orvanta
