/*
 * Builds and checks the binary project image laid out in project.h, one caller-owned buffer that
 * every step edits in place. Qpj_MakeMultiFile or Qpj_MakeOneFile writes the header and each
 * entry's name, type and auto-run. Qpj_BuildImageMem then reads each named file from the folder
 * through Pack_ProcessFile and writes its stored length and hash into the entry. Qpj_ReadFile and
 * Qpj_CheckFileBytes take a finished image back from disk, so Qpj_BuildImage can refill it.
 */
#include "pack/project.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <new>

#include "base/errors.h"
#include "base/file_bytes.h"
#include "base/mono_clock.h"
#include "base/trace.h"
#include "pack/byte_transforms.h"
#include "pack/file_types.h"
#include "pack/hashes.h"
#include "pack/picture.h"
#include "pack/project_ini.h"
#include "pack/qlib.h"

namespace quelvo {
namespace {

constexpr char kQpjMagic[4] = {'Q', 'P', 'J', 0};

// Copies the folder for the caller: 20013 when it does not fit its 260 bytes.
int32_t GiveFolder(const std::string &folder, char *outFolder) {
  // kFolderMax is 259, so a folder that passes leaves room for its terminating zero in the
  // caller's 260-byte buffer; a null outFolder gets only the check.
  if (folder.size() > kFolderMax)
    return Trace_Fail(err::kFileNameTooLong, "project", folder.c_str(), "a folder longer than %zu bytes", kFolderMax);
  if (outFolder) std::memcpy(outFolder, folder.c_str(), folder.size() + 1);
  return err::kOk;
}

// The folder (also copied for the caller) and the file name of the file a
// project image is made from: 20002 for an empty path, 20013 for a folder
// over 259 characters or a name over 25 bytes.
int32_t SplitSource(const char *path, char *outFolder, std::string *folder, std::string *name) {
  Path_Split(path, folder);
  int32_t rc = GiveFolder(*folder, outFolder);
  if (rc) return rc;
  rc = Path_FileName(path, name);
  if (rc) return rc;
  // 25 bytes at most, so the name and its zero fit the 26-byte field that Qpj_Check requires to
  // end.
  if (name->size() <= kQpjNameMax) return err::kOk;
  return Trace_Fail(err::kFileNameTooLong, "project", path, "a file name longer than %zu bytes", kQpjNameMax);
}

// Zeroing first gives the name its terminator, since only its bytes are copied. It also leaves the
// stored length at 28 and the hash at 32 at zero until Qpj_BuildImageMem fills them.
void WriteEntry(uint8_t *entry, const std::string &name, uint8_t type, uint8_t autorun) {
  std::memset(entry, 0, kQarEntry);
  std::memcpy(entry, name.data(), name.size());
  entry[26] = type;
  entry[27] = autorun;
}

// Text_Normalise shrinks the text in place and the hash covers only the first out->length bytes,
// but the whole buffer moves to out, so data can be longer than length.
int32_t ProcessText(ByteVec *data, ProcessedFile *out) {
  out->length = Text_Normalise(reinterpret_cast<char *>(data->data()), data->size());
  out->hash = Program_TextHash(reinterpret_cast<const char *>(data->data()), out->length);
  out->data = std::move(*data);
  return err::kOk;
}

}  // namespace

// Only the header and the listed entries are read, so the caller must hold 64 + 36 x count bytes;
// Qpj_CheckFileBytes proves that size first for images from a file.
int32_t Qpj_Check(const uint8_t *image) {
  if (!HasMagic(image, kQpjMagic)) return Trace_Fail(err::kFile, "project", nullptr, "no QPJ magic");
  const uint32_t count = Qpj_Count(image);
  if (count > kQpjMaxFiles) return Trace_Fail(err::kFileLength, "project", nullptr, "%u files listed", count);
  for (uint32_t i = 0; i < count; ++i)
    if (!std::memchr(Qpj_Entry(image, i), 0, kQpjNameField))
      return Trace_Fail(err::kFile, "project", nullptr, "the name of entry %u does not end", i);
  return err::kOk;
}

// Runs after Qpj_Check has shown that every name ends, so Pack_NameStaysInFolder always gets a
// terminated string.
int32_t Qpj_CheckToRead(const uint8_t *image) {
  int32_t rc = Qpj_Check(image);
  if (rc) return rc;
  const uint32_t count = Qpj_Count(image);
  for (uint32_t i = 0; i < count; ++i)
    if (!Pack_NameStaysInFolder(reinterpret_cast<const char *>(Qpj_Entry(image, i))))
      return Trace_Fail(err::kFile, "project", reinterpret_cast<const char *>(Qpj_Entry(image, i)),
                        "a name that climbs out of the project folder");
  return err::kOk;
}

// Rounding L + 4 down keeps at least one byte past the body: L = 10 gives 14, down to 12, and L =
// 12 gives 16. Before a 16-aligned entry, 12 becomes 16.
uint32_t Qar_StoredLength(uint64_t processedLength, bool nextAligned16) {
  uint64_t g = RoundDown(processedLength + 4, 4);
  if (nextAligned16) g = RoundUp(g, 16);
  return uint32_t(g);
}

// Each branch leaves data, length and hash in out; the library and program readers append a zero
// that length leaves out. An allocation failure in any branch becomes the ENOMEM result instead of
// escaping.
int32_t Pack_ProcessFile(const std::string &path, int32_t type, uint32_t picPack, ProcessedFile *out) {
  try {
    if (type == kQtypeLibBasic || type == kQtypeLibPlc) {
      uint32_t length = 0;
      int32_t rc = Qlib_Read(path.c_str(), &out->data, &length, &out->hash);
      out->length = length;
      return rc;
    }
    if (type == kQtypePlc) {
      uint32_t length = 0;
      int32_t rc = Qpc_Read(path.c_str(), &out->data, &length, &out->hash);
      out->length = length;
      return rc;
    }
    if (QprojType_IsPicture(type)) {
      uint32_t length = 0;
      // picPack is reduced to 0 or 1, and the hash covers only the record's length.
      int32_t rc = Pic_FromImageFile(path.c_str(), int(picPack != 0), &out->data, &length);
      if (rc) return rc;
      out->length = length;
      out->hash = Str_Hash5(out->data.data(), length);
      return err::kOk;
    }
    ByteVec data;
    int32_t rc = File_ReadAll(path, &data);
    if (rc) return rc;
    if (type == kQtypeBasic) return ProcessText(&data, out);
    // HMI data is decoded in place before hashing, so the hash is over the decoded bytes.
    if (type == kQtypeHmi) Bytes_ReflectDecode(data.data(), data.size());
    out->length = data.size();
    out->hash = Str_Hash5(data.data(), data.size());
    out->data = std::move(data);
    return err::kOk;
  } catch (const std::bad_alloc &) {
    return Trace_Errno(err::kOs, "new", path.c_str(), ENOMEM);
  }
}

// Bytes not written here stay zero, as the layout needs; the count is cut to 16 bits, which any
// count up to 1000 survives.
void Qpj_WriteHeader(uint8_t *image, uint32_t count, uint32_t picPack) {
  std::memset(image, 0, kQpjHeader);
  std::memcpy(image, kQpjMagic, 4);
  std::memcpy(image + 4, "1.0", 4);
  PutLe16(image + 12, uint16_t(count));
  std::time_t now = std::time_t(NowUtcSeconds());
  std::tm utc{};
  gmtime_r(&now, &utc);
  image[15] = uint8_t(utc.tm_hour);
  image[16] = uint8_t(utc.tm_min);
  image[17] = uint8_t(utc.tm_hour);  // the format carries the hour twice
  image[18] = uint8_t(utc.tm_mon + 1);
  image[19] = uint8_t(utc.tm_mday);
  PutLe16(image + 20, uint16_t(utc.tm_year + 1900));
  PutLe32(image + 28, picPack);
}

// The INI file is read only at the first GetString. If File_Size fails first, the result is 20014
// with no trace, rather than a header built from defaults.
int32_t Qpj_MakeMultiFile(uint8_t *image, char *outFolder, const char *projectPath) {
  if (!image) return err::kArgument;
  std::string folder, name;
  int32_t rc = SplitSource(projectPath, outFolder, &folder, &name);
  if (rc) return rc;
  if (!Path_HasExt(projectPath, ".qpj")) return Trace_Fail(err::kFile, "project", projectPath, "not a .qpj file");
  uint64_t size = 0;
  if (File_Size(projectPath, &size) != 0) return err::kFileNotExist;

  ProjectIni ini;
  ini.SetPath(projectPath);
  const uint32_t pic_pack = uint32_t(Ini_Decimal(ini.GetString("Controller", "PicPack", "0")));
  int32_t files = Ini_Decimal(ini.GetString("Controller", "Files", "0"));
  // Clamped to 0..1000: Files=-3 gives 0 and Files=5000 gives 1000, so the entries always fit
  // within kQpjMaxImage.
  const uint32_t count = files < 0 ? 0 : files > int32_t(kQpjMaxFiles) ? kQpjMaxFiles : uint32_t(files);
  Qpj_WriteHeader(image, count, pic_pack);

  const std::string lookup_folder = Path_FolderWithSeparator(folder.c_str());
  // INI keys count from 1 (File1, AutoRun1), entries from 0.
  for (uint32_t i = 1; i <= count; ++i) {
    const std::string n = std::to_string(i);
    std::string file = ini.GetString("FileList", ("File" + n).c_str(), "");
    uint8_t *entry = Qpj_Entry(image, i - 1);
    // A missing FileN leaves a zeroed entry, which Qpj_BuildImageMem later rejects as having no
    // name.
    if (file.empty()) {
      std::memset(entry, 0, kQarEntry);
      continue;
    }
    if (file.size() > kQpjNameMax)
      return Trace_Fail(err::kFileNameTooLong, "project", file.c_str(), "a file name longer than %zu bytes",
                        kQpjNameMax);
    if (!Pack_NameStaysInFolder(file.c_str()))
      return Trace_Fail(err::kFile, "project", file.c_str(), "a name that climbs out of the project folder");
    const int32_t type = QprojFileType(Pack_ResolvePath(lookup_folder, file.c_str()).c_str());
    // A missing AutoRunN gives -1, which the uint8_t cast stores as 255.
    const int32_t autorun = Ini_Decimal(ini.GetString("FileList", ("AutoRun" + n).c_str(), "-1"));
    WriteEntry(entry, file, uint8_t(type), uint8_t(autorun));
  }
  return err::kOk;
}

// Writes a one-entry image with picture packing 0; the entry holds only the file name, to be found
// in the folder copied to outFolder.
int32_t Qpj_MakeOneFile(uint8_t *image, char *outFolder, const char *programPath) {
  if (!image) return err::kArgument;
  std::string folder, name;
  int32_t rc = SplitSource(programPath, outFolder, &folder, &name);
  if (rc) return rc;
  uint8_t type;
  if (Path_HasExt(programPath, ".bas"))
    type = kQtypeBasic;
  else if (Path_HasExt(programPath, ".plc"))
    type = kQtypePlc;
  else
    return Trace_Fail(err::kFile, "project", programPath, "not a .bas or .plc file");
  Qpj_WriteHeader(image, 1, 0);
  WriteEntry(Qpj_Entry(image, 0), name, type, 0);
  return err::kOk;
}

// Entries are filled in place one by one, so when a file fails, the entries before it already
// carry their new length and hash.
int32_t Qpj_BuildImageMem(const char *folder, uint8_t *image) {
  if (!image) return err::kArgument;
  int32_t rc = Qpj_CheckToRead(image);
  if (rc) return rc;
  const std::string base = Path_FolderWithSeparator(folder);
  const uint32_t count = Qpj_Count(image);
  for (uint32_t i = 0; i < count; ++i) {
    uint8_t *entry = Qpj_Entry(image, i);
    const char *name = reinterpret_cast<const char *>(entry);
    const int32_t type = entry[26];
    if (!*name) return Trace_Fail(err::kFileNotExist, "project", nullptr, "entry %u has no name", i);
    if (!QprojType_FitsName(type, name)) return Trace_Fail(err::kFile, "project", name, "not a name of type %d", type);
    ProcessedFile file;
    rc = Pack_ProcessFile(Pack_ResolvePath(base, name), type, Qpj_PicPack(image), &file);
    if (rc) return rc;
    // Alignment follows the next entry's type, so the last entry is never rounded to 16.
    const bool aligned = i + 1 < count && QprojType_IsAligned16(Qpj_Entry(image, i + 1)[26]);
    PutLe32(entry + 28, Qar_StoredLength(file.length, aligned));
    PutLe32(entry + 32, file.hash);
  }
  return err::kOk;
}

int32_t Qpj_CheckFileBytes(const uint8_t *data, size_t size) {
  // The size is checked before the count is read from offset 12; it must then equal 64 + 36 x
  // count exactly.
  if (size < kQpjHeader)
    return Trace_Fail(err::kFileLength, "project", nullptr, "%zu bytes, fewer than its header", size);
  if (!HasMagic(data, kQpjMagic)) return Trace_Fail(err::kFile, "project", nullptr, "no QPJ magic");
  const uint32_t count = Qpj_Count(data);
  if (count > kQpjMaxFiles || size != Qpj_ImageSize(count))
    return Trace_Fail(err::kFileLength, "project", nullptr, "%zu bytes for %u files", size, count);
  return Qpj_Check(data);
}

int32_t Qpj_ReadFile(const char *projectPath, ByteVec *outImage, std::string *outFolder) {
  if (!projectPath) return err::kArgument;
  const TraceScope about(projectPath);
  int32_t rc = File_ReadAll(projectPath, outImage);
  if (rc) return rc;
  rc = Qpj_CheckFileBytes(outImage->data(), outImage->size());
  if (rc) return rc;
  // The folder is set only after the bytes have passed the checks.
  Path_Split(projectPath, outFolder);
  return err::kOk;
}

int32_t Qpj_BuildImage(const char *projectPath, ByteVec *outImage) {
  std::string folder;
  int32_t rc = Qpj_ReadFile(projectPath, outImage, &folder);
  if (rc) return rc;
  return Qpj_BuildImageMem(folder.c_str(), outImage->data());
}

}  // namespace quelvo
