// The checks that archive entries, library headers and archive passwords carry.
#pragma once
#include <cstddef>
#include <cstdint>

namespace quelvo {

// h = h * 5 + c over every byte c taken as a signed 8-bit value, wrapping at
// 32 bits; zero bytes count like any other.
uint32_t Str_Hash5(const void *data, size_t length);

// The same hash over program text, blind to what program text normalisation
// removes (CRs, leading blanks, runs of blanks and tabs, blanks after a
// closing quote, comments from an apostrophe outside quotes to the line end),
// with a tab counted as a blank. Stops at length or at a zero byte.
uint32_t Program_TextHash(const char *text, size_t length);

// RFC 1321 MD5 of a zero-terminated text. 3206 for a null argument.
int32_t Md5_OfString(const char *text, uint8_t outDigest[16]);

}  // namespace quelvo
