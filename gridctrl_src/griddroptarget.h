// CGridDropTarget: the grid window as a drop target for text. It forwards
// each step of a drag over the window to the grid core's rules.
#pragma once

#include <wx/dnd.h>

class CGridCtrl;

class CGridDropTarget : public wxDropTarget {
 public:
  explicit CGridDropTarget(CGridCtrl* grid);
  wxDragResult OnEnter(wxCoord x, wxCoord y, wxDragResult def) override;
  wxDragResult OnDragOver(wxCoord x, wxCoord y, wxDragResult def) override;
  void OnLeave() override;
  bool OnDrop(wxCoord x, wxCoord y) override;
  wxDragResult OnData(wxCoord x, wxCoord y, wxDragResult def) override;

 private:
  bool OffersText();
  CGridCtrl* m_pOwnerGrid;
  wxTextDataObject* m_pData;
  // The grid's answer to the last enter or move over the window.
  int m_nLastEffect = 0;
};

// Ctrl held: copy, else move (GTK alone would default to copy).
unsigned GridDragKeys();
wxDragResult ToWxDragResult(int effect);
