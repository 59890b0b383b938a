// Printing: the whole table scaled to the paper's width, rows split over
// pages, fixed rows and columns repeated on each page, a header with the
// titles and a footer with the page number and the time.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "gridbinding.h"
#include "gridhost.h"
#include "gridroles.h"
#include "gridtypes.h"

// The first row of each page, for the body rows from firstRow on, given
// every row's height. A row that does not fit after others starts a new
// page; a row taller than a whole page gets a page of its own (printed
// clipped); rows of height 0 never start a page. Without body rows there is
// one page, starting at heights.size(). False (and no pages) when
// pageHeight is 0 or less.
bool SplitRowsIntoPages(const std::vector<int>& heights, int firstRow, int pageHeight, std::vector<int>* pageStarts);

// Print settings, in lines of the printer font or its average character
// width.
struct GridPrintMargins {
  int header = 2;
  int footer = 2;
  int left = 4;
  int right = 4;
  int top = 1;
  int bottom = 1;
  int gap = 1;
};

// The id in the application's string table of the title printed at the
// right of each page header.
constexpr unsigned GRID_STRING_APP_TITLE = 1;

// The page being printed, and the area the header or footer draws in
// (grid units, inclusive).
struct GridPrintInfo {
  int currentPage = 1;
  int lastPage = 0;
  GridRect drawRect;
};

// The grid's printing: lays the pages out for the paper and draws each one.
// It keeps the print settings and the layout of the pages.
class CGridPrinter {
 public:
  // The steps of a page a grid may override.
  class Hooks {
   public:
    virtual ~Hooks() = default;
    virtual void PrintRowSpan(IGridDC* dc, int firstCol, int endCol, int row, GridRect& rect, bool& first) = 0;
    virtual void PrintColumnTitles(IGridDC* dc, GridPrintInfo* info) = 0;
    virtual void PrintPageHeader(IGridDC* dc, GridPrintInfo* info) = 0;
    virtual void PrintPageFooter(IGridDC* dc, GridPrintInfo* info) = 0;
    virtual void PrintRowTitles(IGridDC* dc, GridPrintInfo* info) = 0;
  };

  CGridPrinter(const CGridBinding& binding, const IGridShape& shape, const IGridCells& cells, const IGridSizes& sizes,
               IGridLayout& layout, const IGridRepaint& painting, Hooks& hooks);
  CGridPrinter(const CGridPrinter&) = delete;
  CGridPrinter& operator=(const CGridPrinter&) = delete;

  // Negative values keep their setting.
  void SetMargins(int header, int footer, int left, int right, int top, int bottom, int gap);
  GridPrintMargins GetMargins() const { return m_Margins; }
  bool OnBeginPrinting(GridSize paper, GridPrintInfo* info);
  void OnPrint(IGridDC* dc, GridPrintInfo* info);
  // The layout of the last printout stays, for its page count to be read
  // once the printing has returned, until the next one is laid out.
  void OnEndPrinting() {}
  void PrintRowSpan(IGridDC* dc, int firstCol, int endCol, int row, GridRect& rect, bool& first);
  void PrintColumnTitles(IGridDC* dc, GridPrintInfo* info);
  void PrintRowTitles(IGridDC* dc, GridPrintInfo* info);
  void PrintPageHeader(IGridDC* dc, GridPrintInfo* info);
  void PrintPageFooter(IGridDC* dc, GridPrintInfo* info);
  GridSize GetPageSize() const { return m_szPage; }
  int GetPageCount() const { return static_cast<int>(m_arPageStarts.size()); }
  const std::vector<int>& GetPageStarts() const { return m_arPageStarts; }
  std::string GetDocumentTitle() const;

 private:
  // Drawing at the page's current origin.
  GridRect AtOrigin(GridRect r) const;
  void Line(IGridDC* dc, int x1, int y1, int x2, int y2);
  void CellAt(IGridDC* dc, int row, int col, const GridRect& rect);
  void CellLines(IGridDC* dc, int row, int col, const GridRect& rect, int hOverlap, int vOverlap);
  // Steps rect's top and bottom down the rows of the page being printed and
  // calls draw for each (first: the page's first row). A row taller than
  // the page prints alone, cut at the page's end.
  void ForEachPageRow(GridRect& rect, const std::function<void(int row, bool first)>& draw);
  // Steps rect's left and right along the columns [firstCol, endCol) that
  // fit the page's width and calls draw for each.
  void ForEachPageColumn(GridRect& rect, int firstCol, int endCol, const std::function<void(int col)>& draw);

  const CGridBinding& m_Binding;
  const IGridShape& m_Shape;
  const IGridCells& m_Cells;
  const IGridSizes& m_Sizes;
  IGridLayout& m_Layout;
  const IGridRepaint& m_Painting;
  Hooks& m_Hooks;
  GridPrintMargins m_Margins;
  LOGFONT m_lfFont;
  GridSize m_szChar;
  GridSize m_szPage;
  int m_nPageHeight = 0;
  int m_nPageWidth = 0;
  int m_nRow = 0;
  int m_nRowEnd = 0;
  int m_nColumn = 0;
  GridPoint m_ptOrigin;
  std::vector<int> m_arPageStarts;
};
