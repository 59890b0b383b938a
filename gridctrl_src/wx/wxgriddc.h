// The grid's drawing surface on wxWidgets, and the conversions of colours
// and fonts between the grid's records and the toolkit's.
#pragma once

#include <wx/bitmap.h>
#include <wx/dc.h>
#include <wx/dcmemory.h>
#include <wx/font.h>

#include <memory>
#include <string>
#include <vector>

#include "gridhost.h"
#include "wxtextlayouts.h"

// A cell's text as the toolkit's: each byte that starts no well-formed
// UTF-8 character stands for a replacement character.
wxString ToWxText(const std::string& text);
wxColour ToWxColour(COLORREF c);
COLORREF FromWxColour(const wxColour& c);
// Fonts are cached by record: a paint asks for the same few fonts per cell.
const wxFont& ToWxFont(const LOGFONT& lf);
LOGFONT FromWxFont(const wxFont& font);

class CWxGridDC : public IGridDC {
 public:
  // clip: the area being drawn, in the context's logical coordinates.
  CWxGridDC(wxDC& dc, const wxRect& clip, bool printing = false);
  void SaveState() override;
  void RestoreState() override;
  bool GetClipBox(GridRect* box) override;
  bool IsPrinting() const override { return m_bPrinting; }
  int NumColours() const override;
  void FillSolidRect(const GridRect& r, COLORREF colour) override;
  void DrawLine(int x1, int y1, int x2, int y2, COLORREF colour) override;
  void SetTextColour(COLORREF colour) override { m_crText = colour; }
  void SelectFont(const LOGFONT& font) override { m_lfFont = font; }
  const LOGFONT* GetFont() const override { return &m_lfFont; }
  GridSize GetTextExtent(const std::string& text) override;
  int GetLineHeight() override;
  bool TextFits(const std::string& text, int width) override;
  void DrawString(const std::string& text, int x, int y, const GridRect* clip) override;
  void DrawDropButton(const GridRect& r) override;
  void DrawCheckBox(const GridRect& r, bool checked) override;
  void GetPartialExtents(const std::string& text, std::vector<int>* widths) override;
  void* NativeHandle() override { return &m_DC; }
  // The window whose look native parts take (none: a plain drawing).
  void SetWindow(wxWindow* window) { m_pWindow = window; }
  // The layouts kept for the window drawn in, which texts are measured
  // and drawn from where the context allows (none: each is laid out anew).
  void SetLayouts(CWxTextLayouts* layouts) { m_pLayouts = layouts; }
  // Forgets the native parts drawn so far (the theme changed).
  static void ForgetNativeParts();

 private:
  void ApplyFont();
  // Draws a native part (0 drop button, 1 check box) into r: from a copy
  // rendered once per look when r lies on one plain colour, else directly.
  void DrawNativePart(int kind, const GridRect& r, int flags);

  // Per-font measures, kept across contexts: the line height and the
  // advance of each printable ASCII character.
  struct FontMetrics {
    int lineHeight = 0;
    int advance[95] = {};
  };
  const FontMetrics& Metrics();

  // Whether texts may come from m_pLayouts: a screen context and a font
  // that is not rotated.
  bool UsesLayouts() const { return m_pLayouts && !m_bPrinting && m_lfFont.lfEscapement == 0; }

  wxDC& m_DC;
  wxWindow* m_pWindow = nullptr;
  CWxTextLayouts* m_pLayouts = nullptr;
  wxRect m_rcClip;
  const FontMetrics* m_pMetrics = nullptr;
  COLORREF m_crBrush = CLR_DEFAULT_MARKER;
  COLORREF m_crPen = CLR_DEFAULT_MARKER;
  COLORREF m_crTextApplied = CLR_DEFAULT_MARKER;
  // The latest fills, newest last: what lies under a native part.
  std::vector<std::pair<GridRect, COLORREF>> m_arFills;
  // The plain colour under r, or the marker when it is not known.
  COLORREF ColourUnder(const GridRect& r) const;
  bool m_bPrinting;
  LOGFONT m_lfFont;
  LOGFONT m_lfApplied;
  bool m_bFontApplied = false;
  COLORREF m_crText = 0;
  std::vector<std::pair<LOGFONT, COLORREF>> m_arSaved;
};

struct WxMeasureParts {
  wxBitmap bitmap{1, 1};
  wxMemoryDC memory{bitmap};
};

// A context for measuring only (no window needed).
class CWxMeasureDC : private WxMeasureParts, public CWxGridDC {
 public:
  CWxMeasureDC() : CWxGridDC(memory, wxRect(0, 0, 1, 1)) {}
};
