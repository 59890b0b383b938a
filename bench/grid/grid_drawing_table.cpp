// Draws tables of cases of the grid's cells, one image per case, so that
// the drawings of two builds can be compared pixel by pixel.
// scripts/compare_drawing.sh builds this same source against another
// revision, runs both and compares their folders. Only window calls that
// both builds have are used.
//
//   grid_drawing_table [options] OUTDIR [FILTER]    draw the cases into OUTDIR
//   grid_drawing_table --same-build-pairs [options] OUTDIR [FILTER]
//       draw table i: each text holding bytes that are not UTF-8 as it is
//       (<id>~raw) and with each such byte written as U+FFFD (<id>~fffd)
//   grid_drawing_table --compare DIR_A DIR_B [FILTER] [--diff-dir DIR]
//   grid_drawing_table --compare-pairs DIR [FILTER] [--diff-dir DIR]
//   grid_drawing_table --list [FILTER]
//
// FILTER: shell patterns of case ids, comma-separated ("b-*,c-*").
// Options: --shard I/N draws every Nth case from the Ith; --resume skips
// the cases already drawn or given up; --screen or --offscreen draws only
// the cases shown on the screen (title tips, combo fields: a real window,
// real X input, read back from the X server) or only the others (drawn
// with RenderToBitmap); --case-seconds S gives a case up after S seconds
// (default 60): it is written as <id>.timeout and the program exits 124,
// for the caller to go on with --resume.
//
// Each case writes <id>.png and <id>.cells, the rectangles of its cells
// (x0 y0 x1 y1 inclusive, a tab, what the cell shows), by which the
// comparer tells which cells differ.
#include <dirent.h>
#include <fnmatch.h>
#include <unistd.h>
#include <wx/app.h>
#include <wx/combo.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/imaglist.h>
#include <wx/init.h>
#include <wx/mstream.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "celleditors.h"
#include "grid_drawing_x.h"
#include "gridcellcombo.h"
#include "gridctrl.h"
#include "gridpainter.h"
#include "gridurlcell.h"
#include "titletip.h"

namespace {

using Clock = std::chrono::steady_clock;

// ---- Texts ------------------------------------------------------------------

std::string Repeat(const std::string& unit, size_t bytes) {
  std::string s;
  while (s.size() < bytes) s += unit;
  return s;
}

// text cut to at most bytes at a character start, then padded with dots
// to exactly bytes.
std::string ExactBytes(std::string text, size_t bytes) {
  if (text.size() > bytes) {
    size_t end = bytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    text.resize(end);
  }
  text.append(bytes - text.size(), '.');
  return text;
}

const std::string kSentence =
    "The grid draws every line of a cell where its format puts it, and whatever comes after a tab stands at the "
    "next stop of eight average characters, which is what this line checks.";

// The first n characters of a UTF-8 text.
std::string First(const std::string& text, size_t n) {
  size_t end = 0;
  for (size_t chars = 0; end < text.size(); ++end)
    if ((static_cast<unsigned char>(text[end]) & 0xC0) != 0x80 && chars++ == n) break;
  return text.substr(0, end);
}

// count Arabic letters, a blank after every word letters (none: one word).
std::string ArabicLetters(size_t count, size_t word) {
  static const char* const kLetters[] = {"ا", "ب", "ت", "ث", "ج", "ح", "خ", "د", "ذ", "ر", "ز", "س", "ش", "ص",
                                         "ض", "ط", "ظ", "ع", "غ", "ف", "ق", "ك", "ل", "م", "ن", "ه", "و", "ي"};
  std::string s;
  for (size_t i = 0; i < count; ++i) {
    s += kLetters[(i * 7 + i / 5) % (sizeof kLetters / sizeof *kLetters)];
    if (word && (i + 1) % word == 0 && i + 1 < count) s += ' ';
  }
  return s;
}

// The length of the well-formed UTF-8 character at text[i] (no overlong
// form, no surrogate, nothing past U+10FFFF), or 0.
size_t CharLength(const std::string& text, size_t i) {
  auto at = [&](size_t k) { return k < text.size() ? static_cast<unsigned char>(text[k]) : 0u; };
  auto tail = [&](size_t k) { return (at(k) & 0xC0) == 0x80; };
  const unsigned b = at(i);
  if (i >= text.size()) return 0;
  if (b < 0x80) return 1;
  if (b >= 0xC2 && b <= 0xDF) return tail(i + 1) ? 2 : 0;
  if (b >= 0xE0 && b <= 0xEF) {
    const unsigned lo = b == 0xE0 ? 0xA0 : 0x80, hi = b == 0xED ? 0x9F : 0xBF;
    return at(i + 1) >= lo && at(i + 1) <= hi && tail(i + 2) ? 3 : 0;
  }
  if (b >= 0xF0 && b <= 0xF4) {
    const unsigned lo = b == 0xF0 ? 0x90 : 0x80, hi = b == 0xF4 ? 0x8F : 0xBF;
    return at(i + 1) >= lo && at(i + 1) <= hi && tail(i + 2) && tail(i + 3) ? 4 : 0;
  }
  return 0;
}

// text with each byte that starts no well-formed character written as
// U+FFFD: what such a text should draw as.
std::string ReplaceBadBytes(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    if (const size_t len = CharLength(text, i)) {
      out.append(text, i, len);
      i += len;
    } else {
      out += "\xEF\xBF\xBD";
      ++i;
    }
  }
  return out;
}

// A text as a label: its characters as they are, control characters and
// bytes that are not UTF-8 escaped, at most max characters of it.
std::string Shown(const std::string& text, size_t max = 24) {
  std::string s;
  char buf[8];
  size_t i = 0;
  for (size_t chars = 0; i < text.size() && chars < max; ++chars) {
    const size_t len = CharLength(text, i);
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (len > 1 || (len == 1 && c >= 0x20 && c < 0x7F && c != '\\')) {
      s.append(text, i, len);
      i += len;
    } else {
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      s += buf;
      ++i;
    }
  }
  if (i < text.size()) s += "...(" + std::to_string(text.size()) + " bytes)";
  return s;
}

// The ordinary texts: words, numbers, blanks, tabs, scripts of both
// directions, combining marks, emoji, line ends of every kind.
const std::vector<std::string>& OrdinaryTexts() {
  static const std::vector<std::string> texts = {
      "Hello",
      "The quick brown fox jumps over the lazy dog",
      "12345",
      "-3.14159e+10",
      "1,234,567.89",
      "   leading blanks",
      "trailing blanks   ",
      " both ",
      "tab\tinside",
      "\tleading tab",
      "a\tb\tc\td",
      "中文文本测试",
      "日本語のテキスト表示",
      "한국어 텍스트",
      "مرحبا بالعالم",
      "שלום עולם",
      "abc مرحبا 123 שלום xyz",
      "Hello مرحبا world عالم",
      "Ünïcödé àccénts ÆØÅ",
      "Ελληνικά και Русский",
      "e\xCC\x81 a\xCC\x88 o\xCC\x82\xCC\xA3 n\xCC\x83",
      "smile \xF0\x9F\x98\x80 ok \xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD",
      "line1\nline2",
      "line1\r\nline2\r\nline3",
      "lone\rcarriage return",
      "x",
      "",
      " ",
      "W",
      "iiiiiiiiiiiiiiii",
      "WWWWWWWWWW",
      "First line of text\nsecond, somewhat longer line of text\nthird",
      "a long single line with many words that word break has to wrap into lines",
      "Supercalifragilisticexpialidocious",
      "path/to/some/folder/file_name.txt",
      "Mixed 中文 and English 文本",
      "trailing newline\n",
      "\nleading newline",
      "Hebrew 123 שלום 456 עולם",
      "&Ampersand && prefix",
      "see www.example.com/page now",
      "mail https://example.org/a?b=c, then more words",
  };
  return texts;
}

// ---- Fonts and formats --------------------------------------------------

struct FontSpec {
  const char* name;
  bool isDefault;
  LOGFONT lf;
};

LOGFONT Font(const char* face, int px, int weight = 400, bool italic = false, bool underline = false,
             bool strike = false) {
  LOGFONT lf = MakeGridFont(face, px, weight);
  lf.lfItalic = italic;
  lf.lfUnderline = underline;
  lf.lfStrikeOut = strike;
  return lf;
}

const FontSpec kDefaultFont{"default", true, LOGFONT()};
const FontSpec kBold{"bold13", false, Font("Sans", 13, 700)};
const FontSpec kItalic{"italic13", false, Font("Sans", 13, 400, true)};
const FontSpec kSerif{"serif15", false, Font("Serif", 15)};
const FontSpec kUnderline{"underline13", false, Font("Sans", 13, 400, false, true)};
const FontSpec kStrike{"strike13", false, Font("Sans", 13, 400, false, false, true)};
const std::vector<FontSpec> kFonts = {kDefaultFont, kBold, kItalic, kSerif, kUnderline, kStrike};

std::string FormatName(uint32_t f) {
  std::string s = (f & DT_CENTER) ? "C" : (f & DT_RIGHT) ? "R" : "L";
  s += (f & DT_VCENTER) ? "|VC" : (f & DT_BOTTOM) ? "|B" : "|T";
  if (f & DT_SINGLELINE) s += "|SL";
  if (f & DT_WORDBREAK) s += "|WB";
  if (f & DT_END_ELLIPSIS) s += "|EE";
  if (f & DT_NOCLIP) s += "|NC";
  return s;
}

// A format in a case id: no characters a shell treats specially.
std::string FormatId(uint32_t f) {
  std::string s = FormatName(f);
  std::replace(s.begin(), s.end(), '|', '.');
  return s;
}

// The ordinary formats: every alignment, line mode, vertical place and
// ellipsis, and no-clip for every alignment and line mode.
const std::vector<uint32_t>& OrdinaryFormats() {
  static const std::vector<uint32_t> formats = [] {
    std::vector<uint32_t> v;
    const uint32_t aligns[] = {DT_LEFT, DT_CENTER, DT_RIGHT};
    const uint32_t modes[] = {DT_SINGLELINE, DT_WORDBREAK, 0};
    const uint32_t places[] = {DT_TOP, DT_VCENTER, DT_BOTTOM};
    for (uint32_t a : aligns)
      for (uint32_t m : modes) {
        for (uint32_t p : places)
          for (uint32_t e : {0u, DT_END_ELLIPSIS}) v.push_back(a | m | p | e);
        v.push_back(a | m | DT_VCENTER | DT_NOCLIP);
      }
    return v;
  }();
  return formats;
}

// ---- Shots ------------------------------------------------------------------

struct Box {
  GridRect r;  // inclusive
  std::string label;
};

struct Shot {
  wxImage image;
  std::vector<Box> boxes;
};

struct CellSpec {
  std::string text;
  uint32_t format = DT_LEFT | DT_VCENTER | DT_SINGLELINE;
  const FontSpec* font = nullptr;  // null: the grid's own
};

void SetCell(CGridCtrl& g, int row, int col, const CellSpec& c) {
  g.SetItemText(row, col, c.text);
  g.SetItemFormat(row, col, c.format);
  if (c.font && !c.font->isDefault) g.SetItemFont(row, col, &c.font->lf);
}

// The width the grid gives text in a cell of this font: what a column
// needs to hold it exactly (margins included).
int FitWidth(CGridCtrl& g, int row, int col, const std::string& text) {
  return g.MeasureText(row, col, text.c_str()).cx;
}

// A grid in a frame that is never shown, drawn with RenderToBitmap.
class OffscreenGrid {
 public:
  OffscreenGrid(int rows, int cols, int fixedRows = 0, int fixedCols = 0) {
    frame_ = new wxFrame(nullptr, wxID_ANY, "drawing table", wxPoint(0, 0), wxSize(400, 300));
    grid_ = new CGridCtrl(rows, cols, fixedRows, fixedCols);
    grid_->Create(wxRect(0, 0, 300, 200), frame_, wxID_ANY);
  }
  ~OffscreenGrid() { delete frame_; }
  CGridCtrl& grid() { return *grid_; }

  // The whole grid, with each cell's rectangle labelled.
  Shot Render(const std::function<std::string(int, int)>& label) {
    CGridCtrl& g = *grid_;
    const int w = g.GetTotalWidth(), h = g.GetTotalHeight();
    const wxSize border = grid_->GetWindowBorderSize();
    // Room to spare: no scroll bar shows.
    grid_->SetSize(w + border.x + 8, h + border.y + 8);
    frame_->SetSize(w + border.x + 40, h + border.y + 40);
    g.CGridCore::OnSize();
    wxBitmap bitmap;
    g.RenderToBitmap(bitmap);
    Shot shot;
    wxImage whole = bitmap.ConvertToImage();
    shot.image = whole.GetSubImage(wxRect(0, 0, std::min(w, whole.GetWidth()), std::min(h, whole.GetHeight())));
    for (int r = 0; r < g.GetRowCount(); ++r)
      for (int c = 0; c < g.GetColumnCount(); ++c) {
        GridRect rect;
        if (g.GetCellRect(r, c, &rect)) shot.boxes.push_back({rect, label(r, c)});
      }
    return shot;
  }

 private:
  wxFrame* frame_;
  CGridCtrl* grid_;
};

// A small picture for the cells that show one: a framed square with a
// diagonal, drawn here so that both builds show the same.
wxImageList* CellImages() {
  static wxImageList* const list = [] {
    auto* l = new wxImageList(16, 16, false, 1);
    wxBitmap bmp(16, 16);
    {
      wxMemoryDC dc(bmp);
      dc.SetBackground(*wxWHITE_BRUSH);
      dc.Clear();
      dc.SetPen(wxPen(wxColour(0, 90, 160)));
      dc.SetBrush(wxBrush(wxColour(250, 200, 40)));
      dc.DrawRectangle(1, 1, 14, 14);
      dc.DrawLine(1, 1, 15, 15);
    }
    l->Add(bmp);
    return l;
  }();
  return list;
}

// ---- Cases ------------------------------------------------------------------

struct Case {
  std::string id;
  bool screen = false;  // shown on the screen, driven by real X input
  bool pair = false;    // table i: compared within one build
  std::function<Shot()> draw;
};

std::string Num(int n, int width = 2) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%0*d", width, n);
  return buf;
}

std::string CellLabel(int row, int col, const std::string& what) {
  return "r" + std::to_string(row) + "c" + std::to_string(col) + " " + what;
}

// Table a, the ordinary cells: for each font and row height, one image
// per text, a row per format and a column per width (fixed widths and the
// text's own width -6, -1, 0, +1, +6).
void OrdinaryTable(std::vector<Case>& out) {
  const std::vector<std::string>& texts = OrdinaryTexts();
  const int heights[] = {17, 40, 96};
  for (const FontSpec& font : kFonts)
    for (int h : heights)
      for (size_t t = 0; t < texts.size(); ++t) {
        const std::string id = "a-" + std::string(font.name) + "-h" + std::to_string(h) + "-t" + Num(int(t));
        out.push_back(
            {id, false, false, [&font, h, t] {
               const std::string& text = OrdinaryTexts()[t];
               const std::vector<uint32_t>& fmts = OrdinaryFormats();
               OffscreenGrid og(int(fmts.size()), 8);
               CGridCtrl& g = og.grid();
               SetCell(g, 0, 0, {text, DT_LEFT | DT_TOP | DT_SINGLELINE, &font});
               const int fit = FitWidth(g, 0, 0, text);
               const int widths[] = {20, 60, fit - 6, fit - 1, fit, fit + 1, fit + 6, 600};
               std::vector<std::string> names = {"20", "60", "fit-6", "fit-1", "fit", "fit+1", "fit+6", "600"};
               for (int c = 0; c < 8; ++c) g.SetColumnWidth(c, std::max(1, widths[c]));
               for (size_t r = 0; r < fmts.size(); ++r) {
                 g.SetRowHeight(int(r), h);
                 for (int c = 0; c < 8; ++c) SetCell(g, int(r), c, {text, fmts[r], &font});
               }
               return og.Render([&](int r, int c) {
                 return CellLabel(r, c,
                                  "t" + std::to_string(t) + " \"" + Shown(text) + "\" " + FormatName(fmts[r]) +
                                      " w=" + names[c] + "(" + std::to_string(std::max(1, widths[c])) + ")");
               });
             }});
      }

  // The cells' other looks, with the default font but for the rotated
  // one: a row per text, a column per width, one image per look and format.
  const uint32_t lookFormats[] = {DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS,
                                  DT_CENTER | DT_VCENTER | DT_SINGLELINE,
                                  DT_RIGHT | DT_BOTTOM | DT_SINGLELINE | DT_END_ELLIPSIS,
                                  DT_LEFT | DT_TOP | DT_WORDBREAK,
                                  DT_CENTER | DT_WORDBREAK | DT_END_ELLIPSIS,
                                  DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP};
  static const std::vector<int> lookWidths = {20, 60, 100, 160, 300};
  static const FontSpec rotated{"rotated", false, [] {
                                  LOGFONT lf = Font("Sans", 13);
                                  lf.lfEscapement = lf.lfOrientation = 900;
                                  return lf;
                                }()};
  struct Look {
    const char* name;
    std::function<void(CGridCtrl&)> apply;
    int fixedRows = 0, fixedCols = 0, height = 40;
    const FontSpec* font = nullptr;
    const GridCellClass* cellClass = nullptr;  // null: the grid's own cells
  };
  static const std::vector<Look> looks = {
      {"plain", [](CGridCtrl&) {}},
      {"selected", [](CGridCtrl& g) { g.SetSelectionArea(0, 0, g.GetRowCount() - 1, g.GetColumnCount() - 1); }},
      {"colours",
       [](CGridCtrl& g) {
         for (int r = 0; r < g.GetRowCount(); ++r)
           for (int c = 0; c < g.GetColumnCount(); ++c) {
             g.SetCellBackColour(r, c, GridRGB(40 + 50 * ((r + c) % 5), 200 - 30 * (c % 4), 120 + 60 * (r % 3)));
             g.SetCellTextColour(r, c, GridRGB(200 * (r % 2), 30 * (c % 3), 90));
           }
       }},
      {"nolines", [](CGridCtrl& g) { g.SetDividers(DIVIDERS_NONE); }},
      {"image",
       [](CGridCtrl& g) {
         g.SetWxImageList(CellImages());
         for (int r = 0; r < g.GetRowCount(); ++r)
           for (int c = 0; c < g.GetColumnCount(); ++c) g.SetItemImage(r, c, 0);
       }},
      {"rotated", [](CGridCtrl&) {}, 0, 0, 110, &rotated},
      {"fixed", [](CGridCtrl&) {}, 40, 1},
      {"link", [](CGridCtrl&) {}, 0, 0, 40, nullptr, CGridURLCell::GetThisClass()},
  };
  for (size_t l = 0; l < looks.size(); ++l)
    for (size_t f = 0; f < sizeof lookFormats / sizeof *lookFormats; ++f) {
      const uint32_t format = lookFormats[f];
      out.push_back({"a-look-" + std::string(looks[l].name) + "-f" + Num(int(f)), false, false, [l, format] {
                       const Look& look = looks[l];
                       const std::vector<std::string>& texts = OrdinaryTexts();
                       OffscreenGrid og(int(texts.size()), int(lookWidths.size()), look.fixedRows, look.fixedCols);
                       CGridCtrl& g = og.grid();
                       for (size_t c = 0; c < lookWidths.size(); ++c) g.SetColumnWidth(int(c), lookWidths[c]);
                       for (size_t r = 0; r < texts.size(); ++r) {
                         g.SetRowHeight(int(r), look.height);
                         for (size_t c = 0; c < lookWidths.size(); ++c) {
                           if (look.cellClass) g.SetCellType(int(r), int(c), look.cellClass);
                           SetCell(g, int(r), int(c), {texts[r], format, look.font});
                         }
                       }
                       look.apply(g);
                       return og.Render([&](int r, int c) {
                         return CellLabel(r, c,
                                          std::string(look.name) + " t" + std::to_string(r) + " \"" + Shown(texts[r]) +
                                              "\" " + FormatName(format) + " w=" + std::to_string(lookWidths[c]));
                       });
                     }});
    }

  // The focus cell alone and in a selected row, and the sort arrow in a
  // header row (one per grid): a row of a text at every width, the focus
  // or the arrow on one of them.
  auto textRow = [](size_t t, uint32_t format, int fixedRows, std::function<void(CGridCtrl&)> apply,
                    std::function<std::string(int)> role) {
    return [=] {
      const std::string& text = OrdinaryTexts()[t];
      OffscreenGrid og(1, int(lookWidths.size()), fixedRows, 0);
      CGridCtrl& g = og.grid();
      g.SetRowHeight(0, 40);
      for (size_t c = 0; c < lookWidths.size(); ++c) {
        g.SetColumnWidth(int(c), lookWidths[c]);
        SetCell(g, 0, int(c), {text, format});
      }
      apply(g);
      return og.Render([&](int r, int c) {
        return CellLabel(r, c,
                         role(c) + " t" + std::to_string(t) + " \"" + Shown(text) + "\" " + FormatName(format) +
                             " w=" + std::to_string(lookWidths[c]));
      });
    };
  };
  const size_t formatCount = sizeof lookFormats / sizeof *lookFormats;
  for (size_t t = 0; t < texts.size(); ++t)
    for (size_t f = 0; f < formatCount; ++f)
      for (bool selected : {false, true}) {
        const int focus = int((t + f) % lookWidths.size());
        out.push_back({"a-focus-" + std::string(selected ? "sel" : "alone") + "-t" + Num(int(t)) + "-f" + Num(int(f)),
                       false, false,
                       textRow(
                           t, lookFormats[f], 0,
                           [focus, selected](CGridCtrl& g) {
                             if (selected) g.SetSelectionArea(0, 0, 0, int(lookWidths.size()) - 1);
                             g.SetFocusCell(0, focus);
                           },
                           [focus, selected](int c) {
                             return std::string(c == focus ? "focus" : "plain") + (selected ? " selected" : "");
                           })});
      }
  for (size_t t = 0; t < texts.size(); ++t)
    for (bool up : {true, false})
      for (int sortCol = 0; sortCol < int(lookWidths.size()); ++sortCol)
        out.push_back(
            {"a-sort-" + std::string(up ? "up" : "down") + "-t" + Num(int(t)) + "-c" + std::to_string(sortCol), false,
             false,
             textRow(
                 t, lookFormats[(t + size_t(sortCol)) % formatCount], 1,
                 [sortCol, up](CGridCtrl& g) {
                   g.SetSortColumn(sortCol);
                   g.SetSortAscending(up);
                 },
                 [sortCol, up](int c) {
                   return std::string(c != sortCol ? "header" : up ? "sorted up" : "sorted down");
                 })});
}

// One image of texts: a row per (text, format) pair, a column per width,
// every cell in font at the given row height (and with the cell image
// beside the text when image is set).
Case TextsByWidth(const std::string& id, std::vector<std::string> texts, std::vector<uint32_t> formats,
                  std::vector<int> widths, const FontSpec* font, int height, bool image = false) {
  return {id, false, false, [=] {
            OffscreenGrid og(int(texts.size() * formats.size()), int(widths.size()));
            CGridCtrl& g = og.grid();
            if (image) g.SetWxImageList(CellImages());
            for (size_t c = 0; c < widths.size(); ++c) g.SetColumnWidth(int(c), widths[c]);
            for (size_t t = 0; t < texts.size(); ++t)
              for (size_t f = 0; f < formats.size(); ++f) {
                const int r = int(t * formats.size() + f);
                g.SetRowHeight(r, height);
                for (size_t c = 0; c < widths.size(); ++c) {
                  SetCell(g, r, int(c), {texts[t], formats[f], font});
                  if (image) g.SetItemImage(r, int(c), 0);
                }
              }
            return og.Render([&](int r, int c) {
              const size_t t = size_t(r) / formats.size(), f = size_t(r) % formats.size();
              return CellLabel(r, c,
                               "text" + std::to_string(t) + " \"" + Shown(texts[t], 40) + "\" " +
                                   FormatName(formats[f]) + " " + font->name + (image ? " image" : "") +
                                   " w=" + std::to_string(widths[c]));
            });
          }};
}

std::vector<uint32_t> Formats(std::vector<uint32_t> aligns, std::vector<uint32_t> modes) {
  std::vector<uint32_t> v;
  for (uint32_t a : aligns)
    for (uint32_t m : modes) v.push_back(a | m);
  return v;
}

std::vector<int> Widths(int from, int to, int step) {
  std::vector<int> v;
  for (int w = from; w <= to; w += step) v.push_back(w);
  return v;
}

constexpr uint32_t kLine = DT_SINGLELINE | DT_VCENTER;
constexpr uint32_t kLineEllipsis = DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS;

// Table b: tabs in right-aligned and centred lines (left-aligned beside
// them), in every font, 60 to 600 pixels wide.
void TabTable(std::vector<Case>& out) {
  const std::vector<std::string> texts = {"col1\tcol2\tcol3 " + First(kSentence, 50) + "\tend",
                                          First(kSentence, 150) + "\tEND", "x\ty\tz", "a tab at the end\t",
                                          "\ttab first, then words\tand one more"};
  const std::vector<int> widths = {60, 70, 80, 100, 130, 160, 200, 250, 300, 400, 500, 600};
  for (size_t t = 0; t < texts.size(); ++t)
    for (const FontSpec& font : kFonts)
      out.push_back(TextsByWidth("b-tabs-t" + Num(int(t)) + "-" + font.name, {texts[t]},
                                 Formats({DT_RIGHT, DT_CENTER, DT_LEFT}, {kLine, kLineEllipsis, DT_WORDBREAK}), widths,
                                 &font, 40));
}

// Lines of 2,048 to 4,096 bytes: a late tab, Arabic with a tab, one long
// Arabic word, mixed scripts.
std::vector<std::pair<std::string, std::string>> LongLines(const std::vector<size_t>& sizes) {
  std::vector<std::pair<std::string, std::string>> v;
  for (size_t n : sizes) {
    v.push_back(
        {"latetab" + std::to_string(n), ExactBytes(Repeat("lorem ipsum dolor sit amet ", n), n - 8) + "\tlast\tEN"});
    v.push_back({"mixed" + std::to_string(n),
                 ExactBytes(Repeat("Latin words 中文字符 عربي نص עברית 123 ", n), n - 4) + "\tend"});
  }
  return v;
}

void LongLineTable(std::vector<Case>& out) {
  auto lines = LongLines({2048, 2100, 3000, 4000, 4096});
  lines.push_back({"arabic1600tab", ArabicLetters(1600, 7) + "\t"});
  lines.push_back({"arabic1600tabend", ArabicLetters(1600, 7) + "\tend"});
  lines.push_back({"arabicword1100", ArabicLetters(1100, 0)});
  lines.push_back({"arabicword1100tab", ArabicLetters(1100, 0) + "\tx"});
  for (const auto& [name, text] : lines)
    for (const FontSpec* font : {&kDefaultFont, &kSerif})
      out.push_back(TextsByWidth("c-" + name + "-" + font->name, {text},
                                 Formats({DT_LEFT, DT_CENTER, DT_RIGHT}, {kLine, kLineEllipsis, DT_WORDBREAK}),
                                 {100, 300, 700}, font, 22));
}

// Table d: Arabic, Hebrew and Arabic with English, cut with an ellipsis
// at 30 to 108 pixels, with and without the cell's image beside them.
void RightToLeftTable(std::vector<Case>& out) {
  const std::vector<std::string> texts = {"مرحبا بالعالم الجميل",
                                          "السلام عليكم ورحمة الله وبركاته",
                                          "كتاب",
                                          "שלום עולם יפה",
                                          "עברית עם מילים רבות מאוד",
                                          "Hello مرحبا world عالم",
                                          "مرحبا Hello عالم world 42",
                                          "English then עברית then English"};
  for (const FontSpec* font : {&kDefaultFont, &kSerif})
    for (bool image : {false, true})
      for (uint32_t align : {DT_LEFT, DT_CENTER, DT_RIGHT})
        out.push_back(TextsByWidth(
            "d-rtl-" + std::string(font->name) + (image ? "-image-" : "-") + FormatName(align).substr(0, 1), texts,
            {align | kLineEllipsis}, Widths(30, 108, 2), font, 22, image));
}

// Table e: underlined text ending in a blank.
void UnderlineTable(std::vector<Case>& out) {
  static const FontSpec underBold{"underline-bold13", false, Font("Sans", 13, 700, false, true)};
  static const FontSpec underSerif{"underline-serif15", false, Font("Serif", 15, 400, false, true)};
  static const FontSpec underStrike{"underline-strike13", false, Font("Sans", 13, 400, false, true, true)};
  const std::vector<std::string> texts = {"blank at the end ",
                                          "two blanks  ",
                                          "x ",
                                          "Underlined words ",
                                          "مرحبا ",
                                          "中文 ",
                                          "tab\tthen a blank ",
                                          "The quick brown fox jumps over the lazy dog ",
                                          First(kSentence, 100) + " "};
  for (const FontSpec* font : {&kUnderline, &underBold, &underSerif, &underStrike})
    out.push_back(TextsByWidth("e-underline-" + std::string(font->name), texts,
                               Formats({DT_RIGHT, DT_CENTER, DT_LEFT}, {kLine, kLineEllipsis, DT_WORDBREAK}),
                               {20, 30, 40, 60, 80, 100, 120, 160, 200, 300, 600}, font, 22));
}

// Table h: beyond the bound: lines of 5,000, 50,000 and 1,000,000 bytes,
// a case a cell (a slow one is given up alone).
void BeyondTable(std::vector<Case>& out) {
  for (const auto& [name, text] : LongLines({5000, 50000, 1000000}))
    for (uint32_t align : {DT_LEFT, DT_CENTER, DT_RIGHT})
      for (uint32_t mode : {kLine, kLineEllipsis})
        out.push_back(
            TextsByWidth("h-" + name + "-" + FormatId(align | mode), {text}, {align | mode}, {300}, &kDefaultFont, 22));
}

// Table i: texts holding bytes that are not UTF-8, each drawn as it is
// and with every such byte written as U+FFFD; compared within one build.
void NotUtf8Table(std::vector<Case>& out) {
  const std::vector<std::pair<std::string, std::string>> texts = {
      {"stray", "\x80\x81\x82 lone bytes"},
      {"cont", "x\x80\x80\x80\x80\x80\x80\x80\x80\x80\x80 www.example.com"},
      {"trunc2", "abc\xC3 def"},
      {"trunc3", "\xE2\x82 euro cut"},
      {"trunc4", "four \xF0\x9F\x98 cut"},
      {"surrogate", "lone \xED\xA0\x80 surrogate"},
      {"high", "\xF5\xFF\xFE\xF8 high bytes"},
      {"overlong", "over \xC0\xAF long \xE0\x80\xAF"},
      {"past10ffff", "past \xF4\x90\x80\x80 max"},
      {"arabic", "مرحبا \x80\xBF بالعالم"},
      {"cjk", "中文\xFF文本\xC3"},
      {"tabs", "col\x80\tcol\xFE\tend"},
      {"lines", "one\x80\ntwo\xC3\r\nthree"},
      {"end", "ends in \xE4\xB8"},
  };
  for (const auto& [name, raw] : texts)
    for (const FontSpec* font : {&kDefaultFont, &kBold})
      for (bool fffd : {false, true}) {
        Case c = TextsByWidth("i-" + name + "-" + font->name + (fffd ? "~fffd" : "~raw"),
                              {fffd ? ReplaceBadBytes(raw) : raw},
                              Formats({DT_LEFT, DT_CENTER, DT_RIGHT}, {kLine, kLineEllipsis, DT_WORDBREAK}),
                              {30, 45, 60, 80, 120, 200, 400}, font, 40);
        c.pair = true;
        out.push_back(c);
      }
  // Long runs of continuation bytes on one line.
  for (size_t run : {2048, 4000, 4096, 1 << 20})
    for (uint32_t align : {DT_LEFT, DT_CENTER, DT_RIGHT})
      for (uint32_t mode : {kLine, kLineEllipsis})
        for (bool fffd : {false, true}) {
          const std::string raw = "x" + std::string(run, '\x80');
          Case c =
              TextsByWidth("i-run" + std::to_string(run) + "-" + FormatId(align | mode) + (fffd ? "~fffd" : "~raw"),
                           {fffd ? ReplaceBadBytes(raw) : raw}, {align | mode}, {300}, &kDefaultFont, 22);
          c.pair = true;
          out.push_back(c);
        }
}

// ---- Cases on the screen ------------------------------------------------

// Runs the toolkit's loop for ms, or until done holds.
bool PumpUntil(const std::function<bool()>& done, int ms) {
  const auto end = Clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    wxTheApp->Yield(true);
    if (done && done()) return true;
    if (Clock::now() >= end) return !done;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

wxImage ScreenImage(const wxRect& r) {
  const std::vector<uint8_t> rgb = drawingx::Grab(r.x, r.y, r.width, r.height);
  if (rgb.empty()) return wxImage();
  wxImage img(r.width, r.height, false);
  std::memcpy(img.GetData(), rgb.data(), rgb.size());
  return img;
}

// A rectangle of the screen once what it shows has held still: drawing
// waits for the toolkit's frame clock.
wxImage SteadyImage(const std::function<wxRect()>& where) {
  wxImage last;
  int same = 0;
  const auto end = Clock::now() + std::chrono::seconds(5);
  while (Clock::now() < end) {
    PumpUntil(nullptr, 40);
    wxImage now = ScreenImage(where());
    if (now.IsOk() && last.IsOk() && now.GetSize() == last.GetSize() &&
        std::memcmp(now.GetData(), last.GetData(), size_t(now.GetWidth()) * now.GetHeight() * 3) == 0) {
      if (++same >= 3) return now;
    } else {
      same = 0;
    }
    last = now;
  }
  return last;
}

// The top-most pop-up window over a point of the screen (empty: none).
wxRect PopupAt(const wxPoint& at) {
  wxRect found;
  for (const drawingx::Rect& r : drawingx::Popups())
    if (wxRect(r.x, r.y, r.width, r.height).Contains(at)) found = wxRect(r.x, r.y, r.width, r.height);
  return found;
}

// A shown frame at the screen's corner holding a grid, with the keyboard
// focus.
class ScreenGrid {
 public:
  ScreenGrid(int rows, int cols) {
    frame_ = new wxFrame(nullptr, wxID_ANY, "drawing table", wxPoint(0, 0), wxSize(760, 420));
    grid_ = new CGridCtrl(rows, cols, 1, 1);
    grid_->Create(wxRect(10, 10, 700, 360), frame_, wxID_ANY);
    frame_->Show();
    PumpUntil([this] { return frame_->IsShownOnScreen(); }, 5000);
    PumpUntil(nullptr, 200);
    const wxPoint corner = frame_->ClientToScreen(wxPoint(2, 2));
    drawingx::FocusTopLevelAt(corner.x, corner.y);
    grid_->SetFocus();
    PumpUntil([] { return wxWindow::FindFocus() != nullptr; }, 5000);
  }
  ~ScreenGrid() {
    frame_->Destroy();
    PumpUntil(nullptr, 100);
  }
  CGridCtrl& grid() { return *grid_; }
  wxPoint ScreenOf(int row, int col, int dx, int dy) {
    GridRect r;
    grid_->GetCellRect(row, col, &r);
    return grid_->ClientToScreen(wxPoint(r.left + dx, r.top + dy));
  }

 private:
  wxFrame* frame_;
  CGridCtrl* grid_;
};

// The grid on the screen for a table's cases (none: table 0); fresh: a
// new window for this case.
std::unique_ptr<ScreenGrid>& Stage(char table, bool fresh = false) {
  static char current = 0;
  static std::unique_ptr<ScreenGrid> stage;
  if (current != table || fresh) {
    stage.reset();
    if (table) stage = std::make_unique<ScreenGrid>(4, 4);
    current = table;
  }
  return stage;
}

Shot OneBox(const wxImage& img, const std::string& label) {
  Shot s;
  s.image = img.IsOk() ? img : wxImage(1, 1);
  s.boxes.push_back({GridRect{0, 0, s.image.GetWidth() - 1, s.image.GetHeight() - 1}, label});
  return s;
}

// Table f: the title tip of a cell whose text does not fit, shown by the
// pointer resting on the cell and read back from the screen.
void TipTable(std::vector<Case>& out) {
  const std::vector<std::pair<std::string, std::string>> texts = {
      {"lines", "first line\nsecond line\nthird"},
      {"lonecr", "alpha beta gamma delta epsilon\rzeta eta theta"},
      {"crlf", "first\r\nsecond line\r\nthree"},
      {"long", First(kSentence, 90)},
      {"tabs", "col1\tcol2\tcol3 " + First(kSentence, 50) + "\tend"},
      {"arabic", "مرحبا بالعالم الجميل Hello world"},
      {"trailing", "ends with a newline\n"},
  };
  const uint32_t formats[] = {DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS, DT_LEFT | DT_TOP | DT_WORDBREAK,
                              DT_RIGHT | DT_VCENTER | DT_SINGLELINE};
  for (const auto& [name, text] : texts)
    for (int height : {17, 60})
      for (uint32_t format : formats)
        for (const FontSpec* font : {&kDefaultFont, &kBold}) {
          const std::string id =
              "f-tip-" + name + "-h" + std::to_string(height) + "-" + FormatId(format) + "-" + font->name;
          out.push_back({id, true, false, [text = text, height, format, font] {
                           // A grid of its own: the toolkit keeps the size a tip's window
                           // was first shown at, whatever it is given later.
                           CGridCtrl& g = Stage('f', true)->grid();
                           g.SetColumnWidth(1, 45);
                           g.SetRowHeight(1, height);
                           g.SetItemText(2, 2, "ok");
                           g.SetCellType(1, 1, CGridCell::GetThisClass());  // a fresh cell, the grid's font
                           SetCell(g, 1, 1, {text, format, font});
                           g.CGridCore::Refresh();
                           // Off the cell first (onto one whose text fits): the tip goes.
                           const wxPoint away = Stage('f')->ScreenOf(2, 2, 4, 4);
                           drawingx::MovePointer(away.x, away.y);
                           PumpUntil([&] { return !g.GetTitleTip() || !g.GetTitleTip()->IsShown(); }, 3000);
                           PumpUntil(nullptr, 50);
                           const wxPoint on = Stage('f')->ScreenOf(1, 1, 20, 5);
                           drawingx::MovePointer(on.x, on.y);
                           const bool shown =
                               PumpUntil([&] { return g.GetTitleTip() && g.GetTitleTip()->IsShown(); }, 3000);
                           const std::string what = "tip of \"" + Shown(text, 60) + "\" h=" + std::to_string(height) +
                                                    " " + FormatName(format) + " " + font->name;
                           if (!shown) return OneBox(wxImage(1, 1), "no tip shown: " + what);
                           // The tip's window as the server has it, wherever the toolkit
                           // believes it is.
                           return OneBox(SteadyImage([on] { return PopupAt(on); }), what);
                         }});
        }
}

// Table g: the combo cell's field opened by F2 on a long value, read back
// from the screen (the field, not the dropped list).
void ComboTable(std::vector<Case>& out) {
  const std::vector<std::pair<std::string, std::string>> values = {
      {"arabic70", ArabicLetters(70, 6)},
      {"arabicword70", ArabicLetters(70, 0)},
      {"hebrew70", First(Repeat("עברית ארוכה ", 200), 70)},
      {"arabic-english", "Value " + ArabicLetters(40, 5) + " and more English words"},
      {"ascii70", First(kSentence, 70)},
      {"arabic-short", "مرحبا"},
  };
  for (const auto& [name, value] : values)
    for (uint32_t style : {CBS_DROPDOWNLIST, CBS_DROPDOWN}) {
      const std::string id = "g-combo-" + name + (style == CBS_DROPDOWNLIST ? "-droplist" : "-dropdown");
      out.push_back({id, true, false, [value = value, style] {
                       auto& stage = Stage('g');
                       CGridCtrl& g = stage->grid();
                       g.SetColumnWidth(1, 220);
                       g.SetRowHeight(1, 24);
                       g.SetCellType(1, 1, CGridCellCombo::GetThisClass());
                       auto* cell = static_cast<CGridCellCombo*>(g.GetCell(1, 1));
                       cell->SetOptions({value, "other"});
                       cell->SetStyle(style);
                       g.SetItemText(1, 1, value);
                       g.SetFocusCell(1, 1);
                       g.SetFocus();
                       g.CGridCore::Refresh();
                       const wxPoint away = stage->ScreenOf(3, 3, 4, 4);
                       drawingx::MovePointer(away.x, away.y);
                       PumpUntil(nullptr, 100);
                       auto combo = [&g]() -> wxComboCtrl* {
                         for (wxWindow* child : g.GetChildren())
                           if (auto* c = dynamic_cast<wxComboCtrl*>(child); c && c->IsShown()) return c;
                         return nullptr;
                       };
                       drawingx::Key("F2");
                       const bool open = PumpUntil([&] { return combo() && combo()->IsPopupShown(); }, 5000);
                       const std::string what = "combo field \"" + Shown(value, 40) + "\" " +
                                                (style == CBS_DROPDOWNLIST ? "drop-list" : "drop-down") + " 220px";
                       Shot shot;
                       if (!open) {
                         shot = OneBox(wxImage(1, 1), "no field opened: " + what);
                       } else {
                         wxComboCtrl* c = combo();
                         shot = OneBox(SteadyImage([c] { return c->GetScreenRect(); }), what);
                       }
                       for (int i = 0; i < 4 && combo(); ++i) {
                         drawingx::Key("Escape");
                         PumpUntil([&] { return !combo(); }, 1000);
                       }
                       g.CancelEditing();
                       PumpUntil([&] { return !combo(); }, 2000);
                       g.SetCellType(1, 1, CGridCell::GetThisClass());
                       return shot;
                     }});
    }
}

std::vector<Case> AllCases() {
  std::vector<Case> v;
  OrdinaryTable(v);
  TabTable(v);
  LongLineTable(v);
  RightToLeftTable(v);
  UnderlineTable(v);
  TipTable(v);
  ComboTable(v);
  BeyondTable(v);
  NotUtf8Table(v);
  return v;
}

// ---- Files ------------------------------------------------------------------

bool Matches(const std::string& id, const std::string& filter) {
  if (filter.empty()) return true;
  std::stringstream ss(filter);
  std::string pattern;
  while (std::getline(ss, pattern, ','))
    if (!pattern.empty() && fnmatch(pattern.c_str(), id.c_str(), 0) == 0) return true;
  return false;
}

bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

bool ReadFile(const std::string& path, std::string* bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream ss;
  ss << in.rdbuf();
  *bytes = ss.str();
  return true;
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::vector<std::string> FilesIn(const std::string& dir) {
  std::vector<std::string> v;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) v.push_back(e->d_name);
    closedir(d);
  }
  std::sort(v.begin(), v.end());
  return v;
}

bool SaveShot(const Shot& shot, const std::string& base) {
  wxImage img = shot.image;
  img.SetOption(wxIMAGE_OPTION_PNG_COMPRESSION_LEVEL, 1);
  img.SetOption(wxIMAGE_OPTION_PNG_FILTER, 0x08);  // no filter: far faster, and these compress well without
  if (!img.SaveFile(base + ".png.part", wxBITMAP_TYPE_PNG)) return false;
  std::ostringstream cells;
  for (const Box& b : shot.boxes)
    cells << b.r.left << ' ' << b.r.top << ' ' << b.r.right << ' ' << b.r.bottom << '\t' << b.label << '\n';
  WriteFile(base + ".cells", cells.str());
  return std::rename((base + ".png.part").c_str(), (base + ".png").c_str()) == 0;
}

// ---- Drawing ----------------------------------------------------------------

struct Options {
  std::string out, filter;
  int shard = 0, shards = 1;
  bool resume = false, pairs = false;
  int only = 0;  // 1: screen cases only, 2: the others only
  int caseSeconds = 60;
};

Options g_opt;
int g_status = 0;

// The case being drawn, for the watchdog.
std::mutex g_caseLock;
std::string g_caseBase;
Clock::time_point g_caseStart;

void Watchdog() {
  for (;;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    std::lock_guard<std::mutex> lock(g_caseLock);
    if (g_caseBase.empty() || Clock::now() - g_caseStart < std::chrono::seconds(g_opt.caseSeconds)) continue;
    const std::string note = "given up after " + std::to_string(g_opt.caseSeconds) + " s\n";
    WriteFile(g_caseBase + ".timeout", note);
    std::remove((g_caseBase + ".running").c_str());
    std::fprintf(stderr, "%s: %s", g_caseBase.c_str(), note.c_str());
    _exit(124);
  }
}

std::vector<Case> SelectedCases(const Options& o) {
  std::vector<Case> chosen;
  for (Case& c : AllCases()) {
    if (c.pair != o.pairs || !Matches(c.id, o.filter)) continue;
    if ((o.only == 1 && !c.screen) || (o.only == 2 && c.screen)) continue;
    // Shared out by a hash of the id: neighbours (alike, and alike in
    // cost) go to different shards.
    uint32_t hash = 2166136261u;
    for (char ch : c.id) hash = (hash ^ static_cast<unsigned char>(ch)) * 16777619u;
    if (hash % uint32_t(o.shards) != uint32_t(o.shard)) continue;
    chosen.push_back(std::move(c));
  }
  return chosen;
}

void DrawAll() {
  const Options& o = g_opt;
  std::vector<Case> cases = SelectedCases(o);
  if (std::any_of(cases.begin(), cases.end(), [](const Case& c) { return c.screen; }) && !drawingx::Available()) {
    std::fprintf(stderr, "no X display with XTest for the cases on the screen\n");
    g_status = 2;
    return;
  }
  size_t drawn = 0, skipped = 0;
  const auto t0 = Clock::now();
  Clock::duration drawing{}, saving{};
  for (const Case& c : cases) {
    const std::string base = o.out + "/" + c.id;
    if (o.resume) {
      if (Exists(base + ".png") || Exists(base + ".timeout") || Exists(base + ".failed")) {
        ++skipped;
        continue;
      }
      // Started by a run that died in it: given up.
      if (Exists(base + ".running")) {
        std::rename((base + ".running").c_str(), (base + ".failed").c_str());
        ++skipped;
        continue;
      }
    }
    WriteFile(base + ".running", "");
    {
      std::lock_guard<std::mutex> lock(g_caseLock);
      g_caseBase = base;
      g_caseStart = Clock::now();
    }
    const auto d0 = Clock::now();
    const Shot shot = c.draw();
    drawing += Clock::now() - d0;
    {
      std::lock_guard<std::mutex> lock(g_caseLock);
      g_caseBase.clear();
    }
    const auto s0 = Clock::now();
    const bool saved = SaveShot(shot, base);
    saving += Clock::now() - s0;
    if (!saved) {
      std::fprintf(stderr, "%s: cannot write\n", base.c_str());
      g_status = 1;
    }
    std::remove((base + ".running").c_str());
    ++drawn;
  }
  Stage(0);  // the window goes while the toolkit is still there
  auto secs = [](Clock::duration d) { return std::chrono::duration<double>(d).count(); };
  std::printf("%zu cases drawn, %zu skipped in %.1f s (drawing %.1f s, writing %.1f s)\n", drawn, skipped,
              secs(Clock::now() - t0), secs(drawing), secs(saving));
  std::fflush(stdout);
}

class App : public wxApp {
 public:
  bool OnInit() override {
    wxImage::AddHandler(new wxPNGHandler);
    RegisterNewCellEditors();
    CallAfter([this] {
      DrawAll();
      ExitMainLoop();
    });
    return true;
  }
  int OnRun() override {
    wxApp::OnRun();
    return g_status;
  }
};

// ---- Comparing --------------------------------------------------------------

const std::map<char, const char*> kTableNames = {{'a', "ordinary cells"},
                                                 {'b', "tabs"},
                                                 {'c', "lines of 2,048 to 4,096 bytes"},
                                                 {'d', "right-to-left text with end ellipsis"},
                                                 {'e', "underlined text ending in a blank"},
                                                 {'f', "title tips"},
                                                 {'g', "combo fields"},
                                                 {'h', "beyond the bound (5,000 to 1,000,000 bytes)"},
                                                 {'i', "bytes that are not UTF-8, drawn as is against U+FFFD"}};

std::vector<Box> ReadBoxes(const std::string& path) {
  std::vector<Box> boxes;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    Box b;
    const size_t tab = line.find('\t');
    if (std::sscanf(line.c_str(), "%d %d %d %d", &b.r.left, &b.r.top, &b.r.right, &b.r.bottom) != 4) continue;
    b.label = tab == std::string::npos ? "" : line.substr(tab + 1);
    boxes.push_back(b);
  }
  return boxes;
}

bool LoadImage(const std::string& bytes, wxImage* img) {
  wxMemoryInputStream in(bytes.data(), bytes.size());
  return img->LoadFile(in, wxBITMAP_TYPE_PNG);
}

struct Extent {
  long pixels = 0;
  int x0 = 0, y0 = 0, x1 = -1, y1 = -1;
  void Add(int x, int y) {
    if (!pixels++) x0 = x1 = x, y0 = y1 = y;
    x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
  }
  std::string Text() const {
    char buf[96];
    std::snprintf(buf, sizeof buf, "%ld px, box %d,%d-%d,%d (%dx%d)", pixels, x0, y0, x1, y1, x1 - x0 + 1, y1 - y0 + 1);
    return buf;
  }
};

struct TableCount {
  size_t cases = 0, casesDiffer = 0, cells = 0, cellsDiffer = 0, missing = 0;
  std::vector<std::string> lines;
};

// Compares two drawings of one case; lines for the report when they differ.
// diffPath: where to write both images side by side with the differing
// pixels marked (empty: nowhere).
bool CompareCase(const std::string& aPath, const std::string& bPath, const std::vector<Box>& boxes,
                 const std::string& diffPath, TableCount& t, const std::string& id) {
  std::string a, b;
  ReadFile(aPath, &a);
  ReadFile(bPath, &b);
  t.cells += boxes.size();
  if (a == b) return true;
  wxImage ia, ib;
  if (!LoadImage(a, &ia) || !LoadImage(b, &ib)) {
    ++t.casesDiffer;
    t.lines.push_back("  " + id + ": an image cannot be read");
    return false;
  }
  const int w = std::max(ia.GetWidth(), ib.GetWidth()), h = std::max(ia.GetHeight(), ib.GetHeight());
  auto px = [](const wxImage& img, int x, int y) -> uint32_t {
    if (x >= img.GetWidth() || y >= img.GetHeight()) return 0xFFFFFFFF;
    const unsigned char* p = img.GetData() + (size_t(y) * img.GetWidth() + x) * 3;
    return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
  };
  std::vector<uint8_t> mask(size_t(w) * h, 0);
  Extent all;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (px(ia, x, y) != px(ib, x, y)) mask[size_t(y) * w + x] = 1, all.Add(x, y);
  if (!all.pixels) return true;
  ++t.casesDiffer;
  std::string head = "  " + id + ": " + all.Text();
  if (ia.GetSize() != ib.GetSize())
    head += "; sizes " + std::to_string(ia.GetWidth()) + "x" + std::to_string(ia.GetHeight()) + " and " +
            std::to_string(ib.GetWidth()) + "x" + std::to_string(ib.GetHeight());
  std::vector<std::string> cellLines;
  long inCells = 0;
  size_t differing = 0;
  for (const Box& box : boxes) {
    Extent e;
    for (int y = std::max(0, box.r.top); y <= std::min(h - 1, box.r.bottom); ++y)
      for (int x = std::max(0, box.r.left); x <= std::min(w - 1, box.r.right); ++x)
        if (mask[size_t(y) * w + x]) e.Add(x, y);
    if (!e.pixels) continue;
    inCells += e.pixels;
    ++differing;
    cellLines.push_back("      " + box.label + ": " + e.Text());
  }
  t.cellsDiffer += differing;
  head += "; " + std::to_string(differing) + " of " + std::to_string(boxes.size()) + " cells differ";
  if (all.pixels > inCells) head += " (" + std::to_string(all.pixels - inCells) + " px outside every cell)";
  t.lines.push_back(head);
  const size_t kShown = 12;
  for (size_t i = 0; i < cellLines.size() && i < kShown; ++i) t.lines.push_back(cellLines[i]);
  if (cellLines.size() > kShown)
    t.lines.push_back("      ... " + std::to_string(cellLines.size() - kShown) + " more cells");
  if (!diffPath.empty()) {
    // A | B | the differing pixels in red over a faded A.
    wxImage side(w * 3 + 8, h);
    side.SetRGB(wxRect(0, 0, side.GetWidth(), h), 128, 128, 128);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const uint32_t pa = px(ia, x, y), pb = px(ib, x, y);
        side.SetRGB(x, y, pa >> 16 & 0xFF, pa >> 8 & 0xFF, pa & 0xFF);
        side.SetRGB(w + 4 + x, y, pb >> 16 & 0xFF, pb >> 8 & 0xFF, pb & 0xFF);
        if (mask[size_t(y) * w + x])
          side.SetRGB(2 * w + 8 + x, y, 255, 0, 0);
        else
          side.SetRGB(2 * w + 8 + x, y, 160 + (pa >> 16 & 0xFF) * 3 / 8, 160 + (pa >> 8 & 0xFF) * 3 / 8,
                      160 + (pa & 0xFF) * 3 / 8);
      }
    side.SetOption(wxIMAGE_OPTION_PNG_COMPRESSION_LEVEL, 1);
    side.SaveFile(diffPath, wxBITMAP_TYPE_PNG);
  }
  return false;
}

// The case ids drawn (or given up) in dir.
std::map<std::string, std::string> CasesIn(const std::string& dir, const std::string& filter) {
  std::map<std::string, std::string> ids;  // id -> what is there: png, timeout, failed, running
  for (const std::string& name : FilesIn(dir))
    for (const char* kind : {".png", ".timeout", ".failed", ".running"}) {
      const size_t n = std::strlen(kind);
      if (name.size() > n && name.compare(name.size() - n, n, kind) == 0) {
        const std::string id = name.substr(0, name.size() - n);
        if (Matches(id, filter) && (!ids.count(id) || ids[id] != "png")) ids[id] = kind + 1;
      }
    }
  return ids;
}

std::string Note(const std::string& dir, const std::string& id, const std::string& kind) {
  if (kind == "png") return "drawn";
  std::string note;
  ReadFile(dir + "/" + id + "." + kind, &note);
  while (!note.empty() && note.back() == '\n') note.pop_back();
  return kind == "timeout" ? note : kind == "failed" ? "the program died in it" : "never finished";
}

int PrintTables(std::map<char, TableCount>& tables) {
  int status = 0;
  for (auto& [letter, t] : tables) {
    const auto name = kTableNames.find(letter);
    std::printf("table %c (%s): %zu cases, %zu cells compared; %zu cases and %zu cells differ", letter,
                name == kTableNames.end() ? "?" : name->second, t.cases, t.cells, t.casesDiffer, t.cellsDiffer);
    if (t.missing) std::printf("; %zu cases not drawn in both", t.missing);
    std::printf("\n");
    for (const std::string& line : t.lines) std::printf("%s\n", line.c_str());
    if (t.casesDiffer || t.missing) status = 1;
  }
  return status;
}

int Compare(const std::string& dirA, const std::string& dirB, const std::string& filter, const std::string& diffDir) {
  const auto a = CasesIn(dirA, filter), b = CasesIn(dirB, filter);
  std::set<std::string> ids;
  for (const auto& [id, kind] : a) ids.insert(id);
  for (const auto& [id, kind] : b) ids.insert(id);
  std::map<char, TableCount> tables;
  for (const std::string& id : ids) {
    TableCount& t = tables[id[0]];
    ++t.cases;
    const std::string ka = a.count(id) ? a.at(id) : "", kb = b.count(id) ? b.at(id) : "";
    if (ka != "png" || kb != "png") {
      ++t.missing;
      t.lines.push_back("  " + id + ": not drawn in both: A " + (ka.empty() ? "absent" : Note(dirA, id, ka)) + ", B " +
                        (kb.empty() ? "absent" : Note(dirB, id, kb)));
      continue;
    }
    CompareCase(dirA + "/" + id + ".png", dirB + "/" + id + ".png", ReadBoxes(dirB + "/" + id + ".cells"),
                diffDir.empty() ? "" : diffDir + "/" + id + ".png", t, id);
  }
  return PrintTables(tables);
}

int ComparePairs(const std::string& dir, const std::string& filter, const std::string& diffDir) {
  const auto all = CasesIn(dir, "");
  std::map<char, TableCount> tables;
  for (const auto& [id, kind] : all) {
    const size_t tilde = id.rfind("~raw");
    if (tilde == std::string::npos || tilde + 4 != id.size()) continue;
    const std::string pair = id.substr(0, tilde);
    if (!Matches(pair, filter)) continue;
    TableCount& t = tables[id[0]];
    ++t.cases;
    const std::string other = pair + "~fffd";
    const std::string ko = all.count(other) ? all.at(other) : "";
    if (kind != "png" || ko != "png") {
      ++t.missing;
      t.lines.push_back("  " + pair + ": not drawn: as is " + Note(dir, id, kind) + ", with U+FFFD " +
                        (ko.empty() ? "absent" : Note(dir, other, ko)));
      continue;
    }
    CompareCase(dir + "/" + id + ".png", dir + "/" + other + ".png", ReadBoxes(dir + "/" + other + ".cells"),
                diffDir.empty() ? "" : diffDir + "/" + pair + ".png", t, pair);
  }
  return PrintTables(tables);
}

int Usage() {
  std::fprintf(stderr,
               "usage: grid_drawing_table [--same-build-pairs] [--shard I/N] [--resume] [--screen|--offscreen]\n"
               "                          [--case-seconds S] OUTDIR [FILTER]\n"
               "       grid_drawing_table --compare DIR_A DIR_B [FILTER] [--diff-dir DIR]\n"
               "       grid_drawing_table --compare-pairs DIR [FILTER] [--diff-dir DIR]\n"
               "       grid_drawing_table --list [--same-build-pairs] [FILTER]\n");
  return 2;
}

}  // namespace

wxIMPLEMENT_APP_NO_MAIN(App);

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc), rest;
  std::string mode = "draw", diffDir;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&]() -> std::string { return i + 1 < args.size() ? args[++i] : ""; };
    if (a == "--compare" || a == "--compare-pairs" || a == "--list") {
      mode = a.substr(2);
    } else if (a == "--same-build-pairs") {
      g_opt.pairs = true;
    } else if (a == "--shard") {
      if (std::sscanf(value().c_str(), "%d/%d", &g_opt.shard, &g_opt.shards) != 2 || g_opt.shards < 1 ||
          g_opt.shard < 0 || g_opt.shard >= g_opt.shards)
        return Usage();
    } else if (a == "--resume") {
      g_opt.resume = true;
    } else if (a == "--screen") {
      g_opt.only = 1;
    } else if (a == "--offscreen") {
      g_opt.only = 2;
    } else if (a == "--case-seconds") {
      g_opt.caseSeconds = std::max(1, std::atoi(value().c_str()));
    } else if (a == "--diff-dir") {
      diffDir = value();
    } else if (a.rfind("--", 0) == 0) {
      return Usage();
    } else {
      rest.push_back(a);
    }
  }
  if (mode == "list") {
    g_opt.filter = rest.empty() ? "" : rest[0];
    for (const Case& c : SelectedCases(g_opt)) std::printf("%s%s\n", c.id.c_str(), c.screen ? " (screen)" : "");
    return 0;
  }
  if (mode == "compare" || mode == "compare-pairs") {
    const size_t dirs = mode == "compare" ? 2 : 1;
    if (rest.size() < dirs || rest.size() > dirs + 1) return Usage();
    wxInitializer init;
    wxImage::AddHandler(new wxPNGHandler);
    const std::string filter = rest.size() > dirs ? rest[dirs] : "";
    return mode == "compare" ? Compare(rest[0], rest[1], filter, diffDir) : ComparePairs(rest[0], filter, diffDir);
  }
  if (rest.empty() || rest.size() > 2) return Usage();
  g_opt.out = rest[0];
  g_opt.filter = rest.size() > 1 ? rest[1] : "";
  std::thread(Watchdog).detach();
  int wxArgc = 1;
  char* wxArgv[] = {argv[0], nullptr};
  return wxEntry(wxArgc, wxArgv);
}
