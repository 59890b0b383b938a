// Moving the focus cell by key, over hidden rows and columns, and starting
// edits from F2 and typed characters.
#include <algorithm>

#include "gridcore.h"

unsigned CGridCore::OnGetDlgCode(unsigned mods) const {
  // With Ctrl held, Tab is not claimed, so Ctrl+Tab is left to the dialog.
  return DLGC_WANTARROWS | DLGC_WANTCHARS | (m_bWantTabKey && !(mods & MK_CONTROL) ? DLGC_WANTTAB : 0);
}

bool CGridCore::OnKeyDown(unsigned key, unsigned mods) {
  if (m_bTipShown) {
    m_bTipShown = false;
    HideTitleTip();
  }
  if (!IsValid(GetFocusCell())) return false;
  const bool ctrl = mods & MK_CONTROL, shift = mods & MK_SHIFT;
  // Clipboard and fit shortcuts run here, and then the key continues to the navigation branches.
  // Ctrl+C, A, V, X and + match none of those branches, so they end with false.
  if (ctrl) {
    switch (key) {
      case VK_INSERT:
      case 'C': OnEditCopy(); break;
      case 'A': OnEditSelectAll(); break;
      case 'V': OnEditPaste(); break;
      case 'X': OnEditCut(); break;
      case VK_ADD:
        FitColumnsToContent(FIT_SCOPE_DEFAULT);
        InvalidateRect(nullptr, true);
        break;
      default: break;
    }
  } else if (shift && key == VK_INSERT) {
    OnEditPaste();
  }

  const int fr = m_nFixedRowCount, fc = m_nFixedColumnCount;
  const int lastRow = m_nRowCount - 1, lastCol = m_nColumnCount - 1;
  // A row or column counts as shown when its size is above 0. The helpers search only the
  // scrolling range and return -1 when nothing is found.
  auto rowShown = [this](int r) { return GetRowHeight(r) > 0; };
  auto colShown = [this](int c) { return GetColumnWidth(c) > 0; };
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

  CCellID next = GetFocusCell();
  bool changeLine = false, hSent = false, vSent = false;
  const bool backTab = key == VK_TAB && shift;
  if (key == VK_LEFT || backTab) {
    int col = shownLeftOf(next.col);
    // Shift+Tab wraps to the end of the row above.
    if (backTab && col < 0) {
      const int row = shownAbove(next.row);
      if (row >= 0) {
        next.row = row;
        // Starting past the last column returns the rightmost shown column.
        col = shownLeftOf(lastCol + 1);
        changeLine = true;
      }
    }
    if (col >= 0) next.col = col;
  } else if (key == VK_RIGHT || key == VK_TAB) {
    if (key == VK_TAB && m_bTabLeavesGrid) {
      if (m_pHost) m_pHost->FocusNextControl(true);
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
    const int before = GetFirstScrollCell().row;
    OnVScroll(key == VK_PRIOR ? SB_PAGEUP : SB_PAGEDOWN);
    vSent = true;
    const int after = GetFirstScrollCell().row;
    // The focus moves by as many rows as the top-left row moved. Example: top-left 10 to 30 moves
    // focus 12 to 32. If paging moved nothing, the focus jumps to the first scrolling row or the
    // last row.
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
      OnVScroll(SB_TOP);
      OnHScroll(SB_LEFT);
      vSent = hSent = true;
      next.row = fr;
    } else {
      OnHScroll(SB_LEFT);
      hSent = true;
    }
    const int col = shownRightOf(fc - 1);
    if (col >= 0) next.col = col;
    while (next.row < lastRow && !rowShown(next.row)) ++next.row;
  } else if (key == VK_END) {
    if (ctrl) {
      OnVScroll(SB_BOTTOM);
      OnHScroll(SB_RIGHT);
      vSent = hSent = true;
      next.row = lastRow;
    } else {
      OnHScroll(SB_RIGHT);
      hSent = true;
    }
    const int col = shownLeftOf(lastCol + 1);
    if (col >= 0) next.col = col;
    while (next.row > fr && !rowShown(next.row)) --next.row;
  } else if (key == VK_F2) {
    // VK_LBUTTON with a mouse start makes ClassifyFirstChar treat the edit as having no typed
    // first character.
    StartCellEdit(GetFocusCell().row, GetFocusCell().col, GridPoint{-1, -1}, VK_LBUTTON, GRID_START_MOUSE);
    return true;
  } else if (key == VK_DELETE) {
    EmptySelectedCells();
    return true;
  } else {
    return false;
  }

  if (next != GetFocusCell()) {
    // The selection follows only when no pointer operation is running. Shift keeps the anchor so
    // the selection extends, but Shift+Tab still resets it.
    if (m_nPointerMode == POINTER_IDLE) {
      m_Selection.KeepSelection(false);
      m_nPointerMode = m_bWholeRowMode ? POINTER_SELECT_ROWS : POINTER_SELECT_CELLS;
      if (!shift || key == VK_TAB) SetAnchor(next);
      NotifyParent(next.row, next.col, GRID_SEL_CHANGING);
      SelectByMode(next);
      NotifyParent(next.row, next.col, GRID_SEL_CHANGED);
      m_nPointerMode = POINTER_IDLE;
    }
    SetFocusCell(next);
    // For a cell out of view, one step is taken in the direction of travel; a wrapped Tab also
    // moves the horizontal bar to the row's start or end. EnsureVisible then finishes the job.
    if (!IsCellVisible(next)) {
      if (backTab && changeLine) {
        OnVScroll(SB_LINEUP);
        WriteScrollPos(SB_HORZ, GetScrollMax(SB_HORZ));
        vSent = true;
      } else if (key == VK_TAB && changeLine) {
        OnVScroll(SB_LINEDOWN);
        WriteScrollPos(SB_HORZ, 0);
        vSent = true;
      } else if (backTab || key == VK_LEFT) {
        OnHScroll(SB_LINELEFT);
        hSent = true;
      } else if (key == VK_TAB || key == VK_RIGHT) {
        OnHScroll(SB_LINERIGHT);
        hSent = true;
      } else if (key == VK_UP) {
        OnVScroll(SB_LINEUP);
        vSent = true;
      } else if (key == VK_DOWN) {
        OnVScroll(SB_LINEDOWN);
        vSent = true;
      }
      EnsureVisible(next);
      InvalidateRect(nullptr, true);
    }
    EnsureVisible(next);
    // SB_ENDSCROLL goes only to bars this key actually scrolled.
    if (hSent) OnHScroll(SB_ENDSCROLL);
    if (vSent) OnVScroll(SB_ENDSCROLL);
  }
  return true;
}

// Typed characters start an edit, except with Ctrl held, during a pointer operation, or for
// Escape.
void CGridCore::OnChar(unsigned ch, unsigned mods) {
  if (mods & MK_CONTROL) return;
  if (m_nPointerMode != POINTER_IDLE || ch == VK_ESCAPE) return;
  // When the grid claims Tab, OnKeyDown handles it as navigation, so no edit is started here.
  if (ch == VK_TAB && m_bWantTabKey) return;
  if (!IsValid(GetFocusCell())) return;
  StartCellEdit(GetFocusCell().row, GetFocusCell().col, GridPoint{-1, -1}, ch, GRID_START_TYPED);
}
