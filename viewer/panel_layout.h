// The control panel's fixed pixel layout and its own vertical scrolling
// arithmetic. The panel widget only shows what these compute.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace orvanta {

enum class PanelControlKind { Label, Combo, ImageButton, Button, ValueEdit };

struct PanelRect {
  int32_t x = 0, y = 0, width = 0, height = 0;
  bool operator==(const PanelRect &o) const {
    return x == o.x && y == o.y && width == o.width && height == o.height;
  }
};

struct PanelControl {
  int32_t id;
  PanelControlKind kind;
  const char *text;  // UTF-8; the value edits start empty
  // Fixed rectangle relative to the client origin. When rightMargin is set
  // the control's right edge is tied to the client's right edge instead of
  // its width: for a combo the width is cw - rightMargin - x; for the help
  // button the width is fixed and x becomes cw - rightMargin - width.
  PanelRect rect;
  int32_t rightMargin = -1;
  bool movedByLayout = true;
};

// Every control of the panel, in creation order.
const std::vector<PanelControl> &PanelControls();

// The control's rectangle for a client width; nullopt for a control the
// layout leaves where it was created.
std::optional<PanelRect> PanelControlRect(const PanelControl &control, int32_t clientWidth);

// Height of the laid-out content; the lowest control ends above it.
constexpr int32_t kPanelContentHeight = 691;

// Scroll request codes, as a scroll bar reports them.
enum class ScrollRequest { LineUp, LineDown, PageUp, PageDown, ThumbPosition, ThumbTrack, Other };

class PanelScroll {
 public:
  // A resize always shows the top of the content.
  void Resize(int32_t clientHeight);

  int32_t Range() const { return m_nContentHeight - m_nClientHeight; }
  int32_t LineStep() const;
  int32_t PageStep() const;

  // Applies a scroll request; returns the change of position in pixels, or
  // nullopt when the request is ignored (nothing moves, nothing redraws).
  std::optional<int32_t> Scroll(ScrollRequest request, int32_t thumbPosition = 0);
  // One wheel message scrolls one line whatever the delta's size: a negative
  // delta (towards the user) scrolls down. Returns the change (0 for none).
  int32_t Wheel(int32_t delta);

  int32_t Position() const { return m_nScrollPos; }
  int32_t ClientHeight() const { return m_nClientHeight; }
  int32_t ContentHeight() const { return m_nContentHeight; }

 private:
  int32_t m_nContentHeight = kPanelContentHeight;
  int32_t m_nScrollPos = 0;
  int32_t m_nClientHeight = 0;
};

}  // namespace orvanta
