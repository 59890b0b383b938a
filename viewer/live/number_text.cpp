/*
 * Reads and writes numbers through std::from_chars and std::to_chars, which use a decimal point
 * whatever the locale; white space is skipped by hand because from_chars skips none.
 */
#include "number_text.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace orvanta::live {
namespace {

bool IsCSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::string_view SkipSpace(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && IsCSpace(text[i])) ++i;
  return text.substr(i);
}

}  // namespace

int32_t ReadInt(std::string_view text) {
  text = SkipSpace(text);
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  int64_t value = 0;
  // One past INT32_MAX, so that "-2147483648" fits; digits stop adding once value reaches it, so
  // "99999999999" clamps here and returns INT32_MAX, or INT32_MIN with a minus.
  constexpr int64_t kLimit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    if (value < kLimit) value = value * 10 + (c - '0');
  }
  if (value > kLimit) value = kLimit;
  if (negative) return static_cast<int32_t>(-value);
  return static_cast<int32_t>(value == kLimit ? kLimit - 1 : value);
}

double ReadNumber(std::string_view text) {
  text = SkipSpace(text);
  // from_chars rejects '+', so it is dropped unless a '-' follows: "+-5" then fails and reads 0.
  if (!text.empty() && text[0] == '+' && text.size() > 1 && text[1] != '-') text.remove_prefix(1);
  double value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  (void)end;
  // A value out of double's range is as useless to a drawing as no number.
  if (ec != std::errc() || !std::isfinite(value)) return 0;
  return value;
}

std::string Fixed(double value, int digits) {
  char buffer[512];  // room for the widest double in fixed form
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, digits);
  // A failed conversion falls back to 0 written in the same form.
  if (ec != std::errc()) return Fixed(0, digits);
  return std::string(buffer, end);
}

}  // namespace orvanta::live
