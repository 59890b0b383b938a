// Firmware packages and boot maintenance. A package is a 32-byte header and
// a body stored plain, enciphered and reflected, or masked, by its type;
// nothing of it is sent before every check passed.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/file_bytes.h"
#include "base/le_bytes.h"
#include "base/trace.h"
#include "core/req_core.h"
#include "export_prologue.h"
#include "link/serial_transport.h"
#include "pack/byte_transforms.h"
#include "pack/qsecure.h"
#include "transfer/firmware.h"
#include "transfer/xfer.h"

using namespace quelvo;

namespace {

enum FirmwareCode : uint16_t {
  kHardId = 114, kBlockDown = 198, kCheck = 199, kBodyDown = 200, kPlainDown = 201, kHardwareTest = 221,
  kJumpQbios = 224, kJumpApp = 225, kTempBaud = 226, kTypedDown = 421,
};

constexpr uint32_t kHeader = 32;
constexpr uint32_t kTypePlain = 0, kTypeCiphered = 1234, kTypePlainOther = 1235, kTypeBlocks = 2234;
constexpr uint32_t kTypedFirst = 3234, kTypedLast = kTypedFirst + 0xFFFF;

// The package file whole; 20014 unopenable, 20012 read short.
int32_t ReadPackage(const char *path, std::vector<uint8_t> &bytes) {
  if (!path) return err::kArgument;
  const FileRead r = File_ReadBytes(path, &bytes, UINT32_MAX);
  switch (r.fault) {
    case FileFault::kNone: return err::kOk;
    case FileFault::kOpen: return Trace_Errno(err::kFileNotExist, "open", path, r.error);
    case FileFault::kNotRegular:
    case FileFault::kTooLarge: return Trace_Fail(err::kFileLength, "seek", path, "no size up to 4 GiB");
    case FileFault::kMemory: return Trace_Errno(err::kOs, "new", path, r.error);
    case FileFault::kRead: break;
  }
  return Trace_Fail(err::kFileLength, "read", path, "fewer bytes than its size");
}

int32_t Short(uint64_t size) {
  return Trace_Fail(err::kFirmwareShort, "firmware", nullptr, "%llu bytes, fewer than its header",
                    static_cast<unsigned long long>(size));
}

// The header's body length must be what follows the header: a truncated
// package must not pass.
int32_t CheckLength(const uint8_t *header, uint64_t file_length) {
  if (file_length < kHeader) return Short(file_length);
  if (quelvo::GetLe32(header + 12) == file_length - kHeader) return err::kOk;
  return Trace_Fail(err::kFirmwareShort, "firmware", nullptr, "a body of %u bytes stated, %llu there",
                    quelvo::GetLe32(header + 12), static_cast<unsigned long long>(file_length - kHeader));
}

int32_t CheckHardId(ConnRecord &rec, const uint8_t *header) {
  int32_t id = 0;
  const int32_t rc = Req_GetInt(rec, kHardId, &id);
  if (rc != err::kOk) return rc;
  if (static_cast<uint32_t>(id) == quelvo::GetLe32(header)) return err::kOk;
  return Trace_Fail(err::kFirmwareMismatch, "firmware", nullptr, "made for hardware %u, the controller is %d",
                    quelvo::GetLe32(header), id);
}

// Deciphers every whole 32-byte block (a partial last block stays as it
// is), then reflects the body.
void Decipher(uint8_t *body, uint32_t length) {
  for (uint32_t at = 0; length - at >= kQsecureBlock; at += kQsecureBlock) Qsecure_DecryptBlock(body + at);
  Bytes_ReflectEncode(body, length);
}

int32_t SendBody(ConnRecord &rec, uint16_t code, uint16_t start_arg, const uint8_t *body, uint32_t length) {
  return Xfer_DownMem(rec, code, start_arg, body, length, nullptr);
}

int32_t DownPackage(ConnRecord &rec, const char *path) {
  const TraceScope about(path);
  std::vector<uint8_t> file;
  int32_t rc = ReadPackage(path, file);
  if (rc != err::kOk) return rc;
  if (file.size() < kHeader) return Short(file.size());
  rc = CheckLength(file.data(), file.size());
  if (rc != err::kOk) return rc;
  rc = CheckHardId(rec, file.data());
  if (rc != err::kOk) return rc;
  const uint32_t type = quelvo::GetLe32(file.data() + 8);
  uint8_t *body = file.data() + kHeader;
  const uint32_t length = static_cast<uint32_t>(file.size() - kHeader);
  if (type == kTypePlain) return SendBody(rec, kBodyDown, 0, body, length);
  if (type == kTypeCiphered) {
    Decipher(body, length);
    return SendBody(rec, kBodyDown, 0, body, length);
  }
  if (type == kTypePlainOther) return SendBody(rec, kPlainDown, 0, body, length);
  if (type == kTypeBlocks) {
    Bytes_XorMask(body, length);
    return Xfer_DownFirmware(rec, kBlockDown, body, length, quelvo::GetLe32(file.data() + 16), quelvo::GetLe32(file.data() + 20));
  }
  if (type >= kTypedFirst && type <= kTypedLast) {
    Decipher(body, length);
    return SendBody(rec, kTypedDown, static_cast<uint16_t>(type - kTypedFirst), body, length);
  }
  return Trace_Fail(err::kFirmwareShort, "firmware", nullptr, "a package of unknown type %u", type);
}

int32_t CheckPackage(ConnRecord &rec, const char *path) {
  if (!path) return err::kArgument;
  const TraceScope about(path);
  std::FILE *f = std::fopen(path, "rb");
  if (!f) return Trace_Errno(err::kFileNotExist, "open", path, errno);
  uint8_t header[kHeader];
  bool ok = std::fseek(f, 0, SEEK_END) == 0;
  const long size = ok ? std::ftell(f) : -1;
  ok = size >= 0 && std::fseek(f, 0, SEEK_SET) == 0;
  int32_t rc = err::kOk;
  if (!ok) {
    rc = Trace_Errno(err::kOs, "seek", path, errno);
  } else if (size < static_cast<long>(kHeader)) {
    rc = Short(static_cast<uint64_t>(size));
  } else if (std::fread(header, 1, kHeader, f) != kHeader) {
    rc = Trace_Fail(err::kOs, "read", path, "fewer than %u bytes", kHeader);
  }
  std::fclose(f);
  if (rc != err::kOk) return rc;
  rc = CheckLength(header, static_cast<uint64_t>(size));
  if (rc != err::kOk) return rc;
  rc = Req_Blob(rec, kCheck, header, kHeader);
  // A controller that does not know the question is asked its id instead.
  return rc == err::kControllerNotSupport ? CheckHardId(rec, header) : rc;
}

}  // namespace

extern "C" {

QMC_API int32_t QMC_CheckFirmWare(QMC_HANDLE handle, const char *package_path) {
  return OnOpenLink(handle, [&](ConnRecord &rec) { return CheckPackage(rec, package_path); });
}

QMC_API int32_t QMC_DownFirmWare(QMC_HANDLE handle, const char *package_path) {
  return OnOpenLink(handle, [&](ConnRecord &rec) { return DownPackage(rec, package_path); });
}

QMC_API int32_t QMC_StartHardwareTest(QMC_HANDLE handle) {
  return OnOpenLink(handle, [&](ConnRecord &rec) { return Req_Word(rec, kHardwareTest); });
}

QMC_API int32_t QMC_JumpApp(QMC_HANDLE handle) {
  return OnOpenLink(handle, [&](ConnRecord &rec) { return Req_Word(rec, kJumpApp); });
}

QMC_API int32_t QMC_JumpQbios(QMC_HANDLE handle) {
  return OnOpenLink(handle, [&](ConnRecord &rec) { return Req_Word(rec, kJumpQbios); });
}

QMC_API int32_t QMC_TempModBaud(QMC_HANDLE handle, int32_t baud) {
  return OnOpenLink(handle, [&](ConnRecord &rec) -> int32_t {
    if (rec.engine.kind != CONN_COM || baud <= 0) return err::kArgument;
    uint8_t args[4];
    for (int i = 0; i < 4; ++i) args[i] = static_cast<uint8_t>(static_cast<uint32_t>(baud) >> (8 * i));
    // The PC side follows only once the controller agreed, at the old rate.
    const int32_t rc = Req_Blob(rec, kTempBaud, args, sizeof args);
    return rc != err::kOk ? rc : Conn_SetComBaud(rec, static_cast<uint32_t>(baud));
  });
}

}  // extern "C"
