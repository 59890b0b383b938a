/*
 * Maps a navigation key to the cell the focus goes to, using only the row heights and column
 * widths in a GridKeySpace; a size of 0 marks a hidden row or column. Shown answers the nearest
 * shown row or column in a direction. It searches no lower than the first non-fixed index and no
 * higher than the last index. It returns -1 when there is none, and the caller then leaves that
 * coordinate unchanged. NextCellForKey copies `from`, changes only what the key moves, and records
 * a GridStep for scrolling. DisplayColumnWidths builds the columnWidths vector it reads.
 */
#include "keynavigation.h"

#include <algorithm>

namespace {

class Shown {
 public:
  // An empty vector gives a last index of -1, so RightOf and Below then find nothing.
  explicit Shown(const GridKeySpace& space)
      : m_Space(space),
        m_nLastRow(static_cast<int>(space.rowHeights.size()) - 1),
        m_nLastCol(static_cast<int>(space.columnWidths.size()) - 1) {}
  int LastRow() const { return m_nLastRow; }
  int LastCol() const { return m_nLastCol; }
  // No bounds check: r must lie in [0, LastRow()].
  bool Row(int r) const { return m_Space.rowHeights[static_cast<size_t>(r)] > 0; }
  bool Col(int c) const { return m_Space.columnWidths[static_cast<size_t>(c)] > 0; }
  // The nearest shown column or row beyond the one given; -1 for none.
  int LeftOf(int c) const {
    for (--c; c >= m_Space.fixedCols; --c)
      if (Col(c)) return c;
    return -1;
  }
  int RightOf(int c) const {
    for (++c; c <= m_nLastCol; ++c)
      if (Col(c)) return c;
    return -1;
  }
  int Above(int r) const {
    for (--r; r >= m_Space.fixedRows; --r)
      if (Row(r)) return r;
    return -1;
  }
  int Below(int r) const {
    for (++r; r <= m_nLastRow; ++r)
      if (Row(r)) return r;
    return -1;
  }

 private:
  const GridKeySpace& m_Space;
  const int m_nLastRow;
  const int m_nLastCol;
};

}  // namespace

std::vector<int> DisplayColumnWidths(const IGridShape& shape, const IGridSizes& sizes) {
  std::vector<int> widths(static_cast<size_t>(shape.GetColumnCount()));
  for (size_t c = 0; c < widths.size(); ++c) widths[c] = sizes.GetColumnWidth(static_cast<int>(c));
  return widths;
}

bool IsNavigationKey(unsigned key) {
  switch (key) {
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
    case VK_TAB:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_HOME:
    case VK_END: return true;
    default: return false;
  }
}

GridKeyMove NextCellForKey(unsigned key, unsigned mods, CCellID from, const GridKeySpace& space, int pageRows) {
  const Shown shown(space);
  const bool ctrl = mods & MK_CONTROL, shift = mods & MK_SHIFT;
  const int fr = space.fixedRows, fc = space.fixedCols;
  const int lastRow = shown.LastRow(), lastCol = shown.LastCol();
  // Page and Home/End keys never set the step, so they keep kJump.
  GridKeyMove move{from, GridStep::kJump};
  CCellID& next = move.to;
  const bool backTab = key == VK_TAB && shift;
  if (key == VK_LEFT || backTab) {
    move.step = GridStep::kLeft;
    int col = shown.LeftOf(next.col);
    // Shift+Tab wraps to the end of the row above.
    if (backTab && col < 0) {
      const int row = shown.Above(next.row);
      if (row >= 0) {
        next.row = row;
        // LeftOf(lastCol + 1) tests lastCol itself first. With widths [40, 30, 0], it skips hidden
        // column 2 and returns 1.
        col = shown.LeftOf(lastCol + 1);
        move.step = GridStep::kPreviousLine;
      }
    }
    // At the first shown cell of the first scrolling row, Shift+Tab finds no column or row, so the
    // cell stays and the step stays kLeft.
    if (col >= 0) next.col = col;
  } else if (key == VK_RIGHT || key == VK_TAB) {
    move.step = GridStep::kRight;
    int col = shown.RightOf(next.col);
    if (key == VK_TAB && col < 0) {
      const int row = shown.Below(next.row);
      if (row >= 0) {
        next.row = row;
        // RightOf(fc - 1) is the first shown scrolling column.
        col = shown.RightOf(fc - 1);
        move.step = GridStep::kNextLine;
      }
    }
    if (col >= 0) next.col = col;
  } else if (key == VK_UP) {
    move.step = GridStep::kUp;
    const int row = shown.Above(next.row);
    if (row >= 0) next.row = row;
  } else if (key == VK_DOWN) {
    move.step = GridStep::kDown;
    const int row = shown.Below(next.row);
    if (row >= 0) next.row = row;
  } else if (key == VK_PRIOR || key == VK_NEXT) {
    // pageRows is added for both keys, so Page Up needs a negative count. For example, with fr 1,
    // lastRow 50, row 45 and pageRows 10, the row becomes min(50, 55) = 50. The loop below then
    // steps back over hidden rows, never past fr.
    if (pageRows == 0)
      next.row = key == VK_PRIOR ? fr : lastRow;
    else
      next.row = std::max(fr, std::min(lastRow, next.row + pageRows));
    // Never onto a hidden row: back to the nearest shown one.
    if (key == VK_NEXT)
      while (next.row > fr && !shown.Row(next.row)) --next.row;
    else
      while (next.row < lastRow && !shown.Row(next.row)) ++next.row;
  } else if (key == VK_HOME) {
    // Home without Ctrl keeps the row and goes to the first shown column. The loop below moves the
    // row down off a hidden row.
    if (ctrl) next.row = fr;
    const int col = shown.RightOf(fc - 1);
    if (col >= 0) next.col = col;
    while (next.row < lastRow && !shown.Row(next.row)) ++next.row;
  } else if (key == VK_END) {
    // End mirrors Home. It goes to the last shown column, and the loop below moves the row up off
    // a hidden row, stopping at fr.
    if (ctrl) next.row = lastRow;
    const int col = shown.LeftOf(lastCol + 1);
    if (col >= 0) next.col = col;
    while (next.row > fr && !shown.Row(next.row)) --next.row;
  }
  return move;
}
