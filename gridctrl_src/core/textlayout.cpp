#include "textlayout.h"

#include <algorithm>
#include <climits>
#include <deque>
#include <memory>
#include <mutex>
#include <string_view>

namespace {

constexpr uint32_t kEllipses = DT_END_ELLIPSIS | DT_PATH_ELLIPSIS | DT_WORD_ELLIPSIS;

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The start of the character that holds byte i (the end stays the end).
size_t CharStart(std::string_view s, size_t i) {
  while (i > 0 && i < s.size() && IsContinuation(static_cast<unsigned char>(s[i]))) --i;
  return i;
}

GridSize Extent(IGridDC& dc, std::string_view text) { return dc.GetTextExtent(std::string(text)); }

// The bytes a first measure takes for room pixels: half a byte a pixel
// is more than any but the narrowest characters need. Characters of no
// width (combining marks, joiners) only mean measuring again, further.
size_t FirstReach(int room) { return static_cast<size_t>(std::max(room, 0)) / 2 + 16; }

// Where a line too long for its room is held: the part that can be seen
// lies at its start or its end (a centred line is placed by its whole
// width).
enum class Anchor { kStart, kEnd };

// An end ellipsis keeps the start; else the alignment decides.
Anchor AnchorOf(uint32_t format) {
  if (format & kEllipses) return Anchor::kStart;
  if (format & DT_RIGHT) return Anchor::kEnd;
  return Anchor::kStart;
}

// Bytes [begin, end) of a line and their extent.
struct LinePart {
  size_t begin = 0, end = 0;
  GridSize extent;
};

// About reach bytes of line at its anchor, cut at character starts.
LinePart PartAt(std::string_view line, Anchor anchor, size_t reach) {
  const size_t n = line.size();
  if (reach >= n) return {0, n, {}};
  if (anchor == Anchor::kStart) return {0, CharStart(line, reach), {}};
  return {CharStart(line, n - reach), n, {}};
}

// The part of line at its anchor that is wider than room, grown from a
// first reach by doubling; the whole line, measured, when no part is.
template <class Measure>
LinePart GrowPart(std::string_view line, Anchor anchor, int room, const Measure& measure) {
  for (size_t reach = FirstReach(room);; reach *= 2) {
    LinePart part = PartAt(line, anchor, reach);
    part.extent = measure(line.substr(part.begin, part.end - part.begin));
    if ((part.begin == 0 && part.end == line.size()) || part.extent.cx > room) return part;
  }
}

LinePart WiderPart(IGridDC& dc, std::string_view line, Anchor anchor, int room) {
  return GrowPart(line, anchor, room, [&](std::string_view part) { return Extent(dc, part); });
}

bool HasLineBreaks(const std::string& text) {
  return text.find('\n') != std::string::npos || text.find('\r') != std::string::npos;
}

std::string WithoutLineBreaks(const std::string& text) {
  if (!HasLineBreaks(text)) return text;
  std::string out;
  out.reserve(text.size());
  for (char c : text)
    if (c != '\r' && c != '\n') out += c;
  return out;
}

// Bytes of the longest prefix of text[0, size) that, followed by "...",
// fits in width.
size_t EllipsisCut(IGridDC& dc, std::string_view text, int width) {
  static const std::string dots = "...";
  // No cut past a prefix wider than the width can fit.
  size_t size = text.size();
  if (size > FirstReach(width)) size = WiderPart(dc, text, Anchor::kStart, width).end;
  // Candidate cut points: the starts of UTF-8 characters.
  std::vector<size_t> cuts;
  for (size_t i = 0; i <= size; ++i)
    if (i == size || !IsContinuation(static_cast<unsigned char>(text[i]))) cuts.push_back(i);
  size_t lo = 0, hi = cuts.size();  // the answer is in [lo, hi)
  while (hi - lo > 1) {
    size_t mid = (lo + hi) / 2;
    if (dc.GetTextExtent(std::string(text.substr(0, cuts[mid])) + dots).cx <= width)
      lo = mid;
    else
      hi = mid;
  }
  return cuts[lo];
}

// ---- Characters ------------------------------------------------------------

// The code point at byte i and the start of the next character; a byte
// that starts no whole sequence stands for itself.
uint32_t DecodeAt(std::string_view s, size_t i, size_t* next) {
  const unsigned char lead = static_cast<unsigned char>(s[i]);
  const int extra = lead < 0xC0 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : lead < 0xF8 ? 3 : 0;
  uint32_t cp = extra ? lead & (0x3Fu >> extra) : lead;
  size_t j = i + 1;
  for (int k = 0; k < extra; ++k, ++j) {
    if (j >= s.size() || !IsContinuation(static_cast<unsigned char>(s[j]))) {
      *next = i + 1;
      return lead;
    }
    cp = (cp << 6) | (static_cast<unsigned char>(s[j]) & 0x3Fu);
  }
  *next = j;
  return cp;
}

bool In(uint32_t c, uint32_t first, uint32_t last) { return c >= first && c <= last; }

bool IsIdeograph(uint32_t c) {
  return In(c, 0x3041, 0x3096) || In(c, 0x30A1, 0x30FA) || In(c, 0x3400, 0x4DBF) || In(c, 0x4E00, 0x9FFF) ||
         In(c, 0xAC00, 0xD7A3) || In(c, 0xF900, 0xFAFF);
}

// A letter of a left-to-right script that starts a run of its own: no
// mark, no joiner, no digit or sign that takes the script (and so the
// font) of the text before it.
bool IsWordStart(uint32_t c) {
  return In(c, 'A', 'Z') || In(c, 'a', 'z') || (In(c, 0xC0, 0x24F) && c != 0xD7 && c != 0xF7) ||
         In(c, 0x388, 0x3FF) || In(c, 0x400, 0x481) || In(c, 0x48A, 0x52F) || IsIdeograph(c);
}

bool IsRightToLeft(uint32_t c) {
  return In(c, 0x590, 0x8FF) || In(c, 0xFB1D, 0xFDFF) || In(c, 0xFE70, 0xFEFF) || In(c, 0x10800, 0x10FFF) ||
         In(c, 0x1E800, 0x1EFFF) || c == 0x61C || c == 0x200F || c == 0x202B || c == 0x202E || c == 0x2067;
}

// Only the lead bytes of the blocks of right-to-left scripts and of the
// marks that turn the direction are decoded: a line of other scripts is
// looked through at the speed of a byte loop.
bool HasRightToLeft(std::string_view s) {
  for (size_t i = 0; i < s.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0xD6 || (c > 0xE0 && c != 0xE2 && c != 0xEF && c != 0xF0)) continue;
    size_t next = 0;
    if (IsRightToLeft(DecodeAt(s, i, &next))) return true;
  }
  return false;
}

// Whether the part [begin, end) of a line is drawn in the order of its
// bytes, as the start of the line, or its end, stands where the whole
// line would put it: none of it is of a right-to-left script, and the
// line's first letter, which sets the direction of the whole, is not.
bool InByteOrder(std::string_view line, size_t begin, size_t end) {
  if (HasRightToLeft(line.substr(begin, end - begin))) return false;
  for (size_t i = 0, next = 0; i < line.size(); i = next) {
    const unsigned char c = static_cast<unsigned char>(line[i]);
    if (c < 0x80 && !In(c, 'A', 'Z') && !In(c, 'a', 'z')) {
      next = i + 1;
      continue;
    }
    const uint32_t cp = DecodeAt(line, i, &next);
    if (IsRightToLeft(cp)) return false;
    if (IsWordStart(cp)) return true;
  }
  return true;
}

// ---- Pieces of a long line ---------------------------------------------------

// A piece is measured in one call: big enough that a megabyte takes a few
// thousand calls, small enough that drawing the pieces a cell shows lays
// out little more than the cell.
constexpr size_t kPieceLeast = 256;
constexpr size_t kPieceMost = 2048;

// Where the piece of line that starts at from ends. A piece ends before a
// letter that follows a blank: shaping reaches no further than a word, a
// blank takes the font of the character before it, and the letter starts
// a run of its script, so each piece is as wide alone as in the line. A
// blank is no cut before a tab further on (a tab reaches to the next stop
// from where it stands); after a tab the next piece starts on a stop, as
// the tabs it holds are placed in the line. A stretch without such a cut
// is cut between ideographs, or else before any letter: kerning across
// that cut is lost.
size_t PieceEnd(std::string_view line, size_t from, size_t lastTab) {
  if (line.size() - from <= kPieceMost) return line.size();
  const size_t limit = from + kPieceMost;
  size_t word = 0, ideograph = from, letter = from;
  uint32_t prev = 0;
  for (size_t i = from, next = 0; i < limit; i = next) {
    const uint32_t c = DecodeAt(line, i, &next);
    if (i > from && IsWordStart(c)) {
      const bool far = i - from >= kPieceLeast;
      const char before = line[i - 1];
      if (before == '\t' || (before == ' ' && (lastTab == std::string_view::npos || lastTab < i))) {
        if (far) return i;
        word = i;
      } else if (IsIdeograph(prev) && IsIdeograph(c)) {
        if (ideograph - from < kPieceLeast) ideograph = i;  // the first far enough, or the last
      } else if (prev != 0x200D && letter - from < kPieceLeast) {
        letter = i;
      }
    }
    prev = c;
  }
  if (word) return word;
  if (ideograph > from) return ideograph;
  if (letter > from) return letter;
  return CharStart(line, limit);
}

// A long line measured piece by piece: where each piece ends, and the
// width of the line up to there.
struct PieceWidths {
  std::string device;  // what measured them (DeviceKey)
  std::string text;
  std::vector<size_t> ends;
  std::vector<int64_t> rights;
  bool rightToLeft = false;
  int64_t Width() const { return rights.empty() ? 0 : rights.back(); }
};

// Contexts that measure alike (a paint's and a hit test's): printing or
// not, with the same font, line height and width for a probe of a few
// scripts.
std::string DeviceKey(IGridDC& dc) {
  std::string key(1, dc.IsPrinting() ? 'p' : 's');
  const int numbers[2] = {dc.GetLineHeight(), dc.GetTextExtent("Wil 0.\xE9\x95\xB7\xC3\xA9").cx};
  key.append(reinterpret_cast<const char*>(numbers), sizeof numbers);
  if (const LOGFONT* font = dc.GetFont()) key.append(reinterpret_cast<const char*>(font), sizeof *font);
  return key;
}

PieceWidths MeasurePieces(IGridDC& dc, const std::string& line, std::string device) {
  PieceWidths out;
  out.device = std::move(device);
  out.text = line;
  out.rightToLeft = HasRightToLeft(line);
  const size_t lastTab = line.rfind('\t');
  int64_t right = 0;
  for (size_t from = 0; from < line.size();) {
    const size_t end = PieceEnd(line, from, lastTab);
    right += std::max(0, Extent(dc, std::string_view(line).substr(from, end - from)).cx);
    out.ends.push_back(end);
    out.rights.push_back(right);
    from = end;
  }
  return out;
}

// The widths of the last few long lines measured: a repaint finds its
// line here and measures no piece again.
class PieceWidthCache {
 public:
  std::shared_ptr<const PieceWidths> Get(IGridDC& dc, const std::string& line) {
    std::string device = DeviceKey(dc);
    {
      std::lock_guard<std::mutex> lock(m_lock);
      for (auto it = m_kept.begin(); it != m_kept.end(); ++it) {
        if ((*it)->device != device || (*it)->text != line) continue;
        std::shared_ptr<const PieceWidths> found = *it;
        m_kept.erase(it);
        m_kept.push_front(found);
        return found;
      }
    }
    auto measured = std::make_shared<const PieceWidths>(MeasurePieces(dc, line, std::move(device)));
    std::lock_guard<std::mutex> lock(m_lock);
    m_kept.push_front(measured);
    if (m_kept.size() > kKept) m_kept.pop_back();
    return measured;
  }

 private:
  static constexpr size_t kKept = 4;
  std::mutex m_lock;
  std::deque<std::shared_ptr<const PieceWidths>> m_kept;
};

PieceWidthCache& PieceWidthsKept() {
  static PieceWidthCache cache;
  return cache;
}

// ---- Placing lines -------------------------------------------------------------

// Word wrap one paragraph: breaks at blanks; a word wider than the width
// stays whole on its own line. Stops once out holds maxLines lines.
void WrapParagraph(IGridDC& dc, const std::string& para, int width, size_t maxLines, std::vector<std::string>& out) {
  if (para.empty() || GridLineFits(dc, para, width)) {
    out.push_back(para);
    return;
  }
  std::string line;
  size_t i = 0;
  while (i < para.size()) {
    size_t end = para.find(' ', i);
    if (end == std::string::npos) end = para.size();
    std::string word = para.substr(i, end - i);
    std::string candidate = line.empty() ? word : line + " " + word;
    if (line.empty() || GridLineFits(dc, candidate, width)) {
      line = std::move(candidate);
    } else {
      out.push_back(std::move(line));
      if (out.size() >= maxLines) return;
      line = std::move(word);
    }
    i = end + 1;
  }
  out.push_back(std::move(line));
}

// How far from its anchor a line can be seen: the width of its rectangle,
// or, unclipped, as far as the clip box reaches; and a margin of two line
// heights past that, so that where a part of a long line is cut off (a
// character losing its marks, a ligature its end) lies out of sight.
int LineRoom(IGridDC& dc, const GridRect& rect, uint32_t format, int lineHeight) {
  int64_t room = rect.Width();
  GridRect clip;
  if (format & DT_NOCLIP) {
    if (!dc.GetClipBox(&clip)) return INT_MAX;
    const int64_t centre = (int64_t{rect.left} + rect.right) / 2;
    if (format & kEllipses)
      room = std::max<int64_t>(room, int64_t{clip.right} - rect.left);
    else if (format & DT_RIGHT)
      room = std::max<int64_t>(room, int64_t{rect.right} - clip.left);
    else if (format & DT_CENTER)
      room = std::max(room, 2 * std::max(centre - clip.left, clip.right - centre));
    else
      room = std::max<int64_t>(room, int64_t{clip.right} - rect.left);
  }
  return static_cast<int>(std::min<int64_t>(room + 2 * int64_t{std::max(lineHeight, 0)}, INT_MAX));
}

// What can be seen of a line across: its rectangle, or, unclipped, the
// clip box too; with the same margin.
struct SeenAcross {
  int64_t left, right;
};

SeenAcross SeenOf(IGridDC& dc, const GridRect& rect, uint32_t format, int lineHeight) {
  SeenAcross seen{rect.left, rect.right};
  GridRect clip;
  if ((format & DT_NOCLIP) && dc.GetClipBox(&clip)) {
    seen.left = std::min<int64_t>(seen.left, clip.left);
    seen.right = std::max<int64_t>(seen.right, clip.right);
  }
  const int64_t margin = 2 * int64_t{std::max(lineHeight, 0)};
  return {seen.left - margin, seen.right + margin};
}

// Where a line is seen from: the room its anchor gives it, and what can
// be seen across.
struct Sight {
  int room;
  SeenAcross across;
};

Sight SightOf(IGridDC& dc, const GridRect& rect, uint32_t format, int lineHeight) {
  return {LineRoom(dc, rect, format, lineHeight), SeenOf(dc, rect, format, lineHeight)};
}

// Lines whose top lies above the bottom of what can be seen: the
// rectangle's, or, unclipped, the clip box's.
size_t VisibleLines(IGridDC& dc, const GridRect& rect, uint32_t format, int lineHeight) {
  int bottom = rect.bottom;
  GridRect clip;
  if (format & DT_NOCLIP) {
    if (!dc.GetClipBox(&clip)) return SIZE_MAX;
    bottom = std::max(bottom, clip.bottom);
  }
  if (lineHeight <= 0) return SIZE_MAX;
  const int64_t span = std::max<int64_t>(0, int64_t{bottom} - rect.top);
  return static_cast<size_t>((span + lineHeight - 1) / lineHeight);
}

// Lines this wide are drawn whole, as any short one is. The toolkit's
// coordinates end a little further out (2,097,151 pixels); a line of
// right-to-left script, whose words do not stand in the order of its
// bytes, is measured and drawn whole up to there, as any line once was.
constexpr int64_t kDrawnWhole = kGridTextExtentLimit;
constexpr int64_t kToolkitReach = 2000000;

int ClampToInt(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT_MIN, INT_MAX)); }

// The width of a whole line: measured in one call when short, else the
// sum of its pieces, kept for the next paint.
int64_t WholeWidth(IGridDC& dc, const std::string& line, std::shared_ptr<const PieceWidths>* pieces) {
  if (line.size() <= kPieceMost) return dc.GetTextExtent(line).cx;
  *pieces = PieceWidthsKept().Get(dc, line);
  return (*pieces)->Width();
}

// A line whose drawn bytes are span's and lineWidth wide: ended with an
// ellipsis when its format asks and it does not fit, and placed by its
// alignment.
GridLineSpan Finish(IGridDC& dc, const std::string& line, const GridRect& rect, uint32_t format, GridLineSpan span,
                    int64_t lineWidth) {
  const int width = rect.Width();
  span.fits = lineWidth <= width;
  // An ellipsis keeps the start: begin is 0 here.
  if (!span.fits && (format & kEllipses) && span.end > span.begin) {
    span.end = EllipsisCut(dc, std::string_view(line).substr(0, span.end), width);
    span.ellipsis = true;
    lineWidth = dc.GetTextExtent(GridSpanText(line, span)).cx;
    span.fits = lineWidth <= width;
  }
  if (format & DT_RIGHT)
    span.x = ClampToInt(rect.right - lineWidth);
  else if (format & DT_CENTER)
    span.x = ClampToInt(rect.left + (width - lineWidth) / 2);
  else
    span.x = rect.left;
  return span;
}

// A centred line is placed by its whole width, as a line drawn whole is:
// its middle pixel at the rectangle's. A line too wide to draw whole (a
// megabyte would be laid out on every paint, past the toolkit's reach)
// draws only the pieces that can be seen, each where the whole line puts
// it.
GridLineSpan PlaceCentred(IGridDC& dc, const std::string& line, const GridRect& rect, uint32_t format,
                          const SeenAcross& seen) {
  std::shared_ptr<const PieceWidths> pieces;
  const int64_t whole = WholeWidth(dc, line, &pieces);
  GridLineSpan span;
  span.end = line.size();
  if (!pieces || whole <= kDrawnWhole || (pieces->rightToLeft && whole < kToolkitReach))
    return Finish(dc, line, rect, format, span, whole);
  const int64_t x = rect.left + (int64_t{rect.Width()} - whole) / 2;
  span.fits = false;
  span.end = 0;
  span.x = rect.left;
  const std::vector<int64_t>& rights = pieces->rights;
  const size_t first = std::upper_bound(rights.begin(), rights.end(), seen.left - x) - rights.begin();
  const int64_t firstLeft = first ? rights[first - 1] : 0;
  if (first == rights.size() || x + firstLeft >= seen.right) return span;  // nothing can be seen
  size_t last = first;
  while (last + 1 < rights.size() && x + rights[last] < seen.right) ++last;
  span.begin = first ? pieces->ends[first - 1] : 0;
  span.end = pieces->ends[last];
  span.x = ClampToInt(x + firstLeft);
  return span;
}

GridLineSpan PlaceLine(IGridDC& dc, const std::string& line, const GridRect& rect, uint32_t format,
                       const Sight& sight) {
  GridLineSpan span;
  span.end = line.size();
  span.x = rect.left;
  if (line.size() <= FirstReach(sight.room)) {
    // A short line that surely fits left-aligned is not measured.
    if (!(format & (DT_CENTER | DT_RIGHT)) && dc.TextFits(line, rect.Width())) return span;
    return Finish(dc, line, rect, format, span, dc.GetTextExtent(line).cx);
  }
  const bool centred = (format & DT_CENTER) && !(format & DT_RIGHT);
  if (centred && !(format & kEllipses)) return PlaceCentred(dc, line, rect, format, sight.across);
  const LinePart part = WiderPart(dc, line, AnchorOf(format), sight.room);
  if (!InByteOrder(line, part.begin, part.end)) {
    std::shared_ptr<const PieceWidths> pieces;
    const int64_t whole = WholeWidth(dc, line, &pieces);
    if (whole < kToolkitReach) return Finish(dc, line, rect, format, span, whole);
  }
  span.begin = part.begin;
  span.end = part.end;
  return Finish(dc, line, rect, format, span, part.extent.cx);
}

// DT_CALCRECT: the lines laid out in rect's width, as many as the largest
// measure can hold.
int BoundText(IGridDC& dc, const std::string& text, GridRect& rect, uint32_t format, int lineHeight) {
  const size_t most = lineHeight > 0 ? static_cast<size_t>(kGridTextExtentLimit / lineHeight) + 1 : SIZE_MAX;
  const std::vector<std::string> lines = GridLayoutLines(dc, text, rect.Width(), format, most);
  int widest = 0;
  for (const std::string& l : lines) widest = std::max(widest, GridLineExtent(dc, l).cx);
  const int height =
      static_cast<int>(std::min<int64_t>(int64_t{lineHeight} * static_cast<int64_t>(lines.size()), kGridTextExtentLimit));
  rect.right = rect.left + widest;
  rect.bottom = rect.top + height;
  return height;
}

// ---- Texts of several lines ------------------------------------------------------

bool HasLineLongerThan(const std::string& text, size_t reach) {
  for (size_t from = 0;;) {
    size_t end = text.find('\n', from);
    if (end == std::string::npos) end = text.size();
    if (end - from > reach) return true;
    if (end == text.size()) return false;
    from = end + 1;
  }
}

// Calls fn(part, long) for the parts of text, split at line feeds, that are
// measured alone: each line longer than reach bytes, and each run of
// lines between them (as one text, one line under another).
template <class Fn>
void ForEachMeasuredPart(std::string_view text, size_t reach, Fn fn) {
  size_t run = 0;
  for (size_t from = 0;;) {
    size_t end = text.find('\n', from);
    if (end == std::string_view::npos) end = text.size();
    if (end - from > reach) {
      if (from > run) fn(text.substr(run, from - 1 - run), false);
      fn(text.substr(from, end - from), true);
      run = end + 1;
    }
    if (end == text.size()) break;
    from = end + 1;
  }
  if (run <= text.size()) fn(text.substr(run), false);
}

}  // namespace

std::vector<std::string> GridLayoutLines(IGridDC& dc, const std::string& text, int width, uint32_t format,
                                         size_t maxLines) {
  std::vector<std::string> lines;
  if (format & DT_SINGLELINE) {
    lines.push_back(WithoutLineBreaks(text));
    return lines;
  }
  for (size_t from = 0; lines.size() < maxLines;) {
    size_t end = text.find('\n', from);
    if (end == std::string::npos) end = text.size();
    std::string para = WithoutLineBreaks(text.substr(from, end - from));
    if (format & DT_WORDBREAK)
      WrapParagraph(dc, para, width, maxLines, lines);
    else
      lines.push_back(std::move(para));
    if (end == text.size()) break;
    from = end + 1;
  }
  return lines;
}

std::string GridEllipsize(IGridDC& dc, const std::string& text, int width) {
  return text.substr(0, EllipsisCut(dc, text, width)) + "...";
}

GridSize GridLineExtent(IGridDC& dc, const std::string& text, int limit) {
  const size_t reach = FirstReach(limit);
  if (text.size() <= reach || !HasLineLongerThan(text, reach)) {
    GridSize size = dc.GetTextExtent(text);
    size.cx = std::min(size.cx, limit);
    return size;
  }
  int width = 0;
  int64_t height = 0;
  ForEachMeasuredPart(text, reach, [&](std::string_view part, bool longLine) {
    GridSize size;
    if (longLine)
      size = WiderPart(dc, part, Anchor::kStart, limit).extent;
    else
      size = part.empty() ? GridSize{0, dc.GetLineHeight()} : Extent(dc, part);
    width = std::max(width, size.cx);
    height += size.cy;
  });
  return GridSize{std::min(width, limit), static_cast<int>(std::min<int64_t>(height, INT_MAX))};
}

bool GridLineFits(IGridDC& dc, const std::string& text, int width) {
  const size_t reach = FirstReach(width);
  if (text.size() <= reach || !HasLineLongerThan(text, reach)) return dc.TextFits(text, width);
  bool fits = true;
  ForEachMeasuredPart(text, reach, [&](std::string_view part, bool longLine) {
    if (!fits) return;
    if (longLine)
      fits = WiderPart(dc, part, Anchor::kStart, width).extent.cx <= width;
    else
      fits = dc.TextFits(std::string(part), width);
  });
  return fits;
}

GridLinePrefix GridPrefixWiderThan(std::string_view line, int room,
                                   const std::function<GridSize(std::string_view)>& measure) {
  const LinePart part = GrowPart(line, Anchor::kStart, room, measure);
  return {part.end, part.extent};
}

GridLineSpan GridPlaceLine(IGridDC& dc, const std::string& line, const GridRect& rect, uint32_t format) {
  return PlaceLine(dc, line, rect, format, SightOf(dc, rect, format, dc.GetLineHeight()));
}

std::string GridSpanText(const std::string& line, const GridLineSpan& span) {
  const size_t end = std::min(span.end, line.size());
  std::string text = line.substr(std::min(span.begin, end), end - std::min(span.begin, end));
  if (span.ellipsis) text += "...";
  return text;
}

int GridFirstLineTop(const GridRect& rect, uint32_t format, int lineHeight) {
  if (!(format & DT_SINGLELINE)) return rect.top;
  if (format & DT_VCENTER) return rect.top + (rect.Height() - lineHeight) / 2;
  if (format & DT_BOTTOM) return rect.bottom - lineHeight;
  return rect.top;
}

int GridDrawText(IGridDC& dc, const std::string& text, GridRect& rect, uint32_t format) {
  // A cell lower or narrower than its margins has no room for text; a clip
  // to an inverted rectangle would not clip on every toolkit.
  if (!(format & DT_CALCRECT) && rect.IsEmpty()) return 0;
  const int lineHeight = dc.GetLineHeight();
  if (format & DT_CALCRECT) return BoundText(dc, text, rect, format, lineHeight);

  // Vertical placement applies to single lines only, as with the window
  // system's own text drawing.
  int y = GridFirstLineTop(rect, format, lineHeight);
  const Sight sight = SightOf(dc, rect, format, lineHeight);
  auto draw = [&](const std::string& laid) {
    const GridLineSpan span = PlaceLine(dc, laid, rect, format, sight);
    const bool spills = !span.fits || y < rect.top || y + lineHeight > rect.bottom;
    const bool clip = spills && !(format & DT_NOCLIP);
    dc.DrawString(GridSpanText(laid, span), span.x, y, clip ? &rect : nullptr);
    y += lineHeight;
  };
  // A single line is drawn from the text itself: a long one is not copied.
  if ((format & DT_SINGLELINE) && !HasLineBreaks(text)) {
    draw(text);
    return lineHeight;
  }
  const std::vector<std::string> lines =
      GridLayoutLines(dc, text, rect.Width(), format, VisibleLines(dc, rect, format, lineHeight));
  for (const std::string& laid : lines) {
    if (y >= rect.bottom && !(format & DT_NOCLIP)) break;
    draw(laid);
  }
  return lineHeight * static_cast<int>(lines.size());
}
