// The one-byte type code every project file carries, derived from its
// extension, and the extension tests the packaging code shares. Extensions
// are compared without regard to ASCII letter case.
#pragma once
#include <cstdint>

namespace quelvo {

enum QprojType : int32_t {
  QTYPE_NONE = -1,  // stored in a project entry as 0xFF
  QTYPE_BASIC = 1,
  QTYPE_LIB_BASIC = 2,
  QTYPE_LIB_PLC = 3,
  QTYPE_PLC = 4,
  QTYPE_HMI = 5,
  QTYPE_Q3P = 6,
  QTYPE_NC = 7,
  QTYPE_QFG = 13,
  QTYPE_SO = 14,
  QTYPE_DLL = 15,
  QTYPE_OBJECT = 16,
  QTYPE_QML = 19,
  QTYPE_PICTURE_FIRST = 20,
  QTYPE_BMP = 21,
  QTYPE_JPEG = 22,
  QTYPE_GIF = 23,
  QTYPE_PICTURE_LAST = 29,
  QTYPE_FONT = 40,
  QTYPE_TTF = 41,
};

inline bool QprojType_IsPicture(int32_t type) {
  return type >= QTYPE_PICTURE_FIRST && type <= QTYPE_PICTURE_LAST;
}
// Types whose body the controller wants on a 16-byte step from the one before.
inline bool QprojType_IsAligned16(int32_t type) { return type == QTYPE_SO || type == QTYPE_DLL; }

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
