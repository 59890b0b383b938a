// Row and column sizing: a size set directly, the content's size measured
// (a column, a row, everything), and stretching to fill the window.
#pragma once

#include "gridbinding.h"
#include "gridroles.h"

// Auto-size styles: which rows a fit measures.
constexpr unsigned FIT_SCOPE_DEFAULT = 0;
constexpr unsigned FIT_SCOPE_HEADERS = 1;
constexpr unsigned FIT_SCOPE_BODY = 2;
constexpr unsigned FIT_SCOPE_BOTH = 3;

class CGridSizing final : public IGridSizing {
 public:
  CGridSizing(const CGridBinding& binding, const IGridShape& shape, const IGridCells& cells, IGridSizes& sizes,
              IGridScrolling& scrolling, IGridRepaint& repaint);
  CGridSizing(const CGridSizing&) = delete;
  CGridSizing& operator=(const CGridSizing&) = delete;

  void SetFitScope(int scope) { m_nFitScope = scope; }
  int GetFitScope() const override { return m_nFitScope; }
  bool SetRowHeight(int row, int height) override;
  bool SetColumnWidth(int col, int width) override;
  bool FitColumnToContent(int col, unsigned style, bool resetScroll) override;
  void FitColumnsToContent(unsigned style) override;
  bool FitRowToContent(int row, bool resetScroll) override;
  void FitRowsToContent();
  void FitAllToContent(unsigned style);
  void StretchAxis(bool columns, bool expandFixed);
  void StretchLastColumn();

 private:
  void ResolveFitRows(unsigned style, int* first, int* last) const;

  const CGridBinding& m_Binding;
  const IGridShape& m_Shape;
  const IGridCells& m_Cells;
  IGridSizes& m_Sizes;
  IGridScrolling& m_Scrolling;
  IGridRepaint& m_Repaint;
  int m_nFitScope = FIT_SCOPE_BOTH;
};
