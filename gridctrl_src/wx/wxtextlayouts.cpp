#include "wxtextlayouts.h"

#include <wx/fontutil.h>
#include <wx/graphics.h>

#include <cstring>
#include <unordered_map>

#include "wxgriddc.h"

#if GRID_HAVE_PANGOCAIRO
#include <pango/pangocairo.h>

namespace {

// Layouts by font description and text. The layouts share a context of
// their own; each draw first brings it in line with the target's font
// options and transform, which lays the kept layouts out again only when
// those changed.
class LayoutStore {
 public:
  ~LayoutStore() {
    Clear();
    if (m_context) g_object_unref(m_context);
  }

  // font: the record desc was made from (the key).
  PangoLayout* Get(cairo_t* cr, const LOGFONT& font, const PangoFontDescription* desc, const std::string& text) {
    if (!m_context) m_context = pango_font_map_create_context(pango_cairo_font_map_get_default());
    pango_cairo_update_context(cr, m_context);
    m_key.assign(reinterpret_cast<const char*>(&font), sizeof font);
    m_key.append(text);
    auto it = m_layouts.find(m_key);
    if (it != m_layouts.end()) return it->second;
    // Bounded: a long scroll through new texts must not grow it without end.
    if (m_layouts.size() >= kMaxLayouts) Clear();
    PangoLayout* layout = pango_layout_new(m_context);
    pango_layout_set_font_description(layout, desc);
    pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
    m_layouts.emplace(m_key, layout);
    return layout;
  }

 private:
  static constexpr size_t kMaxLayouts = 4096;

  void Clear() {
    for (auto& entry : m_layouts) g_object_unref(entry.second);
    m_layouts.clear();
  }

  PangoContext* m_context = nullptr;
  std::string m_key;  // reused: no allocation per draw
  std::unordered_map<std::string, PangoLayout*> m_layouts;
};

LayoutStore& Store() {
  static LayoutStore store;
  return store;
}

}  // namespace

bool DrawLaidOutText(wxDC& dc, const LOGFONT& record, const std::string& text, int x, int y, COLORREF colour,
                     const GridRect* clip) {
  const wxFont& font = ToWxFont(record);
  wxGraphicsContext* gc = dc.GetGraphicsContext();
  if (!gc || !font.IsOk() || font.GetUnderlined() || font.GetStrikethrough()) return false;
  auto* cr = static_cast<cairo_t*>(gc->GetNativeContext());
  const wxNativeFontInfo* info = font.GetNativeFontInfo();
  if (!cr || !info || !info->description) return false;
  PangoLayout* layout = Store().Get(cr, record, info->description, text);
  cairo_save(cr);
  if (clip) {
    cairo_rectangle(cr, clip->left, clip->top, clip->Width(), clip->Height());
    cairo_clip(cr);
  }
  cairo_set_source_rgb(cr, GridRValue(colour) / 255.0, GridGValue(colour) / 255.0, GridBValue(colour) / 255.0);
  cairo_move_to(cr, x, y);
  pango_cairo_show_layout(cr, layout);
  cairo_restore(cr);
  return true;
}

#else

bool DrawLaidOutText(wxDC&, const LOGFONT&, const std::string&, int, int, COLORREF, const GridRect*) { return false; }

#endif
