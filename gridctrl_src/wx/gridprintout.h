// The grid's pages as a wx printout: wx's printer runs it, the grid core
// lays out and draws each page in grid units scaled to the paper.
#pragma once

#include <wx/print.h>

#include "gridcore.h"

class CGridCtrl;

class CGridPrintout : public wxPrintout {
 public:
  explicit CGridPrintout(CGridCtrl* grid);
  void OnPreparePrinting() override;
  void GetPageInfo(int* minPage, int* maxPage, int* pageFrom, int* pageTo) override;
  bool HasPage(int page) override;
  bool OnBeginDocument(int startPage, int endPage) override;
  bool OnPrintPage(int page) override;
  void OnEndPrinting() override;

 private:
  CGridCtrl* m_pGrid;
  GridPrintInfo m_Info;
  bool m_bLaidOut = false;
  bool m_bPrepared = false;
};
