// The binary project image (QpjImage): a 64-byte QpjHeader and one 36-byte
// QarEntry per file, built from a project's text form or from one program
// file, and filled with each file's stored length and body hash.
//
// QpjHeader: 0 "QPJ\0" | 4 "1.0\0" | 8 four zero bytes | 12 u16 file count
//   14 u8 0 | 15 u8 hour (UTC) | 16 u8 minute | 17 u8 hour again | 18 u8 month
//   19 u8 day | 20 u16 year | 22 u16 0 | 24 u32 0 | 28 u32 picture packing
//   32 32 zero bytes
// QarEntry: 0 name (26 bytes, zero-terminated) | 26 u8 type | 27 u8 auto-run
//   28 u32 stored length | 32 u32 body hash
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "pack/pack_files.h"

namespace quelvo {

constexpr size_t kQpjHeader = 64;
constexpr size_t kQarEntry = 36;
constexpr size_t kQpjNameField = 26;
constexpr size_t kQpjNameMax = 25;
constexpr uint32_t kQpjMaxFiles = 1000;
constexpr size_t kQpjMaxImage = kQpjHeader + kQarEntry * kQpjMaxFiles;  // 36,064
constexpr size_t kFolderMax = 259;

inline uint32_t Qpj_Count(const uint8_t *image) { return GetLe16(image + 12); }
inline uint32_t Qpj_PicPack(const uint8_t *image) { return GetLe32(image + 28); }
inline size_t Qpj_ImageSize(uint32_t count) { return kQpjHeader + kQarEntry * size_t(count); }
inline uint8_t *Qpj_Entry(uint8_t *image, uint32_t i) { return image + kQpjHeader + kQarEntry * size_t(i); }
inline const uint8_t *Qpj_Entry(const uint8_t *image, uint32_t i) {
  return image + kQpjHeader + kQarEntry * size_t(i);
}

// Checks an image in memory: 20011 without the magic or with a name that
// does not end within its 26 bytes, 20012 with more than 1000 files.
int32_t Qpj_Check(const uint8_t *image);
// Qpj_Check for an image whose files are to be read from its folder: also
// 20011 for a name that leaves the folder (Pack_NameStaysInFolder).
int32_t Qpj_CheckToRead(const uint8_t *image);

// The space a body of processed length L takes in an archive: (L + 4) down
// to a multiple of 4, or, before a type 14 or 15 entry, up to a multiple of 16.
uint32_t Qar_StoredLength(uint64_t processedLength, bool nextAligned16);

// One project file as the archive carries it: read from folder + name and
// processed by its type (normalised program text, library body, program
// section, decoded HMI data, picture record, or the file as it is).
struct ProcessedFile {
  ByteVec data;  // the processed bytes (length L); may hold a zero after them
  size_t length = 0;
  uint32_t hash = 0;
};
int32_t Pack_ProcessFile(const std::string &path, int32_t type, uint32_t picPack, ProcessedFile *out);

// Fills an image header (count, packing value, the UTC stamp from the
// replaceable wall clock).
void Qpj_WriteHeader(uint8_t *image, uint32_t count, uint32_t picPack);

// Project image from an INI project file (".qpj"): 20002 without image or
// path, 20013 a folder over 259 characters or a name over 25 bytes, 20011
// not ".qpj" or a listed name that leaves the project folder, 20014 a
// missing project file. The image must hold 64 + 36 x count bytes (at most 36,064).
// Empty file places get a zeroed entry.
int32_t Qpj_MakeMultiFile(uint8_t *image, char *outFolder, const char *projectPath);
// Project image of one ".bas" or ".plc" program (100 bytes).
int32_t Qpj_MakeOneFile(uint8_t *image, char *outFolder, const char *programPath);

// Fills the stored length and hash of every entry from the files in folder.
int32_t Qpj_BuildImageMem(const char *folder, uint8_t *image);
// Checks a binary project file held in memory: 20012 for a size other than
// 64 + 36 x count (or a count over 1000), 20011 as Qpj_Check.
int32_t Qpj_CheckFileBytes(const uint8_t *data, size_t size);
// Reads a binary project file (20014 missing, 20006 short read) and fills it
// with Qpj_BuildImageMem from the project file's folder.
int32_t Qpj_BuildImage(const char *projectPath, ByteVec *outImage);
// Reads and checks a binary project file without filling it; outFolder
// gets its folder.
int32_t Qpj_ReadFile(const char *projectPath, ByteVec *outImage, std::string *outFolder);

}  // namespace quelvo
