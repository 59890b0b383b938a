// Geometry: where cells lie in the client area, what is visible and what a
// point hits, from the table's sizes and the scroll offsets (the viewport,
// which the scroll bars move). It keeps running sums of the sizes in
// display order, so that the pixel offset of a row and the row at a pixel
// offset cost O(log n), and the top-left scrolling cell; it follows the
// table's changes to keep both true.
#pragma once

#include <cstdint>
#include <vector>

#include "gridbinding.h"
#include "gridroles.h"
#include "gridtable.h"
#include "sizeaxis.h"

// The scroll offsets: how far the scrolling cells are moved past the fixed
// bands, in pixels.
class IGridViewport {
 public:
  virtual ~IGridViewport() = default;
  virtual int GetScrollOffset(int bar) const = 0;
  virtual void SetScrollOffset(int bar, int pos) = 0;
  // The top-left scrolling cell is found again on the next query.
  virtual void ForgetFirstScrollCell() = 0;
};

class CGridGeometry final : public IGridLayout, public IGridViewport, public IGridTableObserver {
 public:
  CGridGeometry(const CGridBinding& binding, const IGridShape& shape, const IGridSizes& sizes,
                const IGridCells& cells);
  CGridGeometry(const CGridGeometry&) = delete;
  CGridGeometry& operator=(const CGridGeometry&) = delete;

  using IGridLayout::GetCellCorner;
  using IGridLayout::GetCellRect;
  using IGridLayout::IsCellVisible;

  // --- IGridLayout ------------------------------------------------------------
  int GetFixedRowHeight() override;
  int GetFixedColumnWidth() override;
  CCellID GetFirstScrollCell(bool forceRecalc = false) override;
  bool GetCellCorner(int row, int col, GridPoint* p) override;
  bool GetCellRect(int row, int col, GridRect* r) override;
  bool GetAreaRect(const CCellArea& area, GridRect* r) override;
  CCellID HitTestCell(GridPoint pt, bool allowFixed = false) override;
  CCellArea GetVisibleScrollArea(GridRect* r = nullptr, bool forceRecalc = false) override;
  CCellArea GetVisibleFixedArea(GridRect* r = nullptr, bool forceRecalc = false) override;
  bool IsCellVisible(int row, int col) override;
  bool IsOnColumnBorder(GridPoint pt) override;
  bool IsOnRowBorder(GridPoint pt) override;
  int GetBorderGrip() const override { return m_nBorderGrip; }

  // The scrolling cells shown whole.
  CCellArea GetFullyVisibleScrollArea(bool forceRecalc = false);

  // --- IGridViewport ----------------------------------------------------------
  int GetScrollOffset(int bar) const override { return m_nScrollPos[bar == SB_VERT]; }
  void SetScrollOffset(int bar, int pos) override;
  void ForgetFirstScrollCell() override { m_idFirstScroll = CCellID(); }

  // --- IGridTableObserver -----------------------------------------------------
  void OnSizesChanged(const GridSizeChange& change) override;
  void OnLayoutChanged() override { ForgetFirstScrollCell(); }

 private:
  // Running sums of one axis in display order, kept in step with the
  // changes the table announces where that is cheap and rebuilt otherwise.
  class Sums {
   public:
    void Follow(const GridSizeChange& change, const std::vector<int>& sizes);
    // Sum of the first k entries in display order (order: display to
    // storage index, or none when they agree).
    int64_t Prefix(int k, const std::vector<int>& sizes, const std::vector<int>* order);
    // The first display index whose end lies at or past target.
    int AtOffset(int64_t target, const std::vector<int>& sizes, const std::vector<int>* order);

   private:
    SizeAxis m_Axis;
  };

  int64_t RowPrefix(int k);
  int64_t ColPrefix(int k);
  int RowHeight(int row) const { return m_Sizes.GetRowHeights()[static_cast<size_t>(row)]; }
  int ColumnWidth(int col) const {
    return m_Sizes.GetStorageWidths()[static_cast<size_t>(m_Cells.GetColumnOrder()[static_cast<size_t>(col)])];
  }

  const CGridBinding& m_Binding;
  const IGridShape& m_Shape;
  const IGridSizes& m_Sizes;
  const IGridCells& m_Cells;
  Sums m_RowSums;
  Sums m_ColumnSums;
  CCellID m_idFirstScroll;
  int m_nScrollPos[2] = {0, 0};  // [0] horizontal, [1] vertical
  int m_nBorderGrip = 3;
};
