#include "x_input.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <wx/app.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/toplevel.h>
#include <wx/utils.h>
#include <wx/window.h>

#include "x_windows.h"

namespace testsupport::xinput {
namespace {

// A connection of our own (the one x_windows.h works on): the toolkit's
// one stays untouched but for the syncs in Settle, so fake input never
// interleaves with its requests.
Display *Conn() {
  static Display *const display = [] {
    Display *d = xwindows::Connection();
    // A popup or a drag holding a server grab must not block the next
    // input of the test.
    if (d) XTestGrabControl(d, True);
    return d;
  }();
  return display;
}

Display *ToolkitDisplay() {
  const wxDisplayInfo info = wxGetDisplayInfo();
  return info.type == wxDisplayX11 ? static_cast<Display *>(info.dpy) : nullptr;
}

bool ToScreen(wxWindow *window, wxPoint client, wxPoint *screen) {
  if (!window || !Conn()) return false;
  *screen = window->ClientToScreen(client);
  return true;
}

KeyCode CodeOf(KeySym key) { return XKeysymToKeycode(Conn(), key); }

void Modifiers(unsigned modifiers, bool down) {
  static const KeySym keys[] = {XK_Shift_L, XK_Control_L, XK_Alt_L};
  for (unsigned bit = 0; bit < 3; ++bit)
    if (modifiers & (1u << bit)) XTestFakeKeyEvent(Conn(), CodeOf(keys[bit]), down, CurrentTime);
}

void Motion(wxPoint screen) {
  XTestFakeMotionEvent(Conn(), -1, screen.x, screen.y, CurrentTime);
  XSync(Conn(), False);
}

bool ButtonAtScreen(wxPoint screen, unsigned button, unsigned modifiers, bool down, bool up) {
  if (!Conn()) return false;
  Motion(screen);
  Modifiers(modifiers, true);
  if (down) XTestFakeButtonEvent(Conn(), button, True, CurrentTime);
  if (up) XTestFakeButtonEvent(Conn(), button, False, CurrentTime);
  Modifiers(modifiers, false);
  Settle();
  return true;
}

bool ButtonAt(wxWindow *window, wxPoint client, unsigned button, unsigned modifiers, bool down, bool up) {
  wxPoint screen;
  return ToScreen(window, client, &screen) && ButtonAtScreen(screen, button, modifiers, down, up);
}

// How a keysym is made on the current layout.
struct Stroke {
  KeyCode code = 0;
  bool shift = false;
  int numLock = -1;   // keypad keys: 1 made with NumLock on, 0 with it off
  bool lent = false;  // a free key code mapped to it for this stroke
};

bool NumLockOn() {
  XkbStateRec state{};
  XkbGetState(Conn(), XkbUseCoreKbd, &state);
  return (state.locked_mods & XkbKeysymToModifiers(Conn(), XK_Num_Lock)) != 0;
}

void TapKey(KeySym key) {
  XTestFakeKeyEvent(Conn(), CodeOf(key), True, CurrentTime);
  XTestFakeKeyEvent(Conn(), CodeOf(key), False, CurrentTime);
  XSync(Conn(), False);
}

KeyCode FreeKeyCode(Display *d) {
  int low = 0, high = 0, perCode = 0;
  XDisplayKeycodes(d, &low, &high);
  KeySym *map = XGetKeyboardMapping(d, static_cast<KeyCode>(low), high - low + 1, &perCode);
  if (!map) return 0;
  KeyCode found = 0;
  // From the top: the low codes are the ones real keyboards use.
  for (int code = high; code >= low && !found; --code) {
    bool empty = true;
    for (int i = 0; i < perCode; ++i) empty = empty && map[(code - low) * perCode + i] == NoSymbol;
    if (empty) found = static_cast<KeyCode>(code);
  }
  XFree(map);
  return found;
}

Stroke Resolve(KeySym key) {
  Display *d = Conn();
  Stroke s;
  s.code = CodeOf(key);
  if (s.code) {
    // The keypad's second level is its digits, which a user types with
    // NumLock on: Shift would give the toolkit the first level's key code.
    const bool keypad = IsKeypadKey(key);
    if (XkbKeycodeToKeysym(d, s.code, 0, 0) == key) {
      if (keypad) s.numLock = 0;
      return s;
    }
    if (XkbKeycodeToKeysym(d, s.code, 0, 1) == key) {
      if (keypad) s.numLock = 1;
      else s.shift = true;
      return s;
    }
  }
  s.code = FreeKeyCode(d);
  if (!s.code) return {};
  KeySym both[2] = {key, key};
  XChangeKeyboardMapping(d, s.code, 2, both, 1);
  XSync(d, False);
  s.lent = true;
  return s;
}

// The toolkit reads a changed key map when it translates the key, so the
// lent code goes back only after the stroke has been dispatched.
void GiveBack(const Stroke &s) {
  if (!s.lent) return;
  Settle();
  KeySym none = NoSymbol;
  XChangeKeyboardMapping(Conn(), s.code, 1, &none, 1);
  XSync(Conn(), False);
}

bool Send(KeySym key, unsigned modifiers, bool down, bool up) {
  if (!Conn()) return false;
  const Stroke s = Resolve(key);
  if (!s.code) return false;
  if (s.shift) modifiers |= kShift;
  const bool toggle = s.numLock >= 0 && (s.numLock == 1) != NumLockOn();
  if (toggle) TapKey(XK_Num_Lock);
  Modifiers(modifiers, true);
  if (down) XTestFakeKeyEvent(Conn(), s.code, True, CurrentTime);
  if (up) XTestFakeKeyEvent(Conn(), s.code, False, CurrentTime);
  Modifiers(modifiers, false);
  XSync(Conn(), False);
  if (toggle) TapKey(XK_Num_Lock);  // the lock as the test left it
  GiveBack(s);
  return true;
}

KeySym KeyOfChar(char32_t c) {
  switch (c) {
    case U'\n': return XK_Return;
    case U'\t': return XK_Tab;
    case U'\b': return XK_BackSpace;
    case U'\x1b': return XK_Escape;
    default: break;
  }
  // Latin-1 keysyms equal their code points; the rest have a Unicode range.
  if ((c >= 0x20 && c < 0x7f) || (c >= 0xa0 && c <= 0xff)) return c;
  return 0x01000000u | c;
}

// Code points of UTF-8 text; a malformed byte stops the decoding.
bool Decode(const std::string &utf8, std::vector<char32_t> *out) {
  for (size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    const int extra = lead < 0x80 ? 0 : (lead >> 5) == 0x6 ? 1 : (lead >> 4) == 0xe ? 2 : (lead >> 3) == 0x1e ? 3 : -1;
    if (extra < 0 || i + extra >= utf8.size()) return false;
    char32_t c = extra == 0 ? lead : lead & (0x3f >> extra);
    for (int k = 1; k <= extra; ++k) {
      const auto next = static_cast<unsigned char>(utf8[i + k]);
      if ((next & 0xc0) != 0x80) return false;
      c = (c << 6) | (next & 0x3f);
    }
    out->push_back(c);
    i += extra + 1;
  }
  return true;
}

}  // namespace

bool StartToolkit(const char *program) {
  // wx keeps argv for the program's life.
  static std::string name;
  static char *argv[2] = {nullptr, nullptr};
  static int argc = 1;
  name = program;
  argv[0] = name.data();
  argc = 1;
  wxApp::SetInstance(new wxApp);
  if (!wxEntryStart(argc, argv)) return false;
  wxTheApp->CallOnInit();
  delete wxLog::SetActiveTarget(new wxLogStderr);
  return true;
}

bool Available() { return Conn() != nullptr; }

bool FocusTopLevel(wxWindow *window) {
  if (!window || !Conn()) return false;
  wxWindow *top = wxGetTopLevelParent(window);
  if (!top) return false;
  // The X window under a point of the frame is the frame's own: with no
  // window manager nothing reparents it.
  Motion(top->ClientToScreen(wxPoint(1, 1)));
  Window root = 0, child = 0;
  int rx = 0, ry = 0, wx = 0, wy = 0;
  unsigned mask = 0;
  XQueryPointer(Conn(), DefaultRootWindow(Conn()), &root, &child, &rx, &ry, &wx, &wy, &mask);
  if (!child) return false;
  XRaiseWindow(Conn(), child);
  XSetInputFocus(Conn(), child, RevertToPointerRoot, CurrentTime);
  XSync(Conn(), False);
  Settle();
  return true;
}

bool MoveTo(wxWindow *window, wxPoint client) {
  wxPoint screen;
  if (!ToScreen(window, client, &screen)) return false;
  Motion(screen);
  Settle();
  return true;
}

bool MoveToScreen(wxPoint screen) {
  if (!Conn()) return false;
  Motion(screen);
  Settle();
  return true;
}

bool ClickScreen(wxPoint screen, Button button, unsigned modifiers) {
  return ButtonAtScreen(screen, static_cast<unsigned>(button), modifiers, true, true);
}

bool SendMotion(wxPoint screen) {
  if (!Conn()) return false;
  Motion(screen);
  return true;
}

bool SendButton(Button button, bool down) {
  if (!Conn()) return false;
  XTestFakeButtonEvent(Conn(), static_cast<unsigned>(button), down, CurrentTime);
  XSync(Conn(), False);
  return true;
}

bool SendKey(KeySym key, bool down) {
  if (!Conn() || !CodeOf(key)) return false;
  XTestFakeKeyEvent(Conn(), CodeOf(key), down, CurrentTime);
  XSync(Conn(), False);
  return true;
}

bool Press(wxWindow *window, wxPoint client, Button button, unsigned modifiers) {
  return ButtonAt(window, client, static_cast<unsigned>(button), modifiers, true, false);
}

bool Release(wxWindow *window, wxPoint client, Button button, unsigned modifiers) {
  return ButtonAt(window, client, static_cast<unsigned>(button), modifiers, false, true);
}

bool Click(wxWindow *window, wxPoint client, Button button, unsigned modifiers) {
  return ButtonAt(window, client, static_cast<unsigned>(button), modifiers, true, true);
}

bool DoubleClick(wxWindow *window, wxPoint client, Button button, unsigned modifiers) {
  // Both clicks go out before the loop runs, well inside the toolkit's
  // double-click time.
  wxPoint screen;
  if (!ToScreen(window, client, &screen)) return false;
  Motion(screen);
  Modifiers(modifiers, true);
  for (int i = 0; i < 2; ++i) {
    XTestFakeButtonEvent(Conn(), static_cast<unsigned>(button), True, CurrentTime);
    XTestFakeButtonEvent(Conn(), static_cast<unsigned>(button), False, CurrentTime);
  }
  Modifiers(modifiers, false);
  Settle();
  return true;
}

bool Drag(wxWindow *window, wxPoint from, wxPoint to, Button button, unsigned modifiers, int steps) {
  wxPoint start, end;
  if (!ToScreen(window, from, &start) || !ToScreen(window, to, &end)) return false;
  if (steps < 1) steps = 1;
  Motion(start);
  Modifiers(modifiers, true);
  XTestFakeButtonEvent(Conn(), static_cast<unsigned>(button), True, CurrentTime);
  Settle();
  for (int i = 1; i <= steps; ++i) {
    // Settling after each motion lets the window see every step, not one
    // compressed jump.
    Motion(start + (end - start) * i / steps);
    Settle();
  }
  XTestFakeButtonEvent(Conn(), static_cast<unsigned>(button), False, CurrentTime);
  Modifiers(modifiers, false);
  Settle();
  return true;
}

bool Wheel(wxWindow *window, wxPoint client, int notches, unsigned modifiers) {
  wxPoint screen;
  if (!ToScreen(window, client, &screen)) return false;
  Motion(screen);
  Modifiers(modifiers, true);
  const unsigned button = notches > 0 ? 4 : 5;  // X's wheel buttons: up, down
  for (int i = 0; i < (notches > 0 ? notches : -notches); ++i) {
    XTestFakeButtonEvent(Conn(), button, True, CurrentTime);
    XTestFakeButtonEvent(Conn(), button, False, CurrentTime);
  }
  Modifiers(modifiers, false);
  Settle();
  return true;
}

bool KeyDown(KeySym key, unsigned modifiers) {
  const bool ok = Send(key, modifiers, true, false);
  Settle();
  return ok;
}

bool KeyUp(KeySym key, unsigned modifiers) {
  const bool ok = Send(key, modifiers, false, true);
  Settle();
  return ok;
}

bool Key(KeySym key, unsigned modifiers) {
  const bool ok = Send(key, modifiers, true, true);
  Settle();
  return ok;
}

bool Type(const std::string &utf8) {
  std::vector<char32_t> chars;
  if (!Decode(utf8, &chars)) return false;
  bool ok = true;
  for (const char32_t c : chars) ok = Send(KeyOfChar(c), kNone, true, true) && ok;
  Settle();
  return ok;
}

void Settle(int minMs) {
  using Clock = std::chrono::steady_clock;
  if (Conn()) XSync(Conn(), False);
  Display *toolkit = ToolkitDisplay();
  const auto start = Clock::now();
  const auto least = start + std::chrono::milliseconds(minMs);
  const auto most = start + std::chrono::seconds(3);
  int quietRounds = 0;
  while (Clock::now() < most) {
    // The round trip brings every event the server has made for the
    // toolkit into its queue, where the loop below finds it.
    if (toolkit) XSync(toolkit, False);
    const bool queued = toolkit && XPending(toolkit) > 0;
    if (wxTheApp) {
      wxTheApp->Yield(true);
      wxTheApp->ProcessPendingEvents();
      wxTheApp->ProcessIdle();
    }
    const bool busy = queued || (wxTheApp && wxTheApp->HasPendingEvents());
    quietRounds = busy ? 0 : quietRounds + 1;
    if (quietRounds >= 2 && Clock::now() >= least) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

bool SettleUntil(const std::function<bool()> &done, int seconds) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    Settle(0);
  }
  return true;
}

}  // namespace testsupport::xinput
