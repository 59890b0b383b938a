/*
 * Keeps the view's mouse and keyboard navigation state: the pan offset and its saved copy, the
 * zoom, and the drag flag. A drag pans relative to the pan saved at button up. Keyboard turns
 * change the caller's yaw and pitch and ask for the manual view.
 */
#include "view_navigation.h"

#include <cmath>

namespace orvanta {
namespace {

// Angle steps run in single precision and are truncated back to integers.
int32_t Step(int32_t angle, float step) { return static_cast<int32_t>(static_cast<float>(angle) + step); }

// Zoom is held within the range from kMinZoom to kMaxZoom.
double ClampZoom(double zoom) {
  if (zoom <= ViewNavigation::kMinZoom) return ViewNavigation::kMinZoom;
  if (zoom >= ViewNavigation::kMaxZoom) return ViewNavigation::kMaxZoom;
  return zoom;
}

}  // namespace

void ViewNavigation::ButtonDown(PixelPoint point) {
  m_bDragging = true;
  m_ptDown = point;
}

bool ViewNavigation::MouseMove(PixelPoint point) {
  if (!m_bDragging) return false;
  // Screen y grows downwards, so dragging up raises the model.
  m_ptPan.x = point.x + m_ptPanSaved.x - m_ptDown.x;
  m_ptPan.y = m_ptDown.y + m_ptPanSaved.y - point.y;
  return true;
}

void ViewNavigation::ButtonUp() {
  m_bDragging = false;
  // Saving the pan lets the next drag continue from where this one ended.
  m_ptPanSaved = m_ptPan;
}

bool ViewNavigation::Wheel(int32_t delta, PixelPoint p, const ScreenRect &r) {
  // The panel strip at the right edge is excluded, so the wheel scrolls the panel there rather
  // than zooming the view.
  bool inside = p.x >= r.left && p.x <= r.right - kPanelWidth && p.y >= r.top && p.y <= r.bottom;
  if (!inside) return false;
  // One wheel notch of 120 changes the zoom by 0.2.
  m_dZoom = ClampZoom(m_dZoom + delta * 0.2 / 120);
  return true;
}

KeyOutcome ViewNavigation::Key(NavKey key, int32_t &yaw, int32_t &pitch) {
  KeyOutcome out;
  // Key pans also update the saved pan so that a later drag starts from them.
  auto pan = [this](int32_t dx, int32_t dy) {
    m_ptPan.x += dx;
    m_ptPan.y += dy;
    m_ptPanSaved = m_ptPan;
  };
  switch (key) {
    case NavKey::TurnLeft: yaw = Step(yaw, 5); out.selectManualView = true; break;
    case NavKey::TurnUp: pitch = Step(pitch, -5); out.selectManualView = true; break;
    case NavKey::TurnRight: yaw = Step(yaw, -5); out.selectManualView = true; break;
    case NavKey::TurnDown: pitch = Step(pitch, 5); out.selectManualView = true; break;
    case NavKey::PanLeft: pan(-5, 0); break;
    case NavKey::PanRight: pan(5, 0); break;
    case NavKey::PanDown: pan(0, -5); break;
    case NavKey::PanUp: pan(0, 5); break;
    case NavKey::ResetView: Reset(yaw, pitch); out.selectManualView = true; break;
    case NavKey::ZoomIn: m_dZoom = ClampZoom(m_dZoom + kKeyZoomStep); break;
    case NavKey::ZoomOut: m_dZoom = ClampZoom(m_dZoom - kKeyZoomStep); break;
    case NavKey::Help: out.openHelp = true; break;
    case NavKey::Other: break;
  }
  return out;
}

void ViewNavigation::Reset(int32_t &yaw, int32_t &pitch) {
  yaw = 0;
  pitch = 0;
  m_ptPan = {};
  m_ptPanSaved = {};
  m_dZoom = 1.0;
}

// A scale of zero, a negative one, NaN or infinity is refused and leaves x and z unchanged. A pan
// of (50, -20) at 10 pixels per unit gives x = -5 and z = -2.
bool PanToModel(PixelPoint pan, float unitPixels, float *x, float *z) {
  if (!(unitPixels > 0.0f) || !std::isfinite(unitPixels)) return false;
  *x = -static_cast<float>(pan.x) / unitPixels;
  *z = static_cast<float>(pan.y) / unitPixels;
  return true;
}

}  // namespace orvanta
