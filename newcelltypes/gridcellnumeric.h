// CGridCellNumeric: a text cell whose value is digits. Its editor refuses
// typed non-digits, and a text from anywhere else (a paste into the
// editor, the clipboard, a drop) is taken only when it is empty or all
// ASCII digits. Code may still set any text.
#pragma once

#include <string>

#include "gridcell.h"

class CGridCellNumeric : public CGridCell {
  DECLARE_GRID_CELL(CGridCellNumeric)

 public:
  CGridCellNumeric();

  // Always left-aligned, whatever the cell's format.
  bool Edit(int row, int col, GridRect rect, GridPoint point, unsigned id, unsigned ch) override;
  bool ValidateText(const std::string& text) override { return IsDigitsText(text); }

  // Empty, or ASCII digits only.
  static bool IsDigitsText(const std::string& text);
};
