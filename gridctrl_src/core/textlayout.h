// Text drawing with the DT_* format flags on an IGridDC: alignment, single
// line, word break, end ellipsis and the DT_CALCRECT measure.
//
// A line is laid out and measured only as far as its room can show it: a
// text of a megabyte costs what a text of its rectangle's width costs, and
// no toolkit is asked for the width of a line millions of pixels long
// (which overflows its fixed-point coordinates). A centred line is the one
// exception: where it starts depends on its whole width, which is measured
// in pieces the toolkit cannot shape across, once per font and text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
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

// Where GridDrawText puts one laid-out line in rect: the bytes
// [begin, end) of the line, followed by "..." when ellipsis is set, drawn
// from x. fits: the whole line fits in the rectangle's width.
struct GridLineSpan {
  size_t begin = 0;
  size_t end = 0;
  bool ellipsis = false;
  int x = 0;
  bool fits = true;
};
GridLineSpan GridPlaceLine(IGridDC& dc, const std::string& line, const GridRect& rect, uint32_t format);

// The text a span draws.
std::string GridSpanText(const std::string& line, const GridLineSpan& span);

// The top of the first line GridDrawText draws in rect (vertical placement
// applies to a single line only).
int GridFirstLineTop(const GridRect& rect, uint32_t format, int lineHeight);

// Lines of text as they would be drawn in the given width (word break
// applied when the format asks for it), no more than maxLines of them.
std::vector<std::string> GridLayoutLines(IGridDC& dc, const std::string& text, int width, uint32_t format,
                                         size_t maxLines = SIZE_MAX);

// Longest prefix of text that, followed by "...", fits in width.
std::string GridEllipsize(IGridDC& dc, const std::string& text, int width);

// The extent of a text, its lines one under the other, each measured no
// further than it takes to tell that it is wider than limit; a wider text
// comes out limit wide. A text whose lines are all short is measured in
// one call.
GridSize GridLineExtent(IGridDC& dc, const std::string& text, int limit = kGridTextExtentLimit);

// Whether every line of a text fits in width, measured no further than
// width reaches.
bool GridLineFits(IGridDC& dc, const std::string& text, int width);

// The start of a line that is wider than room, measured no further than it
// takes to tell: a first part of half a byte a pixel (more than any but
// the narrowest characters need), doubled until it is wider than room or
// is the whole line, cut at character starts. measure gives the extent of
// a part; extent: that of the part returned.
struct GridLinePrefix {
  size_t end = 0;
  GridSize extent;
};
GridLinePrefix GridPrefixWiderThan(std::string_view line, int room,
                                   const std::function<GridSize(std::string_view)>& measure);
