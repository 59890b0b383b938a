// Printing: the whole table scaled to the paper's width, rows split over
// pages, fixed rows and columns repeated on each page, a header with the
// titles and a footer with the page number and the time.
#include <ctime>

#include "gridcheck.h"
#include "gridcore.h"
#include "textlayout.h"

namespace {
// Black is used for every printed line and for the text colour.
constexpr COLORREF kBlack = 0;
}  // namespace

// A negative argument leaves that margin unchanged. Header, footer and gap are counted in lines,
// and left and right in characters, as OnBeginPrinting and OnPrint multiply them.
void CGridCore::SetPrintMargins(int header, int footer, int left, int right, int top, int bottom, int gap) {
  GridPrintMargins& m = m_printMargins;
  if (header >= 0) m.header = header;
  if (footer >= 0) m.footer = footer;
  if (left >= 0) m.left = left;
  if (right >= 0) m.right = right;
  if (top >= 0) m.top = top;
  if (bottom >= 0) m.bottom = bottom;
  if (gap >= 0) m.gap = gap;
}

std::string CGridCore::GetPrintDocumentTitle() {
  std::string title;
  // The resource title is used when it loads and is non-empty. Otherwise the host's ancestor title
  // is used, or an empty string without a host.
  if (LoadStringResource(GRID_STRING_APP_TITLE, &title) && !title.empty()) return title;
  return m_pHost ? m_pHost->AncestorTitle() : std::string();
}

bool CGridCore::OnBeginPrinting(GridSize paper, GridPrintInfo* info) {
  if (!GRID_CHECK(info)) return false;
  // Page starts are cleared first, so after any failure OnPrint finds no pages and prints nothing.
  m_printPageStarts.clear();
  if (paper.cx <= 0 || paper.cy <= 0) return false;
  IGridDC* screen = m_pPlatform->AcquireScreenDC();
  if (!screen) return false;
  m_printFont = MakeGridFont("Arial", 10, 400);
  screen->SaveState();
  screen->SelectFont(m_printFont);
  const GridSize extent = screen->GetTextExtent("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
  screen->RestoreState();
  m_pPlatform->ReleaseScreenDC(screen);
  // The average character width is the width of the 52 letters divided by 52, and never less than
  // 1. For example, 520 wide gives 10.
  m_printCharSize = GridSize{std::max(1, extent.cx / 52), std::max(1, extent.cy)};

  const GridPrintMargins& m = m_printMargins;
  const int margins = (m.left + m.right) * m_printCharSize.cx;
  // The page is as wide as the whole grid plus the side margins, so the grid scales to the paper's
  // width. Its height follows the paper's ratio: width 1000 on 2100 by 2970 paper gives 1414. The
  // product uses 64 bits to avoid overflow.
  m_printPageSize.cx = GetTotalWidth() + margins;
  m_printPageSize.cy = static_cast<int>(static_cast<int64_t>(m_printPageSize.cx) * paper.cy / paper.cx);
  // Rows get the page height left after the fixed rows, the header lines, the footer lines and two
  // gaps.
  m_nPrintPageHeight = m_printPageSize.cy - GetFixedRowHeight() - (m.header + m.footer + 2 * m.gap) * m_printCharSize.cy;
  m_nPrintPageWidth = m_printPageSize.cx - GetFixedColumnWidth() - margins;
  if (!SplitRowsIntoPages(m_arHeights, m_nFixedRowCount, m_nPrintPageHeight, &m_printPageStarts)) {
    if (m_pHost) m_pHost->ShowUserMessage("The page has no room for the grid's rows: the margins are too large.");
    return false;
  }
  // There is one page per entry in m_printPageStarts.
  info->lastPage = static_cast<int>(m_printPageStarts.size());
  info->currentPage = 1;
  return true;
}

// Shifts a rect by the current print origin. PrintLine does the same for line endpoints, so the
// print methods draw in page-local coordinates.
GridRect CGridCore::AtPrintOrigin(GridRect r) const {
  r.left += m_ptPrintOrigin.x, r.right += m_ptPrintOrigin.x;
  r.top += m_ptPrintOrigin.y, r.bottom += m_ptPrintOrigin.y;
  return r;
}

void CGridCore::PrintLine(IGridDC* dc, int x1, int y1, int x2, int y2) {
  dc->DrawLine(x1 + m_ptPrintOrigin.x, y1 + m_ptPrintOrigin.y, x2 + m_ptPrintOrigin.x, y2 + m_ptPrintOrigin.y,
               kBlack);
}

void CGridCore::PrintCellAt(IGridDC* dc, int row, int col, const GridRect& rect) {
  if (CGridCellBase* cell = GetCell(row, col)) cell->PrintCell(dc, row, col, AtPrintOrigin(rect));
}

// Grid lines of a printed cell: the bottom and right edges, drawn one
// pixel over the neighbour's so that the corners join.
void CGridCore::PrintCellLines(IGridDC* dc, int row, int col, const GridRect& rect, int hOverlap, int vOverlap) {
  if (m_nDividers & DIVIDERS_HORZ) {
    PrintLine(dc, rect.left - hOverlap, rect.bottom, rect.right + 1, rect.bottom);
    if (row == 0) PrintLine(dc, rect.left - hOverlap, rect.top, rect.right + 1, rect.top);
  }
  if (m_nDividers & DIVIDERS_VERT) {
    PrintLine(dc, rect.right, rect.top - vOverlap, rect.right, rect.bottom + 1);
    if (col == 0) PrintLine(dc, rect.left, rect.top - vOverlap, rect.left, rect.bottom + 1);
  }
}

void CGridCore::OnPrint(IGridDC* dc, GridPrintInfo* info) {
  if (!GRID_CHECK(dc && info)) return;
  const int page = info->currentPage;
  // A page outside the range set up by OnBeginPrinting prints nothing.
  if (page < 1 || page > static_cast<int>(m_printPageStarts.size())) return;
  const GridPrintMargins& m = m_printMargins;
  const int lineH = m_printCharSize.cy, leftMargin = m.left * m_printCharSize.cx;
  const int margins = (m.left + m.right) * m_printCharSize.cx;
  dc->SaveState();
  dc->SelectFont(m_printFont);
  dc->SetTextColour(kBlack);

  m_ptPrintOrigin = GridPoint{leftMargin, 0};
  info->drawRect = GridRect{0, 0, m_printPageSize.cx - margins - 1, m.header * lineH - 1};
  PrintPageHeader(dc, info);
  // The origin moves down past the header, the gap and the fixed rows, so the row titles print
  // beside the body rows.
  m_ptPrintOrigin.y += (m.header + m.gap) * lineH + GetFixedRowHeight();

  m_nPrintRow = m_printPageStarts[static_cast<size_t>(page - 1)];
  // A page ends where the next page starts, and the last page runs to the final row.
  m_nPrintRowEnd =
      page < static_cast<int>(m_printPageStarts.size()) ? m_printPageStarts[static_cast<size_t>(page)] : m_nRowCount;
  m_nPrintColumn = m_nFixedColumnCount;
  PrintRowTitles(dc, info);

  // The origin moves back up to the fixed rows for the column titles. The width is widened by the
  // fixed columns meanwhile, because those titles start at column 0 and are cut against
  // m_nPrintPageWidth.
  m_ptPrintOrigin.y -= GetFixedRowHeight();
  m_nPrintPageWidth += GetFixedColumnWidth();
  m_nPrintColumn = 0;
  PrintColumnTitles(dc, info);
  m_nPrintPageWidth -= GetFixedColumnWidth();
  m_nPrintColumn = m_nFixedColumnCount;
  // The body starts right of the fixed columns and below the fixed rows.
  m_ptPrintOrigin.x += GetFixedColumnWidth();
  m_ptPrintOrigin.y += GetFixedRowHeight();

  // bottom starts at -1 so the first row's top is 0.
  GridRect rect{0, 0, 0, -1};
  bool firstRow = true;
  for (int row = m_nPrintRow; row < m_nPrintRowEnd; ++row) {
    const int height = m_arHeights[static_cast<size_t>(row)];
    if (height <= 0) continue;
    rect.top = rect.bottom + 1;
    rect.bottom = rect.top + height - 1;
    // A row taller than the page prints alone, cut at the page's end.
    if (rect.bottom >= m_nPrintPageHeight) {
      if (!firstRow) break;
      rect.bottom = m_nPrintPageHeight - 1;
    }
    rect.right = -1;
    for (int col = m_nPrintColumn; col < m_nColumnCount; ++col) {
      const int width = GetColumnWidth(col);
      if (width <= 0) continue;
      rect.left = rect.right + 1;
      rect.right = rect.left + width - 1;
      // Columns past the page width are cut off, and only what fits on the paper's width prints.
      if (rect.right > m_nPrintPageWidth) break;
      PrintCellAt(dc, row, col, rect);
      // The first column gets no leftward overlap, and the first row on the page gets no upward
      // overlap.
      PrintCellLines(dc, row, col, rect, col == 0 ? 0 : 1, firstRow ? 0 : 1);
    }
    firstRow = false;
  }

  // The footer sits its own height above the page's bottom edge.
  m_ptPrintOrigin = GridPoint{leftMargin, m_printPageSize.cy - m.footer * lineH};
  info->drawRect = GridRect{0, 0, m_printPageSize.cx - margins - 1, m.footer * lineH - 1};
  PrintPageFooter(dc, info);
  m_ptPrintOrigin = GridPoint{};
  dc->RestoreState();
}

void CGridCore::PrintColumnTitles(IGridDC* dc, GridPrintInfo*) {
  dc->SaveState();
  dc->SelectFont(m_printFont);
  GridRect rect{0, 0, -1, -1};
  bool first = true;
  // Each fixed row restarts at x 0, because rect.right is reset to -1. first makes the left edge
  // line appear only for the first cell printed.
  for (int row = 0; row < m_nFixedRowCount; ++row) {
    const int height = m_arHeights[static_cast<size_t>(row)];
    if (height <= 0) continue;
    rect.top = rect.bottom + 1;
    rect.bottom = rect.top + height - 1;
    rect.right = -1;
    PrintRowSpan(dc, m_nPrintColumn, m_nColumnCount, row, rect, first);
  }
  dc->RestoreState();
}

void CGridCore::PrintRowSpan(IGridDC* dc, int firstCol, int endCol, int row, GridRect& rect, bool& first) {
  for (int col = firstCol; col < endCol; ++col) {
    const int width = GetColumnWidth(col);
    if (width <= 0) continue;
    rect.left = rect.right + 1;
    rect.right = rect.left + width - 1;
    if (rect.right > m_nPrintPageWidth) break;
    PrintCellAt(dc, row, col, rect);
    PrintCellLines(dc, row, col, rect, col == 0 ? 0 : 1, row == 0 ? 0 : 1);
    // The first cell printed gets a line one pixel left of it.
    if (first && (m_nDividers & DIVIDERS_VERT)) PrintLine(dc, rect.left - 1, rect.top, rect.left - 1, rect.bottom + 1);
    first = false;
  }
}

void CGridCore::PrintRowTitles(IGridDC* dc, GridPrintInfo*) {
  dc->SaveState();
  dc->SelectFont(m_printFont);
  GridRect rect{0, 0, -1, 0};
  bool first = true;
  // The row titles are laid out column by column over this page's rows. They use the same tall-row
  // cut as the body so that they line up with it.
  for (int col = 0; col < m_nFixedColumnCount; ++col) {
    const int width = GetColumnWidth(col);
    if (width <= 0) continue;
    rect.left = rect.right + 1;
    rect.right = rect.left + width - 1;
    rect.bottom = -1;
    bool firstRow = true;
    for (int row = m_nPrintRow; row < m_nPrintRowEnd; ++row) {
      const int height = m_arHeights[static_cast<size_t>(row)];
      if (height <= 0) continue;
      rect.top = rect.bottom + 1;
      rect.bottom = rect.top + height - 1;
      if (rect.bottom >= m_nPrintPageHeight) {
        if (!firstRow) break;
        rect.bottom = m_nPrintPageHeight - 1;
      }
      firstRow = false;
      PrintCellAt(dc, row, col, rect);
      if (m_nDividers & DIVIDERS_HORZ) {
        PrintLine(dc, rect.left - (col == 0 ? 0 : 1), rect.bottom, rect.right + 1, rect.bottom);
        // The first cell printed gets a line one pixel above it, which closes the top edge.
        if (first) PrintLine(dc, rect.left, rect.top - 1, rect.right + 1, rect.top - 1);
      }
      first = false;
      if (m_nDividers & DIVIDERS_VERT) {
        PrintLine(dc, rect.right, rect.top - (row == 0 ? 0 : 1), rect.right, rect.bottom + 1);
        if (col == 0) PrintLine(dc, rect.left, rect.top, rect.left, rect.bottom + 1);
      }
    }
  }
  dc->RestoreState();
}

// The ancestor title is centred and the application title is right-aligned, both in bold. The box
// is grown by one because drawRect is inclusive. A rule is then drawn along the header's bottom
// edge.
void CGridCore::PrintPageHeader(IGridDC* dc, GridPrintInfo* info) {
  std::string right;
  LoadStringResource(GRID_STRING_APP_TITLE, &right);
  const std::string centre = m_pHost ? m_pHost->AncestorTitle() : std::string();
  dc->SaveState();
  LOGFONT bold = m_printFont;
  bold.lfWeight = 700;
  dc->SelectFont(bold);
  GridRect r = AtPrintOrigin(info->drawRect);
  r.right++, r.bottom++;
  if (!centre.empty()) {
    GridRect box = r;
    GridDrawText(*dc, centre, box, DT_CENTER | DT_SINGLELINE | DT_NOPREFIX | DT_VCENTER);
  }
  if (!right.empty()) {
    GridRect box = r;
    GridDrawText(*dc, right, box, DT_RIGHT | DT_SINGLELINE | DT_NOPREFIX | DT_VCENTER);
  }
  dc->RestoreState();
  PrintLine(dc, info->drawRect.left, info->drawRect.bottom, info->drawRect.right + 1, info->drawRect.bottom);
}

void CGridCore::PrintPageFooter(IGridDC* dc, GridPrintInfo* info) {
  // The page count is on the left and the local time, in the locale's %c form, is on the right.
  // When localtime_r fails, when stays empty and no time is printed. A rule is drawn along the
  // footer's top edge.
  const std::string left = "Page " + std::to_string(info->currentPage) + " of " + std::to_string(info->lastPage);
  char when[128] = "";
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  if (localtime_r(&now, &local)) std::strftime(when, sizeof when, "%c", &local);
  PrintLine(dc, info->drawRect.left, info->drawRect.top, info->drawRect.right + 1, info->drawRect.top);
  dc->SaveState();
  LOGFONT bold = m_printFont;
  bold.lfWeight = 700;
  dc->SelectFont(bold);
  dc->SetTextColour(kBlack);
  GridRect r = AtPrintOrigin(info->drawRect);
  r.right++, r.bottom++;
  GridRect box = r;
  GridDrawText(*dc, left, box, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX | DT_VCENTER);
  if (when[0]) {
    box = r;
    GridDrawText(*dc, when, box, DT_RIGHT | DT_SINGLELINE | DT_NOPREFIX | DT_VCENTER);
  }
  dc->RestoreState();
}
