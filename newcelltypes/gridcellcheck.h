// CGridCellCheck: a standard cell with a check box in front of its text.
// A click on the box of an editable cell flips it; the tick belongs to the
// cell alone (not its text, data or state) and the owner reads it with
// IsChecked.
#pragma once

#include "gridcell.h"

class CGridCellCheck : public CGridCell {
  DECLARE_GRID_CELL(CGridCellCheck)

 public:
  CGridCellCheck();

  // Returns the previous value; a drawn cell is repainted.
  bool SetChecked(bool checked);
  bool IsChecked() const { return m_bChecked; }
  // Where the box is drawn (right and bottom exclusive), from the cell
  // rectangle of the last Draw.
  GridRect GetBoxRect() const;

  bool Draw(IGridDC* dc, int row, int col, GridRect rect, bool eraseBackground = true) override;
  bool GetTextArea(GridRect* rect) override;
  GridSize GetContentSize(IGridDC* dc) override;
  void OnCellClick(GridPoint point) override;

 private:
  int BoxSide() const;
  void InvalidateLastRect();

  bool m_bChecked = false;
  GridRect m_rcCell;  // inclusive, grid client coordinates
};
