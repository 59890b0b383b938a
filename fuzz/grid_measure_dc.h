// A grid drawing surface for the harnesses: it draws nothing, measures each
// byte by its value, and shows every text it is given to Seen, which a
// harness may override to check what reaches the text engine.
#pragma once

#include <string>

#include "gridhost.h"

class GridMeasureDC : public IGridDC {
 public:
  void SaveState() override {}
  void RestoreState() override {}
  bool GetClipBox(GridRect *box) override {
    *box = GridRect{0, 0, 4000, 4000};
    return true;
  }
  void FillSolidRect(const GridRect &, COLORREF) override {}
  void DrawLine(int, int, int, int, COLORREF) override {}
  void SetTextColour(COLORREF) override {}
  void SelectFont(const LOGFONT &font) override { font_ = font; }
  const LOGFONT *GetFont() const override { return &font_; }
  GridSize GetTextExtent(const std::string &text) override {
    Seen(text);
    int w = 0;
    for (unsigned char c : text) w += c % 13;
    return GridSize{w, 13};
  }
  int GetLineHeight() override { return 13; }
  void DrawString(const std::string &text, int, int, const GridRect *) override { Seen(text); }

 protected:
  virtual void Seen(const std::string &) {}

 private:
  LOGFONT font_;
};
