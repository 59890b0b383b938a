// Text drawing with the DT_* format flags on an IGridDC: alignment, single
// line, word break, end ellipsis and the DT_CALCRECT measure.
//
// Every line is the line as shown (gridline.h): a line within the bound is
// measured, placed, cut and drawn whole; a longer one as its first bytes.
// Whatever a reader asks of a line here (where it is drawn, how wide it is,
// which bytes an ellipsis keeps), it asks of that one line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "gridhost.h"
#include "gridline.h"

// No laid-out text comes out taller than this: no window can be larger
// (the window system's coordinates are 16-bit), so the lines of a text
// below it are not laid out to be measured.
constexpr int kGridTextExtentLimit = 32767;

// Draws text in rect (exclusive right and bottom) and returns the height
// of the lines laid out. Lines below what can be seen are not laid out.
// With DT_CALCRECT nothing is drawn: rect's right and bottom are set to
// bound the laid-out text, at most kGridTextExtentLimit high.
int GridDrawText(IGridDC& dc, const std::string& text, GridRect& rect, uint32_t format);

// Where GridDrawText puts one laid-out line in rect: the first end bytes
// of the line, followed by "..." when ellipsis is set, drawn from x.
// fits: what is drawn fits in the rectangle's width.
struct GridLineSpan {
  size_t end = 0;
  bool ellipsis = false;
  int x = 0;
  bool fits = true;
};
// line: one of GridLayoutLines' lines.
GridLineSpan GridPlaceLine(IGridDC& dc, const std::string& line, const GridRect& rect, uint32_t format);

// The text a span draws.
std::string GridSpanText(const std::string& line, const GridLineSpan& span);

// The top of the first line GridDrawText draws in rect (vertical placement
// applies to a single line only).
int GridFirstLineTop(const GridRect& rect, uint32_t format, int lineHeight);

// Lines of text as they would be drawn in the given width (word break
// applied when the format asks for it), each as shown, no more than
// maxLines of them.
std::vector<std::string> GridLayoutLines(IGridDC& dc, const std::string& text, int width, uint32_t format,
                                         size_t maxLines = SIZE_MAX);

// The extent of a whole text as the text engine lays it out (its lines,
// parted by the engine's own line breaks, one under another), each line
// as shown.
GridSize GridTextExtent(IGridDC& dc, const std::string& text);

// Whether the text, as GridTextExtent measures it, fits in width.
bool GridTextFits(IGridDC& dc, const std::string& text, int width);
