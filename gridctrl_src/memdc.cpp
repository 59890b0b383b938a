#include "memdc.h"

CMemDCNew::CMemDCNew(wxDC& target, const wxRect& rect, const wxColour& background, wxBitmap* store)
    : m_target(target), m_rect(rect) {
  const int w = std::max(1, rect.width), h = std::max(1, rect.height);
  wxBitmap& bitmap = store ? *store : m_own;
  if (!bitmap.IsOk() || bitmap.GetWidth() < w || bitmap.GetHeight() < h)
    bitmap.Create(std::max(w, bitmap.IsOk() ? bitmap.GetWidth() : 0), std::max(h, bitmap.IsOk() ? bitmap.GetHeight() : 0));
  m_dc.SelectObject(bitmap);
  // Draw in the target's coordinates.
  m_dc.SetDeviceOrigin(-rect.x, -rect.y);
  m_dc.SetBackground(wxBrush(background));
  m_dc.Clear();
}

CMemDCNew::~CMemDCNew() {
  m_target.Blit(m_rect.x, m_rect.y, m_rect.width, m_rect.height, &m_dc, m_rect.x, m_rect.y, wxCOPY);
  m_dc.SelectObject(wxNullBitmap);
}
