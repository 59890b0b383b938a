/*
 * A digits-only text cell that keeps the text from the start of each edit, so ValidateText can
 * accept edits that only add digits.
 */
#include "gridcellnumeric.h"

#include "gridcore.h"
#include "griddigits.h"

IMPLEMENT_GRID_CELL(CGridCellNumeric, CGridCell)

CGridCellNumeric::CGridCellNumeric() = default;

bool CGridCellNumeric::IsDigitsText(const std::string& text) { return GridIsDigits(text); }

bool CGridCellNumeric::ValidateText(const std::string& text) {
  if (IsEditing()) return GridBringsInOnlyDigits(m_strEditStart, text);
  return IsDigitsText(text);
}

bool CGridCellNumeric::Edit(int row, int col, GridRect rect, GridPoint, unsigned id, unsigned ch) {
  if (ForwardToOpenEditor(ch)) return true;
  GridEditorRequest request = EditorRequest(GRID_EDITOR_TEXT, row, col, rect, id, ch);
  request.style = ES_NUMBER;
  m_strEditStart = request.text;
  const bool opened = OpenEditor(request);
  // An editor that did not open leaves no start text, so validation falls back to digits only.
  if (!IsEditing()) m_strEditStart.clear();
  return opened;
}
