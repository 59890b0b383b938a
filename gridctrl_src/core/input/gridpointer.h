// The pointer: the left and right button, moves, the auto-scroll timer and
// the cursor. A press selects (cells, rows, columns or all, by where it
// falls), resizes a row or column by its border, opens an edit by a click
// on the focus cell, sorts by a header click, or begins a drag; while the
// button is held outside the cells the timer scrolls and extends the
// selection. The window turns its events into the plain records these take.
#pragma once

#include <cstdint>

#include "gridbinding.h"
#include "gridpress.h"
#include "gridroles.h"

class CGridPointer {
 public:
  // What a press asks of the grid's overridable members.
  class Hooks {
   public:
    virtual ~Hooks() = default;
    virtual void PressInFixedColumn(CCellID cell) = 0;
    virtual void PressInFixedRow(CCellID cell) = 0;
    virtual bool SortItems(int col, bool ascending, intptr_t data) = 0;
    virtual void BeginSelectionDrag() = 0;
    virtual int OnDragOver(const std::string* text, unsigned keys, GridPoint point) = 0;
    virtual bool OnDrop(const std::string* text, int effect, GridPoint point) = 0;
    virtual void OnDragLeave() = 0;
    virtual void StartCellEdit(int row, int col, GridPoint point, unsigned ch, int startKind) = 0;
    virtual void StopEditing() = 0;
  };

  struct Parts {
    const IGridShape& shape;
    const IGridCells& cells;
    const IGridSizes& sizes;
    IGridLayout& layout;
    IGridScrolling& scrolling;
    IGridSelection& selection;
    const IGridEditState& editing;
    IGridSizing& sizing;
    const IGridSortState& sorting;
    IGridTitleTips& tips;
    const IGridDragSettings& drag;
  };

  CGridPointer(const CGridBinding& binding, const Parts& parts, CGridPress& press, Hooks& hooks);
  CGridPointer(const CGridPointer&) = delete;
  CGridPointer& operator=(const CGridPointer&) = delete;

  // flags: MK_* of the event; points in client coordinates.
  void OnLButtonDown(unsigned flags, GridPoint point);
  void OnMouseMove(unsigned flags, GridPoint point);
  void OnLButtonUp(unsigned flags, GridPoint point);
  void OnLButtonDblClk(unsigned flags, GridPoint point);
  void OnRButtonUp(unsigned flags, GridPoint point);
  void OnTimer(unsigned id);
  // Sets the cursor for a pointer at point; false when the grid leaves it.
  bool OnSetCursor(GridPoint point);
  // The window lost the pointer capture: any press ends.
  void OnCaptureChanged();
  void PressInFixedColumn(CCellID cell);
  void PressInFixedRow(CCellID cell);
  // The selection step of the press's mode.
  void SelectByMode(CCellID cell);
  // The resize line while a border is dragged (exclusive rectangle).
  bool GetSizingLine(GridRect* r) const;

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

 private:
  int BorderModeAt(GridPoint pt);
  bool BeginSizing(bool columns, GridPoint pt);
  void EndPress();
  GridPoint ClampToSizingRange(GridPoint pt) const;
  void InvalidateSizingLine();
  void FinishSizing(GridPoint pt);
  void AutoSizeAtBorder(bool columns, CCellID cell, GridPoint pt);
  bool InCellText(CCellID cell, GridPoint pt);
  void ClickFocusCell(GridPoint pt);
  // One auto-scroll step: the focus moves to the next shown cell the way
  // the key would take it, into view.
  void StepFocus(unsigned key);

  const CGridBinding& m_Binding;
  Parts m_Parts;
  CGridPress& m_Press;
  Hooks& m_Hooks;
  bool m_bResizeHiddenColumns = true;
  bool m_bResizeHiddenRows = true;
  bool m_bColumnsCanHide = true;
  bool m_bRowsCanHide = true;
  bool m_bRowsSizable = true;
  bool m_bColumnsSizable = true;
  int m_nAutoScrollInterval = 25;
  bool m_bSortOnHeaderClick = false;
  GridPoint m_ptClickDown;
  GridPoint m_ptLastMouse;
  // The row or column a border press resizes, and the range the tracked
  // coordinate is kept in (the window system cannot clip the cursor).
  int m_nSizingIndex = -1;
  int m_nSizingMin = 0;
  int m_nSizingMax = 0;
};
