// The clipboard and the edit commands: the selection as text, pasting text
// into the cells, emptying them, selecting everything, and when each
// command is enabled.
#pragma once

#include <string>

#include "gridbinding.h"
#include "gridpress.h"
#include "gridroles.h"

class CGridClipboard {
 public:
  // What the commands ask of the grid's overridable members.
  class Hooks {
   public:
    virtual ~Hooks() = default;
    virtual bool CopySelectionText(std::string* text) = 0;
    virtual bool PasteTextAt(CCellID start, const std::string& text, bool selectPasted) = 0;
    virtual void EmptySelectedCells() = 0;
    virtual void StopEditing() = 0;
  };

  CGridClipboard(const CGridBinding& binding, const IGridShape& shape, const IGridCells& cells,
                 const IGridSizes& sizes, IGridLayout& layout, IGridSelection& selection, IGridEditState& editing,
                 IGridRepaint& repaint, const CGridPress& press, Hooks& hooks);
  CGridClipboard(const CGridClipboard&) = delete;
  CGridClipboard& operator=(const CGridClipboard&) = delete;

  // The selection as text; false when nothing is selected.
  bool CopySelectionText(std::string* text);
  bool PasteTextAt(CCellID start, const std::string& text, bool selectPasted);
  void EmptySelectedCells();
  void OnEditCopy();
  void OnEditCut();
  void OnEditPaste();
  void OnEditSelectAll();
  bool CanEditCopy() const;
  bool CanEditCut() const;
  bool CanEditPaste() const;

 private:
  CCellID PasteStartCell();

  const CGridBinding& m_Binding;
  const IGridShape& m_Shape;
  const IGridCells& m_Cells;
  const IGridSizes& m_Sizes;
  IGridLayout& m_Layout;
  IGridSelection& m_Selection;
  IGridEditState& m_Editing;
  IGridRepaint& m_Repaint;
  const CGridPress& m_Press;
  Hooks& m_Hooks;
};
