// Where a navigation key takes the focus: the next shown cell to the left
// or right, above or below, along the row for Tab and Shift+Tab (wrapping
// to the next or previous line), to either end for Home and End, and by a
// page for Page Up and Down. Hidden rows and columns (size 0) are passed
// over; the fixed rows and columns are never reached. No window, no grid:
// the sizes alone decide.
#pragma once

#include <vector>

#include "gridrecords.h"
#include "gridroles.h"

struct GridKeySpace {
  int fixedRows = 0;
  int fixedCols = 0;
  // Every row's height, by row, and every column's width, by display
  // column; their counts are the table's.
  const std::vector<int>& rowHeights;
  const std::vector<int>& columnWidths;
};

struct GridKeyMove {
  // The cell the focus goes to: from itself when the key cannot move it.
  CCellID to;
  // How it went there, for scrolling it into view.
  GridStep step = GridStep::kJump;
};

// Every column's width by display column, for a GridKeySpace.
std::vector<int> DisplayColumnWidths(const IGridShape& shape, const IGridSizes& sizes);

// True for the keys NextCellForKey moves by.
bool IsNavigationKey(unsigned key);

// The move key (with mods: MK_SHIFT, MK_CONTROL) makes from `from`.
// pageRows: for Page Up and Down, how many rows the page scroll moved the
// first scrolling row (0 when it could not move: the focus then goes to the
// first or last row).
GridKeyMove NextCellForKey(unsigned key, unsigned mods, CCellID from, const GridKeySpace& space, int pageRows = 0);
