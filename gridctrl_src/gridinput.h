// Input: the pointer (selection by dragging, border resizing, click to
// edit, auto-scroll), the keys, drag and drop, and the title tip that
// follows the pointer. The window turns its events into the plain records
// these take.
#pragma once

#include <string>

#include "gridhost.h"
#include "gridrecords.h"

class CGridCore;

// Pointer modes: what a left press under way does.
constexpr int POINTER_IDLE = 0;
constexpr int POINTER_SELECT_ALL = 1;
constexpr int POINTER_SELECT_COLUMNS = 2;
constexpr int POINTER_SELECT_ROWS = 3;
constexpr int POINTER_SELECT_CELLS = 4;
constexpr int POINTER_OVER_ROW_BORDER = 6;
constexpr int POINTER_SIZING_ROW = 7;
constexpr int POINTER_OVER_COLUMN_BORDER = 8;
constexpr int POINTER_SIZING_COLUMN = 9;
constexpr int POINTER_PENDING_EDIT = 10;
constexpr int POINTER_PENDING_DRAG = 11;
constexpr int POINTER_DRAGGING = 12;

// The timer that scrolls while the button is held outside the cells.
constexpr unsigned GRID_AUTOSCROLL_TIMER = 0x201;

// Dialog codes: what keys the grid wants from a dialog around it.
constexpr unsigned DLGC_WANTARROWS = 0x01;
constexpr unsigned DLGC_WANTTAB = 0x02;
constexpr unsigned DLGC_WANTCHARS = 0x80;

class CGridInput {
 public:
  explicit CGridInput(CGridCore& grid) : m_Grid(grid) {}
  CGridInput(const CGridInput&) = delete;
  CGridInput& operator=(const CGridInput&) = delete;

  // --- Pointer (gridpointer.cpp) ----------------------------------------------
  void OnLButtonDown(unsigned flags, GridPoint point);
  void OnMouseMove(unsigned flags, GridPoint point);
  void OnLButtonUp(unsigned flags, GridPoint point);
  void OnLButtonDblClk(unsigned flags, GridPoint point);
  void OnRButtonUp(unsigned flags, GridPoint point);
  void OnTimer(unsigned id);
  bool OnSetCursor(GridPoint point);
  void OnCaptureChanged();
  void PressInFixedColumn(CCellID cell);
  void PressInFixedRow(CCellID cell);
  void SelectByMode(CCellID cell);
  int GetPointerMode() const { return m_nPointerMode; }
  CCellID GetPressedCell() const { return m_idPressed; }
  bool GetSizingLine(GridRect* r) const;
  int GetDragColumn() const { return m_nDragColumn; }
  void SetDragColumn(int storageCol) { m_nDragColumn = storageCol; }
  int GetDragRow() const { return m_nDragRow; }

  void SetResizeHiddenColumns(bool on) { m_bResizeHiddenColumns = on; }
  bool GetResizeHiddenColumns() const { return m_bResizeHiddenColumns; }
  void SetResizeHiddenRows(bool on) { m_bResizeHiddenRows = on; }
  bool GetResizeHiddenRows() const { return m_bResizeHiddenRows; }
  void SetColumnsCanHide(bool on) { m_bColumnsCanHide = on; }
  bool GetColumnsCanHide() const { return m_bColumnsCanHide; }
  void SetRowsCanHide(bool on) { m_bRowsCanHide = on; }
  bool GetRowsCanHide() const { return m_bRowsCanHide; }
  void SetColumnsSizable(bool on) { m_bColumnsSizable = on; }
  bool GetColumnsSizable() const { return m_bColumnsSizable; }
  void SetRowsSizable(bool on) { m_bRowsSizable = on; }
  bool GetRowsSizable() const { return m_bRowsSizable; }
  void SetAutoScrollInterval(int ms) { m_nAutoScrollInterval = ms > 0 ? ms : 1; }
  int GetAutoScrollInterval() const { return m_nAutoScrollInterval; }
  void SetSortOnHeaderClick(bool on) { m_bSortOnHeaderClick = on; }
  bool GetSortOnHeaderClick() const { return m_bSortOnHeaderClick; }

  // --- Keys (gridkeys.cpp) ----------------------------------------------------
  bool OnKeyDown(unsigned key, unsigned mods);
  void OnChar(unsigned ch, unsigned mods);
  unsigned OnGetDlgCode(unsigned mods) const;
  void SetWantTabKey(bool on) { m_bWantTabKey = on; }
  bool GetWantTabKey() const { return m_bWantTabKey; }
  void SetTabLeavesGrid(bool on) { m_bTabLeavesGrid = on; }
  bool GetTabLeavesGrid() const { return m_bTabLeavesGrid; }

  // --- Drag and drop (griddragdrop.cpp) ---------------------------------------
  void BeginSelectionDrag();
  int OnDragEnter(const std::string* text, unsigned keys, GridPoint point);
  int OnDragOver(const std::string* text, unsigned keys, GridPoint point);
  void OnDragLeave();
  bool OnDrop(const std::string* text, int effect, GridPoint point);
  void SetDragDropOn(bool on) { m_bDragDropOn = on; }
  bool GetDragDropOn() const { return m_bDragDropOn; }
  void SetMoveRowsOnDrop(bool on) { m_bMoveRowsOnDrop = on; }
  bool GetMoveRowsOnDrop() const { return m_bMoveRowsOnDrop; }
  void SetColumnsMovable(bool on) { m_bColumnsMovable = on; }
  bool GetColumnsMovable() const { return m_bColumnsMovable; }
  CCellID GetDropTargetCell() const { return m_idDropTarget; }

  // --- Title tip (gridpointer.cpp) ----------------------------------------------
  void SetTipsOn(bool on);
  bool GetTipsOn() const { return m_bTipsOn; }
  void SetTipBackColour(COLORREF c) { m_crTipBack = c; }
  void SetTipTextColour(COLORREF c) { m_crTipText = c; }
  COLORREF GetTipBackColour() const { return m_crTipBack; }
  COLORREF GetTipTextColour() const { return m_crTipText; }
  void TitleTipHidden() { m_bTipShown = false; }
  bool IsTitleTipShown() const { return m_bTipShown; }
  void DismissTitleTip();

 private:
  void Capture();
  void ReleaseCapture();
  void StopAutoScroll();
  void SetPointerMode(int mode, int cursor);
  int BorderModeAt(GridPoint pt);
  bool BeginSizing(bool columns, GridPoint pt);
  void EndPress();
  GridPoint ClampToSizingRange(GridPoint pt) const;
  void InvalidateSizingLine();
  void FinishSizing(GridPoint pt);
  void AutoSizeAtBorder(bool columns, CCellID cell, GridPoint pt);
  bool InCellText(CCellID cell, GridPoint pt);
  void UpdateTitleTip(GridPoint pt);
  bool RowDragMode() const;
  bool HeaderDragUnderway() const;
  void MoveDropHighlight(CCellID cell);

  CGridCore& m_Grid;
  // Pointer.
  bool m_bResizeHiddenColumns = true;
  bool m_bResizeHiddenRows = true;
  bool m_bColumnsCanHide = true;
  bool m_bRowsCanHide = true;
  int m_nPointerMode = POINTER_IDLE;
  bool m_bButtonHeld = false;
  GridPoint m_ptClickDown;
  GridPoint m_ptLastMouse;
  CCellID m_idPressed;
  unsigned m_nAutoScrollTimer = 0;
  int m_nAutoScrollInterval = 25;
  bool m_bRowsSizable = true;
  bool m_bColumnsSizable = true;
  int m_nDragRow = -1;
  int m_nDragColumn = -1;
  bool m_bSortOnHeaderClick = false;
  bool m_bCaptured = false;
  // The row or column a border press resizes, and the range the tracked
  // coordinate is kept in (the window system cannot clip the cursor).
  int m_nSizingIndex = -1;
  int m_nSizingMin = 0;
  int m_nSizingMax = 0;
  // Keys.
  bool m_bWantTabKey = true;
  bool m_bTabLeavesGrid = false;
  // Drag and drop.
  bool m_bDragDropOn = false;
  bool m_bColumnsMovable = false;
  bool m_bMoveRowsOnDrop = true;
  CCellID m_idDropTarget;
  // The grid's own selection drag is under way, and whether its drop moved
  // a row inside the grid.
  bool m_bOwnDrag = false;
  bool m_bOwnDropMovedRow = false;
  // Title tip.
  bool m_bTipsOn = true;
  bool m_bTipShown = false;
  GridRect m_rcTipHover;
  COLORREF m_crTipBack = CLR_DEFAULT_MARKER;
  COLORREF m_crTipText = CLR_DEFAULT_MARKER;
};
