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
  if (ForwardToOpenEditor(ch)) return true;
  GridEditorRequest request = EditorRequest(GRID_EDITOR_TEXT, row, col, rect, id, ch);
  request.style = ES_NUMBER;
  return OpenEditor(request);
}
