// Well-formed UTF-8: what the toolkit and the text engine take as text.
// A cell may hold any bytes (a file loaded, a text set by code); what is
// measured or drawn of them goes through here first, so that a byte that
// starts no character shows as a replacement character instead of
// emptying the text or failing a conversion. A NUL byte counts as one
// that starts no character: the text engine ends a text there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The length of the well-formed character at text[at] (no overlong form,
// no surrogate, nothing past U+10FFFF, no NUL), or 0.
size_t GridUtf8CharLength(std::string_view text, size_t at);

bool GridIsWellFormedUtf8(std::string_view text);

// text with each byte that starts no well-formed character replaced by
// U+FFFD, cut at a character start to at most `most` bytes.
std::string GridWellFormedUtf8(std::string_view text, size_t most = SIZE_MAX);
