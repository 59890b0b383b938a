/*
 * Builds, prepares and reads QAR archives: a header, a copy of the project image with each entry's
 * stored length and hash filled in, then each listed file's processed body in entry order.
 * Building checks every file first, processes each once, sizes the archive from the results, fills
 * it, then either enciphers it in whole blocks or applies the reflect encoding. Qar_Read undoes
 * whichever transform the header check shows, then checks the stated size, entry bounds, body
 * hashes and that only cipher padding follows the bodies. Qar_PrepareDown deciphers in place and
 * applies the reflect encoding instead.
 */
#include "pack/archive.h"

#include <cerrno>
#include <cstring>
#include <new>

#include "base/errors.h"
#include "base/file_bytes.h"
#include "base/trace.h"
#include "pack/byte_transforms.h"
#include "pack/file_types.h"
#include "pack/hashes.h"
#include "pack/project.h"
#include "pack/qlib.h"
#include "pack/qsecure.h"

namespace quelvo {
namespace {

constexpr char kQarMagic[4] = {'Q', 'A', 'R', 0};
constexpr size_t kImageAt = kQarHeader;
constexpr size_t kEntriesAt = kQarHeader + kQpjHeader;  // 96
// The total size is written as a 32-bit field at offset 4, so nothing larger can be stated.
constexpr uint64_t kMaxArchive = UINT32_MAX;

// Everything that can be known of the files before reading them: a missing
// file, a name that does not fit its type, a library too short to hold a body.
int32_t CheckFiles(const uint8_t *image, const std::string &base, std::vector<std::string> *paths) {
  // The image was already checked by Qpj_CheckToRead in Qar_BuildEx, so its count is trusted here.
  const uint32_t count = Qpj_Count(image);
  paths->reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t *entry = Qpj_Entry(image, i);
    const char *name = reinterpret_cast<const char *>(entry);
    const int32_t type = entry[26];
    if (!*name) return Trace_Fail(err::kFileNotExist, "project", nullptr, "entry %u has no name", i);
    paths->push_back(Pack_ResolvePath(base, name));
    uint64_t size = 0;
    // A nonzero result means the size could not be read; this returns without a trace of its own.
    if (File_Size(paths->back(), &size)) return err::kFileNotExist;
    if (!QprojType_FitsName(type, name)) return Trace_Fail(err::kFile, "project", name, "not a name of type %d", type);
    // A library needs at least one byte after its kQlibHeader-byte header.
    if ((type == kQtypeLibBasic || type == kQtypeLibPlc) && size < kQlibHeader + 1)
      return Trace_Fail(err::kQlbFile, "library file", paths->back().c_str(), "%llu bytes, no body",
                        static_cast<unsigned long long>(size));
  }
  return err::kOk;
}

int32_t NoMagic() { return Trace_Fail(err::kFile, "archive", nullptr, "no QAR magic"); }

void UpperAscii(std::string *s) {
  for (char &c : *s)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
}

// True when hash is the body's Program_TextHash, or the Str_Hash5 of a
// prefix that the builder ended with its zero byte (the processed length is
// not stored; it lies within the last 64 bytes of the stored length).
bool BodyHashFits(const uint8_t *body, uint32_t stored, uint32_t hash) {
  if (Program_TextHash(reinterpret_cast<const char *>(body), stored) == hash) return true;
  // The processed length is searched back from the end: stored 100 gives lo 36, h starts as the
  // hash of the first 36 bytes, and positions 36 to 99 are tried.
  const uint32_t lo = stored > 64 ? stored - 64 : 0;
  uint32_t h = Str_Hash5(body, lo);
  for (uint32_t l = lo; l < stored; ++l) {
    // h is the hash of body[0..l) here, so a match at a zero byte means that prefix was what the
    // builder hashed.
    if (body[l] == 0 && h == hash) return true;
    // Appends byte l to h: times 5 plus the byte read as signed, so 0x80 adds -128 modulo 2^32.
    h = h * 5u + uint32_t(int32_t(int8_t(body[l])));
  }
  return false;
}

}  // namespace

int32_t Qar_BuildEx(const uint8_t *projectImage, const char *folder, ByteVec *outArchive,
                    const char *password, uint8_t cipherFlag, uint32_t value) {
  if (!projectImage || !outArchive) return err::kArgument;
  // The image is validated before its count and entries are read.
  int32_t rc = Qpj_CheckToRead(projectImage);
  if (rc) return rc;
  const uint32_t count = Qpj_Count(projectImage);
  const size_t image_size = Qpj_ImageSize(count);
  try {
    std::vector<std::string> paths;
    // The folder gets a trailing separator so relative names in entries resolve under it.
    rc = CheckFiles(projectImage, Path_FolderWithSeparator(folder), &paths);
    if (rc) return rc;

    // Each file is read and processed once; the archive is sized from the
    // results and filled, so no buffer moves while it is being written.
    std::vector<ProcessedFile> files(count);
    std::vector<uint32_t> stored(count);
    uint64_t size = kQarHeader + image_size;
    for (uint32_t i = 0; i < count; ++i) {
      rc = Pack_ProcessFile(paths[i], Qpj_Entry(projectImage, i)[26], Qpj_PicPack(projectImage), &files[i]);
      if (rc) return rc;
      // A file's stored length depends on the next entry's type: when that type must start
      // 16-aligned, this body is padded; the last body never is.
      const bool aligned = i + 1 < count && QprojType_IsAligned16(Qpj_Entry(projectImage, i + 1)[26]);
      stored[i] = Qar_StoredLength(files[i].length, aligned);
      size += stored[i];
    }
    // The cipher works on whole kQsecureBlock blocks, so the size is rounded up; the extra bytes
    // stay zero.
    if (cipherFlag) size = RoundUp(size, kQsecureBlock);
    if (size > kMaxArchive)
      return Trace_Fail(err::kOs, "archive", nullptr, "%llu bytes, more than an archive holds",
                        static_cast<unsigned long long>(size));

    // Zero-filled, so body terminators, alignment padding, cipher padding and an absent password
    // digest need no writing.
    ByteVec archive(size_t(size), 0);
    uint8_t *a = archive.data();
    std::memcpy(a, kQarMagic, 4);
    // Header layout, as Qar_Read reads it back: magic at 0, total size at 4, cipher flag at 8,
    // password flag at 9, version at 10, value at 12, digest at 16.
    PutLe32(a + 4, uint32_t(size));
    a[8] = cipherFlag ? 1 : 0;
    PutLe16(a + 10, kQarVersion);
    PutLe32(a + 12, value);
    if (password && *password) {
      // Only ASCII letters are upper-cased before the MD5, so a password matches regardless of
      // their case.
      std::string upper = password;
      UpperAscii(&upper);
      a[9] = 1;
      Md5_OfString(upper.c_str(), a + 16);
    }
    std::memcpy(a + kImageAt, projectImage, image_size);
    PutLe32(a + kImageAt + 24, 0);
    size_t body_at = kQarHeader + image_size;
    for (uint32_t i = 0; i < count; ++i) {
      uint8_t *entry = Qpj_Entry(a + kImageAt, i);
      // Written into the archive's copy of the entry; the caller's project image stays unchanged.
      PutLe32(entry + 28, stored[i]);
      PutLe32(entry + 32, files[i].hash);
      if (files[i].length) std::memcpy(a + body_at, files[i].data.data(), files[i].length);
      body_at += stored[i];  // the zero after the data and the padding are already there
      // Swapping with an empty vector releases the body's memory now, which clear would not, so
      // peak use stays near one archive plus the unwritten bodies.
      ByteVec().swap(files[i].data);
    }
    // Enciphered archives are a whole number of blocks because of the rounding above; the other
    // branch uses the byte-reversible reflect encoding.
    if (cipherFlag) {
      for (size_t off = 0; off < archive.size(); off += kQsecureBlock) Qsecure_EncryptBlock(a + off);
    } else {
      Bytes_ReflectEncode(a, archive.size());
    }
    *outArchive = std::move(archive);
    return err::kOk;
  } catch (const std::bad_alloc &) {
    return Trace_Errno(err::kOs, "new", nullptr, ENOMEM);
  }
}

int32_t Qar_Build(const char *projectPath, ByteVec *outArchive, const char *password, uint8_t cipherFlag,
                  uint32_t value) {
  // Traces raised while building name the project file.
  const TraceScope about(projectPath);
  ByteVec image;
  std::string folder;
  int32_t rc = Qpj_ReadFile(projectPath, &image, &folder);
  if (rc) return rc;
  return Qar_BuildEx(image.data(), folder.c_str(), outArchive, password, cipherFlag, value);
}

int32_t Qar_WriteFile(const char *projectPath, const char *archivePath, const char *password, uint32_t value) {
  if (!archivePath) return err::kArgument;
  ByteVec archive;
  // Archives written to a file are always enciphered.
  int32_t rc = Qar_Build(projectPath, &archive, password, 1, value);
  if (rc) return rc;
  return File_WriteAll(archivePath, archive.data(), archive.size());
}

int32_t Qar_WriteFileEx(const uint8_t *projectImage, const char *folder, const char *archivePath,
                        const char *password, uint32_t value) {
  if (!archivePath) return err::kArgument;
  ByteVec archive;
  int32_t rc = Qar_BuildEx(projectImage, folder, &archive, password, 1, value);
  if (rc) return rc;
  return File_WriteAll(archivePath, archive.data(), archive.size());
}

bool Qar_CheckHeader(const uint8_t *archive, size_t length) {
  if (!archive || length < kQarHeader) return false;
  uint8_t block[kQsecureBlock];
  // Only the first block is deciphered, on a copy, so the caller's bytes stay untouched.
  std::memcpy(block, archive, sizeof block);
  Qsecure_DecryptBlock(block);
  return HasMagic(block, kQarMagic);
}

// Deciphers an archive in place up to the next whole block, which the buffer's capacity must hold,
// then turns it into its reflect-encoded form.
int32_t Qar_PrepareDown(uint8_t *archive, size_t size, size_t capacity) {
  if (!archive || size < kQarHeader || capacity < kQarHeader)
    return Trace_Fail(err::kFile, "archive", nullptr, "%zu bytes, fewer than its header", size);
  const size_t rounded = size_t(RoundUp(size, kQsecureBlock));
  if (rounded > capacity) return err::kArgument;
  for (size_t off = 0; off < rounded; off += kQsecureBlock) Qsecure_DecryptBlock(archive + off);
  // No magic after deciphering means the bytes were not an enciphered archive; the buffer is then
  // left deciphered.
  if (!HasMagic(archive, kQarMagic)) return NoMagic();
  Bytes_ReflectEncode(archive, rounded);
  return err::kOk;
}

int32_t Qar_Read(const uint8_t *archive, size_t size, QarContents *out) {
  if (!archive || !out || size < kEntriesAt)
    return Trace_Fail(err::kFile, "archive", nullptr, "%zu bytes, fewer than its header and project", size);
  try {
    // Works on a copy; each file's offset refers to out->plain.
    out->plain.assign(archive, archive + size);
  } catch (const std::bad_alloc &) {
    return Trace_Errno(err::kOs, "new", nullptr, ENOMEM);
  }
  uint8_t *p = out->plain.data();
  // The header check decides the transform: an enciphered archive must be whole blocks, any other
  // must show the magic after reflect decoding.
  if (Qar_CheckHeader(p, size)) {
    if (size % kQsecureBlock) return Trace_Fail(err::kFile, "archive", nullptr, "enciphered, but not whole blocks");
    for (size_t off = 0; off < size; off += kQsecureBlock) Qsecure_DecryptBlock(p + off);
  } else {
    Bytes_ReflectDecode(p, size);
    if (!HasMagic(p, kQarMagic)) return NoMagic();
  }
  out->size = GetLe32(p + 4);
  out->cipherFlag = p[8];
  out->passwordFlag = p[9];
  out->version = GetLe16(p + 10);
  out->value = GetLe32(p + 12);
  std::memcpy(out->digest, p + 16, 16);
  // The stated size must equal the length given, so truncated or extended archives are refused.
  if (out->size != size)
    return Trace_Fail(err::kFile, "archive", nullptr, "%u bytes stated, %zu there", out->size, size);

  // The entries must lie inside the archive before their names are read.
  const uint8_t *image = p + kImageAt;
  const uint32_t count = Qpj_Count(image);
  // The count is capped before Qpj_ImageSize so the bound below uses a limited entry table.
  if (count > kQpjMaxFiles) return Trace_Fail(err::kFileLength, "archive", nullptr, "%u files listed", count);
  uint64_t at = kQarHeader + Qpj_ImageSize(count);
  if (at > size) return Trace_Fail(err::kFile, "archive", nullptr, "%u entries do not fit", count);
  int32_t rc = Qpj_Check(image);
  if (rc) return rc;
  out->files.clear();
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t *entry = Qpj_Entry(image, i);
    QarFileView f;
    f.name = reinterpret_cast<const char *>(entry);
    f.type = entry[26];
    f.autorun = entry[27];
    f.stored = GetLe32(entry + 28);
    f.hash = GetLe32(entry + 32);
    f.offset = size_t(at);
    // An empty body is refused; at never exceeds size here, since each accepted body fits, so size
    // - at cannot wrap.
    if (f.stored == 0 || f.stored > size - at)
      return Trace_Fail(err::kFile, "archive", f.name.c_str(), "a body of %u bytes does not fit", f.stored);
    // BodyHashFits allows for the body's trailing zero and padding not being part of the hashed
    // text.
    if (!BodyHashFits(p + at, f.stored, f.hash)) return Trace_Fail(err::kFile, "archive", f.name.c_str(), "wrong hash");
    at += f.stored;
    out->files.push_back(std::move(f));
  }
  // Only the cipher's padding may follow the last body.
  const uint64_t end = out->cipherFlag ? RoundUp(at, kQsecureBlock) : at;
  // Rounding follows the header's cipher flag, so an enciphered archive may end in zero padding up
  // to the next block, and a plain one not at all.
  if (end != size)
    return Trace_Fail(err::kFile, "archive", nullptr, "%zu bytes where its bodies end at %llu", size,
                      static_cast<unsigned long long>(end));
  return err::kOk;
}

}  // namespace quelvo
