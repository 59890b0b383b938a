// The controller's program file store (with its RAM part and flash blocks)
// and its general file system. The bytes move through the transfer engine;
// each export fixes the command code and the name the controller sees.
#include <cstdio>
#include <cstring>

#include "base/le_bytes.h"
#include "base/trace.h"
#include "core/req_core.h"
#include "export_prologue.h"
#include "transfer/ram_download.h"
#include "transfer/xfer.h"

using namespace quelvo;

namespace {

// Command codes sent by the exports below. kList3 through kUp3 serve the program file store,
// kDown3Ram, kRun3Ram and kRamSpace its RAM part, and kFlashDown and kFlashUp the flash blocks.
// kBinPrefix is used by QMC_ReadCmdBinPrefix, kFirmUp by the firmware uploads, and kListFiles
// through kDeleteFiles by the general file system.
enum FileCode : uint16_t {
  kList3 = 131, kCheck3 = 130, kRemoveAll3 = 132, kDelete3 = 133, kDown3 = 134, kUp3 = 135, kDown3Ram = 136,
  kRun3Ram = 137, kRamSpace = 139, kFlashDown = 140, kFlashUp = 141, kBinPrefix = 169, kFirmUp = 202,
  kListFiles = 208, kDownFiles = 209, kUpFiles = 210, kDeleteFiles = 211,
};

// The longest name RamName accepts. The buffers add 16 bytes for the separator, up to 11
// characters of a signed 32-bit run number ("-2147483648") and the zero, so 127 + 1 + 11 + 1 = 140
// bytes always fit.
constexpr size_t kRamNameMax = 127;
// The byte placed between the name and the run number, so "prog" with run 2 becomes "prog", 0x13,
// "2".
constexpr char kRunSeparator = 0x13;
constexpr size_t kStoreNameMax = 2044;  // the longest name a check or delete request may carry

// Every request about a file of the controller's stores names it: without
// a name (null or empty) it could only act on a file nobody meant, so it is
// refused before anything is sent.
int32_t Named(const ConnRecord &rec, const char *name) {
  // Passes only a non-null name whose first byte is not zero.
  if (name && *name) return err::kOk;
  // The code is always err::kArgument; the trace says whether the name was empty or null.
  return Trace_Fail(err::kArgument, "file name", rec.connect_string, "%s", name ? "empty" : "none given");
}

// A file name that travels as a whole request's data, without its zero:
// named, at most kStoreNameMax bytes (else 20002), and no more than the
// link's packet data limit (else 20035).
int32_t NameLength(const ConnRecord &rec, const char *name, uint32_t *length) {
  // Named runs first, so strnlen never gets a null pointer.
  if (const int32_t rc = Named(rec, name)) return rc;
  // Bounded at one byte over the maximum, so at most 2045 bytes are read; a result of 2045 means
  // the name is too long.
  const size_t n = strnlen(name, kStoreNameMax + 1);
  if (n > kStoreNameMax) {
    Trace_Printf("file name longer than %zu bytes\r\n", kStoreNameMax);
    return err::kArgument;
  }
  // The name is the request's whole data, so it must also fit one packet. For example, a 1500-byte
  // name passes the 2044 limit but gives kPacketTooLong on a link whose data_limit is 1024.
  if (n > rec.framing->data_limit) {
    Trace_Printf("file name of %zu bytes: over the link's %u data bytes\r\n", n,
                 static_cast<unsigned>(rec.framing->data_limit));
    return err::kPacketTooLong;
  }
  *length = static_cast<uint32_t>(n);
  return err::kOk;
}

// "name", 0x13, the run number: the form the RAM store runs a file by.
int32_t RamName(const ConnRecord &rec, const char *name, int32_t run, char (&out)[kRamNameMax + 16]) {
  if (const int32_t rc = Named(rec, name)) return rc;
  // Checked before snprintf, so a long name is refused with kFileNameTooLong instead of having its
  // run number cut off by the buffer's truncation.
  if (std::strlen(name) > kRamNameMax) return err::kFileNameTooLong;
  // For example, name "prog" and run 3 give the five bytes "prog", 0x13 and "3", followed by the
  // zero.
  std::snprintf(out, sizeof out, "%s%c%d", name, kRunSeparator, static_cast<int>(run));
  return err::kOk;
}

// A flash block's name: its number in decimal.
int32_t FlashName(int32_t block, int32_t count, char (&out)[8]) {
  // Block must be 0 to 65535, so at most five digits plus the zero fit out[8]. Count must be 1 to
  // INT32_MAX/4, so the count * 4 byte lengths the flash exports compute stay in range. Block
  // 70000 or count 0 give kArgument.
  if (block < 0 || block > 0xFFFF || count <= 0 || count > INT32_MAX / 4) return err::kArgument;
  // For example, block 12 is named "12".
  std::snprintf(out, sizeof out, "%d", static_cast<int>(block));
  return err::kOk;
}

// Shared by every listing export; the exports differ only in the command code and the first, next
// or current argument. The int32_t value is handed to Xfer_Enum as a uint32_t of the same size.
int32_t Enumerate(QMC_HANDLE handle, uint16_t code, uint16_t argument, char *name, int32_t *value) {
  return OnOpenLink(handle, [&](ConnRecord &rec) {
    return Xfer_Enum(rec, code, argument, name, reinterpret_cast<uint32_t *>(value));
  });
}

// A request of the name alone, without its zero byte.
int32_t NameRequest(QMC_HANDLE handle, uint16_t code, const char *name) {
  // Shared by both delete exports. The name is checked by NameLength, then sent alone as the
  // request's data.
  return OnOpenLink(handle, [&](ConnRecord &rec) -> int32_t {
    uint32_t length = 0;
    const int32_t rc = NameLength(rec, name, &length);
    // Length comes from NameLength, so the zero byte is not sent.
    return rc != err::kOk ? rc : Req_Blob(rec, code, name, length);
  });
}

// Transfers of a named file of the controller's stores.
int32_t DownPath(QMC_HANDLE handle, uint16_t code, const char *pc_path, const char *name) {
  // A missing name is refused before Xfer_DownFile is called; pc_path is passed on unchecked here.
  return OnOpenLink(handle, [&](ConnRecord &rec) -> int32_t {
    if (const int32_t rc = Named(rec, name)) return rc;
    return Xfer_DownFile(rec, code, pc_path, name);
  });
}

// The 0 takes the place that DownPackage fills with a route's start argument.
int32_t DownMem(QMC_HANDLE handle, uint16_t code, const void *data, uint32_t length, const char *name) {
  return OnOpenLink(handle, [&](ConnRecord &rec) -> int32_t {
    if (const int32_t rc = Named(rec, name)) return rc;
    return Xfer_DownMem(rec, code, 0, data, length, name);
  });
}

// Same pattern as DownPath for reads from the controller into a PC file.
int32_t UpPath(QMC_HANDLE handle, uint16_t code, const char *pc_path, const char *name) {
  return OnOpenLink(handle, [&](ConnRecord &rec) -> int32_t {
    if (const int32_t rc = Named(rec, name)) return rc;
    return Xfer_UpFile(rec, code, pc_path, name);
  });
}

// Reads into the caller's buffer of size bytes; out_length is passed on to Xfer_UpMem.
int32_t UpMem(QMC_HANDLE handle, uint16_t code, void *buffer, uint32_t size, const char *name, uint32_t *out_length) {
  return OnOpenLink(handle, [&](ConnRecord &rec) -> int32_t {
    if (const int32_t rc = Named(rec, name)) return rc;
    return Xfer_UpMem(rec, code, buffer, size, name, out_length);
  });
}

}  // namespace

extern "C" {

// The three program-store listing exports differ only in the argument Xfer_Enum receives.
QMC_API int32_t QMC_FindFirst3File(QMC_HANDLE handle, char *name, int32_t *value) {
  return Enumerate(handle, kList3, kXferEnumFirst, name, value);
}
QMC_API int32_t QMC_FindNext3File(QMC_HANDLE handle, char *name, int32_t *value) {
  return Enumerate(handle, kList3, kXferEnumNext, name, value);
}
QMC_API int32_t QMC_GetCur3File(QMC_HANDLE handle, char *name, int32_t *value) {
  return Enumerate(handle, kList3, kXferEnumCurrent, name, value);
}

// exists is required and value is optional.
QMC_API int32_t QMC_Check3File(QMC_HANDLE handle, const char *name, uint8_t *exists, int32_t *value) {
  return OnOpenLink(handle, [&](ConnRecord &rec) -> int32_t {
    // Refused before the name is checked or anything is sent.
    if (!exists) return err::kArgument;
    uint32_t length = 0;
    int32_t rc = NameLength(rec, name, &length);
    if (rc != err::kOk) return rc;
    // Room for one 32-bit value; memcpy reads it in host byte order.
    uint8_t data[4] = {};
    int16_t n = 0;
    rc = Req_BlobGetData(rec, kCheck3, name, length, data, sizeof data, &n);
    if (rc != err::kOk) return rc;
    int32_t v;
    std::memcpy(&v, data, 4);
    *exists = v != -1;
    if (v != -1 && value) *value = v;
    return err::kOk;
  });
}

QMC_API int32_t QMC_RemoveAll3Files(QMC_HANDLE handle) {
  // The request carries only its code: no name and no data.
  return OnOpenLink(handle, [&](ConnRecord &rec) { return Req_Word(rec, kRemoveAll3); });
}
// Length limits come from NameRequest: up to 2044 bytes and the link's packet data limit.
QMC_API int32_t QMC_Delete3File(QMC_HANDLE handle, const char *name) { return NameRequest(handle, kDelete3, name); }

QMC_API int32_t QMC_Down3File(QMC_HANDLE handle, const char *pc_path, const char *name) {
  return DownPath(handle, kDown3, pc_path, name);
}
QMC_API int32_t QMC_DownMem3File(QMC_HANDLE handle, const void *data, uint32_t length, const char *name) {
  return DownMem(handle, kDown3, data, length, name);
}
// The name sent is RamName's name-plus-run form, not the plain name, under kDown3Ram.
QMC_API int32_t QMC_Down3FileRam(QMC_HANDLE handle, const char *pc_path, const char *name, int32_t run) {
  return OnOpenLink(handle, [&](ConnRecord &rec) -> int32_t {
    // The size matches RamName's array parameter exactly, so the compiler refuses any other
    // buffer.
    char ram[kRamNameMax + 16];
    const int32_t rc = RamName(rec, name, run, ram);
    return rc != err::kOk ? rc : Xfer_DownFile(rec, kDown3Ram, pc_path, ram);
  });
}
// Same as QMC_Down3FileRam, with the data taken from memory instead of a PC file.
QMC_API int32_t QMC_DownMem3FileRam(QMC_HANDLE handle, const void *data, uint32_t length, const char *name,
                                    int32_t run) {
  return OnOpenLink(handle, [&](ConnRecord &rec) -> int32_t {
    char ram[kRamNameMax + 16];
    const int32_t rc = RamName(rec, name, run, ram);
    return rc != err::kOk ? rc : Xfer_DownMem(rec, kDown3Ram, 0, data, length, ram);
  });
}
QMC_API int32_t QMC_Up3File(QMC_HANDLE handle, const char *pc_path, const char *name) {
  return UpPath(handle, kUp3, pc_path, name);
}
QMC_API int32_t QMC_Up3FileToMem(QMC_HANDLE handle, void *buffer, uint32_t size, const char *name,
                                 uint32_t *out_length) {
  return UpMem(handle, kUp3, buffer, size, name, out_length);
}

// Two 16-bit values, little-endian. For example, first 1 and second 2 are sent as bytes 01 00 02
// 00.
QMC_API int32_t QMC_Run3FileRam(QMC_HANDLE handle, uint16_t first, uint16_t second) {
  return OnOpenLink(handle, [&](ConnRecord &rec) {
    uint8_t args[4];
    PutLe16(args, first);
    PutLe16(args + 2, second);
    return Req_Blob(rec, kRun3Ram, args, sizeof args);
  });
}
// The selector goes to Req_GetRamSpace unchanged.
QMC_API int32_t QMC_3FileRamGetRemainSpace(QMC_HANDLE handle, uint16_t selector, int32_t *space) {
  return OnOpenLink(handle, [&](ConnRecord &rec) { return Req_GetRamSpace(rec, kRamSpace, selector, space); });
}

// The RAM download exports pass their stream number and arguments unchanged to the Ram_ functions;
// only the start-up and handle checks are added here.
QMC_API int32_t QMC_3FileRamDownBegin(QMC_HANDLE handle, uint16_t stream, int32_t argument, const char *name,
                                      int32_t *value) {
  return OnOpenLink(handle, [&](ConnRecord &rec) { return Ram_DownBegin(rec, stream, argument, name, value); });
}
QMC_API int32_t QMC_3FileRamDownPart(QMC_HANDLE handle, uint16_t stream, const char *data, uint32_t length,
                                     int32_t *value) {
  return OnOpenLink(handle, [&](ConnRecord &rec) { return Ram_DownPart(rec, stream, data, length, value); });
}
// The binary form passes the segment count, the offsets array and the data together.
QMC_API int32_t QMC_3FileRamDownPart_Bin(QMC_HANDLE handle, uint16_t stream, uint32_t segments,
                                         const uint32_t *offsets, const void *data, int32_t *value) {
  return OnOpenLink(handle,
                    [&](ConnRecord &rec) { return Ram_DownPartBin(rec, stream, segments, offsets, data, value); });
}
QMC_API int32_t QMC_3FileRamDownEnd(QMC_HANDLE handle, uint16_t stream) {
  return OnOpenLink(handle, [&](ConnRecord &rec) { return Ram_DownEnd(rec, stream); });
}

// The command is sent with its zero byte. The reply holds a 16-bit little-endian count followed by
// that many bytes, which are copied to out and zero-terminated, so out needs count + 1 bytes.
QMC_API int32_t QMC_ReadCmdBinPrefix(QMC_HANDLE handle, const char *command, uint8_t *out, uint32_t *out_length) {
  return OnOpenLink(handle, [&](ConnRecord &rec) -> int32_t {
    // command and out are required; out_length is optional.
    if (!command || !out) return err::kArgument;
    CommandPacket packet;
    const size_t n = std::strlen(command);
    // The command with its zero must fit the packet's argument area; a longer one is refused
    // before anything is sent.
    if (n + 1 > kReqAreaSize - kReqHeader) return err::kArgument;
    std::memcpy(packet.Arguments(), command, n + 1);
    // The length given includes the zero byte copied above.
    packet.Start(kBinPrefix, static_cast<uint32_t>(n + 1));
    ReplyPacket reply;
    const int32_t rc = Req_Raw(rec, &packet, &reply);
    if (rc != err::kOk) return rc;
    // A reply of fewer than 2 bytes has no count and gives kReplyLength.
    if (reply.DataLength() < 2) return Req_BadLength(reply, err::kReplyLength, "needed", 2);
    const uint32_t count = GetLe16(reply.Data());
    // Never more than the reply holds; the reply itself fits QMC_TEXT_OUT_MAX.
    if (count > reply.DataLength() - 2) return Req_BadLength(reply, err::kReplyLength, "for a prefix of", count);
    std::memcpy(out, reply.Data() + 2, count);
    // This writes one byte past count, so out receives count + 1 bytes.
    out[count] = 0;
    if (out_length) *out_length = count;
    return err::kOk;
  });
}

// Writes count floats, 4 bytes each, to the block named by its decimal number. For example, block
// 12 with count 100 sends 400 bytes named "12".
QMC_API int32_t QMC_FlashWritef(QMC_HANDLE handle, int32_t block, int32_t count, const float *values) {
  return OnOpenLink(handle, [&](ConnRecord &rec) -> int32_t {
    char name[8];
    const int32_t rc = FlashName(block, count, name);
    if (rc != err::kOk) return rc;
    return Xfer_DownMem(rec, kFlashDown, 0, values, static_cast<uint32_t>(count) * 4, name);
  });
}
// Reads up to count floats from the named block into values.
QMC_API int32_t QMC_FlashReadf(QMC_HANDLE handle, int32_t block, int32_t count, float *values, int32_t *read) {
  return OnOpenLink(handle, [&](ConnRecord &rec) -> int32_t {
    char name[8];
    const int32_t rc = FlashName(block, count, name);
    if (rc != err::kOk) return rc;
    uint32_t bytes = 0;
    const int32_t up = Xfer_UpMem(rec, kFlashUp, values, static_cast<uint32_t>(count) * 4, name, &bytes);
    // read is set to whole floats received, for example 402 bytes give 100. It is written even
    // when the transfer failed, then holding whatever byte count Xfer_UpMem left, starting from 0.
    if (read) *read = static_cast<int32_t>(bytes / 4);
    return up;
  });
}

// The firmware is no file of a store: what its name selects is the
// controller's, so the name goes as given.
QMC_API int32_t QMC_UpFirmFile(QMC_HANDLE handle, const char *pc_path, const char *name) {
  return OnOpenLink(handle, [&](ConnRecord &rec) { return Xfer_UpFile(rec, kFirmUp, pc_path, name); });
}
QMC_API int32_t QMC_UpFirmToMem(QMC_HANDLE handle, void *buffer, uint32_t size, const char *name,
                                uint32_t *out_length) {
  // Like QMC_UpFirmFile, the name goes to Xfer_UpMem without the Named check.
  return OnOpenLink(handle, [&](ConnRecord &rec) { return Xfer_UpMem(rec, kFirmUp, buffer, size, name, out_length); });
}

// Same enumeration as the program store, with kListFiles.
QMC_API int32_t QMC_FindFirstFile(QMC_HANDLE handle, char *name, int32_t *value) {
  return Enumerate(handle, kListFiles, kXferEnumFirst, name, value);
}
QMC_API int32_t QMC_FindNextFile(QMC_HANDLE handle, char *name, int32_t *value) {
  return Enumerate(handle, kListFiles, kXferEnumNext, name, value);
}
// The general file system's transfers reuse the program store's helpers, with kDownFiles and
// kUpFiles.
QMC_API int32_t QMC_DownFile(QMC_HANDLE handle, const char *pc_path, const char *name) {
  return DownPath(handle, kDownFiles, pc_path, name);
}
QMC_API int32_t QMC_DownMemFile(QMC_HANDLE handle, const void *data, uint32_t length, const char *name) {
  return DownMem(handle, kDownFiles, data, length, name);
}
QMC_API int32_t QMC_UpFile(QMC_HANDLE handle, const char *pc_path, const char *name) {
  return UpPath(handle, kUpFiles, pc_path, name);
}
QMC_API int32_t QMC_UpFileToMem(QMC_HANDLE handle, void *buffer, uint32_t size, const char *name,
                                uint32_t *out_length) {
  return UpMem(handle, kUpFiles, buffer, size, name, out_length);
}
// The same limits as QMC_Delete3File, under kDeleteFiles.
QMC_API int32_t QMC_DeleteFile(QMC_HANDLE handle, const char *name) { return NameRequest(handle, kDeleteFiles, name); }

}  // extern "C"
