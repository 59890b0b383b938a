// Real mouse and keyboard input for tests of wx windows under an X display
// (Xvfb in the test runner), sent through the X server with XTest.
//
// Why not call the handler or post a wxEvent: the bugs worth catching live
// on the way there. With XTest the server picks the window under the pointer
// or holding the keyboard focus, GTK turns the X events into its own (focus
// chain, grabs, double-click timing, key translation) and wx into wxEvents
// (capture, accelerators, navigation keys). A test that injects a wxEvent
// into a handler skips all of that.
//
// Coordinates are client coordinates of the window given (as a wxMouseEvent
// reports them); the pointer is moved to that point first. Modifiers are held
// down around the action and released after it.
//
// Keys go where the X server sends them: to the window with the X keyboard
// focus, and inside it to whichever widget GTK has focused. Under Xvfb there
// is no window manager to give a new frame the focus, so call
// FocusTopLevel(frame) once (it activates the frame as a user's click on its
// title would; it does not pick a widget inside). Key symbols are X keysyms
// (XK_Left, XK_KP_Up, XK_a, XK_F2, ... from <X11/keysym.h>); a symbol that
// needs Shift on the keyboard (XK_A, XK_exclam) gets it, and a keypad key
// gets NumLock set as it needs (on for XK_KP_0, off for XK_KP_Insert) for
// that stroke only.
//
// Every call waits for what its input leads to, not for a time: it returns
// once GTK has handed its last event to a widget of this program (a press,
// a release, each motion of a drag, a key) and the wx loop has dispatched
// what that led to (see Settle), so a test can check the outcome right
// after it. What the outcome sets off later (a timer, another program) is
// for the test to wait for with SettleUntil.
//
// A press meant as a single one is one: GTK reads a press close in time and
// place to the one before as part of a double or triple click (and wx then
// gets no press at all), so a press first waits out the double-click time
// where that could happen. Only DoubleClick makes a double click.
//
// Calls return false, and say why on standard error, when the input cannot
// be made (no XTest: check Available() first), when a button or motion
// meant for `window` would go to another program's window lying over it,
// or when the toolkit never took the input in. Keys go to whatever has the
// X focus; the calls wait for them only when that is this program.
//
//   using namespace testsupport::xinput;
//   ASSERT_TRUE(Available());
//   FocusTopLevel(frame);
//   Click(grid, {40, 12});                                 // left click
//   Click(grid, {40, 30}, Button::kLeft, kShift);          // extend a selection
//   Drag(grid, {40, 12}, {200, 12});
//   Key(XK_Right);  Key(XK_c, kControl);
//   Type("12.5\n");                                        // any UTF-8 text
//
// Link target: quelvo_test_x_input (wx core, GTK 3, X11, Xi, Xtst). Tests
// using it must carry the "gui" label: each takes a display of its own.
#pragma once

#include <X11/keysym.h>

#include <functional>
#include <string>

#include <wx/gdicmn.h>

class wxWindow;

namespace testsupport::xinput {

using KeySym = unsigned long;  // an X keysym (XK_*)

// kAltGr: the layout's third-level key (AltGr); kSuper: the "Windows" key.
enum Modifier : unsigned {
  kNone = 0,
  kShift = 1u << 0,
  kControl = 1u << 1,
  kAlt = 1u << 2,
  kAltGr = 1u << 3,
  kSuper = 1u << 4
};

enum class Button : unsigned { kLeft = 1, kMiddle = 2, kRight = 3 };

// The display can be reached and speaks XTest.
// Starts wx for a test program named `program`: a plain wxApp, its
// initialisation run, log messages to standard error. False when the
// toolkit cannot start (no display). wxEntryCleanup() ends it.
bool StartToolkit(const char *program);

bool Available();

// Gives the X keyboard focus to the top-level window holding `window` and
// raises it, as activating it in a window manager would.
bool FocusTopLevel(wxWindow *window);

// Moves the pointer to `client` in `window`.
bool MoveTo(wxWindow *window, wxPoint client);

// A button pressed (and held) or released at `client` in `window`.
bool Press(wxWindow *window, wxPoint client, Button button = Button::kLeft, unsigned modifiers = kNone);
bool Release(wxWindow *window, wxPoint client, Button button = Button::kLeft, unsigned modifiers = kNone);

bool Click(wxWindow *window, wxPoint client, Button button = Button::kLeft, unsigned modifiers = kNone);
bool DoubleClick(wxWindow *window, wxPoint client, Button button = Button::kLeft, unsigned modifiers = kNone);

// Presses at `from`, moves to `to` in `steps` motions (each one taken by
// the toolkit before the next goes out), releases there.
// Not for a drag that starts the toolkit's drag and drop (a press on a
// selected grid cell with drag and drop on): that drag runs a loop of its
// own inside the first motion past the drag threshold, until the button
// is released, which Drag would do only after that motion returns; and it
// needs motion after it has started to find its drop target. Play such a
// drag with the Send* calls below from inside its loop (a timer there).
bool Drag(wxWindow *window, wxPoint from, wxPoint to, Button button = Button::kLeft,
          unsigned modifiers = kNone, int steps = 8);

// Turns the wheel at `client`: positive notches away from the user (up).
bool Wheel(wxWindow *window, wxPoint client, int notches, unsigned modifiers = kNone);

// A key pressed (and held) or released; Key does both.
bool KeyDown(KeySym key, unsigned modifiers = kNone);
bool KeyUp(KeySym key, unsigned modifiers = kNone);
bool Key(KeySym key, unsigned modifiers = kNone);

// Types UTF-8 text key by key; '\n' is Return, '\t' Tab, '\b' BackSpace.
// A character the layout makes is typed with the key and the levels that
// make it (Shift, AltGr, both); one no key of the layout makes is typed
// through a free key code lent to it for the moment.
bool Type(const std::string &utf8);

// Switches the display's keyboard to an XKB layout ("de", "fr", "us": the
// test display starts with "us") and waits until this program's toolkit
// reads keys by it. The display keeps it for every later test of the
// program: switch back once done.
bool UseLayout(const std::string &layout);

// Waits until the X server has handled every event sent so far and the wx
// loop has dispatched them and gone idle, taking at least `minMs` (GTK
// draws on its frame clock: a test reading the screen gives it time).
void Settle(int minMs = 30);

// Settles until done() holds; false when it does not within `seconds`.
bool SettleUntil(const std::function<bool()> &done, int seconds = 20);

// Input at a point of the screen, for the windows of another program.
// These wait for the X server only (and for this program's loop to go
// quiet): what the other program makes of the input is for the test to
// wait for. A click is pressed once no tooltip lies over its point (one
// left standing by where the pointer was would take it).
bool MoveToScreen(wxPoint screen);
bool ClickScreen(wxPoint screen, Button button = Button::kLeft, unsigned modifiers = kNone);

// For a test running inside a modal loop of the toolkit (a drag and drop
// runs one until the button is released): input sent to the X server and
// returned from at once, without running any loop.
bool SendMotion(wxPoint screen);
bool SendButton(Button button, bool down);
bool SendKey(KeySym key, bool down);  // a key of the layout's first level

}  // namespace testsupport::xinput
