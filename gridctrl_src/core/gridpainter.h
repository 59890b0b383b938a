// Painting: the grid's colours and lines, drawing the visible cells onto a
// surface, and redrawing or invalidating parts of the window. It repaints
// the cells whose focus or selection changed (IGridSelectionObserver).
#pragma once

#include "gridbinding.h"
#include "gridroles.h"
#include "gridselection.h"
#include "gridtable.h"

// Grid-line styles.
constexpr int DIVIDERS_NONE = 0;
constexpr int DIVIDERS_HORZ = 1;
constexpr int DIVIDERS_VERT = 2;
constexpr int DIVIDERS_BOTH = 3;

class CGridPainter final : public IGridRepaint, public IGridSelectionObserver, public IGridTableObserver {
 public:
  // Takes the system colours from the platform.
  CGridPainter(const CGridBinding& binding, const IGridShape& shape, const IGridCells& cells, const IGridSizes& sizes,
               IGridLayout& layout);
  CGridPainter(const CGridPainter&) = delete;
  CGridPainter& operator=(const CGridPainter&) = delete;

  void SetDividers(int style);
  void SetBackgroundColour(COLORREF c) { m_crBackground = c; }
  COLORREF GetBackgroundColour() const { return m_crBackground; }
  void SetLineColour(COLORREF c) { m_crLines = c; }
  COLORREF GetLineColour() const { return m_crLines; }
  void SetTrackFocusCell(bool on) { m_bTrackFocusCell = on; }
  bool GetTrackFocusCell() const { return m_bTrackFocusCell; }
  void SetFrameFocusCell(bool on) { m_bFrameFocus = on; }
  bool GetFrameFocusCell() const { return m_bFrameFocus; }
  // The fixed cells of the focus row and column are redrawn as it moves.
  void SetHighlightFocusHeaders(bool on) { m_bHighlightFocusHeaders = on; }
  bool GetHighlightFocusHeaders() const { return m_bHighlightFocusHeaders; }

  // sizingLine: the line of a border being dragged, drawn over the cells.
  void OnDraw(IGridDC* dc, const GridRect* sizingLine);
  void FillBackground(IGridDC* dc);
  bool RedrawRow(int row);
  bool RedrawColumn(int col);
  bool InvalidateArea(const CCellArea& area);
  void OnSysColorChange();

  // --- IGridRepaint -------------------------------------------------------------
  bool RedrawCell(int row, int col, IGridDC* dc = nullptr) override;
  bool InvalidateCell(int row, int col) override;
  void Refresh() override;
  bool GetRedraw() const override { return m_bRedrawOn; }
  void SetRedraw(bool allow) override;
  int GetDividers() const override { return m_nDividers; }

  // --- IGridSelectionObserver ---------------------------------------------------
  void OnSelectionChanging(bool immediate) override;
  void OnCellsSelectionChanged(const CCellArea& cells) override;
  void OnSelectionChanged() override;
  void OnFocusChanged(CCellID from, CCellID to) override;

  // --- IGridTableObserver -------------------------------------------------------
  void OnTableReshaped(bool repaint) override {
    if (repaint) Refresh();
  }

 private:
  void DrawBlock(IGridDC* dc, const GridRect& clip, int firstRow, int lastRow, int top, int firstCol, int lastCol,
                 int left, bool clipped);
  void RedrawFocusHeaders(CCellID cell, bool rowChanged, bool colChanged);

  const CGridBinding& m_Binding;
  const IGridShape& m_Shape;
  const IGridCells& m_Cells;
  const IGridSizes& m_Sizes;
  IGridLayout& m_Layout;
  COLORREF m_crBackground = 0;
  COLORREF m_crLines = 0xC0C0C0;
  // The system colours as last read: what the default cells started from.
  COLORREF m_crSysText = 0;
  COLORREF m_crSysWindow = 0;
  COLORREF m_crSysShadow = 0;
  int m_nDividers = DIVIDERS_BOTH;
  bool m_bRedrawOn = true;
  bool m_bTrackFocusCell = true;
  bool m_bFrameFocus = true;
  bool m_bHighlightFocusHeaders = true;
  // A change of the selection under way: how its cells are repainted.
  IGridDC* m_pSelectionDC = nullptr;
  bool m_bSelectionImmediate = false;
  CCellArea m_VisibleScroll;
  CCellArea m_VisibleFixed;
};
