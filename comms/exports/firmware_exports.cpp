// Firmware packages and boot maintenance. Nothing of a package is sent
// before every check passed: its length, the hardware it is made for, its
// type.
#include <vector>

#include "base/le_bytes.h"
#include "base/trace.h"
#include "core/req_core.h"
#include "export_prologue.h"
#include "link/serial_transport.h"
#include "pack/byte_transforms.h"
#include "pack/qsecure.h"
#include "transfer/firmware.h"
#include "transfer/firmware_package.h"
#include "transfer/xfer.h"

using namespace quelvo;

namespace {

// Command codes for the maintenance requests in this file.
enum MaintenanceCode : uint16_t {
  kHardId = 114, kCheck = 199, kHardwareTest = 221, kJumpQbios = 224, kJumpApp = 225, kTempBaud = 226,
};

// Asks the controller its hardware id with kHardId and compares it with the package's. A mismatch
// gives kFirmwareMismatch, with both numbers traced.
int32_t CheckHardId(ConnRecord &rec, uint32_t package_id) {
  int32_t id = 0;
  const int32_t rc = Req_GetInt(rec, kHardId, &id);
  if (rc != err::kOk) return rc;
  // The id arrives signed and the package's id is unsigned, so a controller id of -1 matches a
  // package id of 0xFFFFFFFF.
  if (static_cast<uint32_t>(id) == package_id) return err::kOk;
  return Trace_Fail(err::kFirmwareMismatch, "firmware", nullptr, "made for hardware %u, the controller is %d",
                    package_id, id);
}

// Deciphers every whole 32-byte block (a partial last block stays as it
// is), then reflects the body.
void Decipher(uint8_t *body, uint32_t length) {
  // For example, length 100 deciphers the blocks at 0, 32 and 64 and leaves the last 4 bytes. at
  // never passes length, so the unsigned subtraction cannot wrap.
  for (uint32_t at = 0; length - at >= kQsecureBlock; at += kQsecureBlock) Qsecure_DecryptBlock(body + at);
  Bytes_ReflectEncode(body, length);
}

// The whole file is read, its hardware id is checked against the controller's, and its type is
// routed. The body is then changed in memory, and only after that is anything of it sent.
int32_t DownPackage(ConnRecord &rec, const char *path) {
  const TraceScope about(path);
  std::vector<uint8_t> file;
  int32_t rc = FirmwarePackage_Read(path, file);
  if (rc != err::kOk) return rc;
  const FirmwareHeader header = FirmwarePackage_Header(file.data());
  rc = CheckHardId(rec, header.hard_id);
  if (rc != err::kOk) return rc;
  FirmwareRoute route;
  rc = FirmwarePackage_Route(header.type, &route);
  if (rc != err::kOk) return rc;
  uint8_t *body = file.data() + kFirmwareHeaderBytes;
  const uint32_t length = static_cast<uint32_t>(file.size() - kFirmwareHeaderBytes);
  // The body is deciphered or masked according to the route; any other route leaves it as read.
  if (route.body == FirmwareBody::kCiphered) Decipher(body, length);
  if (route.body == FirmwareBody::kMasked) Bytes_XorMask(body, length);
  // Block routes take the header's block count and header area; any other route sends the body in
  // one download with the route's code and start argument and no name.
  if (route.blocks) return Xfer_DownFirmware(rec, route.code, body, length, header.block_count, header.header_area);
  return Xfer_DownMem(rec, route.code, route.start_argument, body, length, nullptr);
}

// Only the header is read and sent, under kCheck; other failures of that request are returned as
// they are.
int32_t CheckPackage(ConnRecord &rec, const char *path) {
  const TraceScope about(path);
  uint8_t header[kFirmwareHeaderBytes];
  const int32_t rc = FirmwarePackage_ReadHeader(path, header);
  if (rc != err::kOk) return rc;
  const int32_t asked = Req_Blob(rec, kCheck, header, kFirmwareHeaderBytes);
  // A controller that does not know the question is asked its id instead.
  return asked == err::kControllerNotSupport ? CheckHardId(rec, FirmwarePackage_Header(header).hard_id) : asked;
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
    // Only serial links take a new rate, and it must be positive; anything else gives kArgument
    // before anything is sent.
    if (rec.engine.kind != CONN_COM || baud <= 0) return err::kArgument;
    uint8_t args[4];
    // For example, 115200 is sent as four little-endian bytes.
    PutLe32(args, static_cast<uint32_t>(baud));
    // The PC side follows only once the controller agreed, at the old rate.
    const int32_t rc = Req_Blob(rec, kTempBaud, args, sizeof args);
    return rc != err::kOk ? rc : Conn_SetComBaud(rec, static_cast<uint32_t>(baud));
  });
}

}  // extern "C"
