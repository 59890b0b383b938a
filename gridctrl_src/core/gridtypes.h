// Value types shared by the grid core and its window: colours, points,
// rectangles, the font record and the text format flags. Nothing here needs
// a display.
#pragma once

#include <climits>
#include <cstdint>
#include <string>

// 0x00BBGGRR, as the grid's owners and its records use it.
using COLORREF = uint32_t;

// An attribute holding this takes the value of the matching default cell.
constexpr COLORREF CLR_DEFAULT_MARKER = 0xFF000000u;
constexpr uint32_t GRID_DEFAULT_FORMAT = 0xFFFFFFFFu;
constexpr uint32_t GRID_DEFAULT_MARGIN = 0xFFFFFFFFu;

constexpr COLORREF GridRGB(unsigned r, unsigned g, unsigned b) {
  return (r & 0xFFu) | ((g & 0xFFu) << 8) | ((b & 0xFFu) << 16);
}
constexpr unsigned GridRValue(COLORREF c) { return c & 0xFFu; }
constexpr unsigned GridGValue(COLORREF c) { return (c >> 8) & 0xFFu; }
constexpr unsigned GridBValue(COLORREF c) { return (c >> 16) & 0xFFu; }

// Positions and sizes are summed in 64 bits and handed out as ints.
inline int ClampToGridInt(int64_t v) {
  return static_cast<int>(v < INT_MIN ? INT_MIN : v > INT_MAX ? INT_MAX : v);
}

struct GridPoint {
  int x = 0;
  int y = 0;
};

struct GridSize {
  int cx = 0;
  int cy = 0;
  bool operator==(const GridSize& o) const { return cx == o.cx && cy == o.cy; }
};

// Right and bottom are exclusive for filling and clipping, as a window
// system rectangle is; the grid's cell rectangles keep them inclusive and
// grow them by one where they fill.
struct GridRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool IsEmpty() const { return right <= left || bottom <= top; }
  void Deflate(int l, int t, int r, int b) { left += l; top += t; right -= r; bottom -= b; }
  void Deflate(int d) { Deflate(d, d, d, d); }
  void Inflate(int d) { Deflate(-d); }
  void Offset(int dx, int dy) { left += dx; right += dx; top += dy; bottom += dy; }
  bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
  bool operator==(const GridRect& o) const {
    return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
  }
  bool operator!=(const GridRect& o) const { return !(*this == o); }
};

// The font record a cell carries by value (60 bytes, face name in UTF-8).
// A negative height is the character height in pixels; an escapement of 900
// or -900 (tenths of a degree) marks vertical text.
struct LOGFONT {
  int32_t lfHeight = 0;
  int32_t lfWidth = 0;
  int32_t lfEscapement = 0;
  int32_t lfOrientation = 0;
  int32_t lfWeight = 400;
  uint8_t lfItalic = 0;
  uint8_t lfUnderline = 0;
  uint8_t lfStrikeOut = 0;
  uint8_t lfCharSet = 0;
  uint8_t lfOutPrecision = 0;
  uint8_t lfClipPrecision = 0;
  uint8_t lfQuality = 0;
  uint8_t lfPitchAndFamily = 0;
  char lfFaceName[32] = {};
};
static_assert(sizeof(LOGFONT) == 60, "font record is 60 bytes");

bool operator==(const LOGFONT& a, const LOGFONT& b);
inline bool operator!=(const LOGFONT& a, const LOGFONT& b) { return !(a == b); }
LOGFONT MakeGridFont(const char* face, int pixelHeight, int weight = 400);

// Text format flags, same values as the window system's text drawing flags;
// interpreted by GridDrawText (textlayout.h).
constexpr uint32_t DT_TOP = 0x0;
constexpr uint32_t DT_LEFT = 0x0;
constexpr uint32_t DT_CENTER = 0x1;
constexpr uint32_t DT_RIGHT = 0x2;
constexpr uint32_t DT_VCENTER = 0x4;
constexpr uint32_t DT_BOTTOM = 0x8;
constexpr uint32_t DT_WORDBREAK = 0x10;
constexpr uint32_t DT_SINGLELINE = 0x20;
constexpr uint32_t DT_EXPANDTABS = 0x40;
constexpr uint32_t DT_NOCLIP = 0x100;
constexpr uint32_t DT_CALCRECT = 0x400;
constexpr uint32_t DT_NOPREFIX = 0x800;
constexpr uint32_t DT_PATH_ELLIPSIS = 0x4000;
constexpr uint32_t DT_END_ELLIPSIS = 0x8000;
constexpr uint32_t DT_WORD_ELLIPSIS = 0x40000;

// System colours and metrics the grid asks its platform for.
constexpr int COLOR_WINDOW = 5;
constexpr int COLOR_WINDOWTEXT = 8;
constexpr int COLOR_HIGHLIGHT = 13;
constexpr int COLOR_HIGHLIGHTTEXT = 14;
constexpr int COLOR_BTNFACE = 15;
constexpr int COLOR_BTNSHADOW = 16;
constexpr int COLOR_3DSHADOW = 16;
constexpr int COLOR_3DFACE = 15;
constexpr int COLOR_3DHIGHLIGHT = 20;
constexpr int COLOR_3DDKSHADOW = 21;

constexpr int SM_CXVSCROLL = 2;
constexpr int SM_CYHSCROLL = 3;
constexpr int SM_CXBORDER = 5;
constexpr int SM_CYBORDER = 6;
// The side of a check box as the toolkit draws it (a number of our own).
constexpr int SM_CXCHECKBOX = 0x1001;

// Scroll bars and scroll requests.
constexpr int SB_HORZ = 0;
constexpr int SB_VERT = 1;
constexpr int SB_BOTH = 3;
constexpr int SB_LINEUP = 0;
constexpr int SB_LINELEFT = 0;
constexpr int SB_LINEDOWN = 1;
constexpr int SB_LINERIGHT = 1;
constexpr int SB_PAGEUP = 2;
constexpr int SB_PAGELEFT = 2;
constexpr int SB_PAGEDOWN = 3;
constexpr int SB_PAGERIGHT = 3;
constexpr int SB_THUMBPOSITION = 4;
constexpr int SB_THUMBTRACK = 5;
constexpr int SB_TOP = 6;
constexpr int SB_LEFT = 6;
constexpr int SB_BOTTOM = 7;
constexpr int SB_RIGHT = 7;
constexpr int SB_ENDSCROLL = 8;

// Modifier and button flags of pointer and key events.
constexpr unsigned MK_LBUTTON = 0x1;
constexpr unsigned MK_RBUTTON = 0x2;
constexpr unsigned MK_SHIFT = 0x4;
constexpr unsigned MK_CONTROL = 0x8;

// Virtual keys, as the window system numbers them.
constexpr unsigned VK_LBUTTON = 0x01;  // also: the first character of a mouse-started edit
constexpr unsigned VK_BACK = 0x08;
constexpr unsigned VK_TAB = 0x09;
constexpr unsigned VK_RETURN = 0x0D;
constexpr unsigned VK_ESCAPE = 0x1B;
constexpr unsigned VK_SPACE = 0x20;
constexpr unsigned VK_PRIOR = 0x21;
constexpr unsigned VK_NEXT = 0x22;
constexpr unsigned VK_END = 0x23;
constexpr unsigned VK_HOME = 0x24;
constexpr unsigned VK_LEFT = 0x25;
constexpr unsigned VK_UP = 0x26;
constexpr unsigned VK_RIGHT = 0x27;
constexpr unsigned VK_DOWN = 0x28;
constexpr unsigned VK_INSERT = 0x2D;
constexpr unsigned VK_DELETE = 0x2E;
constexpr unsigned VK_ADD = 0x6B;
constexpr unsigned VK_F2 = 0x71;
