/*
 * A pop-up note drawn by hand: ShowBeside wraps the text into m_Lines and sizes the window with
 * the same font, pad and line height that OnPaint draws with, so the lines fill it exactly; the
 * one-shot timer or HideNote takes it down.
 */
#include "editornote.h"

#include <wx/dcclient.h>
#include <wx/settings.h>
#include <wx/tokenzr.h>

#include <algorithm>

#include "popupwindows.h"

namespace {

constexpr int kMostWidth = 360;  // pixels of text in a line
constexpr int kPad = 4;
constexpr int kShownMs = 6000;

}  // namespace

wxBEGIN_EVENT_TABLE(CEditorNote, wxPopupWindow)
  EVT_PAINT(CEditorNote::OnPaint)
  EVT_TIMER(wxID_ANY, CEditorNote::OnTimer)
wxEND_EVENT_TABLE()

CEditorNote::CEditorNote(wxWindow* parent) : wxPopupWindow(parent, wxBORDER_SIMPLE), m_Timer(this) {
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
  LetPointerThrough(this);
}

std::vector<wxString> CEditorNote::Wrap(const wxString& text, int most) {
  wxClientDC dc(this);
  dc.SetFont(GetFont());
  std::vector<wxString> lines;
  wxString line;
  // wxTOKEN_STRTOK skips empty tokens, so a run of spaces counts as one and text of spaces alone
  // gives no lines.
  wxStringTokenizer words(text, " ", wxTOKEN_STRTOK);
  while (words.HasMoreTokens()) {
    const wxString word = words.GetNextToken();
    const wxString longer = line.empty() ? word : line + " " + word;
    // An empty line takes the word whatever its width, so a word 500 pixels wide with most at 360
    // stands alone on its line.
    if (!line.empty() && dc.GetTextExtent(longer).x > most) {
      lines.push_back(line);
      line = word;
    } else {
      line = longer;
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

void CEditorNote::ShowBeside(const wxRect& field, const std::string& text) {
  const wxString shown = wxString::FromUTF8(text);
  SetLabel(shown);
  const wxRect area = ScreenAreaAt(field.GetTopLeft(), GetParent());
  // Room is kept for the pad on both sides and the border: an area 200 wide gives 200 - 8 - 2 =
  // 190, and with no area known the width is 360. The max below keeps a tiny area from giving zero
  // or less.
  const int most = area.IsEmpty() ? kMostWidth : std::min(kMostWidth, area.width - 2 * kPad - 2);
  m_Lines = Wrap(shown, std::max(1, most));
  wxClientDC dc(this);
  dc.SetFont(GetFont());
  int width = 0;
  for (const wxString& line : m_Lines) width = std::max(width, dc.GetTextExtent(line).x);
  const wxSize border = GetWindowBorderSize();
  const wxSize size(width + 2 * kPad + border.x, static_cast<int>(m_Lines.size()) * dc.GetCharHeight() + 2 * kPad + border.y);
  wxPoint at(field.x, field.y - size.y);
  if (!area.IsEmpty()) {
    // When the note above the field would pass the area's top, it goes just below the field. x is
    // then pulled left to end at the area's right edge, but never past its left edge.
    if (at.y < area.y) at.y = field.GetBottom() + 1;
    at.x = std::max(area.x, std::min(at.x, area.GetRight() + 1 - size.x));
  }
  PlacePopup(this, wxRect(at, size));
  if (!IsShown()) Show();
  // Over a list the editor dropped: a window mapped later than another
  // is not always shown over it.
  Raise();
  Refresh();
  // Restarted on each showing, so a note shown again stays its full 6 s.
  m_Timer.StartOnce(kShownMs);
}

void CEditorNote::HideNote() {
  m_Timer.Stop();
  if (IsShown()) Hide();
}

void CEditorNote::OnTimer(wxTimerEvent&) { HideNote(); }

void CEditorNote::OnPaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  dc.SetBackground(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_INFOBK)));
  dc.Clear();
  dc.SetFont(GetFont());
  dc.SetTextForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_INFOTEXT));
  dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
  int y = kPad;
  for (const wxString& line : m_Lines) {
    dc.DrawText(line, kPad, y);
    y += dc.GetCharHeight();
  }
}
