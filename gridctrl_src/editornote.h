// CEditorNote: a note beside an open in-place editor saying why a change
// was not let in. It takes neither the keyboard nor the pointer (input
// over it goes to what lies beneath, as for the title tip): an editor
// ends its edit when its field loses the keyboard, so a box would end the
// edit it speaks of. It goes with the next key in the editor, with the
// edit, or by itself after a few seconds.
#pragma once

#include <wx/popupwin.h>
#include <wx/timer.h>

#include <string>
#include <vector>

class CEditorNote : public wxPopupWindow {
 public:
  // parent: the grid whose editor it speaks for.
  explicit CEditorNote(wxWindow* parent);

  // Shows text beside field (a rectangle of the screen): above it where
  // the screen has room, else below it; whole, in lines no wider than a
  // note is, and over every other pop-up (an editor's dropped list). The
  // text is also the window's label.
  void ShowBeside(const wxRect& field, const std::string& text);
  void HideNote();

 private:
  void OnPaint(wxPaintEvent& event);
  void OnTimer(wxTimerEvent& event);
  // text in lines of at most most pixels, broken between words (a word
  // longer than that has a line of its own).
  std::vector<wxString> Wrap(const wxString& text, int most);

  std::vector<wxString> m_Lines;
  wxTimer m_Timer;

  wxDECLARE_EVENT_TABLE();
};
