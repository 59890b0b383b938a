// When a cell's title tip shows: while the pointer rests over a cell whose
// text is cut off, until it leaves the cell or a press or key dismisses it.
// The window shows the tip (CGridCore::ShowTitleTip).
#pragma once

#include <string>

#include "gridbinding.h"
#include "gridpress.h"
#include "gridroles.h"

class CGridTipTracker final : public IGridTitleTips {
 public:
  // What the tip asks of the grid's overridable members: the window shows
  // and hides it.
  class Hooks {
   public:
    virtual ~Hooks() = default;
    virtual bool ShowTitleTip(const GridTitleTip& tip) = 0;
    virtual void HideTitleTip() = 0;
  };

  CGridTipTracker(const CGridBinding& binding, const IGridShape& shape, const IGridCells& cells, IGridLayout& layout,
                  const IGridEditState& editing, const CGridPress& press, Hooks& hooks);
  CGridTipTracker(const CGridTipTracker&) = delete;
  CGridTipTracker& operator=(const CGridTipTracker&) = delete;

  void SetTipsOn(bool on);
  bool GetTipsOn() const override { return m_bTipsOn; }
  void SetTipBackColour(COLORREF c) { m_crTipBack = c; }
  void SetTipTextColour(COLORREF c) { m_crTipText = c; }
  COLORREF GetTipBackColour() const { return m_crTipBack; }
  COLORREF GetTipTextColour() const { return m_crTipText; }
  // The window hid the tip.
  void TitleTipHidden() { m_bTipShown = false; }
  bool IsTitleTipShown() const { return m_bTipShown; }

  // The tip's text as its window shows it: a blank before and after the
  // cell's text as shown (each line bounded), laid out whole by the text
  // engine. The width it takes.
  static std::string ShownText(const std::string& text);
  static int TextWidth(IGridDC& dc, const std::string& text);

  // --- IGridTitleTips -------------------------------------------------------------
  void Update(GridPoint pt) override;
  void Dismiss() override;

 private:
  const CGridBinding& m_Binding;
  const IGridShape& m_Shape;
  const IGridCells& m_Cells;
  IGridLayout& m_Layout;
  const IGridEditState& m_Editing;
  const CGridPress& m_Press;
  Hooks& m_Hooks;
  bool m_bTipsOn = true;
  bool m_bTipShown = false;
  GridRect m_rcTipHover;
  COLORREF m_crTipBack = CLR_DEFAULT_MARKER;
  COLORREF m_crTipText = CLR_DEFAULT_MARKER;
};
