/*
 * Draws a paint into a cleared memory bitmap at least the size of the painted area, and the
 * destructor copies it onto the target in one blit at the same place.
 */
#include "memdc.h"

CMemDCNew::CMemDCNew(wxDC& target, const wxRect& rect, const wxColour& background, wxBitmap* store)
    : m_Target(target), m_rcArea(rect) {
  const int w = std::max(1, rect.width), h = std::max(1, rect.height);
  wxBitmap& bitmap = store ? *store : m_bmpOwn;
  // The bitmap only grows: a 300x200 store asked for 400x100 becomes 400x200.
  if (!bitmap.IsOk() || bitmap.GetWidth() < w || bitmap.GetHeight() < h)
    bitmap.Create(std::max(w, bitmap.IsOk() ? bitmap.GetWidth() : 0), std::max(h, bitmap.IsOk() ? bitmap.GetHeight() : 0));
  m_MemDC.SelectObject(bitmap);
  // Draw in the target's coordinates.
  m_MemDC.SetDeviceOrigin(-rect.x, -rect.y);
  m_MemDC.SetBackground(wxBrush(background));
  m_MemDC.Clear();
}

CMemDCNew::~CMemDCNew() {
  // The source point is the rect's own corner, because the shifted origin maps it to the bitmap's
  // top left.
  m_Target.Blit(m_rcArea.x, m_rcArea.y, m_rcArea.width, m_rcArea.height, &m_MemDC, m_rcArea.x, m_rcArea.y, wxCOPY);
  m_MemDC.SelectObject(wxNullBitmap);
}
