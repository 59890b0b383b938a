/*
 * Drives an X server for tests through one display connection that every function shares, and each
 * function returns an empty or false result when that connection is missing. The connection is
 * opened lazily and kept only if the XTest extension is present. Pointer motion and key presses
 * are synthesized through XTest and flushed with XSync, so the server has processed them before
 * the call returns. Other functions focus the top-level window under a point, list viewable
 * override-redirect windows, and copy a region of the root window as RGB bytes.
 */
#include "grid_drawing_x.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace drawingx {
namespace {

Display* Conn() {
  // Initialized once on the first call; a null result is cached too, so later calls never retry
  // opening the display.
  static Display* const display = [] {
    Display* d = XOpenDisplay(nullptr);
    int event = 0, error = 0, major = 0, minor = 0;
    if (d && !XTestQueryExtension(d, &event, &error, &major, &minor)) {
      XCloseDisplay(d);
      return static_cast<Display*>(nullptr);
    }
    // A dropped list holding a server grab must not hold our input back.
    if (d) XTestGrabControl(d, True);
    return d;
  }();
  return display;
}

}  // namespace

bool Available() { return Conn() != nullptr; }

void MovePointer(int x, int y) {
  if (!Conn()) return;
  XTestFakeMotionEvent(Conn(), -1, x, y, CurrentTime);
  XSync(Conn(), False);
}

bool Key(const std::string& keysymName) {
  if (!Conn()) return false;
  const KeySym sym = XStringToKeysym(keysymName.c_str());
  // An unknown name and a keysym with no keycode in the current keymap both give 0, and the
  // function then returns false.
  const KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(Conn(), sym);
  if (!code) return false;
  XTestFakeKeyEvent(Conn(), code, True, CurrentTime);
  XTestFakeKeyEvent(Conn(), code, False, CurrentTime);
  XSync(Conn(), False);
  return true;
}

bool FocusTopLevelAt(int x, int y) {
  if (!Conn()) return false;
  Window root = DefaultRootWindow(Conn()), child = 0;
  int rx = 0, ry = 0, wx = 0, wy = 0;
  unsigned mask = 0;
  // The pointer moves first so that XQueryPointer reports the root's child under (x, y).
  MovePointer(x, y);
  // With no window manager nothing reparents a frame: the root's child
  // under the point is the frame's own window.
  XQueryPointer(Conn(), root, &root, &child, &rx, &ry, &wx, &wy, &mask);
  if (!child) return false;
  XRaiseWindow(Conn(), child);
  XSetInputFocus(Conn(), child, RevertToPointerRoot, CurrentTime);
  XSync(Conn(), False);
  return true;
}

std::vector<Rect> Popups() {
  std::vector<Rect> out;
  if (!Conn()) return out;
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(Conn(), DefaultRootWindow(Conn()), &root, &parent, &children, &count)) return out;
  for (unsigned i = 0; i < count; ++i) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(Conn(), children[i], &a)) continue;
    // Only mapped override-redirect children of the root are kept, with coordinates relative to
    // the root.
    if (a.map_state == IsViewable && a.override_redirect) out.push_back({a.x, a.y, a.width, a.height});
  }
  if (children) XFree(children);
  return out;
}

std::vector<uint8_t> Grab(int x, int y, int width, int height) {
  std::vector<uint8_t> out;
  if (!Conn() || width <= 0 || height <= 0) return out;
  XImage* shot = XGetImage(Conn(), DefaultRootWindow(Conn()), x, y, static_cast<unsigned>(width),
                           static_cast<unsigned>(height), AllPlanes, ZPixmap);
  if (!shot) return out;
  out.reserve(static_cast<size_t>(width) * height * 3);
  // Pixels are written row by row, 3 bytes each, assuming a 0xRRGGBB layout: 0x336699 becomes
  // 0x33, 0x66, 0x99, and a 4×2 region gives 24 bytes.
  for (int row = 0; row < height; ++row)
    for (int col = 0; col < width; ++col) {
      const unsigned long p = XGetPixel(shot, col, row);
      out.push_back(static_cast<uint8_t>((p >> 16) & 0xFF));
      out.push_back(static_cast<uint8_t>((p >> 8) & 0xFF));
      out.push_back(static_cast<uint8_t>(p & 0xFF));
    }
  XDestroyImage(shot);
  return out;
}

}  // namespace drawingx
