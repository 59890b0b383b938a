#include "gridline.h"

#include <algorithm>

#include "gridutf8.h"

namespace {

// A character of up to four bytes that starts before the bound is told
// whole from this many bytes.
constexpr size_t kLookAhead = 3;

bool IsBreak(char c) { return c == '\r' || c == '\n'; }

// The first bytes of line that the bound can reach, its breaks left out.
std::string WithoutBreaks(std::string_view line) {
  std::string out;
  out.reserve(std::min(line.size(), kGridLineMostBytes + kLookAhead));
  for (size_t at = 0; at < line.size() && out.size() < kGridLineMostBytes + kLookAhead; ++at)
    if (!IsBreak(line[at])) out += line[at];
  return out;
}

// source as shown: a line and the same line with its replacement
// characters written in are shown alike.
std::string Shown(std::string_view source, size_t most = kGridLineMostBytes) {
  return GridWellFormedUtf8(source, std::min(most, kGridLineMostBytes));
}

}  // namespace

bool GridLineShownAsIs(std::string_view line) {
  return line.size() <= kGridLineMostBytes && GridIsWellFormedUtf8(line);
}

// Only as much of a long line is looked at as the bound can reach: a
// megabyte costs what its start costs.
std::string GridShownLine(std::string_view line, bool dropBreaks) {
  const bool breaks = dropBreaks && (line.size() > kGridLineMostBytes || line.find_first_of("\r\n") != std::string_view::npos);
  if (breaks) return Shown(WithoutBreaks(line));
  if (GridLineShownAsIs(line)) return std::string(line);
  return Shown(line.substr(0, kGridLineMostBytes + kLookAhead));
}

std::string GridShownLineWithin(std::string_view line, size_t most) {
  return Shown(line.substr(0, std::min(most, kGridLineMostBytes) + kLookAhead), most);
}

const std::string& GridShownText(const std::string& text, std::string* holder) {
  if (GridLineShownAsIs(text)) return text;
  holder->clear();
  const std::string_view all(text);
  for (size_t from = 0;;) {
    size_t end = all.find('\n', from);
    if (end == std::string_view::npos) end = all.size();
    holder->append(GridShownLine(all.substr(from, end - from)));
    if (end == all.size()) break;
    *holder += '\n';
    from = end + 1;
  }
  return *holder;
}
