// Sorting the non-fixed rows by one column: outside virtual mode the rows'
// cell arrays and heights move, in virtual mode only the row order.
#include "gridsorter.h"

#include <algorithm>
#include <cctype>
#include <climits>

#include "gridcallercheck.h"
#include "gridcellbase.h"
#include "stablesort.h"

int CGridSorter::CompareCellText(intptr_t cell1, intptr_t cell2, intptr_t) {
  auto* a = reinterpret_cast<CGridCellBase*>(cell1);
  auto* b = reinterpret_cast<CGridCellBase*>(cell2);
  if (!a || !b) return 0;
  // Byte order of UTF-8 is the order of the code points.
  return a->GetText().compare(b->GetText());
}

namespace {
// Leading blanks, a sign, digits; anything else ends the number. Values
// beyond the 64-bit range stay at its ends.
long long ReadLeadingInteger(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  unsigned long long value = 0;
  const unsigned long long limit = negative ? static_cast<unsigned long long>(LLONG_MAX) + 1 : LLONG_MAX;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    const unsigned digit = static_cast<unsigned>(text[i] - '0');
    value = value > (limit - digit) / 10 ? limit : value * 10 + digit;
  }
  if (!negative) return static_cast<long long>(value);
  return value > static_cast<unsigned long long>(LLONG_MAX) ? LLONG_MIN : -static_cast<long long>(value);
}
}  // namespace

int CGridSorter::CompareCellNumbers(intptr_t cell1, intptr_t cell2, intptr_t) {
  auto* a = reinterpret_cast<CGridCellBase*>(cell1);
  auto* b = reinterpret_cast<CGridCellBase*>(cell2);
  if (!a || !b) return 0;
  const long long x = ReadLeadingInteger(a->GetText()), y = ReadLeadingInteger(b->GetText());
  return x < y ? -1 : x > y ? 1 : 0;
}

CGridSorter::CGridSorter(const IGridShape& shape, const IGridCells& cells, IGridStructure& structure,
                         IGridSelection& selection, IGridRepaint& repaint, Hooks& hooks)
    : m_Shape(shape), m_Cells(cells), m_Structure(structure), m_Selection(selection), m_Repaint(repaint), m_Hooks(hooks) {}

bool CGridSorter::SortItems(int col, bool ascending, intptr_t data) {
  return SortItemsWithCompare(m_pfnSortCompare ? m_pfnSortCompare : CompareCellText, col, ascending, data);
}

// A column outside the grid still becomes the sort column, and the
// selection and focus still go, before the sort itself refuses it.
bool CGridSorter::SortItemsWithCompare(CompareFn compare, int col, bool ascending, intptr_t data) {
  m_Hooks.StopEditing();  // the editor would write its text into another row
  SetSortColumn(col);
  m_bSortUp = ascending;
  m_Selection.ClearSelection();
  m_Selection.SetFocusCell(CCellID());
  return SortRows(compare, col, ascending, data, m_Shape.GetFixedRowCount(), -1);
}

bool CGridSorter::SortRows(CompareFn compare, int col, bool ascending, intptr_t data, int low, int high) {
  const int rows = m_Shape.GetRowCount(), fixedRows = m_Shape.GetFixedRowCount();
  if (col < 0 || col >= m_Shape.GetColumnCount()) return false;
  if (high == -1) high = rows - 1;
  if (low < 0 || high >= rows || low >= high) return false;
  m_Hooks.StopEditing();
  if (m_Cells.GetVirtualMode()) {
    if (!m_pfnRowOrderCompare) return false;
    std::vector<int> order = m_Structure.GetRowOrder();
    if (static_cast<int>(order.size()) != rows || fixedRows >= rows) return true;
    std::vector<int> scrolled(order.begin() + fixedRows, order.end());
    const RowOrderCompareFn& before = m_pfnRowOrderCompare;
    m_nSortingColumn = m_Cells.GetColumnOrder()[static_cast<size_t>(col)];
    if (ascending)
      GuardedStableSort(scrolled, [&before](int a, int b) { return before(a, b); });
    else
      GuardedStableSort(scrolled, [&before](int a, int b) { return before(b, a); });
    m_nSortingColumn = -1;
    std::copy(scrolled.begin(), scrolled.end(), order.begin() + fixedRows);
    m_Structure.SetRowOrder(order);
    return true;
  }
  if (!compare) return false;
  std::vector<intptr_t> keys(static_cast<size_t>(high - low + 1));
  for (int row = low; row <= high; ++row) keys[row - low] = reinterpret_cast<intptr_t>(m_Cells.GetCell(row, col));
  std::vector<int> order(keys.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
  if (ascending)
    GuardedStableSort(order, [&](int a, int b) { return compare(keys[a], keys[b], data) < 0; });
  else
    GuardedStableSort(order, [&](int a, int b) { return compare(keys[a], keys[b], data) > 0; });
  for (int& i : order) i += low;
  m_Structure.MoveRowCells(order);
  return true;
}

void CGridSorter::SetSortColumn(int col) {
  if (m_nSortedColumn >= 0) m_Repaint.InvalidateCell(0, m_nSortedColumn);
  m_nSortedColumn = col;
  if (col >= 0) m_Repaint.InvalidateCell(0, col);
}
