// Cell addresses, cell blocks, the item record, the cell state flags and the
// notification records the grid sends to its owner.
#pragma once

#include <cstdint>
#include <string>

#include "gridtypes.h"

// A row and column pair; the default (-1, -1) fails IsValid.
struct CCellID {
  int row = -1;
  int col = -1;
  CCellID() = default;
  CCellID(int r, int c) : row(r), col(c) {}
  // Checks only that both indices are non-negative, not that they lie inside the table
  // (IGridShape::IsValid does that).
  bool IsValid() const { return row >= 0 && col >= 0; }
  bool operator==(const CCellID& o) const { return row == o.row && col == o.col; }
  bool operator!=(const CCellID& o) const { return !(*this == o); }
};

// A block of cells from (min row, min column) to (max row, max column), both corners included.
class CCellArea {
 public:
  // With no arguments every bound is -1, so the block starts invalid.
  CCellArea(int minRow = -1, int minCol = -1, int maxRow = -1, int maxCol = -1) {
    Set(minRow, minCol, maxRow, maxCol);
  }
  void Set(int minRow = -1, int minCol = -1, int maxRow = -1, int maxCol = -1) {
    m_nMinRow = minRow;
    m_nMinCol = minCol;
    m_nMaxRow = maxRow;
    m_nMaxCol = maxCol;
  }
  int GetMinRow() const { return m_nMinRow; }
  int GetMinCol() const { return m_nMinCol; }
  int GetMaxRow() const { return m_nMaxRow; }
  int GetMaxCol() const { return m_nMaxCol; }
  void SetMinRow(int v) { m_nMinRow = v; }
  void SetMinCol(int v) { m_nMinCol = v; }
  void SetMaxRow(int v) { m_nMaxRow = v; }
  void SetMaxCol(int v) { m_nMaxCol = v; }
  // Needs all four bounds non-negative and the max corner not before the min corner; a block from
  // (3,1) to (2,4) fails.
  bool IsValid() const {
    return m_nMinRow >= 0 && m_nMinCol >= 0 && m_nMaxRow >= 0 && m_nMaxCol >= 0 &&
           m_nMaxRow >= m_nMinRow && m_nMaxCol >= m_nMinCol;
  }
  // No validity test: callers check the block first.
  bool Contains(int row, int col) const {
    // Both bounds are inclusive: the block (1,1)-(2,2) contains (2,2) but not (3,2).
    return m_nMinRow <= row && row <= m_nMaxRow && m_nMinCol <= col && col <= m_nMaxCol;
  }
  bool Contains(const CCellID& id) const { return Contains(id.row, id.col); }
  CCellID GetTopLeft() const { return CCellID(m_nMinRow, m_nMinCol); }
  CCellArea Intersect(const CCellArea& o) const;
  bool operator==(const CCellArea& o) const {
    return m_nMinRow == o.m_nMinRow && m_nMinCol == o.m_nMinCol && m_nMaxRow == o.m_nMaxRow &&
           m_nMaxCol == o.m_nMaxCol;
  }
  bool operator!=(const CCellArea& o) const { return !(*this == o); }

 private:
  int m_nMinRow, m_nMinCol, m_nMaxRow, m_nMaxCol;
};

// Which CELL_INFO fields are valid.
constexpr uint32_t CELL_INFO_TEXT = 0x001;
// Each bit marks one field of CELL_INFO as filled in, so a reader takes only the fields whose bit
// is set in mask.
constexpr uint32_t CELL_INFO_IMAGE = 0x002;
constexpr uint32_t CELL_INFO_DATA = 0x004;
constexpr uint32_t CELL_INFO_STATE = 0x008;
constexpr uint32_t CELL_INFO_BACKCOLOUR = 0x010;
constexpr uint32_t CELL_INFO_TEXTCOLOUR = 0x020;
constexpr uint32_t CELL_INFO_FORMAT = 0x040;
constexpr uint32_t CELL_INFO_FONT = 0x080;
constexpr uint32_t CELL_INFO_MARGIN = 0x100;

// Cell state flags.
constexpr uint32_t CELL_STATE_FOCUS = 0x01;
// Bits of CELL_INFO::state; several may be set at once.
constexpr uint32_t CELL_STATE_SELECTED = 0x02;
constexpr uint32_t CELL_STATE_DROPTARGET = 0x04;
constexpr uint32_t CELL_STATE_READONLY = 0x08;
constexpr uint32_t CELL_STATE_FIXED = 0x10;
constexpr uint32_t CELL_STATE_FIXEDROW = 0x20;
constexpr uint32_t CELL_STATE_FIXEDCOL = 0x40;
constexpr uint32_t CELL_STATE_MODIFIED = 0x80;

// Describes one cell's contents and look; mask tells which members carry values.
struct CELL_INFO {
  int row = 0;
  int col = 0;
  uint32_t mask = 0;
  uint32_t state = 0;
  uint32_t format = 0;
  // -1 stands for no image.
  int image = -1;
  // The marker value leaves the colour to the cell's default.
  COLORREF bkColour = CLR_DEFAULT_MARKER;
  COLORREF fgColour = CLR_DEFAULT_MARKER;
  intptr_t data = 0;
  LOGFONT font;
  uint32_t margin = 0;
  std::string text;
};

// Header of every notification: sender, its control id, the code.
struct GRID_NMHDR {
  void* hwndFrom = nullptr;
  int idFrom = 0;
  int code = 0;
};

// Notification naming one cell; -1 stands for no row or column.
struct CELL_NOTIFY {
  GRID_NMHDR hdr;
  int row = -1;
  int col = -1;
};

// Carries a CELL_INFO for the receiver to fill in, for requests such as GRID_NEED_CELL_INFO.
struct CELL_REQUEST {
  GRID_NMHDR hdr;
  CELL_INFO item;
};

// Notification carrying a block of cells, such as the rows and columns of GRID_CACHE_RANGE.
struct RANGE_HINT {
  GRID_NMHDR hdr;
  CCellArea range;  // all -1 after construction
};

// Notification codes.
constexpr int NM_CLICK = -2;
constexpr int NM_DBLCLK = -3;
constexpr int NM_RCLICK = -5;
constexpr int GRID_SEL_CHANGING = -100;
constexpr int GRID_SEL_CHANGED = -101;
constexpr int GRID_EDIT_STARTING = -105;
constexpr int GRID_EDIT_ENDED = -106;
constexpr int GRID_DRAG_STARTING = -109;
constexpr int GRID_CACHE_RANGE = -113;
constexpr int GRID_NEED_CELL_INFO = -150;

// Selected-cell map key: the full 32-bit column and row, so that rows
// beyond 65535 do not land on the keys of low rows.
inline uint64_t CellKey(int row, int col) {
  // The column fills the high 32 bits and the row the low 32. Row 70000, column 3 gives (3 << 32)
  // | 70000. A negative index is cast to uint32_t first, so -1 fills its half with 0xFFFFFFFF.
  return (static_cast<uint64_t>(static_cast<uint32_t>(col)) << 32) | static_cast<uint32_t>(row);
}
