// Numbers in controller replies and in the viewer's fields are always read
// and written in the C locale: the program may run under a host locale whose
// decimal separator is a comma, and the controller never uses one.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace orvanta::live {

// Reads a leading integer the way atoi does (leading white space, optional
// sign, digits up to the first other character; no digits reads as 0), but
// saturates instead of overflowing.
int32_t ReadInt(std::string_view text);

// Reads a leading decimal number the way atof does (leading white space,
// optional sign); no number, or one that is not finite, reads as 0.
double ReadNumber(std::string_view text);

// "%.<digits>f" of value with a decimal point whatever the host locale.
std::string Fixed(double value, int digits);
inline std::string Fixed3(double value) { return Fixed(value, 3); }

}  // namespace orvanta::live
