// Pan, zoom and turn state of the 3-D view and the rules that change it,
// kept apart from the widgets so it can be exercised without a display.
#pragma once

#include <cstdint>

namespace orvanta {

struct PixelPoint {
  int32_t x = 0;
  int32_t y = 0;
  bool operator==(const PixelPoint &o) const { return x == o.x && y == o.y; }
};

// Screen rectangle with inclusive edges.
struct ScreenRect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// Keys the view reacts to; the widget maps toolkit key codes onto these.
enum class NavKey {
  TurnLeft,    // left arrow
  TurnUp,      // up arrow
  TurnRight,   // right arrow
  TurnDown,    // down arrow
  PanLeft,     // A
  PanRight,    // D
  PanDown,     // S
  PanUp,       // W
  ResetView,   // numeric-pad 0
  ZoomIn,      // numeric-pad +
  ZoomOut,     // numeric-pad -
  Help,        // F1
  Other,
};

struct KeyOutcome {
  bool selectManualView = false;  // the panel must show (and be in) the manual view
  bool openHelp = false;
};

// Width of the control panel strip along the view's right edge.
constexpr int32_t kPanelWidth = 300;

class ViewNavigation {
 public:
  static constexpr double kMinZoom = 0.02;
  static constexpr double kMaxZoom = 1000.0;
  // The keyboard zoom step is the single-precision 0.02.
  static constexpr double kKeyZoomStep = static_cast<double>(0.02f);

  void ButtonDown(PixelPoint point);
  // True when the pan changed and the view must be redrawn.
  bool MouseMove(PixelPoint point);
  void ButtonUp();
  // The toolkit took the mouse away mid-drag: end the drag where it stands.
  void CaptureLost() { ButtonUp(); }

  // delta in wheel units (120 a notch, positive away from the user). The
  // point and the view's window rectangle are in screen coordinates; the
  // panel strip at the right is excluded. True when the zoom changed.
  bool Wheel(int32_t delta, PixelPoint screenPoint, const ScreenRect &viewRect);

  KeyOutcome Key(NavKey key, int32_t &yaw, int32_t &pitch);

  // Angles, pan and zoom back to their start values.
  void Reset(int32_t &yaw, int32_t &pitch);

  PixelPoint m_ptDown;
  PixelPoint m_ptPanSaved;
  PixelPoint m_ptPan;
  bool m_bDragging = false;
  double m_dZoom = 1.0;
};

// Converts the pan in pixels into the model-space translation (x, z) the
// repaint applies. False when the 3-D area has no usable width (unitPixels
// not positive), in which case nothing may be drawn.
bool PanToModel(PixelPoint pan, float unitPixels, float *x, float *z);

}  // namespace orvanta
