// Laying the grid out on printed pages: the pure arithmetic of splitting
// rows over pages. The drawing of a page is CGridCore's (gridcore_print.cpp).
#pragma once

#include <vector>

#include "gridtypes.h"

// The first row of each page, for the body rows from firstRow on, given
// every row's height. A row that does not fit after others starts a new
// page; a row taller than a whole page gets a page of its own (printed
// clipped); rows of height 0 never start a page. Without body rows there is
// one page, starting at heights.size(). False (and no pages) when
// pageHeight is 0 or less.
bool SplitRowsIntoPages(const std::vector<int>& heights, int firstRow, int pageHeight, std::vector<int>* pageStarts);

// Print settings, in lines of the printer font or its average character
// width.
struct GridPrintMargins {
  int header = 2;
  int footer = 2;
  int left = 4;
  int right = 4;
  int top = 1;
  int bottom = 1;
  int gap = 1;
};

// The id in the application's string table of the title printed at the
// right of each page header.
constexpr unsigned GRID_STRING_APP_TITLE = 1;

// The page being printed, and the area the header or footer draws in
// (grid units, inclusive).
struct GridPrintInfo {
  int currentPage = 1;
  int lastPage = 0;
  GridRect drawRect;
};
