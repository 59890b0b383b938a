// Moving the focus cell by key, over hidden rows and columns, and starting
// edits from F2 and typed characters.
#include "gridinput.h"

#include <algorithm>

#include "gridcheck.h"
#include "gridcore.h"

unsigned CGridInput::OnGetDlgCode(unsigned mods) const {
  return DLGC_WANTARROWS | DLGC_WANTCHARS | (m_bWantTabKey && !(mods & MK_CONTROL) ? DLGC_WANTTAB : 0);
}

bool CGridInput::OnKeyDown(unsigned key, unsigned mods) {
  if (m_bTipShown) {
    m_bTipShown = false;
    m_grid.HideTitleTip();
  }
  if (!m_grid.IsValid(m_grid.GetFocusCell())) return false;
  const bool ctrl = mods & MK_CONTROL, shift = mods & MK_SHIFT;
  if (ctrl) {
    switch (key) {
      case VK_INSERT:
      case 'C': m_grid.OnEditCopy(); break;
      case 'A': m_grid.OnEditSelectAll(); break;
      case 'V': m_grid.OnEditPaste(); break;
      case 'X': m_grid.OnEditCut(); break;
      case VK_ADD:
        m_grid.FitColumnsToContent(FIT_SCOPE_DEFAULT);
        m_grid.InvalidateRect(nullptr, true);
        break;
      default: break;
    }
  } else if (shift && key == VK_INSERT) {
    m_grid.OnEditPaste();
  }

  const int fr = m_grid.GetFixedRowCount(), fc = m_grid.GetFixedColumnCount();
  const int lastRow = m_grid.GetRowCount() - 1, lastCol = m_grid.GetColumnCount() - 1;
  auto rowShown = [this](int r) { return m_grid.GetRowHeight(r) > 0; };
  auto colShown = [this](int c) { return m_grid.GetColumnWidth(c) > 0; };
  auto shownLeftOf = [&](int c) {
    for (--c; c >= fc; --c)
      if (colShown(c)) return c;
    return -1;
  };
  auto shownRightOf = [&](int c) {
    for (++c; c <= lastCol; ++c)
      if (colShown(c)) return c;
    return -1;
  };
  auto shownAbove = [&](int r) {
    for (--r; r >= fr; --r)
      if (rowShown(r)) return r;
    return -1;
  };
  auto shownBelow = [&](int r) {
    for (++r; r <= lastRow; ++r)
      if (rowShown(r)) return r;
    return -1;
  };

  CCellID next = m_grid.GetFocusCell();
  bool changeLine = false, hSent = false, vSent = false;
  const bool backTab = key == VK_TAB && shift;
  if (key == VK_LEFT || backTab) {
    int col = shownLeftOf(next.col);
    // Shift+Tab wraps to the end of the row above.
    if (backTab && col < 0) {
      const int row = shownAbove(next.row);
      if (row >= 0) {
        next.row = row;
        col = shownLeftOf(lastCol + 1);
        changeLine = true;
      }
    }
    if (col >= 0) next.col = col;
  } else if (key == VK_RIGHT || key == VK_TAB) {
    if (key == VK_TAB && m_bTabLeavesGrid) {
      if (m_grid.GetHost()) m_grid.GetHost()->FocusNextControl(true);
      return true;
    }
    int col = shownRightOf(next.col);
    if (key == VK_TAB && col < 0) {
      const int row = shownBelow(next.row);
      if (row >= 0) {
        next.row = row;
        col = shownRightOf(fc - 1);
        changeLine = true;
      }
    }
    if (col >= 0) next.col = col;
  } else if (key == VK_UP) {
    const int row = shownAbove(next.row);
    if (row >= 0) next.row = row;
  } else if (key == VK_DOWN) {
    const int row = shownBelow(next.row);
    if (row >= 0) next.row = row;
  } else if (key == VK_PRIOR || key == VK_NEXT) {
    const int before = m_grid.GetFirstScrollCell().row;
    m_grid.OnVScroll(key == VK_PRIOR ? SB_PAGEUP : SB_PAGEDOWN);
    vSent = true;
    const int after = m_grid.GetFirstScrollCell().row;
    if (after == before)
      next.row = key == VK_PRIOR ? fr : lastRow;
    else
      next.row = std::max(fr, std::min(lastRow, next.row + after - before));
    // Never onto a hidden row: back to the nearest shown one.
    if (key == VK_NEXT)
      while (next.row > fr && !rowShown(next.row)) --next.row;
    else
      while (next.row < lastRow && !rowShown(next.row)) ++next.row;
  } else if (key == VK_HOME) {
    if (ctrl) {
      m_grid.OnVScroll(SB_TOP);
      m_grid.OnHScroll(SB_LEFT);
      vSent = hSent = true;
      next.row = fr;
    } else {
      m_grid.OnHScroll(SB_LEFT);
      hSent = true;
    }
    const int col = shownRightOf(fc - 1);
    if (col >= 0) next.col = col;
    while (next.row < lastRow && !rowShown(next.row)) ++next.row;
  } else if (key == VK_END) {
    if (ctrl) {
      m_grid.OnVScroll(SB_BOTTOM);
      m_grid.OnHScroll(SB_RIGHT);
      vSent = hSent = true;
      next.row = lastRow;
    } else {
      m_grid.OnHScroll(SB_RIGHT);
      hSent = true;
    }
    const int col = shownLeftOf(lastCol + 1);
    if (col >= 0) next.col = col;
    while (next.row > fr && !rowShown(next.row)) --next.row;
  } else if (key == VK_F2) {
    m_grid.StartCellEdit(m_grid.GetFocusCell().row, m_grid.GetFocusCell().col, GridPoint{-1, -1}, VK_LBUTTON, GRID_START_MOUSE);
    return true;
  } else if (key == VK_DELETE) {
    m_grid.EmptySelectedCells();
    return true;
  } else {
    return false;
  }

  if (next != m_grid.GetFocusCell()) {
    if (m_nPointerMode == POINTER_IDLE) {
      m_grid.Selection().KeepSelection(false);
      m_nPointerMode = m_grid.GetWholeRowMode() ? POINTER_SELECT_ROWS : POINTER_SELECT_CELLS;
      if (!shift || key == VK_TAB) m_grid.SetAnchor(next);
      m_grid.NotifyParent(next.row, next.col, GRID_SEL_CHANGING);
      SelectByMode(next);
      m_grid.NotifyParent(next.row, next.col, GRID_SEL_CHANGED);
      m_nPointerMode = POINTER_IDLE;
    }
    m_grid.SetFocusCell(next);
    if (!m_grid.IsCellVisible(next)) {
      if (backTab && changeLine) {
        m_grid.OnVScroll(SB_LINEUP);
        m_grid.WriteScrollPos(SB_HORZ, m_grid.GetScrollMax(SB_HORZ));
        vSent = true;
      } else if (key == VK_TAB && changeLine) {
        m_grid.OnVScroll(SB_LINEDOWN);
        m_grid.WriteScrollPos(SB_HORZ, 0);
        vSent = true;
      } else if (backTab || key == VK_LEFT) {
        m_grid.OnHScroll(SB_LINELEFT);
        hSent = true;
      } else if (key == VK_TAB || key == VK_RIGHT) {
        m_grid.OnHScroll(SB_LINERIGHT);
        hSent = true;
      } else if (key == VK_UP) {
        m_grid.OnVScroll(SB_LINEUP);
        vSent = true;
      } else if (key == VK_DOWN) {
        m_grid.OnVScroll(SB_LINEDOWN);
        vSent = true;
      }
      m_grid.EnsureVisible(next);
      m_grid.InvalidateRect(nullptr, true);
    }
    m_grid.EnsureVisible(next);
    if (hSent) m_grid.OnHScroll(SB_ENDSCROLL);
    if (vSent) m_grid.OnVScroll(SB_ENDSCROLL);
  }
  return true;
}

void CGridInput::OnChar(unsigned ch, unsigned mods) {
  if (mods & MK_CONTROL) return;
  if (m_nPointerMode != POINTER_IDLE || ch == VK_ESCAPE) return;
  if (ch == VK_TAB && m_bWantTabKey) return;
  if (!m_grid.IsValid(m_grid.GetFocusCell())) return;
  m_grid.StartCellEdit(m_grid.GetFocusCell().row, m_grid.GetFocusCell().col, GridPoint{-1, -1}, ch, GRID_START_TYPED);
}
