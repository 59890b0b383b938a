/*
 * Lets the grid core use a wx image list: sizes come from the list, and images draw onto the wx
 * context behind an IGridDC.
 */
#include "wxgridimagelist.h"

#include <wx/dc.h>

bool CWxGridImageList::GetImageRect(int image, GridRect* rect) const {
  if (!m_pList || image < 0 || image >= m_pList->GetImageCount()) return false;
  int w = 0, h = 0;
  m_pList->GetSize(image, w, h);
  *rect = GridRect{0, 0, w, h};
  return true;
}

void CWxGridImageList::Draw(IGridDC& dc, int image, int x, int y) {
  // A surface with no native context gets nothing.
  if (auto* native = static_cast<wxDC*>(dc.NativeHandle())) m_pList->Draw(image, *native, x, y, wxIMAGELIST_DRAW_TRANSPARENT);
}
