/*
 * Test doubles for a grid control's drawing and hosting. FakeDC measures text with fixed
 * per-character widths and counts what it was asked to measure. PangoDC lays out and draws text
 * for real through Cairo and Pango, loaded at run time, and reads pixels back to find where ink
 * landed. FakeHost folds each released FakeDC's draw operations and counters into its own, and
 * FakeOwner answers and records the grid's notifications. TestGrid wires a host and an owner into
 * a grid before setting its shape, and the helpers build common shapes, cell names and long
 * strings.
 */
#include "fake_host.h"

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>

// Used only when m_bProportional is set: narrow characters measure 3, wide ones 12, and everything
// else kCharWidth.
int FakeDC::CharWidth(char c) {
  if (std::strchr("il.:,;' ", c)) return 3;
  if (std::strchr("mwMW@", c)) return 12;
  return kCharWidth;
}

GridSize FakeDC::GetTextExtent(const std::string& text) {
  // longest and measured record the longest string and the total bytes asked about; FakeHost
  // collects both when the DC is released.
  longest = std::max(longest, text.size());
  measured += text.size();
  // Each newline closes a line: its width goes into widest and the line count grows, so a trailing
  // newline adds an empty line. For example "ab\nc" gives two lines, width 2 * kCharWidth.
  int widest = 0, width = 0, lines = 1;
  for (unsigned char c : text) {
    if (c == '\n') {
      widest = std::max(widest, width);
      width = 0;
      ++lines;
      continue;
    }
    // Bytes of the form 10xxxxxx continue a UTF-8 character, so a multibyte character adds width
    // once, on its lead byte.
    if ((c & 0xC0) == 0x80 || c == 0xCC || c == 0xCD) continue;  // within a character, or a mark
    // The c check keeps NUL away from strchr, which would match the terminator and give it width
    // 3; non-ASCII lead bytes match neither set and get kCharWidth.
    width += m_bProportional && c ? CharWidth(static_cast<char>(c)) : kCharWidth;
  }
  // Height is the line count times kLineHeight, whatever the characters.
  return GridSize{std::max(widest, width), lines * kLineHeight};
}

// ---- Pango -------------------------------------------------------------------

namespace {

// The few calls of Cairo, Pango and GObject a context makes, looked up
// once in the library that brings them all.
struct PangoCalls {
  void* (*surfaceCreate)(int, int, int);
  void (*surfaceDestroy)(void*);
  void (*surfaceFlush)(void*);
  unsigned char* (*surfaceData)(void*);
  int (*surfaceStride)(void*);
  void* (*cairoCreate)(void*);
  void (*cairoDestroy)(void*);
  void (*save)(void*);
  void (*restore)(void*);
  void (*rectangle)(void*, double, double, double, double);
  void (*clip)(void*);
  void (*fill)(void*);
  void (*paint)(void*);
  void (*sourceRgb)(void*, double, double, double);
  void (*moveTo)(void*, double, double);
  void* (*optionsCreate)();
  void (*optionsHintMetrics)(void*, int);
  void (*optionsDestroy)(void*);
  void* (*fontMap)();
  void* (*contextCreate)(void*);
  void (*contextOptions)(void*, const void*);
  void* (*layoutNew)(void*);
  void (*layoutText)(void*, const char*, int);
  void (*layoutFont)(void*, const void*);
  void (*pixelExtents)(void*, void*, void*);
  void* (*descNew)();
  void (*descFamily)(void*, const char*);
  void (*descSize)(void*, double);
  void (*descWeight)(void*, int);
  void (*descFree)(void*);
  void (*showLayout)(void*, void*);
  void (*unref)(void*);
  // Empty only when the library opened and every symbol resolved; otherwise it holds the loader's
  // message or a comma-separated list of unresolved names.
  std::string missing;
};

template <class Fn>
void Bind(void* lib, const char* name, Fn*& fn, std::string& missing) {
  fn = reinterpret_cast<Fn*>(dlsym(lib, name));
  // A null result leaves the pointer null and appends the name, so one pass reports every absent
  // symbol, not only the first.
  if (!fn) missing += std::string(missing.empty() ? "" : ", ") + name;
}

const PangoCalls& Pango() {
  // A function-local static, so the library is opened and bound once, on first use, and every DC
  // shares the result; the handle is never closed.
  static const PangoCalls calls = [] {
    PangoCalls c{};
    void* lib = dlopen("libpangocairo-1.0.so.0", RTLD_NOW | RTLD_GLOBAL);
    if (!lib) {
      // Nothing is bound; Available reports this message and the constructor builds nothing.
      c.missing = dlerror();
      return c;
    }
    Bind(lib, "cairo_image_surface_create", c.surfaceCreate, c.missing);
    Bind(lib, "cairo_surface_destroy", c.surfaceDestroy, c.missing);
    Bind(lib, "cairo_surface_flush", c.surfaceFlush, c.missing);
    Bind(lib, "cairo_image_surface_get_data", c.surfaceData, c.missing);
    Bind(lib, "cairo_image_surface_get_stride", c.surfaceStride, c.missing);
    Bind(lib, "cairo_create", c.cairoCreate, c.missing);
    Bind(lib, "cairo_destroy", c.cairoDestroy, c.missing);
    Bind(lib, "cairo_save", c.save, c.missing);
    Bind(lib, "cairo_restore", c.restore, c.missing);
    Bind(lib, "cairo_rectangle", c.rectangle, c.missing);
    Bind(lib, "cairo_clip", c.clip, c.missing);
    Bind(lib, "cairo_fill", c.fill, c.missing);
    Bind(lib, "cairo_paint", c.paint, c.missing);
    Bind(lib, "cairo_set_source_rgb", c.sourceRgb, c.missing);
    Bind(lib, "cairo_move_to", c.moveTo, c.missing);
    Bind(lib, "cairo_font_options_create", c.optionsCreate, c.missing);
    Bind(lib, "cairo_font_options_set_hint_metrics", c.optionsHintMetrics, c.missing);
    Bind(lib, "cairo_font_options_destroy", c.optionsDestroy, c.missing);
    Bind(lib, "pango_cairo_font_map_get_default", c.fontMap, c.missing);
    Bind(lib, "pango_font_map_create_context", c.contextCreate, c.missing);
    Bind(lib, "pango_cairo_context_set_font_options", c.contextOptions, c.missing);
    Bind(lib, "pango_layout_new", c.layoutNew, c.missing);
    Bind(lib, "pango_layout_set_text", c.layoutText, c.missing);
    Bind(lib, "pango_layout_set_font_description", c.layoutFont, c.missing);
    Bind(lib, "pango_layout_get_pixel_extents", c.pixelExtents, c.missing);
    Bind(lib, "pango_font_description_new", c.descNew, c.missing);
    Bind(lib, "pango_font_description_set_family", c.descFamily, c.missing);
    Bind(lib, "pango_font_description_set_absolute_size", c.descSize, c.missing);
    Bind(lib, "pango_font_description_set_weight", c.descWeight, c.missing);
    Bind(lib, "pango_font_description_free", c.descFree, c.missing);
    Bind(lib, "pango_cairo_show_layout", c.showLayout, c.missing);
    Bind(lib, "g_object_unref", c.unref, c.missing);
    return c;
  }();
  return calls;
}

// Four ints in the order pango_layout_get_pixel_extents fills a rectangle, so it can be passed in
// its place.
struct PangoRect {
  int x, y, width, height;
};

// Because the calls are looked up at run time, these mirror Cairo's ARGB32 format, its
// hint-metrics-on setting and Pango's units per pixel.
constexpr int kArgb32 = 0;
constexpr int kHintMetricsOn = 2;
constexpr int kPangoScale = 1024;

}  // namespace

// cr stays null when the library is missing; each method that calls into the library checks it
// first or is reached only after such a check.
struct PangoDC::Parts {
  void* surface = nullptr;
  void* cr = nullptr;
  void* context = nullptr;
};

bool PangoDC::Available(std::string* why) {
  *why = Pango().missing;
  return why->empty();
}

PangoDC::PangoDC(int width, int height) : m_parts(new Parts), m_width(width), m_height(height) {
  const PangoCalls& p = Pango();
  // Without the library the parts stay null, so the DC measures and draws nothing.
  if (!p.missing.empty()) return;
  m_font = MakeGridFont("Sans", 12);
  m_parts->surface = p.surfaceCreate(kArgb32, width, height);
  m_parts->cr = p.cairoCreate(m_parts->surface);
  m_parts->context = p.contextCreate(p.fontMap());
  void* options = p.optionsCreate();
  p.optionsHintMetrics(options, kHintMetricsOn);
  p.contextOptions(m_parts->context, options);
  p.optionsDestroy(options);
  // Starts the surface white, the colour that Pixel and Ink treat as empty.
  Clear();
}

PangoDC::~PangoDC() {
  const PangoCalls& p = Pango();
  // cr is set only when construction got past the library check, so a DC built without the library
  // frees nothing.
  if (!m_parts->cr) return;
  p.unref(m_parts->context);
  p.cairoDestroy(m_parts->cr);
  p.surfaceDestroy(m_parts->surface);
}

void PangoDC::RestoreState() {
  // Only the selected font is restored; a restore with nothing saved is ignored.
  if (m_saved.empty()) return;
  m_font = m_saved.back();
  m_saved.pop_back();
}

bool PangoDC::GetClipBox(GridRect* box) {
  *box = GridRect{0, 0, m_width, m_height};
  return true;
}

void PangoDC::FillSolidRect(const GridRect& r, COLORREF c) {
  const PangoCalls& p = Pango();
  if (!m_parts->cr) return;
  // COLORREF channels 0 to 255 become Cairo's 0 to 1; for example 255 becomes 1.0.
  p.sourceRgb(m_parts->cr, GridRValue(c) / 255.0, GridGValue(c) / 255.0, GridBValue(c) / 255.0);
  p.rectangle(m_parts->cr, r.left, r.top, r.Width(), r.Height());
  p.fill(m_parts->cr);
}

void PangoDC::Clear() { FillSolidRect(GridRect{0, 0, m_width, m_height}, GridRGB(255, 255, 255)); }

// A new layout of text in the selected font (the caller unrefs it), as the
// toolkit makes one for each text it measures.
void* PangoDC::Layout(const std::string& text) {
  const PangoCalls& p = Pango();
  void* layout = p.layoutNew(m_parts->context);
  void* desc = p.descNew();
  // An empty face name falls back to Sans, and a non-positive weight to 400.
  p.descFamily(desc, m_font.lfFaceName[0] ? m_font.lfFaceName : "Sans");
  // The absolute size is in Pango units, 1024 per pixel, taken from the height's magnitude:
  // lfHeight -12 gives 12 * 1024 = 12288, and a zero height falls back to 12 pixels.
  p.descSize(desc, (m_font.lfHeight ? std::abs(m_font.lfHeight) : 12) * double{kPangoScale});
  p.descWeight(desc, m_font.lfWeight > 0 ? m_font.lfWeight : 400);
  p.layoutFont(layout, desc);
  p.descFree(desc);
  p.layoutText(layout, text.data(), static_cast<int>(text.size()));
  return layout;
}

GridSize PangoDC::GetTextExtent(const std::string& text) {
  // Without the library the extent is zero and nothing is counted.
  if (!m_parts->cr) return GridSize{};
  measured += text.size();
  void* layout = Layout(text);
  PangoRect logical{};
  // Only the logical rectangle is asked for; its pixel width and height are the result.
  Pango().pixelExtents(layout, nullptr, &logical);
  Pango().unref(layout);
  return GridSize{logical.width, logical.height};
}

int PangoDC::GetLineHeight() {
  // The probe is measured, but measured is put back so only callers' texts are counted; "Ag" spans
  // a capital's height and a descender.
  const size_t before = measured;
  const int height = GetTextExtent("Ag").cy;
  measured = before;
  return height;
}

void PangoDC::DrawString(const std::string& text, int x, int y, const GridRect* clip) {
  const PangoCalls& p = Pango();
  if (!m_parts->cr) return;
  drawn += text.size();
  void* cr = m_parts->cr;
  // Saved and restored around the call so the clip and the black source do not carry into later
  // fills.
  p.save(cr);
  if (clip) {
    p.rectangle(cr, clip->left, clip->top, clip->Width(), clip->Height());
    p.clip(cr);
  }
  p.sourceRgb(cr, 0, 0, 0);
  p.moveTo(cr, x, y);
  void* layout = Layout(text);
  p.showLayout(cr, layout);
  p.unref(layout);
  p.restore(cr);
}

uint32_t PangoDC::Pixel(int x, int y) const {
  const PangoCalls& p = Pango();
  // Out-of-range points, and any point of a DC without the library, read as white, the same as an
  // empty pixel.
  if (!m_parts->cr || x < 0 || y < 0 || x >= m_width || y >= m_height) return 0xFFFFFF;
  // Pending drawing is flushed to the image data before it is read.
  p.surfaceFlush(m_parts->surface);
  const unsigned char* row = p.surfaceData(m_parts->surface) + static_cast<size_t>(y) * p.surfaceStride(m_parts->surface);
  uint32_t word;
  // ARGB32 keeps each pixel as a native-order 32-bit word, four bytes per pixel, rows stride bytes
  // apart; the mask drops alpha and leaves 0xRRGGBB.
  std::memcpy(&word, row + 4 * static_cast<size_t>(x), sizeof word);
  return word & 0xFFFFFF;
}

std::pair<int, int> PangoDC::Ink(int top, int bottom) const {
  // Scans columns left to right over rows [top, bottom) clipped to the surface; the first
  // non-white pixel marks the column as inked and moves on to the next column.
  int first = -1, last = -1;
  for (int x = 0; x < m_width; ++x)
    for (int y = std::max(top, 0); y < std::min(bottom, m_height); ++y)
      if (Pixel(x, y) != 0xFFFFFF) {
        if (first < 0) first = x;
        last = x;
        break;
      }
  // The span is half-open: ink in columns 10 to 14 gives {10, 15}, and no ink at all gives {0, 0}.
  return first < 0 ? std::make_pair(0, 0) : std::make_pair(first, last + 1);
}

void FakeDC::GetPartialExtents(const std::string& text, std::vector<int>* widths) {
  widths->clear();
  int width = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    // Each byte is measured alone and the widths accumulate; continuation bytes add nothing,
    // because GetTextExtent skips them.
    width += GetTextExtent(text.substr(i, 1)).cx;
    // Undoes the single-byte call's count so the whole text is counted once below.
    measured -= 1;
    // A width is pushed only where a character ends, so "a\xC3\xA9" yields two widths: one after
    // 'a', and one after the accented letter's two bytes, which add one kCharWidth together.
    if (i + 1 == text.size() || (static_cast<unsigned char>(text[i + 1]) & 0xC0) != 0x80) widths->push_back(width);
  }
  longest = std::max(longest, text.size());
  measured += text.size();
}

std::vector<DrawOp> FakeDC::Of(DrawOp::Kind k) const {
  std::vector<DrawOp> out;
  for (const DrawOp& op : ops)
    if (op.kind == k) out.push_back(op);
  return out;
}

// Returns a pointer into ops, which goes stale if ops grows; nullptr when no text matches exactly.
const DrawOp* FakeDC::TextOp(const std::string& text) const {
  for (const DrawOp& op : ops)
    if (op.kind == DrawOp::Text && op.text == text) return &op;
  return nullptr;
}

GridRect FakeHost::ClientRect() {
  GridRect r{0, 0, width, height};
  // Each shown scroll bar takes barRoom off the right or the bottom edge.
  if (vbar) r.right -= barRoom;
  if (hbar) r.bottom -= barRoom;
  return r;
}

void FakeHost::ReleaseDC(IGridDC* dc) {
  // Every DC handed back here is taken to be a FakeDC. Its operations and counters are folded into
  // the host's before it is deleted, so the caller's pointer is dead after this call.
  auto* fake = static_cast<FakeDC*>(dc);
  drawn.insert(drawn.end(), fake->ops.begin(), fake->ops.end());
  longestAsked = std::max(longestAsked, fake->longest);
  measuredAsked += fake->measured;
  delete fake;
}

intptr_t FakeOwner::OnGridNotify(GRID_NMHDR& hdr) {
  // Cell requests are counted and get their text from fill when it is set, otherwise the
  // r<row>c<col> name that FillCellNames also writes.
  if (hdr.code == GRID_NEED_CELL_INFO) {
    ++requests;
    CELL_INFO& item = reinterpret_cast<CELL_REQUEST&>(hdr).item;
    if (fill)
      fill(item);
    else
      item.text = "r" + std::to_string(item.row) + "c" + std::to_string(item.col);
    return 0;
  }
  if (hdr.code == GRID_CACHE_RANGE) {
    hints.push_back(reinterpret_cast<RANGE_HINT&>(hdr).range);
    return 0;
  }
  // Any other code is read as a cell notice, logged with its row and column, and answered by
  // answer when set, else 0.
  const CELL_NOTIFY& n = reinterpret_cast<CELL_NOTIFY&>(hdr);
  notices.push_back({hdr.code, n.row, n.col});
  return answer ? answer(hdr.code, n.row, n.col) : 0;
}

TestGrid::TestGrid(int rows, int cols, int fixedRows, int fixedCols, int width, int height)
    : host(width, height), grid(0, 0, 0, 0, &platform) {
  grid.SetHost(&host);
  grid.SetOwner(&owner);
  // The totals are set before the fixed counts that lie within them.
  grid.SetRowCount(rows);
  grid.SetColumnCount(cols);
  grid.SetFixedRowCount(fixedRows);
  grid.SetFixedColumnCount(fixedCols);
}

void ShapeGrid(CGridCore& g, int rows, int cols) {
  g.SetRowCount(rows);
  g.SetColumnCount(cols);
  g.SetFixedRowCount(1);
  g.SetFixedColumnCount(1);
  // Uniform sizes of 20 per row and 50 per column, so a 3 by 4 grid spans 60 in height and 200 in
  // width.
  for (int r = 0; r < rows; ++r) g.SetRowHeight(r, 20);
  for (int c = 0; c < cols; ++c) g.SetColumnWidth(c, 50);
}

void FillCellNames(CGridCore& g) {
  // Every cell, fixed ones included, gets r<row>c<col>, for example "r2c3".
  for (int r = 0; r < g.GetRowCount(); ++r)
    for (int c = 0; c < g.GetColumnCount(); ++c)
      g.SetItemText(r, c, "r" + std::to_string(r) + "c" + std::to_string(c));
}

std::string Repeated(const std::string& unit, size_t bytes) {
  std::string text;
  // The loop can overshoot by up to unit.size() - 1 bytes, so reserving bytes + unit.size() avoids
  // regrowth; Repeated("ab", 5) gives "ababab".
  text.reserve(bytes + unit.size());
  while (text.size() < bytes) text += unit;
  return text;
}
