#include "x_input.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <iterator>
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

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// How long an input may take to reach the toolkit on a crowded machine.
constexpr auto kPatience = std::chrono::seconds(15);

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

// ---- What became of the input -------------------------------------------
//
// Two records of pointer and key events, in order: those the toolkit's
// connection received (read off the X stream as GDK takes it in, before
// it translates them) and those GTK handed to a widget. An input call
// waits for its last event in the second: GDK holds a motion back until
// its frame clock ticks (and folds it into the next one meanwhile), and a
// press it reads as the second of a double click reaches wx as no press
// at all. An event received but never handed on went to a widget that
// takes none (an insensitive one); the first record tells that from input
// that went to another program's window, which reaches neither.

enum class Kind { kPress, kDoublePress, kTriplePress, kRelease, kMotion, kKeyPress, kKeyRelease, kScroll };

struct Event {
  Kind kind;
  unsigned detail;  // button, key code
  int x, y;         // on the screen (pointer events)
  Clock::time_point at;
};

class Record {
 public:
  size_t End() const { return m_base + m_events.size(); }
  void Add(const Event &e) {
    m_events.push_back(e);
    if (m_events.size() > 4096) {
      m_events.pop_front();
      ++m_base;
    }
  }
  // The events from index `from` on (those still kept), oldest first.
  template <typename Fn>
  void Since(size_t from, Fn fn) const {
    for (size_t i = from > m_base ? from - m_base : 0; i < m_events.size(); ++i) fn(m_events[i]);
  }
  const Event *Last(size_t back) const {
    return back < m_events.size() ? &m_events[m_events.size() - 1 - back] : nullptr;
  }

 private:
  std::deque<Event> m_events;
  size_t m_base = 0;
};

Record g_received, g_handed;
int g_xiOpcode = -1;

void Received(Kind kind, unsigned detail, double x, double y) {
  g_received.Add({kind, detail, static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)), Clock::now()});
}

GdkFilterReturn OnXEvent(GdkXEvent *raw, GdkEvent *, gpointer) {
  const XEvent *ev = static_cast<const XEvent *>(raw);
  if (ev->type == GenericEvent && ev->xcookie.extension == g_xiOpcode && ev->xcookie.data) {
    const auto *d = static_cast<const XIDeviceEvent *>(ev->xcookie.data);
    switch (ev->xcookie.evtype) {
      case XI_ButtonPress: Received(Kind::kPress, d->detail, d->root_x, d->root_y); break;
      case XI_ButtonRelease: Received(Kind::kRelease, d->detail, d->root_x, d->root_y); break;
      case XI_Motion: Received(Kind::kMotion, 0, d->root_x, d->root_y); break;
      case XI_KeyPress: Received(Kind::kKeyPress, d->detail, 0, 0); break;
      case XI_KeyRelease: Received(Kind::kKeyRelease, d->detail, 0, 0); break;
      case XI_Enter:
      case XI_Leave: {
        const auto *c = static_cast<const XIEnterEvent *>(ev->xcookie.data);
        Received(Kind::kMotion, 0, c->root_x, c->root_y);
        break;
      }
      default: break;
    }
    return GDK_FILTER_CONTINUE;
  }
  switch (ev->type) {  // a server without XInput 2
    case ButtonPress: Received(Kind::kPress, ev->xbutton.button, ev->xbutton.x_root, ev->xbutton.y_root); break;
    case ButtonRelease: Received(Kind::kRelease, ev->xbutton.button, ev->xbutton.x_root, ev->xbutton.y_root); break;
    case MotionNotify: Received(Kind::kMotion, 0, ev->xmotion.x_root, ev->xmotion.y_root); break;
    case EnterNotify:
    case LeaveNotify: Received(Kind::kMotion, 0, ev->xcrossing.x_root, ev->xcrossing.y_root); break;
    case KeyPress: Received(Kind::kKeyPress, ev->xkey.keycode, 0, 0); break;
    case KeyRelease: Received(Kind::kKeyRelease, ev->xkey.keycode, 0, 0); break;
    default: break;
  }
  return GDK_FILTER_CONTINUE;
}

bool KindOf(const GdkEvent *event, Kind *kind, unsigned *detail) {
  guint button = 0;
  guint16 code = 0;
  gdk_event_get_button(event, &button);
  gdk_event_get_keycode(event, &code);
  *detail = button ? button : code;
  switch (gdk_event_get_event_type(event)) {
    case GDK_BUTTON_PRESS: *kind = Kind::kPress; return true;
    case GDK_2BUTTON_PRESS: *kind = Kind::kDoublePress; return true;
    case GDK_3BUTTON_PRESS: *kind = Kind::kTriplePress; return true;
    case GDK_BUTTON_RELEASE: *kind = Kind::kRelease; return true;
    case GDK_MOTION_NOTIFY:
    case GDK_ENTER_NOTIFY:
    case GDK_LEAVE_NOTIFY: *kind = Kind::kMotion; *detail = 0; return true;
    case GDK_KEY_PRESS: *kind = Kind::kKeyPress; return true;
    case GDK_KEY_RELEASE: *kind = Kind::kKeyRelease; return true;
    case GDK_SCROLL: *kind = Kind::kScroll; return true;
    default: return false;
  }
}

// Every event GTK gives a widget passes its "event" signal, once for each
// widget it bubbles up through: one event is recorded once.
gboolean OnHandedOver(GSignalInvocationHint *, guint count, const GValue *values, gpointer) {
  static const GdkEvent *lastEvent = nullptr;
  static GtkWidget *lastWidget = nullptr;
  if (count < 2) return TRUE;
  auto *widget = static_cast<GtkWidget *>(g_value_get_object(&values[0]));
  const auto *event = static_cast<const GdkEvent *>(g_value_get_boxed(&values[1]));
  Kind kind;
  unsigned detail = 0;
  if (!event || !KindOf(event, &kind, &detail)) return TRUE;
  const bool bubbling = event == lastEvent && lastWidget && widget && gtk_widget_is_ancestor(lastWidget, widget);
  lastEvent = event;
  // Held, so that the next event can still ask after it when it is gone.
  if (widget) g_object_ref(widget);
  if (lastWidget) g_object_unref(lastWidget);
  lastWidget = widget;
  if (bubbling) return TRUE;
  gdouble x = 0, y = 0;
  gdk_event_get_root_coords(event, &x, &y);
  g_handed.Add({kind, detail, static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)), Clock::now()});
  return TRUE;
}

// Starts recording once the toolkit runs; false before.
bool Watching() {
  static bool watching = false;
  if (watching) return true;
  Display *toolkit = ToolkitDisplay();
  if (!toolkit || !gdk_display_get_default()) return false;
  int event = 0, error = 0;
  if (!XQueryExtension(toolkit, "XInputExtension", &g_xiOpcode, &event, &error)) g_xiOpcode = -1;
  gdk_window_add_filter(nullptr, OnXEvent, nullptr);
  g_signal_add_emission_hook(g_signal_lookup("event", GTK_TYPE_WIDGET), 0, OnHandedOver, nullptr, nullptr);
  watching = true;
  return true;
}

// Set while a wait pumps the loop: input sent from a handler it runs (a
// timer inside a drag's own loop, say) cannot wait for that same loop.
int g_pumping = 0;

// One pass of the toolkit's loop; true when it had something to do.
bool PumpOnce() {
  // The round trip brings every event the server has made for the
  // toolkit into its queue, where the loop below finds it.
  Display *toolkit = ToolkitDisplay();
  if (toolkit) XSync(toolkit, False);
  const bool queued = toolkit && XPending(toolkit) > 0;
  if (wxTheApp) {
    ++g_pumping;
    wxTheApp->Yield(true);
    wxTheApp->ProcessPendingEvents();
    wxTheApp->ProcessIdle();
    --g_pumping;
  }
  return queued || (wxTheApp && wxTheApp->HasPendingEvents());
}

// Pumps the loop until done() holds (true) or the deadline has passed
// (false).
bool PumpUntil(const std::function<bool()> &done, Clock::time_point deadline) {
  for (;;) {
    PumpOnce();
    if (done()) return true;
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(milliseconds(2));
  }
}

// The X window (of any client) whose ancestors or itself belong to this
// program's toolkit. The root window is no program's, though the toolkit
// knows it too.
bool OwnWindow(Window w) {
  GdkDisplay *gdk = gdk_display_get_default();
  Display *d = Conn();
  if (w == DefaultRootWindow(d)) return false;
  while (w && gdk) {
    if (gdk_x11_window_lookup_for_display(gdk, w)) return true;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(d, w, &root, &parent, &children, &count)) return false;
    if (children) XFree(children);
    if (parent == root) return false;
    w = parent;
  }
  return false;
}

// The deepest window under the pointer now.
Window UnderPointer() {
  Display *d = Conn();
  Window w = DefaultRootWindow(d), found = 0;
  for (int depth = 0; w && depth < 64; ++depth) {
    Window root = 0, child = 0;
    int rx = 0, ry = 0, wx = 0, wy = 0;
    unsigned mask = 0;
    if (!XQueryPointer(d, w, &root, &child, &rx, &ry, &wx, &wy, &mask)) break;
    found = w;
    w = child;
  }
  return found;
}

wxPoint PointerNow() {
  Window root = 0, child = 0;
  int rx = -1, ry = -1, wx = 0, wy = 0;
  unsigned mask = 0;
  XQueryPointer(Conn(), DefaultRootWindow(Conn()), &root, &child, &rx, &ry, &wx, &wy, &mask);
  return wxPoint(rx, ry);
}

bool Grabbed(GdkDevice *(*device)(GdkSeat *)) {
  GdkDisplay *gdk = gdk_display_get_default();
  GdkSeat *seat = gdk ? gdk_display_get_default_seat(gdk) : nullptr;
  GdkDevice *dev = seat ? device(seat) : nullptr;
  return dev && gdk_display_device_is_grabbed(gdk, dev);
}

// Pointer input reaches this program: one of its grabs holds the pointer
// or the pointer is over one of its windows.
bool PointerOurs() { return Grabbed(gdk_seat_get_pointer) || OwnWindow(UnderPointer()); }

// A button meant for a window of this program that would go to another
// program's window lying over the point: false, with a line saying so.
// (Over no window at all, it goes nowhere, as the caller may mean.)
bool NotCovered() {
  if (PointerOurs()) return true;
  const Window under = UnderPointer();
  if (!under || under == DefaultRootWindow(Conn())) return true;
  const wxPoint at = PointerNow();
  std::fprintf(stderr, "x_input: at (%d,%d) a window of another program (0x%lx) lies over this program's windows\n",
               at.x, at.y, static_cast<unsigned long>(under));
  return false;
}

bool KeysOurs() {
  if (Grabbed(gdk_seat_get_keyboard)) return true;
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(Conn(), &focus, &revert);
  // With the focus on the root (where it falls when a window that had it
  // goes, with no window manager to give it on), keys go to the window
  // under the pointer, as with PointerRoot.
  if (focus == PointerRoot || focus == DefaultRootWindow(Conn())) return OwnWindow(UnderPointer());
  return focus != None && OwnWindow(focus);
}

// The event an input call waits for: its last one.
struct Awaited {
  Kind kind;
  unsigned detail = 0;
  bool placed = false;  // a motion to (x, y)
  int x = 0, y = 0;
  bool Matches(const Event &e) const {
    return e.kind == kind && (placed ? e.x == x && e.y == y : e.detail == detail);
  }
};

struct Marks {
  size_t received = g_received.End(), handed = g_handed.End();
};

const char *NameOf(Kind kind) {
  switch (kind) {
    case Kind::kPress: return "button press";
    case Kind::kDoublePress: return "double click";
    case Kind::kTriplePress: return "triple click";
    case Kind::kRelease: return "button release";
    case Kind::kMotion: return "pointer motion";
    case Kind::kKeyPress: return "key press";
    case Kind::kKeyRelease: return "key release";
    case Kind::kScroll: return "wheel turn";
  }
  return "event";
}

// Pumps the loop until GTK has handed the awaited event to a widget (or
// took it in and gave it to none), then until the loop is quiet. False,
// with a line saying why, when it never reached this program.
bool Await(const Awaited &a, const Marks &marks, bool handedOnly = false) {
  if (g_pumping) return true;
  Clock::time_point receivedAt{};
  const auto taken = [&] {
    bool handed = false;
    g_handed.Since(marks.handed, [&](const Event &e) { handed = handed || a.Matches(e); });
    if (handed) return true;
    if (!handedOnly && receivedAt == Clock::time_point{}) {
      bool received = false;
      g_received.Since(marks.received, [&](const Event &e) { received = received || a.Matches(e); });
      if (received) receivedAt = Clock::now();
    }
    // GDK hands a held motion on at its next frame, a few milliseconds
    // away: an event still unclaimed long after went to no widget.
    return receivedAt != Clock::time_point{} && Clock::now() - receivedAt > milliseconds(250);
  };
  if (!PumpUntil(taken, Clock::now() + kPatience)) {
    std::fprintf(stderr, "x_input: the %s%s never %s this program's toolkit within %lld s%s\n", NameOf(a.kind),
                 a.placed ? (" to (" + std::to_string(a.x) + "," + std::to_string(a.y) + ")").c_str() : "",
                 receivedAt != Clock::time_point{} ? "passed through" : "reached",
                 static_cast<long long>(std::chrono::duration_cast<std::chrono::seconds>(kPatience).count()),
                 handedOnly ? "" : " (is a window of another program over the point, or the focus elsewhere?)");
    return false;
  }
  Settle();
  return true;
}

// GTK reads a press as the second of a double click when it comes within
// the double-click time and distance of the one before, and as the third
// of a triple within twice that time of the first; wx then gets no press
// at all. A press meant as a single one first waits until it can be
// neither. The times are those the presses were received here, later
// than the server stamped them, so the wait is never too short.
void WaitOutMultiClick(unsigned button, wxPoint at) {
  if (g_pumping) return;
  gint time = 400, distance = 5;
  if (GtkSettings *settings = gtk_settings_get_default())
    g_object_get(settings, "gtk-double-click-time", &time, "gtk-double-click-distance", &distance, nullptr);
  const auto margin = milliseconds(30);
  const Event *presses[2] = {nullptr, nullptr};
  for (size_t back = 0, found = 0; found < 2; ++back) {
    const Event *e = g_received.Last(back);
    if (!e) break;
    if (e->kind == Kind::kPress) presses[found++] = e;
  }
  auto near = [&](const Event *e, unsigned b, int x, int y) {
    return e && e->detail == b && std::abs(e->x - x) <= distance && std::abs(e->y - y) <= distance;
  };
  Clock::time_point clear{};
  if (near(presses[0], button, at.x, at.y)) clear = presses[0]->at + milliseconds(time) + margin;
  // The one before counts when the last may have made a double click with it.
  if (presses[1] && near(presses[1], button, at.x, at.y) &&
      near(presses[0], presses[1]->detail, presses[1]->x, presses[1]->y) &&
      presses[0]->at - presses[1]->at < milliseconds(time) + margin)
    clear = std::max(clear, presses[1]->at + milliseconds(2 * time) + margin);
  if (Clock::now() < clear) PumpUntil([&] { return Clock::now() >= clear; }, clear);
}

// True when no press from `marks` on was taken as part of a double or
// triple click.
bool SinglePresses(const Marks &marks) {
  bool single = true;
  g_handed.Since(marks.handed, [&](const Event &e) {
    single = single && e.kind != Kind::kDoublePress && e.kind != Kind::kTriplePress;
  });
  if (!single) std::fprintf(stderr, "x_input: a single press was taken as part of a double click\n");
  return single;
}

bool ToScreen(wxWindow *window, wxPoint client, wxPoint *screen) {
  if (!window || !Conn()) return false;
  *screen = window->ClientToScreen(client);
  return true;
}

KeyCode CodeOf(KeySym key) { return XKeysymToKeycode(Conn(), key); }

void Modifiers(unsigned modifiers, bool down) {
  static const KeySym keys[] = {XK_Shift_L, XK_Control_L, XK_Alt_L, XK_ISO_Level3_Shift, XK_Super_L};
  for (unsigned bit = 0; bit < std::size(keys); ++bit)
    if (modifiers & (1u << bit)) XTestFakeKeyEvent(Conn(), CodeOf(keys[bit]), down, CurrentTime);
}

void Motion(wxPoint screen) {
  XTestFakeMotionEvent(Conn(), -1, screen.x, screen.y, CurrentTime);
  XSync(Conn(), False);
}

// `times` presses and/or releases of `button` where the pointer is, with
// modifiers held around them, handed to the server.
void FakeButton(unsigned button, unsigned modifiers, bool down, bool up, int times = 1) {
  Modifiers(modifiers, true);
  for (int i = 0; i < times; ++i) {
    if (down) XTestFakeButtonEvent(Conn(), button, True, CurrentTime);
    if (up) XTestFakeButtonEvent(Conn(), button, False, CurrentTime);
  }
  Modifiers(modifiers, false);
  XSync(Conn(), False);
}

// Moves the pointer and waits for the toolkit to take the motion, when
// the pointer moved and the motion is this program's to take.
bool MoveAndAwait(wxPoint screen) {
  Watching();
  const bool moves = PointerNow() != screen;
  const bool oursBefore = moves && PointerOurs();
  const Marks marks;
  Motion(screen);
  if (!moves || !(oursBefore || PointerOurs())) {
    Settle();
    return true;
  }
  Awaited a{Kind::kMotion};
  a.placed = true;
  a.x = screen.x;
  a.y = screen.y;
  return Await(a, marks);
}

// Presses and/or releases `button` where the pointer is, with modifiers
// held around, and waits for the last of it.
bool ButtonHere(unsigned button, unsigned modifiers, bool down, bool up) {
  Watching();
  if (!NotCovered()) return false;
  const bool ours = PointerOurs();
  if (down && ours) WaitOutMultiClick(button, PointerNow());
  const Marks marks;
  FakeButton(button, modifiers, down, up);
  if (!ours) {
    Settle();
    return true;
  }
  Awaited a{up ? Kind::kRelease : Kind::kPress};
  a.detail = button;
  return Await(a, marks) && SinglePresses(marks);
}

bool ButtonAt(wxWindow *window, wxPoint client, unsigned button, unsigned modifiers, bool down, bool up) {
  wxPoint screen;
  return ToScreen(window, client, &screen) && MoveAndAwait(screen) && ButtonHere(button, modifiers, down, up);
}

// How a keysym is made on the current layout.
struct Stroke {
  KeyCode code = 0;
  bool shift = false;
  bool altGr = false;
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

// The key that makes key on the lowest of the first `levels` levels of the
// layout's first group, and the levels held for it.
bool FindOnLevels(Display *d, KeySym key, int levels, Stroke *s) {
  int low = 0, high = 0;
  XDisplayKeycodes(d, &low, &high);
  for (int level = 0; level < levels; ++level)
    for (int code = low; code <= high; ++code)
      if (XkbKeycodeToKeysym(d, static_cast<KeyCode>(code), 0, level) == key) {
        s->code = static_cast<KeyCode>(code);
        s->shift = level % 2 == 1;
        s->altGr = level >= 2;
        return true;
      }
  return false;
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
  // Another key of the layout's, on any of its first four levels (the
  // third and fourth with AltGr, where the layout has a key for it).
  if (!IsKeypadKey(key) && FindOnLevels(d, key, CodeOf(XK_ISO_Level3_Shift) ? 4 : 2, &s)) return s;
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

// Sends the stroke; when the keyboard is this program's, waits for the
// toolkit to take its last event.
bool Send(KeySym key, unsigned modifiers, bool down, bool up) {
  if (!Conn()) return false;
  const Stroke s = Resolve(key);
  if (!s.code) return false;
  if (s.shift) modifiers |= kShift;
  if (s.altGr) modifiers |= kAltGr;
  Watching();
  const bool ours = KeysOurs();
  const bool toggle = s.numLock >= 0 && (s.numLock == 1) != NumLockOn();
  if (toggle) TapKey(XK_Num_Lock);
  const Marks marks;
  Modifiers(modifiers, true);
  if (down) XTestFakeKeyEvent(Conn(), s.code, True, CurrentTime);
  if (up) XTestFakeKeyEvent(Conn(), s.code, False, CurrentTime);
  Modifiers(modifiers, false);
  XSync(Conn(), False);
  Awaited a{up ? Kind::kKeyRelease : Kind::kKeyPress};
  a.detail = s.code;
  const bool taken = !ours || Await(a, marks);
  if (toggle) TapKey(XK_Num_Lock);  // the lock as the test left it
  GiveBack(s);
  return taken;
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

// The server's key map as it stands, every code's symbols.
std::vector<KeySym> KeyMap() {
  int low = 0, high = 0, perCode = 0;
  XDisplayKeycodes(Conn(), &low, &high);
  KeySym *map = XGetKeyboardMapping(Conn(), static_cast<KeyCode>(low), high - low + 1, &perCode);
  if (!map) return {};
  std::vector<KeySym> all(map, map + (high - low + 1) * perCode);
  XFree(map);
  return all;
}

bool UseLayout(const std::string &layout) {
  if (!Conn() || !Watching()) return false;
  GdkKeymap *keymap = gdk_keymap_get_for_display(gdk_display_get_default());
  int changes = 0;
  const gulong handler = g_signal_connect_swapped(keymap, "keys-changed", G_CALLBACK(+[](int *n) { ++*n; }), &changes);
  const std::vector<KeySym> before = KeyMap();
  std::string display = DisplayString(Conn());
  std::string name = layout;
  char program[] = "setxkbmap", flag[] = "-display";
  char *argv[] = {program, flag, display.data(), name.data(), nullptr};
  pid_t child = -1;
  int status = -1;
  const bool set = posix_spawnp(&child, program, nullptr, nullptr, argv, environ) == 0 &&
                   waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  if (!set) std::fprintf(stderr, "x_input: setxkbmap %s failed (status %d)\n", layout.c_str(), status);
  // A map that did not change makes the toolkit read nothing anew.
  const bool taken = set && (KeyMap() == before || PumpUntil([&] { return changes > 0; }, Clock::now() + kPatience));
  g_signal_handler_disconnect(keymap, handler);
  if (set && !taken) std::fprintf(stderr, "x_input: the toolkit never read the layout %s\n", layout.c_str());
  Settle();
  return taken;
}

bool FocusTopLevel(wxWindow *window) {
  if (!window || !Conn()) return false;
  wxWindow *top = wxGetTopLevelParent(window);
  if (!top) return false;
  // The X window under a point of the frame is the frame's own: with no
  // window manager nothing reparents it.
  if (!MoveAndAwait(top->ClientToScreen(wxPoint(1, 1)))) return false;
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
  return ToScreen(window, client, &screen) && MoveAndAwait(screen);
}

bool MoveToScreen(wxPoint screen) {
  if (!Conn()) return false;
  Motion(screen);
  Settle();
  return true;
}

bool ClickScreen(wxPoint screen, Button button, unsigned modifiers) {
  if (!Conn()) return false;
  Motion(screen);
  // This program's loop runs meanwhile: a tooltip may be its own.
  xwindows::AwaitNoTooltipAt(screen.x, screen.y, static_cast<int>(milliseconds(kPatience).count()), [] { PumpOnce(); });
  FakeButton(static_cast<unsigned>(button), modifiers, true, true);
  Settle();
  return true;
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
  wxPoint screen;
  if (!ToScreen(window, client, &screen) || !MoveAndAwait(screen)) return false;
  const auto b = static_cast<unsigned>(button);
  if (!NotCovered()) return false;
  const bool ours = PointerOurs();
  if (ours) WaitOutMultiClick(b, screen);
  // Both clicks go out together, well inside the toolkit's double-click
  // time.
  const Marks marks;
  FakeButton(b, modifiers, true, true, 2);
  if (!ours) {
    Settle();
    return true;
  }
  Awaited a{Kind::kDoublePress};
  a.detail = b;
  if (!Await(a, marks, true)) return false;
  Awaited release{Kind::kRelease};
  release.detail = b;
  bool second = false;  // the second release after the double click
  bool doubled = false;
  g_handed.Since(marks.handed, [&](const Event &e) {
    doubled = doubled || a.Matches(e);
    second = second || (doubled && release.Matches(e));
  });
  return second || Await(release, Marks{});
}

bool Drag(wxWindow *window, wxPoint from, wxPoint to, Button button, unsigned modifiers, int steps) {
  wxPoint start, end;
  if (!ToScreen(window, from, &start) || !ToScreen(window, to, &end)) return false;
  if (steps < 1) steps = 1;
  const auto b = static_cast<unsigned>(button);
  if (!MoveAndAwait(start) || !NotCovered()) return false;
  Modifiers(modifiers, true);
  bool ok = ButtonHere(b, kNone, true, false);
  // Each step waits for the toolkit to take it: the window sees every
  // one, none folded into the next.
  for (int i = 1; ok && i <= steps; ++i) ok = MoveAndAwait(start + (end - start) * i / steps);
  const bool released = ButtonHere(b, kNone, false, true);
  Modifiers(modifiers, false);
  XSync(Conn(), False);
  Settle();
  return ok && released;
}

bool Wheel(wxWindow *window, wxPoint client, int notches, unsigned modifiers) {
  wxPoint screen;
  if (!ToScreen(window, client, &screen) || !MoveAndAwait(screen) || !NotCovered()) return false;
  const bool ours = PointerOurs();
  const Marks marks;
  const unsigned button = notches > 0 ? 4 : 5;  // X's wheel buttons: up, down
  const int turns = notches > 0 ? notches : -notches;
  FakeButton(button, modifiers, true, true, turns);
  if (!ours || turns == 0) {
    Settle();
    return true;
  }
  if (g_pumping) return true;
  // GTK makes a wheel turn of each press and nothing of the releases: the
  // last release received means every turn is in the toolkit's queue.
  const auto allTaken = [&] {
    int released = 0;
    g_received.Since(marks.received, [&](const Event &e) { released += e.kind == Kind::kRelease && e.detail == button; });
    return released >= turns;
  };
  if (!PumpUntil(allTaken, Clock::now() + kPatience)) return false;
  Settle();
  return true;
}

bool KeyDown(KeySym key, unsigned modifiers) { return Send(key, modifiers, true, false); }

bool KeyUp(KeySym key, unsigned modifiers) { return Send(key, modifiers, false, true); }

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
  if (Conn()) XSync(Conn(), False);
  const auto start = Clock::now();
  const auto least = start + milliseconds(minMs);
  const auto most = start + std::chrono::seconds(3);
  int quietRounds = 0;
  while (Clock::now() < most) {
    quietRounds = PumpOnce() ? 0 : quietRounds + 1;
    if (quietRounds >= 2 && Clock::now() >= least) break;
    std::this_thread::sleep_for(milliseconds(2));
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
