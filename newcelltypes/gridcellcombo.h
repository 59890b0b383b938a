// CGridCellCombo: a cell whose value is picked from a list of option texts.
// At rest it draws a drop-down button; editing opens the list editor that
// the toolkit layer registers (GRID_EDITOR_LIST), so the cell itself needs
// no toolkit.
#pragma once

#include <string>
#include <vector>

#include "gridcell.h"

// Combo box styles the list editor is made with.
constexpr uint32_t CBS_DROPDOWN = 0x2;      // a text field above the list
constexpr uint32_t CBS_DROPDOWNLIST = 0x3;  // selection only
constexpr uint32_t CBS_SORT = 0x100;
inline bool IsDropListStyle(uint32_t style) { return (style & 3) == 3; }

class CGridCellCombo : public CGridCell {
  DECLARE_GRID_CELL(CGridCellCombo)

 public:
  CGridCellCombo();

  void SetOptions(const std::vector<std::string>& options) { m_Options = options; }
  const std::vector<std::string>& GetOptions() const { return m_Options; }
  void SetStyle(uint32_t style) { m_dwCellStyle = style; }
  uint32_t GetStyle() const { return m_dwCellStyle; }

  IGridEditor* GetEditorWindow() const override;
  bool Draw(IGridDC* dc, int row, int col, GridRect rect, bool eraseBackground = true) override;
  GridSize GetContentSize(IGridDC* dc) override;
  bool Edit(int row, int col, GridRect rect, GridPoint point, unsigned id, unsigned ch) override;

 private:
  std::vector<std::string> m_Options;
  uint32_t m_dwCellStyle = CBS_DROPDOWN;
};

// Draws a cell of a drop-down kind as a standard cell with the drop button
// at its right edge while it may be edited, and without its text while its
// editor covers it.
bool DrawDropDownCell(CGridCell& cell, IGridDC* dc, int row, int col, GridRect rect, bool eraseBackground);

// The list editor's style and options (sorted for CBS_SORT).
void SetListOptions(GridEditorRequest* request, uint32_t style, const std::vector<std::string>& options);

// A content size with room for a button beside the text: a scroll bar's
// width more, and at least its height (or that much more when addHeight).
GridSize WithButtonRoom(const CGridCellBase& cell, GridSize size, bool addHeight);

// Width of a dropped list of these items: the widest item with a scroll
// bar beside it, plus a "0", at most 200 pixels.
int CalcDropWidth(IGridDC& dc, const std::vector<std::string>& items, int scrollBarWidth);
