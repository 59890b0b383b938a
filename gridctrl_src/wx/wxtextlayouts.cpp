#include "wxtextlayouts.h"

#include <wx/fontutil.h>
#include <wx/graphics.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <unordered_map>

#include "gridline.h"
#include "wxgriddc.h"

#if GRID_HAVE_PANGOCAIRO
#include <pango/pangocairo.h>

// Layouts by font record and text. They share a context of their own,
// brought in line with a target's font options and transform only when
// those differ from the last target's: the toolkit counts every such
// update as a change, which would lay every kept layout out again.
class CWxTextLayouts::Store {
 public:
  static constexpr size_t MostKept() { return kMostKeptText; }

  ~Store() {
    Clear();
    if (m_context) g_object_unref(m_context);
    if (m_surfaceOptions) cairo_font_options_destroy(m_surfaceOptions);
    if (m_ownOptions) cairo_font_options_destroy(m_ownOptions);
  }

  // The layout of text in font for the context cr, kept when it is short
  // enough; kept: whether the caller must let it go.
  PangoLayout* Get(cairo_t* cr, const LOGFONT& font, const PangoFontDescription* desc, const std::string& text,
                   bool* kept) {
    if (!m_context) m_context = pango_font_map_create_context(pango_cairo_font_map_get_default());
    if (TargetChanged(cr)) pango_cairo_update_context(cr, m_context);
    *kept = text.size() <= kMostKeptText;
    if (!*kept) return Make(desc, text);
    m_key.assign(reinterpret_cast<const char*>(&font), sizeof font);
    m_key.append(text);
    auto it = m_layouts.find(m_key);
    if (it != m_layouts.end()) return it->second;
    // Bounded: a scroll through new texts must not grow it without end.
    if (m_layouts.size() >= kMostLayouts || m_nTextBytes + m_key.size() > kMostTextBytes) Clear();
    PangoLayout* layout = Make(desc, text);
    m_layouts.emplace(m_key, layout);
    m_nTextBytes += m_key.size();
    return layout;
  }

 private:
  // A line as shown, with what is drawn around it, is kept; a text of
  // many lines, measured once for a column's width, is not.
  static constexpr size_t kMostKeptText = 2 * kGridLineMostBytes;
  static constexpr size_t kMostLayouts = 4096;
  // A layout takes some tens of times its text's bytes.
  static constexpr size_t kMostTextBytes = 512 * 1024;

  // Whether cr lays text out otherwise than the last target: its
  // surface's or its own font options, or its transform other than a
  // shift, differ.
  bool TargetChanged(cairo_t* cr) {
    cairo_font_options_t* surface = cairo_font_options_create();
    cairo_font_options_t* own = cairo_font_options_create();
    cairo_surface_get_font_options(cairo_get_target(cr), surface);
    cairo_get_font_options(cr, own);
    cairo_matrix_t matrix;
    cairo_get_matrix(cr, &matrix);
    const bool same = m_surfaceOptions && cairo_font_options_equal(surface, m_surfaceOptions) &&
                      cairo_font_options_equal(own, m_ownOptions) && matrix.xx == m_matrix.xx &&
                      matrix.xy == m_matrix.xy && matrix.yx == m_matrix.yx && matrix.yy == m_matrix.yy;
    if (same) {
      cairo_font_options_destroy(surface);
      cairo_font_options_destroy(own);
      return false;
    }
    if (m_surfaceOptions) cairo_font_options_destroy(m_surfaceOptions);
    if (m_ownOptions) cairo_font_options_destroy(m_ownOptions);
    m_surfaceOptions = surface;
    m_ownOptions = own;
    m_matrix = matrix;
    return true;
  }

  PangoLayout* Make(const PangoFontDescription* desc, const std::string& text) {
    PangoLayout* layout = pango_layout_new(m_context);
    pango_layout_set_font_description(layout, desc);
    pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
    return layout;
  }

  void Clear() {
    for (auto& entry : m_layouts) g_object_unref(entry.second);
    m_layouts.clear();
    m_nTextBytes = 0;
  }

  PangoContext* m_context = nullptr;
  cairo_font_options_t* m_surfaceOptions = nullptr;
  cairo_font_options_t* m_ownOptions = nullptr;
  cairo_matrix_t m_matrix{};
  std::string m_key;  // reused: no allocation per use
  std::unordered_map<std::string, PangoLayout*> m_layouts;
  size_t m_nTextBytes = 0;
};

namespace {

// The context and font description a kept layout needs, or false.
bool LayoutTarget(wxDC& dc, const LOGFONT& record, cairo_t** cr, const PangoFontDescription** desc) {
  const wxFont& font = ToWxFont(record);
  wxGraphicsContext* gc = dc.GetGraphicsContext();
  if (!gc || !font.IsOk() || font.GetUnderlined() || font.GetStrikethrough()) return false;
  *cr = static_cast<cairo_t*>(gc->GetNativeContext());
  const wxNativeFontInfo* info = font.GetNativeFontInfo();
  if (!*cr || !info || !info->description) return false;
  *desc = info->description;
  return true;
}

// Draws the layout with its top-left at (x, y) as the toolkit draws a
// whole layout, run by run at the places it gives them, leaving out the
// runs that lie wholly outside sight across (a margin of the font's size
// each way takes in what a glyph draws past its run): a line of
// thousands of glyphs in a narrow cell costs the runs that can be seen.
void ShowRunsInSight(cairo_t* cr, PangoLayout* layout, int x, int y, const GridRect& sight) {
  const char* text = pango_layout_get_text(layout);
  const PangoFontDescription* font = pango_layout_get_font_description(layout);
  const int size = font ? pango_font_description_get_size(font) : 0;
  const int64_t margin = 2 * int64_t{std::max(size, 16 * PANGO_SCALE)};
  const int64_t left = (int64_t{sight.left} - x) * PANGO_SCALE - margin;
  const int64_t right = (int64_t{sight.right} - x) * PANGO_SCALE + margin;
  PangoLayoutIter* iter = pango_layout_get_iter(layout);
  do {
    PangoRectangle line;
    pango_layout_iter_get_line_extents(iter, nullptr, &line);
    const int baseline = pango_layout_iter_get_baseline(iter);
    int64_t along = line.x;
    for (GSList* runs = pango_layout_iter_get_line_readonly(iter)->runs; runs; runs = runs->next) {
      auto* run = static_cast<PangoGlyphItem*>(runs->data);
      const int width = pango_glyph_string_get_width(run->glyphs);
      if (along + width >= left && along <= right) {
        cairo_move_to(cr, x + static_cast<double>(along) / PANGO_SCALE, y + static_cast<double>(baseline) / PANGO_SCALE);
        pango_cairo_show_glyph_item(cr, text, run);
      }
      along += width;
    }
  } while (pango_layout_iter_next_line(iter));
  pango_layout_iter_free(iter);
}

}  // namespace

CWxTextLayouts::CWxTextLayouts() : m_pStore(new Store) {}
CWxTextLayouts::~CWxTextLayouts() = default;

bool CWxTextLayouts::Draw(wxDC& dc, const LOGFONT& record, const std::string& text, int x, int y, COLORREF colour,
                          const GridRect* clip, const GridRect& drawn) {
  GridRect sight = drawn;
  if (clip) {
    sight.left = std::max(sight.left, clip->left);
    sight.right = std::min(sight.right, clip->right);
  }
  cairo_t* cr = nullptr;
  const PangoFontDescription* desc = nullptr;
  if (!LayoutTarget(dc, record, &cr, &desc)) return false;
  bool kept = false;
  PangoLayout* layout = m_pStore->Get(cr, record, desc, text, &kept);
  cairo_save(cr);
  if (clip) {
    cairo_rectangle(cr, clip->left, clip->top, clip->Width(), clip->Height());
    cairo_clip(cr);
  }
  cairo_set_source_rgb(cr, GridRValue(colour) / 255.0, GridGValue(colour) / 255.0, GridBValue(colour) / 255.0);
  ShowRunsInSight(cr, layout, x, y, sight);
  cairo_restore(cr);
  if (!kept) g_object_unref(layout);
  return true;
}

// The toolkit measures a text by the logical extent of its layout, in
// whole pixels; an empty text measures nothing.
bool CWxTextLayouts::Extent(wxDC& dc, const LOGFONT& record, const std::string& text, GridSize* size) {
  if (text.empty() || text.size() > Store::MostKept()) return false;
  cairo_t* cr = nullptr;
  const PangoFontDescription* desc = nullptr;
  if (!LayoutTarget(dc, record, &cr, &desc)) return false;
  bool kept = false;
  PangoLayout* layout = m_pStore->Get(cr, record, desc, text, &kept);
  PangoRectangle logical;
  pango_layout_get_pixel_extents(layout, nullptr, &logical);
  *size = GridSize{logical.width, logical.height};
  if (!kept) g_object_unref(layout);
  return true;
}

#else

class CWxTextLayouts::Store {};

CWxTextLayouts::CWxTextLayouts() : m_pStore(new Store) {}
CWxTextLayouts::~CWxTextLayouts() = default;

bool CWxTextLayouts::Draw(wxDC&, const LOGFONT&, const std::string&, int, int, COLORREF, const GridRect*,
                          const GridRect&) {
  return false;
}

bool CWxTextLayouts::Extent(wxDC&, const LOGFONT&, const std::string&, GridSize*) { return false; }

#endif
