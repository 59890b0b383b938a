#include "gridcellnumeric.h"

#include "gridcore.h"

IMPLEMENT_GRID_CELL(CGridCellNumeric, CGridCell)

CGridCellNumeric::CGridCellNumeric() = default;

bool CGridCellNumeric::IsDigitsText(const std::string& text) {
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

bool CGridCellNumeric::Edit(int row, int col, GridRect rect, GridPoint, unsigned id, unsigned ch) {
  if (m_bEditing) {
    if (m_pEditWnd) m_pEditWnd->SendChar(ch);
    return true;
  }
  GridEditorRequest request;
  request.kind = GRID_EDITOR_TEXT;
  request.row = row, request.col = col, request.rect = rect, request.id = id, request.ch = ch;
  request.style = ES_NUMBER;
  request.text = GetText();
  return OpenEditor(request);
}
