// Geometry and scrolling: the size of every row and column, where cells lie
// in the client area, what is visible, the scroll bars' state, and sizing
// rows and columns to their content or to the window.
#pragma once

#include <climits>
#include <cstdint>
#include <vector>

#include "gridhost.h"
#include "gridrecords.h"
#include "sizeaxis.h"

class CGridCore;

// Positions and sizes are summed in 64 bits and handed out as ints.
inline int ClampToGridInt(int64_t v) {
  return static_cast<int>(v < INT_MIN ? INT_MIN : v > INT_MAX ? INT_MAX : v);
}

// Auto-size styles.
constexpr unsigned FIT_SCOPE_DEFAULT = 0;
constexpr unsigned FIT_SCOPE_HEADERS = 1;
constexpr unsigned FIT_SCOPE_BODY = 2;
constexpr unsigned FIT_SCOPE_BOTH = 3;

// One axis of the table over its array of sizes (each row's or column's,
// columns by storage index): their total and running sums in display
// order. The cell storage grows and shrinks it along with the cells.
class CGridAxis {
 public:
  explicit CGridAxis(std::vector<int>& sizes) : m_arSizes(sizes) {}
  CGridAxis(const CGridAxis&) = delete;
  CGridAxis& operator=(const CGridAxis&) = delete;

  const std::vector<int>& Sizes() const { return m_arSizes; }
  int Size(int i) const { return m_arSizes[static_cast<size_t>(i)]; }
  int64_t Total() const { return m_nTotal; }
  // Room for n entries (may throw std::bad_alloc); Grow doubles the room
  // when it is short, so that loops of single inserts stay linear.
  void Reserve(size_t n) { m_arSizes.reserve(n); }
  void Grow(size_t n);
  // An entry after the last, kept in the running sums.
  void Append(int size);
  // An entry after the last; the sums are rebuilt on the next query.
  void AppendUnsummed(int size);
  void Insert(int at, int size);
  void Erase(int at);
  // Only the first n entries stay; or n entries with the new ones at fill.
  void Resize(int n, int fill = 0);
  void Clear();
  // Every one of n entries at size.
  void Assign(int n, int size);
  // Entry storage takes size; display is its display position.
  void Store(int storage, int display, int size);
  // Sets entry i without the sums (RecountTotals after a batch).
  void Put(int i, int size) { m_arSizes[static_cast<size_t>(i)] = size; }
  void RecountTotal();
  void MarkStale() { m_Sums.MarkStale(); }
  // Sum of the first k entries in display order (order: display to
  // storage index, or none when they agree).
  int64_t Prefix(int k, const std::vector<int>* order);
  // The first display index whose end lies at or past target.
  int AtOffset(int64_t target, const std::vector<int>* order);

 private:
  std::vector<int>& m_arSizes;
  int64_t m_nTotal = 0;
  SizeAxis m_Sums;
};

class CGridGeometry {
 public:
  // Takes the wheel setting from the grid's platform.
  explicit CGridGeometry(CGridCore& grid);
  CGridGeometry(const CGridGeometry&) = delete;
  CGridGeometry& operator=(const CGridGeometry&) = delete;

  CGridAxis& Rows() { return m_Rows; }
  CGridAxis& Columns() { return m_Columns; }
  const std::vector<int>& GetRowHeights() const { return m_Rows.Sizes(); }
  // The column widths by storage column (what a layout record holds).
  const std::vector<int>& GetStorageWidths() const { return m_Columns.Sizes(); }
  void RecountTotals();
  // The top-left scrolling cell is found again on the next query.
  void ForgetFirstScrollCell() { m_idFirstScroll = CCellID(); }

  // --- Positions (gridgeometry.cpp) -----------------------------------------
  int GetRowHeight(int row) const;
  int GetColumnWidth(int col) const;
  int64_t GetTotalWidth64() const { return m_Columns.Total(); }
  int64_t GetTotalHeight64() const { return m_Rows.Total(); }
  int GetTotalWidth() const;
  int GetTotalHeight() const;
  int GetFixedRowHeight();
  int GetFixedColumnWidth();
  bool GetCellCorner(int row, int col, GridPoint* p);
  bool GetCellCorner(const CCellID& c, GridPoint* p) { return GetCellCorner(c.row, c.col, p); }
  bool GetCellRect(int row, int col, GridRect* r);
  bool GetAreaRect(const CCellArea& area, GridRect* r);
  bool GetTextArea(int row, int col, GridRect* r);
  GridSize MeasureText(int row, int col, const char* text);
  CCellID HitTestCell(GridPoint pt, bool allowFixed = false);
  CCellID GetFirstScrollCell(bool forceRecalc = false);
  CCellArea GetVisibleScrollArea(GridRect* r = nullptr, bool forceRecalc = false);
  CCellArea GetVisibleFixedArea(GridRect* r = nullptr, bool forceRecalc = false);
  CCellArea GetFullyVisibleScrollArea(bool forceRecalc = false);
  bool IsCellVisible(int row, int col);
  bool IsOnColumnBorder(GridPoint pt);
  bool IsOnRowBorder(GridPoint pt);
  int GetBorderGrip() const { return m_nBorderGrip; }

  // --- Scrolling (gridscroll.cpp) -------------------------------------------
  bool HasHorzScrollBar() const { return m_nBarState & 0x1; }
  bool HasVertScrollBar() const { return m_nBarState & 0x2; }
  void RecalcScrollBars();
  void SwitchScrollBars(int bar, bool show);
  int ReadScrollPos(int bar, bool trackPos = false) const;
  bool WriteScrollPos(int bar, int pos);
  void SetScrollTrackPos(int bar, int pos) { m_Scroll[bar == SB_VERT].trackPos = pos; }
  int GetScrollMax(int bar) const { return m_Scroll[bar == SB_VERT].max; }
  int GetScrollPage(int bar) const { return m_Scroll[bar == SB_VERT].page; }
  void EnsureVisible(int row, int col);
  int GetWheelScrollLines() const { return m_nWheelScrollLines; }
  void SetWheelScrollLines(int lines) { m_nWheelScrollLines = lines; }
  void Scroll(int bar, int code);
  void OnMouseWheel(int delta);
  void OnSize();

  // --- Sizing (gridsizing.cpp) ----------------------------------------------
  void SetFitScope(int scope) { m_nFitScope = scope; }
  int GetFitScope() const { return m_nFitScope; }
  void StoreRowHeight(int row, int height);
  void StoreColumnWidth(int col, int width);
  bool SetRowHeight(int row, int height);
  bool SetColumnWidth(int col, int width);
  bool FitColumnToContent(int col, unsigned style, bool resetScroll);
  void FitColumnsToContent(unsigned style);
  bool FitRowToContent(int row, bool resetScroll);
  void FitRowsToContent();
  void FitAllToContent(unsigned style);
  void StretchAxis(bool columns, bool expandFixed);
  void StretchLastColumn();
  void FillClientArea();

 private:
  int64_t RowPrefix(int k);
  int64_t ColPrefix(int k);
  void UpdateScrollBar(int bar);
  void ClampScrollPos(int bar);
  void ScrollByLines(int bar, int lines);
  void ResolveFitRows(unsigned style, int* first, int* last) const;

  struct ScrollInfo {
    int pos = 0;
    int trackPos = 0;
    int max = 0;
    int page = 0;
  };

  CGridCore& m_Grid;
  std::vector<int> m_arHeights;
  std::vector<int> m_arWidths;  // by storage column
  CGridAxis m_Rows{m_arHeights};
  CGridAxis m_Columns{m_arWidths};
  CCellID m_idFirstScroll;
  int m_nBorderGrip = 3;
  int m_nWheelScrollLines = 3;
  int m_nFitScope = FIT_SCOPE_BOTH;
  ScrollInfo m_Scroll[2];  // [0] horizontal, [1] vertical
  int m_nBarState = 0;
  bool m_bInSize = false;
};
