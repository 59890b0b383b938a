// The top-level windows of every program on the test display, as the X
// server knows them, for tests and benchmarks that drive another program
// (the shipped viewer, a helper) and must find, watch and work its frames,
// dialogs and pop-ups as another client on the same display would. Plain
// Xlib and XTest on a connection of its own: no toolkit, so a process
// without one can use it. A test that runs a wx loop sends its input with
// x_input.h instead, which also lets that loop dispatch it.
//
//   namespace xw = testsupport::xwindows;
//   ASSERT_TRUE(xw::Available());
//   xw::TopWindow main = xw::WaitForWindow(viewer.Pid(), [](const std::string &t) { ... }, 60000);
//   xw::Click(main.id, x, y);
//   xw::Ping(main.id, 1000);    // the window's loop answered
//
// Link target: quelvo_test_x_windows (X11, Xtst).
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct _XDisplay;  // Xlib's Display

namespace testsupport::xwindows {

using WindowId = unsigned long;  // an X window

// The connection all of this works on (x_input.cpp's too), opened at the
// first call; null when the display cannot be reached or lacks XTest. X
// errors on it are answers, not faults: a window may go between two
// requests.
_XDisplay *Connection();

struct Rect {
  int x = 0, y = 0, width = 0, height = 0;  // on the screen
};

struct TopWindow {
  WindowId id = 0;
  std::string title;      // _NET_WM_NAME, else WM_NAME (UTF-8)
  pid_t pid = 0;          // _NET_WM_PID, 0 when not set
  bool popup = false;     // override-redirect: a menu, list or tip
  Rect rect;
};

// The display can be reached and speaks XTest.
bool Available();

// The top-level windows that are mapped and viewable, bottom to top.
std::vector<TopWindow> Viewable();

// The first viewable one of process pid whose title is title (any title
// when empty), or an id of 0.
TopWindow Find(pid_t pid, const std::string &title);

// Waits up to ms for a viewable top-level of pid whose title passes; an id
// of 0 when none came.
TopWindow WaitForWindow(pid_t pid, const std::function<bool(const std::string &)> &title, int ms);

// The window's title now, "" when it is gone.
std::string Title(WindowId id);
bool IsMapped(WindowId id);
// The window's rectangle now, on the screen.
Rect Geometry(WindowId id);
// The pixels of a rectangle of the screen, as the server stores them.
std::vector<uint8_t> Grab(const Rect &r);

// Raises the window and gives it the X keyboard focus, as a window manager
// would on activating it (there is none under the test display).
bool Focus(WindowId id);
// The top-level window the X keyboard focus is on or inside; 0 when it is
// on the root or nowhere.
WindowId KeyboardTopLevel();
// Asks the window to close as a window manager's close button would.
void RequestClose(WindowId id);
// Sends the window a ping (_NET_WM_PING) and waits up to ms for its
// answer, which its toolkit gives from its event loop; true when it came.
bool Ping(WindowId id, int ms);

// Waits up to ms for no tooltip to lie over the point, once the pointer is
// there: a tooltip left standing by where the pointer was (the button it
// rested on, or where a program's window was mapped under it) is taken
// down by its program only once it sees the pointer leave, and a click
// sent at once after the move would land on it. False, with a line on
// standard error, when one still lies there.
bool AwaitNoTooltipAt(int x, int y, int ms, const std::function<void()> &meanwhile = {});

// Real input (XTest): a left click at a point given in the window's own
// coordinates (pressed once no tooltip lies over the point), a key of the
// layout's first level. They wait for the X server only: what the program
// makes of them is for the caller to wait for.
void Click(WindowId id, int x, int y);
void Key(unsigned long keysym);

// Waits up to ms for done, looking every few milliseconds.
bool WaitUntil(const std::function<bool()> &done, int ms);

}  // namespace testsupport::xwindows
