// CGridCellCheckCombo: a cell whose value is a set of options, written as
// the ticked ones joined by the list separator (checkcombotext.h). At rest
// it draws like the combo cell; editing opens the check list editor that
// the toolkit layer registers (GRID_EDITOR_CHECKLIST), ticked from the
// cell's text.
#pragma once

#include <string>
#include <vector>

#include "gridcell.h"

class CGridCellCheckCombo : public CGridCell {
  DECLARE_GRID_CELL(CGridCellCheckCombo)

 public:
  CGridCellCheckCombo();

  void SetOptions(const std::vector<std::string>& options) { m_Options = options; }
  const std::vector<std::string>& GetOptions() const { return m_Options; }
  void SetStyle(uint32_t style) { m_dwCellStyle = style; }
  uint32_t GetStyle() const { return m_dwCellStyle; }
  // Makes one option the value: its index, or -1 (nothing changed) for an
  // index outside the options.
  int SetCurSel(int index);

  // A check list has no text field.
  IGridEditor* GetEditorWindow() const override { return nullptr; }
  bool Draw(IGridDC* dc, int row, int col, GridRect rect, bool eraseBackground = true) override;
  GridSize GetContentSize(IGridDC* dc) override;
  bool Edit(int row, int col, GridRect rect, GridPoint point, unsigned id, unsigned ch) override;

 private:
  std::vector<std::string> m_Options;
  uint32_t m_dwCellStyle;
};

// Width of a dropped check list of these items: each item's box, text and
// a scroll bar; the width of "0" with no items.
int CalcCheckDropWidth(IGridDC& dc, const std::vector<std::string>& items, int scrollBarWidth, int boxWidth);
