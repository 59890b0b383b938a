// The table's shape: counts, fixed bands, inserting and deleting rows and
// columns, cells and their classes, the orders of columns and rows, and the
// sizes of rows and columns.
#include "gridtable.h"

#include <algorithm>
#include <numeric>
#include <stdexcept>

#include "gridcallercheck.h"

namespace {
// Room for n entries, growing geometrically so that loops of single inserts
// stay linear overall.
template <class V>
void Grow(V& v, size_t n) {
  // Only grows: if the capacity already holds n, nothing happens. Otherwise it at least doubles,
  // e.g. capacity 8 and n 9 reserves 16, so the next seven single inserts need no reallocation.
  // reserve can throw std::bad_alloc, so callers grow inside their try blocks before anything is
  // changed.
  if (v.capacity() < n) v.reserve(std::max(n, v.capacity() * 2));
}

// First entry of every record SaveColumnLayout writes; RestoreColumnLayout rejects any record
// whose first entry differs.
constexpr int kLayoutMagic = 0x5FD4E64;

// True when each entry equals its own index; an empty order counts as the identity.
bool IsIdentity(const std::vector<int>& order) {
  for (size_t i = 0; i < order.size(); ++i)
    if (order[i] != static_cast<int>(i)) return false;
  return true;
}

// Each value must lie in [0, size) and appear once; with size values and no repeat, every index
// appears exactly once. {2,0,1} passes, while {0,0,2} fails at the second 0. An empty order
// passes.
bool IsPermutation(const std::vector<int>& order) {
  std::vector<bool> seen(order.size());
  for (int v : order) {
    if (v < 0 || v >= static_cast<int>(order.size()) || seen[v]) return false;
    seen[v] = true;
  }
  return true;
}
}  // namespace

// ---- Sizes of one axis -------------------------------------------------------------

void CGridAxisSizes::Grow(size_t n) { ::Grow(m_arSizes, n); }

// m_nTotal is kept equal to the sum of all sizes by every member that changes one, so totals are
// never summed on demand.
void CGridAxisSizes::Append(int size) {
  m_arSizes.push_back(size);
  m_nTotal += size;
}

// at must lie in [0, Count()], as for any vector insert; the new size joins the total.
void CGridAxisSizes::Insert(int at, int size) {
  m_arSizes.insert(m_arSizes.begin() + at, size);
  m_nTotal += size;
}

// The size is subtracted before it is erased, while it can still be read; at must be a valid
// index.
void CGridAxisSizes::Erase(int at) {
  m_nTotal -= m_arSizes[static_cast<size_t>(at)];
  m_arSizes.erase(m_arSizes.begin() + at);
}

// Shrinking subtracts each dropped size; growing adds fill times the number of new entries in 64
// bits, e.g. 3 entries grown to 5 with fill 20 adds 40.
void CGridAxisSizes::Resize(int n, int fill) {
  const int old = Count();
  for (int i = n; i < old; ++i) m_nTotal -= m_arSizes[static_cast<size_t>(i)];
  if (n > old) m_nTotal += static_cast<int64_t>(fill) * (n - old);
  m_arSizes.resize(static_cast<size_t>(n), fill);
}

// Every entry gets the same size; the total is then recounted from scratch.
void CGridAxisSizes::Assign(int n, int size) {
  m_arSizes.assign(static_cast<size_t>(n), size);
  RecountTotal();
}

// Returns new minus old, e.g. 25 changed to 40 gives +15; the table passes this delta on to its
// observers so they can adjust their sums without recounting.
int64_t CGridAxisSizes::Set(int i, int size) {
  const int64_t delta = static_cast<int64_t>(size) - m_arSizes[static_cast<size_t>(i)];
  m_arSizes[static_cast<size_t>(i)] = size;
  m_nTotal += delta;
  return delta;
}

// Sums from a 64-bit zero so that many large sizes cannot overflow an int; RestoreColumnLayout
// calls it after writing widths one by one.
void CGridAxisSizes::RecountTotal() { m_nTotal = std::accumulate(m_arSizes.begin(), m_arSizes.end(), int64_t{0}); }

// ---- The table -----------------------------------------------------------------------

CGridTable::CGridTable(CGridBinding& binding, IGridTableHooks& hooks, CGridCore* grid)
    : m_Binding(binding), m_Hooks(hooks), m_pGrid(grid), m_pDefaultCellClass(CGridCell::GetThisClass()) {
  m_VirtualCell.SetOwnerGrid(grid);
  m_PlainStandIn.SetOwnerGrid(grid);
}

// Each row array is destroyed together with the cells it still holds; DestroyRowArray accepts a
// null row.
CGridTable::~CGridTable() {
  for (RowArray* cells : m_arRowCells) DestroyRowArray(cells);
}

// For kResized, delta is what CGridAxisSizes::Set returned; for kAppended, index and count give
// the first new entry and how many were added.
void CGridTable::AnnounceSizes(bool rows, GridSizeChange::Kind kind, int index, int count, int64_t delta) {
  GridSizeChange change;
  change.rows = rows;
  change.kind = kind;
  change.index = index;
  change.count = count;
  change.delta = delta;
  Announce(&IGridTableObserver::OnSizesChanged, change);
}

// All four default cells share the platform's message font and window text colour; only the body
// cell gets the window background, while the fixed-row, fixed-column and corner cells get the
// button face.
void CGridTable::InitDefaultCells() {
  IGridPlatform& platform = m_Binding.Platform();
  const LOGFONT font = platform.MessageFont();
  for (CGridDefaultCell* cell : {&m_defBody, &m_defFixedCol, &m_defFixedRow, &m_defCorner}) {
    cell->SetOwnerGrid(m_pGrid);
    cell->SetFont(&font);
    cell->SetTextColour(platform.SysColour(COLOR_WINDOWTEXT));
    cell->SetBackColour(platform.SysColour(cell == &m_defBody ? COLOR_WINDOW : COLOR_BTNFACE));
  }
}

// Picks the default cell by band: a cell in both a fixed row and a fixed column is a corner cell.
// The const_cast lets const callers such as CreateCell read a default cell's format.
CGridDefaultCell* CGridTable::GetDefaultCell(bool fixedRow, bool fixedCol) const {
  CGridTable* self = const_cast<CGridTable*>(this);
  if (fixedRow && fixedCol) return &self->m_defCorner;
  if (fixedRow) return &self->m_defFixedRow;
  if (fixedCol) return &self->m_defFixedCol;
  return &self->m_defBody;
}

// Column sums follow the display order: a new order makes them stale.
// Cells shown elsewhere than before are announced as moved.
void CGridTable::ResetColumnOrder() {
  // The old order is kept only if it was not the identity, so an order that was already plain
  // announces no reordering.
  std::vector<int> before;
  if (!IsIdentity(m_arColumnMap)) before = m_arColumnMap;
  m_arColumnMap.resize(m_nColumnCount);
  std::iota(m_arColumnMap.begin(), m_arColumnMap.end(), 0);
  AnnounceSizes(false, GridSizeChange::kRebuilt);
  // Reordering is announced only when the column count is unchanged; a map {1,0} over two columns
  // reports {1,0} becoming {0,1}, while a map resized by a count change reports nothing here.
  if (before.size() == m_arColumnMap.size()) Announce(&IGridTableObserver::OnColumnsReordered, before, m_arColumnMap);
}

// OnTableChanging goes out even when the order is refused. Only virtual mode has a row order, and
// the order must be a permutation of exactly m_nRowCount rows.
bool CGridTable::SetRowOrder(const std::vector<int>& order) {
  Announce(&IGridTableObserver::OnTableChanging);
  if (!m_bVirtual || static_cast<int>(order.size()) != m_nRowCount || !IsPermutation(order)) return false;
  m_arRowMap = order;
  return true;
}

// Unlike the row order, this works in either mode; column sums follow the display order, so they
// are announced as rebuilt before the reordering itself.
bool CGridTable::SetColumnOrder(const std::vector<int>& order) {
  Announce(&IGridTableObserver::OnTableChanging);
  if (static_cast<int>(order.size()) != m_nColumnCount || !IsPermutation(order)) return false;
  const std::vector<int> before = m_arColumnMap;
  m_arColumnMap = order;
  AnnounceSizes(false, GridSizeChange::kRebuilt);
  Announce(&IGridTableObserver::OnColumnsReordered, before, m_arColumnMap);
  Announce(&IGridTableObserver::OnLayoutChanged);
  return true;
}

// ---- Sizes -----------------------------------------------------------------------------

int CGridTable::GetRowHeight(int row) const {
  // Returns -1 for a row outside the table. Heights are stored by display row, because rows have
  // no storage order outside virtual mode.
  if (!GRID_CHECK(row >= 0 && row < m_nRowCount)) return -1;
  return m_Heights.Size(row);
}

int CGridTable::GetColumnWidth(int col) const {
  if (!GRID_CHECK(col >= 0 && col < m_nColumnCount)) return -1;
  // Widths are stored by storage column, so the display column goes through the column map first.
  return m_Widths.Size(m_arColumnMap[col]);
}

// No range check here; row must be valid. Observers receive the change in height as the delta.
void CGridTable::StoreRowHeight(int row, int height) {
  AnnounceSizes(true, GridSizeChange::kResized, row, 0, m_Heights.Set(row, height));
}

// Observers receive the display column, while the width is written at the storage column it maps
// to.
void CGridTable::StoreColumnWidth(int col, int width) {
  AnnounceSizes(false, GridSizeChange::kResized, col, 0, m_Widths.Set(m_arColumnMap[col], width));
}

// Resets every row to one height and every column to one width, and then has both axes' sums
// rebuilt.
void CGridTable::AssignSizes(int height, int width) {
  m_Heights.Assign(m_nRowCount, height);
  m_Widths.Assign(m_nColumnCount, width);
  AnnounceSizes(true, GridSizeChange::kRebuilt);
  AnnounceSizes(false, GridSizeChange::kRebuilt);
}

// ---- Cells ---------------------------------------------------------------

CGridCellBase* CGridTable::CreateCell(int row, int col) {
  // Cell objects exist only outside virtual mode. The default class must be able to create cells
  // derived from CGridCellBase, and an allocation failure gives nullptr instead of an exception.
  if (!GRID_CHECK(!m_bVirtual)) return nullptr;
  const GridCellClass* cls = m_pDefaultCellClass;
  if (!GRID_CHECK(cls && cls->create && cls->IsDerivedFrom(CGridCellBase::GetThisClass()))) return nullptr;
  CGridCellBase* cell = nullptr;
  try {
    cell = cls->create();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  if (!cell) return nullptr;
  cell->SetOwnerGrid(m_pGrid);
  cell->SetCellPosition(row, col);
  uint32_t state = 0;
  // A cell in the fixed bands gets the fixed bits at birth, and its format comes from the default
  // cell of the same band.
  if (col < m_nFixedColumnCount) state |= kFixedColBits;
  if (row < m_nFixedRowCount) state |= kFixedRowBits;
  cell->SetState(state);
  cell->SetFormat(GetDefaultCell(row < m_nFixedRowCount, col < m_nFixedColumnCount)->GetFormat());
  return cell;
}

bool CGridTable::DestroyCell(int row, int col) {
  if (!GRID_CHECK(!m_bVirtual)) return false;
  // Fails quietly (false) on a missing row array or an empty slot, so destroying twice is
  // harmless.
  if (row < 0 || row >= static_cast<int>(m_arRowCells.size()) || !m_arRowCells[row]) return false;
  RowArray& cells = *m_arRowCells[row];
  // A column within the map is translated to its storage slot; a column beyond the map is used as
  // a storage index as it stands.
  const int storage = col < static_cast<int>(m_arColumnMap.size()) ? m_arColumnMap[col] : col;
  if (storage < 0 || storage >= static_cast<int>(cells.size()) || !cells[storage]) return false;
  delete cells[storage];
  cells[storage] = nullptr;
  return true;
}

// Deletes every cell the array still holds, then the array itself; null is accepted.
void CGridTable::DestroyRowArray(RowArray* rowArray) {
  if (!rowArray) return;
  for (CGridCellBase* cell : *rowArray) delete cell;
  delete rowArray;
}

// The table takes the cell pointer. OnTableChanging is announced before any check, and the call
// fails in virtual mode, outside the table, on a null cell or where the row has no array.
bool CGridTable::SetCell(int row, int col, CGridCellBase* cell) {
  Announce(&IGridTableObserver::OnTableChanging);
  if (m_bVirtual || !IsValid(row, col) || !cell || !m_arRowCells[row]) return false;
  PlaceCell(row, col, cell);
  return true;
}

// A plain field the cell replaces goes with its text.
void CGridTable::PlaceCell(int row, int col, CGridCellBase* cell) {
  RowArray& cells = *m_arRowCells[row];
  const int storage = m_arColumnMap[col];
  // Swapping with an empty string frees the plain text's memory instead of only clearing its
  // length.
  if (cells.IsPlain(storage)) std::string().swap(cells.plain[storage]);
  cell->SetCellPosition(row, col);
  cells[storage] = cell;
}

bool CGridTable::SetCellType(int row, int col, const GridCellClass* cls) {
  Announce(&IGridTableObserver::OnTableChanging);
  if (!GRID_CHECK(!m_bVirtual && IsValid(row, col))) return false;
  if (!GRID_CHECK(cls && cls->create && cls->IsDerivedFrom(CGridCellBase::GetThisClass()))) return false;
  // There must already be a cell to replace. The new cell copies the old one before the old one is
  // deleted, so a failed creation leaves the old cell in place.
  CGridCellBase* old = GetCell(row, col);
  if (!old) return false;
  CGridCellBase* cell = nullptr;
  try {
    cell = cls->create();
  } catch (const std::bad_alloc&) {
    return false;
  }
  if (!cell) return false;
  cell->CopyFrom(*old);
  PlaceCell(row, col, cell);
  delete old;
  return true;
}

bool CGridTable::SetDefaultCellType(const GridCellClass* cls) {
  if (!GRID_CHECK(cls)) return false;
  if (!GRID_CHECK(cls->create && cls->IsDerivedFrom(CGridCellBase::GetThisClass()))) return false;
  // Plain cells stand for cells of the class they were loaded under.
  if (cls != m_pDefaultCellClass) MakeAllPlainCells();
  m_pDefaultCellClass = cls;
  return true;
}

// ---- Counts --------------------------------------------------------------

bool CGridTable::SetRowCount(int nRows) {
  Announce(&IGridTableObserver::OnTableChanging);
  if (!GRID_CHECK(nRows >= 0)) return false;
  if (nRows == m_nRowCount) return true;
  const int oldCount = m_nRowCount;
  // New rows take the height of the body's default cell.
  const int defHeight = m_defBody.GetHeight();

  if (nRows > oldCount) {
    // Allocate everything first so that a failure leaves the grid as it was.
    std::vector<RowArray*> made;
    try {
      m_Heights.Reserve(nRows);
      if (!m_bVirtual) {
        m_arRowCells.reserve(nRows);
        made.reserve(nRows - oldCount);
        for (int row = oldCount; row < nRows; ++row) {
          made.push_back(new RowArray(m_nColumnCount, nullptr));
          RowArray& cells = *made.back();
          for (int col = 0; col < m_nColumnCount; ++col) {
            // Cells come from the hook, so an overriding grid can supply its own; they are stored
            // at the storage slot of each display column.
            CGridCellBase* cell = m_Hooks.CreateCell(row, col);
            if (!cell) throw std::bad_alloc();
            cells[m_arColumnMap[col]] = cell;
          }
        }
      } else {
        m_arRowMap.reserve(nRows);
      }
    } catch (const std::bad_alloc&) {
      // Only the arrays made by this call are destroyed; the table's rows, counts and heights are
      // as before the call.
      for (RowArray* cells : made) DestroyRowArray(cells);
      ReportOutOfMemory();
      return false;
    }
    Announce(&IGridTableObserver::OnLayoutChanged);
    // Example: 2 rows grown to 5 appends three heights and three arrays and announces kAppended at
    // index 2 with count 3, which lets observers extend their sums instead of rebuilding them.
    for (int row = oldCount; row < nRows; ++row) {
      m_Heights.Append(defHeight);
      if (!m_bVirtual) m_arRowCells.push_back(made[row - oldCount]);
    }
    AnnounceSizes(true, GridSizeChange::kAppended, oldCount, nRows - oldCount);
    m_nRowCount = nRows;
    if (m_bVirtual) ResetRowOrder();
  } else {
    Announce(&IGridTableObserver::OnLayoutChanged);
    // The fixed band can never be larger than the table.
    if (m_nFixedRowCount > nRows) m_nFixedRowCount = nRows;
    if (!m_bVirtual) {
      for (int row = nRows; row < oldCount; ++row) {
        // The hook sees every cell that goes; DestroyRowArray then deletes whatever the hook left
        // in the array.
        for (int col = 0; col < m_nColumnCount; ++col) m_Hooks.DestroyCell(row, col);
        DestroyRowArray(m_arRowCells[row]);
      }
      m_arRowCells.resize(nRows);
    }
    m_Heights.Resize(nRows);
    AnnounceSizes(true, GridSizeChange::kRebuilt);
    m_nRowCount = nRows;
    // In virtual mode the row order is reset to the identity over the new count, whether it grew
    // or shrank.
    if (m_bVirtual) ResetRowOrder();
    Announce(&IGridTableObserver::OnCountsReduced, m_nRowCount, m_nColumnCount);
  }
  SetModified(true);
  Announce(&IGridTableObserver::OnTableReshaped, true);
  return true;
}

bool CGridTable::SetColumnCount(int nCols) {
  Announce(&IGridTableObserver::OnTableChanging);
  if (!GRID_CHECK(nCols >= 0)) return false;
  if (nCols == m_nColumnCount) return true;
  const int oldCount = m_nColumnCount;
  // New columns take the width of the fixed-column default cell.
  const int defWidth = m_defFixedCol.GetWidth();
  // Storage and display agree from here on: the order is reset anyway.
  ResetColumnOrder();

  if (nCols > oldCount) {
    // Counts rows whose new cells are all in place; the rollback needs it.
    int rowsDone = 0;
    try {
      m_Widths.Reserve(nCols);
      m_arColumnMap.reserve(nCols);
      if (!m_bVirtual) {
        for (RowArray* cells : m_arRowCells)
          if (cells) cells->reserve(nCols);
        for (int row = 0; row < m_nRowCount; ++row, ++rowsDone) {
          RowArray* cells = m_arRowCells[row];
          if (!cells) continue;
          for (int col = oldCount; col < nCols; ++col) {
            CGridCellBase* cell = m_Hooks.CreateCell(row, col);
            if (!cell) throw std::bad_alloc();
            cells->push_back(cell);
          }
        }
      }
    } catch (const std::bad_alloc&) {
      // Rows up to and including rowsDone are trimmed, because the failure may have left rowsDone
      // partly filled; e.g. a failure on row 3 trims rows 0 to 3 back to oldCount cells.
      for (int row = 0; row <= rowsDone && row < m_nRowCount; ++row) {
        RowArray* cells = m_arRowCells[row];
        if (!cells) continue;
        for (size_t s = oldCount; s < cells->size(); ++s) delete (*cells)[s];
        cells->resize(oldCount);
      }
      ReportOutOfMemory();
      return false;
    }
    // Widths change only after every cell exists, so a failure leaves the widths alone.
    m_Widths.Resize(nCols, defWidth);
  } else {
    Announce(&IGridTableObserver::OnLayoutChanged);
    // The fixed band is clipped to the new column count.
    if (m_nFixedColumnCount > nCols) m_nFixedColumnCount = nCols;
    if (!m_bVirtual) {
      for (int row = 0; row < m_nRowCount; ++row) {
        RowArray* cells = m_arRowCells[row];
        if (!cells) continue;
        for (int col = nCols; col < oldCount; ++col) m_Hooks.DestroyCell(row, col);
        cells->resize(nCols);
        // Plain texts beyond the new count are dropped together with the cells.
        if (cells->plain.size() > static_cast<size_t>(nCols)) cells->plain.resize(nCols);
      }
    }
    m_Widths.Resize(nCols);
  }
  AnnounceSizes(false, GridSizeChange::kRebuilt);
  Announce(&IGridTableObserver::OnLayoutChanged);
  m_nColumnCount = nCols;
  // The second reset sizes the identity order to the new count; the first ran while the count was
  // still the old one.
  ResetColumnOrder();
  if (nCols < oldCount) Announce(&IGridTableObserver::OnCountsReduced, m_nRowCount, m_nColumnCount);
  SetModified(true);
  Announce(&IGridTableObserver::OnTableReshaped, true);
  return true;
}

// Rows [from, to) are marked fixed or not fixed; cells of any column, including fixed ones, are
// visited.
void CGridTable::MarkFixedRows(int from, int to, bool fixed) {
  for (int row = from; row < to; ++row) {
    for (int col = 0; col < m_nColumnCount; ++col) {
      CGridCellBase* cell = GetCell(row, col);
      if (!cell) continue;
      // A cell of a fixed column stays fixed.
      SetStateBits(*cell, !fixed && col < m_nFixedColumnCount ? CELL_STATE_FIXEDROW : kFixedRowBits,
                   fixed ? kFixedRowBits : 0);
      // Colours are reset to the default marker only for cells whose look changes band; a cell
      // that stays fixed through its column keeps its colours.
      if (fixed || col >= m_nFixedColumnCount) {
        cell->SetBackColour(CLR_DEFAULT_MARKER);
        cell->SetTextColour(CLR_DEFAULT_MARKER);
      }
    }
  }
}

// Same as MarkFixedRows with rows and columns swapped; columns [from, to) are visited in every
// row.
void CGridTable::MarkFixedColumns(int from, int to, bool fixed) {
  for (int row = 0; row < m_nRowCount; ++row) {
    for (int col = from; col < to; ++col) {
      CGridCellBase* cell = GetCell(row, col);
      if (!cell) continue;
      // A cell of a fixed row stays fixed.
      SetStateBits(*cell, !fixed && row < m_nFixedRowCount ? CELL_STATE_FIXEDCOL : kFixedColBits,
                   fixed ? kFixedColBits : 0);
      if (fixed || row >= m_nFixedRowCount) {
        cell->SetBackColour(CLR_DEFAULT_MARKER);
        cell->SetTextColour(CLR_DEFAULT_MARKER);
      }
    }
  }
}

// Raising the fixed count past the row count first grows the table to n rows; if that growth fails
// the fixed count stays unchanged.
bool CGridTable::SetFixedRowCount(int n) {
  Announce(&IGridTableObserver::OnTableChanging);
  if (!GRID_CHECK(n >= 0)) return false;
  if (n == m_nFixedRowCount) return true;
  Announce(&IGridTableObserver::OnFixedRowsChanging, n);
  Announce(&IGridTableObserver::OnLayoutChanged);
  if (m_nRowCount < n && !SetRowCount(n)) return false;
  // Only real cells carry fixed state, so virtual mode has nothing to mark.
  if (!m_bVirtual) {
    if (n > m_nFixedRowCount)
      MarkFixedRows(m_nFixedRowCount, n, true);
    else
      MarkFixedRows(n, m_nFixedRowCount, false);
  }
  m_nFixedRowCount = n;
  Announce(&IGridTableObserver::OnTableReshaped, true);
  return true;
}

bool CGridTable::SetFixedColumnCount(int n) {
  Announce(&IGridTableObserver::OnTableChanging);
  if (!GRID_CHECK(n >= 0)) return false;
  if (n == m_nFixedColumnCount) return true;
  // Here the column count grows before the changing announcements are made, whereas
  // SetFixedRowCount grows rows after announcing.
  if (m_nColumnCount < n && !SetColumnCount(n)) return false;
  Announce(&IGridTableObserver::OnFixedColumnsChanging, n);
  Announce(&IGridTableObserver::OnLayoutChanged);
  if (!m_bVirtual) {
    if (n > m_nFixedColumnCount)
      MarkFixedColumns(m_nFixedColumnCount, n, true);
    else
      MarkFixedColumns(n, m_nFixedColumnCount, false);
  }
  m_nFixedColumnCount = n;
  Announce(&IGridTableObserver::OnTableReshaped, true);
  return true;
}

// ---- Insert and delete ---------------------------------------------------

int CGridTable::InsertColumn(const std::string& heading, uint32_t format, int col) {
  Announce(&IGridTableObserver::OnTableChanging);
  GRID_CHECK(std::is_sorted(m_arColumnMap.begin(), m_arColumnMap.end()));
  // A column cannot be inserted among the fixed columns. A col past the end fails, while col equal
  // to the count or negative appends.
  if (col >= 0 && col < m_nFixedColumnCount) {
    GRID_CHECK(!"a column cannot be inserted among the fixed columns");
    return -1;
  }
  if (col > m_nColumnCount) return -1;
  Announce(&IGridTableObserver::OnLayoutChanged);
  Announce(&IGridTableObserver::OnCellsRenumbering);
  // An empty table first gets one row so that the heading has a cell to go into.
  if (m_nRowCount == 0 && !SetRowCount(1)) return -1;
  // With the identity order, display and storage indexes agree, so col can be used directly as a
  // storage slot below.
  ResetColumnOrder();
  if (col < 0 || col == m_nColumnCount) col = m_nColumnCount;

  int rowsDone = 0;
  try {
    // All reservations happen before any cell is inserted; a missing row array aborts with
    // std::logic_error before anything changes.
    m_Widths.Grow(m_nColumnCount + 1);
    Grow(m_arColumnMap, m_nColumnCount + 1);
    if (!m_bVirtual) {
      for (int row = 0; row < m_nRowCount; ++row) {
        if (!m_arRowCells[row]) throw std::logic_error("missing row");
        Grow(*m_arRowCells[row], m_nColumnCount + 1);
      }
      for (; rowsDone < m_nRowCount; ++rowsDone) {
        CGridCellBase* cell = m_Hooks.CreateCell(rowsDone, col);
        if (!cell) throw std::bad_alloc();
        m_arRowCells[rowsDone]->insert(m_arRowCells[rowsDone]->begin() + col, cell);
      }
    }
  } catch (const std::exception& e) {
    // Removes the cell from each of the first rowsDone rows, the rows that got one. Only an
    // allocation failure is reported as out of memory; a missing row simply fails the insert.
    for (int row = 0; row < rowsDone; ++row) {
      RowArray& cells = *m_arRowCells[row];
      delete cells[col];
      cells.erase(cells.begin() + col);
    }
    if (dynamic_cast<const std::bad_alloc*>(&e)) ReportOutOfMemory();
    return -1;
  }
  if (!m_bVirtual) {
    // The checks above have thrown on any missing row array, so every pointer here is valid. Plain
    // texts are shifted only in arrays whose plain vector reaches col.
    for (RowArray* cells : m_arRowCells)
      if (col < static_cast<int>(cells->plain.size())) cells->plain.insert(cells->plain.begin() + col, std::string());
  }
  // The width starts at 0 and is set through StoreColumnWidth below, so observers also receive the
  // heading's width as a resize delta.
  m_Widths.Insert(col, 0);
  AnnounceSizes(false, GridSizeChange::kRebuilt);
  m_nColumnCount++;
  ResetColumnOrder();

  // The heading goes into row 0, and every cell of the new column gets the given format.
  SetItemText(0, col, heading);
  for (int row = 0; row < m_nRowCount; ++row)
    if (CGridCellBase* cell = GetCell(row, col)) cell->SetFormat(format);
  CGridCellBase* headingCell = GetCell(0, col);
  StoreColumnWidth(col, headingCell ? headingCell->MeasureText(heading.c_str(), nullptr).cx : 0);

  Announce(&IGridTableObserver::OnColumnInserted, col);
  Announce(&IGridTableObserver::OnTableReshaped, false);
  SetModified(true);
  return col;
}

int CGridTable::InsertRow(const std::string& heading, int row) {
  Announce(&IGridTableObserver::OnTableChanging);
  // A row cannot be inserted among the fixed rows. Unlike InsertColumn, row equal to the count
  // fails; only a negative row appends.
  if (row >= 0 && row < m_nFixedRowCount) {
    GRID_CHECK(!"a row cannot be inserted among the fixed rows");
    return -1;
  }
  if (row >= m_nRowCount) return -1;
  Announce(&IGridTableObserver::OnLayoutChanged);
  Announce(&IGridTableObserver::OnCellsRenumbering);
  // A table without columns first gets one column to hold the heading.
  if (m_nColumnCount == 0 && !SetColumnCount(1)) return -1;
  const bool append = row < 0;
  if (append) row = m_nRowCount;

  RowArray* cells = nullptr;
  try {
    m_Heights.Grow(m_nRowCount + 1);
    if (m_bVirtual) {
      Grow(m_arRowMap, m_nRowCount + 1);
    } else {
      Grow(m_arRowCells, m_nRowCount + 1);
      // Outside virtual mode the new row's array and all its cells are made before the table
      // changes, as in SetRowCount.
      cells = new RowArray(m_nColumnCount, nullptr);
      for (int col = 0; col < m_nColumnCount; ++col) {
        CGridCellBase* cell = m_Hooks.CreateCell(row, col);
        if (!cell) throw std::bad_alloc();
        (*cells)[m_arColumnMap[col]] = cell;
      }
    }
  } catch (const std::bad_alloc&) {
    DestroyRowArray(cells);
    ReportOutOfMemory();
    return -1;
  }

  // Appending keeps every sum (kAppended), while inserting mid-table shifts rows and has them
  // rebuilt. A virtual append shows the new owner row m_nRowCount, which is the new last index.
  if (append) {
    m_Heights.Append(0);
    AnnounceSizes(true, GridSizeChange::kAppended, row, 1);
    if (m_bVirtual)
      m_arRowMap.push_back(m_nRowCount);
    else
      m_arRowCells.push_back(cells);
  } else {
    m_Heights.Insert(row, 0);
    AnnounceSizes(true, GridSizeChange::kRebuilt);
    if (!m_bVirtual) m_arRowCells.insert(m_arRowCells.begin() + row, cells);
  }
  m_nRowCount++;
  // A mid-table insert in virtual mode resets the row order to the identity.
  if (m_bVirtual && !append) ResetRowOrder();

  SetItemText(row, 0, heading);
  CGridCellBase* headingCell = heading.empty() ? nullptr : GetCell(row, 0);
  // Without a heading the row takes the fixed-row default height; with one, it takes the measured
  // height of the heading text in column 0.
  const int height = heading.empty()  ? m_defFixedRow.GetHeight()
                     : headingCell    ? headingCell->MeasureText(heading.c_str(), nullptr).cy
                                      : 0;
  StoreRowHeight(row, height);

  Announce(&IGridTableObserver::OnRowInserted, row);
  Announce(&IGridTableObserver::OnTableReshaped, false);
  SetModified(true);
  return row;
}

bool CGridTable::DeleteColumn(int col) {
  Announce(&IGridTableObserver::OnTableChanging);
  if (col < 0 || col >= m_nColumnCount) return false;
  Announce(&IGridTableObserver::OnCellsRenumbering);
  // The column shown at col goes, whatever the storage order. The order
  // becomes the identity first, so that storage and display agree.
  const int storage = m_arColumnMap[col];
  ResetColumnOrder();
  if (!m_bVirtual) {
    // Every row array is checked before any cell is destroyed; the column order has already been
    // reset by then.
    for (int row = 0; row < m_nRowCount; ++row) {
      if (!m_arRowCells[row]) return false;
    }
    for (int row = 0; row < m_nRowCount; ++row) {
      // After the reset, storage is also the display index, so the hook and the erase agree on the
      // column.
      m_Hooks.DestroyCell(row, storage);
      RowArray& cells = *m_arRowCells[row];
      cells.erase(cells.begin() + storage);
      if (storage < static_cast<int>(cells.plain.size())) cells.plain.erase(cells.plain.begin() + storage);
    }
  }
  m_Widths.Erase(storage);
  AnnounceSizes(false, GridSizeChange::kRebuilt);
  m_nColumnCount--;
  // A deleted column inside the fixed band shrinks that band by one.
  if (storage < m_nFixedColumnCount) m_nFixedColumnCount--;
  ResetColumnOrder();
  Announce(&IGridTableObserver::OnLayoutChanged);
  Announce(&IGridTableObserver::OnColumnDeleted, storage);
  Announce(&IGridTableObserver::OnTableReshaped, false);
  SetModified(true);
  return true;
}

bool CGridTable::DeleteRow(int row) {
  Announce(&IGridTableObserver::OnTableChanging);
  if (row < 0 || row >= m_nRowCount) return false;
  Announce(&IGridTableObserver::OnCellsRenumbering);
  if (m_bVirtual) {
    // In virtual mode the hook updates the row order (AdjustRowOrder by default); no cells exist
    // to destroy.
    m_Hooks.AdjustRowOrder(row, -1);
  } else {
    if (!m_arRowCells[row]) return false;
    for (int col = 0; col < m_nColumnCount; ++col) m_Hooks.DestroyCell(row, col);
    DestroyRowArray(m_arRowCells[row]);
    m_arRowCells.erase(m_arRowCells.begin() + row);
  }
  // Rows deleted from the end one by one (DeleteScrollRows) keep the sums.
  const bool last = row == m_Heights.Count() - 1;
  m_Heights.Erase(row);
  // Example: with 10 rows, deleting row 9 announces kRemovedLast, so observers drop the last size
  // without recounting; deleting row 4 rebuilds the sums.
  AnnounceSizes(true, last ? GridSizeChange::kRemovedLast : GridSizeChange::kRebuilt, row);
  m_nRowCount--;
  if (row < m_nFixedRowCount) m_nFixedRowCount--;
  Announce(&IGridTableObserver::OnLayoutChanged);
  Announce(&IGridTableObserver::OnRowDeleted, row);
  Announce(&IGridTableObserver::OnTableReshaped, false);
  SetModified(true);
  return true;
}

bool CGridTable::DeleteScrollRows() {
  Announce(&IGridTableObserver::OnTableChanging);
  Announce(&IGridTableObserver::OnCellsRenumbering);
  if (!m_bVirtual) {
    // Deleting from the bottom up makes each deleted row the last one, so each deletion keeps the
    // sums.
    for (int row = m_nRowCount - 1; row >= m_nFixedRowCount; --row) DeleteRow(row);
  } else if (m_nRowCount > m_nFixedRowCount) {
    // Cutting the count leaves no focus: it lay in the rows that went.
    SetRowCount(m_nFixedRowCount);
    Announce(&IGridTableObserver::OnTableReshaped, false);
    SetModified(true);
  }
  return true;
}

bool CGridTable::DeleteAllItems() {
  Announce(&IGridTableObserver::OnTableChanging);
  Announce(&IGridTableObserver::OnCellsRenumbering);
  // Sizes are cleared and announced first, then cells go through the hook, then every count
  // becomes zero; it always returns true.
  m_Widths.Resize(0);
  m_Heights.Resize(0);
  AnnounceSizes(false, GridSizeChange::kRebuilt);
  AnnounceSizes(true, GridSizeChange::kRebuilt);
  if (m_bVirtual) {
    m_arRowMap.clear();
  } else {
    for (size_t row = 0; row < m_arRowCells.size(); ++row) {
      for (int col = 0; col < m_nColumnCount; ++col) m_Hooks.DestroyCell(static_cast<int>(row), col);
      DestroyRowArray(m_arRowCells[row]);
    }
    m_arRowCells.clear();
  }
  m_arColumnMap.clear();
  Announce(&IGridTableObserver::OnLayoutChanged);
  m_nRowCount = m_nColumnCount = m_nFixedRowCount = m_nFixedColumnCount = 0;
  Announce(&IGridTableObserver::OnTableEmptied);
  Announce(&IGridTableObserver::OnTableReshaped, false);
  SetModified(true);
  return true;
}

// The identity over m_nRowCount: display row i shows owner row i.
void CGridTable::ResetRowOrder() {
  m_arRowMap.resize(m_nRowCount);
  std::iota(m_arRowMap.begin(), m_arRowMap.end(), 0);
}

// The owner's rows are numbered in their own order; the row order maps
// display rows to them. Inserting shifts every owner row from row up and
// shows the new owner row at display row; deleting removes the owner row
// shown at row and closes its gap, so the order stays a permutation.
void CGridTable::AdjustRowOrder(int row, int delta) {
  // Example: order {0,2,1} with insert at 1: values of 1 or more rise to give {0,3,2}, then 1 is
  // inserted at index 1, giving {0,1,3,2}. Delete at 1 of {0,2,1}: removes owner row 2, leaving
  // {0,1}, with nothing above 2 to lower.
  if (!GRID_CHECK(delta == 1 || delta == -1)) return;
  if (!GRID_CHECK(m_bVirtual)) return;
  if (delta == 1) {
    if (row < 0 || row > static_cast<int>(m_arRowMap.size())) return;
    for (int& v : m_arRowMap)
      if (v >= row) ++v;
    m_arRowMap.insert(m_arRowMap.begin() + row, row);
  } else {
    if (row < 0 || row >= static_cast<int>(m_arRowMap.size())) return;
    const int removed = m_arRowMap[row];
    m_arRowMap.erase(m_arRowMap.begin() + row);
    for (int& v : m_arRowMap)
      if (v > removed) --v;
  }
}

// ---- The column layout record and moving rows --------------------------------

std::vector<int> CGridTable::SaveColumnLayout() const {
  // The record holds the magic, the column count, the map and then the widths by storage slot;
  // e.g. two columns with map {1,0} give [magic, 2, 1, 0, w0, w1], 2n+2 = 6 entries.
  std::vector<int> record;
  record.reserve(2 * static_cast<size_t>(m_nColumnCount) + 2);
  record.push_back(kLayoutMagic);
  record.push_back(m_nColumnCount);
  record.insert(record.end(), m_arColumnMap.begin(), m_arColumnMap.end());
  for (int col = 0; col < m_nColumnCount; ++col) record.push_back(m_Widths.Size(col));
  return record;
}

// Applied only whole: the right length for this grid, an order that is a
// permutation and no negative width.
bool CGridTable::RestoreColumnLayout(const int* record, size_t count) {
  const size_t n = static_cast<size_t>(m_nColumnCount);
  // Everything is checked before anything changes, so a rejected record leaves order and widths as
  // they were.
  if (!record || count != 2 * n + 2 || record[0] != kLayoutMagic || record[1] != m_nColumnCount) return false;
  std::vector<int> order(record + 2, record + 2 + n);
  std::vector<bool> seen(n);
  for (int v : order) {
    if (v < 0 || static_cast<size_t>(v) >= n || seen[v]) return false;
    seen[v] = true;
  }
  for (size_t i = 0; i < n; ++i)
    if (record[2 + n + i] < 0) return false;
  const std::vector<int> before = m_arColumnMap;
  m_arColumnMap = order;
  Announce(&IGridTableObserver::OnColumnsReordered, before, m_arColumnMap);
  // Widths are written by storage slot, as SaveColumnLayout wrote them, and the total is recounted
  // afterwards.
  for (size_t i = 0; i < n; ++i) m_Widths.Put(static_cast<int>(i), record[2 + n + i]);
  m_Widths.RecountTotal();
  AnnounceSizes(true, GridSizeChange::kRebuilt);
  AnnounceSizes(false, GridSizeChange::kRebuilt);
  Announce(&IGridTableObserver::OnLayoutChanged);
  return true;
}

// Row low + k takes the cells and height of row order[k]; the cells learn
// their new rows.
void CGridTable::MoveRowCells(const std::vector<int>& order) {
  if (order.empty()) return;
  // The rows moved form one block starting at the smallest index in order; SortRows passes a
  // permutation of low..high.
  const int low = *std::min_element(order.begin(), order.end());
  std::vector<RowArray*> cells(order.size());
  std::vector<int> heights(order.size());
  // All cells and heights are copied out before any slot is written, so no row is overwritten
  // before it is read; e.g. order {3,2} gives low 2, and rows 2 and 3 swap.
  for (size_t k = 0; k < order.size(); ++k) {
    cells[k] = m_arRowCells[order[k]];
    heights[k] = m_Heights.Size(order[k]);
  }
  for (size_t k = 0; k < order.size(); ++k) {
    const int row = low + static_cast<int>(k);
    m_arRowCells[row] = cells[k];
    m_Heights.Put(row, heights[k]);
    if (!cells[k]) continue;
    for (int col = 0; col < m_nColumnCount; ++col) {
      // Each cell learns its new row and its display column, found through the column map.
      CGridCellBase* cell = (*cells[k])[m_arColumnMap[col]];
      if (cell) cell->SetCellPosition(row, col);
    }
  }
  AnnounceSizes(true, GridSizeChange::kRebuilt);
  Announce(&IGridTableObserver::OnRowsMoved, order);
  Announce(&IGridTableObserver::OnLayoutChanged);
}

// The moved row comes directly below the drop row, in both directions.
bool CGridTable::MoveRow(int from, int to) {
  // Virtual mode only, and only with a row order sized to the table.
  if (!m_bVirtual || static_cast<int>(m_arRowMap.size()) != m_nRowCount) return false;
  // to may be the last fixed row, which places the moved row at the top of the scrolling rows.
  if (!GRID_CHECK(from >= m_nFixedRowCount && from < m_nRowCount && to >= m_nFixedRowCount - 1 && to < m_nRowCount))
    return false;
  if (from == to) return true;
  const int entry = m_arRowMap[from];
  m_arRowMap.erase(m_arRowMap.begin() + from);
  // Example: order {0,1,2,3,4} with from 4 and to 1 gives {0,1,4,2,3}; with from 1 and to 3 it
  // gives {0,2,3,1,4}, with owner row 1 right below owner row 3.
  m_arRowMap.insert(m_arRowMap.begin() + (from > to ? to + 1 : to), entry);
  return true;
}
