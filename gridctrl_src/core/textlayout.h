// Text drawing with the DT_* format flags on an IGridDC: alignment, single
// line, word break, end ellipsis and the DT_CALCRECT measure.
//
// A line is laid out and measured only as far as its room can show it: a
// text of a megabyte costs what a text of its rectangle's width costs, and
// no toolkit is asked for the width of a line millions of pixels long
// (which overflows its fixed-point coordinates).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "gridhost.h"

// No measure comes out wider or taller than this: no window can be larger
// (the window system's coordinates are 16-bit), so autosizing a cell to a
// longer text gains nothing.
constexpr int kGridTextExtentLimit = 32767;

// Draws text in rect (exclusive right and bottom) and returns the height
// of the lines laid out. Lines below what can be seen are not laid out.
// With DT_CALCRECT nothing is drawn: rect's right and bottom are set to
// bound the laid-out text, at most kGridTextExtentLimit each way.
int GridDrawText(IGridDC& dc, const std::string& text, GridRect& rect, uint32_t format);

// Lines of text as they would be drawn in the given width (word break
// applied when the format asks for it), no more than maxLines of them.
std::vector<std::string> GridLayoutLines(IGridDC& dc, const std::string& text, int width, uint32_t format,
                                         size_t maxLines = SIZE_MAX);

// Longest prefix of text that, followed by "...", fits in width.
std::string GridEllipsize(IGridDC& dc, const std::string& text, int width);

// The extent of one line, measured no further than it takes to tell that
// it is wider than limit; a wider line comes out limit wide.
GridSize GridLineExtent(IGridDC& dc, const std::string& line, int limit = kGridTextExtentLimit);

// Whether one line fits in width, measured no further than width reaches.
bool GridLineFits(IGridDC& dc, const std::string& line, int width);
