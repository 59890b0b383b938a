// The keys: navigation moves the focus (NextCellForKey says where) and,
// unless a press is under way, the selection with it; F2 and typed
// characters open an edit; Delete and the Ctrl commands reach the edit
// commands. An edit that a navigation key ended carries on in the next
// cell.
#pragma once

#include "gridbinding.h"
#include "gridpress.h"
#include "gridroles.h"

// Dialog codes: what keys the grid wants from a dialog around it.
constexpr unsigned DLGC_WANTARROWS = 0x01;
constexpr unsigned DLGC_WANTTAB = 0x02;
constexpr unsigned DLGC_WANTCHARS = 0x80;

class CGridKeys {
 public:
  // What the keys ask of the grid's overridable members.
  class Hooks {
   public:
    virtual ~Hooks() = default;
    virtual void OnEditCopy() = 0;
    virtual void OnEditCut() = 0;
    virtual void OnEditPaste() = 0;
    virtual void OnEditSelectAll() = 0;
    virtual void EmptySelectedCells() = 0;
    virtual void StartCellEdit(int row, int col, GridPoint point, unsigned ch, int startKind) = 0;
  };

  struct Parts {
    const IGridShape& shape;
    const IGridSizes& sizes;
    IGridLayout& layout;
    IGridScrolling& scrolling;
    IGridSelection& selection;
    IGridSizing& sizing;
    IGridTitleTips& tips;
  };

  CGridKeys(const CGridBinding& binding, const Parts& parts, const CGridPress& press, Hooks& hooks);
  CGridKeys(const CGridKeys&) = delete;
  CGridKeys& operator=(const CGridKeys&) = delete;

  // False when the key is not the grid's (the window's default handling).
  bool OnKeyDown(unsigned key, unsigned mods);
  void OnChar(unsigned ch, unsigned mods);
  unsigned OnGetDlgCode(unsigned mods) const;
  // An edit ended by key: a navigation key moves on as it would and opens
  // the cell it reaches.
  void CarryEditOn(unsigned key, unsigned mods);

  void SetWantTabKey(bool on) { m_bWantTabKey = on; }
  bool GetWantTabKey() const { return m_bWantTabKey; }
  void SetTabLeavesGrid(bool on) { m_bTabLeavesGrid = on; }
  bool GetTabLeavesGrid() const { return m_bTabLeavesGrid; }

 private:
  // Ctrl+C, Ctrl+V ..., before any move.
  void RunCommandKeys(unsigned key, bool ctrl, bool shift);

  const CGridBinding& m_Binding;
  Parts m_Parts;
  const CGridPress& m_Press;
  Hooks& m_Hooks;
  bool m_bWantTabKey = true;
  bool m_bTabLeavesGrid = false;
};
