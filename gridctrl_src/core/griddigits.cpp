#include "griddigits.h"

#include <algorithm>
#include <vector>

#include "gridutf8.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The characters of text other than digits, sorted; a byte that starts no
// character counts as one of its own.
std::vector<std::string_view> OtherCharacters(std::string_view text) {
  std::vector<std::string_view> others;
  for (size_t at = 0; at < text.size();) {
    const size_t length = std::max<size_t>(1, GridUtf8CharLength(text, at));
    if (!IsDigit(text[at])) others.push_back(text.substr(at, length));
    at += length;
  }
  std::sort(others.begin(), others.end());
  return others;
}

}  // namespace

bool GridIsDigits(std::string_view text) { return std::all_of(text.begin(), text.end(), IsDigit); }

bool GridBringsInOnlyDigits(std::string_view before, std::string_view after) {
  if (GridIsDigits(after)) return true;
  const std::vector<std::string_view> had = OtherCharacters(before), has = OtherCharacters(after);
  return std::includes(had.begin(), had.end(), has.begin(), has.end());
}
