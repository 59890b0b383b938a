/*
 * Prints the grid in pages. OnBeginPrinting must run first: it measures a character of a 10-point
 * Arial font on the screen, makes the page as wide as the grid plus its side margins and as tall
 * as the paper's proportion gives, and splits the rows below the fixed ones into pages. OnPrint
 * then draws one page. Before each call through m_Hooks it moves m_ptOrigin and sets m_nRow,
 * m_nRowEnd, m_nColumn and m_nPageWidth, so the header, the titles and the footer each draw from
 * their own (0, 0). Cell rects are laid out by summing sizes, and each rect includes its last
 * pixel.
 */
#include "gridprinter.h"

#include <algorithm>
#include <ctime>

#include "gridcallercheck.h"
#include "gridcellbase.h"
#include "gridpainter.h"
#include "gridstringtable.h"
#include "textlayout.h"

// Fills pageStarts with the first row of each page, from firstRow on. A row that would overrun a
// page starts the next one. A row taller than a page still gets a page of its own, since a new
// page is begun only once something is on the current one. With heights 20, 30, 30, 30, firstRow 1
// and pageHeight 70, the starts are 1 and 3. Rows of no height join the current page. With no rows
// at all, the one start is count. Returns false only for a page with no height.
bool SplitRowsIntoPages(const std::vector<int>& heights, int firstRow, int pageHeight, std::vector<int>* pageStarts) {
  pageStarts->clear();
  if (pageHeight <= 0) return false;
  const int count = static_cast<int>(heights.size());
  if (firstRow < 0) firstRow = 0;
  // used is 64-bit, so adding a row to a nearly full page cannot overflow.
  long long used = 0;
  for (int row = firstRow; row < count; ++row) {
    const int h = heights[static_cast<size_t>(row)];
    if (h <= 0) {
      if (pageStarts->empty()) pageStarts->push_back(row);
      continue;
    }
    if (pageStarts->empty() || (used > 0 && used + h > pageHeight)) {
      pageStarts->push_back(row);
      used = 0;
    }
    used += h;
  }
  if (pageStarts->empty()) pageStarts->push_back(count);
  return true;
}

// ---- Pages ----------------------------------------------------------------

namespace {
constexpr COLORREF kBlack = 0;
}  // namespace

CGridPrinter::CGridPrinter(const CGridBinding& binding, const IGridShape& shape, const IGridCells& cells,
                           const IGridSizes& sizes, IGridLayout& layout, const IGridRepaint& painting, Hooks& hooks)
    : m_Binding(binding),
      m_Shape(shape),
      m_Cells(cells),
      m_Sizes(sizes),
      m_Layout(layout),
      m_Painting(painting),
      m_Hooks(hooks) {}

// A negative value keeps that margin as it is. Margins count in characters of the print font.
void CGridPrinter::SetMargins(int header, int footer, int left, int right, int top, int bottom, int gap) {
  GridPrintMargins& m = m_Margins;
  if (header >= 0) m.header = header;
  if (footer >= 0) m.footer = footer;
  if (left >= 0) m.left = left;
  if (right >= 0) m.right = right;
  if (top >= 0) m.top = top;
  if (bottom >= 0) m.bottom = bottom;
  if (gap >= 0) m.gap = gap;
}

// The application title when a non-empty one loads, else the host's ancestor title, else an empty
// string.
std::string CGridPrinter::GetDocumentTitle() const {
  std::string title;
  if (LoadGridString(GRID_STRING_APP_TITLE, &title) && !title.empty()) return title;
  return m_Binding.Host() ? m_Binding.Host()->AncestorTitle() : std::string();
}

bool CGridPrinter::OnBeginPrinting(GridSize paper, GridPrintInfo* info) {
  if (!GRID_CHECK(info)) return false;
  m_arPageStarts.clear();
  if (paper.cx <= 0 || paper.cy <= 0) return false;
  IGridPlatform& platform = m_Binding.Platform();
  IGridDC* screen = platform.AcquireScreenDC();
  if (!screen) return false;
  m_lfFont = MakeGridFont("Arial", 10, 400);
  screen->SaveState();
  screen->SelectFont(m_lfFont);
  const GridSize extent = screen->GetTextExtent("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
  screen->RestoreState();
  platform.ReleaseScreenDC(screen);
  // The width is the mean over the 52 letters; both sizes are kept at least 1.
  m_szChar = GridSize{std::max(1, extent.cx / 52), std::max(1, extent.cy)};

  const GridPrintMargins& m = m_Margins;
  const int margins = (m.left + m.right) * m_szChar.cx;
  // The page is as wide as all columns plus the side margins, and its height keeps the paper's
  // proportion: a width of 1000 on paper 2100 by 2970 gives 1414. The rows get what is left after
  // the fixed rows, the header and footer lines and two gaps.
  m_szPage.cx = ClampToGridInt(m_Sizes.GetTotalWidth64()) + margins;
  m_szPage.cy = static_cast<int>(static_cast<int64_t>(m_szPage.cx) * paper.cy / paper.cx);
  m_nPageHeight = m_szPage.cy - m_Layout.GetFixedRowHeight() - (m.header + m.footer + 2 * m.gap) * m_szChar.cy;
  m_nPageWidth = m_szPage.cx - m_Layout.GetFixedColumnWidth() - margins;
  // Pages start after the fixed rows, which print on every page. A page height of zero or less
  // fails here.
  if (!SplitRowsIntoPages(m_Sizes.GetRowHeights(), m_Shape.GetFixedRowCount(), m_nPageHeight, &m_arPageStarts)) {
    m_Binding.ShowUserMessage("The page has no room for the grid's rows: the margins are too large.");
    return false;
  }
  // lastPage is the page count; pages are numbered from 1.
  info->lastPage = static_cast<int>(m_arPageStarts.size());
  info->currentPage = 1;
  return true;
}

// Shifts a rect from the current part's own coordinates to the page's.
GridRect CGridPrinter::AtOrigin(GridRect r) const {
  r.left += m_ptOrigin.x, r.right += m_ptOrigin.x;
  r.top += m_ptOrigin.y, r.bottom += m_ptOrigin.y;
  return r;
}

// Lines are given in the current part's coordinates and are always drawn black.
void CGridPrinter::Line(IGridDC* dc, int x1, int y1, int x2, int y2) {
  dc->DrawLine(x1 + m_ptOrigin.x, y1 + m_ptOrigin.y, x2 + m_ptOrigin.x, y2 + m_ptOrigin.y,
               kBlack);
}

void CGridPrinter::CellAt(IGridDC* dc, int row, int col, const GridRect& rect) {
  if (CGridCellBase* cell = m_Cells.GetCell(row, col)) cell->PrintCell(dc, row, col, AtOrigin(rect));
}

// Grid lines of a printed cell: the bottom and right edges, drawn one
// pixel over the neighbour's so that the corners join.
void CGridPrinter::CellLines(IGridDC* dc, int row, int col, const GridRect& rect, int hOverlap, int vOverlap) {
  // The top edge is drawn only in row 0 and the left edge only in column 0; elsewhere the
  // neighbour above or to the left has drawn it.
  if (m_Painting.GetDividers() & DIVIDERS_HORZ) {
    Line(dc, rect.left - hOverlap, rect.bottom, rect.right + 1, rect.bottom);
    if (row == 0) Line(dc, rect.left - hOverlap, rect.top, rect.right + 1, rect.top);
  }
  if (m_Painting.GetDividers() & DIVIDERS_VERT) {
    Line(dc, rect.right, rect.top - vOverlap, rect.right, rect.bottom + 1);
    if (col == 0) Line(dc, rect.left, rect.top - vOverlap, rect.left, rect.bottom + 1);
  }
}

void CGridPrinter::OnPrint(IGridDC* dc, GridPrintInfo* info) {
  if (!GRID_CHECK(dc && info)) return;
  const int page = info->currentPage;
  // A page outside 1..page count is not drawn.
  if (page < 1 || page > static_cast<int>(m_arPageStarts.size())) return;
  const GridPrintMargins& m = m_Margins;
  const int lineH = m_szChar.cy, leftMargin = m.left * m_szChar.cx;
  const int margins = (m.left + m.right) * m_szChar.cx;
  dc->SaveState();
  dc->SelectFont(m_lfFont);
  dc->SetTextColour(kBlack);

  // The header is drawn from the left margin at the top of the page, into a rect as tall as its
  // lines.
  m_ptOrigin = GridPoint{leftMargin, 0};
  info->drawRect = GridRect{0, 0, m_szPage.cx - margins - 1, m.header * lineH - 1};
  m_Hooks.PrintPageHeader(dc, info);
  const int fixedH = m_Layout.GetFixedRowHeight(), fixedW = m_Layout.GetFixedColumnWidth();
  // The origin drops past the header, the gap and the fixed rows, so the row titles (the fixed
  // columns of this page's rows) sit beside the body.
  m_ptOrigin.y += (m.header + m.gap) * lineH + fixedH;

  // The page's rows run up to the next page's start, or to the last row on the last page.
  m_nRow = m_arPageStarts[static_cast<size_t>(page - 1)];
  m_nRowEnd =
      page < static_cast<int>(m_arPageStarts.size()) ? m_arPageStarts[static_cast<size_t>(page)] : m_Shape.GetRowCount();
  m_nColumn = m_Shape.GetFixedColumnCount();
  m_Hooks.PrintRowTitles(dc, info);

  // The column titles are drawn from the top of the fixed rows and from column 0, taking in the
  // corner. The page width grows by fixedW while they draw, because they start fixedW left of the
  // body; this way they cover the same columns as the body.
  m_ptOrigin.y -= fixedH;
  m_nPageWidth += fixedW;
  m_nColumn = 0;
  m_Hooks.PrintColumnTitles(dc, info);
  m_nPageWidth -= fixedW;
  m_nColumn = m_Shape.GetFixedColumnCount();
  // The body starts right of the fixed columns and below the fixed rows, at the first scrolling
  // column.
  m_ptOrigin.x += fixedW;
  m_ptOrigin.y += fixedH;

  // A bottom of -1 makes the first row start at y 0; right is reset for each row, so every row
  // starts at x 0.
  GridRect rect{0, 0, 0, -1};
  ForEachPageRow(rect, [&](int row, bool firstRow) {
    rect.right = -1;
    ForEachPageColumn(rect, m_nColumn, m_Shape.GetColumnCount(), [&](int col) {
      CellAt(dc, row, col, rect);
      // The overlap is 0 at column 0 and on the page's first row, so no line reaches left of or
      // above the body.
      CellLines(dc, row, col, rect, col == 0 ? 0 : 1, firstRow ? 0 : 1);
    });
  });

  // The footer takes the last footer lines of the page; afterwards the origin goes back to (0, 0).
  m_ptOrigin = GridPoint{leftMargin, m_szPage.cy - m.footer * lineH};
  info->drawRect = GridRect{0, 0, m_szPage.cx - margins - 1, m.footer * lineH - 1};
  m_Hooks.PrintPageFooter(dc, info);
  m_ptOrigin = GridPoint{};
  dc->RestoreState();
}

// Stacks rows m_nRow..m_nRowEnd below the given rect.bottom, skipping rows of no height. A row
// that ends at or past m_nPageHeight ends the page, unless it is the page's first row, which is
// cut to fit.
void CGridPrinter::ForEachPageRow(GridRect& rect, const std::function<void(int row, bool first)>& draw) {
  bool first = true;
  for (int row = m_nRow; row < m_nRowEnd; ++row) {
    const int height = m_Sizes.GetRowHeight(row);
    if (height <= 0) continue;
    rect.top = rect.bottom + 1;
    rect.bottom = rect.top + height - 1;
    if (rect.bottom >= m_nPageHeight) {
      if (!first) break;
      rect.bottom = m_nPageHeight - 1;
    }
    draw(row, first);
    first = false;
  }
}

// Lays out columns left to right after rect.right. The first column that does not end within
// m_nPageWidth stops the span, so every column after it is left off the page.
void CGridPrinter::ForEachPageColumn(GridRect& rect, int firstCol, int endCol, const std::function<void(int col)>& draw) {
  for (int col = firstCol; col < endCol; ++col) {
    const int width = m_Sizes.GetColumnWidth(col);
    if (width <= 0) continue;
    rect.left = rect.right + 1;
    rect.right = rect.left + width - 1;
    if (rect.right > m_nPageWidth) break;
    draw(col);
  }
}

void CGridPrinter::PrintColumnTitles(IGridDC* dc, GridPrintInfo*) {
  dc->SaveState();
  dc->SelectFont(m_lfFont);
  // right is reset for each fixed row, so each row starts at x 0. first is shared across the rows,
  // so the leading vertical line is drawn only once.
  GridRect rect{0, 0, -1, -1};
  bool first = true;
  for (int row = 0; row < m_Shape.GetFixedRowCount(); ++row) {
    const int height = m_Sizes.GetRowHeight(row);
    if (height <= 0) continue;
    rect.top = rect.bottom + 1;
    rect.bottom = rect.top + height - 1;
    rect.right = -1;
    m_Hooks.PrintRowSpan(dc, m_nColumn, m_Shape.GetColumnCount(), row, rect, first);
  }
  dc->RestoreState();
}

// first is passed by reference: the vertical line one pixel left of a cell is drawn only for the
// first cell it meets while set.
void CGridPrinter::PrintRowSpan(IGridDC* dc, int firstCol, int endCol, int row, GridRect& rect, bool& first) {
  ForEachPageColumn(rect, firstCol, endCol, [&](int col) {
    CellAt(dc, row, col, rect);
    CellLines(dc, row, col, rect, col == 0 ? 0 : 1, row == 0 ? 0 : 1);
    if (first && (m_Painting.GetDividers() & DIVIDERS_VERT)) Line(dc, rect.left - 1, rect.top, rect.left - 1, rect.bottom + 1);
    first = false;
  });
}

void CGridPrinter::PrintRowTitles(IGridDC* dc, GridPrintInfo*) {
  dc->SaveState();
  dc->SelectFont(m_lfFont);
  // Each fixed column starts its rows again from y 0 (bottom -1). The line above the rows is drawn
  // once, over the first cell of the first column.
  GridRect rect{0, 0, -1, 0};
  bool first = true;
  for (int col = 0; col < m_Shape.GetFixedColumnCount(); ++col) {
    const int width = m_Sizes.GetColumnWidth(col);
    if (width <= 0) continue;
    rect.left = rect.right + 1;
    rect.right = rect.left + width - 1;
    rect.bottom = -1;
    ForEachPageRow(rect, [&](int row, bool) {
      CellAt(dc, row, col, rect);
      if (m_Painting.GetDividers() & DIVIDERS_HORZ) {
        Line(dc, rect.left - (col == 0 ? 0 : 1), rect.bottom, rect.right + 1, rect.bottom);
        if (first) Line(dc, rect.left, rect.top - 1, rect.right + 1, rect.top - 1);
      }
      first = false;
      if (m_Painting.GetDividers() & DIVIDERS_VERT) {
        // The vertical line starts one pixel up, except in row 0, so it joins the line of the row
        // above.
        Line(dc, rect.right, rect.top - (row == 0 ? 0 : 1), rect.right, rect.bottom + 1);
        if (col == 0) Line(dc, rect.left, rect.top, rect.left, rect.bottom + 1);
      }
    });
  }
  dc->RestoreState();
}

// The host's ancestor title is centred and the application title set right, both bold and on one
// line, with a line ruled along the header's bottom. drawRect includes its last pixel, so the text
// box grows by one.
void CGridPrinter::PrintPageHeader(IGridDC* dc, GridPrintInfo* info) {
  std::string right;
  LoadGridString(GRID_STRING_APP_TITLE, &right);
  const std::string centre = m_Binding.Host() ? m_Binding.Host()->AncestorTitle() : std::string();
  dc->SaveState();
  LOGFONT bold = m_lfFont;
  bold.lfWeight = 700;
  dc->SelectFont(bold);
  GridRect r = AtOrigin(info->drawRect);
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
  Line(dc, info->drawRect.left, info->drawRect.bottom, info->drawRect.right + 1, info->drawRect.bottom);
}

// "Page n of m" sits at the left and the local date and time at the right, in bold, under a line
// along the footer's top. The time is left out when the local time cannot be read.
void CGridPrinter::PrintPageFooter(IGridDC* dc, GridPrintInfo* info) {
  const std::string left = "Page " + std::to_string(info->currentPage) + " of " + std::to_string(info->lastPage);
  char when[128] = "";
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  if (localtime_r(&now, &local)) std::strftime(when, sizeof when, "%c", &local);
  Line(dc, info->drawRect.left, info->drawRect.top, info->drawRect.right + 1, info->drawRect.top);
  dc->SaveState();
  LOGFONT bold = m_lfFont;
  bold.lfWeight = 700;
  dc->SelectFont(bold);
  dc->SetTextColour(kBlack);
  GridRect r = AtOrigin(info->drawRect);
  r.right++, r.bottom++;
  GridRect box = r;
  GridDrawText(*dc, left, box, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX | DT_VCENTER);
  if (when[0]) {
    box = r;
    GridDrawText(*dc, when, box, DT_RIGHT | DT_SINGLELINE | DT_NOPREFIX | DT_VCENTER);
  }
  dc->RestoreState();
}
