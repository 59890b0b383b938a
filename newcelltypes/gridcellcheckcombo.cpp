/*
 * A multi-choice cell that shares drawing and list options with the combo cell. It differs in the
 * editor kind it asks for and in its taller content size.
 */
#include "gridcellcheckcombo.h"

#include "gridcellcombo.h"
#include "gridcore.h"

IMPLEMENT_GRID_CELL(CGridCellCheckCombo, CGridCell)

CGridCellCheckCombo::CGridCellCheckCombo() : m_dwCellStyle(CBS_DROPDOWN) {}

int CGridCellCheckCombo::SetCurSel(int index) {
  if (index < 0 || index >= static_cast<int>(m_Options.size())) return -1;
  SetText(m_Options[index]);
  return index;
}

bool CGridCellCheckCombo::Edit(int row, int col, GridRect rect, GridPoint, unsigned id, unsigned ch) {
  // When ForwardToOpenEditor takes the key, no new editor is requested.
  if (ForwardToOpenEditor(ch)) return true;
  GridEditorRequest request = EditorRequest(GRID_EDITOR_CHECKLIST, row, col, rect, id, ch);
  SetListOptions(&request, m_dwCellStyle, m_Options);
  return OpenEditor(request);
}

bool CGridCellCheckCombo::Draw(IGridDC* dc, int row, int col, GridRect rect, bool eraseBackground) {
  return DrawDropDownCell(*this, dc, row, col, rect, eraseBackground);
}

// Scroll bar room both ways, added to width and height alike.
GridSize CGridCellCheckCombo::GetContentSize(IGridDC* dc) { return WithButtonRoom(*this, CGridCell::GetContentSize(dc), true); }

int CalcCheckDropWidth(IGridDC& dc, const std::vector<std::string>& items, int scrollBarWidth, int boxWidth) {
  // The box width is counted as extra scroll bar width, so each item gets room for both.
  return CalcDropWidth(dc, items, scrollBarWidth + boxWidth);
}
