/*
 * Tests PanelScroll's vertical scrolling of the control panel and the pixel rectangles that
 * PanelControlRect gives the controls listed by PanelControls. Each scroll test resizes first,
 * because Resize sets the range and both steps and returns to the top. Scroll and Wheel then
 * report the signed pixel distance moved, and Scroll returns nullopt when nothing moves. The
 * layout test finds controls by resource id, checks sample rectangles at one client width, and
 * checks that ids are unique and that every placed control ends above kPanelContentHeight.
 */
#include <gtest/gtest.h>

#include <set>

#include "panel_layout.h"
#include "resource.h"

namespace orvanta {
namespace {

TEST(PanelScroll, ShortPanelStepsByTheRangeFractions) {
  PanelScroll s;
  // A 391-pixel client gives a range of 300. The line step is a twentieth of the range and the
  // page step a tenth.
  s.Resize(391);
  EXPECT_EQ(s.Range(), 300);
  EXPECT_EQ(s.LineStep(), 15);
  EXPECT_EQ(s.PageStep(), 30);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(s.Scroll(ScrollRequest::LineDown), 15);
  EXPECT_EQ(s.Position(), 150);

  // ThumbTrack takes an absolute position, so the result is the difference 290 - 150.
  EXPECT_EQ(s.Scroll(ScrollRequest::ThumbTrack, 290), 140);
  EXPECT_EQ(s.Scroll(ScrollRequest::PageDown), 10) << "the last page stops at the range";
  EXPECT_EQ(s.Scroll(ScrollRequest::PageDown), std::nullopt);
  EXPECT_EQ(s.Scroll(ScrollRequest::LineDown), std::nullopt);
  EXPECT_EQ(s.Scroll(ScrollRequest::Other), std::nullopt);
  EXPECT_EQ(s.Position(), 300);

  // Upward moves give negative distances: 20 - 300 = -280.
  EXPECT_EQ(s.Scroll(ScrollRequest::ThumbPosition, 20), -280);
  EXPECT_EQ(s.Scroll(ScrollRequest::PageUp), -20);
  EXPECT_EQ(s.Scroll(ScrollRequest::LineUp), std::nullopt);
  EXPECT_EQ(s.Scroll(ScrollRequest::PageUp), std::nullopt);
  // 5000 is clamped to 300, which is a move of 300 from the top.
  EXPECT_EQ(s.Scroll(ScrollRequest::ThumbTrack, 5000), 300) << "a thumb past the range stops at it";

  s.Resize(400);
  EXPECT_EQ(s.Position(), 0) << "a resize shows the top";
}

TEST(PanelScroll, TallPanelDoesNotScroll) {
  // 691 gives a range of 0, and taller clients give a range at or below 0, with both steps floored
  // at 1.
  for (int32_t height : {691, 692, 900}) {
    SCOPED_TRACE(height);
    PanelScroll s;
    s.Resize(height);
    EXPECT_LE(s.Range(), 0);
    EXPECT_EQ(s.LineStep(), 1);
    EXPECT_EQ(s.PageStep(), 1);
    for (ScrollRequest r : {ScrollRequest::LineDown, ScrollRequest::PageDown, ScrollRequest::LineUp,
                            ScrollRequest::PageUp})
      EXPECT_EQ(s.Scroll(r), std::nullopt);
    // Wheel returns a plain distance, 0 when it cannot move, where Scroll returns nullopt.
    EXPECT_EQ(s.Wheel(-120), 0);
    EXPECT_EQ(s.Wheel(120), 0);
    EXPECT_EQ(s.Position(), 0);
  }
}

TEST(PanelScroll, WheelMovesOneLinePerMessage) {
  PanelScroll s;
  s.Resize(391);
  // Any negative delta moves one 15-pixel line, from -720 to -1.
  EXPECT_EQ(s.Wheel(-720), 15) << "towards the user scrolls down, one line whatever the size";
  EXPECT_EQ(s.Wheel(-1), 15);
  EXPECT_EQ(s.Wheel(0), -15) << "zero counts as up";
  EXPECT_EQ(s.Wheel(120), -15);
  // At the top, an upward notch moves 0.
  EXPECT_EQ(s.Wheel(120), 0);
  EXPECT_EQ(s.Position(), 0);
}

// cw is the client width. Controls tied to the right edge move with it: the help button sits 10
// pixels in from the edge, at x 240.
TEST(PanelLayout, ControlsSitAtTheirPixelRectangles) {
  const int32_t cw = 286;
  struct Case {
    int32_t id;
    PanelRect rect;
  } cases[] = {
      {IDC_VIEW_ANGLE_LABEL, {10, 15, 80, 15}},
      {IDC_VIEW_ANGLE, {90, 10, cw - 75 - 90, 15}},  // right edge tied to the client's
      {IDC_HELP_BUTTON, {cw - 10 - 36, 10, 36, 36}},
      {IDC_MODEL, {20, 50, 70, 20}},
      {IDC_PITCH_DOWN, {110, 132, 70, 36}},
      {IDC_XYZ_DEMO, {155, 250, 120, 26}},
      {IDC_JOINT_AXIS_NO + 5, {15, 461, 20, 15}},
      {IDC_JOINT_MPOS + 2, {175, 366, 95, 25}},
      {IDC_VIRT_AXIS_NAME + 3, {15, 606, 20, 15}},
      {IDC_WORLD_DPOS + 5, {175, 661, 95, 25}},
  };
  const auto &controls = PanelControls();
  for (const Case &c : cases) {
    SCOPED_TRACE(c.id);
    // Each case finds its control by id, and the test stops if the id is absent.
    auto it = std::find_if(controls.begin(), controls.end(), [&](const PanelControl &p) { return p.id == c.id; });
    ASSERT_NE(it, controls.end());
    EXPECT_EQ(PanelControlRect(*it, cw), c.rect);
  }

  std::set<int32_t> ids;
  int32_t lowest = 0;
  for (const PanelControl &c : controls) {
    EXPECT_TRUE(ids.insert(c.id).second) << "duplicate id " << c.id;
    // PanelControlRect returns an empty value for a control it does not place. The lowest bottom
    // edge is tracked over all the others.
    if (auto r = PanelControlRect(c, cw)) lowest = std::max(lowest, r->y + r->height);
    else EXPECT_EQ(c.id, IDC_MODEL_LABEL) << "only the model label keeps its created place";
  }
  // The panel has 68 controls with distinct ids, and the lowest one ends at y 686.
  EXPECT_EQ(ids.size(), 68u);
  EXPECT_EQ(lowest, 686);
  EXPECT_LT(lowest, kPanelContentHeight);
}

}  // namespace
}  // namespace orvanta
