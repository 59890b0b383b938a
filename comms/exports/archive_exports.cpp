// Projects, program archives and library files, and their way to the
// controller: archives sent to its flash (110), as a fresh build (100) or
// into its RAM to run at once (102); starting a program of its project and
// reading its current project back. The online exports build with the same
// calls as the offline ones and hand the bytes to the bulk transfer engine.
#include <cstring>
#include <limits>

#include "base/trace.h"
#include "core/req_core.h"
#include "exports/export_prologue.h"
#include "pack/archive.h"
#include "pack/file_types.h"
#include "pack/hashes.h"
#include "pack/project.h"
#include "pack/qlib.h"
#include "quelvo.h"
#include "transfer/xfer.h"

namespace quelvo {
namespace {

constexpr uint16_t kReqRunProgram = 103;
constexpr uint16_t kXferArchiveFlash = 110;
constexpr uint16_t kXferArchiveBuild = 100;
constexpr uint16_t kXferArchiveRamRun = 102;
constexpr uint16_t kXferCurrentProject = 302;

// Archives go to the controller in the transformed form: the block cipher is
// for archives kept as files.
constexpr uint8_t kTransformed = 0;

// A whole archive file; the transfer's length field is 32 bits wide.
int32_t ReadArchiveFile(const char *path, ByteVec *out) {
  if (!path) return err::kArgument;
  const int32_t rc = File_ReadAll(path, out);
  if (rc != err::kOk) return rc;
  if (out->size() <= std::numeric_limits<uint32_t>::max()) return err::kOk;
  return Trace_Fail(err::kFileLength, "archive", path, "more than 4 GiB");
}

int32_t SendArchive(ConnRecord &rec, uint16_t code, const ByteVec &archive, const char *controller_name) {
  return Xfer_DownArchive(rec, code, archive.data(), uint32_t(archive.size()), controller_name);
}

// The RAM run of an enciphered archive: deciphered and transformed in a copy
// rounded up to the cipher's blocks, the rounding zero-filled.
int32_t SendEncipheredToRam(ConnRecord &rec, const uint8_t *archive, size_t length) {
  ByteVec copy(size_t(RoundUp(length, kQarHeader)), 0);
  std::memcpy(copy.data(), archive, length);
  const int32_t rc = Qar_PrepareDown(copy.data(), length, copy.size());
  return rc != err::kOk ? rc : SendArchive(rec, kXferArchiveRamRun, copy, nullptr);
}

// A project built into an archive and sent; a build error is returned before
// anything goes out.
template <typename Build>
int32_t BuildAndSend(QMC_HANDLE handle, uint16_t code, Build &&build) {
  return OnOpenLink(handle, [&](ConnRecord &rec) -> int32_t {
    ByteVec archive;
    const int32_t rc = build(&archive);
    return rc != err::kOk ? rc : SendArchive(rec, code, archive, nullptr);
  });
}

// From a binary project file, or from an image and the folder of its files.
int32_t SendProjectFile(QMC_HANDLE handle, uint16_t code, const char *projectPath, const char *password,
                        uint32_t value) {
  return BuildAndSend(handle, code, [&](ByteVec *archive) {
    return Qar_Build(projectPath, archive, password, kTransformed, value);
  });
}
int32_t SendProjectImage(QMC_HANDLE handle, uint16_t code, const uint8_t *projectImage, const char *folder,
                         const char *password, uint32_t value) {
  return BuildAndSend(handle, code, [&](ByteVec *archive) {
    return Qar_BuildEx(projectImage, folder, archive, password, kTransformed, value);
  });
}

}  // namespace
}  // namespace quelvo

using namespace quelvo;

extern "C" {

QMC_API int32_t QMC_MakeQar(const char *projectPath, const char *archivePath, const char *password,
                            uint32_t value) {
  return Unlinked([&] { return Qar_WriteFile(projectPath, archivePath, password, value); });
}

QMC_API int32_t QMC_MakeQar2(const uint8_t *projectImage, const char *folder, const char *archivePath,
                             const char *password, uint32_t value) {
  return Unlinked([&] { return Qar_WriteFileEx(projectImage, folder, archivePath, password, value); });
}

QMC_API int32_t QMC_MakeOneFileQpj(uint8_t *image, char *outFolder, const char *programPath) {
  return Unlinked([&] { return Qpj_MakeOneFile(image, outFolder, programPath); });
}

QMC_API int32_t QMC_MakeMultiFileQpj(uint8_t *image, char *outFolder, const char *projectPath) {
  return Unlinked([&] { return Qpj_MakeMultiFile(image, outFolder, projectPath); });
}

QMC_API int32_t QMC_MakeRealQpj(const char *projectPath, uint8_t *outImage, uint32_t bufferSize) {
  return Unlinked([&]() -> int32_t {
    if (!outImage) return err::kArgument;
    ByteVec image;
    int32_t rc = Qpj_BuildImage(projectPath, &image);
    if (rc) return rc;
    if (image.size() > bufferSize) return err::kBufferTooSmall;
    std::memcpy(outImage, image.data(), image.size());
    return err::kOk;
  });
}

QMC_API int32_t QMC_MakeRealQpjMem(const char *folder, uint8_t *image) {
  return Unlinked([&] { return Qpj_BuildImageMem(folder, image); });
}

QMC_API int32_t QMC_MakeQlib(const char *sourcePath, const char *libPath) {
  return Unlinked([&]() -> int32_t {
    if (Path_HasExt(sourcePath, ".bas")) return Qlib_Build(sourcePath, libPath);
    if (Path_HasExt(sourcePath, ".plc")) return Qlib_BuildPlc(sourcePath, libPath);
    return Trace_Fail(err::kFile, "library file", sourcePath, "not a .bas or .plc file");
  });
}

QMC_API int32_t QMC_GetQlibGlobalDefine(const char *libPath, char *outText, uint32_t outSize) {
  return Unlinked([&] { return Qlib_GlobalDefine(libPath, outText, outSize); });
}

QMC_API int32_t QMC_GetQlibFileType(const char *libPath, int32_t *outType) {
  return Unlinked([&]() -> int32_t {
    if (!outType) return err::kArgument;
    return Qlib_FileType(libPath, nullptr, nullptr, outType);
  });
}

QMC_API int32_t QMC_CalStringHash(const void *data, uint32_t length, uint32_t *outHash) {
  return Unlinked([&]() -> int32_t {
    if (!outHash || (!data && length)) return err::kArgument;
    *outHash = data ? Str_Hash5(data, length) : 0;
    return err::kOk;
  });
}

QMC_API int32_t QMC_RunQarFile(QMC_HANDLE handle, const char *programName) {
  return OnOpenLink(handle, [&](ConnRecord &rec) {
    if (!programName) return Req_Word(rec, kReqRunProgram);
    return Req_Blob(rec, kReqRunProgram, programName, uint32_t(std::strlen(programName)));
  });
}

QMC_API int32_t QMC_DownQar(QMC_HANDLE handle, const char *archivePath, const char *controllerName) {
  return OnOpenLink(handle, [&](ConnRecord &rec) -> int32_t {
    ByteVec archive;
    const int32_t rc = ReadArchiveFile(archivePath, &archive);
    return rc != err::kOk ? rc : SendArchive(rec, kXferArchiveFlash, archive, controllerName);
  });
}

QMC_API int32_t QMC_DownMemQar(QMC_HANDLE handle, const void *archive, uint32_t length,
                               const char *controllerName) {
  return OnOpenLink(handle, [&](ConnRecord &rec) {
    return Xfer_DownArchive(rec, kXferArchiveFlash, archive, length, controllerName);
  });
}

QMC_API int32_t QMC_DownQarToRamAndRun(QMC_HANDLE handle, const char *archivePath) {
  return OnOpenLink(handle, [&](ConnRecord &rec) -> int32_t {
    ByteVec archive;
    const int32_t rc = ReadArchiveFile(archivePath, &archive);
    if (rc != err::kOk) return rc;
    // Taken as enciphered without looking: no enciphered archive leaves a
    // partial block, so a file that does would only be sent as garbage.
    if (archive.size() % kQarHeader)
      return Trace_Fail(err::kFile, "archive", archivePath, "not whole %zu-byte blocks", kQarHeader);
    return SendEncipheredToRam(rec, archive.data(), archive.size());
  });
}

QMC_API int32_t QMC_DownMemQarToRamAndRun(QMC_HANDLE handle, const void *archive, uint32_t length) {
  return OnOpenLink(handle, [&](ConnRecord &rec) -> int32_t {
    if (!archive || length == 0) return err::kArgument;
    if (length < kQarHeader)
      return Trace_Fail(err::kFile, "archive", nullptr, "%u bytes, fewer than its header", length);
    const auto *bytes = static_cast<const uint8_t *>(archive);
    if (Qar_CheckHeader(bytes, length)) return SendEncipheredToRam(rec, bytes, length);
    return Xfer_DownArchive(rec, kXferArchiveRamRun, archive, length, nullptr);
  });
}

QMC_API int32_t QMC_MakeQarAndRamRun(QMC_HANDLE handle, const char *projectPath, const char *password,
                                     uint32_t value) {
  return SendProjectFile(handle, kXferArchiveRamRun, projectPath, password, value);
}

QMC_API int32_t QMC_MakeQarAndRamRun2(QMC_HANDLE handle, const uint8_t *projectImage, const char *folder,
                                      const char *password, uint32_t value) {
  return SendProjectImage(handle, kXferArchiveRamRun, projectImage, folder, password, value);
}

QMC_API int32_t QMC_MakeQarAndDown(QMC_HANDLE handle, const char *projectPath, const char *password,
                                   uint32_t value) {
  return SendProjectFile(handle, kXferArchiveBuild, projectPath, password, value);
}

QMC_API int32_t QMC_MakeQarAndDown2(QMC_HANDLE handle, const uint8_t *projectImage, const char *folder,
                                    const char *password, uint32_t value) {
  return SendProjectImage(handle, kXferArchiveBuild, projectImage, folder, password, value);
}

QMC_API int32_t QMC_UpCurQpjToMem(QMC_HANDLE handle, void *buffer, uint32_t bufferSize, uint32_t *outLength) {
  return OnOpenLink(handle, [&](ConnRecord &rec) {
    return Xfer_UpMem(rec, kXferCurrentProject, buffer, bufferSize, nullptr, outLength);
  });
}

}  // extern "C"
