// The cells' images from a wx image list.
#pragma once

#include <wx/imaglist.h>

#include "gridhost.h"

// An image list for the cells' image indexes; not owned.
class CWxGridImageList : public IGridImageList {
 public:
  explicit CWxGridImageList(wxImageList* list) : m_pList(list) {}
  bool GetImageRect(int image, GridRect* rect) const override;
  void Draw(IGridDC& dc, int image, int x, int y) override;

 private:
  wxImageList* m_pList;
};
