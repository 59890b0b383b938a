// The text layouts a grid window keeps for its next paint. Laying a line
// out (itemising and shaping it) is most of the cost of measuring and of
// drawing it, and a paint measures and draws the same few hundred cell
// texts again and again: a line of the bound's length costs a millisecond
// and more to lay out, far more than the rest of a small grid's paint.
// Each layout is kept by font and text, so it is never drawn or measured
// for text it was not made from; the window's layouts go with it, and
// they are bounded in number and in the bytes of text they hold.
#pragma once

#include <wx/dc.h>

#include <memory>
#include <string>

#include "gridtypes.h"

class CWxTextLayouts {
 public:
  CWxTextLayouts();
  ~CWxTextLayouts();
  CWxTextLayouts(const CWxTextLayouts&) = delete;
  CWxTextLayouts& operator=(const CWxTextLayouts&) = delete;

  // Draws text (well-formed) with its top-left at (x, y) in colour,
  // clipped to clip (exclusive) when given; drawn: the area the context
  // draws (nothing outside it is drawn). False when this context or font
  // cannot be drawn from a kept layout (printing, no vector context,
  // rotated or decorated fonts): the caller then draws the text itself.
  bool Draw(wxDC& dc, const LOGFONT& font, const std::string& text, int x, int y, COLORREF colour,
            const GridRect* clip, const GridRect& drawn);
  // The extent of text (well-formed), as the toolkit measures it on this
  // context; false where Draw could not draw it, or the text is too long
  // to keep: the caller then measures it itself.
  bool Extent(wxDC& dc, const LOGFONT& font, const std::string& text, GridSize* size);

 private:
  class Store;
  std::unique_ptr<Store> m_pStore;
};
