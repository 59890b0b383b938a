// Text laid out by the toolkit once per font and text and drawn again from
// that layout. Laying a line out (itemising and shaping it) is most of the
// cost of drawing it, and a paint draws the same few hundred cell texts
// again and again; a change of text or font is a new key, so a layout is
// never drawn for text it was not made from.
#pragma once

#include <wx/dc.h>

#include <string>

#include "gridtypes.h"

// Draws one line of text with its top-left at (x, y) in colour, clipped to
// clip (exclusive) when given. False when this context or font cannot be
// drawn from a kept layout (printing, no vector context, rotated or
// decorated fonts): the caller then draws the text itself.
bool DrawLaidOutText(wxDC& dc, const LOGFONT& font, const std::string& text, int x, int y, COLORREF colour,
                     const GridRect* clip);
