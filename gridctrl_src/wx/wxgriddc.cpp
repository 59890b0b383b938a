/*
 * Draws the grid's cells on a wx device context and converts colours, fonts and text between the
 * grid's records and the toolkit's. CWxGridDC remembers the brush, pen, text colour and font it
 * last gave the context, so setting the same one again costs nothing. Static caches keyed by font
 * record (wx fonts, per-font metrics) and by look (rendered native parts) outlive each context and
 * serve every later one. Text goes through kept layouts where the screen context allows, else
 * through the toolkit once ill-formed UTF-8 has been made well-formed.
 */
#include "wxgriddc.h"

#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/renderer.h>
#include <wx/settings.h>

#include <cstring>
#include <algorithm>
#include <map>
#include <string>
#include <tuple>

#include "gridutf8.h"

wxColour ToWxColour(COLORREF c) { return wxColour(GridRValue(c), GridGValue(c), GridBValue(c)); }

// Only red, green and blue go into the record; the colour's alpha is dropped.
COLORREF FromWxColour(const wxColour& c) { return GridRGB(c.Red(), c.Green(), c.Blue()); }

namespace {

// A text that is not well-formed would come out of the toolkit's
// conversion empty, or fail it (a code point past U+10FFFF).
const std::string& WellFormed(const std::string& text, std::string* fixed) {
  // A well-formed text, the usual case, comes back as it is with no copy; fixed is written only
  // otherwise.
  if (GridIsWellFormedUtf8(text)) return text;
  *fixed = GridWellFormedUtf8(text);
  return *fixed;
}

}  // namespace

wxString ToWxText(const std::string& text) {
  // fixed must live until the conversion below, as good may refer to it.
  std::string fixed;
  const std::string& good = WellFormed(text, &fixed);
  return wxString::FromUTF8(good.data(), good.size());
}

const wxFont& ToWxFont(const LOGFONT& lf) {
  static std::map<std::string, wxFont> cache;
  // The key is the record's raw bytes, so records that differ in any byte are separate entries.
  std::string key(reinterpret_cast<const char*>(&lf), sizeof lf);
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  // Either sign of height is a size in pixels and zero falls back to 12: lfHeight -15 and 15 both
  // give a 15-pixel font.
  const int px = lf.lfHeight < 0 ? -lf.lfHeight : lf.lfHeight > 0 ? lf.lfHeight : 12;
  wxFontInfo info{wxSize(0, px)};
  if (lf.lfFaceName[0]) info.FaceName(wxString::FromUTF8(lf.lfFaceName));
  // A weight of zero or less counts as 400.
  info.Weight(lf.lfWeight > 0 ? lf.lfWeight : 400).Italic(lf.lfItalic != 0).Underlined(lf.lfUnderline != 0)
      .Strikethrough(lf.lfStrikeOut != 0);
  // No entry is ever dropped and std::map nodes do not move, so the returned reference stays
  // valid.
  return cache.emplace(key, wxFont(info)).first->second;
}

LOGFONT FromWxFont(const wxFont& font) {
  LOGFONT lf;
  int px = font.GetPixelSize().y;
  // A font known only in points is turned to pixels at 96 per inch: 9 points give 9*96/72 = 12
  // pixels.
  if (px <= 0) px = font.GetPointSize() * 96 / 72;
  // Stored negative; ToWxFont reads it back as the same pixel size.
  lf.lfHeight = -px;
  lf.lfWeight = font.GetNumericWeight();
  lf.lfItalic = font.GetStyle() != wxFONTSTYLE_NORMAL;
  lf.lfUnderline = font.GetUnderlined();
  lf.lfStrikeOut = font.GetStrikethrough();
  // A longer face name is cut to the field's size less one byte.
  std::strncpy(lf.lfFaceName, font.GetFaceName().utf8_str(), sizeof lf.lfFaceName - 1);
  return lf;
}

// ---- Drawing surface -------------------------------------------------------

CWxGridDC::CWxGridDC(wxDC& dc, const wxRect& clip, bool printing) : m_DC(dc), m_rcClip(clip), m_bPrinting(printing) {}

// Only the font record and text colour are saved; brush, pen and clip are not.
void CWxGridDC::SaveState() { m_arSaved.emplace_back(m_lfFont, m_crText); }

void CWxGridDC::RestoreState() {
  // A restore with no matching save does nothing.
  if (m_arSaved.empty()) return;
  m_lfFont = m_arSaved.back().first;
  m_crText = m_arSaved.back().second;
  m_arSaved.pop_back();
}

// The constructor's clip turned from origin and size into edges, and it never fails: (10, 20, 100,
// 50) gives left 10, top 20, right 110, bottom 70.
bool CWxGridDC::GetClipBox(GridRect* box) {
  *box = GridRect{m_rcClip.x, m_rcClip.y, m_rcClip.x + m_rcClip.width, m_rcClip.y + m_rcClip.height};
  return true;
}

// A one-bit context reports two colours, any other 2^24.
int CWxGridDC::NumColours() const { return m_DC.GetDepth() == 1 ? 2 : 1 << 24; }

// Brushes and pens are set only when the colour changes: a paint fills and
// lines hundreds of cells in a handful of colours.
void CWxGridDC::FillSolidRect(const GridRect& r, COLORREF colour) {
  // An empty rect is neither drawn nor recorded, so it cannot hide a colour from ColourUnder.
  if (r.IsEmpty()) return;
  // Only the eight latest fills are kept; the oldest goes first.
  if (m_arFills.size() == 8) m_arFills.erase(m_arFills.begin());
  m_arFills.emplace_back(r, colour);
  if (m_crBrush != colour) {
    m_DC.SetPen(*wxTRANSPARENT_PEN);
    m_DC.SetBrush(wxBrush(ToWxColour(colour)));
    m_crBrush = colour;
    // The pen was just made transparent, so the next DrawLine must set its colour again.
    m_crPen = CLR_DEFAULT_MARKER;
  }
  m_DC.DrawRectangle(r.left, r.top, r.Width(), r.Height());
}

void CWxGridDC::DrawLine(int x1, int y1, int x2, int y2, COLORREF colour) {
  if (m_crPen != colour) {
    m_DC.SetPen(wxPen(ToWxColour(colour)));
    m_crPen = colour;
  }
  m_DC.DrawLine(x1, y1, x2, y2);
}

void CWxGridDC::ApplyFont() {
  // m_bFontApplied covers the first call, when m_lfApplied holds nothing yet.
  if (m_bFontApplied && m_lfApplied == m_lfFont) return;
  m_DC.SetFont(ToWxFont(m_lfFont));
  m_lfApplied = m_lfFont;
  m_bFontApplied = true;
  // A new font drops the metrics pointer, so Metrics looks them up again.
  m_pMetrics = nullptr;
}

const CWxGridDC::FontMetrics& CWxGridDC::Metrics() {
  ApplyFont();
  if (m_pMetrics) return *m_pMetrics;
  static std::map<std::string, FontMetrics> cache;
  // Cached by the record's bytes for all contexts: the first context to use a font measures it for
  // every later one.
  const std::string key(reinterpret_cast<const char*>(&m_lfFont), sizeof m_lfFont);
  auto it = cache.find(key);
  if (it == cache.end()) {
    FontMetrics m;
    m.lineHeight = m_DC.GetCharHeight();
    // Each character from space to tilde is measured on its own; advance[c - 32] holds the width
    // of c.
    for (int c = 32; c < 127; ++c) {
      wxCoord w = 0, h = 0;
      m_DC.GetTextExtent(wxString(static_cast<char>(c)), &w, &h);
      m.advance[c - 32] = w;
    }
    it = cache.emplace(key, m).first;
  }
  m_pMetrics = &it->second;
  return *m_pMetrics;
}

GridSize CWxGridDC::GetTextExtent(const std::string& text) {
  ApplyFont();
  GridSize kept;
  // Layouts take only well-formed text; other text, a printing context, a rotated font or a layout
  // that declines falls to the toolkit's measure.
  if (UsesLayouts() && GridIsWellFormedUtf8(text) && m_pLayouts->Extent(m_DC, m_lfFont, text, &kept)) return kept;
  wxCoord w = 0, h = 0;
  m_DC.GetTextExtent(ToWxText(text), &w, &h);
  return GridSize{w, h};
}

int CWxGridDC::GetLineHeight() { return Metrics().lineHeight; }

// Printable ASCII text is bounded by the sum of its characters' advances
// plus a pixel each for rounding, so a text well inside its cell needs no
// measuring at all.
bool CWxGridDC::TextFits(const std::string& text, int width) {
  const FontMetrics& m = Metrics();
  int64_t bound = 0;
  for (unsigned char c : text) {
    // A byte outside printable ASCII has no stored advance, so the whole text is measured.
    if (c < 32 || c >= 127) return GetTextExtent(text).cx <= width;
    // With 'a' advancing 7, "aaa" is bounded by 3*(7+1) = 24 and fits a width of 24 unmeasured.
    bound += m.advance[c - 32] + 1;
  }
  // Over the bound, the measured extent decides.
  return bound <= width || GetTextExtent(text).cx <= width;
}

void CWxGridDC::DrawString(const std::string& given, int x, int y, const GridRect* clip) {
  ApplyFont();
  // Font and colour are set before the empty-clip return, so the context holds them even when
  // nothing is drawn.
  if (m_crTextApplied != m_crText) {
    m_DC.SetTextForeground(ToWxColour(m_crText));
    m_crTextApplied = m_crText;
  }
  if (clip && clip->IsEmpty()) return;
  std::string fixed;
  const std::string& text = WellFormed(given, &fixed);
  GridRect drawn;
  // The area being drawn lets the layouts leave out runs that lie outside it.
  GetClipBox(&drawn);
  if (UsesLayouts() && m_pLayouts->Draw(m_DC, m_lfFont, text, x, y, m_crText, clip, drawn)) return;
  const wxString s = wxString::FromUTF8(text.data(), text.size());
  std::unique_ptr<wxDCClipper> clipper;
  // The clipper puts back the context's clip when it goes out of scope at the end of the call.
  if (clip) clipper.reset(new wxDCClipper(m_DC, wxRect(clip->left, clip->top, clip->Width(), clip->Height())));
  // lfEscapement counts tenths of a degree: 450 draws the text at 45 degrees.
  if (m_lfFont.lfEscapement != 0)
    m_DC.DrawRotatedText(s, x, y, m_lfFont.lfEscapement / 10.0);
  else
    m_DC.DrawText(s, x, y);
}

namespace {

struct NativePartKey {
  int kind, width, height, flags;
  COLORREF back;
  // All five fields take part, so any two looks are told apart in the map.
  bool operator<(const NativePartKey& o) const {
    return std::tie(kind, width, height, flags, back) < std::tie(o.kind, o.width, o.height, o.flags, o.back);
  }
};

std::map<NativePartKey, wxBitmap>& NativeParts() {
  static std::map<NativePartKey, wxBitmap> parts;
  return parts;
}

void RenderNativePart(int kind, wxWindow* window, wxDC& dc, const wxRect& rect, int flags) {
  // Kind 0 is the drop button; any other kind draws a check box.
  if (kind == 0)
    wxRendererNative::Get().DrawComboBoxDropButton(window, dc, rect, flags);
  else
    wxRendererNative::Get().DrawCheckBox(window, dc, rect, flags);
}

}  // namespace

void CWxGridDC::ForgetNativeParts() {
  NativeParts().clear();
}

// Only fills touch the inside of a cell where a part goes (text starts
// beside it, lines run along the edges): the newest fill over the whole of
// r is what shows there, unless a newer one covers part of it.
COLORREF CWxGridDC::ColourUnder(const GridRect& part) const {
  // What lies outside the area being drawn does not count.
  const GridRect r{std::max(part.left, m_rcClip.x), std::max(part.top, m_rcClip.y),
                   std::min(part.right, m_rcClip.x + m_rcClip.width), std::min(part.bottom, m_rcClip.y + m_rcClip.height)};
  // Newest first: a fill holding all of r gives its colour, while a newer fill that only overlaps
  // r means the colour there is mixed.
  for (auto it = m_arFills.rbegin(); it != m_arFills.rend(); ++it) {
    const GridRect& f = it->first;
    if (r.left >= f.left && r.top >= f.top && r.right <= f.right && r.bottom <= f.bottom) return it->second;
    // Right and bottom edges are exclusive, so a fill that only touches r does not stop the walk;
    // r (10,10,20,20) under a newest fill (0,0,15,30) gives the marker.
    if (r.left < f.right && f.left < r.right && r.top < f.bottom && f.top < r.bottom) break;
  }
  return CLR_DEFAULT_MARKER;
}

// A theme renders each part through a style lookup and a fresh surface,
// which costs a screen full of check boxes most of a second; one rendering
// per look on the background it stands on is copied instead.
void CWxGridDC::DrawNativePart(int kind, const GridRect& r, int flags) {
  const wxRect rect(r.left, r.top, r.Width(), r.Height());
  // The renderer and the bitmap copy change pen and brush, so the cached colours are dropped and
  // the next fill or line sets its own.
  m_crBrush = m_crPen = CLR_DEFAULT_MARKER;  // the renderer sets its own
  const COLORREF back = ColourUnder(r);
  // With no known plain colour beneath, or on a one-bit context, the part is rendered in place
  // every time and nothing is kept.
  if (back == CLR_DEFAULT_MARKER || m_DC.GetDepth() == 1) {
    RenderNativePart(kind, m_pWindow, m_DC, rect, flags);
    return;
  }
  auto& parts = NativeParts();
  const NativePartKey key{kind, rect.width, rect.height, flags, back};
  auto it = parts.find(key);
  if (it == parts.end()) {
    // Past 256 looks the whole cache is dropped, not a single entry.
    if (parts.size() > 256) parts.clear();
    wxBitmap bitmap(rect.width, rect.height);
    {
      // The memory context ends before the bitmap is stored, so the bitmap is no longer selected
      // into it.
      wxMemoryDC memory(bitmap);
      memory.SetBackground(wxBrush(ToWxColour(back)));
      memory.Clear();
      RenderNativePart(kind, m_pWindow, memory, wxRect(rect.GetSize()), flags);
    }
    it = parts.emplace(key, bitmap).first;
  }
  m_DC.DrawBitmap(it->second, rect.x, rect.y);
}

void CWxGridDC::DrawDropButton(const GridRect& r) {
  if (r.IsEmpty()) return;
  // With no window to take a look from, a plain button is drawn from system colours.
  if (m_pWindow) {
    DrawNativePart(0, r, 0);
    return;
  }
  const wxRect rect(r.left, r.top, r.Width(), r.Height());
  m_crBrush = m_crPen = CLR_DEFAULT_MARKER;
  m_DC.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW)));
  m_DC.SetBrush(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)));
  m_DC.DrawRectangle(rect);
  // A centred triangle 6 wide and 3 tall: a 16x16 r at (0,0) gives (5,7), (11,7), (8,10).
  const int cx = rect.x + rect.width / 2, cy = rect.y + rect.height / 2;
  const wxPoint arrow[] = {{cx - 3, cy - 1}, {cx + 3, cy - 1}, {cx, cy + 2}};
  m_DC.SetBrush(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT)));
  m_DC.DrawPolygon(3, arrow);
}

void CWxGridDC::DrawCheckBox(const GridRect& r, bool checked) {
  if (r.IsEmpty()) return;
  if (m_pWindow) {
    DrawNativePart(1, r, checked ? int(wxCONTROL_CHECKED) : 0);
    return;
  }
  const wxRect rect(r.left, r.top, r.Width(), r.Height());
  m_crBrush = m_crPen = CLR_DEFAULT_MARKER;
  m_DC.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT)));
  m_DC.SetBrush(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW)));
  m_DC.DrawRectangle(rect);
  if (!checked) return;
  const int x = rect.x, y = rect.y, w = rect.width, h = rect.height;
  // A tick of two lines: a 16x16 r at (0,0) runs (4,8) to (7,12), then up to (13,3).
  m_DC.DrawLine(x + w / 4, y + h / 2, x + w / 2 - 1, y + h * 3 / 4);
  m_DC.DrawLine(x + w / 2 - 1, y + h * 3 / 4, x + w * 3 / 4 + 1, y + h / 4 - 1);
}

// Pango measures every prefix in one pass.
void CWxGridDC::GetPartialExtents(const std::string& text, std::vector<int>* widths) {
  ApplyFont();
  wxArrayInt out;
  widths->clear();
  // When the toolkit gives no prefix widths, IGridDC's own GetPartialExtents fills widths;
  // otherwise there is one width per character of the converted text, not per byte.
  if (!m_DC.GetPartialTextExtents(ToWxText(text), out)) {
    IGridDC::GetPartialExtents(text, widths);
    return;
  }
  widths->assign(out.begin(), out.end());
}
