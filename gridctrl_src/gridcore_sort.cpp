// Sorting the non-fixed rows by one column: outside virtual mode the rows'
// cell arrays and heights move, in virtual mode only the row order.
#include <cctype>
#include <climits>

#include "gridcheck.h"
#include "gridcore.h"
#include "stablesort.h"

int CGridCore::CompareCellText(intptr_t cell1, intptr_t cell2, intptr_t) {
  auto* a = reinterpret_cast<CGridCellBase*>(cell1);
  auto* b = reinterpret_cast<CGridCellBase*>(cell2);
  // A missing cell compares equal to anything, so a stable sort leaves it where it was.
  if (!a || !b) return 0;
  // Byte order of UTF-8 is the order of the code points.
  return a->GetText().compare(b->GetText());
}

namespace {
// Leading blanks, a sign, digits; anything else ends the number. Values
// beyond the 64-bit range stay at its ends.
long long ReadLeadingInteger(const std::string& text) {
  // Examples: "  42px" reads 42, "-7" reads -7, and "abc" or "" reads 0.
  size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  unsigned long long value = 0;
  // A negative number may reach one past LLONG_MAX, so "-9223372036854775808" reads exactly.
  const unsigned long long limit = negative ? static_cast<unsigned long long>(LLONG_MAX) + 1 : LLONG_MAX;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    const unsigned digit = static_cast<unsigned>(text[i] - '0');
    // Clamps before multiplying, so the value never wraps. Once it reaches the limit it stays
    // there for every further digit.
    value = value > (limit - digit) / 10 ? limit : value * 10 + digit;
  }
  if (!negative) return static_cast<long long>(value);
  // Only the value one past LLONG_MAX reaches this branch with value > LLONG_MAX, and it maps to
  // LLONG_MIN. Negating it as a long long would overflow.
  return value > static_cast<unsigned long long>(LLONG_MAX) ? LLONG_MIN : -static_cast<long long>(value);
}
}  // namespace

int CGridCore::CompareCellNumbers(intptr_t cell1, intptr_t cell2, intptr_t) {
  auto* a = reinterpret_cast<CGridCellBase*>(cell1);
  auto* b = reinterpret_cast<CGridCellBase*>(cell2);
  if (!a || !b) return 0;
  const long long x = ReadLeadingInteger(a->GetText()), y = ReadLeadingInteger(b->GetText());
  return x < y ? -1 : x > y ? 1 : 0;
}

bool CGridCore::SortByText(int col, bool ascending, intptr_t data) {
  return SortItemsWithCompare(CompareCellText, col, ascending, data);
}

bool CGridCore::SortItems(int col, bool ascending, intptr_t data) {
  // A compare function the caller has installed takes precedence, and otherwise text order is
  // used.
  return SortItemsWithCompare(m_pfnSortCompare ? m_pfnSortCompare : CompareCellText, col, ascending, data);
}

bool CGridCore::SortItemsWithCompare(CompareFn compare, int col, bool ascending, intptr_t data) {
  if (col < 0 || col >= m_nColumnCount) return false;
  // The selection and focus are dropped because their cells are about to move to other rows. The
  // sort then covers the rows from the first body row to the last one.
  StopEditing();  // the editor would write its text into another row
  SetSortColumn(col);
  m_bSortUp = ascending;
  ClearSelection();
  SetFocusCell(-1, -1);
  return SortRows(compare, col, ascending, data, m_nFixedRowCount, -1);
}

bool CGridCore::SortRows(CompareFn compare, int col, bool ascending, intptr_t data, int low, int high) {
  if (col < 0 || col >= m_nColumnCount) return false;
  // A high of -1 means the last row, and a range of fewer than two rows is rejected.
  if (high == -1) high = m_nRowCount - 1;
  if (low < 0 || high >= m_nRowCount || low >= high) return false;
  StopEditing();
  if (m_bVirtual) {
    // In virtual mode the rows are ordered by the owner's row compare, and without one the sort
    // fails.
    if (!m_pfnRowOrderCompare) return false;
    m_nDragColumn = m_arColumnMap[col];
    // When the row map does not cover every row, or when there are no body rows, the call reports
    // success with the order unchanged.
    if (static_cast<int>(m_arRowMap.size()) != m_nRowCount || m_nFixedRowCount >= m_nRowCount) return true;
    std::vector<int> rows(m_arRowMap.begin() + m_nFixedRowCount, m_arRowMap.end());
    const RowOrderCompareFn& before = m_pfnRowOrderCompare;
    // Descending swaps the arguments instead of negating the result, so rows that compare equal
    // keep their order.
    if (ascending)
      GuardedStableSort(rows, [&before](int a, int b) { return before(a, b); });
    else
      GuardedStableSort(rows, [&before](int a, int b) { return before(b, a); });
    std::copy(rows.begin(), rows.end(), m_arRowMap.begin() + m_nFixedRowCount);
    return true;
  }
  if (!compare) return false;
  const int storage = m_arColumnMap[col];
  // One key per row in the range: the cell pointer from the column's storage index, or 0 for a row
  // that has no cell array.
  std::vector<intptr_t> keys(static_cast<size_t>(high - low + 1));
  for (int row = low; row <= high; ++row) {
    RowArray* cells = m_arRowCells[row];
    keys[row - low] = cells ? reinterpret_cast<intptr_t>((*cells)[storage]) : 0;
  }
  std::vector<int> order(keys.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
  // The indices are sorted, not the rows, so the cells move only once in MoveRowCells. Descending
  // tests for > 0, which keeps ties stable.
  if (ascending)
    GuardedStableSort(order, [&](int a, int b) { return compare(keys[a], keys[b], data) < 0; });
  else
    GuardedStableSort(order, [&](int a, int b) { return compare(keys[a], keys[b], data) > 0; });
  // Turns the positions relative to low into absolute row numbers, which MoveRowCells expects.
  for (int& i : order) i += low;
  MoveRowCells(order);
  return true;
}

// Row low + k takes the cells and height of row order[k]; the cells learn
// their new rows and the selection map follows their state.
void CGridCore::MoveRowCells(const std::vector<int>& order) {
  if (order.empty()) return;
  // The order is a permutation of low..high, so its minimum is low.
  const int low = *std::min_element(order.begin(), order.end());
  std::vector<RowArray*> cells(order.size());
  std::vector<int> heights(order.size());
  // Every source row is read before any row is written, so a row overwritten early is not lost.
  for (size_t k = 0; k < order.size(); ++k) {
    cells[k] = m_arRowCells[order[k]];
    heights[k] = m_arHeights[order[k]];
  }
  for (size_t k = 0; k < order.size(); ++k) {
    const int row = low + static_cast<int>(k);
    m_arRowCells[row] = cells[k];
    m_arHeights[row] = heights[k];
    if (!cells[k]) continue;
    for (int col = 0; col < m_nColumnCount; ++col) {
      CGridCellBase* cell = (*cells[k])[m_arColumnMap[col]];
      if (!cell) continue;
      cell->SetCellPosition(row, col);
      // The selection map is keyed by position, so each moved cell's entry is rewritten from its
      // own selected state.
      if (cell->GetState() & CELL_STATE_SELECTED)
        m_mapSelection[CellKey(row, col)] = CCellID(row, col);
      else if (!m_mapSelection.empty())
        m_mapSelection.erase(CellKey(row, col));
    }
  }
  // The heights have moved, so the cached row sums have to be rebuilt.
  m_rowSums.MarkStale();
  m_idFirstScroll.col = -1;
}
