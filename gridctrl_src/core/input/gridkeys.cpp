// Moving the focus cell by key, over hidden rows and columns, and starting
// edits from F2 and typed characters.
#include "gridkeys.h"

#include "gridsizing.h"
#include "keynavigation.h"

CGridKeys::CGridKeys(const CGridBinding& binding, const Parts& parts, const CGridPress& press, Hooks& hooks)
    : m_Binding(binding), m_Parts(parts), m_Press(press), m_Hooks(hooks) {}

unsigned CGridKeys::OnGetDlgCode(unsigned mods) const {
  // Arrows and characters are always wanted. Tab is wanted only when m_bWantTabKey is set and Ctrl
  // is not held, so Ctrl+Tab stays with the dialog.
  return DLGC_WANTARROWS | DLGC_WANTCHARS | (m_bWantTabKey && !(mods & MK_CONTROL) ? DLGC_WANTTAB : 0);
}

// Runs as part of every OnKeyDown, which carries on after it, so a command key is then also tested
// as F2, Delete or navigation.
void CGridKeys::RunCommandKeys(unsigned key, bool ctrl, bool shift) {
  if (ctrl) {
    switch (key) {
      case VK_INSERT:
      // Ctrl+Insert copies, like Ctrl+C.
      case 'C': m_Hooks.OnEditCopy(); break;
      case 'A': m_Hooks.OnEditSelectAll(); break;
      case 'V': m_Hooks.OnEditPaste(); break;
      case 'X': m_Hooks.OnEditCut(); break;
      case VK_ADD:
        // Ctrl with the keypad plus fits the columns to their content and repaints everything.
        m_Parts.sizing.FitColumnsToContent(FIT_SCOPE_DEFAULT);
        m_Binding.Invalidate(nullptr, true);
        break;
      default: break;
    }
  } else if (shift && key == VK_INSERT) {
    m_Hooks.OnEditPaste();
  }
}

bool CGridKeys::OnKeyDown(unsigned key, unsigned mods) {
  IGridSelection& selection = m_Parts.selection;
  IGridScrolling& scrolling = m_Parts.scrolling;
  m_Parts.tips.Dismiss();
  const CCellID focus = selection.GetFocusCell();
  // Without a valid focus cell no key is handled, command keys included.
  if (!m_Parts.shape.IsValid(focus)) return false;
  const bool ctrl = mods & MK_CONTROL, shift = mods & MK_SHIFT;
  RunCommandKeys(key, ctrl, shift);

  if (key == VK_F2) {
    // F2 starts the edit as a mouse start would, with VK_LBUTTON as its first character.
    m_Hooks.StartCellEdit(focus.row, focus.col, GridPoint{-1, -1}, VK_LBUTTON, GRID_START_MOUSE);
    return true;
  }
  if (key == VK_DELETE) {
    m_Hooks.EmptySelectedCells();
    return true;
  }
  if (!IsNavigationKey(key)) return false;
  // Shift+Tab still moves within the grid even when Tab leaves it.
  if (key == VK_TAB && !shift && m_bTabLeavesGrid) {
    if (IGridHost* host = m_Binding.Host()) host->FocusNextControl(true);
    return true;
  }

  // The page and end keys scroll first; the focus follows the view.
  bool hScrolled = false, vScrolled = false;
  int pageRows = 0;
  if (key == VK_PRIOR || key == VK_NEXT) {
    const int before = m_Parts.layout.GetFirstScrollCell().row;
    scrolling.Scroll(SB_VERT, key == VK_PRIOR ? SB_PAGEUP : SB_PAGEDOWN);
    vScrolled = true;
    // Example: the first scrolled row goes from 10 to 30, so pageRows is 20. At the end of the
    // grid the scroll does nothing and pageRows is 0.
    pageRows = m_Parts.layout.GetFirstScrollCell().row - before;
  } else if (key == VK_HOME || key == VK_END) {
    if (ctrl) {
      scrolling.Scroll(SB_VERT, key == VK_HOME ? SB_TOP : SB_BOTTOM);
      vScrolled = true;
    }
    scrolling.Scroll(SB_HORZ, key == VK_HOME ? SB_LEFT : SB_RIGHT);
    hScrolled = true;
  }

  // Widths are in display order, the order the keys move through.
  const std::vector<int> widths = DisplayColumnWidths(m_Parts.shape, m_Parts.sizes);
  const GridKeySpace space{m_Parts.shape.GetFixedRowCount(), m_Parts.shape.GetFixedColumnCount(),
                           m_Parts.sizes.GetRowHeights(), widths};
  const GridKeyMove move = NextCellForKey(key, mods, focus, space, pageRows);
  // No move at all, for example at an edge, still counts as handled.
  if (move.to == focus) return true;
  // While a press is under way its own moves select; a key moves the
  // focus alone.
  if (m_Press.IsIdle()) {
    selection.KeepSelection(false);
    // Shift keeps the anchor so the block grows from it; Tab resets the anchor even with Shift
    // held.
    if (!shift || key == VK_TAB) selection.SetAnchor(move.to);
    m_Binding.NotifyParent(move.to.row, move.to.col, GRID_SEL_CHANGING);
    if (selection.GetWholeRowMode())
      selection.SelectRowBlock(move.to, false, true);
    else
      selection.SelectCellBlock(move.to, false, true);
    m_Binding.NotifyParent(move.to.row, move.to.col, GRID_SEL_CHANGED);
  }
  selection.SetFocusCell(move.to);
  // The flags tell it which axes the page and end keys have already scrolled.
  scrolling.ScrollStepIntoView(move.to, move.step, hScrolled, vScrolled);
  return true;
}

void CGridKeys::OnChar(unsigned ch, unsigned mods) {
  // Ctrl characters, Escape and, while a press is under way, every character are ignored. A wanted
  // Tab is left to OnKeyDown.
  if (mods & MK_CONTROL) return;
  if (!m_Press.IsIdle() || ch == VK_ESCAPE) return;
  if (ch == VK_TAB && m_bWantTabKey) return;
  const CCellID focus = m_Parts.selection.GetFocusCell();
  if (!m_Parts.shape.IsValid(focus)) return;
  m_Hooks.StartCellEdit(focus.row, focus.col, GridPoint{-1, -1}, ch, GRID_START_TYPED);
}

void CGridKeys::CarryEditOn(unsigned key, unsigned mods) {
  // Only Tab and the keys from Page Up to Down arrow (page, end, home, arrows) carry an edit on;
  // any other key does nothing.
  if (key != VK_TAB && (key < VK_PRIOR || key > VK_DOWN)) return;
  OnKeyDown(key, mods);
  const CCellID focus = m_Parts.selection.GetFocusCell();
  // The edit restarts at whatever focus the move left, even when the focus did not change.
  m_Hooks.StartCellEdit(focus.row, focus.col, GridPoint{-1, -1}, key, GRID_START_CARRIED);
}
