// The one-byte type code every project file carries, derived from its
// extension, and the extension tests the packaging code shares. Extensions
// are compared without regard to ASCII letter case.
#pragma once
#include <cstdint>

namespace quelvo {

enum QprojType : int32_t {
  kQtypeNone = -1,  // stored in a project entry as 0xFF
  kQtypeBasic = 1,
  kQtypeLibBasic = 2,
  kQtypeLibPlc = 3,
  kQtypePlc = 4,
  kQtypeHmi = 5,
  kQtypeQ3p = 6,
  kQtypeNc = 7,
  kQtypeQfg = 13,
  kQtypeSo = 14,
  kQtypeDll = 15,
  kQtypeObject = 16,
  kQtypeQml = 19,
  kQtypePictureFirst = 20,
  kQtypeBmp = 21,
  kQtypeJpeg = 22,
  kQtypeGif = 23,
  kQtypePictureLast = 29,
  kQtypeFont = 40,
  kQtypeTtf = 41,
};

inline bool QprojType_IsPicture(int32_t type) {
  return type >= kQtypePictureFirst && type <= kQtypePictureLast;
}
// Types whose body the controller wants on a 16-byte step from the one before.
inline bool QprojType_IsAligned16(int32_t type) { return type == kQtypeSo || type == kQtypeDll; }

// True when extension (lower case, with its dot) is shorter than path and
// path ends in it.
bool Path_HasExt(const char *path, const char *extension);

// The type code of the extension after the last '.'; for ".qlb" the type in
// the library file's header (2 when it cannot be read). -1 for anything else.
int32_t QprojFileType(const char *path);

// ".jpg", ".bmp", ".gif", ".jpe", ".png" or ".jpeg".
bool Pic_IsPictureFile(const char *path);

// True when the file name fits the type as an archive entry: 1 ".bas",
// 2/3 ".qlb", 4 ".plc", 5 ".hmi", 7 ".nc"/".cnc"/".g", 20-29 a picture,
// 40 ".qft", 41 ".ttf"; any other type takes any name.
bool QprojType_FitsName(int32_t type, const char *name);

}  // namespace quelvo
