// The top-level windows of every program on the test display, as the X
// server knows them: for tests that drive another program (the shipped
// viewer, a helper) and must find its frames, dialogs and pop-ups. Plain
// Xlib on a connection of its own.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include <wx/gdicmn.h>

namespace testsupport::xwindows {

struct TopWindow {
  unsigned long id = 0;   // the X window
  std::string title;      // _NET_WM_NAME, else WM_NAME (UTF-8)
  pid_t pid = 0;          // _NET_WM_PID, 0 when not set
  bool popup = false;     // override-redirect: a menu, list or tip
  wxRect rect;            // on the screen
};

// The top-level windows that are mapped and viewable, bottom to top.
std::vector<TopWindow> Viewable();

// The first viewable one of process pid whose title is title (any title
// when empty), or an id of 0.
TopWindow Find(pid_t pid, const std::string &title);

// Raises the window and gives it the X keyboard focus, as a window manager
// would on activating it.
bool Focus(unsigned long id);

}  // namespace testsupport::xwindows
