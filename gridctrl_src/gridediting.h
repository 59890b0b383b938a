// In-place editing: which cell is being edited, the editors' creators, and
// taking an edited text back into its cell.
#pragma once

#include <functional>
#include <string>

#include "gridhost.h"
#include "gridrecords.h"

class CGridCore;
class CGridCellBase;

using GridEditorCreator = std::function<IGridEditor*(CGridCore& grid, const GridEditorRequest& request)>;
// Process-wide creators by editor kind (the toolkit layers register theirs).
void RegisterGridEditor(int kind, GridEditorCreator creator);
// A creator is registered for the kind.
bool HasGridEditor(int kind);

// What an editor does with the character that started it: whether the
// whole text is selected (else the caret goes after it) and whether the
// character is then typed. listTable: the combo list's table.
struct GridFirstChar {
  bool selectAll;
  bool typeIt;
};
GridFirstChar ClassifyFirstChar(unsigned ch, int startKind, bool listTable);

// what else an editor picked, for the cell found at (row, col) once its new
// text is accepted (or unchanged).
using GridEditApply = std::function<void(CGridCellBase& cell)>;

// The grid's editing: one editor at a time, opened over a cell and closed
// by its one report.
class CGridEditing {
 public:
  explicit CGridEditing(CGridCore& grid) : m_Grid(grid) {}
  CGridEditing(const CGridEditing&) = delete;
  CGridEditing& operator=(const CGridEditing&) = delete;

  void SetEditable(bool on) { m_bCanEdit = on; }
  bool IsEditable() const { return m_bCanEdit; }
  bool IsCellEditable(int row, int col) const;
  bool IsCellBeingEdited(int row, int col) const;

  IGridEditor* CreateEditor(GridEditorRequest request);
  void SetEditorCreator(GridEditorCreator creator) { m_pfnEditorCreator = std::move(creator); }
  void StartCellEdit(int row, int col, GridPoint point, unsigned ch, int startKind);
  void CommitCellEdit(int row, int col, const std::string& text, const GridEditApply& apply);
  void StopEditing();
  void CancelEditing();
  // Closes the open editor without its report (the grid is going away).
  void EndWithoutReport();
  void OnEditorClosed(const CELL_REQUEST& request, unsigned mods, const GridEditApply& apply);
  CCellID GetEditingCell() const { return m_idEditing; }
  int GetEditStartKind() const { return m_nEditStartKind; }

  // A text change the owner may veto, as an edit would make it.
  void ModifyCellTextChecked(int row, int col, const std::string& text);
  // False when the text was refused (by the cell or the owner).
  bool TakeEditedText(int row, int col, CGridCellBase* cell, const std::string& text);

 private:
  CGridCore& m_Grid;
  bool m_bCanEdit = true;
  CCellID m_idEditing;
  int m_nEditStartKind = GRID_START_MOUSE;
  GridEditorCreator m_pfnEditorCreator;
};
