/*
 * Reads firmware package files and chooses how their bodies are sent. Every package starts with a
 * fixed 32-byte header. FirmwarePackage_Header pulls its little-endian fields, and CheckLength
 * requires the body length stated at offset 12 to equal the file's length minus the header. Both
 * readers apply that check: one loads the whole file, the other reads only the header and takes
 * the length from the file's size. FirmwarePackage_Route maps the header's type to a body storage
 * kind, a download request code, a start argument and a multi-block flag.
 */
#include "transfer/firmware_package.h"

#include <cerrno>
#include <cstdio>

#include "base/errors.h"
#include "base/file_bytes.h"
#include "base/le_bytes.h"
#include "base/trace.h"

namespace quelvo {
namespace {

enum FirmwareDownRequest : uint16_t { kBlockDown = 198, kBodyDown = 200, kPlainDown = 201, kTypedDown = 421 };

constexpr uint32_t kTypePlain = 0, kTypeCiphered = 1234, kTypePlainOther = 1235, kTypeBlocks = 2234;
// The typed range spans 65536 types, so type - kTypedFirst always fits the 16-bit start argument.
// For example, type 3239 gives 5.
constexpr uint32_t kTypedFirst = 3234, kTypedLast = kTypedFirst + 0xFFFF;

int32_t Short(uint64_t size) {
  return Trace_Fail(err::kFirmwareShort, "firmware", nullptr, "%llu bytes, fewer than its header",
                    static_cast<unsigned long long>(size));
}

// The header's body length must be what follows the header: a truncated
// package must not pass.
int32_t CheckLength(const uint8_t *header, uint64_t file_length) {
  // This guard runs before any header offset is read, so a file under 32 bytes is reported as
  // short rather than read past.
  if (file_length < kFirmwareHeaderBytes) return Short(file_length);
  // Equality is exact, so trailing bytes fail as well as truncation. A 132-byte file passes only
  // with a stated body of 100.
  if (GetLe32(header + 12) == file_length - kFirmwareHeaderBytes) return err::kOk;
  return Trace_Fail(err::kFirmwareShort, "firmware", nullptr, "a body of %u bytes stated, %llu there",
                    GetLe32(header + 12), static_cast<unsigned long long>(file_length - kFirmwareHeaderBytes));
}

}  // namespace

// Bytes 4 to 7 and 24 to 31 are not read into the struct.
FirmwareHeader FirmwarePackage_Header(const uint8_t *bytes) {
  FirmwareHeader h;
  h.hard_id = GetLe32(bytes);
  h.type = GetLe32(bytes + 8);
  h.body_length = GetLe32(bytes + 12);
  h.block_count = GetLe32(bytes + 16);
  h.header_area = GetLe32(bytes + 20);
  return h;
}

int32_t FirmwarePackage_Route(uint32_t type, FirmwareRoute *route) {
  *route = FirmwareRoute{};
  if (type == kTypePlain) {
    route->code = kBodyDown;
  } else if (type == kTypeCiphered) {
    *route = {FirmwareBody::kCiphered, kBodyDown, 0, false};
  } else if (type == kTypePlainOther) {
    route->code = kPlainDown;
  } else if (type == kTypeBlocks) {
    *route = {FirmwareBody::kMasked, kBlockDown, 0, true};
  } else if (type >= kTypedFirst && type <= kTypedLast) {
    *route = {FirmwareBody::kCiphered, kTypedDown, static_cast<uint16_t>(type - kTypedFirst), false};
  } else {
    return Trace_Fail(err::kFirmwareShort, "firmware", nullptr, "a package of unknown type %u", type);
  }
  return err::kOk;
}

int32_t FirmwarePackage_Read(const char *path, std::vector<uint8_t> &bytes) {
  if (!path) return err::kArgument;
  // Files over UINT32_MAX bytes come back as kTooLarge instead of being loaded.
  const FileRead r = File_ReadBytes(path, &bytes, UINT32_MAX);
  switch (r.fault) {
    // CheckLength tests the size before touching the header, so an empty or short buffer is never
    // read.
    case FileFault::kNone: return CheckLength(bytes.data(), bytes.size());
    case FileFault::kOpen: return Trace_Errno(err::kFileNotExist, "open", path, r.error);
    case FileFault::kNotRegular:
    case FileFault::kTooLarge: return Trace_Fail(err::kFileLength, "seek", path, "no size up to 4 GiB");
    case FileFault::kMemory: return Trace_Errno(err::kOs, "new", path, r.error);
    // A short read, and any fault not listed, falls through to the return below.
    case FileFault::kRead: break;
  }
  return Trace_Fail(err::kFileLength, "read", path, "fewer bytes than its size");
}

int32_t FirmwarePackage_ReadHeader(const char *path, uint8_t (&header)[kFirmwareHeaderBytes]) {
  if (!path) return err::kArgument;
  std::FILE *f = std::fopen(path, "rb");
  if (!f) return Trace_Errno(err::kFileNotExist, "open", path, errno);
  bool ok = std::fseek(f, 0, SEEK_END) == 0;
  const long size = ok ? std::ftell(f) : -1;
  // If ftell fails it returns -1, which clears ok and leads to the seek error.
  ok = size >= 0 && std::fseek(f, 0, SEEK_SET) == 0;
  int32_t rc = err::kOk;
  if (!ok) {
    rc = Trace_Errno(err::kOs, "seek", path, errno);
  } else if (size < static_cast<long>(kFirmwareHeaderBytes)) {
    rc = Short(static_cast<uint64_t>(size));
  } else if (std::fread(header, 1, kFirmwareHeaderBytes, f) != kFirmwareHeaderBytes) {
    rc = Trace_Fail(err::kOs, "read", path, "fewer than %u bytes", kFirmwareHeaderBytes);
  }
  // The file is closed on every path once it has been opened, before the length check runs.
  std::fclose(f);
  // The length check runs only when all 32 header bytes were read.
  return rc != err::kOk ? rc : CheckLength(header, static_cast<uint64_t>(size));
}

}  // namespace quelvo
