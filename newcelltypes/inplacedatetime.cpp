/*
 * Draws and drives a date or time editor by hand over a cell. CDateTimeFields holds the value, the
 * field texts and the current field, and this control paints that text with the current field
 * highlighted, plus two step buttons on the right. Keys, typed characters and clicks change the
 * fields and repaint through Changed. Ending keys, focus loss and cancelling all lead to Report,
 * which sets m_bDone so the grid is told once. It compares the picked time with the time at
 * opening to choose between the cell's own text and newly formatted text plus the time.
 */
#include "inplacedatetime.h"

#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/settings.h>

#include <algorithm>
#include <vector>

#include "gridcelldatetime.h"
#include "inplaceedit.h"
#include "wxgriddc.h"

namespace {

constexpr int kTextPad = 2;

// Only GRID_EDITOR_TIME gives a time-of-day editor; any other kind edits a date.
CDateTimeFields::Kind KindOf(const GridEditorRequest& request) {
  return request.kind == GRID_EDITOR_TIME ? CDateTimeFields::Kind::kTime : CDateTimeFields::Kind::kDate;
}

}  // namespace

CInPlaceDateTime::CInPlaceDateTime(CGridCore& grid, wxWindow* parent, const GridEditorRequest& request)
    : m_Grid(grid),
      m_dwStyle(request.style),  // DTS_TIMEFORMAT holds the up-down bit already
      m_Fields(KindOf(request), request.time),
      m_tmOpened(m_Fields.Time()),
      m_strInitText(request.text),
      m_nEditRow(request.row),
      m_nEditCol(request.col) {
  const wxRect cell(request.rect.left, request.rect.top, request.rect.Width() + 1, request.rect.Height() + 1);
  // The paint background style is what wxAutoBufferedPaintDC in OnPaint needs, so no erase runs
  // before the buffered paint.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  // wxWANTS_CHARS lets arrows and Tab reach this control's key handlers instead of being used for
  // dialog navigation.
  if (!wxControl::Create(parent, static_cast<wxWindowID>(request.id), cell.GetPosition(), cell.GetSize(),
                         wxBORDER_SIMPLE | wxWANTS_CHARS))
    return;
  m_bCreated = true;
  if (const LOGFONT* font = grid.GetDefaultCell(false, false)->GetFont()) SetFont(ToWxFont(*font));
  Bind(wxEVT_PAINT, &CInPlaceDateTime::OnPaint, this);
  Bind(wxEVT_CHAR_HOOK, &CInPlaceDateTime::OnCharHook, this);
  Bind(wxEVT_KEY_DOWN, &CInPlaceDateTime::OnKeyDown, this);
  Bind(wxEVT_CHAR, &CInPlaceDateTime::OnChar, this);
  Bind(wxEVT_LEFT_DOWN, &CInPlaceDateTime::OnLeftDown, this);
  Bind(wxEVT_KILL_FOCUS, &CInPlaceDateTime::OnKillFocus, this);
  SetFocus();
  // The key that opened the editor is typed into the first field only when ClassifyFirstChar says
  // so.
  if (ClassifyFirstChar(request.ch, request.startKind).typeIt) m_Fields.Type(request.ch);
}

// ---- Geometry ---------------------------------------------------------------

wxRect CInPlaceDateTime::GetSpinRect() const {
  const wxSize size = GetClientSize();
  // Button width is three fifths of the height, held between 9 and 15: a height of 20 gives 12, 40
  // gives 15 and 10 gives 9.
  const int width = std::max(9, std::min(15, size.y * 3 / 5));
  // A control narrower than the buttons gives them its whole width, starting at 0.
  return wxRect(std::max(0, size.x - width), 0, std::min(width, size.x), size.y);
}

wxRect CInPlaceDateTime::GetTextRect() const {
  const wxSize size = GetClientSize();
  return wxRect(0, 0, GetSpinRect().x, size.y);
}

int CInPlaceDateTime::TextWidth(const std::string& text) const {
  // wxClientDC takes a non-const window, so the const method casts; it only measures.
  wxClientDC dc(const_cast<CInPlaceDateTime*>(this));
  dc.SetFont(GetFont());
  return dc.GetTextExtent(wxString::FromUTF8(text)).x;
}

bool CInPlaceDateTime::TextFits() const { return kTextPad + TextWidth(m_Fields.Text()) <= GetTextRect().width; }

std::pair<int, int> CInPlaceDateTime::FieldExtent(int field) const {
  const std::string text = m_Fields.Text();
  const auto span = m_Fields.Span(field);
  // Both edges are the pad plus the width of the text up to the field's start or end offset,
  // measured as one run; a field starting at offset 3 starts at 2 plus the width of the first
  // three bytes.
  return {kTextPad + TextWidth(text.substr(0, span.first)), kTextPad + TextWidth(text.substr(0, span.second))};
}

// ---- Drawing ----------------------------------------------------------------

void CInPlaceDateTime::OnPaint(wxPaintEvent&) {
  wxAutoBufferedPaintDC dc(this);
  const wxSize size = GetClientSize();
  dc.SetBackground(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW)));
  dc.Clear();
  dc.SetFont(GetFont());
  const wxRect textRect = GetTextRect();
  const int y = (size.y - dc.GetCharHeight()) / 2;
  {
    // Clipping keeps the text and the highlight out of the buttons when the text is wider than its
    // room.
    wxDCClipper clip(dc, textRect);
    const std::string text = m_Fields.Text();
    dc.SetTextForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT));
    dc.DrawText(wxString::FromUTF8(text), kTextPad, y);
    // The current field, marked as a selection.
    const auto extent = FieldExtent(m_Fields.Current());
    const auto span = m_Fields.Span(m_Fields.Current());
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT)));
    // The highlight box covers the field's plain text, then the field is drawn again on top in the
    // highlight text colour.
    dc.DrawRectangle(extent.first, y, extent.second - extent.first, dc.GetCharHeight());
    dc.SetTextForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT));
    dc.DrawText(wxString::FromUTF8(text.substr(span.first, span.second - span.first)), extent.first, y);
  }
  // The up-down buttons: a face, a line between them, an arrow on each.
  const wxRect spin = GetSpinRect();
  const wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
  const wxColour ink = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT);
  dc.SetBrush(wxBrush(face));
  dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW)));
  dc.DrawRectangle(spin);
  const int middle = spin.y + spin.height / 2;
  dc.DrawLine(spin.x, middle, spin.GetRight() + 1, middle);
  // Arrow half-width is half the smaller of width minus 4 and half the height minus 2, at least 2:
  // a 12 by 20 button gives min(8, 8) / 2 = 4.
  const int half = std::max(2, std::min(spin.width - 4, spin.height / 2 - 2) / 2);
  const int cx = spin.x + spin.width / 2;
  dc.SetBrush(wxBrush(ink));
  dc.SetPen(wxPen(ink));
  // Each arrow is centred a quarter of the height into its own half.
  const int upY = spin.y + spin.height / 4, downY = middle + spin.height / 4;
  const wxPoint up[] = {{cx - half, upY + half / 2}, {cx + half, upY + half / 2}, {cx, upY - half / 2}};
  const wxPoint down[] = {{cx - half, downY - half / 2}, {cx + half, downY - half / 2}, {cx, downY + half / 2}};
  dc.DrawPolygon(3, up);
  dc.DrawPolygon(3, down);
}

// Refresh(false) skips erasing; OnPaint clears its buffer itself.
void CInPlaceDateTime::Changed() { Refresh(false); }

// ---- Input ------------------------------------------------------------------

// Taken before a dialog around the grid sees them: Escape, Return, Tab and
// the Ctrl-held navigation keys end the edit.
void CInPlaceDateTime::OnCharHook(wxKeyEvent& event) {
  if (IsSystemKey(event)) return;
  const unsigned key = EditorEndingKey(event, false);
  // Keys that do not end the edit are skipped, so they go on to OnKeyDown and OnChar.
  if (!key) {
    event.Skip();
    return;
  }
  EndByKey(key, GridKeyMods(event));
}

void CInPlaceDateTime::OnKeyDown(wxKeyEvent& event) {
  if (m_bDone) return;
  switch (GridVirtualKey(event.GetKeyCode())) {
    case VK_LEFT: m_Fields.Previous(); break;
    case VK_RIGHT: m_Fields.Next(); break;
    case VK_UP: m_Fields.Step(1); break;
    case VK_DOWN: m_Fields.Step(-1); break;
    // Other keys are skipped, so the toolkit can turn them into characters for OnChar.
    default: event.Skip(); return;
  }
  Changed();
}

void CInPlaceDateTime::OnChar(wxKeyEvent& event) {
  const wxChar ch = event.GetUnicodeKey();
  // A character the fields refuse is skipped and left to the toolkit.
  if (m_bDone || ch == WXK_NONE || !m_Fields.Type(static_cast<unsigned>(ch))) {
    event.Skip();
    return;
  }
  Changed();
}

void CInPlaceDateTime::SendChar(unsigned ch) {
  if (!m_bDone && m_Fields.Type(ch)) Changed();
}

// A press on the buttons steps the current field; on the text, it makes
// the field under it current.
void CInPlaceDateTime::OnLeftDown(wxMouseEvent& event) {
  if (m_bDone) return;
  SetFocus();
  const wxPoint at = event.GetPosition();
  const wxRect spin = GetSpinRect();
  if (spin.Contains(at)) {
    // The upper half steps up and the lower half steps down; on a button 20 high, y 0 to 9 steps
    // up.
    m_Fields.Step(at.y < spin.y + spin.height / 2 ? 1 : -1);
  } else {
    const std::string text = m_Fields.Text();
    wxClientDC dc(this);
    dc.SetFont(GetFont());
    wxArrayInt ends;
    const wxString shown = wxString::FromUTF8(text);
    // GetPartialTextExtents gives each character's right edge; counting the edges at or left of
    // the click gives the whole characters before it: edges 7, 14 and 21 with a click at x 17
    // count 2, since 2+14 <= 17 < 2+21.
    dc.GetPartialTextExtents(shown, ends);
    size_t chars = 0;
    while (chars < ends.size() && kTextPad + ends[chars] <= at.x) ++chars;
    // The character count is turned back into a byte offset of the UTF-8 text, which FieldAt
    // takes.
    m_Fields.Select(m_Fields.FieldAt(shown.Left(chars).utf8_string().size()));
  }
  Changed();
}

void CInPlaceDateTime::OnKillFocus(wxFocusEvent& event) {
  event.Skip();
  if (m_bDone) return;
  // Checked after the event: a focus on this control or one of its children keeps the edit open,
  // and any other window ends it.
  CallAfter([this] {
    if (m_bDone) return;
    for (wxWindow* w = wxWindow::FindFocus(); w; w = w->GetParent())
      if (w == this) return;
    EndEdit();
  });
}

// ---- Ending -----------------------------------------------------------------

void CInPlaceDateTime::EndByKey(unsigned key, unsigned mods) {
  if (m_bDone) return;
  m_nExitChar = key;
  // The focus goes back to the grid window before the grid is told of the end.
  if (GetParent()) GetParent()->SetFocus();
  Report(mods);
}

void CInPlaceDateTime::Report(unsigned mods) {
  if (m_bDone) return;
  m_bDone = true;
  const int64_t time = m_Fields.Time();
  // A time equal to the one at opening reports the cell's own text, even after fields were stepped
  // away and back.
  if (m_nExitChar == VK_ESCAPE || time == m_tmOpened) {
    ReportEditEnd(m_Grid, this, m_nEditRow, m_nEditCol, m_strInitText, m_nExitChar, mods);
    return;
  }
  ReportEditEnd(m_Grid, this, m_nEditRow, m_nEditCol, CGridCellDateTime::PickedText(time, m_dwStyle), m_nExitChar,
                mods, [time](CGridCellBase& cell) {
                  // Only a cell that is a CGridCellDateTime takes the time; any other kind of cell
                  // gets the text alone.
                  if (auto* dated = dynamic_cast<CGridCellDateTime*>(&cell)) dated->TakePickedTime(time);
                });
}

void CInPlaceDateTime::CancelEdit() {
  if (m_bDone) return;
  m_nExitChar = VK_ESCAPE;
  Report(0);
}

void CInPlaceDateTime::EndWithoutReport() {
  // Marks the edit done without reporting, so pending focus checks and later keys end nothing.
  m_bDone = true;
  Hide();
}

void RegisterInPlaceDateTime() {
  // The comma expression registers both kinds on the first call only.
  static const bool once = (RegisterWxEditor<CInPlaceDateTime>(GRID_EDITOR_DATE),
                            RegisterWxEditor<CInPlaceDateTime>(GRID_EDITOR_TIME), true);
  (void)once;
}
