/*
 * Reads the stored coordinate-triad flag, where only the exact text "0" means hidden, and writes
 * it back as decimal text.
 */
#include "triad_flag.h"

namespace orvanta {

const char *const kTriadFlagPath = "/SoftWare/Orvanta/Orvanta_Coor";

uint8_t ParseCoordinateFlag(const std::optional<std::string> &stored) {
  return stored && *stored == "0" ? 0 : 1;
}

std::string FormatCoordinateFlag(uint8_t flag) { return std::to_string(static_cast<int>(flag)); }

}  // namespace orvanta
