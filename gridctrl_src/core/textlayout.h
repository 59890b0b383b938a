// Text drawing with the DT_* format flags on an IGridDC: alignment, single
// line, word break, end ellipsis and the DT_CALCRECT measure.
#pragma once

#include <string>
#include <vector>

#include "gridhost.h"

// Draws text in rect (exclusive right and bottom) and returns the height
// of the text. With DT_CALCRECT nothing is drawn: rect's right and bottom
// are set to bound the laid-out text.
int GridDrawText(IGridDC& dc, const std::string& text, GridRect& rect, uint32_t format);

// Lines of text as they would be drawn in the given width (word break
// applied when the format asks for it).
std::vector<std::string> GridLayoutLines(IGridDC& dc, const std::string& text, int width, uint32_t format);

// Longest prefix of text that, followed by "...", fits in width.
std::string GridEllipsize(IGridDC& dc, const std::string& text, int width);
