#include "gridurlcell.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "gridcore.h"
#include "textlayout.h"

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
  m_rcText = GridRect();
  m_bDrawing = true;
  bool drawn = false;
  if (!HasLinkPrefix(GetText())) {
    drawn = CGridCell::Draw(dc, row, col, rect, eraseBackground);
  } else {
    const COLORREF own = m_crFgClr;
    m_crFgClr = GetLinkColour();
    drawn = CGridCell::Draw(dc, row, col, rect, eraseBackground);
    m_crFgClr = own;
  }
  m_bDrawing = false;
  return drawn;
}

// The drawing asks for the text's area last, just before it draws the
// text there (one pixel wider and higher): the hit test finds the text
// where it was drawn, past images, borders and the sort arrow alike.
bool CGridURLCell::GetTextArea(GridRect* rect) {
  const bool got = CGridCell::GetTextArea(rect);
  if (got && m_bDrawing) m_rcText = GridRect{rect->left, rect->top, rect->right + 1, rect->bottom + 1};
  return got;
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

std::string CGridURLCell::LineAt(IGridDC& dc, int y) const {
  const uint32_t format = GetFormat() | DT_NOPREFIX;
  // Lines down to the one at y; below the last, the last.
  const int lineHeight = dc.GetLineHeight();
  const int64_t below = int64_t{y} - GridFirstLineTop(m_rcText, format, lineHeight);
  const size_t row = lineHeight > 0 && below > 0 ? static_cast<size_t>(below / lineHeight) : 0;
  std::vector<std::string> lines = GridLayoutLines(dc, GetText(), m_rcText.Width(), format, row + 1);
  if (lines.empty()) return std::string();
  return std::move(row < lines.size() ? lines[row] : lines.back());
}

// The line is placed as its drawing placed it, and only the bytes drawn
// are measured.
size_t CGridURLCell::ByteUnder(IGridDC& dc, const std::string& line, int x) const {
  const uint32_t format = GetFormat() | DT_NOPREFIX;
  if (!(format & DT_NOCLIP) && (x < m_rcText.left || x >= m_rcText.right)) return std::string::npos;
  const GridLineSpan span = GridPlaceLine(dc, line, m_rcText, format);
  if (span.end == 0) return std::string::npos;
  const std::string drawn = line.substr(0, span.end);
  std::vector<int> ends;
  dc.GetPartialExtents(drawn, &ends);
  const int64_t along = int64_t{x} - span.x;
  if (ends.empty() || along < 0 || along >= ends.back()) return std::string::npos;
  const size_t index = std::upper_bound(ends.begin(), ends.end(), along) - ends.begin();
  // Character index to byte offset: the line as shown is well-formed, one
  // character to each byte that is no continuation.
  size_t at = 0;
  for (size_t n = 0; at < drawn.size(); ++at) {
    if ((static_cast<unsigned char>(drawn[at]) & 0xC0) == 0x80) continue;
    if (n++ == index) break;
  }
  return at < drawn.size() ? at : std::string::npos;
}

// The text sits where drawing put it: the line at the point's height,
// placed by its format as GridDrawText places it. The character under the
// point comes from the measured position of every character drawn.
bool CGridURLCell::HitTestLink(IGridDC& dc, GridPoint point, std::string* link) {
  if (GetText().empty() || m_rcText.IsEmpty()) return false;
  dc.SaveState();
  if (const LOGFONT* font = GetGdiFont()) dc.SelectFont(*font);
  const std::string line = LineAt(dc, point.y + m_rcCell.top);
  const size_t at = ByteUnder(dc, line, point.x + m_rcCell.left);
  dc.RestoreState();
  if (at == std::string::npos || IsBreak(line[at])) return false;
  size_t from = at, to = at;
  while (from > 0 && !IsBreak(line[from - 1])) --from;
  while (to < line.size() && !IsBreak(line[to])) ++to;
  const std::string target = GridLinkTarget(line.substr(from, to - from));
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
