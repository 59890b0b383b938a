#include "x_windows.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace testsupport::xwindows {
namespace {

Display *Conn() {
  static Display *const display = XOpenDisplay(nullptr);
  return display;
}

// A property as bytes, or empty.
std::string Property(Window w, const char *name, Atom type) {
  Display *d = Conn();
  Atom actual = None;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char *data = nullptr;
  std::string value;
  if (XGetWindowProperty(d, w, XInternAtom(d, name, False), 0, 1 << 16, False, type, &actual, &format, &items, &after,
                         &data) == Success &&
      data) {
    // Xlib hands 32-bit items over as longs.
    const size_t size = format == 32 ? sizeof(long) : static_cast<size_t>(format) / 8;
    if (actual == type) value.assign(reinterpret_cast<char *>(data), items * size);
    XFree(data);
  }
  return value;
}

}  // namespace

std::vector<TopWindow> Viewable() {
  std::vector<TopWindow> out;
  Display *d = Conn();
  if (!d) return out;
  XSync(d, False);
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count)) return out;
  for (unsigned i = 0; i < count; ++i) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, children[i], &a) || a.map_state != IsViewable) continue;
    TopWindow w;
    w.id = children[i];
    w.popup = a.override_redirect;
    w.rect = wxRect(a.x, a.y, a.width, a.height);
    w.title = Property(children[i], "_NET_WM_NAME", XInternAtom(d, "UTF8_STRING", False));
    if (w.title.empty()) w.title = Property(children[i], "WM_NAME", XA_STRING);
    const std::string pid = Property(children[i], "_NET_WM_PID", XA_CARDINAL);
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

bool Focus(unsigned long id) {
  Display *d = Conn();
  if (!d || !id) return false;
  XRaiseWindow(d, id);
  XSetInputFocus(d, id, RevertToPointerRoot, CurrentTime);
  XSync(d, False);
  return true;
}

}  // namespace testsupport::xwindows
