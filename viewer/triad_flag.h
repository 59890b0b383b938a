// The coordinate-triad flag as it is kept in the user's configuration.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace orvanta {

// Where the flag lives in the per-user configuration.
extern const char *const kTriadFlagPath;  // "/SoftWare/Orvanta/Orvanta_Coor"

// A missing value shows the triads; only the exact text "0" hides them.
uint8_t ParseCoordinateFlag(const std::optional<std::string> &stored);
// The decimal text written back ("0" or "1").
std::string FormatCoordinateFlag(uint8_t flag);

}  // namespace orvanta
