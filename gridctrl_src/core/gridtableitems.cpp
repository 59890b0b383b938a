// Item access: the cells' attributes read and written by position, the
// modified marks, the search for the next item and virtual mode.
#include "gridtable.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <vector>

#include "gridcallercheck.h"

// ---- Cell look-up --------------------------------------------------------

CGridCellBase* CGridTable::GetCell(int row, int col) const {
  // A position outside the current row and column counts yields null before any storage is
  // touched, so every getter and setter below can pass unchecked coordinates.
  if (row < 0 || row >= m_nRowCount || col < 0 || col >= m_nColumnCount) return nullptr;
  if (m_bVirtual) return GetVirtualCell(row, col);
  if (row >= static_cast<int>(m_arRowCells.size()) || !m_arRowCells[row]) return nullptr;
  const RowArray& cells = *m_arRowCells[row];
  // col is a display column; the column order turns it into the storage slot, so a reordered
  // column reads the same cell object as before.
  const int storage = m_arColumnMap[col];
  if (storage >= static_cast<int>(cells.size())) return nullptr;
  if (CGridCellBase* cell = cells[storage]) return cell;
  // A null slot below plain.size() is a row loaded as plain text: the cell is made now from its
  // text. The row is held by pointer, which lets this const method change it. Any other null slot
  // reads as no cell.
  return cells.IsPlain(storage) ? MakePlainCell(*m_arRowCells[row], row, col) : nullptr;
}

// The request lives on this call's stack, so an owner that reads other
// cells while it answers cannot overwrite the answer being built; the grid's
// one virtual cell is filled only after the owner has returned.
CGridCellBase* CGridTable::GetVirtualCell(int row, int col) const {
  // The fixed bands decide which of the four default cells seeds the request, so an owner that
  // fills nothing still gets the band's look.
  const bool fixedRow = row < m_nFixedRowCount, fixedCol = col < m_nFixedColumnCount;
  const CGridDefaultCell* def = GetDefaultCell(fixedRow, fixedCol);
  CELL_REQUEST request;
  CELL_INFO& item = request.item;
  item.row = row;
  item.col = col;
  // Every field is marked as wanted, and each is prefilled from the default cell, so the owner
  // overwrites only what it knows.
  item.mask = 0xFFFFFFFFu;
  item.state = 0;
  item.format = def->GetFormat();
  item.image = def->GetImage();
  item.bkColour = def->GetBackColour();
  item.fgColour = def->GetTextColour();
  item.data = def->GetData();
  if (const LOGFONT* font = def->GetFont()) item.font = *font;
  item.margin = def->GetMargin();
  // Focus, selection and drop-target bits come from the parts that own them, since no stored cell
  // holds them in this mode.
  item.state |= m_Hooks.GetCellShownState(row, col);
  if (fixedRow) item.state |= CELL_STATE_FIXED | CELL_STATE_FIXEDROW;
  if (fixedCol) item.state |= CELL_STATE_FIXED | CELL_STATE_FIXEDCOL;
  // While the binding is being destroyed the owner is not asked, and the cell keeps the defaults
  // and shown bits set above.
  if (!m_Binding.IsDestroying()) {
    // The owner is addressed in its own numbering: with a row order of {0, 1, 5}, display row 2
    // asks for owner row 5. A map shorter than the index falls back to the display number.
    item.row = row < static_cast<int>(m_arRowMap.size()) ? m_arRowMap[row] : row;
    item.col = col < static_cast<int>(m_arColumnMap.size()) ? m_arColumnMap[col] : col;
    m_Binding.RequestCellInfo(&request);
    item.row = row;
    item.col = col;
  }
  // One cell serves every call, so a pointer returned earlier now shows this position's values;
  // callers must use it before the next GetCell.
  CGridCell& cell = m_VirtualCell;
  cell.SetOwnerGrid(m_pGrid);
  // The whole state word, shown and fixed bits included, is stored through the base class's
  // SetState.
  cell.CGridCellBase::SetState(item.state);
  cell.SetFormat(item.format);
  cell.SetImage(item.image);
  cell.SetBackColour(item.bkColour);
  cell.SetTextColour(item.fgColour);
  cell.SetData(item.data);
  cell.SetFont(&item.font);
  cell.SetMargin(item.margin);
  cell.SetText(item.text);
  return &cell;
}

// ---- Getters -------------------------------------------------------------

std::string CGridTable::GetItemText(int row, int col) const {
  if (!IsValid(row, col)) return std::string();
  // Text of a plain slot is read straight from the loaded strings, so reading loaded rows does not
  // make their cells.
  if (!m_bVirtual && row < static_cast<int>(m_arRowCells.size()) && m_arRowCells[row] &&
      m_arRowCells[row]->IsPlain(m_arColumnMap[col]))
    return m_arRowCells[row]->plain[m_arColumnMap[col]];
  CGridCellBase* cell = GetCell(row, col);
  if (!GRID_CHECK(cell)) return std::string();
  return cell->GetText();
}

uint32_t CGridTable::GetItemState(int row, int col) const {
  CGridCellBase* cell = GetCell(row, col);
  return GRID_CHECK(cell) ? cell->GetState() : 0;
}

uint32_t CGridTable::GetItemFormat(int row, int col) const {
  CGridCellBase* cell = GetCell(row, col);
  return GRID_CHECK(cell) ? cell->GetFormat() : 0;
}

int CGridTable::GetItemImage(int row, int col) const {
  CGridCellBase* cell = GetCell(row, col);
  return GRID_CHECK(cell) ? cell->GetImage() : -1;
}

intptr_t CGridTable::GetItemData(int row, int col) const {
  CGridCellBase* cell = GetCell(row, col);
  // Unlike the other getters, a missing cell gives 0 here without GRID_CHECK.
  return cell ? cell->GetData() : 0;
}

COLORREF CGridTable::GetCellBackColour(int row, int col) const {
  CGridCellBase* cell = GetCell(row, col);
  return GRID_CHECK(cell) ? cell->GetBackColour() : 0;
}

COLORREF CGridTable::GetCellTextColour(int row, int col) const {
  CGridCellBase* cell = GetCell(row, col);
  return GRID_CHECK(cell) ? cell->GetTextColour() : 0;
}

const LOGFONT* CGridTable::GetItemFont(int row, int col) const {
  CGridCellBase* cell = GetCell(row, col);
  // With no cell, the font of the default cell for the position's bands is returned.
  if (!GRID_CHECK(cell)) return GetDefaultCell(row < m_nFixedRowCount, col < m_nFixedColumnCount)->GetFont();
  return cell->GetFont();
}

// ---- Setters -------------------------------------------------------------

bool CGridTable::SetItemText(int row, int col, const std::string& text) {
  // Writes are refused in virtual mode: the shared cell is refilled from the owner by the next
  // GetCell, so a value put into it would not last.
  if (m_bVirtual) return false;
  CGridCellBase* cell = GetCell(row, col);
  // GetCell makes a plain cell on demand, so writing to a loaded row turns that slot into a real
  // cell.
  if (!cell) return false;
  cell->SetText(text);
  // Text, data and image mark the cell and the table modified; format, colours and font below do
  // not.
  SetModified(true, row, col);
  return true;
}
bool CGridTable::SetItemTextFormatted(int row, int col, const char* format, va_list args) {
  if (m_bVirtual || !GetCell(row, col) || !format) return false;
  // vsnprintf consumes a va_list, so the length is measured on a copy and args is used only for
  // the real write.
  va_list copy;
  va_copy(copy, args);
  const int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string text;
  // Example: format "%d" with 42 measures n = 2, the buffer holds 3 for the terminator, and the
  // text is "42". A negative n from a formatting error writes empty text.
  if (n > 0) {
    std::vector<char> buf(static_cast<size_t>(n) + 1);
    std::vsnprintf(buf.data(), buf.size(), format, args);
    text.assign(buf.data(), static_cast<size_t>(n));
  }
  return SetItemText(row, col, text);
}

bool CGridTable::SetItemData(int row, int col, intptr_t data) {
  if (m_bVirtual) return false;
  CGridCellBase* cell = GetCell(row, col);
  if (!cell) return false;
  cell->SetData(data);
  SetModified(true, row, col);
  return true;
}

bool CGridTable::SetItemImage(int row, int col, int image) {
  if (m_bVirtual) return false;
  CGridCellBase* cell = GetCell(row, col);
  if (!cell) return false;
  cell->SetImage(image);
  SetModified(true, row, col);
  return true;
}

bool CGridTable::SetItemFormat(int row, int col, uint32_t format) {
  if (m_bVirtual) return false;
  CGridCellBase* cell = GetCell(row, col);
  if (!GRID_CHECK(cell)) return false;
  cell->SetFormat(format);
  return true;
}

bool CGridTable::SetCellBackColour(int row, int col, COLORREF colour) {
  if (m_bVirtual) return false;
  CGridCellBase* cell = GetCell(row, col);
  if (!GRID_CHECK(cell)) return false;
  cell->SetBackColour(colour);
  return true;
}

bool CGridTable::SetCellTextColour(int row, int col, COLORREF colour) {
  if (m_bVirtual) return false;
  CGridCellBase* cell = GetCell(row, col);
  if (!GRID_CHECK(cell)) return false;
  cell->SetTextColour(colour);
  return true;
}

bool CGridTable::SetItemFont(int row, int col, const LOGFONT* font) {
  if (m_bVirtual) return false;
  CGridCellBase* cell = GetCell(row, col);
  if (!GRID_CHECK(cell)) return false;
  cell->SetFont(font);
  return true;
}

bool CGridTable::SetItemState(int row, int col, uint32_t state) {
  if (m_bVirtual) return false;
  CGridCellBase* cell = GetCell(row, col);
  if (!GRID_CHECK(cell)) return false;
  // The mask of all ones replaces the whole word, fixed and focus bits included.
  SetStateBits(*cell, ~0u, state);
  return true;
}

void CGridTable::WriteStateBits(const CCellArea& area, uint32_t mask, uint32_t bits) {
  if (m_bVirtual) return;
  // Rows are clipped to both the row count and the stored rows, and columns to the column count,
  // so an area reaching past the table writes only what exists.
  const int lastRow = std::min({area.GetMaxRow(), m_nRowCount - 1, static_cast<int>(m_arRowCells.size()) - 1});
  const int firstCol = std::max(area.GetMinCol(), 0), lastCol = std::min(area.GetMaxCol(), m_nColumnCount - 1);
  for (int row = std::max(area.GetMinRow(), 0); row <= lastRow; ++row) {
    const RowArray* cells = m_arRowCells[row];
    if (!cells) continue;
    auto at = [&](int col) -> CGridCellBase* {
      // The display column is mapped to storage, and a slot past the row's end counts as no cell.
      const size_t storage = static_cast<size_t>(m_arColumnMap[col]);
      return storage < cells->size() ? (*cells)[storage] : nullptr;
    };
    for (int col = firstCol; col <= lastCol; ++col) {
      // Each cell lies apart from the last: asking for the ones ahead
      // early hides most of the wait for them when a block is written.
      constexpr int kAhead = 16;
      if (col + kAhead <= lastCol)
        if (CGridCellBase* ahead = at(col + kAhead)) __builtin_prefetch(ahead, 1);
      // Only stored cells are written: plain and empty slots are skipped, and a plain cell picks
      // up its shown bits when it is made.
      if (CGridCellBase* cell = at(col)) SetStateBits(*cell, mask, bits);
    }
  }
}

// The one place a stored cell's state bits change after it is made.
void CGridTable::SetStateBits(CGridCellBase& cell, uint32_t mask, uint32_t bits) {
  // Bits outside mask keep their value. Example: state 0b0110, mask 0b0010, bits 0 gives 0b0100.
  cell.SetState((cell.GetState() & ~mask) | (bits & mask));
}

bool CGridTable::SetItem(const CELL_INFO* item) {
  if (!item || m_bVirtual) return false;
  CGridCellBase* cell = GetCell(item->row, item->col);
  if (!cell) return false;
  // The cell is marked modified whatever fields the mask names, even one that only changes a
  // colour.
  SetModified(true, item->row, item->col);
  if (item->mask & CELL_INFO_TEXT) cell->SetText(item->text);
  if (item->mask & CELL_INFO_DATA) cell->SetData(item->data);
  if (item->mask & CELL_INFO_IMAGE) cell->SetImage(item->image);
  // State goes through SetItemState, which finds the same cell again and replaces its whole word.
  if (item->mask & CELL_INFO_STATE) SetItemState(item->row, item->col, item->state);
  if (item->mask & CELL_INFO_FORMAT) cell->SetFormat(item->format);
  if (item->mask & CELL_INFO_BACKCOLOUR) cell->SetBackColour(item->bkColour);
  if (item->mask & CELL_INFO_TEXTCOLOUR) cell->SetTextColour(item->fgColour);
  if (item->mask & CELL_INFO_FONT) cell->SetFont(&item->font);
  if (item->mask & CELL_INFO_MARGIN) cell->SetMargin(item->margin);
  return true;
}

bool CGridTable::GetItem(CELL_INFO* item) const {
  if (!item) return false;
  CGridCellBase* cell = GetCell(item->row, item->col);
  if (!cell) return false;
  // Only the fields named in the mask are filled; a cell without a font leaves item->font as the
  // caller had it.
  const uint32_t mask = item->mask;
  if (mask & CELL_INFO_TEXT) item->text = cell->GetText();
  if (mask & CELL_INFO_DATA) item->data = cell->GetData();
  if (mask & CELL_INFO_IMAGE) item->image = cell->GetImage();
  if (mask & CELL_INFO_STATE) item->state = cell->GetState();
  if (mask & CELL_INFO_FORMAT) item->format = cell->GetFormat();
  if (mask & CELL_INFO_BACKCOLOUR) item->bkColour = cell->GetBackColour();
  if (mask & CELL_INFO_TEXTCOLOUR) item->fgColour = cell->GetTextColour();
  if (mask & CELL_INFO_FONT) {
    if (const LOGFONT* font = cell->GetFont()) item->font = *font;
  }
  if (mask & CELL_INFO_MARGIN) item->margin = cell->GetMargin();
  return true;
}

// ---- Modified flags ------------------------------------------------------

void CGridTable::SetModified(bool modified, int row, int col) {
  // Listeners hear of the change before any flag moves.
  Announce(&IGridTableObserver::OnCellsModified, row, col);
  // A negative row or column addresses the whole table and sets its flag to modified as given.
  if (row < 0 || col < 0) {
    m_bChanged = modified;
  } else if (CGridCellBase* cell = m_bVirtual ? nullptr : GetCell(row, col)) {
    SetStateBits(*cell, CELL_STATE_MODIFIED, modified ? CELL_STATE_MODIFIED : 0);
    if (modified) m_bChanged = true;
  } else if (modified) {
    m_bChanged = true;
  }
  // Whenever the table flag ends false, every stored cell's modified bit and every row's plain
  // mark are cleared. SetModified(false) on one cell while the table flag is already false
  // therefore clears them all, while the same call with the flag true clears only that cell.
  if (!m_bChanged && !m_bVirtual) {
    for (RowArray* cells : m_arRowCells) {
      if (!cells) continue;
      cells->plainModified = false;
      for (CGridCellBase* cell : *cells)
        if (cell) SetStateBits(*cell, CELL_STATE_MODIFIED, 0);
    }
  }
}

bool CGridTable::GetModified(int row, int col) const {
  if (row < 0 || col < 0) return m_bChanged;
  CGridCellBase* cell = GetCell(row, col);
  return cell && (cell->GetState() & CELL_STATE_MODIFIED);
}

// ---- Search --------------------------------------------------------------

CCellID CGridTable::GetNextItem(CCellID start, int flags) const {
  uint32_t wanted = 0;
  if (flags & GRID_FIND_FOCUSED) wanted |= CELL_STATE_FOCUS;
  if (flags & GRID_FIND_SELECTED) wanted |= CELL_STATE_SELECTED;
  if (flags & GRID_FIND_DROPHILITED) wanted |= CELL_STATE_DROPTARGET;
  if (flags & GRID_FIND_READONLY) wanted |= CELL_STATE_READONLY;
  if (flags & GRID_FIND_FIXED) wanted |= CELL_STATE_FIXED;
  if (flags & GRID_FIND_MODIFIED) wanted |= CELL_STATE_MODIFIED;
  // Without a state bit to look for, the search returns a default CCellID at once.
  if (!wanted) return CCellID();
  auto matches = [this, wanted](int row, int col) {
    CGridCellBase* cell = GetCell(row, col);
    return cell && (cell->GetState() & wanted);
  };
  const int fr = m_nFixedRowCount, fc = m_nFixedColumnCount;
  // A start row of 0 or less begins at the first scrolling row.
  const int firstRow = start.row <= 0 ? fr : start.row;
  const int dirs = flags & 0xF00;

  // 0xE00 is BELOW, TOLEFT and TORIGHT together, and ABOVE is then ignored. The scan goes on from
  // the start cell through whole rows: from (3,5) with fc 1 and 10 columns it tries row 3 cols
  // 6..9, then row 4 cols 1..9.
  if ((dirs & 0xE00) == 0xE00) {
    for (int row = firstRow; row < m_nRowCount; ++row) {
      int col = row == firstRow ? start.col + 1 : fc;
      if (col <= 0) col = fc;
      for (; col < m_nColumnCount; ++col)
        if (matches(row, col)) return CCellID(row, col);
    }
  } else if ((dirs & GRID_FIND_BELOW) && (dirs & GRID_FIND_TORIGHT)) {
    // Below and to the right only: every row is searched from start.col + 1, so from (3,5) only
    // cols 6..9 of rows 3 onward are tried.
    int firstCol = start.col + 1;
    if (firstCol <= 0) firstCol = fc;
    for (int row = firstRow; row < m_nRowCount; ++row)
      for (int col = firstCol; col < m_nColumnCount; ++col)
        if (matches(row, col)) return CCellID(row, col);
  } else if (dirs & GRID_FIND_ABOVE) {
    // Above is checked before below, so a request with both bits searches upward; fixed rows are
    // never reached.
    for (int row = start.row - 1; row >= fr; --row)
      if (matches(row, start.col)) return CCellID(row, start.col);
  } else if (dirs & GRID_FIND_BELOW) {
    for (int row = start.row + 1; row < m_nRowCount; ++row)
      if (matches(row, start.col)) return CCellID(row, start.col);
  } else if (dirs & GRID_FIND_TOLEFT) {
    for (int col = start.col - 1; col >= fc; --col)
      if (matches(start.row, col)) return CCellID(start.row, col);
  } else if (dirs & GRID_FIND_TORIGHT) {
    for (int col = start.col + 1; col < m_nColumnCount; ++col)
      if (matches(start.row, col)) return CCellID(start.row, col);
  }
  return CCellID();
}
// ---- Switches ------------------------------------------------------------

void CGridTable::SetVirtualMode(bool on) {
  // The table is emptied first, so no stored cell survives into virtual mode or back out of it;
  // turning the mode on resets the row order.
  DeleteAllItems();
  m_bVirtual = on;
  if (on) ResetRowOrder();
}

