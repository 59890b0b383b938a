#include "textlayout.h"

#include <algorithm>
#include <climits>

namespace {

constexpr uint32_t kEllipses = DT_END_ELLIPSIS | DT_PATH_ELLIPSIS | DT_WORD_ELLIPSIS;

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The start of the character that holds byte i (the end stays the end).
size_t CharStart(const std::string& s, size_t i) {
  while (i > 0 && i < s.size() && IsContinuation(static_cast<unsigned char>(s[i]))) --i;
  return i;
}

// The bytes a first measure takes for room pixels: half a byte a pixel
// is more than any but the narrowest characters need. Characters of no
// width (combining marks, joiners) only mean measuring again, further.
size_t FirstReach(int room) { return static_cast<size_t>(std::max(room, 0)) / 2 + 16; }

// Where a line too long for its room is held: the part that can be seen
// lies at its start, its end or its middle.
enum class Anchor { kStart, kEnd, kMiddle };

// An end ellipsis keeps the start; else the alignment decides.
Anchor AnchorOf(uint32_t format) {
  if (format & kEllipses) return Anchor::kStart;
  if (format & DT_RIGHT) return Anchor::kEnd;
  if (format & DT_CENTER) return Anchor::kMiddle;
  return Anchor::kStart;
}

// Bytes [begin, end) of a line and their extent.
struct LinePart {
  size_t begin = 0, end = 0;
  GridSize extent;
};

// About reach bytes of line at its anchor, cut at character starts.
LinePart PartAt(const std::string& line, Anchor anchor, size_t reach) {
  const size_t n = line.size();
  if (reach >= n) return {0, n, {}};
  if (anchor == Anchor::kStart) return {0, CharStart(line, reach), {}};
  if (anchor == Anchor::kEnd) return {CharStart(line, n - reach), n, {}};
  const size_t mid = n / 2;
  return {CharStart(line, mid - reach / 2), CharStart(line, mid + (reach + 1) / 2), {}};
}

// The part of line at its anchor that is wider than room, grown from a
// first reach by doubling; the whole line, measured, when no part is.
LinePart WiderPart(IGridDC& dc, const std::string& line, Anchor anchor, int room) {
  for (size_t reach = FirstReach(room);; reach *= 2) {
    LinePart part = PartAt(line, anchor, reach);
    part.extent = dc.GetTextExtent(line.substr(part.begin, part.end - part.begin));
    if ((part.begin == 0 && part.end == line.size()) || part.extent.cx > room) return part;
  }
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
    switch (AnchorOf(format)) {
      case Anchor::kStart: room = std::max<int64_t>(room, int64_t{clip.right} - rect.left); break;
      case Anchor::kEnd: room = std::max<int64_t>(room, int64_t{rect.right} - clip.left); break;
      case Anchor::kMiddle: room = std::max(room, 2 * std::max(centre - clip.left, clip.right - centre)); break;
    }
  }
  return static_cast<int>(std::min<int64_t>(room + 2 * int64_t{std::max(lineHeight, 0)}, INT_MAX));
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

// One line as it is drawn: its text (a long line cut to the part its room
// shows, or ended with an ellipsis), where it starts, and whether it fits.
struct PlacedLine {
  std::string text;
  int x;
  bool fits;
};

PlacedLine PlaceLine(IGridDC& dc, const std::string& line, const GridRect& rect, uint32_t format, int room) {
  const int width = rect.Width();
  PlacedLine out{std::string(), rect.left, false};
  int lineWidth = 0;
  if (line.size() > FirstReach(room)) {
    const LinePart part = WiderPart(dc, line, AnchorOf(format), room);
    out.text = line.substr(part.begin, part.end - part.begin);
    lineWidth = part.extent.cx;
    out.fits = lineWidth <= width;
  } else {
    out.text = line;
    out.fits = !(format & (DT_CENTER | DT_RIGHT)) && dc.TextFits(line, width);
    if (!out.fits) {
      lineWidth = dc.GetTextExtent(line).cx;
      out.fits = lineWidth <= width;
    }
  }
  if (!out.fits && (format & kEllipses) && !out.text.empty()) {
    out.text = GridEllipsize(dc, out.text, width);
    lineWidth = dc.GetTextExtent(out.text).cx;
    out.fits = lineWidth <= width;
  }
  if (format & DT_RIGHT)
    out.x = rect.right - lineWidth;
  else if (format & DT_CENTER)
    out.x = rect.left + (width - lineWidth) / 2;
  return out;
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
    if (dc.GetTextExtent(text.substr(0, cuts[mid]) + dots).cx <= width)
      lo = mid;
    else
      hi = mid;
  }
  return text.substr(0, cuts[lo]) + dots;
}

GridSize GridLineExtent(IGridDC& dc, const std::string& line, int limit) {
  GridSize size =
      line.size() > FirstReach(limit) ? WiderPart(dc, line, Anchor::kStart, limit).extent : dc.GetTextExtent(line);
  size.cx = std::min(size.cx, limit);
  return size;
}

bool GridLineFits(IGridDC& dc, const std::string& line, int width) {
  if (line.size() <= FirstReach(width)) return dc.TextFits(line, width);
  return WiderPart(dc, line, Anchor::kStart, width).extent.cx <= width;
}

int GridDrawText(IGridDC& dc, const std::string& text, GridRect& rect, uint32_t format) {
  // A cell lower or narrower than its margins has no room for text; a clip
  // to an inverted rectangle would not clip on every toolkit.
  if (!(format & DT_CALCRECT) && rect.IsEmpty()) return 0;
  const int lineHeight = dc.GetLineHeight();
  if (format & DT_CALCRECT) return BoundText(dc, text, rect, format, lineHeight);

  // Vertical placement applies to single lines only, as with the window
  // system's own text drawing.
  int y = rect.top;
  if (format & DT_SINGLELINE) {
    if (format & DT_VCENTER)
      y = rect.top + (rect.Height() - lineHeight) / 2;
    else if (format & DT_BOTTOM)
      y = rect.bottom - lineHeight;
  }
  const int room = LineRoom(dc, rect, format, lineHeight);
  auto draw = [&](const std::string& laid) {
    const PlacedLine line = PlaceLine(dc, laid, rect, format, room);
    const bool spills = !line.fits || y < rect.top || y + lineHeight > rect.bottom;
    const bool clip = spills && !(format & DT_NOCLIP);
    dc.DrawString(line.text, line.x, y, clip ? &rect : nullptr);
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
