// What an open editor refuses (a text past the most its field takes, a
// character a digits-only field takes none of) is refused without ending
// the edit: the field is left as it was, with the keyboard, and a note
// beside it says why. What it takes is measured as it will be once taken.
// And an edit whose dropped list a click elsewhere closes ends there, as
// any other loss of the keyboard ends it.
#include <wx/dialog.h>
#include <wx/display.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "grid_editor_fixture.h"
#include "x_windows.h"

#include <gdk/gdkx.h>

using namespace gridtest;

namespace {

namespace xw = testsupport::xwindows;

class GridEditorRefusal : public GridEditorInput {
 protected:
  // The ways a text comes into an open editor's field.
  enum class Way { kCtrlV, kMenu, kTyped, kMiddle, kDrop };
  // The editors with a text field.
  enum class Kind { kText, kDigits, kDropDown };

  void SetUp() override {
    GridEditorInput::SetUp();
    // A field in a window of its own, where a drag onto an editor starts:
    // a press there leaves the keyboard where it is, as a press in another
    // program's window does (a press in a field of the grid's own window
    // takes the keyboard, which ends the edit before anything is dragged).
    elsewhere = new wxFrame(nullptr, wxID_ANY, "elsewhere", wxPoint(40, 520), wxSize(420, 40));
    source = new wxTextCtrl(elsewhere, wxID_ANY, "", wxPoint(0, 0), wxSize(420, 40));
    elsewhere->Show();
    Settle(100);
    ASSERT_TRUE(FocusTopLevel(frame));
  }
  void TearDown() override {
    if (elsewhere) elsewhere->Destroy();
    GridEditorInput::TearDown();
  }

  // Turns the cell into one of kind holding text.
  void Make(int row, int col, Kind kind, const std::string& text) {
    if (kind == Kind::kDropDown)
      MakeCombo(row, col, CBS_DROPDOWN, text, {"alpha", "beta", "gamma"});
    else
      MakeCell(row, col, kind == Kind::kDigits ? CGridCellNumeric::GetThisClass() : CGridCell::GetThisClass(), text);
  }
  // Makes (row, col) the focus cell, from another, and opens its editor
  // by F2.
  void OpenByF2(int row, int col) {
    ASSERT_TRUE(Click(grid, Mid(row + 5, col)));
    ASSERT_TRUE(Click(grid, Mid(row, col)));
    ASSERT_TRUE(Key(XK_F2));
    ASSERT_TRUE(SettleUntil([&] { return grid->IsCellBeingEdited(row, col) && FieldHasKeys(Field()); }, 5));
  }
  // Ends whatever editor or menu is still open, as a user would by
  // Escape, and waits for it and its note to be gone.
  void CloseAll() {
    for (int tries = 0; tries < 3 && (Field() || List() || CheckList() || grid->GetEditingCell() != CCellID());
         ++tries) {
      Key(XK_Escape);
      SettleUntil([&] { return !Field() && !List() && !CheckList(); }, 2);
    }
    if (grid->GetEditingCell() != CCellID()) grid->StopEditing();
    SettleUntil([&] { return !Note(); }, 10);
  }
  // The keyboard is in the field. wx names a combo's own field by the
  // combo, so there the toolkit is asked which of its widgets has it.
  static bool FieldHasKeys(wxTextCtrl* field) {
    if (!field) return false;
    if (KeysIn(field)) return true;
    return wxWindow::FindFocus() == field->GetParent() && gtk_widget_has_focus(field->GetHandle());
  }
  // The edit-ended notices for (row, col).
  int EndedFor(int row, int col) const {
    int n = 0;
    for (const Notice& x : notices) n += x.code == GRID_EDIT_ENDED && x.row == row && x.col == col;
    return n;
  }
  // A point of the field right of its text when the caret is at the end
  // of a short one: what comes in there lands at the caret.
  static wxPoint RightInside(wxWindow* field) {
    const wxSize size = field->GetClientSize();
    return wxPoint(size.x - 6, size.y / 2);
  }
  // Drags the whole of text from the other window's field onto target
  // with the pointer, as a user drags a selection.
  bool DropFromSource(const std::string& text, wxWindow* target, wxPoint at) {
    source->ChangeValue(wxString::FromUTF8(text));
    source->SelectAll();
    Settle(50);
    const wxPoint grip(20, source->GetClientSize().y / 2);
    if (!Press(source, grip)) return false;
    // Past the drag threshold, then over to the target in steps, as a
    // hand moves.
    bool ok = MoveTo(source, grip + wxPoint(15, 0)) && MoveTo(source, grip + wxPoint(30, -5));
    const wxPoint from = source->ClientToScreen(grip + wxPoint(30, -5)), to = target->ClientToScreen(at);
    for (int i = 1; ok && i <= 6; ++i) ok = MoveTo(target, target->ScreenToClient(from + (to - from) * i / 6));
    return Release(target, at) && ok;
  }

  // The window lies wholly on the screen.
  static bool WhollyOnScreen(wxWindow* w) { return wxDisplay(0u).GetGeometry().Contains(w->GetScreenRect()); }

  // A text as a failure shows it: a long one by its ends and its length.
  static std::string Shown(const std::string& text) {
    if (text.size() <= 40) return "\"" + text + "\"";
    return "\"" + text.substr(0, 16) + "..." + text.substr(text.size() - 16) + "\" (" + std::to_string(text.size()) +
           " bytes)";
  }
  static testing::AssertionResult SameText(const char* got, const char* want, const std::string& a,
                                           const std::string& b) {
    if (a == b) return testing::AssertionSuccess();
    return testing::AssertionFailure() << got << " is " << Shown(a) << ", not " << Shown(b) << " (" << want << ")";
  }
  // A cell as a failure shows it.
  static std::string At(const CCellID& cell) { return std::to_string(cell.row) + "," + std::to_string(cell.col); }

  wxFrame* elsewhere = nullptr;
  wxTextCtrl* source = nullptr;
};

}  // namespace

// A refused change, by each way in and in each editor with a text field:
// no box, a note beside the field that takes no keys and says why, the
// field and its selection as they were, the edit open and the cell
// unwritten; the next key goes into the field and takes the note away;
// Return writes the field, Escape the cell's text.
TEST_F(GridEditorRefusal, RefusedChangeLeavesTheEditOpenAndANoteSaysWhy) {
  struct Case {
    const char* name;
    Kind kind;
    std::string start;  // the cell's text
    bool selectAll;     // Ctrl+A, else End
    std::string typed;  // typed before the refused change
    Way way;
    std::string payload;  // pasted, dragged, or typed
    std::string says;     // what the note says: the bytes it would take (and the most), or "digits"
    std::string next;     // typed after it; "\b" is Backspace
    bool write;           // Return, else Escape
  };
  const std::string full(kFieldMostBytes, 'x'), fullDigits(kFieldMostBytes, '7');
  const std::string big(600, 'w'), huge(70000, 'w');
  const Case cases[] = {
      {"text, Ctrl+V after typing", Kind::kText, "hello", false, "XYZ", Way::kCtrlV, big, "608 bytes", "Q", false},
      {"text, Ctrl+V over all", Kind::kText, "hello world", true, "", Way::kCtrlV, huge, "70,000 bytes", "Q", true},
      {"text, the field's menu", Kind::kText, "hello", false, "", Way::kMenu, big, "605 bytes", "Q", true},
      {"text, a key at the most", Kind::kText, full, false, "", Way::kTyped, "7", "513 bytes", "\b", true},
      {"text, a middle click", Kind::kText, "hello", false, "", Way::kMiddle, big, "605 bytes", "Q", true},
      {"text, a drop", Kind::kText, "hello", false, "", Way::kDrop, big, "605 bytes", "Q", true},
      {"digits, a letter typed", Kind::kDigits, "123", false, "", Way::kTyped, "x", "digits", "4", true},
      {"digits, the field's menu", Kind::kDigits, "123", false, "", Way::kMenu, "12a", "digits", "4", true},
      {"digits, a middle click", Kind::kDigits, "123", false, "", Way::kMiddle, "-4.5", "digits", "4", true},
      {"digits, a drop on a full field", Kind::kDigits, fullDigits, false, "", Way::kDrop, "1234567890", "522 bytes",
       "\b", true},
      {"drop-down, Ctrl+V", Kind::kDropDown, "hello", false, "", Way::kCtrlV, big, "605 bytes", "Q", true},
      {"drop-down, a key at the most", Kind::kDropDown, full, false, "", Way::kTyped, "7", "513 bytes", "\b", true},
  };
  const int row = 2, col = 2;
  bool waitedOut = false;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    notices.clear();
    Make(row, col, c.kind, c.start);
    OpenByF2(row, col);
    ASSERT_TRUE(c.selectAll ? Key(XK_a, kControl) : Key(XK_End));
    ASSERT_TRUE(Type(c.typed));
    wxTextCtrl* field = Field();
    ASSERT_TRUE(field != nullptr);
    const std::string before = field->GetValue().utf8_string();
    long from = 0, to = 0;
    field->GetSelection(&from, &to);
    const size_t boxes = Boxes().size();

    switch (c.way) {
      case Way::kCtrlV:
        PutOnClipboard(c.payload);
        ASSERT_TRUE(Key(XK_v, kControl));
        break;
      case Way::kMenu:
        PutOnClipboard(c.payload);
        ASSERT_TRUE(Click(field, RightInside(field), Button::kRight));
        ASSERT_TRUE(Key(XK_p));  // the menu's Paste
        break;
      case Way::kTyped:
        ASSERT_TRUE(Type(c.payload));
        break;
      case Way::kMiddle:
        PutOnPrimary(c.payload);
        ASSERT_TRUE(Click(field, RightInside(field), Button::kMiddle));
        break;
      case Way::kDrop:
        ASSERT_TRUE(DropFromSource(c.payload, field, RightInside(field)));
        EXPECT_EQ(source->GetValue().utf8_string(), c.payload) << "the dragged text is kept where it was";
        break;
    }
    SettleUntil([&] { return Note() || Boxes().size() > boxes || !Field(); }, 5);
    EXPECT_EQ(Boxes().size(), boxes) << (Boxes().empty() ? "" : Boxes().back());
    wxWindow* note = Note();
    EXPECT_NE(note, nullptr);
    const std::string says = note ? note->GetLabel().utf8_string() : "";
    EXPECT_NE(says.find(c.says), std::string::npos) << says;
    if (c.says != "digits") {
      EXPECT_NE(says.find(GroupedDigits(kFieldMostBytes) + " bytes"), std::string::npos) << says;
    }
    if (Field() != field) {
      ADD_FAILURE() << "the edit ended";
      CloseAll();
      continue;
    }
    EXPECT_PRED_FORMAT2(SameText, field->GetValue().utf8_string(), before);
    long nowFrom = -1, nowTo = -1;
    field->GetSelection(&nowFrom, &nowTo);
    EXPECT_EQ(nowFrom, from);
    EXPECT_EQ(nowTo, to);
    EXPECT_TRUE(FieldHasKeys(field));
    EXPECT_EQ(Ended(), 0);
    EXPECT_PRED_FORMAT2(SameText, grid->GetItemText(row, col), c.start);
    if (c.kind == Kind::kDropDown) {
      CInPlaceList* list = List();
      ASSERT_NE(list, nullptr);
      if (c.way == Way::kCtrlV || c.way == Way::kTyped) {
        EXPECT_TRUE(list->IsPopupShown());
      }
      if (note && list->IsPopupShown()) {
        EXPECT_GE(StackPlace(list->GetPopupWindow()), 0);
        EXPECT_GT(StackPlace(note), StackPlace(list->GetPopupWindow())) << "the note is under the dropped list";
        EXPECT_TRUE(WhollyOnScreen(note));
      }
    }
    // Once, the note is left to go by itself; the edit stays.
    if (note && !waitedOut) {
      waitedOut = true;
      EXPECT_TRUE(SettleUntil([&] { return !Note(); }, 10)) << "the note stays";
      EXPECT_TRUE(Field() == field);
      EXPECT_TRUE(FieldHasKeys(field));
    }

    ASSERT_TRUE(Type(c.next));
    EXPECT_EQ(Note(), nullptr);
    std::string after = before;
    if (c.next == "\b")
      after.erase(from == to ? from - 1 : from, from == to ? 1 : to - from);
    else
      after.replace(from, to - from, c.next);
    EXPECT_PRED_FORMAT2(SameText, field->GetValue().utf8_string(), after);
    ASSERT_TRUE(Key(c.write ? XK_Return : XK_Escape));
    EXPECT_TRUE(SettleUntil([&] { return !grid->IsCellBeingEdited(row, col); }, 5));
    EXPECT_PRED_FORMAT2(SameText, grid->GetItemText(row, col), c.write ? after : c.start);
    EXPECT_EQ(EndedFor(row, col), c.write ? 1 : 0);
    CloseAll();
  }
}

// In a dialog, the refusal leaves the dialog and its edit open; the
// dialog closed with a note up takes the note and the edit with it.
TEST_F(GridEditorRefusal, InADialogTheRefusalLeavesDialogAndEditOpen) {
  frame->Destroy();
  frame = nullptr;
  auto* dialog = new wxDialog(nullptr, wxID_ANY, "settings", wxPoint(40, 30), wxSize(700, 500));
  const std::unique_ptr<wxDialog, void (*)(wxDialog*)> gone(dialog, [](wxDialog* d) {
    d->Destroy();
    Settle();
  });
  grid = MakeGrid(dialog, 10, 3);
  (new wxButton(dialog, wxID_OK, "OK", wxPoint(20, 420)))->SetDefault();
  Listen(dialog);
  MakeCell(1, 1, CGridCell::GetThisClass(), "hello");
  dialog->Show();
  Settle(200);
  ASSERT_TRUE(FocusTopLevel(dialog));
  ASSERT_TRUE(Click(grid, Mid(1, 1)));
  ASSERT_TRUE(Key(XK_F2));
  ASSERT_TRUE(Field() != nullptr);
  ASSERT_TRUE(Key(XK_End));
  PutOnClipboard(std::string(600, 'w'));
  ASSERT_TRUE(Key(XK_v, kControl));
  SettleUntil([&] { return Note() || !Boxes().empty() || !Field(); }, 5);
  EXPECT_TRUE(Boxes().empty());
  EXPECT_NE(Note(), nullptr);
  EXPECT_TRUE(dialog->IsShown());
  ASSERT_TRUE(Field() != nullptr) << "the edit ended";
  EXPECT_EQ(Field()->GetValue().utf8_string(), "hello");
  EXPECT_TRUE(FieldHasKeys(Field()));
  ASSERT_TRUE(Key(XK_Escape));
  EXPECT_TRUE(dialog->IsShown());
  EXPECT_TRUE(Field() == nullptr);
  EXPECT_EQ(grid->GetItemText(1, 1), "hello");
  EXPECT_EQ(Ended(), 0);

  // Closed while a note is up, as a window manager's close button closes
  // it: the note goes with the dialog, and the edit as a cancel.
  ASSERT_TRUE(Key(XK_F2));
  ASSERT_TRUE(Field() != nullptr);
  ASSERT_TRUE(Type("XYZ"));
  ASSERT_TRUE(Key(XK_v, kControl));
  ASSERT_TRUE(SettleUntil([&] { return Note() != nullptr; }, 5));
  wxWindow* note = Note();
  xw::RequestClose(GDK_WINDOW_XID(gtk_widget_get_window(dialog->GetHandle())));
  EXPECT_TRUE(SettleUntil([&] { return !dialog->IsShown(); }, 5)) << "the dialog stayed";
  EXPECT_EQ(Note(), nullptr);
  EXPECT_EQ(StackPlace(note), -1) << "the note is still on the screen";
  EXPECT_EQ(grid->GetItemText(1, 1), "hello");
  EXPECT_EQ(Ended(), 0);
}

// A numeric cell keeps what was typed: a paste of more than digits is
// refused as it comes, with a note, so the digits typed are written; a
// paste of digits is taken; a typed sign or point is refused and told.
TEST_F(GridEditorRefusal, NumericEditorRefusesNonDigitsAndKeepsWhatWasTyped) {
  const int row = 2, col = 3;
  MakeCell(row, col, CGridCellNumeric::GetThisClass(), "123");
  OpenByF2(row, col);
  ASSERT_TRUE(Key(XK_End));
  ASSERT_TRUE(Type("4"));
  PutOnClipboard("-4.5e3");
  ASSERT_TRUE(Key(XK_v, kControl));
  SettleUntil([&] { return Note() || !Boxes().empty() || !Field(); }, 5);
  EXPECT_TRUE(Boxes().empty());
  ASSERT_TRUE(Field() != nullptr) << "the edit ended";
  EXPECT_EQ(Field()->GetValue().utf8_string(), "1234");
  EXPECT_NE(Note(), nullptr);
  if (Note()) {
    EXPECT_NE(Note()->GetLabel().Find("digits"), wxNOT_FOUND) << Note()->GetLabel();
  }
  ASSERT_TRUE(Key(XK_Return));
  EXPECT_EQ(grid->GetItemText(row, col), "1234");
  EXPECT_EQ(EndedFor(row, col), 1);

  // Digits are taken.
  ASSERT_TRUE(Key(XK_F2));
  ASSERT_TRUE(Field() != nullptr);
  ASSERT_TRUE(Key(XK_End));
  PutOnClipboard("56");
  ASSERT_TRUE(Key(XK_v, kControl));
  EXPECT_EQ(Field()->GetValue().utf8_string(), "123456");
  EXPECT_EQ(Note(), nullptr);
  ASSERT_TRUE(Key(XK_Return));
  EXPECT_EQ(grid->GetItemText(row, col), "123456");

  // A sign and a point, typed.
  for (const char* typed : {"-", "."}) {
    SCOPED_TRACE(typed);
    ASSERT_TRUE(Key(XK_F2));
    ASSERT_TRUE(Field() != nullptr);
    ASSERT_TRUE(Key(XK_End));
    ASSERT_TRUE(Type(typed));
    EXPECT_EQ(Field()->GetValue().utf8_string(), "123456");
    EXPECT_TRUE(SettleUntil([&] { return Note() != nullptr; }, 2)) << "no note";
    EXPECT_TRUE(Boxes().empty());
    ASSERT_TRUE(Key(XK_Escape));
    EXPECT_EQ(grid->GetItemText(row, col), "123456");
    CloseAll();
  }
  CloseAll();
}

// A text dragged within its own field is measured once it has moved: a
// full field stays as long, and the move is taken.
TEST_F(GridEditorRefusal, TextMovedWithinAFullFieldIsTaken) {
  const int row = 2, col = 1;
  // Wide enough to show the text moved and where it goes.
  grid->SetColumnWidth(col, 400);
  const std::string moved = "ABCDEFGHIJ", rest(kFieldMostBytes - moved.size(), 'x');
  MakeCell(row, col, CGridCell::GetThisClass(), moved + rest);
  OpenByF2(row, col);
  ASSERT_TRUE(Key(XK_Home));
  for (size_t i = 0; i < moved.size(); ++i) ASSERT_TRUE(Key(XK_Right, kShift));
  wxTextCtrl* field = Field();
  long from = -1, to = -1;
  field->GetSelection(&from, &to);
  ASSERT_EQ(from, 0);
  ASSERT_EQ(to, 10);
  // Pressed on the selection, past the drag threshold, released some
  // thirty characters on.
  const int y = field->GetClientSize().y / 2;
  const wxPoint grip(3 + field->GetTextExtent("ABCDE").x, y);
  const wxPoint drop(3 + field->GetTextExtent(moved + std::string(30, 'x')).x, y);
  ASSERT_LT(drop.x, field->GetClientSize().x);
  ASSERT_TRUE(Press(field, grip));
  for (int i = 1; i <= 6; ++i) ASSERT_TRUE(MoveTo(field, grip + (drop - grip) * i / 6));
  ASSERT_TRUE(Release(field, drop));
  SettleUntil([&] { return Field() != field || !Boxes().empty() || field->GetValue() != moved + rest; }, 5);
  EXPECT_TRUE(Boxes().empty()) << (Boxes().empty() ? "" : Boxes().front());
  EXPECT_EQ(Note(), nullptr);
  ASSERT_TRUE(Field() == field) << "the edit ended";
  const std::string now = field->GetValue().utf8_string();
  const size_t at = now.find(moved);
  EXPECT_EQ(now.size(), kFieldMostBytes);
  EXPECT_TRUE(at != std::string::npos && at > 0) << Shown(now);
  if (at != std::string::npos) {
    EXPECT_PRED_FORMAT2(SameText, std::string(now).erase(at, moved.size()), rest);
  }
  EXPECT_TRUE(FieldHasKeys(field));
  ASSERT_TRUE(Key(XK_Return));
  EXPECT_PRED_FORMAT2(SameText, grid->GetItemText(row, col), now);
  EXPECT_EQ(EndedFor(row, col), 1);
  CloseAll();
}

// A list editor whose dropped list a click on another cell closes ends
// there: what was chosen, ticked or typed is written, and the click does
// what it does on the grid.
TEST_F(GridEditorRefusal, ClickOnAnotherCellClosesTheListAndEndsTheEdit) {
  struct Case {
    const char* name;
    std::function<void(int, int)> make;  // the cell
    std::function<void()> work;          // once it is open
  };
  const Case cases[] = {
      {"drop-list",
       [&](int r, int c) {
         MakeCombo(r, c, CBS_DROPDOWNLIST, "beta", {"alpha", "beta", "gamma"});
       },
       [&] {
         ASSERT_TRUE(Key(XK_Down));
         ASSERT_NE(List(), nullptr);
         EXPECT_EQ(List()->GetValue(), "gamma");
       }},
      {"check list",
       [&](int r, int c) {
         MakeCell(r, c, CGridCellCheckCombo::GetThisClass(), "", {"A", "B", "C"});
       },
       [&] {
         ASSERT_TRUE(Key(XK_Down));
         ASSERT_TRUE(Key(XK_space));
         ASSERT_NE(CheckList(), nullptr);
         ASSERT_NE(CheckList()->GetText(), "");
       }},
      {"drop-down",
       [&](int r, int c) {
         MakeCombo(r, c, CBS_DROPDOWN, "beta", {"alpha", "beta", "gamma"});
       },
       [&] {
         ASSERT_TRUE(Type("x"));
         ASSERT_TRUE(Field() != nullptr);
         EXPECT_EQ(Field()->GetValue(), "betax");
       }},
  };
  const int row = 2, col = 2;
  const CCellID clicked(8, 5);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    notices.clear();
    c.make(row, col);
    ASSERT_TRUE(Click(grid, Mid(row + 5, col)));
    ASSERT_TRUE(Click(grid, Mid(row, col)));
    ASSERT_TRUE(Key(XK_F2));
    ASSERT_TRUE(SettleUntil([&] { return grid->IsCellBeingEdited(row, col); }, 5));
    c.work();
    if (HasFatalFailure()) return;
    // What the edit holds now, as its end would report it.
    const std::string held = CheckList() ? CheckList()->GetText()
                             : Field()   ? Field()->GetValue().utf8_string()
                             : List()    ? List()->GetValue().utf8_string()
                                         : std::string();
    ASSERT_TRUE(Click(grid, Mid(clicked.row, clicked.col)));
    EXPECT_TRUE(SettleUntil([&] { return !List() && !CheckList() && !grid->IsCellBeingEdited(row, col); }, 5))
        << "the edit is still open";
    EXPECT_EQ(grid->GetItemText(row, col), held);
    EXPECT_EQ(EndedFor(row, col), 1);
    EXPECT_EQ(At(grid->GetFocusCell()), At(clicked));
    if (grid->GetEditingCell() != CCellID()) {
      ADD_FAILURE() << "an editor is open";
      CloseAll();
      continue;
    }
    EXPECT_TRUE(KeysIn(grid));
    ASSERT_TRUE(Key(XK_Down));
    EXPECT_EQ(At(grid->GetFocusCell()), At(CCellID(clicked.row + 1, clicked.col)));
    CloseAll();
  }
}
