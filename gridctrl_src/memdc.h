// Off-screen drawing for one paint: everything is drawn into a bitmap the
// size of the area being painted and copied to the window in one blit, so
// the grid does not flicker.
#pragma once

#include <wx/bitmap.h>
#include <wx/dcmemory.h>

class CMemDCNew {
 public:
  // rect: the area being painted, in the target's coordinates. store:
  // a bitmap kept from paint to paint (grown when too small), so a paint
  // does not allocate and free a window-sized buffer each time.
  CMemDCNew(wxDC& target, const wxRect& rect, const wxColour& background, wxBitmap* store = nullptr);
  ~CMemDCNew();
  CMemDCNew(const CMemDCNew&) = delete;
  CMemDCNew& operator=(const CMemDCNew&) = delete;
  wxDC& GetDC() { return m_MemDC; }
  const wxRect& GetRect() const { return m_rcArea; }

 private:
  wxDC& m_Target;
  wxRect m_rcArea;
  wxBitmap m_bmpOwn;
  wxMemoryDC m_MemDC;
};
