#include "griddroptarget.h"

#include <wx/utils.h>

#include "gridctrl.h"

unsigned GridDragKeys() { return wxGetKeyState(WXK_CONTROL) ? MK_CONTROL : 0; }

wxDragResult ToWxDragResult(int effect) {
  return effect == GRID_DROP_COPY ? wxDragCopy : effect == GRID_DROP_MOVE ? wxDragMove : wxDragNone;
}

CGridDropTarget::CGridDropTarget(CGridCtrl* grid) : m_pOwnerGrid(grid), m_pData(new wxTextDataObject) {
  SetDataObject(m_pData);
}

// The data itself is read only at the drop; before it, what counts is
// whether text is offered at all. Asked quietly: the toolkit's portable
// form reports "no match" by building an invalid format, which asserts.
bool CGridDropTarget::OffersText() { return GTKGetMatchingPair(true) != nullptr; }

wxDragResult CGridDropTarget::OnEnter(wxCoord x, wxCoord y, wxDragResult) {
  const std::string offered;
  m_nLastEffect = m_pOwnerGrid->OnDragEnter(OffersText() ? &offered : nullptr, GridDragKeys(), GridPoint{x, y});
  return ToWxDragResult(m_nLastEffect);
}

wxDragResult CGridDropTarget::OnDragOver(wxCoord x, wxCoord y, wxDragResult) {
  const std::string offered;
  m_nLastEffect = m_pOwnerGrid->OnDragOver(OffersText() ? &offered : nullptr, GridDragKeys(), GridPoint{x, y});
  return ToWxDragResult(m_nLastEffect);
}

// The toolkit also reports a leave just before a drop onto the window:
// the last answer stays for the drop, only the highlight goes.
void CGridDropTarget::OnLeave() { m_pOwnerGrid->OnDragLeave(); }

bool CGridDropTarget::OnDrop(wxCoord, wxCoord) {
  if (m_nLastEffect != GRID_DROP_NONE) return true;
  m_pOwnerGrid->OnDragLeave();
  return false;
}

wxDragResult CGridDropTarget::OnData(wxCoord x, wxCoord y, wxDragResult) {
  const int effect = m_nLastEffect;
  m_nLastEffect = GRID_DROP_NONE;
  if (!GetData()) {
    m_pOwnerGrid->OnDragLeave();
    return wxDragNone;
  }
  const std::string text(m_pData->GetText().utf8_str());
  return m_pOwnerGrid->OnDrop(&text, effect, GridPoint{x, y}) ? ToWxDragResult(effect) : wxDragNone;
}
