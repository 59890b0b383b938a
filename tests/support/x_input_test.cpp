// The X input helper against a plain wx window: what it sends must arrive
// as the wx events a user's input makes, at the point and with the
// modifiers asked for.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include "x_input.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

using namespace testsupport::xinput;

// A window of another program's, mapped on top at a point of the screen,
// seeing the given input; no window manager places or decorates it.
Window MapOverrideRedirect(Display *other, int x, int y, unsigned width, unsigned height, long events) {
  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;
  const Window w = XCreateWindow(other, DefaultRootWindow(other), x, y, width, height, 0, CopyFromParent, InputOutput,
                                 CopyFromParent, CWOverrideRedirect, &attributes);
  XSelectInput(other, w, events);
  XMapRaised(other, w);
  XSync(other, False);
  return w;
}

struct Seen {
  wxEventType type;
  wxPoint at;
  int key;      // key code for key events
  int buttons;  // left / right down during the event
  bool shift, control, alt;
};

// A pad that records every mouse and key event it gets.
class Pad : public wxPanel {
 public:
  explicit Pad(wxWindow *parent) : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxSize(300, 200), wxWANTS_CHARS) {
    for (const auto &t : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_LEFT_DCLICK, wxEVT_RIGHT_DOWN, wxEVT_RIGHT_UP,
                          wxEVT_MIDDLE_DOWN, wxEVT_MOTION, wxEVT_MOUSEWHEEL})
      Bind(t, &Pad::OnMouse, this);
    Bind(wxEVT_KEY_DOWN, &Pad::OnKey, this);
  }
  std::vector<Seen> seen;

  std::vector<Seen> Of(wxEventType type) const {
    std::vector<Seen> out;
    for (const Seen &s : seen)
      if (s.type == type) out.push_back(s);
    return out;
  }

 private:
  void OnMouse(wxMouseEvent &e) {
    const int buttons = (e.LeftIsDown() ? 1 : 0) | (e.RightIsDown() ? 2 : 0);
    const int wheel = e.GetEventType() == wxEVT_MOUSEWHEEL ? e.GetWheelRotation() : 0;
    seen.push_back({e.GetEventType(), e.GetPosition(), wheel, buttons, e.ShiftDown(), e.ControlDown(), e.AltDown()});
    e.Skip();
  }
  void OnKey(wxKeyEvent &e) {
    seen.push_back({e.GetEventType(), {}, e.GetKeyCode(), 0, e.ShiftDown(), e.ControlDown(), e.AltDown()});
  }
};

class XInput : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(testsupport::xinput::StartToolkit("x_input_test"));
  }
  static void TearDownTestSuite() { wxEntryCleanup(); }

  void SetUp() override {
    ASSERT_TRUE(Available());
    frame = new wxFrame(nullptr, wxID_ANY, "input", wxPoint(40, 30), wxSize(400, 320));
    auto *sizer = new wxBoxSizer(wxVERTICAL);
    pad = new Pad(frame);
    text = new wxTextCtrl(frame, wxID_ANY);
    sizer->Add(pad, 1, wxEXPAND);
    sizer->Add(text, 0, wxEXPAND);
    frame->SetSizer(sizer);
    frame->Show();
    Settle(200);
    ASSERT_TRUE(FocusTopLevel(frame));
  }
  void TearDown() override {
    frame->Destroy();
    Settle();
  }

  wxFrame *frame = nullptr;
  Pad *pad = nullptr;
  wxTextCtrl *text = nullptr;
};

TEST_F(XInput, ButtonsArriveAtTheClientPointWithTheirModifiers) {
  struct Case {
    Button button;
    unsigned modifiers;
    wxEventType down, up;
  };
  const Case cases[] = {
      {Button::kLeft, kNone, wxEVT_LEFT_DOWN, wxEVT_LEFT_UP},
      {Button::kLeft, kShift | kControl, wxEVT_LEFT_DOWN, wxEVT_LEFT_UP},
      {Button::kRight, kAlt, wxEVT_RIGHT_DOWN, wxEVT_RIGHT_UP},
  };
  int x = 20;
  for (const Case &c : cases) {
    SCOPED_TRACE(x);
    pad->seen.clear();
    const wxPoint at(x, 50 + x);
    ASSERT_TRUE(Click(pad, at, c.button, c.modifiers));
    const auto downs = pad->Of(c.down), ups = pad->Of(c.up);
    ASSERT_EQ(downs.size(), 1u);
    ASSERT_EQ(ups.size(), 1u);
    EXPECT_EQ(downs[0].at, at);
    EXPECT_EQ(ups[0].at, at);
    EXPECT_EQ(downs[0].shift, (c.modifiers & kShift) != 0);
    EXPECT_EQ(downs[0].control, (c.modifiers & kControl) != 0);
    EXPECT_EQ(downs[0].alt, (c.modifiers & kAlt) != 0);
    x += 40;
  }
  // Modifiers are let go: a plain click after them carries none.
  pad->seen.clear();
  ASSERT_TRUE(Click(pad, {5, 5}));
  ASSERT_EQ(pad->Of(wxEVT_LEFT_DOWN).size(), 1u);
  EXPECT_FALSE(pad->Of(wxEVT_LEFT_DOWN)[0].shift || pad->Of(wxEVT_LEFT_DOWN)[0].control ||
               pad->Of(wxEVT_LEFT_DOWN)[0].alt);
}

TEST_F(XInput, DoubleClickDragAndWheel) {
  ASSERT_TRUE(DoubleClick(pad, {100, 100}));
  EXPECT_EQ(pad->Of(wxEVT_LEFT_DCLICK).size(), 1u);

  pad->seen.clear();
  ASSERT_TRUE(Drag(pad, {10, 10}, {210, 110}, Button::kLeft, kNone, 4));
  // The motions after the press: every step seen, the button held in each.
  std::vector<Seen> moves;
  bool pressed = false;
  for (const Seen &s : pad->seen) {
    pressed = pressed || s.type == wxEVT_LEFT_DOWN;
    if (pressed && s.type == wxEVT_MOTION) moves.push_back(s);
  }
  ASSERT_GE(moves.size(), 4u);
  for (const Seen &m : moves) EXPECT_EQ(m.buttons, 1) << m.at.x << "," << m.at.y;
  EXPECT_EQ(moves.back().at, wxPoint(210, 110));
  ASSERT_EQ(pad->Of(wxEVT_LEFT_UP).size(), 1u);
  EXPECT_EQ(pad->Of(wxEVT_LEFT_UP)[0].at, wxPoint(210, 110));

  for (int notches : {2, -1}) {
    pad->seen.clear();
    ASSERT_TRUE(Wheel(pad, {50, 50}, notches));
    const auto turns = pad->Of(wxEVT_MOUSEWHEEL);
    int sum = 0;
    for (const Seen &t : turns) sum += t.key > 0 ? 1 : -1;
    EXPECT_EQ(sum, notches);
  }
}

// Clicks at one point one after the other are single clicks however fast
// the test sends them; a double click after them is one double click.
TEST_F(XInput, ClicksAtOnePointStaySingleUnlessDoubleIsMeant) {
  pad->seen.clear();
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(Click(pad, {60, 60}));
  EXPECT_EQ(pad->Of(wxEVT_LEFT_DOWN).size(), 3u);
  EXPECT_EQ(pad->Of(wxEVT_LEFT_UP).size(), 3u);
  EXPECT_TRUE(pad->Of(wxEVT_LEFT_DCLICK).empty());
  ASSERT_TRUE(Press(pad, {60, 60}));  // a press and a release on their own
  ASSERT_TRUE(Release(pad, {60, 60}));
  EXPECT_EQ(pad->Of(wxEVT_LEFT_DOWN).size(), 4u);
  ASSERT_TRUE(DoubleClick(pad, {60, 60}));
  EXPECT_EQ(pad->Of(wxEVT_LEFT_DCLICK).size(), 1u);
  ASSERT_TRUE(Click(pad, {60, 60}));
  EXPECT_EQ(pad->Of(wxEVT_LEFT_DCLICK).size(), 1u);
  EXPECT_EQ(pad->Of(wxEVT_LEFT_UP).size(), 7u);
}

// Another program's window over ours takes input meant for ours: the
// helper says so rather than letting the test read a state nothing
// changed.
TEST_F(XInput, InputUnderAnotherProgramsWindowIsRefused) {
  Display *other = XOpenDisplay(nullptr);
  ASSERT_NE(other, nullptr);
  const wxPoint at = pad->ClientToScreen(wxPoint(0, 0));
  const Window cover =
      MapOverrideRedirect(other, at.x + 100, at.y + 50, 100, 100, ButtonPressMask | ButtonReleaseMask | PointerMotionMask);
  pad->seen.clear();
  EXPECT_FALSE(Click(pad, {150, 100}));
  EXPECT_FALSE(Drag(pad, {120, 60}, {160, 80}));
  EXPECT_TRUE(pad->Of(wxEVT_LEFT_DOWN).empty());
  // Beside it, input arrives as ever.
  EXPECT_TRUE(Click(pad, {50, 100}));
  EXPECT_EQ(pad->Of(wxEVT_LEFT_DOWN).size(), 1u);
  XDestroyWindow(other, cover);
  XCloseDisplay(other);
}

// A tooltip a program left standing over the point (it takes it down once
// it sees the pointer leave the widget beneath, here a while later) would
// take a click sent at once after the move: the click waits for it to go.
TEST_F(XInput, AClickWaitsForATooltipOverItsPointToGo) {
  Display *other = XOpenDisplay(nullptr);
  ASSERT_NE(other, nullptr);
  const wxPoint at = pad->ClientToScreen(wxPoint(150, 100));
  const Window tip = MapOverrideRedirect(other, at.x - 40, at.y - 10, 80, 20, ButtonPressMask | ButtonReleaseMask);
  const Atom type = XInternAtom(other, "_NET_WM_WINDOW_TYPE", False);
  Atom tooltip = XInternAtom(other, "_NET_WM_WINDOW_TYPE_TOOLTIP", False);
  XChangeProperty(other, tip, type, XA_ATOM, 32, PropModeReplace, reinterpret_cast<unsigned char *>(&tooltip), 1);
  XSync(other, False);
  wxTimer takeDown;
  takeDown.Bind(wxEVT_TIMER, [&](wxTimerEvent &) {
    XUnmapWindow(other, tip);
    XSync(other, False);
  });
  takeDown.StartOnce(300);
  pad->seen.clear();
  ASSERT_TRUE(ClickScreen(at));
  ASSERT_EQ(pad->Of(wxEVT_LEFT_DOWN).size(), 1u) << "the click went to the tooltip";
  EXPECT_EQ(pad->Of(wxEVT_LEFT_DOWN)[0].at, wxPoint(150, 100));
  XDestroyWindow(other, tip);
  XCloseDisplay(other);
}

TEST_F(XInput, KeysReachTheFocusedWidgetAsUsersMakeThem) {
  pad->SetFocus();
  Settle();
  struct Case {
    KeySym key;
    unsigned modifiers;
    int code;
    bool shift, control;
  };
  const Case cases[] = {
      {XK_Left, kNone, WXK_LEFT, false, false},
      {XK_KP_Up, kNone, WXK_NUMPAD_UP, false, false},
      {XK_KP_8, kNone, WXK_NUMPAD8, false, false},  // the same key with NumLock on
      {XK_KP_Up, kNone, WXK_NUMPAD_UP, false, false},
      {XK_a, kControl, 'A', false, true},
      {XK_A, kNone, 'A', true, false},  // needs Shift on the keyboard
      {XK_F2, kShift, WXK_F2, true, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.code);
    pad->seen.clear();
    ASSERT_TRUE(Key(c.key, c.modifiers));
    std::vector<Seen> keys;  // NumLock set for a keypad key comes around it
    for (const Seen &k : pad->Of(wxEVT_KEY_DOWN))
      if (k.key != WXK_NUMLOCK) keys.push_back(k);
    ASSERT_FALSE(keys.empty());
    EXPECT_EQ(keys.back().key, c.code);
    EXPECT_EQ(keys.back().shift, c.shift);
    EXPECT_EQ(keys.back().control, c.control);
  }
}

TEST_F(XInput, TypesTextTheLayoutHasAndTextItLacks) {
  // Inside the entry's text area: its frame takes clicks but not the focus.
  ASSERT_TRUE(Click(text, {20, text->GetClientSize().y / 2}));
  ASSERT_EQ(wxWindow::FindFocus(), text);
  ASSERT_TRUE(Type(u8"aZ! 1.5 é中"));
  EXPECT_EQ(text->GetValue().utf8_string(), u8"aZ! 1.5 é中");
  ASSERT_TRUE(Type("\b"));
  EXPECT_EQ(text->GetValue().utf8_string(), u8"aZ! 1.5 é");
  EXPECT_FALSE(Type("\xff"));  // not UTF-8
}

// On a layout switched to, a character is typed with the key and the
// levels that make it there (AltGr for @ and { on a German keyboard,
// which the toolkit reports as Ctrl and Alt held), its own letters by
// their keys; switched back, the display's own layout is in use again.
TEST_F(XInput, TypesWithTheLevelsOfTheLayoutInUse) {
  ASSERT_TRUE(Click(text, {20, text->GetClientSize().y / 2}));
  ASSERT_EQ(wxWindow::FindFocus(), text);
  std::vector<std::pair<wxChar, bool>> chars;  // with AltGr
  text->Bind(wxEVT_CHAR, [&](wxKeyEvent &e) {
    chars.emplace_back(e.GetUnicodeKey(), e.ControlDown() && e.AltDown());
    e.Skip();
  });
  ASSERT_TRUE(UseLayout("de"));
  ASSERT_TRUE(Type(u8"@a\u00E4{\u00DF"));
  ASSERT_TRUE(UseLayout("us"));
  EXPECT_EQ(text->GetValue().utf8_string(), u8"@a\u00E4{\u00DF");
  const std::vector<std::pair<wxChar, bool>> want{
      {L'@', true}, {L'a', false}, {L'\u00E4', false}, {L'{', true}, {L'\u00DF', false}};
  EXPECT_EQ(chars, want);
  Display *d = XOpenDisplay(nullptr);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(XkbKeycodeToKeysym(d, XKeysymToKeycode(d, XK_q), 0, 2), static_cast<KeySym>(NoSymbol))
      << "the German layout is still in use";
  XCloseDisplay(d);
}

}  // namespace

// Every GUI test runs with the toolkit started; an assert of the toolkit
// (here one raised on purpose) then fails the running test.
TEST_F(XInput, AToolkitAssertFailsTheTest) {
  EXPECT_NONFATAL_FAILURE(wxFAIL_MSG("raised on purpose"), "raised on purpose");
  EXPECT_NONFATAL_FAILURE(wxASSERT(1 + 1 == 3), "1 + 1 == 3");
}
