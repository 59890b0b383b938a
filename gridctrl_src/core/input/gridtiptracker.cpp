/*
 * Decides when a cell's title tip appears and when it goes, driven by the pointer positions passed
 * to Update. A tip is built from the cell under the pointer. Its text is measured on a device
 * context from the binding, and Hooks is asked to show it only when the padded text is wider than
 * the cell's title rectangle. m_bTipShown and m_rcTipHover are the shared state. They are set only
 * after ShowTitleTip accepts a tip. m_bTipShown is cleared, and HideTitleTip called, by Dismiss,
 * by turning tips off, or when the pointer leaves the hover rectangle.
 */
#include "gridtiptracker.h"

#include "gridcell.h"
#include "textlayout.h"

CGridTipTracker::CGridTipTracker(const CGridBinding& binding, const IGridShape& shape, const IGridCells& cells,
                                 IGridLayout& layout, const IGridEditState& editing, const CGridPress& press,
                                 Hooks& hooks)
    : m_Binding(binding),
      m_Shape(shape),
      m_Cells(cells),
      m_Layout(layout),
      m_Editing(editing),
      m_Press(press),
      m_Hooks(hooks) {}

std::string CGridTipTracker::ShownText(const std::string& text) {
  std::string holder;
  // The blank on each side is measured with the text, so TextWidth returns the padded width.
  return " " + GridShownText(text, &holder) + " ";
}

int CGridTipTracker::TextWidth(IGridDC& dc, const std::string& text) { return dc.GetTextExtent(ShownText(text)).cx; }

void CGridTipTracker::SetTipsOn(bool on) {
  m_bTipsOn = on;
  if (!on && m_bTipShown) {
    m_bTipShown = false;
    m_Hooks.HideTitleTip();
  }
}

void CGridTipTracker::Dismiss() {
  if (!m_bTipShown) return;
  m_bTipShown = false;
  m_Hooks.HideTitleTip();
}

// The tip goes when the pointer leaves the cell it covers; a cell whose
// text is cut off gets one while the pointer rests over it.
void CGridTipTracker::Update(GridPoint pt) {
  if (m_bTipShown) {
    const GridRect& h = m_rcTipHover;
    // All four edges count as inside, so a pointer on the right or bottom edge keeps the tip.
    if (pt.x >= h.left && pt.x <= h.right && pt.y >= h.top && pt.y <= h.bottom) return;
    m_bTipShown = false;
    m_Hooks.HideTitleTip();
  }
  // No new tip while tips are off or a press is not idle; a tip hidden just above stays hidden.
  if (!m_bTipsOn || !m_Press.IsIdle()) return;
  const CCellID id = m_Layout.HitTestCell(pt, true);
  CGridCellBase* cell = m_Shape.IsValid(id) ? m_Cells.GetCell(id.row, id.col) : nullptr;
  if (!cell || cell->IsEditing() || m_Editing.IsCellBeingEdited(id.row, id.col)) return;
  GridTitleTip tip;
  tip.text = cell->GetTitleTipText();
  // An empty tip text or a failed cell rectangle means no tip.
  if (tip.text.empty() || !m_Layout.GetCellRect(id, &tip.hoverRect)) return;
  tip.titleRect = tip.hoverRect;
  if (!cell->GetTitleTipRect(&tip.titleRect) || tip.titleRect.right <= tip.titleRect.left) return;
  const LOGFONT* font = cell->GetFont();
  // With no font of its own, the cell takes the default cell's font for its kind: fixed or
  // scrolling row, and fixed or scrolling column.
  if (!font)
    font = m_Cells.GetDefaultCell(id.row < m_Shape.GetFixedRowCount(), id.col < m_Shape.GetFixedColumnCount())->GetFont();
  if (font) tip.font = *font, tip.hasFont = true;
  tip.textColour = m_crTipText;
  tip.backColour = m_crTipBack;
  IGridDC* dc = m_Binding.AcquireDC(false);
  // Without a device context nothing is measured, and m_bTipShown stays false.
  if (!dc) return;
  if (tip.hasFont) dc->SelectFont(tip.font);
  const int width = TextWidth(*dc, tip.text);
  m_Binding.ReleaseDC(dc);
  tip.displayRect = tip.titleRect;
  tip.displayRect.left += tip.xoffset;
  tip.displayRect.right = tip.displayRect.left + width + tip.xoffset;
  // For example, with a title rectangle from 10 to 110 and xoffset 4, the display rectangle starts
  // at 14. A width of 80 ends it at 98, which is within 106, so no tip. A width of 90 ends it at
  // 108, so the tip is shown.
  if (tip.displayRect.right <= tip.titleRect.right - tip.xoffset) return;  // the text fits
  if (!m_Hooks.ShowTitleTip(tip)) return;
  // Set only after the hook accepts, so a refused tip leaves no stale state; the hover area is the
  // whole cell rectangle.
  m_bTipShown = true;
  m_rcTipHover = tip.hoverRect;
}
