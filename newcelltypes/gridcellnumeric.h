// CGridCellNumeric: a text cell whose value is digits. Its editor lets in
// nothing but digits (typed, pasted, dropped: anything else is refused as
// it comes, and the user told); a text from anywhere else (the clipboard
// pasted over the cell, a drop on it) is taken only when it is empty or
// all ASCII digits. Code may still set any text, and an edit that only
// adds digits to such a text keeps what it held.
#pragma once

#include <string>

#include "gridcell.h"

class CGridCellNumeric : public CGridCell {
  DECLARE_GRID_CELL(CGridCellNumeric)

 public:
  CGridCellNumeric();

  // Always left-aligned, whatever the cell's format.
  bool Edit(int row, int col, GridRect rect, GridPoint point, unsigned id, unsigned ch) override;
  // While an edit ends: anything that brings in no character other than
  // a digit (the editor let in nothing else); otherwise digits only.
  bool ValidateText(const std::string& text) override;

  // Empty, or ASCII digits only.
  static bool IsDigitsText(const std::string& text);

 private:
  // The text when the open edit began.
  std::string m_strEditStart;
};
