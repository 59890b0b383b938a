// Digits-only text: what a digits-only editor lets into its field, and
// what a numeric cell takes.
#pragma once

#include <string_view>

// Empty, or the ASCII digits 0 to 9 only.
bool GridIsDigits(std::string_view text);

// Whether after brings in no character other than a digit: each other
// character it holds, before held at least as often. Such characters may
// have gone or moved; a value set by code may hold them, and an edit that
// only adds digits keeps them.
bool GridBringsInOnlyDigits(std::string_view before, std::string_view after);
