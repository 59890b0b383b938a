// What the grid's pop-ups (the title tip, the note beside an editor) share:
// they let the pointer through to what lies beneath, and are sized as the
// window system will show them.
#pragma once

#include <wx/gdicmn.h>

class wxWindow;

// Gives window an empty input shape: the window system hands every
// pointer event over it to the window beneath. False where the toolkit
// cannot be asked.
bool LetPointerThrough(wxWindow* window);

// Places and sizes a pop-up. The toolkit gives a pop-up only a size it
// asks for, which a window once shown no longer follows: the window
// itself is sized as well.
void PlacePopup(wxWindow* popup, const wxRect& place);

// The work area of the screen that holds at (else the one window is on);
// an empty rectangle when neither is known.
wxRect ScreenAreaAt(const wxPoint& at, wxWindow* window);
