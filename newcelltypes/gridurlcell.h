// CGridURLCell: a standard cell whose text may hold a link. A text with a
// link word is drawn in the link colour; over that word the pointer turns
// into a hand and a click opens it through the grid's host. Link cells are
// not edited in place.
//
// A word (text between blanks or control characters) is a link only when
// it starts with one of a few network schemes, or with "www." or "ftp.",
// which open with their scheme put in front; "url:" before a word stands
// for the word after it. Anything else (local files, a scheme inside a
// word, schemes in capitals) opens nothing: a cell text can come from
// anywhere.
#pragma once

#include <cstddef>
#include <string>

#include "gridcell.h"

// What opening a word hands the host: the link, or empty when the word is
// none.
std::string GridLinkTarget(const std::string& word);

class CGridURLCell : public CGridCell {
  DECLARE_GRID_CELL(CGridURLCell)

 public:
  CGridURLCell();

  // Some word of the text is a link.
  static bool HasLinkPrefix(const std::string& text);
  // point: relative to the cell's top-left corner. True when the point is
  // over a link word of the text; link gets what opening it hands over.
  // Measures on the grid window's context.
  bool HitTestLink(GridPoint point, std::string* link);
  // The same on a context of the caller's.
  bool HitTestLink(IGridDC& dc, GridPoint point, std::string* link);
  bool IsAutoLaunch() const { return m_bLaunch; }
  // The link colour (the platform's highlight colour unless one was set).
  COLORREF GetLinkColour() const;

  bool Draw(IGridDC* dc, int row, int col, GridRect rect, bool eraseBackground = true) override;
  bool GetTextArea(GridRect* rect) override;
  bool Edit(int row, int col, GridRect rect, GridPoint point, unsigned id, unsigned ch) override { return false; }
  void OnCellClick(GridPoint point) override;
  bool OnSetCursor() override;

 private:
  // The line of the text, as shown, that the last drawing put at height y
  // (grid client coordinates).
  std::string LineAt(IGridDC& dc, int y) const;
  // The byte of line under x where the last drawing put it, or npos when
  // no character of it is drawn there.
  size_t ByteUnder(IGridDC& dc, const std::string& line, int x) const;

  COLORREF m_crUrl = CLR_DEFAULT_MARKER;
  bool m_bLaunch = true;
  GridRect m_rcCell;  // inclusive, grid client coordinates
  // Where the last drawing put the text (exclusive, as it was drawn);
  // empty until a drawing got that far.
  GridRect m_rcText;
  bool m_bDrawing = false;
};
