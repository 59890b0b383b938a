#include "memdc.h"

CMemDCNew::CMemDCNew(wxDC& target, const wxRect& rect, const wxColour& background)
    : m_target(target), m_rect(rect), m_bitmap(std::max(1, rect.width), std::max(1, rect.height)) {
  m_dc.SelectObject(m_bitmap);
  // Draw in the target's coordinates.
  m_dc.SetDeviceOrigin(-rect.x, -rect.y);
  m_dc.SetBackground(wxBrush(background));
  m_dc.Clear();
}

CMemDCNew::~CMemDCNew() {
  m_target.Blit(m_rect.x, m_rect.y, m_rect.width, m_rect.height, &m_dc, m_rect.x, m_rect.y, wxCOPY);
  m_dc.SelectObject(wxNullBitmap);
}
