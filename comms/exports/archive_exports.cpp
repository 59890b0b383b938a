// Projects, program archives and library files: the offline half of the
// packaging chain, and starting a program of the controller's project. The
// online exports that send archives build them with the same calls and hand
// them to the bulk transfer engine.
#include <cstring>

#include "core/req_core.h"
#include "exports/export_prologue.h"
#include "pack/archive.h"
#include "pack/file_types.h"
#include "pack/hashes.h"
#include "pack/project.h"
#include "pack/qlib.h"
#include "quelvo.h"

namespace quelvo {
namespace {

constexpr uint16_t REQ_RUN_PROGRAM = 103;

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
    return err::kFile;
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
    if (!programName) return Req_Word(rec, REQ_RUN_PROGRAM);
    return Req_Blob(rec, REQ_RUN_PROGRAM, programName, uint32_t(std::strlen(programName)));
  });
}

}  // extern "C"
