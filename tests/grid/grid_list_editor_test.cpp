// The list editors' life under the pointer: however a dropped list
// closes, an editor still open holds the keyboard; a click that closes a
// list acts whole on what lies under it.
#include <wx/button.h>

#include <X11/Xlib.h>

#include <functional>
#include <string>
#include <vector>

#include "grid_editor_fixture.h"

using namespace gridtest;

namespace {

class GridListEditor : public GridEditorInput {
 protected:
  void SetUp() override {
    GridEditorInput::SetUp();
    button = new wxButton(frame, wxID_ANY, "b", wxPoint(655, 10), wxSize(40, 30));
    button->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ++pressed; });
    frame->Bind(EVT_GRID_COMMAND, [this](wxCommandEvent& e) {
      ++clickNotices;
      e.Skip();
    });
    Settle(100);
  }
  // The open list editor of either kind, or null.
  wxComboCtrl* Open() const {
    if (CInPlaceList* list = List()) return list;
    return CheckList();
  }
  // The open editor holds the keyboard: the toolkit's focus is in it or
  // in the list it dropped.
  bool EditorHasKeys() const {
    wxComboCtrl* open = Open();
    if (!open) return false;
    GtkWidget* top = gtk_widget_get_toplevel(static_cast<GtkWidget*>(open->GetHandle()));
    GtkWidget* focus = GTK_IS_WINDOW(top) ? gtk_window_get_focus(GTK_WINDOW(top)) : nullptr;
    auto* own = static_cast<GtkWidget*>(open->GetHandle());
    if (focus && (focus == own || gtk_widget_is_ancestor(focus, own))) return true;
    wxWindow* list = open->GetPopupControl() ? open->GetPopupControl()->GetControl() : nullptr;
    return list && list->IsShownOnScreen() && KeysIn(list);
  }
  // A point of the open editor: its field's left end, or its arrow.
  wxPoint OnEditor(bool arrow) const {
    const wxSize size = Open()->GetClientSize();
    return wxPoint(arrow ? size.x - 4 : 6, size.y / 2);
  }

  wxButton* button = nullptr;
  int pressed = 0;
  int clickNotices = 0;
};

// A window of another client of the X server, as another program's is.
class ForeignWindow {
 public:
  ForeignWindow(int x, int y, int w, int h) : m_pDisplay(testsupport::xwindows::Connection()) {
    m_nWindow = XCreateSimpleWindow(m_pDisplay, DefaultRootWindow(m_pDisplay), x, y, w, h, 0, 0, 0xFFFFFF);
    XSelectInput(m_pDisplay, m_nWindow, ButtonPressMask);
    XMapRaised(m_pDisplay, m_nWindow);
    XSync(m_pDisplay, False);
    testsupport::xwindows::WaitUntil([this] { return testsupport::xwindows::IsMapped(m_nWindow); }, 5000);
  }
  ~ForeignWindow() {
    XDestroyWindow(m_pDisplay, m_nWindow);
    XSync(m_pDisplay, False);
  }
  ForeignWindow(const ForeignWindow&) = delete;
  ForeignWindow& operator=(const ForeignWindow&) = delete;

 private:
  Display* m_pDisplay;
  Window m_nWindow = 0;
};

}  // namespace

// A drop-list and a check list whose dropped list is closed by a click on
// the editor itself (its field or its arrow) or on another program's
// window, stay open holding the keyboard, and their keys act as with the
// list dropped: Escape puts the cell's value back, Return writes what was
// chosen or ticked, Down chooses on. A click elsewhere afterwards writes
// nothing the user escaped.
TEST_F(GridListEditor, ListClosedByAClickNotOnAnotherWindowOfTheProgramLeavesTheEditorTheKeys) {
  struct Kind {
    const char* name;
    std::function<void()> make;  // cell (2, 2)
    std::function<void()> work;  // once open
    std::string before, chosen, afterDown;
  };
  const Kind kinds[] = {
      {"drop-list", [this] { MakeCombo(2, 2, CBS_DROPDOWNLIST, "alpha", {"alpha", "beta", "gamma"}); },
       [] { ASSERT_TRUE(Key(XK_Down)); }, "alpha", "beta", "gamma"},
      {"check list", [this] { MakeCell(2, 2, CGridCellCheckCombo::GetThisClass(), "", {"A", "B", "C"}); },
       [] {
         ASSERT_TRUE(Key(XK_Down));
         ASSERT_TRUE(Key(XK_space));
       },
       "", "A", "A"},
  };
  enum Where { kField, kArrow, kForeign };
  const char* whereName[] = {"a click on its field", "a click on its arrow", "a click on another program's window"};
  struct After {
    const char* name;
    KeySym key;
  };
  const After afters[] = {{"Escape", XK_Escape}, {"Return", XK_Return}, {"Down", XK_Down}};
  ForeignWindow foreign(900, 600, 120, 80);
  for (const Kind& kind : kinds)
    for (const Where where : {kField, kArrow, kForeign})
      for (const After& after : afters) {
        SCOPED_TRACE(std::string(kind.name) + ", closed by " + whereName[where] + ", then " + after.name);
        CloseAnyEditor();
        kind.make();
        ASSERT_TRUE(FocusOn(2, 2));
        ASSERT_TRUE(Key(XK_F2));
        ASSERT_NE(Open(), nullptr);
        ASSERT_TRUE(Open()->IsPopupShown());
        kind.work();
        wxComboCtrl* open = Open();
        ASSERT_TRUE(where == kForeign ? ClickScreen(wxPoint(960, 640)) : Click(open, OnEditor(where == kArrow)));
        ASSERT_TRUE(SettleUntil([&] { return !Open() || !Open()->IsPopupShown(); }, 5)) << "the list stayed open";
        Settle(100);  // the editor's look at where the keyboard went, once the list has closed
        ASSERT_EQ(Open(), open) << "the edit ended";
        EXPECT_TRUE(EditorHasKeys()) << "an editor is open without the keyboard";
        EXPECT_EQ(grid->GetFocusCell(), CCellID(2, 2));
        ASSERT_TRUE(Key(after.key));
        EXPECT_EQ(grid->GetFocusCell(), CCellID(2, 2)) << "the key moved the focus cell";
        if (after.key == XK_Down) {
          EXPECT_EQ(Open(), open) << "Down ended the edit";
          ASSERT_TRUE(Key(XK_Return));
        }
        EXPECT_EQ(Open(), nullptr) << "the edit is still open";
        const std::string& written =
            after.key == XK_Escape ? kind.before : after.key == XK_Down ? kind.afterDown : kind.chosen;
        EXPECT_EQ(grid->GetItemText(2, 2), written);
        EXPECT_TRUE(KeysIn(grid));
        ASSERT_TRUE(Click(grid, Mid(8, 5)));
        EXPECT_EQ(grid->GetItemText(2, 2), written) << "a later click wrote another value";
      }
  CloseAnyEditor();
}

// A click that closes a dropped list acts once and whole on the window
// under it: a button is pressed once, whether the click is a tap (its
// press and release come together) or held until the list has gone; a
// cell gets the press and the release, and the grid's owner its click
// notice.
TEST_F(GridListEditor, ClickThatClosesTheListActsWholeOnWhatIsUnderIt) {
  const wxPoint onButton(20, 15);
  for (const bool checks : {false, true})
    for (const bool tap : {true, false}) {
      SCOPED_TRACE(std::string(checks ? "check list, " : "drop-list, ") + (tap ? "a tap" : "a held click"));
      CloseAnyEditor();
      if (checks) {
        MakeCell(2, 2, CGridCellCheckCombo::GetThisClass(), "", {"alpha", "beta", "gamma"});
      } else {
        MakeCombo(2, 2, CBS_DROPDOWNLIST, "alpha", {"alpha", "beta", "gamma"});
      }
      ASSERT_TRUE(FocusOn(2, 2));
      ASSERT_TRUE(Key(XK_F2));
      ASSERT_NE(Open(), nullptr);
      ASSERT_TRUE(Key(XK_Down));
      if (checks) {
        ASSERT_TRUE(Key(XK_Down) && Key(XK_space));  // beta ticked
      }
      pressed = 0;
      if (tap) {
        ASSERT_TRUE(Click(button, onButton));
      } else {
        ASSERT_TRUE(Press(button, onButton));
        ASSERT_TRUE(SettleUntil([&] { return !Open(); }, 5));
        ASSERT_TRUE(Release(button, onButton));
      }
      EXPECT_TRUE(SettleUntil([&] { return pressed > 0; }, 5)) << "the button was not pressed";
      LetLaterEffectsCome();
      EXPECT_EQ(pressed, 1);
      EXPECT_EQ(Open(), nullptr);
      EXPECT_EQ(grid->GetItemText(2, 2), "beta");
    }

  for (const bool tap : {true, false}) {
    SCOPED_TRACE(tap ? "a tap on a cell" : "a held click on a cell");
    CloseAnyEditor();
    MakeCombo(2, 2, CBS_DROPDOWNLIST, "alpha", {"alpha", "beta", "gamma"});
    ASSERT_TRUE(FocusOn(2, 2));
    ASSERT_TRUE(Key(XK_F2));
    ASSERT_NE(List(), nullptr);
    Settle(100);
    notices.clear();
    clickNotices = 0;
    if (tap) {
      ASSERT_TRUE(Click(grid, Mid(8, 5)));
    } else {
      ASSERT_TRUE(Press(grid, Mid(8, 5)));
      ASSERT_TRUE(SettleUntil([&] { return !List(); }, 5));
      ASSERT_TRUE(Release(grid, Mid(8, 5)));
    }
    LetLaterEffectsCome();
    EXPECT_EQ(List(), nullptr);
    EXPECT_EQ(grid->GetFocusCell(), CCellID(8, 5));
    EXPECT_EQ(Count(NM_CLICK), 1);
    EXPECT_EQ(clickNotices, 1);
    EXPECT_EQ(grid->GetPointerMode(), POINTER_IDLE) << "the press is still under way";
    ASSERT_TRUE(Key(XK_Down));
    EXPECT_EQ(grid->GetFocusCell(), CCellID(9, 5));
  }
}
