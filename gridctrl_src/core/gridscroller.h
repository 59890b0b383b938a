// The scroll bars and scrolling: whether each bar shows, its range and
// page, moving the viewport by lines, pages, to either end or to a cell, and
// the wheel.
#pragma once

#include "gridbinding.h"
#include "gridgeometry.h"
#include "gridroles.h"
#include "gridtable.h"

class CGridScroller final : public IGridScrolling, public IGridTableObserver {
 public:
  // What scrolling asks of the grid's overridable members: the viewport
  // moves from under an open editor and a title tip.
  class Hooks {
   public:
    virtual ~Hooks() = default;
    virtual void StopEditing() = 0;
    virtual void HideTitleTip() = 0;
  };

  // Takes the wheel setting from the platform.
  CGridScroller(const CGridBinding& binding, const IGridShape& shape, const IGridSizes& sizes, IGridLayout& layout,
                IGridViewport& viewport, const IGridRepaint& repaint, Hooks& hooks);
  CGridScroller(const CGridScroller&) = delete;
  CGridScroller& operator=(const CGridScroller&) = delete;

  // --- IGridScrolling ---------------------------------------------------------
  void RecalcScrollBars() override;
  void SwitchScrollBars(int bar, bool show) override;
  void Scroll(int bar, int code) override;
  int ReadScrollPos(int bar, bool trackPos = false) const override;
  bool WriteScrollPos(int bar, int pos) override;
  int GetScrollMax(int bar) const override { return m_Scroll[bar == SB_VERT].max; }
  void EnsureVisible(int row, int col) override;
  void ScrollStepIntoView(CCellID cell, GridStep step, bool hScrolled, bool vScrolled) override;

  bool HasHorzScrollBar() const { return m_nBarState & 0x1; }
  bool HasVertScrollBar() const { return m_nBarState & 0x2; }
  // The window's thumb drag reports its position here before SB_THUMBTRACK.
  void SetScrollTrackPos(int bar, int pos) { m_Scroll[bar == SB_VERT].trackPos = pos; }
  int GetScrollPage(int bar) const { return m_Scroll[bar == SB_VERT].page; }
  int GetWheelScrollLines() const { return m_nWheelScrollLines; }
  void SetWheelScrollLines(int lines) { m_nWheelScrollLines = lines; }
  void OnMouseWheel(int delta);
  void OnSize();

  // --- IGridTableObserver -----------------------------------------------------
  void OnTableReshaped(bool repaint) override { RecalcScrollBars(); }

 private:
  struct ScrollInfo {
    int trackPos = 0;
    int max = 0;
    int page = 0;
  };

  void UpdateScrollBar(int bar);
  void ClampScrollPos(int bar);
  void ScrollByLines(int bar, int lines);
  int RowHeight(int row) const { return m_Sizes.GetRowHeights()[static_cast<size_t>(row)]; }

  const CGridBinding& m_Binding;
  const IGridShape& m_Shape;
  const IGridSizes& m_Sizes;
  IGridLayout& m_Layout;
  IGridViewport& m_Viewport;
  const IGridRepaint& m_Repaint;
  Hooks& m_Hooks;
  ScrollInfo m_Scroll[2];  // [0] horizontal, [1] vertical
  int m_nBarState = 0;
  int m_nWheelScrollLines = 3;
  bool m_bInSize = false;
};
