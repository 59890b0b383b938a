// The press of the left button under way, shared by the input parts: what
// it does (the pointer mode), the cell it began on, the row and column a
// drag would move, and the pointer capture and auto-scroll timer it holds.
// The pointer drives it; a drag takes it over; the keys and the edit
// commands read it.
#pragma once

#include "gridbinding.h"
#include "gridrecords.h"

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

class CGridPress {
 public:
  explicit CGridPress(const CGridBinding& binding) : m_Binding(binding) {}
  CGridPress(const CGridPress&) = delete;
  CGridPress& operator=(const CGridPress&) = delete;

  int GetMode() const { return m_nMode; }
  bool IsIdle() const { return m_nMode == POINTER_IDLE; }
  void SetMode(int mode) { m_nMode = mode; }
  // The mode and the cursor that shows it (GRID_CURSOR_*).
  void SetMode(int mode, int cursor);

  CCellID GetPressedCell() const { return m_idPressed; }
  void SetPressedCell(CCellID cell) { m_idPressed = cell; }
  bool IsButtonHeld() const { return m_bButtonHeld; }
  void SetButtonHeld(bool held) { m_bButtonHeld = held; }
  // The row a drop would move (virtual mode), and the column whose header
  // is being dragged (-1: none).
  int GetDragRow() const { return m_nDragRow; }
  void SetDragRow(int row) { m_nDragRow = row; }
  int GetDragColumn() const { return m_nDragColumn; }
  void SetDragColumn(int col) { m_nDragColumn = col; }
  // A column is dragged by its header, on the grid's own capture.
  bool HeaderDragUnderway() const { return m_nDragColumn >= 0 && m_nMode == POINTER_DRAGGING; }

  void Capture();
  // Released once: a window system complains about a second release.
  void ReleaseCapture();
  // The window took the capture away.
  void CaptureLost() { m_bCaptured = false; }
  void StartAutoScroll(int milliseconds);
  void StopAutoScroll();
  bool IsAutoScrolling() const { return m_nAutoScrollTimer != 0; }
  // A drag of the selection takes the pointer over: the press ends here,
  // without a release.
  void HandOverToDrag();

 private:
  const CGridBinding& m_Binding;
  int m_nMode = POINTER_IDLE;
  CCellID m_idPressed;
  bool m_bButtonHeld = false;
  int m_nDragRow = -1;
  int m_nDragColumn = -1;
  bool m_bCaptured = false;
  unsigned m_nAutoScrollTimer = 0;
};
