// Whole-file reading and writing for the packaging layer, and the rules by
// which a project's file names become paths on this system.
//
// Projects travel between systems: their names may use '\' or '/' as the
// folder separator, may differ in letter case from the files on disk, and a
// project written on another system may hold names in GB18030 rather than
// UTF-8. Pack_ResolvePath hides all of that; the bytes in a project entry are
// never changed.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/le_bytes.h"

namespace quelvo {

using ByteVec = std::vector<uint8_t>;

// The whole file. 20014 when it cannot be opened, 20006 when memory fails or
// fewer bytes than its size are read.
int32_t File_ReadAll(const std::string &path, ByteVec *out);
// Creates or truncates the file ("wb") and writes all bytes: 20014 when it
// cannot be created, 20006 when it is written short.
int32_t File_WriteAll(const std::string &path, const uint8_t *data, size_t size);

// outFolder = path up to and including its last '\' or '/'; empty when the
// path holds neither (the project's files are then taken from the current
// folder).
void Path_Split(const char *path, std::string *outFolder);
// The part after the last '\' or '/' (the whole path without either); 20002
// for a null or empty path.
int32_t Path_FileName(const char *path, std::string *outName);
// The folder as files are looked up under it: a folder ending in neither '\'
// nor '/' gets '/'; an empty or null folder stays empty (current folder).
std::string Path_FolderWithSeparator(const char *folder);

// A name listed in a project as this system reads it: a name that is not
// valid UTF-8 is read as GB18030, and '\' becomes '/'.
std::string Pack_LocalName(const char *name);
// True when a name listed in a project stays inside the project folder: it
// neither begins with a separator nor has a ".." component, with either
// separator, read as Pack_LocalName reads it.
bool Pack_NameStaysInFolder(const char *name);

// The path on this system of a name listed in a project, under folder (as
// Path_FolderWithSeparator gives it): '\' becomes '/', a name that is not
// valid UTF-8 is read as GB18030, and when that file does not exist each
// component is looked up without regard to ASCII letter case. Returns the
// best candidate even when nothing matches, so that opening it fails as a
// missing file.
std::string Pack_ResolvePath(const std::string &folder, const char *name);

// True when the bytes are well-formed UTF-8.
bool Text_IsUtf8(const char *text, size_t length);

// Round x up or down to a multiple of the power of two m.
constexpr uint64_t RoundUp(uint64_t x, uint64_t m) { return (x + m - 1) & ~(m - 1); }
constexpr uint64_t RoundDown(uint64_t x, uint64_t m) { return x & ~(m - 1); }

// The four-byte magic of the packaging formats: three letters and a zero.
inline bool HasMagic(const uint8_t *p, const char letters[4]) {
  return p[0] == uint8_t(letters[0]) && p[1] == uint8_t(letters[1]) && p[2] == uint8_t(letters[2]) &&
         p[3] == 0;
}

}  // namespace quelvo
