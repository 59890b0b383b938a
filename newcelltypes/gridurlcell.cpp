#include "gridurlcell.h"

#include <vector>

#include "gridcore.h"

IMPLEMENT_GRID_CELL(CGridURLCell, CGridCell)

namespace {

const char* const kSchemes[] = {"http:", "https:", "ftp:", "mailto:", "news:", "telnet:", "gopher:"};

bool StartsWith(const std::string& s, const char* prefix) { return s.compare(0, std::char_traits<char>::length(prefix), prefix) == 0; }

// Blanks and control characters part words: a link never spans a line.
bool IsBreak(char c) { return static_cast<unsigned char>(c) <= ' '; }

template <class Fn>
bool AnyWord(const std::string& text, Fn fn) {
  size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && IsBreak(text[at])) ++at;
    size_t end = at;
    while (end < text.size() && !IsBreak(text[end])) ++end;
    if (end > at && fn(text.substr(at, end - at))) return true;
    at = end;
  }
  return false;
}

}  // namespace

std::string GridLinkTarget(const std::string& word) {
  const std::string w = StartsWith(word, "url:") ? word.substr(4) : word;
  for (const char* scheme : kSchemes)
    if (StartsWith(w, scheme)) return w;
  if (StartsWith(w, "www.")) return "http://" + w;
  if (StartsWith(w, "ftp.")) return "ftp://" + w;
  return std::string();
}

CGridURLCell::CGridURLCell() = default;

bool CGridURLCell::HasLinkPrefix(const std::string& text) {
  return AnyWord(text, [](const std::string& word) { return !GridLinkTarget(word).empty(); });
}

COLORREF CGridURLCell::GetLinkColour() const {
  return m_crUrl != CLR_DEFAULT_MARKER ? m_crUrl : SysColour(COLOR_HIGHLIGHT);
}

// The link colour is lent for this drawing only: the cell's own text
// colour stays what its owner set.
bool CGridURLCell::Draw(IGridDC* dc, int row, int col, GridRect rect, bool eraseBackground) {
  m_rcCell = rect;
  if (!HasLinkPrefix(GetText())) return CGridCell::Draw(dc, row, col, rect, eraseBackground);
  const COLORREF own = m_crFgClr;
  m_crFgClr = GetLinkColour();
  const bool drawn = CGridCell::Draw(dc, row, col, rect, eraseBackground);
  m_crFgClr = own;
  return drawn;
}

bool CGridURLCell::HitTestLink(GridPoint point, std::string* link) {
  CGridCore* grid = GetOwnerGrid();
  IGridHost* host = grid ? grid->GetHost() : nullptr;
  IGridDC* dc = host ? host->AcquireDC(false) : nullptr;
  if (!dc) return false;
  const bool hit = HitTestLink(*dc, point, link);
  host->ReleaseDC(dc);
  return hit;
}

// The text sits where drawing puts it: inside the margins, at the left,
// centre or right of the cell as its format says. The character under the
// point comes from the measured position of every character.
bool CGridURLCell::HitTestLink(IGridDC& dc, GridPoint point, std::string* link) {
  const std::string& text = GetText();
  if (text.empty()) return false;
  dc.SaveState();
  if (const LOGFONT* font = GetGdiFont()) dc.SelectFont(*font);
  std::vector<int> ends;
  dc.GetPartialExtents(text, &ends);
  dc.RestoreState();
  if (ends.empty()) return false;
  const int margin = static_cast<int>(GetMargin());
  const int textWidth = ends.back();
  const int slack = m_rcCell.Width() - (textWidth + 2 * margin);
  const uint32_t format = GetFormat();
  const int start = margin + ((format & DT_RIGHT) ? slack : (format & DT_CENTER) ? slack / 2 : 0);
  const int x = point.x - start;
  if (x < 0 || x >= textWidth) return false;
  size_t index = 0;
  while (index < ends.size() && ends[index] <= x) ++index;
  // Character index to byte offset.
  size_t at = 0;
  for (size_t n = 0; at < text.size(); ++at) {
    if ((static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) continue;
    if (n++ == index) break;
  }
  if (at >= text.size() || IsBreak(text[at])) return false;
  size_t from = at, to = at;
  while (from > 0 && !IsBreak(text[from - 1])) --from;
  while (to < text.size() && !IsBreak(text[to])) ++to;
  const std::string target = GridLinkTarget(text.substr(from, to - from));
  if (target.empty()) return false;
  if (link) *link = target;
  return true;
}

void CGridURLCell::OnCellClick(GridPoint point) {
  std::string link;
  if (!m_bLaunch || !HitTestLink(point, &link)) return;
  CGridCore* grid = GetOwnerGrid();
  if (grid && grid->GetHost()) grid->GetHost()->OpenLink(link);
}

bool CGridURLCell::OnSetCursor() {
  CGridCore* grid = GetOwnerGrid();
  IGridHost* host = grid ? grid->GetHost() : nullptr;
  GridPoint p;
  if (host && host->GetPointerPos(&p) &&
      HitTestLink(GridPoint{p.x - m_rcCell.left, p.y - m_rcCell.top}, nullptr)) {
    host->SetPointerCursor(GRID_CURSOR_HAND);
    return true;
  }
  return CGridCell::OnSetCursor();
}
