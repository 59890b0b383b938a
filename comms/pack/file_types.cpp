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

constexpr ExtType kTable[] = {
    {".bas", QTYPE_BASIC}, {".plc", QTYPE_PLC},   {".hmi", QTYPE_HMI},   {".q3p", QTYPE_Q3P},
    {".nc", QTYPE_NC},     {".cnc", QTYPE_NC},    {".g", QTYPE_NC},      {".qfg", QTYPE_QFG},
    {".so", QTYPE_SO},     {".dll", QTYPE_DLL},   {".o", QTYPE_OBJECT},  {".qml", QTYPE_QML},
    {".bmp", QTYPE_BMP},   {".jpg", QTYPE_JPEG},  {".jpe", QTYPE_JPEG},  {".jpeg", QTYPE_JPEG},
    {".gif", QTYPE_GIF},   {".qft", QTYPE_FONT},  {".ttf", QTYPE_TTF},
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
  if (e >= n) return false;
  return ::strcasecmp(path + (n - e), extension) == 0;
}

int32_t QprojFileType(const char *path) {
  if (!path) return QTYPE_NONE;
  const char *dot = std::strrchr(path, '.');
  if (!dot) return QTYPE_NONE;
  if (::strcasecmp(dot, ".qlb") == 0) {
    int32_t type = QTYPE_LIB_BASIC;
    if (Qlib_FileType(path, nullptr, nullptr, &type) != 0) return QTYPE_LIB_BASIC;
    return type;
  }
  for (const ExtType &t : kTable)
    if (::strcasecmp(dot, t.ext) == 0) return t.type;
  return QTYPE_NONE;
}

bool Pic_IsPictureFile(const char *path) {
  return HasAnyExt(path, {".jpg", ".bmp", ".gif", ".jpe", ".png", ".jpeg"});
}

bool QprojType_FitsName(int32_t type, const char *name) {
  switch (type) {
    case QTYPE_BASIC: return Path_HasExt(name, ".bas");
    case QTYPE_LIB_BASIC:
    case QTYPE_LIB_PLC: return Path_HasExt(name, ".qlb");
    case QTYPE_PLC: return Path_HasExt(name, ".plc");
    case QTYPE_HMI: return Path_HasExt(name, ".hmi");
    case QTYPE_NC: return HasAnyExt(name, {".nc", ".cnc", ".g"});
    case QTYPE_FONT: return Path_HasExt(name, ".qft");
    case QTYPE_TTF: return Path_HasExt(name, ".ttf");
    default: return QprojType_IsPicture(type) ? Pic_IsPictureFile(name) : true;
  }
}

}  // namespace quelvo
