/*
 * Maps file names to project type codes using the text after the last dot, looked up
 * case-insensitively in a fixed table. A ".qlb" library instead takes its type from the library's
 * own header through Qlib_FileType. The name-to-type checks share Path_HasExt, which needs the
 * path to be strictly longer than the extension.
 */
#include "pack/file_types.h"

#include <strings.h>

#include <cstring>

#include "pack/qlib.h"

namespace quelvo {
namespace {

struct ExtType {
  const char *ext;
  int32_t type;
};

// Several extensions share a type (".nc", ".cnc" and ".g"; ".jpg", ".jpe" and ".jpeg"). ".png" has
// no entry, so QprojFileType returns -1 for it even though Pic_IsPictureFile accepts it.
constexpr ExtType kTable[] = {
    {".bas", kQtypeBasic}, {".plc", kQtypePlc},   {".hmi", kQtypeHmi},   {".q3p", kQtypeQ3p},
    {".nc", kQtypeNc},     {".cnc", kQtypeNc},    {".g", kQtypeNc},      {".qfg", kQtypeQfg},
    {".so", kQtypeSo},     {".dll", kQtypeDll},   {".o", kQtypeObject},  {".qml", kQtypeQml},
    {".bmp", kQtypeBmp},   {".jpg", kQtypeJpeg},  {".jpe", kQtypeJpeg},  {".jpeg", kQtypeJpeg},
    {".gif", kQtypeGif},   {".qft", kQtypeFont},  {".ttf", kQtypeTtf},
};

bool HasAnyExt(const char *name, std::initializer_list<const char *> exts) {
  for (const char *e : exts)
    if (Path_HasExt(name, e)) return true;
  return false;
}

}  // namespace

bool Path_HasExt(const char *path, const char *extension) {
  if (!path || !extension) return false;
  size_t n = std::strlen(path), e = std::strlen(extension);
  // At least one character must come before the extension: "x.bas" matches ".bas", but ".bas"
  // alone does not.
  if (e >= n) return false;
  return ::strcasecmp(path + (n - e), extension) == 0;
}

int32_t QprojFileType(const char *path) {
  if (!path) return kQtypeNone;
  const char *dot = std::strrchr(path, '.');
  if (!dot) return kQtypeNone;
  if (::strcasecmp(dot, ".qlb") == 0) {
    int32_t type = kQtypeLibBasic;
    // A nonzero result means the header could not be read, so the type falls back to 2; otherwise
    // it is the type Qlib_FileType wrote.
    if (Qlib_FileType(path, nullptr, nullptr, &type) != 0) return kQtypeLibBasic;
    return type;
  }
  for (const ExtType &t : kTable)
    if (::strcasecmp(dot, t.ext) == 0) return t.type;
  return kQtypeNone;
}

bool Pic_IsPictureFile(const char *path) {
  return HasAnyExt(path, {".jpg", ".bmp", ".gif", ".jpe", ".png", ".jpeg"});
}

bool QprojType_FitsName(int32_t type, const char *name) {
  switch (type) {
    case kQtypeBasic: return Path_HasExt(name, ".bas");
    case kQtypeLibBasic:
    case kQtypeLibPlc: return Path_HasExt(name, ".qlb");
    case kQtypePlc: return Path_HasExt(name, ".plc");
    case kQtypeHmi: return Path_HasExt(name, ".hmi");
    case kQtypeNc: return HasAnyExt(name, {".nc", ".cnc", ".g"});
    case kQtypeFont: return Path_HasExt(name, ".qft");
    case kQtypeTtf: return Path_HasExt(name, ".ttf");
    // Any picture type from 20 to 29 accepts any picture extension, so a ".png" name fits type 21;
    // all other types accept any name.
    default: return QprojType_IsPicture(type) ? Pic_IsPictureFile(name) : true;
  }
}

}  // namespace quelvo
