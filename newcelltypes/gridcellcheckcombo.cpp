#include "gridcellcheckcombo.h"

#include <algorithm>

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
  if (m_bEditing) {
    if (m_pEditWnd) m_pEditWnd->SendChar(ch);
    return true;
  }
  GridEditorRequest request;
  request.kind = GRID_EDITOR_CHECKLIST;
  request.row = row, request.col = col, request.rect = rect, request.id = id, request.ch = ch;
  request.style = m_dwCellStyle;
  request.text = GetText();
  request.options = m_Options;
  if (m_dwCellStyle & CBS_SORT) std::sort(request.options.begin(), request.options.end());
  return OpenEditor(request);
}

bool CGridCellCheckCombo::Draw(IGridDC* dc, int row, int col, GridRect rect, bool eraseBackground) {
  return DrawDropDownCell(*this, dc, row, col, rect, eraseBackground);
}

// Scroll bar room both ways, added to width and height alike.
GridSize CGridCellCheckCombo::GetContentSize(IGridDC* dc) {
  GridSize size = CGridCell::GetContentSize(dc);
  CGridCore* grid = GetOwnerGrid();
  IGridPlatform& platform = grid ? grid->Platform() : HeadlessGridPlatform();
  size.cx += platform.SysMetric(SM_CXVSCROLL);
  size.cy += platform.SysMetric(SM_CYHSCROLL);
  return size;
}

int CalcCheckDropWidth(IGridDC& dc, const std::vector<std::string>& items, int scrollBarWidth, int boxWidth) {
  return CalcDropWidth(dc, items, scrollBarWidth + boxWidth);
}
