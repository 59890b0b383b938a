/*
 * Checks and repairs UTF-8. GridUtf8CharLength tests one character at a position against the
 * well-formed byte ranges. The other two functions walk a text with it: one only reports whether
 * every character passes, the other copies passing characters and puts U+FFFD in place of each
 * failing byte within a byte budget.
 */
#include "gridutf8.h"

#include <algorithm>

size_t GridUtf8CharLength(std::string_view text, size_t at) {
  // A position past the end reads as 0, so a sequence cut short by the end fails its tail check
  // instead of reading out of range.
  const auto byte = [&](size_t i) { return at + i < text.size() ? static_cast<unsigned char>(text[at + i]) : 0u; };
  const auto tail = [&](size_t i) { return (byte(i) & 0xC0) == 0x80; };
  const unsigned lead = byte(0);
  if (at >= text.size()) return 0;
  if (lead < 0x80) return lead ? 1 : 0;
  if (lead >= 0xC2 && lead <= 0xDF) return tail(1) ? 2 : 0;
  if (lead >= 0xE0 && lead <= 0xEF) {
    // After E0 the second byte must be A0..BF, which rules out overlong forms; after ED it must be
    // at most 9F, which rules out surrogates.
    const unsigned low = lead == 0xE0 ? 0xA0 : 0x80, high = lead == 0xED ? 0x9F : 0xBF;
    return byte(1) >= low && byte(1) <= high && tail(2) ? 3 : 0;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    // F0 needs a second byte from 90, which rules out overlong forms; F4 caps it at 8F, which
    // stops at U+10FFFF.
    const unsigned low = lead == 0xF0 ? 0x90 : 0x80, high = lead == 0xF4 ? 0x8F : 0xBF;
    return byte(1) >= low && byte(1) <= high && tail(2) && tail(3) ? 4 : 0;
  }
  return 0;
}

bool GridIsWellFormedUtf8(std::string_view text) {
  for (size_t at = 0; at < text.size();) {
    // ASCII runs are the common case: no decoding for them.
    const unsigned char c = static_cast<unsigned char>(text[at]);
    if (c != 0 && c < 0x80) {
      ++at;
      continue;
    }
    const size_t length = GridUtf8CharLength(text, at);
    if (!length) return false;
    at += length;
  }
  return true;
}

std::string GridWellFormedUtf8(std::string_view text, size_t most) {
  static constexpr char kReplacement[] = "\xEF\xBF\xBD";
  std::string out;
  out.reserve(std::min(text.size(), most));
  for (size_t at = 0; at < text.size();) {
    const size_t length = GridUtf8CharLength(text, at);
    // Stops at a character boundary. For example, with most 4 and 2 bytes already out, a failing
    // byte would add 3 and ends the copy. A failing byte advances only one byte, so the next one
    // is retried as a lead.
    if (out.size() + (length ? length : sizeof kReplacement - 1) > most) break;
    if (length) {
      out.append(text, at, length);
      at += length;
    } else {
      out += kReplacement;
      ++at;
    }
  }
  return out;
}
