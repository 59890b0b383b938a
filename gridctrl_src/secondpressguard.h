// CSecondPressGuard: the second press of a double click that opened an
// in-place edit.
#pragma once

#include <wx/eventfilter.h>
#include <wx/window.h>

#include <cstdint>

// The second press of the double click whose first click opened an edit
// falls on the editor, which now lies over the cell. It asks for the edit
// that the first click opened already, so no window takes it: a combo
// would close the list the first click dropped. (A press that reaches the
// grid instead ends the edit, and the double click opens it again.)
class CSecondPressGuard : public wxEventFilter {
 public:
  // editor: the editor being opened now, with what it drops; watches only
  // when the event being handled is the left button's release.
  explicit CSecondPressGuard(wxWindow* editor);
  ~CSecondPressGuard() override;
  CSecondPressGuard(const CSecondPressGuard&) = delete;
  CSecondPressGuard& operator=(const CSecondPressGuard&) = delete;
  int FilterEvent(wxEvent& event) override;

 private:
  bool OnEditor(const wxEvent& event) const;
  // Whether what the toolkit's event (the one being handled) brings about
  // on the editor is taken.
  bool Takes(union _GdkEvent* cause);

  enum State { kIdle, kWatching, kTaking, kDone };
  wxWindow* m_pEditor;
  State m_nState = kIdle;
  uint32_t m_nTime = 0;  // the opening release's, in the server's milliseconds
  wxPoint m_ptAt;        // and where it was, on the screen
  int m_nMostMs = 400;
  int m_nMostDistance = 5;
  uint32_t m_nPressTime = 0;
  bool m_bReleased = false;
  uint32_t m_nReleaseTime = 0;
};
