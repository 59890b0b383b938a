// The shipped programs as a user meets them: `orvanta` and `qmcsim` run as
// processes of their own, and the viewer's windows are found, watched and
// worked through the X server, with real input (XTest), as from another
// client on the same display.
//
//   shipped::Child sim(QMCSIM_PROGRAM, {"--listen", "127.0.0.1:0"});
//   std::string line = sim.WaitForLine("listening on ", 30000);
//   shipped::Child viewer(ORVANTA_PROGRAM, {"--connect", address}, {{"HOME", home}});
//   shipped::Display x;
//   Window main = x.WaitForWindow(viewer.Pid(), [](auto &title) { ... }, 60000);
//   x.Click(main, {x, y});
//   x.Ping(main, 1000);    // the window's loop answered
#pragma once

#include <X11/Xlib.h>
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace shipped {

using Clock = std::chrono::steady_clock;

// A program started with its standard output on a pipe (read line by line)
// and its standard error passed through. The destructor ends it (SIGTERM,
// then SIGKILL after a grace period) and reaps it.
class Child {
 public:
  Child(const std::string &program, const std::vector<std::string> &args,
        const std::map<std::string, std::string> &env = {});
  ~Child();
  Child(const Child &) = delete;
  Child &operator=(const Child &) = delete;

  pid_t Pid() const { return pid_; }
  bool Started() const { return pid_ > 0; }
  // The next line of output that contains `part` (lines before it are
  // skipped); "" when none came within ms or the program ended.
  std::string WaitForLine(const std::string &part, int ms);
  void Signal(int sig);
  // Waits up to ms for the program to end; its exit status (as waitpid
  // gives it), or -1 when it still runs.
  int WaitForExit(int ms);

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  std::string pending_;
  bool reaped_ = false;
  int status_ = 0;
};

struct Rect {
  int x = 0, y = 0, width = 0, height = 0;
};

// A connection of our own to the display the programs use.
class Display {
 public:
  Display();
  ~Display();
  Display(const Display &) = delete;
  Display &operator=(const Display &) = delete;
  bool Ok() const { return dpy_ != nullptr; }

  // The mapped top-level windows of process pid, with their titles.
  std::vector<std::pair<Window, std::string>> TopLevels(pid_t pid);
  std::string Title(Window w);
  // Waits up to ms for a mapped top-level of pid whose title passes; 0 when none.
  Window WaitForWindow(pid_t pid, const std::function<bool(const std::string &)> &title, int ms);
  bool IsMapped(Window w);
  // The window's rectangle in root coordinates.
  Rect Geometry(Window w);
  // The pixels of a rectangle of the screen, as the server stores them.
  std::vector<uint8_t> Grab(const Rect &r);

  // Real input at a point given in the window's own coordinates.
  void Click(Window w, int x, int y);
  void Key(unsigned long keysym);
  // Gives the keyboard focus to a top-level and raises it (no window
  // manager here does it).
  void Focus(Window w);
  // Asks the window to close as a window manager's close button would.
  void RequestClose(Window w);
  // Sends the window a ping (_NET_WM_PING) and waits up to ms for its
  // answer, which its toolkit gives from its event loop; true when it came.
  bool Ping(Window w, int ms);

 private:
  ::Display *dpy_ = nullptr;
  Window root_ = 0;
  long stamp_ = 0;
};

// Waits up to ms for done, looking every few milliseconds.
bool WaitFor(const std::function<bool()> &done, int ms);

}  // namespace shipped
