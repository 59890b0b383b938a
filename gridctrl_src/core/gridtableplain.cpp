// Plain cells: fields read from a text file kept as text in their row until
// something asks for the cell, so that loading a file makes no cell object
// per field and fitting the columns measures texts, not cells.
#include <algorithm>
#include <utility>

#include "gridtable.h"
#include "textlayout.h"

// A loaded field stays plain only where the cell it stands for would be a
// standard cell (the class the grid makes, and the class its cells come
// out as) outside the fixed bands.
bool CGridTable::LoadsPlainCells() const {
  if (m_bVirtual || m_pDefaultCellClass != CGridCell::GetThisClass()) return false;
  if (m_nFixedColumnCount > 0 || m_nFixedRowCount > m_nRowCount) return false;
  const CGridCellBase* heading = m_nRowCount > 0 ? GetCell(0, 0) : nullptr;
  return heading && heading->GetRuntimeClass() == CGridCell::GetThisClass();
}

// Built in one go instead of through InsertRow, whose per-row bookkeeping
// makes a large file slow. The row takes the first fields in display order; a field beyond the last
// column is dropped. The loaded cells (and the row's heading cell even when
// the record is empty) are marked modified; the cells a short record leaves
// empty are not.
void CGridTable::AppendLoadedRow(std::vector<std::string>& fields, IGridDC* dc) {
  const int row = m_nRowCount;
  const int used = std::min(static_cast<int>(fields.size()), m_nColumnCount);
  const bool plain = LoadsPlainCells();
  auto* cells = new RowArray(static_cast<size_t>(m_nColumnCount), nullptr);
  if (plain) {
    cells->plain.resize(static_cast<size_t>(m_nColumnCount));
    cells->plainFormat = m_defBody.GetFormat();
    cells->plainModified = true;
  }
  for (int col = 0; col < m_nColumnCount; ++col) {
    const int storage = m_arColumnMap[col];
    const bool loaded = col < used || col == 0;
    if (plain && loaded) {
      if (col < used) cells->plain[storage] = fields[col];
      continue;
    }
    CGridCellBase* cell = m_Hooks.CreateCell(row, col);
    if (!cell) {
      DestroyRowArray(cells);
      return;
    }
    (*cells)[storage] = cell;
    if (loaded) {
      if (col < used) cell->SetText(fields[col]);
      cell->SetState(cell->GetState() | CELL_STATE_MODIFIED);
    }
  }
  const int first = m_arColumnMap[0];
  const bool plainHeading = cells->IsPlain(first);
  const std::string& heading = plainHeading ? cells->plain[first] : (*cells)[first]->GetText();
  CGridCellBase& headingCell = plainHeading ? PlainStandIn(*cells, row, 0, heading) : *(*cells)[first];
  const int height = heading.empty() ? m_defFixedRow.GetHeight() : headingCell.MeasureText(heading.c_str(), dc).cy;
  m_arRowCells.push_back(cells);
  m_Heights.Append(height);
  m_nRowCount++;
}

uint32_t CGridTable::PlainState(const RowArray& cells, int row, int col) const {
  uint32_t state = cells.plainModified ? CELL_STATE_MODIFIED : 0;
  if (col < m_nFixedColumnCount) state |= kFixedColBits;
  if (row < m_nFixedRowCount) state |= kFixedRowBits;
  return state;
}

// The cell is made as the load would have made it, with the focus, selected
// and drop-target bits it has now; its text leaves the row.
CGridCellBase* CGridTable::MakePlainCell(RowArray& cells, int row, int col) const {
  const int storage = m_arColumnMap[col];
  CGridCellBase* cell = m_Hooks.CreateCell(row, col);
  if (!cell) return nullptr;
  cell->SetFormat(cells.plainFormat);
  cell->SetText(cells.plain[storage]);
  cell->SetState(cell->GetState() | PlainState(cells, row, col) | m_Hooks.GetCellShownState(row, col));
  std::string().swap(cells.plain[storage]);
  cells[storage] = cell;
  return cell;
}

void CGridTable::MakeAllPlainCells() {
  if (m_bVirtual) return;
  for (int row = 0; row < static_cast<int>(m_arRowCells.size()); ++row) {
    RowArray* cells = m_arRowCells[row];
    if (!cells || cells->plain.empty()) continue;
    for (int col = 0; col < m_nColumnCount; ++col)
      if (cells->IsPlain(m_arColumnMap[col])) MakePlainCell(*cells, row, col);
  }
}

CGridCellBase& CGridTable::PlainStandIn(const RowArray& cells, int row, int col, const std::string& text) const {
  m_PlainStandIn.SetState(PlainState(cells, row, col));
  m_PlainStandIn.SetFormat(cells.plainFormat);
  m_PlainStandIn.SetText(text);
  return m_PlainStandIn;
}

// Within a band of rows (the fixed ones, the others) plain cells of one
// format differ only in their text. While that text is one line drawn
// level, a cell's width is its text's width plus the same margins for all,
// so the texts are measured with the font selected once (and only where a
// cheap bound cannot tell that one is no wider than the widest so far); the
// widest is then measured as a cell. Any other cell is measured as one.
int CGridTable::WidestContent(int col, int first, int last, IGridDC* dc) const {
  int width = 0;
  if (m_bVirtual) {
    for (int row = first; row <= last; ++row)
      if (CGridCellBase* cell = GetCell(row, col)) width = std::max(width, cell->GetContentSize(dc).cx);
    return width;
  }
  const int storage = m_arColumnMap[col];
  const std::pair<int, int> bands[] = {{first, std::min(last, m_nFixedRowCount - 1)},
                                       {std::max(first, m_nFixedRowCount), last}};
  for (const auto& band : bands) {
    const RowArray* group = nullptr;
    int widestRow = -1, widest = -1;
    bool level = false;
    for (int row = band.first; row <= band.second; ++row) {
      const RowArray* cells = m_arRowCells[row];
      if (!cells || !cells->IsPlain(storage)) {
        if (CGridCellBase* cell = GetCell(row, col)) width = std::max(width, cell->GetContentSize(dc).cx);
        continue;
      }
      const std::string& text = cells->plain[storage];
      if (!group) {
        group = cells;
        CGridCellBase& standIn = PlainStandIn(*cells, row, col, text);
        const uint32_t format = standIn.GetFormat();
        const LOGFONT* font = standIn.GetFont();
        level = (!(format & DT_WORDBREAK) || (format & DT_SINGLELINE)) &&
                !(font && (font->lfEscapement == 900 || font->lfEscapement == -900));
        if (level) {
          dc->SaveState();
          if (const LOGFONT* gdiFont = standIn.GetGdiFont()) dc->SelectFont(*gdiFont);
        }
      }
      if (level && cells->plainFormat == group->plainFormat) {
        // Only a text that may be wider than the widest so far is measured.
        if (widestRow >= 0 && GridTextFits(*dc, text, widest)) continue;
        const int extent = GridTextExtent(*dc, text).cx;
        if (extent > widest) widest = extent, widestRow = row;
      } else {
        width = std::max(width, PlainStandIn(*cells, row, col, text).GetContentSize(dc).cx);
      }
    }
    if (!level) continue;
    dc->RestoreState();
    const RowArray& cells = *m_arRowCells[widestRow];
    width = std::max(width, PlainStandIn(cells, widestRow, col, cells.plain[storage]).GetContentSize(dc).cx);
  }
  return width;
}
