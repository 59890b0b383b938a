/*
 * Lets tests see and act on the top-level windows of the X display: it lists the viewable ones
 * with title, owning process and screen rectangle, waits for one to appear, reads pixels, focuses,
 * closes and pings windows, and sends clicks and keys through XTest. All of these share one
 * connection, opened lazily by Connection(), which also installs an error handler that swallows
 * errors on that connection. A window that vanished between two requests therefore gives an empty
 * or false answer instead of ending the process. Waiting polls a condition every 5 ms until a
 * deadline (WaitUntil), and a click first waits for any tooltip over its point to go.
 */
#include "x_windows.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <poll.h>

#include <chrono>
#include <cstdio>
#include <thread>

namespace testsupport::xwindows {
namespace {

using Clock = std::chrono::steady_clock;

// How long a click waits for a tooltip over its point to go: its program
// takes it down as soon as it sees the pointer leave, but a crowded machine
// may keep it from looking for a while.
constexpr int kTooltipPatienceMs = 10000;

// The connection Connection() opened, kept so IgnoreOurErrors can tell its errors from those of
// other connections; null until it is opened.
Display *g_display = nullptr;
// The handler that was installed before ours; errors of any other connection are passed on to it.
XErrorHandler g_previousHandler = nullptr;

// The programs' windows come and go as they please: a window gone between
// two requests is an answer ("not there"), not a reason to end the test.
// Errors on the other connections of the process (a toolkit's) go on to
// the handler they had.
int IgnoreOurErrors(Display *d, XErrorEvent *e) {
  if (d == g_display) return 0;
  return g_previousHandler ? g_previousHandler(d, e) : 0;
}

Display *Conn() { return Connection(); }

// Clamped at 0, so a deadline already past reads as no time left and can go straight into poll()
// as its timeout.
int MsLeft(Clock::time_point end) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

// A property as bytes, or empty.
std::string Property(Window w, const char *name, Atom type) {
  Display *d = Conn();
  Atom actual = None;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char *data = nullptr;
  std::string value;
  // The length is counted in 32-bit units, so at most 1 << 16 of them are read; data is freed even
  // when its type does not match.
  if (XGetWindowProperty(d, w, XInternAtom(d, name, False), 0, 1 << 16, False, type, &actual, &format, &items, &after,
                         &data) == Success &&
      data) {
    // Xlib hands 32-bit items over as longs.
    const size_t size = format == 32 ? sizeof(long) : static_cast<size_t>(format) / 8;
    // A property of another type leaves the value empty. Three atoms on a 64-bit build give 3 * 8
    // = 24 bytes.
    if (actual == type) value.assign(reinterpret_cast<char *>(data), items * size);
    XFree(data);
  }
  return value;
}

// The window's type (_NET_WM_WINDOW_TYPE) names a tooltip.
bool TypedTooltip(Window w) {
  Display *d = Conn();
  const std::string types = Property(w, "_NET_WM_WINDOW_TYPE", XA_ATOM);
  const Atom tooltip = XInternAtom(d, "_NET_WM_WINDOW_TYPE_TOOLTIP", False);
  // Steps through the property one long at a time, matching how Property stored 32-bit items;
  // trailing bytes short of a whole long are ignored.
  for (size_t at = 0; at + sizeof(long) <= types.size(); at += sizeof(long))
    if (static_cast<Atom>(*reinterpret_cast<const long *>(types.data() + at)) == tooltip) return true;
  return false;
}

std::string TitleOf(Window w) {
  Display *d = Conn();
  // The UTF-8 _NET_WM_NAME is preferred; WM_NAME, read as STRING, is used only when that one is
  // absent or empty.
  std::string title = Property(w, "_NET_WM_NAME", XInternAtom(d, "UTF8_STRING", False));
  if (title.empty()) title = Property(w, "WM_NAME", XA_STRING);
  return title;
}

}  // namespace

Display *Connection() {
  // Initialised once, on the first call. A display without XTest is closed and counts as
  // unreachable from then on, and the error handler goes in only when a connection exists.
  static Display *const display = [] {
    Display *d = XOpenDisplay(nullptr);
    int event = 0, error = 0, major = 0, minor = 0;
    if (d && !XTestQueryExtension(d, &event, &error, &major, &minor)) {
      XCloseDisplay(d);
      d = nullptr;
    }
    if (d) {
      g_display = d;
      g_previousHandler = XSetErrorHandler(&IgnoreOurErrors);
    }
    return d;
  }();
  return display;
}

bool Available() { return Conn() != nullptr; }

std::vector<TopWindow> Viewable() {
  std::vector<TopWindow> out;
  Display *d = Conn();
  if (!d) return out;
  // Syncs first so that requests queued before this call, such as a map or a raise, are reflected
  // in the tree.
  XSync(d, False);
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  // Only direct children of the root are listed, bottom of the stacking order first; with no
  // window manager these are the programs' own top-level windows.
  if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count)) return out;
  for (unsigned i = 0; i < count; ++i) {
    XWindowAttributes a;
    // Unmapped windows, and windows whose attributes can no longer be read, are skipped.
    if (!XGetWindowAttributes(d, children[i], &a) || a.map_state != IsViewable) continue;
    TopWindow w;
    w.id = children[i];
    w.popup = a.override_redirect;
    w.rect = Rect{a.x, a.y, a.width, a.height};
    w.title = TitleOf(children[i]);
    const std::string pid = Property(children[i], "_NET_WM_PID", XA_CARDINAL);
    // The pid is set only when _NET_WM_PID holds at least one whole item.
    if (pid.size() >= sizeof(long)) w.pid = static_cast<pid_t>(*reinterpret_cast<const long *>(pid.data()));
    out.push_back(w);
  }
  if (children) XFree(children);
  return out;
}

TopWindow Find(pid_t pid, const std::string &title) {
  for (const TopWindow &w : Viewable())
    if (w.pid == pid && (title.empty() || w.title == title)) return w;
  return {};
}

TopWindow WaitForWindow(pid_t pid, const std::function<bool(const std::string &)> &title, int ms) {
  TopWindow found;
  // On timeout `found` is returned as it was constructed, untouched.
  WaitUntil(
      [&] {
        for (const TopWindow &w : Viewable())
          if (w.pid == pid && title(w.title)) {
            found = w;
            return true;
          }
        return false;
      },
      ms);
  return found;
}

std::string Title(WindowId id) { return Conn() && id ? TitleOf(id) : std::string(); }

bool IsMapped(WindowId id) {
  XWindowAttributes a{};
  return Conn() && id && XGetWindowAttributes(Conn(), id, &a) && a.map_state == IsViewable;
}

Rect Geometry(WindowId id) {
  Display *d = Conn();
  XWindowAttributes a{};
  Rect r;
  if (!d || !id || !XGetWindowAttributes(d, id, &a)) return r;
  Window child = 0;
  // The window's origin is translated to root coordinates because a.x and a.y are relative to its
  // parent.
  XTranslateCoordinates(d, id, DefaultRootWindow(d), 0, 0, &r.x, &r.y, &child);
  r.width = a.width;
  r.height = a.height;
  return r;
}

std::vector<uint8_t> Grab(const Rect &r) {
  std::vector<uint8_t> pixels;
  Display *d = Conn();
  if (!d) return pixels;
  // A rectangle reaching past the root makes XGetImage fail and yields an empty vector. Rows are
  // bytes_per_line long, padding included, in the server's pixel format.
  XImage *image = XGetImage(d, DefaultRootWindow(d), r.x, r.y, static_cast<unsigned>(r.width),
                            static_cast<unsigned>(r.height), AllPlanes, ZPixmap);
  if (!image) return pixels;
  const auto *data = reinterpret_cast<const uint8_t *>(image->data);
  pixels.assign(data, data + static_cast<size_t>(image->bytes_per_line) * image->height);
  XDestroyImage(image);
  return pixels;
}

bool Focus(WindowId id) {
  Display *d = Conn();
  if (!d || !id) return false;
  XRaiseWindow(d, id);
  // If this window goes away, RevertToPointerRoot hands the focus back to PointerRoot.
  XSetInputFocus(d, id, RevertToPointerRoot, CurrentTime);
  XSync(d, False);
  return true;
}

WindowId KeyboardTopLevel() {
  Display *d = Conn();
  if (!d) return 0;
  Window at = 0;
  int revert = 0;
  XGetInputFocus(d, &at, &revert);
  // Climbs parent by parent to the window whose parent is the root. No focus, PointerRoot, the
  // root itself or a vanished window gives 0; the depth of 64 bounds the walk.
  for (int depth = 0; at && at != PointerRoot && at != DefaultRootWindow(d) && depth < 64; ++depth) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(d, at, &root, &parent, &children, &count)) return 0;
    if (children) XFree(children);
    if (parent == root) return at;
    at = parent;
  }
  return 0;
}

void RequestClose(WindowId id) {
  Display *d = Conn();
  if (!d || !id) return;
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = id;
  e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  // Asks the program to close, as a window manager's close button would; the program decides
  // whether it does.
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(d, id, False, NoEventMask, &e);
  XSync(d, False);
}

bool Ping(WindowId id, int ms) {
  Display *d = Conn();
  if (!d || !id) return false;
  // Each ping carries a fresh stamp, so a late answer to an earlier ping that timed out is not
  // taken for this one.
  static long stamp = 0;
  const Window root = DefaultRootWindow(d);
  const Atom protocols = XInternAtom(d, "WM_PROTOCOLS", False);
  const Atom ping = XInternAtom(d, "_NET_WM_PING", False);
  // The toolkit answers a ping by sending it on to the root window, to
  // whoever listens there.
  static bool listening = false;
  // The reply is sent to the root window, so it reaches this connection only once
  // SubstructureNotifyMask is selected there; this is done once per process.
  if (!listening) XSelectInput(d, root, SubstructureNotifyMask);
  listening = true;
  const long sent = ++stamp;
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = id;
  e.xclient.message_type = protocols;
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(ping);
  e.xclient.data.l[1] = sent;
  e.xclient.data.l[2] = static_cast<long>(id);
  XSendEvent(d, id, False, NoEventMask, &e);
  XFlush(d);
  const auto end = Clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    // Every other event read here is dropped.
    while (XPending(d)) {
      XEvent got;
      XNextEvent(d, &got);
      if (got.type == ClientMessage && got.xclient.message_type == protocols &&
          static_cast<Atom>(got.xclient.data.l[0]) == ping && got.xclient.data.l[1] == sent)
        return true;
    }
    const int left = MsLeft(end);
    if (left == 0) return false;
    pollfd p{ConnectionNumber(d), POLLIN, 0};
    // Sleeps until the connection has data or the deadline passes; the next round then drains what
    // arrived.
    poll(&p, 1, left);
  }
}

namespace {

// A tooltip lies over the point of the screen (only the windows over it
// have their type read).
bool TooltipAt(int x, int y) {
  // The rectangle test is half-open: a window at x 10 with width 80 covers x 10 to 89.
  for (const TopWindow &w : Viewable())
    if (x >= w.rect.x && x < w.rect.x + w.rect.width && y >= w.rect.y && y < w.rect.y + w.rect.height &&
        TypedTooltip(w.id))
      return true;
  return false;
}

}  // namespace

bool AwaitNoTooltipAt(int x, int y, int ms, const std::function<void()> &meanwhile) {
  const bool clear = WaitUntil(
      [&] {
        // Runs on each round before the check, for example to let the caller's own loop take the
        // tooltip down.
        if (meanwhile) meanwhile();
        return !TooltipAt(x, y);
      },
      ms);
  if (!clear) std::fprintf(stderr, "a tooltip still lies over %d,%d after %d ms\n", x, y, ms);
  return clear;
}

void Click(WindowId id, int x, int y) {
  Display *d = Conn();
  if (!d) return;
  const Rect r = Geometry(id);
  // Screen -1 means the current screen. The sync makes sure the pointer has moved before the
  // tooltip check, which runs at the same screen point.
  XTestFakeMotionEvent(d, -1, r.x + x, r.y + y, CurrentTime);
  XSync(d, False);
  AwaitNoTooltipAt(r.x + x, r.y + y, kTooltipPatienceMs);
  // Button 1 is pressed and released back to back, with no wait in between.
  XTestFakeButtonEvent(d, 1, True, CurrentTime);
  XTestFakeButtonEvent(d, 1, False, CurrentTime);
  XSync(d, False);
}

void Key(unsigned long keysym) {
  Display *d = Conn();
  if (!d) return;
  // No modifier is pressed around the key, so the keycode's plain first level is what gets sent.
  const KeyCode code = XKeysymToKeycode(d, keysym);
  XTestFakeKeyEvent(d, code, True, CurrentTime);
  XTestFakeKeyEvent(d, code, False, CurrentTime);
  XSync(d, False);
}

bool WaitUntil(const std::function<bool()> &done, int ms) {
  const auto end = Clock::now() + std::chrono::milliseconds(ms);
  // The condition is checked before the clock, so one that already holds returns true even when ms
  // is 0.
  while (!done()) {
    if (Clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

}  // namespace testsupport::xwindows
