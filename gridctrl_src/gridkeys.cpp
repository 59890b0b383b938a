// Moving the focus cell by key, over hidden rows and columns, and starting
// edits from F2 and typed characters.
#include "gridinput.h"

#include <algorithm>

#include "gridcheck.h"
#include "gridcore.h"

// Arrows and characters are always requested; Tab is requested only while m_bWantTabKey is set and
// Ctrl is not held, so Ctrl+Tab goes to the dialog around the grid.
unsigned CGridInput::OnGetDlgCode(unsigned mods) const {
  return DLGC_WANTARROWS | DLGC_WANTCHARS | (m_bWantTabKey && !(mods & MK_CONTROL) ? DLGC_WANTTAB : 0);
}

// Returns true when the key was used for moving, editing or deleting, and false when there is no
// valid focus cell or the key is not one of those handled below; the Ctrl shortcuts run first and
// then fall through to that test.
bool CGridInput::OnKeyDown(unsigned key, unsigned mods) {
  // Any key press hides a shown title tip, even when the focus turns out to be invalid.
  if (m_bTipShown) {
    m_bTipShown = false;
    m_Grid.HideTitleTip();
  }
  if (!m_Grid.IsValid(m_Grid.GetFocusCell())) return false;
  const bool ctrl = mods & MK_CONTROL, shift = mods & MK_SHIFT;
  if (ctrl) {
    switch (key) {
      case VK_INSERT:
      case 'C': m_Grid.OnEditCopy(); break;
      case 'A': m_Grid.OnEditSelectAll(); break;
      case 'V': m_Grid.OnEditPaste(); break;
      case 'X': m_Grid.OnEditCut(); break;
      case VK_ADD:
        m_Grid.FitColumnsToContent(FIT_SCOPE_DEFAULT);
        m_Grid.InvalidateRect(nullptr, true);
        break;
      default: break;
    }
  } else if (shift && key == VK_INSERT) {
    m_Grid.OnEditPaste();
  }

  // Rows and columns with a size of zero or less count as hidden. Each search stops at the first
  // fixed row or column and gives -1 when no shown one is left; e.g. with fc 1 and columns 2 and 3
  // hidden, shownLeftOf(4) checks 3, 2 and 1 and returns 1.
  const int fr = m_Grid.GetFixedRowCount(), fc = m_Grid.GetFixedColumnCount();
  const int lastRow = m_Grid.GetRowCount() - 1, lastCol = m_Grid.GetColumnCount() - 1;
  auto rowShown = [this](int r) { return m_Grid.GetRowHeight(r) > 0; };
  auto colShown = [this](int c) { return m_Grid.GetColumnWidth(c) > 0; };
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

  CCellID next = m_Grid.GetFocusCell();
  // changeLine marks a Tab that wrapped onto another row; hSent and vSent record which bars were
  // scrolled, so that each gets one end-of-scroll at the end.
  bool changeLine = false, hSent = false, vSent = false;
  const bool backTab = key == VK_TAB && shift;
  if (key == VK_LEFT || backTab) {
    int col = shownLeftOf(next.col);
    // Shift+Tab wraps to the end of the row above.
    if (backTab && col < 0) {
      const int row = shownAbove(next.row);
      if (row >= 0) {
        next.row = row;
        // Starting one past the last column makes the search begin at the last column itself.
        col = shownLeftOf(lastCol + 1);
        changeLine = true;
      }
    }
    if (col >= 0) next.col = col;
  } else if (key == VK_RIGHT || key == VK_TAB) {
    if (key == VK_TAB && m_bTabLeavesGrid) {
      if (m_Grid.GetHost()) m_Grid.GetHost()->FocusNextControl(true);
      return true;
    }
    int col = shownRightOf(next.col);
    if (key == VK_TAB && col < 0) {
      const int row = shownBelow(next.row);
      if (row >= 0) {
        next.row = row;
        // Starting at fc - 1 makes the search begin at the first scrolling column.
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
    // The focus moves by as many rows as the first scrolling row moved: if that row goes from 10
    // to 25, focus row 12 becomes 27, clamped to [fr, lastRow]. If nothing scrolled, the page was
    // already at the edge, so the focus jumps to the first or last row.
    const int before = m_Grid.GetFirstScrollCell().row;
    m_Grid.OnVScroll(key == VK_PRIOR ? SB_PAGEUP : SB_PAGEDOWN);
    vSent = true;
    const int after = m_Grid.GetFirstScrollCell().row;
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
    // Ctrl+Home also scrolls to the top and goes to the first scrolling row; plain Home keeps the
    // row. Both land on the first shown scrolling column.
    if (ctrl) {
      m_Grid.OnVScroll(SB_TOP);
      m_Grid.OnHScroll(SB_LEFT);
      vSent = hSent = true;
      next.row = fr;
    } else {
      m_Grid.OnHScroll(SB_LEFT);
      hSent = true;
    }
    const int col = shownRightOf(fc - 1);
    if (col >= 0) next.col = col;
    while (next.row < lastRow && !rowShown(next.row)) ++next.row;
  } else if (key == VK_END) {
    // This mirrors Home: Ctrl+End goes to the last row, and both land on the last shown column.
    if (ctrl) {
      m_Grid.OnVScroll(SB_BOTTOM);
      m_Grid.OnHScroll(SB_RIGHT);
      vSent = hSent = true;
      next.row = lastRow;
    } else {
      m_Grid.OnHScroll(SB_RIGHT);
      hSent = true;
    }
    const int col = shownLeftOf(lastCol + 1);
    if (col >= 0) next.col = col;
    while (next.row > fr && !rowShown(next.row)) --next.row;
  } else if (key == VK_F2) {
    // F2 opens the editor at the focus cell with no pointer position, passing the mouse button as
    // its start key.
    m_Grid.StartCellEdit(m_Grid.GetFocusCell().row, m_Grid.GetFocusCell().col, GridPoint{-1, -1}, VK_LBUTTON, GRID_START_MOUSE);
    return true;
  } else if (key == VK_DELETE) {
    m_Grid.EmptySelectedCells();
    return true;
  } else {
    return false;
  }

  // Selection follows the move only when no pointer press is under way. The pointer mode is set
  // just long enough for SelectByMode to choose whole rows or cells, then it goes back to idle.
  if (next != m_Grid.GetFocusCell()) {
    if (m_nPointerMode == POINTER_IDLE) {
      m_Grid.Selection().KeepSelection(false);
      m_nPointerMode = m_Grid.GetWholeRowMode() ? POINTER_SELECT_ROWS : POINTER_SELECT_CELLS;
      // Shift without Tab keeps the old anchor, so the selection stretches from it to the new
      // cell.
      if (!shift || key == VK_TAB) m_Grid.SetAnchor(next);
      m_Grid.NotifyParent(next.row, next.col, GRID_SEL_CHANGING);
      SelectByMode(next);
      m_Grid.NotifyParent(next.row, next.col, GRID_SEL_CHANGED);
      m_nPointerMode = POINTER_IDLE;
    }
    m_Grid.SetFocusCell(next);
    // An off-screen target is first scrolled one line in the direction of travel, or, for a Tab
    // wrap, one row with the horizontal bar sent to the far end; EnsureVisible then covers any
    // remaining distance.
    if (!m_Grid.IsCellVisible(next)) {
      if (backTab && changeLine) {
        m_Grid.OnVScroll(SB_LINEUP);
        m_Grid.WriteScrollPos(SB_HORZ, m_Grid.GetScrollMax(SB_HORZ));
        vSent = true;
      } else if (key == VK_TAB && changeLine) {
        m_Grid.OnVScroll(SB_LINEDOWN);
        m_Grid.WriteScrollPos(SB_HORZ, 0);
        vSent = true;
      } else if (backTab || key == VK_LEFT) {
        m_Grid.OnHScroll(SB_LINELEFT);
        hSent = true;
      } else if (key == VK_TAB || key == VK_RIGHT) {
        m_Grid.OnHScroll(SB_LINERIGHT);
        hSent = true;
      } else if (key == VK_UP) {
        m_Grid.OnVScroll(SB_LINEUP);
        vSent = true;
      } else if (key == VK_DOWN) {
        m_Grid.OnVScroll(SB_LINEDOWN);
        vSent = true;
      }
      m_Grid.EnsureVisible(next);
      m_Grid.InvalidateRect(nullptr, true);
    }
    m_Grid.EnsureVisible(next);
    if (hSent) m_Grid.OnHScroll(SB_ENDSCROLL);
    if (vSent) m_Grid.OnVScroll(SB_ENDSCROLL);
  }
  return true;
}

// Nothing is typed into a cell while Ctrl is held, during a pointer press, for Escape, or for Tab
// when the grid takes Tab itself in OnKeyDown.
void CGridInput::OnChar(unsigned ch, unsigned mods) {
  if (mods & MK_CONTROL) return;
  if (m_nPointerMode != POINTER_IDLE || ch == VK_ESCAPE) return;
  if (ch == VK_TAB && m_bWantTabKey) return;
  if (!m_Grid.IsValid(m_Grid.GetFocusCell())) return;
  // The typed character becomes the editor's start key.
  m_Grid.StartCellEdit(m_Grid.GetFocusCell().row, m_Grid.GetFocusCell().col, GridPoint{-1, -1}, ch, GRID_START_TYPED);
}
