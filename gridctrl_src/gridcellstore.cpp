// The table's shape: counts, fixed bands, inserting and deleting rows and
// columns, cells and their classes, the orders of columns and rows.
#include "gridcellstore.h"

#include <algorithm>
#include <numeric>
#include <stdexcept>

#include "gridcheck.h"
#include "gridcore.h"

namespace {
// Room for n entries, growing geometrically so that loops of single inserts
// stay linear overall.
template <class V>
void Grow(V& v, size_t n) {
  // Reserves only when capacity is short, and then at least doubles it. For example, capacity 8
  // with n = 9 reserves 16, so the next seven single inserts do not reallocate.
  if (v.capacity() < n) v.reserve(std::max(n, v.capacity() * 2));
}

// Leads every saved column layout record. RestoreColumnLayout rejects any record whose first entry
// differs.
constexpr int kLayoutMagic = 0x5FD4E64;
}  // namespace
CGridCellStore::CGridCellStore(CGridCore& grid) : m_Grid(grid), m_pDefaultCellClass(CGridCell::GetThisClass()) {
  m_VirtualCell.SetOwnerGrid(&grid);
  m_PlainStandIn.SetOwnerGrid(&grid);
}

CGridCellStore::~CGridCellStore() = default;

// All four default cells take the platform's message font and the system text colour. Only the
// body cell gets the window colour as background; the fixed-row, fixed-column and corner cells get
// the face colour.
void CGridCellStore::InitDefaultCells() {
  const LOGFONT font = m_Grid.Platform().MessageFont();
  for (CGridDefaultCell* cell : {&m_defBody, &m_defFixedCol, &m_defFixedRow, &m_defCorner}) {
    cell->SetOwnerGrid(&m_Grid);
    cell->SetFont(&font);
    cell->SetTextColour(m_Grid.Painter().GetSysTextColour());
    cell->SetBackColour(cell == &m_defBody ? m_Grid.Painter().GetSysWindowColour() : m_Grid.Painter().GetSysFaceColour());
  }
}

// Returns mutable cells from a const method, hence the const_cast. A cell in both a fixed row and
// a fixed column uses the corner cell; otherwise the fixed row wins over the fixed column.
CGridDefaultCell* CGridCellStore::GetDefaultCell(bool fixedRow, bool fixedCol) const {
  CGridCellStore* self = const_cast<CGridCellStore*>(this);
  if (fixedRow && fixedCol) return &self->m_defCorner;
  if (fixedRow) return &self->m_defFixedRow;
  if (fixedCol) return &self->m_defFixedCol;
  return &self->m_defBody;
}
// Makes the display-to-storage column map the identity for the current count, e.g. 3 columns give
// {0,1,2}. The column geometry is marked stale because its display order may have changed.
void CGridCellStore::ResetColumnOrder() {
  m_arColumnMap.resize(m_nColumnCount);
  std::iota(m_arColumnMap.begin(), m_arColumnMap.end(), 0);
  m_Grid.Geometry().Columns().MarkStale();
}

namespace {
// True when each value lies in [0, size) and appears once. For example, {2,0,1} passes while
// {0,0,2} fails at the second 0. An empty order passes.
bool IsPermutation(const std::vector<int>& order) {
  std::vector<bool> seen(order.size());
  for (int v : order) {
    if (v < 0 || v >= static_cast<int>(order.size()) || seen[v]) return false;
    seen[v] = true;
  }
  return true;
}
}  // namespace

// Editing stops even when the order is rejected. Only virtual grids take a row order, and it must
// have exactly one entry per row.
bool CGridCellStore::SetRowOrder(const std::vector<int>& order) {
  m_Grid.StopEditing();  // an open editor reports into the shape it began in
  if (!m_bVirtual || static_cast<int>(order.size()) != m_nRowCount || !IsPermutation(order)) return false;
  m_arRowMap = order;
  return true;
}

// Works for virtual and stored grids alike. Entry i names the storage column shown at display
// column i. The first scroll cell is forgotten because the visible columns may now differ.
bool CGridCellStore::SetColumnOrder(const std::vector<int>& order) {
  m_Grid.StopEditing();  // an open editor reports into the shape it began in
  if (static_cast<int>(order.size()) != m_nColumnCount || !IsPermutation(order)) return false;
  m_arColumnMap = order;
  m_Grid.Geometry().Columns().MarkStale();
  m_Grid.Geometry().ForgetFirstScrollCell();
  return true;
}

// ---- Cells ---------------------------------------------------------------

CGridCellBase* CGridCellStore::CreateCell(int row, int col) {
  // Stored cells exist only in non-virtual grids; a virtual grid gets no cell objects here.
  if (!GRID_CHECK(!m_bVirtual)) return nullptr;
  const GridCellClass* cls = m_pDefaultCellClass;
  // The class must be creatable and derive from CGridCellBase, because its product is used as a
  // CGridCellBase.
  if (!GRID_CHECK(cls && cls->create && cls->IsDerivedFrom(CGridCellBase::GetThisClass()))) return nullptr;
  CGridCellBase* cell = nullptr;
  try {
    // Allocation failure becomes a null result, which callers such as SetRowCount turn back into
    // bad_alloc for their own rollback.
    cell = cls->create();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  if (!cell) return nullptr;
  cell->SetOwnerGrid(&m_Grid);
  cell->SetCellPosition(row, col);
  uint32_t state = 0;
  // Example with one fixed row and one fixed column: cell (0,2) gets only kFixedRowBits, cell
  // (2,0) only kFixedColBits, and cell (0,0) both.
  if (col < m_nFixedColumnCount) state |= kFixedColBits;
  if (row < m_nFixedRowCount) state |= kFixedRowBits;
  cell->SetState(state);
  // The format comes from the default cell of the band the cell falls in, the same choice
  // GetDefaultCell makes.
  cell->SetFormat(GetDefaultCell(row < m_nFixedRowCount, col < m_nFixedColumnCount)->GetFormat());
  return cell;
}

void CGridCellStore::DestroyCell(int row, int col) {
  if (!GRID_CHECK(!m_bVirtual)) return;
  // Missing rows, out-of-range storage slots and empty slots are ignored, so a repeated destroy of
  // the same cell does nothing.
  if (row < 0 || row >= static_cast<int>(m_arRowCells.size()) || !m_arRowCells[row]) return;
  RowArray& cells = *m_arRowCells[row];
  // A display column beyond the map is used directly as a storage index.
  const int storage = col < static_cast<int>(m_arColumnMap.size()) ? m_arColumnMap[col] : col;
  if (storage < 0 || storage >= static_cast<int>(cells.size()) || !cells[storage]) return;
  // The cell's state is cleared through SetItemState before the object goes, so the state is
  // dropped while the cell still exists.
  SetItemState(row, col, 0);
  delete cells[storage];
  cells[storage] = nullptr;
}

// Deletes every cell still in the array and then the array itself. Callers pass row -1 for arrays
// that were never placed in the grid; a null array is ignored.
void CGridCellStore::DestroyRowArray(RowArray* rowArray, int row) {
  if (!rowArray) return;
  for (size_t s = 0; s < rowArray->size(); ++s) {
    if (CGridCellBase* cell = (*rowArray)[s]) {
      m_Grid.Selection().MarkSelected(row, static_cast<int>(s), false);
      delete cell;
    }
  }
  delete rowArray;
}

// The new cell's selected bit says whether the cell is selected.
bool CGridCellStore::SetCell(int row, int col, CGridCellBase* cell) {
  // The selected bit is read before PlaceCell clears it. The selection then records it, so the
  // selection decides whether the cell is selected.
  m_Grid.StopEditing();  // an open editor reports into the shape it began in
  if (m_bVirtual || !IsValid(row, col) || !cell || !m_arRowCells[row]) return false;
  const bool selected = cell->GetState() & CELL_STATE_SELECTED;
  PlaceCell(row, col, cell);
  m_Grid.Selection().MarkSelected(row, col, selected);
  return true;
}

// Maps the display column through the column map to find the storage slot. Selection bits are
// stripped from the incoming cell. The old occupant is deleted unless it is the same object, so
// placing a cell twice does not free it.
void CGridCellStore::PlaceCell(int row, int col, CGridCellBase* cell) {
  CGridCellBase*& slot = (*m_arRowCells[row])[m_arColumnMap[col]];
  cell->SetCellPosition(row, col);
  cell->SetState(cell->GetState() & ~kSelectionBits);
  if (slot != cell) delete slot;
  slot = cell;
}

bool CGridCellStore::SetCellType(int row, int col, const GridCellClass* cls) {
  m_Grid.StopEditing();  // an open editor reports into the shape it began in
  if (!GRID_CHECK(!m_bVirtual && IsValid(row, col))) return false;
  if (!GRID_CHECK(cls && cls->create && cls->IsDerivedFrom(CGridCellBase::GetThisClass()))) return false;
  // A slot without a cell cannot change class, since there is nothing to copy.
  CGridCellBase* old = GetCell(row, col);
  if (!old) return false;
  CGridCellBase* cell = nullptr;
  try {
    cell = cls->create();
  } catch (const std::bad_alloc&) {
    return false;
  }
  if (!cell) return false;
  // The copy must happen before PlaceCell, which deletes the old cell.
  cell->CopyFrom(*old);
  PlaceCell(row, col, cell);  // the cell stays as selected as it was
  return true;
}

bool CGridCellStore::SetDefaultCellType(const GridCellClass* cls) {
  if (!GRID_CHECK(cls)) return false;
  // The class must be creatable, because CreateCell calls create for every new cell.
  if (!GRID_CHECK(cls->create && cls->IsDerivedFrom(CGridCellBase::GetThisClass()))) return false;
  // Plain cells stand for cells of the class they were loaded under.
  if (cls != m_pDefaultCellClass) MakeAllPlainCells();
  m_pDefaultCellClass = cls;
  return true;
}

// ---- Counts --------------------------------------------------------------

bool CGridCellStore::SetRowCount(int nRows) {
  m_Grid.StopEditing();  // an open editor reports into the shape it began in
  if (!GRID_CHECK(nRows >= 0)) return false;
  if (nRows == m_nRowCount) return true;
  const int oldCount = m_nRowCount;
  // New rows take the body default cell's height.
  const int defHeight = m_defBody.GetHeight();

  if (nRows > oldCount) {
    // Allocate everything first so that a failure leaves the grid as it was.
    std::vector<RowArray*> made;
    try {
      // Reserving in the geometry, the row list and the row map first means the appends after the
      // try block do not need to allocate.
      m_Grid.Geometry().Rows().Reserve(nRows);
      if (!m_bVirtual) {
        m_arRowCells.reserve(nRows);
        made.reserve(nRows - oldCount);
        for (int row = oldCount; row < nRows; ++row) {
          // The array joins the list before it is filled, so the catch also frees a partly filled
          // row.
          made.push_back(new RowArray(m_nColumnCount, nullptr));
          RowArray& cells = *made.back();
          for (int col = 0; col < m_nColumnCount; ++col) {
            CGridCellBase* cell = m_Grid.CreateCell(row, col);
            if (!cell) throw std::bad_alloc();
            // Cells are stored at the storage index the column map gives for each display column.
            cells[m_arColumnMap[col]] = cell;
          }
        }
      } else {
        m_arRowMap.reserve(nRows);
      }
    } catch (const std::bad_alloc&) {
      // Each unjoined array is destroyed under the row number it would have had.
      for (size_t i = 0; i < made.size(); ++i) DestroyRowArray(made[i], oldCount + static_cast<int>(i));
      if (m_Grid.GetHost()) m_Grid.GetHost()->ShowUserMessage("Out of memory.");
      return false;
    }
    m_Grid.Geometry().ForgetFirstScrollCell();
    for (int row = oldCount; row < nRows; ++row) {
      m_Grid.Geometry().Rows().Append(defHeight);
      if (!m_bVirtual) m_arRowCells.push_back(made[row - oldCount]);
    }
    m_nRowCount = nRows;
    // A virtual grid's row order becomes the identity over the new count.
    if (m_bVirtual) ResetRowOrder();
  } else {
    m_Grid.Geometry().ForgetFirstScrollCell();
    // Shrinking below the fixed band shrinks the band.
    if (m_nFixedRowCount > nRows) m_nFixedRowCount = nRows;
    // A focus on a removed row is cleared.
    if (m_Grid.GetFocusCell().row >= nRows) m_Grid.Selection().KeepFocusAt(CCellID());
    if (!m_bVirtual) {
      for (int row = nRows; row < oldCount; ++row) {
        // Each remaining cell is destroyed first, then the array and anything left in it.
        for (int col = 0; col < m_nColumnCount; ++col) m_Grid.DestroyCell(row, col);
        DestroyRowArray(m_arRowCells[row], row);
      }
      m_arRowCells.resize(nRows);
    }
    m_Grid.Geometry().Rows().Resize(nRows);
    m_nRowCount = nRows;
    if (m_bVirtual) ResetRowOrder();
    // Selection entries outside the new shape are dropped.
    m_Grid.Selection().DropOutside(nRows, m_nColumnCount);
  }
  SetModified(true);
  m_Grid.RecalcScrollBars();
  m_Grid.Refresh();
  return true;
}

bool CGridCellStore::SetColumnCount(int nCols) {
  m_Grid.StopEditing();  // an open editor reports into the shape it began in
  if (!GRID_CHECK(nCols >= 0)) return false;
  if (nCols == m_nColumnCount) return true;
  const int oldCount = m_nColumnCount;
  // New columns take the width of the fixed-column default cell.
  const int defWidth = m_defFixedCol.GetWidth();
  // Storage and display agree from here on: the order is reset anyway.
  ResetColumnOrder();

  if (nCols > oldCount) {
    int rowsDone = 0;
    try {
      m_Grid.Geometry().Columns().Reserve(nCols);
      m_arColumnMap.reserve(nCols);
      if (!m_bVirtual) {
        for (RowArray* cells : m_arRowCells)
          if (cells) cells->reserve(nCols);
        // rowsDone counts rows fully extended. The row that fails is counted too by the rollback's
        // <= test.
        for (int row = 0; row < m_nRowCount; ++row, ++rowsDone) {
          RowArray* cells = m_arRowCells[row];
          if (!cells) continue;
          for (int col = oldCount; col < nCols; ++col) {
            CGridCellBase* cell = m_Grid.CreateCell(row, col);
            if (!cell) throw std::bad_alloc();
            cells->push_back(cell);
          }
        }
      }
    } catch (const std::bad_alloc&) {
      // Trims every row up to and including the failing one back to oldCount. For example, a
      // failure in row 2 trims rows 0, 1 and 2 and deletes the cells added to them.
      for (int row = 0; row <= rowsDone && row < m_nRowCount; ++row) {
        RowArray* cells = m_arRowCells[row];
        if (!cells) continue;
        for (size_t s = oldCount; s < cells->size(); ++s) delete (*cells)[s];
        cells->resize(oldCount);
      }
      if (m_Grid.GetHost()) m_Grid.GetHost()->ShowUserMessage("Out of memory.");
      return false;
    }
    // Added columns get defWidth.
    m_Grid.Geometry().Columns().Resize(nCols, defWidth);
  } else {
    m_Grid.Geometry().ForgetFirstScrollCell();
    if (m_nFixedColumnCount > nCols) m_nFixedColumnCount = nCols;
    if (m_Grid.GetFocusCell().col >= nCols) m_Grid.Selection().KeepFocusAt(CCellID());
    if (!m_bVirtual) {
      for (int row = 0; row < m_nRowCount; ++row) {
        RowArray* cells = m_arRowCells[row];
        if (!cells) continue;
        // Cells are destroyed by display column; the identity map makes display and storage the
        // same here.
        for (int col = nCols; col < oldCount; ++col) m_Grid.DestroyCell(row, col);
        cells->resize(nCols);
        // Plain texts beyond the new width are dropped too.
        if (cells->plain.size() > static_cast<size_t>(nCols)) cells->plain.resize(nCols);
      }
    }
    m_Grid.Geometry().Columns().Resize(nCols);
  }
  m_Grid.Geometry().ForgetFirstScrollCell();
  m_nColumnCount = nCols;
  // The map is reset again to match the new count.
  ResetColumnOrder();
  if (nCols < oldCount) m_Grid.Selection().DropOutside(m_nRowCount, nCols);
  SetModified(true);
  m_Grid.RecalcScrollBars();
  m_Grid.Refresh();
  return true;
}

// Rows from..to-1 gain or lose the fixed-row bits. A cell leaving a fixed row but still in a fixed
// column keeps its column bits and loses only CELL_STATE_FIXEDROW. Cells that become fixed, or
// leave the fixed area entirely, get their colours set to CLR_DEFAULT_MARKER. Cells still in a
// fixed column keep their colours.
void CGridCellStore::MarkFixedRows(int from, int to, bool fixed) {
  for (int row = from; row < to; ++row) {
    for (int col = 0; col < m_nColumnCount; ++col) {
      CGridCellBase* cell = GetCell(row, col);
      if (!cell) continue;
      uint32_t state = cell->GetState();
      if (fixed)
        state |= kFixedRowBits;
      else
        state &= col < m_nFixedColumnCount ? ~CELL_STATE_FIXEDROW : ~kFixedRowBits;
      cell->SetState(state);
      if (fixed || col >= m_nFixedColumnCount) {
        cell->SetBackColour(CLR_DEFAULT_MARKER);
        cell->SetTextColour(CLR_DEFAULT_MARKER);
      }
    }
  }
}

// Works like MarkFixedRows with the roles of rows and columns swapped.
void CGridCellStore::MarkFixedColumns(int from, int to, bool fixed) {
  for (int row = 0; row < m_nRowCount; ++row) {
    for (int col = from; col < to; ++col) {
      CGridCellBase* cell = GetCell(row, col);
      if (!cell) continue;
      uint32_t state = cell->GetState();
      if (fixed)
        state |= kFixedColBits;
      else
        state &= row < m_nFixedRowCount ? ~CELL_STATE_FIXEDCOL : ~kFixedColBits;
      cell->SetState(state);
      if (fixed || row >= m_nFixedRowCount) {
        cell->SetBackColour(CLR_DEFAULT_MARKER);
        cell->SetTextColour(CLR_DEFAULT_MARKER);
      }
    }
  }
}

bool CGridCellStore::SetFixedRowCount(int n) {
  m_Grid.StopEditing();  // an open editor reports into the shape it began in
  if (!GRID_CHECK(n >= 0)) return false;
  if (n == m_nFixedRowCount) return true;
  m_Grid.ClearSelection();
  m_Grid.Geometry().ForgetFirstScrollCell();
  // Asking for more fixed rows than exist first grows the row count, and stops if that fails.
  if (m_nRowCount < n && !SetRowCount(n)) return false;
  // A focus inside the new fixed band is cleared, because fixed cells are not focus cells here.
  if (m_Grid.GetFocusCell().row < n) m_Grid.Selection().KeepFocusAt(CCellID());
  if (!m_bVirtual) {
    // The old count bounds the rows to mark. For example, going from 1 to 3 marks rows 1 and 2
    // fixed; going from 3 to 1 unmarks rows 1 and 2. The count is stored only afterwards.
    if (n > m_nFixedRowCount)
      MarkFixedRows(m_nFixedRowCount, n, true);
    else
      MarkFixedRows(n, m_nFixedRowCount, false);
  }
  m_nFixedRowCount = n;
  m_Grid.RecalcScrollBars();
  m_Grid.Refresh();
  return true;
}

bool CGridCellStore::SetFixedColumnCount(int n) {
  m_Grid.StopEditing();  // an open editor reports into the shape it began in
  if (!GRID_CHECK(n >= 0)) return false;
  if (n == m_nFixedColumnCount) return true;
  // Grows the column count first when needed, as SetFixedRowCount does for rows.
  if (m_nColumnCount < n && !SetColumnCount(n)) return false;
  if (m_Grid.GetFocusCell().col < n) m_Grid.Selection().KeepFocusAt(CCellID());
  m_Grid.ClearSelection();
  m_Grid.Geometry().ForgetFirstScrollCell();
  if (!m_bVirtual) {
    if (n > m_nFixedColumnCount)
      MarkFixedColumns(m_nFixedColumnCount, n, true);
    else
      MarkFixedColumns(n, m_nFixedColumnCount, false);
  }
  m_nFixedColumnCount = n;
  m_Grid.RecalcScrollBars();
  m_Grid.Refresh();
  return true;
}

// ---- Insert and delete ---------------------------------------------------

int CGridCellStore::InsertColumn(const std::string& heading, uint32_t format, int col) {
  m_Grid.StopEditing();  // an open editor reports into the shape it began in
  // A sorted permutation is the identity, so insertion assumes display and storage columns already
  // agree.
  GRID_CHECK(std::is_sorted(m_arColumnMap.begin(), m_arColumnMap.end()));
  if (col >= 0 && col < m_nFixedColumnCount) {
    GRID_CHECK(!"a column cannot be inserted among the fixed columns");
    return -1;
  }
  // A position past the count is refused. -1 or the count itself appends.
  if (col > m_nColumnCount) return -1;
  m_Grid.Geometry().ForgetFirstScrollCell();
  m_Grid.Selection().ResetSelection();
  // An empty grid gets one row so the heading has a cell in row 0.
  if (m_nRowCount == 0 && !SetRowCount(1)) return -1;
  ResetColumnOrder();
  if (col < 0 || col == m_nColumnCount) col = m_nColumnCount;

  int rowsDone = 0;
  try {
    // All growth happens before any insert, so the insert loop does not reallocate any container.
    m_Grid.Geometry().Columns().Grow(m_nColumnCount + 1);
    Grow(m_arColumnMap, m_nColumnCount + 1);
    if (!m_bVirtual) {
      for (int row = 0; row < m_nRowCount; ++row) {
        // Becomes a logic_error, which is caught below without a user message.
        if (!m_arRowCells[row]) throw std::logic_error("missing row");
        Grow(*m_arRowCells[row], m_nColumnCount + 1);
      }
      for (; rowsDone < m_nRowCount; ++rowsDone) {
        CGridCellBase* cell = m_Grid.CreateCell(rowsDone, col);
        if (!cell) throw std::bad_alloc();
        m_arRowCells[rowsDone]->insert(m_arRowCells[rowsDone]->begin() + col, cell);
      }
    }
  } catch (const std::exception& e) {
    // Only the rows that received a cell are undone, by deleting the cell and closing its gap.
    for (int row = 0; row < rowsDone; ++row) {
      RowArray& cells = *m_arRowCells[row];
      delete cells[col];
      cells.erase(cells.begin() + col);
    }
    if (dynamic_cast<const std::bad_alloc*>(&e) && m_Grid.GetHost()) m_Grid.GetHost()->ShowUserMessage("Out of memory.");
    return -1;
  }
  if (!m_bVirtual) {
    // Plain texts are shifted only in rows that hold texts at or beyond col.
    for (RowArray* cells : m_arRowCells)
      if (col < static_cast<int>(cells->plain.size())) cells->plain.insert(cells->plain.begin() + col, std::string());
  }
  // The width starts at 0 and is set from the heading's measured width below.
  m_Grid.Geometry().Columns().Insert(col, 0);
  m_nColumnCount++;
  ResetColumnOrder();

  // The heading goes into row 0, and every cell of the new column gets the given format.
  SetItemText(0, col, heading);
  for (int row = 0; row < m_nRowCount; ++row)
    if (CGridCellBase* cell = GetCell(row, col)) cell->SetFormat(format);
  m_Grid.Geometry().StoreColumnWidth(col, m_Grid.MeasureText(0, col, heading.c_str()).cx);

  CCellID focus = m_Grid.GetFocusCell();
  // A focus at or right of the new column moves one column right. For example, focus column 3 with
  // an insert at 2 becomes column 4.
  if (focus.col != -1 && col <= focus.col) m_Grid.Selection().KeepFocusAt(CCellID(focus.row, focus.col + 1));
  m_Grid.RecalcScrollBars();
  SetModified(true);
  return col;
}

int CGridCellStore::InsertRow(const std::string& heading, int row) {
  m_Grid.StopEditing();  // an open editor reports into the shape it began in
  if (row >= 0 && row < m_nFixedRowCount) {
    GRID_CHECK(!"a row cannot be inserted among the fixed rows");
    return -1;
  }
  // Unlike InsertColumn, a position equal to the count is refused; only -1 appends.
  if (row >= m_nRowCount) return -1;
  m_Grid.Geometry().ForgetFirstScrollCell();
  m_Grid.Selection().ResetSelection();
  // An empty grid first gets one column so the row has a cell for its heading.
  if (m_nColumnCount == 0 && !SetColumnCount(1)) return -1;
  const bool append = row < 0;
  if (append) row = m_nRowCount;

  RowArray* cells = nullptr;
  try {
    m_Grid.Geometry().Rows().Grow(m_nRowCount + 1);
    if (m_bVirtual) {
      Grow(m_arRowMap, m_nRowCount + 1);
    } else {
      Grow(m_arRowCells, m_nRowCount + 1);
      // The new row array is built completely before it enters the grid.
      cells = new RowArray(m_nColumnCount, nullptr);
      for (int col = 0; col < m_nColumnCount; ++col) {
        CGridCellBase* cell = m_Grid.CreateCell(row, col);
        if (!cell) throw std::bad_alloc();
        (*cells)[m_arColumnMap[col]] = cell;
      }
    }
  } catch (const std::bad_alloc&) {
    // cells is null if the failure came before the array was created; DestroyRowArray ignores
    // null.
    DestroyRowArray(cells, -1);
    if (m_Grid.GetHost()) m_Grid.GetHost()->ShowUserMessage("Out of memory.");
    return -1;
  }

  if (append) {
    m_Grid.Geometry().Rows().Append(0);
    if (m_bVirtual)
      m_arRowMap.push_back(m_nRowCount);
    else
      m_arRowCells.push_back(cells);
  } else {
    m_Grid.Geometry().Rows().Insert(row, 0);
    if (!m_bVirtual) m_arRowCells.insert(m_arRowCells.begin() + row, cells);
  }
  m_nRowCount++;
  // A virtual insert inside the grid resets the row order to the identity over the new count.
  if (m_bVirtual && !append) ResetRowOrder();

  SetItemText(row, 0, heading);
  // With an empty heading, the height comes from the fixed-row default cell instead of a
  // measurement.
  const int height = heading.empty() ? m_defFixedRow.GetHeight() : m_Grid.MeasureText(row, 0, heading.c_str()).cy;
  m_Grid.Geometry().StoreRowHeight(row, height);

  CCellID focus = m_Grid.GetFocusCell();
  // A focus at or below the new row moves down one.
  if (focus.row != -1 && row <= focus.row) m_Grid.Selection().KeepFocusAt(CCellID(focus.row + 1, focus.col));
  m_Grid.RecalcScrollBars();
  SetModified(true);
  return row;
}

bool CGridCellStore::DeleteColumn(int col) {
  m_Grid.StopEditing();  // an open editor reports into the shape it began in
  if (col < 0 || col >= m_nColumnCount) return false;
  m_Grid.Selection().ResetSelection();
  // The column shown at col goes, whatever the storage order. The order
  // becomes the identity, so the focus follows its cell's storage column.
  const int storage = m_arColumnMap[col];
  // The focus column is translated to storage before the order is reset; -1 means there is no
  // focus column.
  const int focusStorage =
      m_Grid.GetFocusCell().col >= 0 && m_Grid.GetFocusCell().col < m_nColumnCount ? m_arColumnMap[m_Grid.GetFocusCell().col] : -1;
  ResetColumnOrder();
  if (!m_bVirtual) {
    for (int row = 0; row < m_nRowCount; ++row) {
      // All rows are checked before any is touched, so a missing row fails the call without cells
      // of this column being deleted.
      if (!m_arRowCells[row]) return false;
    }
    for (int row = 0; row < m_nRowCount; ++row) {
      m_Grid.DestroyCell(row, storage);
      RowArray& cells = *m_arRowCells[row];
      cells.erase(cells.begin() + storage);
      if (storage < static_cast<int>(cells.plain.size())) cells.plain.erase(cells.plain.begin() + storage);
    }
  }
  // The geometry entry is removed at the storage index, which equals the display index once the
  // order is the identity.
  m_Grid.Geometry().Columns().Erase(storage);
  m_Grid.Geometry().Columns().MarkStale();
  m_nColumnCount--;
  // Deleting a column inside the fixed band shrinks the band.
  if (storage < m_nFixedColumnCount) m_nFixedColumnCount--;
  ResetColumnOrder();
  m_Grid.Geometry().ForgetFirstScrollCell();
  // Example: a focus in storage column 4 with column 2 deleted moves to column 3. A focus in the
  // deleted column is cleared.
  if (focusStorage == storage)
    m_Grid.Selection().KeepFocusAt(CCellID());
  else if (focusStorage >= 0)
    m_Grid.Selection().KeepFocusAt(CCellID(m_Grid.GetFocusCell().row, focusStorage > storage ? focusStorage - 1 : focusStorage));
  m_Grid.RecalcScrollBars();
  SetModified(true);
  return true;
}

bool CGridCellStore::DeleteRow(int row) {
  m_Grid.StopEditing();  // an open editor reports into the shape it began in
  if (row < 0 || row >= m_nRowCount) return false;
  m_Grid.Selection().ResetSelection();
  if (m_bVirtual) {
    // A virtual grid has no cells to free, so only the row order closes the gap.
    m_Grid.AdjustRowOrder(row, -1);
  } else {
    if (!m_arRowCells[row]) return false;
    for (int col = 0; col < m_nColumnCount; ++col) m_Grid.DestroyCell(row, col);
    DestroyRowArray(m_arRowCells[row], row);
    m_arRowCells.erase(m_arRowCells.begin() + row);
  }
  // Rows deleted from the end one by one (DeleteScrollRows) keep the sums.
  m_Grid.Geometry().Rows().Erase(row);
  m_nRowCount--;
  // Deleting a fixed row shrinks the fixed band.
  if (row < m_nFixedRowCount) m_nFixedRowCount--;
  m_Grid.Geometry().ForgetFirstScrollCell();
  const CCellID focus = m_Grid.GetFocusCell();
  // A focus on the deleted row is cleared; a focus below it moves up one.
  if (focus.row == row)
    m_Grid.Selection().KeepFocusAt(CCellID());
  else if (focus.row != -1 && row < focus.row)
    m_Grid.Selection().KeepFocusAt(CCellID(focus.row - 1, focus.col));
  m_Grid.RecalcScrollBars();
  SetModified(true);
  return true;
}

bool CGridCellStore::DeleteScrollRows() {
  m_Grid.StopEditing();  // an open editor reports into the shape it began in
  m_Grid.Selection().ResetSelection();
  if (!m_bVirtual) {
    // Deletes from the last row upward, so each call removes the current end and the indices of
    // the rows still to go do not change.
    for (int row = m_nRowCount - 1; row >= m_nFixedRowCount; --row) DeleteRow(row);
  } else if (m_nRowCount > m_nFixedRowCount) {
    // A virtual grid simply drops to the fixed row count, then clears the focus.
    SetRowCount(m_nFixedRowCount);
    m_Grid.Selection().KeepFocusAt(CCellID());
    m_Grid.RecalcScrollBars();
    SetModified(true);
  }
  return true;
}

bool CGridCellStore::DeleteAllItems() {
  m_Grid.StopEditing();  // an open editor reports into the shape it began in
  m_Grid.Selection().ResetSelection();
  m_Grid.Geometry().Columns().Clear();
  m_Grid.Geometry().Rows().Clear();
  if (m_bVirtual) {
    m_arRowMap.clear();
  } else {
    // Walks the stored row arrays rather than m_nRowCount and destroys every cell before freeing
    // each array.
    for (size_t row = 0; row < m_arRowCells.size(); ++row) {
      for (int col = 0; col < m_nColumnCount; ++col) m_Grid.DestroyCell(static_cast<int>(row), col);
      DestroyRowArray(m_arRowCells[row], static_cast<int>(row));
    }
    m_arRowCells.clear();
  }
  m_arColumnMap.clear();
  m_Grid.Selection().KeepFocusAt(CCellID());
  m_Grid.Geometry().ForgetFirstScrollCell();
  // All four counts return to zero; the stored cell class and the default cells stay as they are.
  m_nRowCount = m_nColumnCount = m_nFixedRowCount = m_nFixedColumnCount = 0;
  m_Grid.Selection().ForgetAll();
  m_Grid.RecalcScrollBars();
  SetModified(true);
  return true;
}

void CGridCellStore::ResetRowOrder() {
  // Makes display row i show owner row i.
  m_arRowMap.resize(m_nRowCount);
  std::iota(m_arRowMap.begin(), m_arRowMap.end(), 0);
}

// The owner's rows are numbered in their own order; the row order maps
// display rows to them. Inserting shifts every owner row from row up and
// shows the new owner row at display row; deleting removes the owner row
// shown at row and closes its gap, so the order stays a permutation.
void CGridCellStore::AdjustRowOrder(int row, int delta) {
  // Steps other than +1 or -1 are refused, and only virtual grids have a row order.
  if (!GRID_CHECK(delta == 1 || delta == -1)) return;
  if (!GRID_CHECK(m_bVirtual)) return;
  // Example of an insert: the order {2,0,1} with row 1 becomes {3,0,2} after the shift, then
  // {3,1,0,2} once 1 is inserted at index 1.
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

// ---- Rows read from a text file and the column layout record ---------------

std::vector<int> CGridCellStore::SaveColumnLayout() const {
  // The record holds the marker, the column count, n order entries and n widths, so 2n+2 ints in
  // all; 3 columns give 8.
  std::vector<int> record;
  record.reserve(2 * static_cast<size_t>(m_nColumnCount) + 2);
  record.push_back(kLayoutMagic);
  record.push_back(m_nColumnCount);
  record.insert(record.end(), m_arColumnMap.begin(), m_arColumnMap.end());
  // Widths are taken in storage order, matching how RestoreColumnLayout puts them back.
  for (int col = 0; col < m_nColumnCount; ++col) record.push_back(m_Grid.Geometry().GetStorageWidths()[static_cast<size_t>(col)]);
  return record;
}

// Applied only whole: the right length for this grid, an order that is a
// permutation and no negative width.
bool CGridCellStore::RestoreColumnLayout(const int* record, size_t count) {
  const size_t n = static_cast<size_t>(m_nColumnCount);
  // The count must match this grid's current column count; a layout saved for another width is
  // refused.
  if (!record || count != 2 * n + 2 || record[0] != kLayoutMagic || record[1] != m_nColumnCount) return false;
  std::vector<int> order(record + 2, record + 2 + n);
  std::vector<bool> seen(n);
  // Applies the same rule as IsPermutation, inline. Nothing changes unless every check passes.
  for (int v : order) {
    if (v < 0 || static_cast<size_t>(v) >= n || seen[v]) return false;
    seen[v] = true;
  }
  for (size_t i = 0; i < n; ++i)
    if (record[2 + n + i] < 0) return false;
  m_arColumnMap = order;
  // Widths are put back by index, then the totals are recounted from them.
  for (size_t i = 0; i < n; ++i) m_Grid.Geometry().Columns().Put(static_cast<int>(i), record[2 + n + i]);
  m_Grid.Geometry().RecountTotals();
  m_Grid.Geometry().ForgetFirstScrollCell();
  return true;
}

// Row low + k takes the cells and height of row order[k]; the cells learn
// their new rows and the selection follows them.
void CGridCellStore::MoveRowCells(const std::vector<int>& order) {
  if (order.empty()) return;
  // The block starts at the smallest row named in the order.
  const int low = *std::min_element(order.begin(), order.end());
  std::vector<RowArray*> cells(order.size());
  std::vector<int> heights(order.size());
  // Every source row is read before any is written, so sources and destinations can overlap. For
  // example, {5,3,4} with low 3 puts old row 5 at 3, old row 3 at 4 and old row 4 at 5.
  for (size_t k = 0; k < order.size(); ++k) {
    cells[k] = m_arRowCells[order[k]];
    heights[k] = m_Grid.Geometry().Rows().Size(order[k]);
  }
  for (size_t k = 0; k < order.size(); ++k) {
    const int row = low + static_cast<int>(k);
    m_arRowCells[row] = cells[k];
    m_Grid.Geometry().Rows().Put(row, heights[k]);
    if (!cells[k]) continue;
    for (int col = 0; col < m_nColumnCount; ++col) {
      CGridCellBase* cell = (*cells[k])[m_arColumnMap[col]];
      if (!cell) continue;
      // Each cell learns its new row under its display column, found through the column map.
      cell->SetCellPosition(row, col);
    }
  }
  m_Grid.Selection().MoveRows(order);
  m_Grid.Geometry().Rows().MarkStale();
  m_Grid.Geometry().ForgetFirstScrollCell();
}

// The moved row comes directly below the drop row, in both directions.
bool CGridCellStore::MoveRow(int from, int to) {
  // Only virtual grids whose row map covers every row can move rows.
  if (!m_bVirtual || static_cast<int>(m_arRowMap.size()) != m_nRowCount) return false;
  // to may be one row above the first scroll row, which places the moved row first among the
  // scroll rows.
  if (!GRID_CHECK(from >= m_nFixedRowCount && from < m_nRowCount && to >= m_nFixedRowCount - 1 && to < m_nRowCount))
    return false;
  if (from == to) return true;
  const int entry = m_arRowMap[from];
  m_arRowMap.erase(m_arRowMap.begin() + from);
  // Example with the map [a,b,c,d,e]. Moving from 1 to 3 erases b, giving [a,c,d,e], then inserts
  // at 3, giving [a,c,d,b,e], so b sits directly below d. Moving from 3 to 1 inserts at index 2,
  // directly below row 1.
  m_arRowMap.insert(m_arRowMap.begin() + (from > to ? to + 1 : to), entry);
  return true;
}
