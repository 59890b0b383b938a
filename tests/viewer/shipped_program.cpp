/*
 * Starts the programs under test and drives the X server the way a user would. Child forks and
 * execs a program with the test's environment laid over the current one, pipes its standard output
 * back for WaitForLine to scan, and on destruction sends SIGTERM, then SIGKILL. Display holds one
 * Xlib connection, which its constructor leaves null when there is no display or no XTest. Through
 * it the tests find a process's windows by _NET_WM_PID, read titles and pixels, and fake pointer
 * and key input. WaitFor, which most of the waiting builds on, checks a predicate every 5 ms until
 * a deadline.
 */
#include "shipped_program.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <thread>

// The current environment, which the constructor copies into the child's before applying the
// caller's overrides.
extern char **environ;

namespace shipped {
namespace {

// The programs' windows come and go as they please: a window gone between
// two requests is an answer ("not there"), not a reason to end the test.
int IgnoreXErrors(::Display *, XErrorEvent *) { return 0; }

// Clamped at 0 because a negative timeout makes poll wait forever.
int MsLeft(Clock::time_point end) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

}  // namespace

// done is checked before the deadline on each pass, so a condition that already holds returns true
// even when ms is 0.
bool WaitFor(const std::function<bool()> &done, int ms) {
  const auto end = Clock::now() + std::chrono::milliseconds(ms);
  while (!done()) {
    if (Clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// ---------------------------------------------------------------- Child

Child::Child(const std::string &program, const std::vector<std::string> &args,
             const std::map<std::string, std::string> &env) {
  // O_CLOEXEC keeps both pipe ends out of the exec'ed program; dup2 clears that flag on the copy
  // it makes as stdout.
  int pipefd[2];
  if (::pipe2(pipefd, O_CLOEXEC) != 0) return;
  // Everything the child needs is made before the fork.
  std::vector<std::string> argStore{program};
  argStore.insert(argStore.end(), args.begin(), args.end());
  std::vector<char *> argv;
  for (std::string &a : argStore) argv.push_back(a.data());
  argv.push_back(nullptr);
  // A std::map, so a key set by the caller replaces the inherited one. With HOME=/a inherited and
  // {"HOME","/t"} passed, the child sees only HOME=/t.
  std::map<std::string, std::string> merged;
  for (char **e = environ; *e; ++e) {
    const char *eq = std::strchr(*e, '=');
    // The entry is split at the first '=', so a value may itself contain '='; entries without '='
    // are dropped.
    if (eq) merged[std::string(*e, static_cast<size_t>(eq - *e))] = eq + 1;
  }
  for (const auto &[k, v] : env) merged[k] = v;
  std::vector<std::string> envStore;
  for (const auto &[k, v] : merged) envStore.push_back(k + "=" + v);
  std::vector<char *> envp;
  for (std::string &e : envStore) envp.push_back(e.data());
  envp.push_back(nullptr);

  // Taken before the fork so the child can tell if its parent died before prctl took effect.
  const pid_t parent = ::getpid();
  pid_ = ::fork();
  if (pid_ == 0) {
    // Ends with the test, however the test ends.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // If the parent has already gone, the death signal will never come, so the child ends here
    // instead of outliving the test.
    if (::getppid() != parent) ::_exit(127);
    ::dup2(pipefd[1], STDOUT_FILENO);
    ::execve(program.c_str(), argv.data(), envp.data());
    ::_exit(127);
  }
  ::close(pipefd[1]);
  // A failed fork leaves no reader, so out_ goes back to -1.
  out_ = pipefd[0];
  if (pid_ < 0) {
    ::close(out_);
    out_ = -1;
  }
}

// Gives the program 10 s to end on SIGTERM, then kills it and waits without a limit so no zombie
// is left.
Child::~Child() {
  if (pid_ > 0 && !reaped_) {
    ::kill(pid_, SIGTERM);
    if (WaitForExit(10000) == -1) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &status_, 0);
    }
  }
  if (out_ >= 0) ::close(out_);
}

// Returns the first complete line containing part and discards the lines before it. Text after the
// match stays in pending_ for the next call. Returns "" on timeout or once output has ended, so a
// last line without a newline is never returned.
std::string Child::WaitForLine(const std::string &part, int ms) {
  const auto end = Clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    size_t nl;
    while ((nl = pending_.find('\n')) != std::string::npos) {
      std::string line = pending_.substr(0, nl);
      pending_.erase(0, nl + 1);
      if (line.find(part) != std::string::npos) return line;
    }
    if (out_ < 0) return "";
    pollfd p{out_, POLLIN, 0};
    const int rc = ::poll(&p, 1, MsLeft(end));
    if (rc == 0) return "";
    // A failed poll, such as one interrupted by a signal, is retried with the time that is left.
    if (rc < 0) continue;
    char buf[512];
    const ssize_t n = ::read(out_, buf, sizeof buf);
    // On end of file or a read error, the descriptor is closed; the next pass drains pending_ and
    // then returns "" at the out_ < 0 check.
    if (n <= 0) {
      ::close(out_);
      out_ = -1;
      continue;
    }
    pending_.append(buf, static_cast<size_t>(n));
  }
}

void Child::Signal(int sig) {
  if (pid_ > 0 && !reaped_) ::kill(pid_, sig);
}

// Returns the raw waitpid status, so a program that exits with 0 gives 0; -1 means the program
// never started or is still running. Once reaped, the status is cached, and Signal no longer sends
// to that pid.
int Child::WaitForExit(int ms) {
  if (pid_ <= 0) return -1;
  if (reaped_) return status_;
  const bool ended = WaitFor(
      [this] {
        const pid_t r = ::waitpid(pid_, &status_, WNOHANG);
        return r == pid_;
      },
      ms);
  if (!ended) return -1;
  reaped_ = true;
  return status_;
}

// ---------------------------------------------------------------- Display

Display::Display() {
  dpy_ = XOpenDisplay(nullptr);
  if (!dpy_) return;
  int event = 0, error = 0, major = 0, minor = 0;
  if (!XTestQueryExtension(dpy_, &event, &error, &major, &minor)) {
    XCloseDisplay(dpy_);
    dpy_ = nullptr;
    return;
  }
  root_ = DefaultRootWindow(dpy_);
  // Process-wide, so any failed request on this connection is ignored.
  XSetErrorHandler(&IgnoreXErrors);
  // The toolkit answers a ping by sending it on to the root window.
  XSelectInput(dpy_, root_, SubstructureNotifyMask);
}

Display::~Display() {
  if (dpy_) XCloseDisplay(dpy_);
}

std::string Display::Title(Window w) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char *data = nullptr;
  std::string title;
  // Prefers the UTF-8 _NET_WM_NAME and falls back to WM_NAME; the length is in 32-bit units, so up
  // to 4096 bytes are read. Both missing gives "".
  const Atom name = XInternAtom(dpy_, "_NET_WM_NAME", False);
  const Atom utf8 = XInternAtom(dpy_, "UTF8_STRING", False);
  if (XGetWindowProperty(dpy_, w, name, 0, 1024, False, utf8, &type, &format, &count, &after, &data) == Success &&
      data) {
    title.assign(reinterpret_cast<char *>(data), count);
    XFree(data);
    return title;
  }
  char *plain = nullptr;
  if (XFetchName(dpy_, w, &plain) && plain) {
    title = plain;
    XFree(plain);
  }
  return title;
}

std::vector<std::pair<Window, std::string>> Display::TopLevels(pid_t pid) {
  std::vector<std::pair<Window, std::string>> out;
  Window rootReturn = 0, parent = 0, *children = nullptr;
  unsigned int n = 0;
  if (!XQueryTree(dpy_, root_, &rootReturn, &parent, &children, &n)) return out;
  const Atom pidAtom = XInternAtom(dpy_, "_NET_WM_PID", False);
  for (unsigned int i = 0; i < n; ++i) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    if (XGetWindowProperty(dpy_, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                           &data) != Success || !data)
      continue;
    // Xlib returns format-32 properties as an array of long, whatever the size of long.
    const long owner = count ? *reinterpret_cast<long *>(data) : 0;
    XFree(data);
    if (owner != pid || !IsMapped(children[i])) continue;
    out.emplace_back(children[i], Title(children[i]));
  }
  if (children) XFree(children);
  return out;
}

// XQueryTree lists children bottom to top, so of several matches the topmost is returned; the
// result is 0 on timeout.
Window Display::WaitForWindow(pid_t pid, const std::function<bool(const std::string &)> &title, int ms) {
  Window found = 0;
  WaitFor(
      [&] {
        for (const auto &[w, t] : TopLevels(pid))
          if (title(t)) found = w;
        return found != 0;
      },
      ms);
  return found;
}

bool Display::IsMapped(Window w) {
  XWindowAttributes a{};
  return XGetWindowAttributes(dpy_, w, &a) && a.map_state == IsViewable;
}

Rect Display::Geometry(Window w) {
  XWindowAttributes a{};
  Rect r;
  if (!XGetWindowAttributes(dpy_, w, &a)) return r;
  Window child = 0;
  // Gives the origin of w in root coordinates, which Click and Grab add their offsets to.
  XTranslateCoordinates(dpy_, w, root_, 0, 0, &r.x, &r.y, &child);
  r.width = a.width;
  r.height = a.height;
  return r;
}

// The bytes include each row's padding, and the result is empty when the server refuses the image.
std::vector<uint8_t> Display::Grab(const Rect &r) {
  std::vector<uint8_t> pixels;
  XImage *image = XGetImage(dpy_, root_, r.x, r.y, static_cast<unsigned>(r.width), static_cast<unsigned>(r.height),
                            AllPlanes, ZPixmap);
  if (!image) return pixels;
  const auto *data = reinterpret_cast<const uint8_t *>(image->data);
  pixels.assign(data, data + static_cast<size_t>(image->bytes_per_line) * image->height);
  XDestroyImage(image);
  return pixels;
}

void Display::Click(Window w, int x, int y) {
  const Rect r = Geometry(w);
  // x and y are relative to w's top-left corner; screen -1 means the pointer's current screen.
  XTestFakeMotionEvent(dpy_, -1, r.x + x, r.y + y, CurrentTime);
  XTestFakeButtonEvent(dpy_, 1, True, CurrentTime);
  XTestFakeButtonEvent(dpy_, 1, False, CurrentTime);
  // The sync makes the faked events reach the server before the caller checks their effect.
  XSync(dpy_, False);
}

void Display::Key(unsigned long keysym) {
  const KeyCode code = XKeysymToKeycode(dpy_, keysym);
  XTestFakeKeyEvent(dpy_, code, True, CurrentTime);
  XTestFakeKeyEvent(dpy_, code, False, CurrentTime);
  XSync(dpy_, False);
}

void Display::Focus(Window w) {
  XRaiseWindow(dpy_, w);
  XSetInputFocus(dpy_, w, RevertToParent, CurrentTime);
  XSync(dpy_, False);
}

// Sent the way a window manager asks a client to close a window, so the program runs its own close
// handling.
void Display::RequestClose(Window w) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = w;
  e.xclient.message_type = XInternAtom(dpy_, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(dpy_, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(dpy_, w, False, NoEventMask, &e);
  XSync(dpy_, False);
}

bool Display::Ping(Window w, int ms) {
  const Atom protocols = XInternAtom(dpy_, "WM_PROTOCOLS", False);
  const Atom ping = XInternAtom(dpy_, "_NET_WM_PING", False);
  // A fresh stamp, so a late reply to an earlier ping cannot count for this one.
  const long stamp = ++stamp_;
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = w;
  e.xclient.message_type = protocols;
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(ping);
  e.xclient.data.l[1] = stamp;
  e.xclient.data.l[2] = static_cast<long>(w);
  XSendEvent(dpy_, w, False, NoEventMask, &e);
  XFlush(dpy_);
  const auto end = Clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    // Every other queued event is read and discarded here.
    while (XPending(dpy_)) {
      XEvent got;
      XNextEvent(dpy_, &got);
      if (got.type == ClientMessage && got.xclient.message_type == protocols &&
          static_cast<Atom>(got.xclient.data.l[0]) == ping && got.xclient.data.l[1] == stamp)
        return true;
    }
    const int left = MsLeft(end);
    if (left == 0) return false;
    // Sleeps on the connection's socket until new data arrives or the time runs out, instead of
    // spinning.
    pollfd p{ConnectionNumber(dpy_), POLLIN, 0};
    ::poll(&p, 1, left);
  }
}

}  // namespace shipped
