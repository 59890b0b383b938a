#include "textlayout.h"

#include <algorithm>
#include <climits>

namespace {

constexpr uint32_t kEllipses = DT_END_ELLIPSIS | DT_PATH_ELLIPSIS | DT_WORD_ELLIPSIS;

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Bytes of the longest prefix of line that, followed by "...", fits in
// width. line is shown: its character starts are the bytes that are no
// continuation.
size_t EllipsisCut(IGridDC& dc, const std::string& line, int width) {
  static const std::string dots = "...";
  std::vector<size_t> cuts;
  for (size_t i = 0; i <= line.size(); ++i)
    if (i == line.size() || !IsContinuation(static_cast<unsigned char>(line[i]))) cuts.push_back(i);
  size_t lo = 0, hi = cuts.size();  // the answer is in [lo, hi)
  while (hi - lo > 1) {
    const size_t mid = (lo + hi) / 2;
    if (dc.GetTextExtent(line.substr(0, cuts[mid]) + dots).cx <= width)
      lo = mid;
    else
      hi = mid;
  }
  return cuts[lo];
}

// Word wrap one paragraph: breaks at blanks; a word wider than the width
// stays whole on its own line. Stops once out holds maxLines lines.
void WrapParagraph(IGridDC& dc, const std::string& para, int width, size_t maxLines, std::vector<std::string>& out) {
  if (para.empty() || dc.TextFits(para, width)) {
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
    if (line.empty() || dc.GetTextExtent(candidate).cx <= width) {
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

// DT_CALCRECT: the lines laid out in rect's width, as many as the largest
// measure can hold.
int BoundText(IGridDC& dc, const std::string& text, GridRect& rect, uint32_t format, int lineHeight) {
  const size_t most = lineHeight > 0 ? static_cast<size_t>(kGridTextExtentLimit / lineHeight) + 1 : SIZE_MAX;
  const std::vector<std::string> lines = GridLayoutLines(dc, text, rect.Width(), format, most);
  int widest = 0;
  for (const std::string& l : lines) widest = std::max(widest, dc.GetTextExtent(l).cx);
  const int height = static_cast<int>(
      std::min<int64_t>(int64_t{lineHeight} * static_cast<int64_t>(lines.size()), kGridTextExtentLimit));
  rect.right = rect.left + widest;
  rect.bottom = rect.top + height;
  return height;
}

}  // namespace

std::vector<std::string> GridLayoutLines(IGridDC& dc, const std::string& text, int width, uint32_t format,
                                         size_t maxLines) {
  std::vector<std::string> lines;
  if (maxLines == 0) return lines;
  if (format & DT_SINGLELINE) {
    lines.push_back(GridShownLine(text, true));
    return lines;
  }
  const std::string_view all(text);
  for (size_t from = 0; lines.size() < maxLines;) {
    size_t end = all.find('\n', from);
    if (end == std::string_view::npos) end = all.size();
    const std::string para = GridShownLine(all.substr(from, end - from), true);
    if (format & DT_WORDBREAK)
      WrapParagraph(dc, para, width, maxLines, lines);
    else
      lines.push_back(para);
    if (end == all.size()) break;
    from = end + 1;
  }
  return lines;
}

GridLineSpan GridPlaceLine(IGridDC& dc, const std::string& line, const GridRect& rect, uint32_t format) {
  const int width = rect.Width();
  GridLineSpan span;
  span.end = line.size();
  span.fits = !(format & (DT_CENTER | DT_RIGHT)) && dc.TextFits(line, width);
  int lineWidth = 0;
  if (!span.fits) {
    lineWidth = dc.GetTextExtent(line).cx;
    span.fits = lineWidth <= width;
    if (!span.fits && (format & kEllipses) && !line.empty()) {
      span.end = EllipsisCut(dc, line, width);
      span.ellipsis = true;
      lineWidth = dc.GetTextExtent(GridSpanText(line, span)).cx;
      span.fits = lineWidth <= width;
    }
  }
  span.x = rect.left;
  if (format & DT_RIGHT)
    span.x = rect.right - lineWidth;
  else if (format & DT_CENTER)
    span.x = rect.left + (width - lineWidth) / 2;
  return span;
}

std::string GridSpanText(const std::string& line, const GridLineSpan& span) {
  std::string text = line.substr(0, std::min(span.end, line.size()));
  if (span.ellipsis) text += "...";
  return text;
}

int GridFirstLineTop(const GridRect& rect, uint32_t format, int lineHeight) {
  if (!(format & DT_SINGLELINE)) return rect.top;
  if (format & DT_VCENTER) return rect.top + (rect.Height() - lineHeight) / 2;
  if (format & DT_BOTTOM) return rect.bottom - lineHeight;
  return rect.top;
}

GridSize GridTextExtent(IGridDC& dc, const std::string& text) {
  std::string holder;
  return dc.GetTextExtent(GridShownText(text, &holder));
}

bool GridTextFits(IGridDC& dc, const std::string& text, int width) {
  std::string holder;
  return dc.TextFits(GridShownText(text, &holder), width);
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
  const std::vector<std::string> lines =
      GridLayoutLines(dc, text, rect.Width(), format, VisibleLines(dc, rect, format, lineHeight));
  for (const std::string& line : lines) {
    if (y >= rect.bottom && !(format & DT_NOCLIP)) break;
    const GridLineSpan span = GridPlaceLine(dc, line, rect, format);
    const bool spills = !span.fits || y < rect.top || y + lineHeight > rect.bottom;
    const bool clip = spills && !(format & DT_NOCLIP);
    dc.DrawString(GridSpanText(line, span), span.x, y, clip ? &rect : nullptr);
    y += lineHeight;
  }
  return lineHeight * static_cast<int>(lines.size());
}
