// Firmware package files: a 32-byte header, then a body stored plain,
// enciphered and reflected, or masked, by the package's type. Reading and
// checking a package and choosing how its body goes out; nothing here talks
// to a controller.
#pragma once
#include <cstdint>
#include <vector>

namespace quelvo {

constexpr uint32_t kFirmwareHeaderBytes = 32;

// The header's fields, little-endian words at 0, 8, 12, 16 and 20.
struct FirmwareHeader {
  uint32_t hard_id = 0;      // the hardware the package is made for
  uint32_t type = 0;
  uint32_t body_length = 0;  // what follows the header
  uint32_t block_count = 0;  // multi-block packages only
  uint32_t header_area = 0;  // the same: the block headers' bytes
};

// `bytes` holds kFirmwareHeaderBytes.
FirmwareHeader FirmwarePackage_Header(const uint8_t *bytes);

// How a package type's body is stored and which download request sends it.
enum class FirmwareBody : uint8_t { kPlain, kCiphered, kMasked };
struct FirmwareRoute {
  FirmwareBody body = FirmwareBody::kPlain;
  uint16_t code = 0;
  uint16_t start_argument = 0;
  bool blocks = false;  // a multi-block body (Xfer_DownFirmware)
};

// 0 and the route; 20018 for a type no route exists for.
int32_t FirmwarePackage_Route(uint32_t type, FirmwareRoute *route);

// The whole package file, its stated body length checked against the file:
// 20014 unopenable, 20012 read short or over 4 GiB, 20018 shorter than its
// header or than it says.
int32_t FirmwarePackage_Read(const char *path, std::vector<uint8_t> &bytes);

// The header alone, checked against the file's length as above.
int32_t FirmwarePackage_ReadHeader(const char *path, uint8_t (&header)[kFirmwareHeaderBytes]);

}  // namespace quelvo
