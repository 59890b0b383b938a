#include "textlayout.h"

#include <algorithm>

namespace {

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

std::string WithoutLineBreaks(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text)
    if (c != '\r' && c != '\n') out += c;
  return out;
}

std::vector<std::string> SplitParagraphs(const std::string& text) {
  std::vector<std::string> out(1);
  for (char c : text) {
    if (c == '\r') continue;
    if (c == '\n')
      out.emplace_back();
    else
      out.back() += c;
  }
  return out;
}

// Word wrap one paragraph: breaks at blanks; a word wider than the width
// stays whole on its own line.
void WrapParagraph(IGridDC& dc, const std::string& para, int width, std::vector<std::string>& out) {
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
      line = candidate;
    } else {
      out.push_back(line);
      line = word;
    }
    i = end + 1;
  }
  out.push_back(line);
}

}  // namespace

std::vector<std::string> GridLayoutLines(IGridDC& dc, const std::string& text, int width, uint32_t format) {
  if (format & DT_SINGLELINE) return {WithoutLineBreaks(text)};
  std::vector<std::string> lines;
  for (const std::string& para : SplitParagraphs(text)) {
    if (format & DT_WORDBREAK)
      WrapParagraph(dc, para, width, lines);
    else
      lines.push_back(para);
  }
  return lines;
}

std::string GridEllipsize(IGridDC& dc, const std::string& text, int width) {
  static const std::string dots = "...";
  // Candidate cut points: the starts of UTF-8 characters.
  std::vector<size_t> cuts;
  for (size_t i = 0; i <= text.size(); ++i)
    if (i == text.size() || !IsContinuation(static_cast<unsigned char>(text[i]))) cuts.push_back(i);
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

int GridDrawText(IGridDC& dc, const std::string& text, GridRect& rect, uint32_t format) {
  // A cell lower or narrower than its margins has no room for text; a clip
  // to an inverted rectangle would not clip on every toolkit.
  if (!(format & DT_CALCRECT) && rect.IsEmpty()) return 0;
  const int width = rect.Width();
  const int lineHeight = dc.GetLineHeight();
  std::vector<std::string> lines = GridLayoutLines(dc, text, width, format);
  const int height = lineHeight * static_cast<int>(lines.size());

  if (format & DT_CALCRECT) {
    int widest = 0;
    for (const std::string& l : lines) widest = std::max(widest, dc.GetTextExtent(l).cx);
    rect.right = rect.left + widest;
    rect.bottom = rect.top + height;
    return height;
  }

  // Vertical placement applies to single lines only, as with the window
  // system's own text drawing.
  int y = rect.top;
  if (format & DT_SINGLELINE) {
    if (format & DT_VCENTER)
      y = rect.top + (rect.Height() - lineHeight) / 2;
    else if (format & DT_BOTTOM)
      y = rect.bottom - lineHeight;
  }
  const bool ellipsis = (format & (DT_END_ELLIPSIS | DT_PATH_ELLIPSIS | DT_WORD_ELLIPSIS)) != 0;
  const bool alignLeft = !(format & (DT_CENTER | DT_RIGHT));
  for (std::string& line : lines) {
    if (y >= rect.bottom && !(format & DT_NOCLIP)) break;
    bool fits = alignLeft && dc.TextFits(line, width);
    int lineWidth = 0;
    if (!fits) {
      lineWidth = dc.GetTextExtent(line).cx;
      fits = lineWidth <= width;
      if (!fits && ellipsis && !line.empty()) {
        line = GridEllipsize(dc, line, width);
        lineWidth = dc.GetTextExtent(line).cx;
        fits = lineWidth <= width;
      }
    }
    int x = rect.left;
    if (format & DT_RIGHT)
      x = rect.right - lineWidth;
    else if (format & DT_CENTER)
      x = rect.left + (width - lineWidth) / 2;
    const bool spills = !fits || y < rect.top || y + lineHeight > rect.bottom;
    const bool clip = spills && !(format & DT_NOCLIP);
    dc.DrawString(line, x, y, clip ? &rect : nullptr);
    y += lineHeight;
  }
  return height;
}
