// The grid's face: it owns its parts and wires them, and it is what binds
// the grid to the outside (the window it lives in, its owner and the
// platform).
#include "gridcore.h"

#include <cstdarg>
#include <cstdio>

#include "gridcheck.h"

// The platform falls back to the headless one when none is given. The counts are set after the
// default cells, rows and columns before the fixed bands, and the tip colours start at
// CLR_DEFAULT_MARKER.
CGridCore::CGridCore(int nRows, int nCols, int nFixedRows, int nFixedCols, IGridPlatform* platform)
    : m_pPlatform(platform ? platform : &HeadlessGridPlatform()) {
  // The default cells take the painter's system colours: every part
  // exists by now.
  InitDefaultCells();
  SetRowCount(nRows);
  SetColumnCount(nCols);
  SetFixedRowCount(nFixedRows);
  SetFixedColumnCount(nFixedCols);
  SetTipBackColour(CLR_DEFAULT_MARKER);
  SetTipTextColour(CLR_DEFAULT_MARKER);
}

// The editor closes first, without its report. Host and owner are then cleared, so NotifyParent
// and the other owner calls return 0 while DeleteAllItems frees the cells.
CGridCore::~CGridCore() {
  EndEditWithoutReport();
  m_bDestroying = true;
  m_pHost = nullptr;
  m_pOwner = nullptr;
  DeleteAllItems();
}

void CGridCore::OnSetFont(const LOGFONT& font) {
  // The default cell for each pair of fixed-row and fixed-column flags takes the font, and then
  // the grid repaints.
  for (bool fixedRow : {false, true})
    for (bool fixedCol : {false, true}) GetDefaultCell(fixedRow, fixedCol)->SetFont(&font);
  Refresh();
}

bool CGridCore::OnWindowCreated() {
  try {
    const CGridDefaultCell* body = GetDefaultCell(false, false);
    // Every row gets the body default cell's height and every column its width. On bad_alloc the
    // user is told and false is returned.
    m_Geometry.Rows().Assign(GetRowCount(), body->GetHeight());
    m_Geometry.Columns().Assign(GetColumnCount(), body->GetWidth());
  } catch (const std::bad_alloc&) {
    if (m_pHost) m_pHost->ShowUserMessage("Out of memory.");
    return false;
  }
  return true;
}

// ---- The window around the grid ------------------------------------------

GridRect CGridCore::ClientRect() const { return m_pHost ? m_pHost->ClientRect() : GridRect{}; }

IGridDC* CGridCore::AcquireDC(bool forDrawing) const {
  // Returns null when no window exists; ReleaseDC accepts null.
  return WindowExists() ? m_pHost->AcquireDC(forDrawing) : nullptr;
}

void CGridCore::ReleaseDC(IGridDC* dc) const {
  if (dc && m_pHost) m_pHost->ReleaseDC(dc);
}

void CGridCore::InvalidateRect(const GridRect* r, bool erase) {
  if (m_pHost) m_pHost->Invalidate(r, erase);
}

bool CGridCore::IsValid(const CCellArea& a) const {
  // Each bound must be non-negative, the maxima must lie inside the counts, and no min may exceed
  // its max; for example, (0,0,-1,-1) fails.
  return a.GetMinRow() >= 0 && a.GetMinCol() >= 0 && a.GetMaxRow() >= 0 && a.GetMaxCol() >= 0 &&
         a.GetMaxRow() < GetRowCount() && a.GetMaxCol() < GetColumnCount() && a.GetMinRow() <= a.GetMaxRow() &&
         a.GetMinCol() <= a.GetMaxCol();
}

bool CGridCore::SetItemTextFromFormat(int row, int col, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const bool done = m_Cells.SetItemTextFormatted(row, col, format, args);
  va_end(args);
  return done;
}

GridPoint CGridCore::GetPointInCell(int row, int col, GridPoint point) {
  GridPoint corner;
  // Returns the offset of point from the cell's top left, or {0,0} when the corner cannot be
  // found.
  if (!GetCellCorner(row, col, &corner)) return GridPoint{};
  return GridPoint{point.x - corner.x, point.y - corner.y};
}

namespace {
void FillHeader(GRID_NMHDR& hdr, IGridHost* host, int code) {
  // host must be non-null: each caller first checks WindowExists, which requires m_pHost.
  hdr.hwndFrom = host->NativeWindow();
  hdr.idFrom = host->ControlId();
  hdr.code = code;
}
}  // namespace

intptr_t CGridCore::NotifyParent(int row, int col, int code) const {
  // Returns what the owner's OnGridNotify returns, or 0 when there is no window or no owner.
  if (!WindowExists() || !m_pOwner) return 0;
  CELL_NOTIFY notify;
  FillHeader(notify.hdr, m_pHost, code);
  notify.row = row;
  notify.col = col;
  return m_pOwner->OnGridNotify(notify.hdr);
}

intptr_t CGridCore::RequestCellInfo(CELL_REQUEST* request) const {
  if (!request || !WindowExists() || !m_pOwner) return 0;
  FillHeader(request->hdr, m_pHost, GRID_NEED_CELL_INFO);
  // Only the header is filled here; the caller sets the rest of the request.
  return m_pOwner->OnGridNotify(request->hdr);
}

intptr_t CGridCore::NotifyCacheRange(const CCellArea& range) const {
  if (!WindowExists() || !m_pOwner) return 0;
  RANGE_HINT hint;
  FillHeader(hint.hdr, m_pHost, GRID_CACHE_RANGE);
  hint.range = range;
  return m_pOwner->OnGridNotify(hint.hdr);
}

void CGridCore::SetWholeRowMode(bool on) {
  // Switching the mode drops the selection, clears the sort column and turns header column
  // selection off before repainting.
  m_bWholeRowMode = on;
  m_Selection.ResetSelection();
  SetSortColumn(-1);
  SetHeaderColumnSelects(false);
  Refresh();
}

// ---- Texts from the string table -------------------------------------------

bool CGridCore::SetItemTextFromResource(int row, int col, unsigned id, ...) {
  std::string format;
  // Returns false when id has no registered text. The format is only known at run time, so the
  // nonliteral format warning is silenced around the call.
  if (!GRID_CHECK(LoadStringResource(id, &format))) return false;
  va_list args;
  va_start(args, id);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  const bool done = m_Cells.SetItemTextFormatted(row, col, format.c_str(), args);
#pragma GCC diagnostic pop
  va_end(args);
  return done;
}

// ---- Editing hooks -------------------------------------------------------

bool CGridCore::ValidateText(int row, int col, const std::string& text) {
  CGridCellBase* cell = GetCell(row, col);
  // With no cell at (row, col), any text is accepted.
  return cell ? cell->ValidateText(text) : true;
}

