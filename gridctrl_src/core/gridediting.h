// In-place editing: which cell is being edited, the editors' creators, and
// taking an edited text back into its cell.
#pragma once

#include <functional>
#include <string>

#include "gridbinding.h"
#include "gridhost.h"
#include "gridrecords.h"
#include "gridroles.h"
#include "gridtable.h"

class CGridCore;
class CGridCellBase;

// Control id of the in-place editors.
constexpr unsigned IDC_CELL_EDITOR = 8;

using GridEditorCreator = std::function<IGridEditor*(CGridCore& grid, const GridEditorRequest& request)>;
// Process-wide creators by editor kind (the toolkit layers register theirs).
void RegisterGridEditor(int kind, GridEditorCreator creator);
// A creator is registered for the kind.
bool HasGridEditor(int kind);

// What an editor does with the character that started it: whether the
// whole text is selected (else the caret goes after it) and whether the
// character is then typed. The text editor and the combo list read it
// alike.
struct GridFirstChar {
  bool selectAll;
  bool typeIt;
};
GridFirstChar ClassifyFirstChar(unsigned ch, int startKind);

// what else an editor picked, for the cell found at (row, col) once its new
// text is accepted (or unchanged).
using GridEditApply = std::function<void(CGridCellBase& cell)>;

// The grid's editing: one editor at a time, opened over a cell and closed
// by its one report.
class CGridEditing final : public IGridEditState, public IGridTableObserver {
 public:
  // What editing asks of the grid's overridable members.
  class Hooks {
   public:
    virtual ~Hooks() = default;
    virtual void StopEditing() = 0;
    virtual void CommitCellEdit(int row, int col, const std::string& text, const GridEditApply& apply) = 0;
    virtual bool ValidateText(int row, int col, const std::string& text) = 0;
    virtual void HideTitleTip() = 0;
  };

  // grid: what the editors' creators are given (none: no editor is made).
  CGridEditing(const CGridBinding& binding, const IGridShape& shape, IGridCells& cells, IGridLayout& layout,
               IGridScrolling& scrolling, IGridRepaint& repaint, Hooks& hooks, CGridCore* grid);
  CGridEditing(const CGridEditing&) = delete;
  CGridEditing& operator=(const CGridEditing&) = delete;

  void SetEditable(bool on) { m_bCanEdit = on; }
  bool IsEditable() const override { return m_bCanEdit; }
  bool IsCellEditable(int row, int col) const override;
  bool IsCellBeingEdited(int row, int col) const override;
  CCellID GetEditingCell() const override { return m_idEditing; }
  void ModifyCellTextChecked(int row, int col, const std::string& text) override;

  IGridEditor* CreateEditor(GridEditorRequest request);
  void SetEditorCreator(GridEditorCreator creator) { m_pfnEditorCreator = std::move(creator); }
  void StartCellEdit(int row, int col, GridPoint point, unsigned ch, int startKind);
  void CommitCellEdit(int row, int col, const std::string& text, const GridEditApply& apply);
  void StopEditing();
  void CancelEditing();
  // Closes the open editor without its report (the grid is going away).
  void EndWithoutReport();
  // An editor's report: the text goes into its cell. False when the grid
  // is going away and took nothing.
  bool OnEditorClosed(const CELL_REQUEST& request, const GridEditApply& apply);
  int GetEditStartKind() const { return m_nEditStartKind; }

  // --- IGridTableObserver: an edit reports into the shape it began in -------
  void OnTableChanging() override { m_Hooks.StopEditing(); }

 private:
  // False when the text was refused (by the cell or the owner).
  bool TakeEditedText(int row, int col, CGridCellBase* cell, const std::string& text);

  const CGridBinding& m_Binding;
  const IGridShape& m_Shape;
  IGridCells& m_Cells;
  IGridLayout& m_Layout;
  IGridScrolling& m_Scrolling;
  IGridRepaint& m_Repaint;
  Hooks& m_Hooks;
  CGridCore* m_pGrid;
  bool m_bCanEdit = true;
  CCellID m_idEditing;
  int m_nEditStartKind = GRID_START_MOUSE;
  GridEditorCreator m_pfnEditorCreator;
};
