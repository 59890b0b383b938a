// The platform of a grid without a display, and the shared frame helper.
#include "gridhost.h"

void IGridDC::FrameRect(const GridRect& r, COLORREF colour) {
  if (r.IsEmpty()) return;
  // Four one-pixel strips are drawn inside r, with right and bottom exclusive. The corners are
  // painted twice.
  FillSolidRect(GridRect{r.left, r.top, r.right, r.top + 1}, colour);
  FillSolidRect(GridRect{r.left, r.bottom - 1, r.right, r.bottom}, colour);
  FillSolidRect(GridRect{r.left, r.top, r.left + 1, r.bottom}, colour);
  FillSolidRect(GridRect{r.right - 1, r.top, r.right, r.bottom}, colour);
}

void IGridDC::GetPartialExtents(const std::string& text, std::vector<int>* widths) {
  widths->clear();
  // A width is recorded only at the last byte of each UTF-8 character, that is, where the next
  // byte is not a continuation byte (10xxxxxx). The result has one entry per character; for
  // example, "aé" has 3 bytes and yields two widths.
  for (size_t i = 0; i < text.size(); ++i)
    if (i + 1 == text.size() || (static_cast<unsigned char>(text[i + 1]) & 0xC0) != 0x80)
      widths->push_back(GetTextExtent(text.substr(0, i + 1)).cx);
}

namespace {

class HeadlessPlatform : public IGridPlatform {
 public:
  COLORREF SysColour(int index) override {
    switch (index) {
      case COLOR_WINDOW: return GridRGB(255, 255, 255);
      case COLOR_WINDOWTEXT: return GridRGB(0, 0, 0);
      case COLOR_HIGHLIGHT: return GridRGB(51, 153, 255);
      case COLOR_HIGHLIGHTTEXT: return GridRGB(255, 255, 255);
      case COLOR_BTNFACE: return GridRGB(240, 240, 240);
      case COLOR_BTNSHADOW: return GridRGB(160, 160, 160);
      case COLOR_3DHIGHLIGHT: return GridRGB(255, 255, 255);
      case COLOR_3DDKSHADOW: return GridRGB(105, 105, 105);
      // Any colour not listed here is 0.
      default: return 0;
    }
  }
  int SysMetric(int index) override {
    switch (index) {
      case SM_CXVSCROLL:
      case SM_CYHSCROLL: return 17;
      case SM_CXBORDER:
      case SM_CYBORDER: return 1;
      case SM_CXCHECKBOX: return 13;
      default: return 0;
    }
  }
  LOGFONT MessageFont() override { return MakeGridFont("Sans", 12); }
  // Without a screen there is no measuring context, so null is returned.
  IGridDC* AcquireScreenDC() override { return nullptr; }
  void ReleaseScreenDC(IGridDC*) override {}
  int WheelScrollLines() override { return 3; }
};

}  // namespace

IGridPlatform& HeadlessGridPlatform() {
  // Created on first use and shared by every caller in the process.
  static HeadlessPlatform platform;
  return platform;
}
