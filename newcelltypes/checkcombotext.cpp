/*
 * Keeps one process-wide separator behind a mutex. Two inverse conversions are built on it:
 * JoinChecked writes the ticked options, and TicksFromText splits a text at the trimmed separator
 * and ticks every option a piece names.
 */
#include "checkcombotext.h"

#include <mutex>

namespace {

std::mutex& SeparatorLock() {
  static std::mutex m;
  return m;
}
// A function-local static is built on first use, so it does not depend on the order of static
// initialisation.
std::string& Separator() {
  static std::string s = ",";
  return s;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::string TrimEnd(std::string s) {
  while (!s.empty() && IsBlank(s.back())) s.pop_back();
  return s;
}

std::string Trim(const std::string& s) {
  size_t from = 0, to = s.size();
  while (from < to && IsBlank(s[from])) ++from;
  while (to > from && IsBlank(s[to - 1])) --to;
  return s.substr(from, to - from);
}

// The separator proper: empty gives ";"; trailing blanks go (a separator
// of blanks alone leaves nothing, and options are then parted by blanks).
std::string BareSeparator() {
  const std::string s = GetListSeparator();
  // For example "; " gives ";", while "   " gives an empty separator.
  return s.empty() ? ";" : TrimEnd(s);
}

}  // namespace

void SetListSeparator(const std::string& separator) {
  std::lock_guard<std::mutex> lock(SeparatorLock());
  Separator() = separator;
}

std::string GetListSeparator() {
  std::lock_guard<std::mutex> lock(SeparatorLock());
  return Separator();
}

std::string JoinSeparator() { return BareSeparator() + " "; }

std::string JoinChecked(const std::vector<std::string>& options, const std::vector<bool>& ticks) {
  const std::string separator = JoinSeparator();
  std::string out;
  for (size_t i = 0; i < options.size() && i < ticks.size(); ++i) {
    if (!ticks[i]) continue;
    // Separator only between options, so one ticked option "a" gives "a".
    if (!out.empty()) out += separator;
    out += options[i];
  }
  return out;
}

std::vector<bool> TicksFromText(const std::vector<std::string>& options, const std::string& text) {
  std::vector<bool> ticks(options.size(), false);
  const std::string separator = BareSeparator();
  auto take = [&](const std::string& piece) {
    // Blank pieces tick nothing, and every option equal to the piece is ticked.
    if (piece.empty()) return;
    for (size_t i = 0; i < options.size(); ++i)
      if (options[i] == piece) ticks[i] = true;
  };
  size_t at = 0;
  while (at <= text.size()) {
    // With "," and text "a, b": the split is found at 1, giving piece "a"; then at=2 finds none,
    // so end=4, giving " b" trimmed to "b"; then at=5 ends the loop.
    size_t end = separator.empty() ? at : text.find(separator, at);
    if (separator.empty())
      while (end < text.size() && !IsBlank(text[end])) ++end;
    if (end == std::string::npos) end = text.size();
    take(Trim(text.substr(at, end - at)));
    at = end + (separator.empty() ? 1 : separator.size());
  }
  return ticks;
}
