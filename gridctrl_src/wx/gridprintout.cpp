#include "gridprintout.h"

#include "gridctrl.h"

CGridPrintout::CGridPrintout(CGridCtrl* grid)
    : wxPrintout(wxString::FromUTF8(grid->GetPrintDocumentTitle())), m_pGrid(grid) {}

// The paper is known once wx has the printer's context.
void CGridPrintout::OnPreparePrinting() {
  wxDC* dc = GetDC();
  const wxSize paper = dc ? dc->GetSize() : wxSize();
  m_bLaidOut = m_pGrid->OnBeginPrinting(GridSize{paper.x, paper.y}, &m_Info);
  m_bPrepared = true;
}

// Asked once before the layout too (to set up the dialog): the range is
// open until the pages are known.
void CGridPrintout::GetPageInfo(int* minPage, int* maxPage, int* pageFrom, int* pageTo) {
  *minPage = *pageFrom = 1;
  *maxPage = *pageTo = !m_bPrepared ? 0x7FFF : m_bLaidOut ? m_Info.lastPage : 0;
}

bool CGridPrintout::HasPage(int page) { return m_bLaidOut && page >= 1 && page <= m_Info.lastPage; }

bool CGridPrintout::OnBeginDocument(int startPage, int endPage) {
  return m_bLaidOut && wxPrintout::OnBeginDocument(startPage, endPage);
}

bool CGridPrintout::OnPrintPage(int page) {
  wxDC* dc = GetDC();
  const GridSize logical = m_pGrid->GetPrintPageSize();
  if (!dc || logical.cx <= 0 || logical.cy <= 0) return false;
  const wxSize paper = dc->GetSize();
  dc->SetUserScale(static_cast<double>(paper.x) / logical.cx, static_cast<double>(paper.y) / logical.cy);
  dc->SetDeviceOrigin(0, 0);
  CWxGridDC gridDC(*dc, wxRect(0, 0, logical.cx, logical.cy), true);
  m_Info.currentPage = page;
  m_pGrid->OnPrint(&gridDC, &m_Info);
  return true;
}

void CGridPrintout::OnEndPrinting() {
  m_pGrid->OnEndPrinting();
  m_bLaidOut = m_bPrepared = false;
}
