// Drag and drop: dragging the selection out as text, dropping text onto a
// cell, moving a column by its header (a drag inside the grid, on its own
// capture) and moving a virtual-mode row by dropping it on another row. The
// window's drop target (griddroptarget.h) and the pointer feed it. It owns
// the drop target cell and writes its CELL_STATE_DROPTARGET bit.
#pragma once

#include <string>

#include "gridbinding.h"
#include "gridpress.h"
#include "gridroles.h"

class CGridDragDrop final : public IGridDragSettings {
 public:
  // What drag and drop asks of the grid's overridable members.
  class Hooks {
   public:
    virtual ~Hooks() = default;
    virtual int OnDragOver(const std::string* text, unsigned keys, GridPoint point) = 0;
    virtual void OnDragLeave() = 0;
    virtual bool CopySelectionText(std::string* text) = 0;
    virtual bool PasteTextAt(CCellID start, const std::string& text, bool selectPasted) = 0;
    virtual void EmptySelectedCells() = 0;
  };

  CGridDragDrop(const CGridBinding& binding, const IGridShape& shape, const IGridCells& cells,
                IGridStructure& structure, IGridCellStates& states, IGridLayout& layout,
                const IGridSelection& selection, const IGridEditState& editing, IGridRepaint& repaint,
                CGridPress& press, Hooks& hooks);
  CGridDragDrop(const CGridDragDrop&) = delete;
  CGridDragDrop& operator=(const CGridDragDrop&) = delete;

  // text: the dragged text, null when the data offers none.
  void BeginSelectionDrag();
  int OnDragEnter(const std::string* text, unsigned keys, GridPoint point);
  int OnDragOver(const std::string* text, unsigned keys, GridPoint point);
  void OnDragLeave();
  bool OnDrop(const std::string* text, int effect, GridPoint point);
  CCellID GetDropTargetCell() const { return m_idDropTarget; }
  // Another cell object came to (row, col): at the drop target it takes
  // the drop target's bit.
  void CellReplaced(int row, int col);

  void SetDragDropOn(bool on) { m_bDragDropOn = on; }
  bool GetDragDropOn() const override { return m_bDragDropOn; }
  void SetMoveRowsOnDrop(bool on) { m_bMoveRowsOnDrop = on; }
  bool GetMoveRowsOnDrop() const { return m_bMoveRowsOnDrop; }
  void SetColumnsMovable(bool on) { m_bColumnsMovable = on; }
  bool GetColumnsMovable() const override { return m_bColumnsMovable; }

 private:
  bool RowDragMode() const;
  void MoveDropHighlight(CCellID cell);
  // The one place the drop target's bit is written: that of the cell
  // stored at cell, which is then redrawn.
  void ShowDropTarget(CCellID cell, bool on);

  const CGridBinding& m_Binding;
  const IGridShape& m_Shape;
  const IGridCells& m_Cells;
  IGridStructure& m_Structure;
  IGridCellStates& m_States;
  IGridLayout& m_Layout;
  const IGridSelection& m_Selection;
  const IGridEditState& m_Editing;
  IGridRepaint& m_Repaint;
  CGridPress& m_Press;
  Hooks& m_Hooks;
  bool m_bDragDropOn = false;
  bool m_bColumnsMovable = false;
  bool m_bMoveRowsOnDrop = true;
  CCellID m_idDropTarget;
  // The grid's own selection drag is under way, and whether its drop moved
  // a row inside the grid.
  bool m_bOwnDrag = false;
  bool m_bOwnDropMovedRow = false;
};
