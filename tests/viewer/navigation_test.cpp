/*
 * Tests ViewNavigation's mouse, wheel and key handling and the PanToModel conversion by calling
 * each entry point on a fresh object and reading its public fields back. A drag rebuilds m_ptPan
 * from m_ptPanSaved plus the pointer offset since ButtonDown, and it ends on ButtonUp or
 * CaptureLost, which store the reached pan as the new saved pan. The wheel and the zoom keys keep
 * m_dZoom between 0.02 and 1000. Key changes yaw and pitch through the references it is given,
 * moves both pan fields together, and returns a KeyOutcome that says whether to select the manual
 * view or open help.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "view_navigation.h"

namespace orvanta {
namespace {

TEST(Navigation, DragPansFromTheSavedPanAndEndsOnButtonUpOrCaptureLoss) {
  ViewNavigation nav;
  EXPECT_FALSE(nav.MouseMove({50, 50})) << "moves without a drag do nothing";
  nav.ButtonDown({100, 100});
  EXPECT_TRUE(nav.MouseMove({130, 80}));
  // The offset is (130-100, 100-80). Screen y grows downward, so its part is negated.
  EXPECT_EQ(nav.m_ptPan, (PixelPoint{30, 20})) << "right and up move the model right and up";
  nav.ButtonUp();
  EXPECT_EQ(nav.m_ptPanSaved, (PixelPoint{30, 20}));

  nav.ButtonDown({10, 10});
  nav.MouseMove({0, 20});
  // The drag starts from the saved {30,20}: x is 30 + (0-10) = 20 and y is 20 + (10-20) = 10.
  EXPECT_EQ(nav.m_ptPan, (PixelPoint{20, 10}));
  // Losing capture ends the drag the same way ButtonUp does, and keeps the pan reached so far as
  // the saved pan.
  nav.CaptureLost();
  EXPECT_FALSE(nav.m_bDragging);
  EXPECT_EQ(nav.m_ptPanSaved, (PixelPoint{20, 10}));
  EXPECT_FALSE(nav.MouseMove({300, 300}));
  EXPECT_EQ(nav.m_ptPan, (PixelPoint{20, 10}));
}

// Each 120 of wheel delta changes zoom by 0.2, so 1.0 with -240 gives 0.6. The result is clamped,
// so 0.1 - 0.2 becomes 0.02 and 999.9 + 0.2 becomes 1000.
TEST(Navigation, WheelZoomsOnlyOverTheThreeDAreaWithinItsLimits) {
  const ScreenRect view{100, 50, 900, 650};  // panel strip from x 600 on
  struct Case {
    double start;
    int32_t delta;
    PixelPoint at;
    bool changed;
    double zoom;
  } cases[] = {
      {1.0, 120, {300, 300}, true, 1.2},
      {1.0, -240, {300, 300}, true, 0.6},
      {1.0, 120, {600, 300}, true, 1.2},    // last column of the 3-D area
      {1.0, 120, {601, 300}, false, 1.0},   // the strip
      {1.0, 120, {100, 650}, true, 1.2},    // edges included
      {1.0, 120, {99, 300}, false, 1.0},
      {1.0, 120, {300, 651}, false, 1.0},
      {0.1, -120, {300, 300}, true, 0.02},  // never zero or negative
      {999.9, 120, {300, 300}, true, 1000.0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.start << " " << c.delta << " at " << c.at.x << "," << c.at.y);
    ViewNavigation nav;
    nav.m_dZoom = c.start;
    // Wheel returns false and leaves zoom unchanged when the point is outside the 3-D area. The
    // area's bounds count as inside.
    EXPECT_EQ(nav.Wheel(c.delta, c.at, view), c.changed);
    EXPECT_NEAR(nav.m_dZoom, c.zoom, 1e-9);
  }
  ViewNavigation nav;
  for (int i = 0; i < 10; ++i) nav.Wheel(-120, {300, 300}, view);
  // This is an exact comparison: ten notches down from 1.0 would reach -1.0, so the lower clamp
  // must give exactly 0.02.
  EXPECT_EQ(nav.m_dZoom, 0.02);
}

// Each case starts from yaw 10, pitch 20, pan {7,-3} and zoom 2.0. Turns step by 5 and ask for the
// manual view, and pans step by 5 pixels. ResetView sets angles and pan to zero and zoom to 1.0.
// The zoom keys step by the float 0.02 widened to double, so the expected zoom compares exactly.
TEST(Navigation, KeyTable) {
  struct Case {
    NavKey key;
    int32_t yaw, pitch;
    PixelPoint pan;
    double zoom;
    bool manual, help;
  } cases[] = {
      {NavKey::TurnLeft, 15, 20, {7, -3}, 2.0, true, false},
      {NavKey::TurnRight, 5, 20, {7, -3}, 2.0, true, false},
      {NavKey::TurnUp, 10, 15, {7, -3}, 2.0, true, false},
      {NavKey::TurnDown, 10, 25, {7, -3}, 2.0, true, false},
      {NavKey::PanLeft, 10, 20, {2, -3}, 2.0, false, false},
      {NavKey::PanRight, 10, 20, {12, -3}, 2.0, false, false},
      {NavKey::PanDown, 10, 20, {7, -8}, 2.0, false, false},
      {NavKey::PanUp, 10, 20, {7, 2}, 2.0, false, false},
      {NavKey::ResetView, 0, 0, {0, 0}, 1.0, true, false},
      {NavKey::ZoomIn, 10, 20, {7, -3}, 2.0 + static_cast<double>(0.02f), false, false},
      {NavKey::ZoomOut, 10, 20, {7, -3}, 2.0 - static_cast<double>(0.02f), false, false},
      {NavKey::Help, 10, 20, {7, -3}, 2.0, false, true},
      {NavKey::Other, 10, 20, {7, -3}, 2.0, false, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(static_cast<int>(c.key));
    ViewNavigation nav;
    // Both pans start equal, so a key that moves only one of them fails one of the two pan checks.
    nav.m_ptPan = nav.m_ptPanSaved = {7, -3};
    nav.m_dZoom = 2.0;
    int32_t yaw = 10, pitch = 20;
    KeyOutcome out = nav.Key(c.key, yaw, pitch);
    EXPECT_EQ(yaw, c.yaw);
    EXPECT_EQ(pitch, c.pitch);
    EXPECT_EQ(nav.m_ptPan, c.pan);
    EXPECT_EQ(nav.m_ptPanSaved, c.pan) << "keys move the saved pan too";
    EXPECT_EQ(nav.m_dZoom, c.zoom);
    EXPECT_EQ(out.selectManualView, c.manual);
    EXPECT_EQ(out.openHelp, c.help);
  }
}

// Key zoom uses the same limits as the wheel: 999.99 + 0.02 and 0.03 - 0.02 both land on a bound.
TEST(Navigation, KeyZoomAndTurnLimits) {
  ViewNavigation nav;
  int32_t yaw = 0, pitch = 0;
  nav.m_dZoom = 999.99;
  nav.Key(NavKey::ZoomIn, yaw, pitch);
  EXPECT_EQ(nav.m_dZoom, 1000.0);
  nav.m_dZoom = 0.03;
  nav.Key(NavKey::ZoomOut, yaw, pitch);
  EXPECT_EQ(nav.m_dZoom, 0.02);
  // Yaw is a plain integer sum: 100 steps of 5 from 0.
  for (int i = 0; i < 100; ++i) nav.Key(NavKey::TurnLeft, yaw, pitch);
  EXPECT_EQ(yaw, 500) << "yaw is never wrapped";
}

TEST(Navigation, PanNeedsAUsableUnitLength) {
  float x = 9, z = 9;
  // x is -50/100 and z is -20/100, so the pixel x is negated and the pixel y keeps its sign.
  EXPECT_TRUE(PanToModel({50, -20}, 100.0f, &x, &z));
  EXPECT_FLOAT_EQ(x, -0.5f);
  EXPECT_FLOAT_EQ(z, -0.2f);
  // Zero, negative, NaN and infinite unit lengths all make it return false.
  for (float unit : {0.0f, -3.0f, NAN, INFINITY}) EXPECT_FALSE(PanToModel({50, -20}, unit, &x, &z)) << unit;
}

}  // namespace
}  // namespace orvanta
