/*
 * Implements the fakes' behaviour so that a grid part can be tested alone. FakeTable makes each
 * cell the first time it is asked for and keeps it in a map keyed by (row, col), and Shape gives
 * every row and column one size. FakeLayout works out every position from the fixed counts of the
 * shape it reads, one cell size and its two scroll offsets. FakeSelection keeps the selected cells
 * in a set, logs each call, and can pass the selected bit on to a table's cell states.
 */
#include "part_fakes.h"

#include <algorithm>
#include <numeric>

// ---- FakeTable ----------------------------------------------------------------

FakeTable::FakeTable(int rows, int cols, int fixedRows, int fixedCols, int height, int width) {
  Shape(rows, cols, fixedRows, fixedCols, height, width);
}

// Resets every height and width to the single given value and both orders to the identity. Any
// sizes or order set earlier are lost, but the cells already made are kept.
void FakeTable::Shape(int rows, int cols, int fixedRows, int fixedCols, int height, int width) {
  m_nRows = rows, m_nCols = cols, m_nFixedRows = fixedRows, m_nFixedCols = fixedCols;
  heights.assign(static_cast<size_t>(rows), height);
  widths.assign(static_cast<size_t>(cols), width);
  order.resize(static_cast<size_t>(cols));
  std::iota(order.begin(), order.end(), 0);
  rowOrder.resize(static_cast<size_t>(rows));
  std::iota(rowOrder.begin(), rowOrder.end(), 0);
}

// Text "3,1" is given to cell (3,1) only when it is first made. Later calls return the same cell.
CGridCell& FakeTable::Cell(int row, int col) {
  auto& slot = m_Cells[{row, col}];
  if (!slot) {
    slot = std::make_unique<CGridCell>();
    slot->SetText(std::to_string(row) + "," + std::to_string(col));
  }
  return static_cast<CGridCell&>(*slot);
}

void FakeTable::Put(int row, int col, std::unique_ptr<CGridCellBase> cell) { m_Cells[{row, col}] = std::move(cell); }

// Every cell of the table exists: made as it is first asked for.
CGridCellBase* FakeTable::GetCell(int row, int col) const {
  if (!IsValid(row, col)) return nullptr;
  // The map is not mutable, so making a missing cell from this const method needs the cast.
  auto* self = const_cast<FakeTable*>(this);
  const auto it = self->m_Cells.find({row, col});
  // A cell placed with Put is returned as it is. Any other valid position gets its lazily made
  // cell.
  return it != self->m_Cells.end() ? it->second.get() : &self->Cell(row, col);
}

// In virtual mode nothing is written. Otherwise each cell keeps its bits outside the mask and
// takes the masked ones from bits. For example, state 0b0101 with mask 0b0011 and bits 0b0010
// becomes 0b0110.
void FakeTable::WriteStateBits(const CCellArea& cells, uint32_t mask, uint32_t bits) {
  if (virtualMode) return;
  for (int row = cells.GetMinRow(); row <= cells.GetMaxRow(); ++row)
    for (int col = cells.GetMinCol(); col <= cells.GetMaxCol(); ++col)
      if (CGridCellBase* cell = GetCell(row, col)) cell->SetState((cell->GetState() & ~mask) | (bits & mask));
}

std::string FakeTable::GetItemText(int row, int col) const {
  CGridCellBase* cell = GetCell(row, col);
  return cell ? cell->GetText() : std::string();
}

CGridDefaultCell* FakeTable::GetDefaultCell(bool fixedRow, bool fixedCol) const {
  // Index 0 is for neither kind of fixed cell, 1 for a fixed column only, 2 for a fixed row only
  // and 3 for both.
  return &m_Defaults[(fixedRow ? 2 : 0) + (fixedCol ? 1 : 0)];
}

// The dc is ignored. With texts "1,2" and "10,2" the widest is 4 characters times
// FakeDC::kCharWidth.
int FakeTable::WidestContent(int col, int first, int last, IGridDC*) const {
  int widest = 0;
  for (int row = first; row <= last; ++row)
    widest = std::max(widest, FakeDC::kCharWidth * static_cast<int>(GetItemText(row, col).size()));
  return widest;
}

// Starting from int64_t{0} makes the sum 64-bit, so many rows cannot overflow an int.
int64_t FakeTable::GetTotalHeight64() const { return std::accumulate(heights.begin(), heights.end(), int64_t{0}); }

int64_t FakeTable::GetTotalWidth64() const { return std::accumulate(widths.begin(), widths.end(), int64_t{0}); }

bool FakeTable::DeleteAllItems() {
  // Clears the cells as well, so the table is left with no rows, no columns and no stored cells.
  log.push_back("delete all");
  m_Cells.clear();
  Shape(0, 0, 0, 0);
  return true;
}

int FakeTable::InsertColumn(const std::string& heading, uint32_t, int) {
  log.push_back("column " + heading);
  const int col = m_nCols;
  // The col argument is ignored and the column is always appended. At least one row is kept so the
  // heading has row 0 to sit in. Shape also resets all sizes to 20 and 50.
  Shape(std::max(m_nRows, 1), m_nCols + 1, m_nFixedRows, m_nFixedCols);
  Cell(0, col).SetText(heading);
  return col;
}

// Logs "row" followed by the fields. The dc is unused.
void FakeTable::AppendLoadedRow(std::vector<std::string>& fields, IGridDC*) {
  std::string line = "row";
  for (const std::string& f : fields) line += " " + f;
  log.push_back(line);
  const int row = m_nRows;
  Shape(m_nRows + 1, m_nCols, m_nFixedRows, m_nFixedCols);
  // Fields beyond the column count are dropped, and columns beyond the fields keep their "r,c"
  // text.
  for (int col = 0; col < m_nCols && col < static_cast<int>(fields.size()); ++col) Cell(row, col).SetText(fields[col]);
}

bool FakeTable::SetColumnOrder(const std::vector<int>& newOrder) {
  // Stored as given, with no check, and the call always succeeds.
  order = newOrder;
  return true;
}

bool FakeTable::SetRowOrder(const std::vector<int>& newOrder) {
  rowOrder = newOrder;
  return true;
}

void FakeTable::MoveRowCells(const std::vector<int>& moved) {
  // The list must hold at least one row, since its least entry is read first.
  const int low = *std::min_element(moved.begin(), moved.end());
  std::map<std::pair<int, int>, std::unique_ptr<CGridCellBase>> cells;
  for (auto& entry : m_Cells) {
    const auto at = std::find(moved.begin(), moved.end(), entry.first.first);
    // A listed row is renumbered from the lowest listed row by its place in the list. For example,
    // {5,2,3} sends 5 to 2, 2 to 3 and 3 to 4. Rows that are not listed keep their numbers.
    const int row = at == moved.end() ? entry.first.first : low + static_cast<int>(at - moved.begin());
    cells[{row, entry.first.second}] = std::move(entry.second);
  }
  m_Cells.swap(cells);
}

bool FakeTable::MoveRow(int from, int to) {
  // Only logged: no cells move.
  log.push_back("move row " + std::to_string(from) + " below " + std::to_string(to));
  return true;
}

// ---- FakeLayout ---------------------------------------------------------------

// The first cell whose end lies past the offset, as running sums find it.
CCellID FakeLayout::GetFirstScrollCell(bool) {
  // A ceiling division of each offset by the cell size, counted past the fixed rows and columns.
  // For example, a vertical offset of 40 with height 20 gives (40+19)/20 = 2, so with one fixed
  // row the first scroll row is 3.
  return CCellID(m_Shape.GetFixedRowCount() + (offset[1] + height - 1) / height,
                 m_Shape.GetFixedColumnCount() + (offset[0] + width - 1) / width);
}

bool FakeLayout::GetCellCorner(int row, int col, GridPoint* p) {
  if (!m_Shape.IsValid(row, col)) return false;
  const CCellID tl = GetFirstScrollCell();
  const int fr = m_Shape.GetFixedRowCount(), fc = m_Shape.GetFixedColumnCount();
  // Scroll cells before the first shown one have no corner. Cells beyond the window's edge still
  // get one.
  if ((row >= fr && row < tl.row) || (col >= fc && col < tl.col)) return false;
  // Fixed cells sit at their own index, and scroll cells follow the fixed area from the first
  // shown cell. With fc 1 and tl.col 3, column 5 lands at x = (1+5-3)*50 = 150.
  p->x = col < fc ? col * width : (fc + col - tl.col) * width;
  p->y = row < fr ? row * height : (fr + row - tl.row) * height;
  return true;
}

bool FakeLayout::GetCellRect(int row, int col, GridRect* r) {
  GridPoint p;
  if (!GetCellCorner(row, col, &p)) return false;
  *r = GridRect{p.x, p.y, p.x + width - 1, p.y + height - 1};
  return true;
}

bool FakeLayout::GetAreaRect(const CCellArea& area, GridRect* r) {
  GridRect first, last;
  // Fails when either corner cell has been scrolled off.
  if (!GetCellRect(area.GetMinRow(), area.GetMinCol(), &first) || !GetCellRect(area.GetMaxRow(), area.GetMaxCol(), &last))
    return false;
  *r = GridRect{first.left, first.top, last.right, last.bottom};
  return true;
}

CCellID FakeLayout::HitTestCell(GridPoint pt, bool allowFixed) {
  if (pt.x < 0 || pt.y < 0) return CCellID();
  const CCellID tl = GetFirstScrollCell();
  const int fr = m_Shape.GetFixedRowCount(), fc = m_Shape.GetFixedColumnCount();
  // Screen slots are mapped back to cells past the first scroll cell. For example, (175, 70) with
  // tl (1,1) is cell (3,3).
  int row = pt.y / height, col = pt.x / width;
  if (row >= fr) row = tl.row + row - fr;
  if (col >= fc) col = tl.col + col - fc;
  if (!allowFixed && (row < fr || col < fc)) return CCellID();
  // Each coordinate beyond the table becomes -1 on its own.
  return CCellID(row < m_Shape.GetRowCount() ? row : -1, col < m_Shape.GetColumnCount() ? col : -1);
}

CCellArea FakeLayout::GetVisibleScrollArea(GridRect* r, bool) {
  const GridRect client = m_Binding.ClientRect();
  const CCellID tl = GetFirstScrollCell();
  // A ceiling division counts a partly shown row. For example, client bottom 300 less a 20-pixel
  // fixed row gives (280+19)/20 = 14 rows, so from row 1 through 14. The result is clipped to the
  // last row.
  const int rows = (client.bottom - GetFixedRowHeight() + height - 1) / height;
  const int cols = (client.right - GetFixedColumnWidth() + width - 1) / width;
  if (r) *r = client;
  return CCellArea(tl.row, tl.col, std::min(m_Shape.GetRowCount() - 1, tl.row + rows - 1),
                   std::min(m_Shape.GetColumnCount() - 1, tl.col + cols - 1));
}

CCellArea FakeLayout::GetVisibleFixedArea(GridRect* r, bool) {
  const CCellArea scroll = GetVisibleScrollArea();
  if (r) *r = GridRect{0, 0, GetFixedColumnWidth(), m_Binding.ClientRect().bottom};
  // The rows of the visible scroll area together with every fixed column. With no fixed columns
  // the max column is -1.
  return CCellArea(scroll.GetMinRow(), 0, scroll.GetMaxRow(), m_Shape.GetFixedColumnCount() - 1);
}

bool FakeLayout::IsCellVisible(int row, int col) {
  const GridRect client = m_Binding.ClientRect();
  GridPoint p;
  // Only the top-left corner is tested against the client area.
  return m_Binding.WindowExists() && GetCellCorner(row, col, &p) && p.x < client.right && p.y < client.bottom;
}

bool FakeLayout::IsOnColumnBorder(GridPoint pt) {
  // Only the fixed-row band counts. With width 50 and grip 3, x 98 (47 to 49 within a column) or x
  // 101 (0 to 2 within a column, past the first) is on a border, but x 2 is not.
  if (pt.y < 0 || pt.y >= GetFixedRowHeight()) return false;
  const int within = pt.x % width;
  return within >= width - GetBorderGrip() || (pt.x >= width && within < GetBorderGrip());
}

bool FakeLayout::IsOnRowBorder(GridPoint pt) {
  if (pt.x < 0 || pt.x >= GetFixedColumnWidth()) return false;
  const int within = pt.y % height;
  // The same test as for column borders, run down the fixed-column band with the row height.
  return within >= height - GetBorderGrip() || (pt.y >= height && within < GetBorderGrip());
}

// ---- FakeSelection -------------------------------------------------------------

CCellID FakeSelection::SetFocusCell(CCellID cell) {
  // Returns the cell that had the focus before.
  const CCellID prev = focus;
  focus = cell;
  Log("focus", cell);
  return prev;
}

void FakeSelection::SetSelectionArea(const CCellArea& area, bool, bool selectCells) {
  log.push_back("area " + std::to_string(area.GetMinRow()) + "," + std::to_string(area.GetMinCol()) + "-" +
                std::to_string(area.GetMaxRow()) + "," + std::to_string(area.GetMaxCol()));
  // A false selectCells unmarks every cell of the area instead.
  for (int r = area.GetMinRow(); r <= area.GetMaxRow(); ++r)
    for (int c = area.GetMinCol(); c <= area.GetMaxCol(); ++c) MarkSelected(r, c, selectCells);
}

void FakeSelection::MarkSelected(int row, int col, bool on) {
  if (on)
    selected.insert({row, col});
  else
    selected.erase({row, col});
  // Without states the bit is kept only in the set.
  if (states) states->WriteStateBits(row, col, CELL_STATE_SELECTED, on ? CELL_STATE_SELECTED : 0);
}

void FakeSelection::ClearSelection() {
  log.push_back("clear");
  selected.clear();
  // The anchor is left as it was, and no cell state bits are written.
  focus = CCellID();
}

std::vector<CCellID> FakeSelection::GetSelectedCells() const {
  std::vector<CCellID> cells;
  // Cells come out in (row, col) order, as the set keeps them.
  for (const auto& rc : selected) cells.push_back(CCellID(rc.first, rc.second));
  return cells;
}

CCellArea FakeSelection::GetSelectionBounds() const {
  // With nothing selected the area returned is empty, with max below min.
  if (selected.empty()) return CCellArea(0, 0, -1, -1);
  CCellArea bounds(selected.begin()->first, selected.begin()->second, selected.begin()->first, selected.begin()->second);
  for (const auto& rc : selected) {
    bounds.SetMinRow(std::min(bounds.GetMinRow(), rc.first));
    bounds.SetMinCol(std::min(bounds.GetMinCol(), rc.second));
    bounds.SetMaxRow(std::max(bounds.GetMaxRow(), rc.first));
    bounds.SetMaxCol(std::max(bounds.GetMaxCol(), rc.second));
  }
  return bounds;
}
