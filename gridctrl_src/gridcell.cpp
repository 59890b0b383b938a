#include "gridcell.h"

#include "gridcallercheck.h"
#include "gridcore.h"

IMPLEMENT_GRID_CELL(CGridCell, CGridCellBase)
IMPLEMENT_GRID_CELL(CGridDefaultCell, CGridCell)

CGridCell::CGridCell() = default;
CGridCell::~CGridCell() = default;

CGridCell& CGridCell::operator=(const CGridCell& other) {
  if (this != &other) CopyFrom(other);
  return *this;
}

void CGridCell::SetFont(const LOGFONT* font) {
  if (!font) {
    m_plfFont.reset();
    return;
  }
  if (!m_plfFont) {
    try {
      m_plfFont.reset(new LOGFONT);
    } catch (const std::bad_alloc&) {
      return;
    }
  }
  *m_plfFont = *font;
}

uint32_t CGridCell::GetFormat() const {
  if (m_nFormat != GRID_DEFAULT_FORMAT) return m_nFormat;
  CGridDefaultCell* def = GetDefaultCell();
  return def ? def->GetFormat() : 0;
}

uint32_t CGridCell::GetMargin() const {
  if (m_nMargin != GRID_DEFAULT_MARGIN) return m_nMargin;
  CGridDefaultCell* def = GetDefaultCell();
  return def ? def->GetMargin() : 0;
}

const LOGFONT* CGridCell::GetFont() const {
  if (m_plfFont) return m_plfFont.get();
  CGridDefaultCell* def = GetDefaultCell();
  return def ? def->GetFont() : nullptr;
}

// Each cell's own font record doubles as its drawing font: the surface
// turns records into toolkit fonts (and caches them), so no font object
// is shared between cells.
const LOGFONT* CGridCell::GetGdiFont() const { return GetFont(); }

// A text far shorter than the storage it replaces gives that storage
// back: a cell set to a megabyte and then to a word holds a word.
void CGridCell::SetText(const std::string& text) {
  if (m_strText.capacity() > kKeptTextCapacity && text.size() < m_strText.capacity() / 4)
    std::string(text).swap(m_strText);
  else
    m_strText = text;
}

void CGridCell::Reset() {
  CGridCellBase::Reset();
  std::string().swap(m_strText);
  m_lParam = 0;
  m_nImage = -1;
  m_nFormat = GRID_DEFAULT_FORMAT;
  m_crFgClr = CLR_DEFAULT_MARKER;
  m_crBkClr = CLR_DEFAULT_MARKER;
  m_plfFont.reset();
  m_nMargin = GRID_DEFAULT_MARGIN;
  m_bEditing = false;
  m_pGrid = nullptr;
  m_pEditWnd = nullptr;
}

// Editor alignment styles (as the single-line edit control numbers them).
constexpr uint32_t ES_CENTER = 0x1;
constexpr uint32_t ES_RIGHT = 0x2;

bool CGridCell::Edit(int row, int col, GridRect rect, GridPoint, unsigned id, unsigned ch) {
  if (ForwardToOpenEditor(ch)) return true;
  const uint32_t format = GetFormat();
  GridEditorRequest request = EditorRequest(GRID_EDITOR_TEXT, row, col, rect, id, ch);
  request.style = (format & DT_RIGHT) ? ES_RIGHT : (format & DT_CENTER) ? ES_CENTER : 0;
  return OpenEditor(request);
}

bool CGridCell::ForwardToOpenEditor(unsigned ch) {
  if (!m_bEditing) return false;
  if (m_pEditWnd) m_pEditWnd->SendChar(ch);
  return true;
}

GridEditorRequest CGridCell::EditorRequest(int kind, int row, int col, GridRect rect, unsigned id, unsigned ch) const {
  GridEditorRequest request;
  request.kind = kind;
  request.row = row, request.col = col, request.rect = rect, request.id = id, request.ch = ch;
  request.text = GetText();
  return request;
}

// The editing flag is up while the editor is made, as the editor may
// report at once; an editor that ended meanwhile is not kept.
bool CGridCell::OpenEditor(const GridEditorRequest& request) {
  if (!m_pGrid) return false;
  m_bEditing = true;
  IGridEditor* editor = m_pGrid->CreateEditor(request);
  if (!editor) {
    m_bEditing = false;
    m_pEditWnd = nullptr;
    return false;
  }
  if (m_bEditing) m_pEditWnd = editor;
  return true;
}

void CGridCell::EndEdit() {
  if (m_pEditWnd) m_pEditWnd->EndEdit();
}

void CGridCell::CancelEdit() {
  if (m_pEditWnd) m_pEditWnd->CancelEdit();
}

void CGridCell::AbandonEdit() {
  if (m_pEditWnd) m_pEditWnd->EndWithoutReport();
  OnEditEnded();
}

void CGridCell::OnEditEnded() {
  m_bEditing = false;
  m_pEditWnd = nullptr;
}

// ---- Default cell ----------------------------------------------------------

CGridDefaultCell::CGridDefaultCell() {
  m_nFormat = DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS;
  m_crFgClr = CLR_DEFAULT_MARKER;
  m_crBkClr = CLR_DEFAULT_MARKER;
  m_Size = {30, 10};
  const LOGFONT font = HeadlessGridPlatform().MessageFont();
  SetFont(&font);
}

void CGridDefaultCell::SetData(intptr_t) { GRID_CHECK(!"default cells hold no data"); }
void CGridDefaultCell::SetState(uint32_t) { GRID_CHECK(!"default cells hold no state"); }
void CGridDefaultCell::SetCellPosition(int, int) { GRID_CHECK(!"default cells have no position"); }

const LOGFONT* CGridDefaultCell::GetFont() const {
  GRID_CHECK(m_plfFont);
  return m_plfFont.get();
}

void CGridDefaultCell::SetFont(const LOGFONT* font) {
  if (!GRID_CHECK(font)) return;
  CGridCell::SetFont(font);
  IGridPlatform* platform = m_pGrid ? &m_pGrid->Platform() : nullptr;
  IGridDC* dc = platform ? platform->AcquireScreenDC() : nullptr;
  if (dc) {
    dc->SaveState();
    dc->SelectFont(*font);
    m_nMargin = static_cast<uint32_t>(dc->GetTextExtent(" ").cx);
    m_Size = dc->GetTextExtent(" XXXXXXXXXXXX ");
    m_Size.cy = m_Size.cy * 3 / 2;
    dc->RestoreState();
    platform->ReleaseScreenDC(dc);
  } else {
    m_nMargin = 3;
    m_Size = {40, 16};
  }
}
