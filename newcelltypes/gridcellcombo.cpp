/*
 * Holds the list cell and the helpers it shares with other drop-down cells. Edit builds an editor
 * request with the options and style. Draw and GetContentSize go through DrawDropDownCell and
 * WithButtonRoom, which read scroll bar metrics from the grid's platform, or from the headless one
 * when there is no grid.
 */
#include "gridcellcombo.h"

#include <algorithm>

#include "gridcore.h"
#include "textlayout.h"

IMPLEMENT_GRID_CELL(CGridCellCombo, CGridCell)

CGridCellCombo::CGridCellCombo() = default;

// The text field, and only while a drop-down (not a drop-list) is open.
IGridEditor* CGridCellCombo::GetEditorWindow() const {
  return m_bEditing && m_pEditWnd && m_pEditWnd->IsTextField() ? m_pEditWnd : nullptr;
}

bool CGridCellCombo::Edit(int row, int col, GridRect rect, GridPoint, unsigned id, unsigned ch) {
  if (ForwardToOpenEditor(ch)) return true;
  GridEditorRequest request = EditorRequest(GRID_EDITOR_LIST, row, col, rect, id, ch);
  SetListOptions(&request, m_dwCellStyle, m_Options);
  return OpenEditor(request);
}

void SetListOptions(GridEditorRequest* request, uint32_t style, const std::vector<std::string>& options) {
  request->style = style;
  request->options = options;
  // Only the request's copy is sorted; the cell keeps its own order.
  if (style & CBS_SORT) std::sort(request->options.begin(), request->options.end());
}

bool CGridCellCombo::Draw(IGridDC* dc, int row, int col, GridRect rect, bool eraseBackground) {
  return DrawDropDownCell(*this, dc, row, col, rect, eraseBackground);
}

bool DrawDropDownCell(CGridCell& cell, IGridDC* dc, int row, int col, GridRect rect, bool eraseBackground) {
  CGridCore* grid = cell.GetOwnerGrid();
  if (grid && dc && grid->IsCellEditable(row, col) && !cell.IsEditing()) {
    const int w = grid->Platform().SysMetric(SM_CXVSCROLL), h = grid->Platform().SysMetric(SM_CYHSCROLL);
    // The button is drawn only when a scroll bar height is less than both the cell's width and
    // height. The rect is inclusive, so the button's right is rect.right + 1 and the text stops
    // one pixel left of the button.
    if (h < rect.Width() && h < rect.Height()) {
      const GridRect button{rect.right + 1 - w, rect.top, rect.right + 1, rect.top + h};
      dc->DrawDropButton(button);
      rect.right = button.left - 1;
    }
  }
  // The open list covers the cell: its text is left out meanwhile.
  if (!cell.IsEditing()) return cell.CGridCell::Draw(dc, row, col, rect, eraseBackground);
  const std::string kept = cell.GetText();
  // The text is blanked only for this draw and put back afterwards.
  cell.SetText(std::string());
  const bool drawn = cell.CGridCell::Draw(dc, row, col, rect, eraseBackground);
  cell.SetText(kept);
  return drawn;
}

GridSize CGridCellCombo::GetContentSize(IGridDC* dc) { return WithButtonRoom(*this, CGridCell::GetContentSize(dc), false); }

GridSize WithButtonRoom(const CGridCellBase& cell, GridSize size, bool addHeight) {
  CGridCore* grid = cell.GetOwnerGrid();
  IGridPlatform& platform = grid ? grid->Platform() : HeadlessGridPlatform();
  size.cx += platform.SysMetric(SM_CXVSCROLL);
  size.cy = addHeight ? size.cy + platform.SysMetric(SM_CYHSCROLL) : std::max(size.cy, platform.SysMetric(SM_CYHSCROLL));
  return size;
}

int CalcDropWidth(IGridDC& dc, const std::vector<std::string>& items, int scrollBarWidth) {
  int widest = 0;
  for (const std::string& item : items) widest = std::max(widest, GridTextExtent(dc, item).cx + scrollBarWidth);
  // Example: a widest item of 120 plus a scroll bar of 16 plus a "0" of 8 gives 144; any result
  // over 200 gives 200.
  return std::min(widest + dc.GetTextExtent("0").cx, 200);
}
