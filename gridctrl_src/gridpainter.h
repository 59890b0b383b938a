// Painting: the grid's colours and lines, drawing the visible cells onto a
// surface, and redrawing or invalidating parts of the window.
#pragma once

#include "gridhost.h"
#include "gridrecords.h"

class CGridCore;

// Grid-line styles.
constexpr int DIVIDERS_NONE = 0;
constexpr int DIVIDERS_HORZ = 1;
constexpr int DIVIDERS_VERT = 2;
constexpr int DIVIDERS_BOTH = 3;

class CGridPainter {
 public:
  // Takes the system colours from the grid's platform.
  explicit CGridPainter(CGridCore& grid);
  CGridPainter(const CGridPainter&) = delete;
  CGridPainter& operator=(const CGridPainter&) = delete;

  void SetDividers(int style);
  int GetDividers() const { return m_nDividers; }
  void SetBackgroundColour(COLORREF c) { m_crBackground = c; }
  COLORREF GetBackgroundColour() const { return m_crBackground; }
  void SetLineColour(COLORREF c) { m_crLines = c; }
  COLORREF GetLineColour() const { return m_crLines; }
  // The system colours as last read: what the default cells start from.
  COLORREF GetSysTextColour() const { return m_crSysText; }
  COLORREF GetSysWindowColour() const { return m_crSysWindow; }
  COLORREF GetSysFaceColour() const { return m_crSysFace; }
  void SetTrackFocusCell(bool on) { m_bTrackFocusCell = on; }
  bool GetTrackFocusCell() const { return m_bTrackFocusCell; }
  void SetFrameFocusCell(bool on) { m_bFrameFocus = on; }
  bool GetFrameFocusCell() const { return m_bFrameFocus; }
  bool GetShadedPrintOut() const { return m_bShadedPrintOut; }

  void OnDraw(IGridDC* dc);
  void FillBackground(IGridDC* dc);
  bool RedrawCell(int row, int col, IGridDC* dc);
  bool RedrawRow(int row);
  bool RedrawColumn(int col);
  bool InvalidateCell(int row, int col);
  bool InvalidateArea(const CCellArea& area);
  void Refresh();
  void SetRedraw(bool allow, bool resetScrollBars);
  bool GetRedraw() const { return m_bRedrawOn; }
  void OnSysColorChange();

 private:
  void DrawBlock(IGridDC* dc, const GridRect& clip, int firstRow, int lastRow, int top, int firstCol, int lastCol,
                 int left, bool clipped);

  CGridCore& m_Grid;
  COLORREF m_crBackground = 0;
  COLORREF m_crLines = 0xC0C0C0;
  COLORREF m_crSysText = 0;
  COLORREF m_crSysWindow = 0;
  COLORREF m_crSysFace = 0;
  COLORREF m_crSysShadow = 0;
  int m_nDividers = DIVIDERS_BOTH;
  bool m_bRedrawOn = true;
  bool m_bTrackFocusCell = true;
  bool m_bFrameFocus = true;
  bool m_bShadedPrintOut = true;
};
