// Keys at the grid and in its editors: a typed character is text, only
// keys that are no characters are commands; list editors end when the
// focus is elsewhere and keep the keyboard while open.
#include <wx/vlbox.h>

#include <algorithm>
#include <functional>
#include <memory>

#include "gridcelldatetime.h"
#include "grid_editor_fixture.h"
#include "inplacedatetime.h"

#include <X11/XKBlib.h>

using namespace gridtest;

namespace {

// Every printable ASCII character, the blank too, one text each.
std::vector<std::string> PrintableAscii() {
  std::vector<std::string> all;
  for (char c = ' '; c <= '~'; ++c) all.emplace_back(1, c);
  return all;
}

std::string Named(int row, int col) { return std::to_string(row) + "-" + std::to_string(col); }

// A key with the modifiers held around it.
struct Stroke {
  KeySym key;
  unsigned mods = kNone;
};

class GridEditorKeys : public GridEditorInput {
 protected:
  // The cells of rows and columns 1 to 4 whose texts are no longer their
  // own "row-col" (except: one left out), as "(row,col)=text ".
  std::string Changed(CCellID except = CCellID()) const {
    std::string out;
    for (int r = 1; r <= 4; ++r)
      for (int c = 1; c <= 4; ++c)
        if (CCellID(r, c) != except && grid->GetItemText(r, c) != Named(r, c))
          out += "(" + std::to_string(r) + "," + std::to_string(c) + ")=" + grid->GetItemText(r, c) + " ";
    return out;
  }
  // No edit open, the texts of rows and columns 1 to 4 their own, the
  // focus cell (2, 2) with the block from it to (toRow, toCol) selected,
  // and the grid holding the keyboard.
  bool Ready(int toRow, int toCol) {
    CloseAnyEditor();
    if (!KeysIn(grid) && !(Click(grid, Mid(8, 6)) && SettleUntil([this] { return KeysIn(grid); }, 5)))
      return false;
    CloseAnyEditor();
    grid->EnsureVisible(1, 1);
    for (int r = 1; r <= 4; ++r)
      for (int c = 1; c <= 4; ++c) grid->SetItemText(r, c, Named(r, c));
    grid->SetFocusCell(2, 2);
    grid->SetSelectionArea(2, 2, toRow, toCol, true);
    notices.clear();
    return true;
  }
  CInPlaceDateTime* Picker() const {
    for (wxWindow* child : grid->GetChildren())
      if (auto* picker = dynamic_cast<CInPlaceDateTime*>(child); picker && picker->IsShown()) return picker;
    return nullptr;
  }
};

// The same on a German keyboard layout, the display's own put back after.
class GridEditorKeysGerman : public GridEditorKeys {
 protected:
  void SetUp() override {
    GridEditorKeys::SetUp();
    ASSERT_TRUE(UseLayout("de"));
  }
  void TearDown() override {
    EXPECT_TRUE(UseLayout("us"));
    GridEditorKeys::TearDown();
  }
  // The character the layout's AltGr level of a key makes.
  static std::string AltGrChar(KeySym key) {
    Display* d = testsupport::xwindows::Connection();
    const KeySym made = XkbKeycodeToKeysym(d, XKeysymToKeycode(d, key), 0, 2);
    char utf8[8] = {};
    return std::string(utf8, g_unichar_to_utf8(gdk_keyval_to_unicode(static_cast<guint>(made)), utf8));
  }
};

}  // namespace

// A character typed on a cell that is not being edited opens its editor
// holding that character in place of the text, whatever key makes it:
// none of them empties, moves, or pastes. Return writes it. The keys that
// are no characters keep their commands.
TEST_F(GridEditorKeys, TypedCharacterOnACellIsTheStartOfItsText) {
  PutOnClipboard("from the clipboard");
  std::vector<std::string> typed = PrintableAscii();
  typed.insert(typed.end(), {"-5", " x"});
  for (const std::string& text : typed) {
    SCOPED_TRACE("typed " + text);
    ASSERT_TRUE(Ready(3, 3));
    ASSERT_TRUE(Type(text));
    EXPECT_EQ(grid->GetFocusCell(), CCellID(2, 2));
    EXPECT_EQ(Changed(), "");
    wxTextCtrl* field = Field();
    EXPECT_NE(field, nullptr) << "no editor opened";
    if (!field) continue;
    EXPECT_EQ(field->GetValue().utf8_string(), text);
    ASSERT_TRUE(Key(XK_Return));
    EXPECT_EQ(Field(), nullptr);
    EXPECT_EQ(grid->GetItemText(2, 2), text);
    EXPECT_EQ(Changed(CCellID(2, 2)), "");
    EXPECT_EQ(grid->GetFocusCell(), CCellID(2, 2));
  }

  // Ctrl+C copies the block, Delete empties it, an arrow moves.
  ASSERT_TRUE(Ready(3, 3));
  ASSERT_TRUE(Key(XK_c, kControl));
  std::string copied;
  ASSERT_TRUE(grid->GetClipboardText(&copied));
  EXPECT_EQ(copied, "2-2\t2-3\r\n3-2\t3-3");
  ASSERT_TRUE(Key(XK_Delete));
  for (CCellID cell : {CCellID(2, 2), CCellID(2, 3), CCellID(3, 2), CCellID(3, 3)})
    EXPECT_EQ(grid->GetItemText(cell.row, cell.col), "") << cell.row << "," << cell.col;
  ASSERT_TRUE(Key(XK_Right));
  EXPECT_EQ(grid->GetFocusCell(), CCellID(2, 3));
  EXPECT_EQ(Field(), nullptr);
}

// Inside an edit started by typing, every character is text too: none
// ends the edit or moves on, however the grid reads its key.
TEST_F(GridEditorKeys, TypedCharacterInsideAnEditIsText) {
  std::vector<std::string> typed = PrintableAscii();
  typed.insert(typed.end(), {"don't", "a(b"});
  for (const std::string& text : typed) {
    SCOPED_TRACE("typed x" + text);
    ASSERT_TRUE(Ready(2, 2));
    ASSERT_TRUE(Type("x" + text + "\n"));
    EXPECT_EQ(grid->GetItemText(2, 2), "x" + text);
    EXPECT_EQ(grid->GetFocusCell(), CCellID(2, 2));
    EXPECT_EQ(Ended(), 1);
    EXPECT_EQ(Changed(CCellID(2, 2)), "");
    EXPECT_EQ(grid->GetEditingCell(), CCellID());
  }
}

// An edit opened by F2 or a click keeps Up, Down, Page Up and Page Down
// for itself, in text and digits-only cells: the edit stays open and
// Return writes what was typed.
TEST_F(GridEditorKeys, UpDownAndPageKeysStayInAnEditOpenedByF2OrAClick) {
  struct Kind {
    const char* name;
    const GridCellClass* kind;
    std::string text, typed;
  };
  const Kind kinds[] = {{"text", CGridCell::GetThisClass(), "hello", "9"},
                        {"digits", CGridCellNumeric::GetThisClass(), "12", "3"}};
  const std::pair<const char*, KeySym> keys[] = {
      {"Up", XK_Up}, {"Down", XK_Down}, {"Page Up", XK_Page_Up}, {"Page Down", XK_Page_Down}};
  for (const Kind& kind : kinds)
    for (const bool byClick : {false, true})
      for (const auto& [keyName, key] : keys) {
        SCOPED_TRACE(std::string(kind.name) + (byClick ? ", opened by a click, " : ", opened by F2, ") + keyName);
        CloseAnyEditor();
        MakeCell(2, 2, kind.kind, kind.text);
        ASSERT_TRUE(FocusOn(2, 2));
        notices.clear();
        ASSERT_TRUE(byClick ? Click(grid, Mid(2, 2)) : Key(XK_F2));
        ASSERT_NE(Field(), nullptr);
        ASSERT_TRUE(Type(kind.typed));
        ASSERT_TRUE(Key(key));
        const std::string written = kind.text + kind.typed;
        EXPECT_TRUE(grid->IsCellBeingEdited(2, 2));
        EXPECT_EQ(Ended(), 0);
        EXPECT_EQ(grid->GetFocusCell(), CCellID(2, 2));
        wxTextCtrl* field = Field();
        EXPECT_NE(field, nullptr) << "the edit ended";
        if (!field) continue;
        EXPECT_EQ(field->GetValue().utf8_string(), written);
        ASSERT_TRUE(Key(XK_Return));
        EXPECT_EQ(grid->GetItemText(2, 2), written);
        EXPECT_EQ(Ended(), 1);
      }
  CloseAnyEditor();
}

// An edit open when the user goes to another window ends there, its text
// written, and the keyboard stays where the user went: the keys typed
// there go into that window's field, the grid's window is not brought
// back to the front, and no key reaches a cell. Back in the grid's window
// the grid has the keyboard, so the first key moves the focus cell.
TEST_F(GridEditorKeys, EditEndsWhenTheWindowIsLeftAndTheGridHasTheKeysOnReturn) {
  struct Kind {
    const char* name;
    int col;
    std::function<void()> make;
    std::function<bool()> open;
    std::function<bool()> change;        // in the open editor
    std::function<std::string()> shown;  // by the open editor
  };
  const auto f2 = [] { return Key(XK_F2); };
  const Kind kinds[] = {
      {"text", 2, [this] { MakeCell(2, 2, CGridCell::GetThisClass(), "hello"); }, f2, [] { return Type("7"); },
       [this] { return Field()->GetValue().utf8_string(); }},
      {"text opened by typing", 2, [this] { MakeCell(2, 2, CGridCell::GetThisClass(), "hello"); },
       [] { return Type("a"); }, [] { return Type("b"); }, [this] { return Field()->GetValue().utf8_string(); }},
      {"digits", 3, [this] { MakeCell(2, 3, CGridCellNumeric::GetThisClass(), "12"); }, f2, [] { return Type("3"); },
       [this] { return Field()->GetValue().utf8_string(); }},
      {"date", 4,
       [this] {
         ASSERT_TRUE(grid->SetCellType(2, 4, CGridCellDateTime::GetThisClass()));
         auto* cell = static_cast<CGridCellDateTime*>(grid->GetCell(2, 4));
         cell->Init(DTS_SHORTDATEFORMAT);
         cell->SetTime(1700000000);
       },
       f2, [] { return Key(XK_Up); }, [this] { return Picker()->GetDisplayText(); }},
  };
  struct Closer {
    void operator()(wxFrame* f) const {
      f->Destroy();
      Settle();
    }
  };
  std::unique_ptr<wxFrame, Closer> other(new wxFrame(nullptr, wxID_ANY, "other", wxPoint(760, 30), wxSize(200, 150)));
  auto* otherField = new wxTextCtrl(other.get(), wxID_ANY);
  other->Show();
  Settle(100);
  for (const Kind& kind : kinds) {
    SCOPED_TRACE(kind.name);
    kind.make();
    otherField->ChangeValue("");
    ASSERT_TRUE(FocusOn(2, kind.col));
    ASSERT_TRUE(kind.open());
    ASSERT_TRUE(grid->IsCellBeingEdited(2, kind.col));
    ASSERT_TRUE(kind.change());
    const std::string shown = kind.shown();
    ASSERT_TRUE(FocusTopLevel(other.get()));
    EXPECT_TRUE(SettleUntil([this] { return grid->GetEditingCell() == CCellID(); }, 5)) << "the edit is still open";
    EXPECT_EQ(grid->GetItemText(2, kind.col), shown);
    LetLaterEffectsCome();
    EXPECT_TRUE(HasXKeyboard(other.get())) << "the grid's window took the keyboard back";
    EXPECT_GT(StackPlace(other.get()), StackPlace(frame)) << "the grid's window was brought to the front";
    ASSERT_TRUE(Type("zz"));
    EXPECT_EQ(otherField->GetValue(), "zz");
    EXPECT_EQ(grid->GetEditingCell(), CCellID()) << "the keys opened an edit";
    ASSERT_TRUE(FocusTopLevel(frame));
    EXPECT_TRUE(SettleUntil([this] { return KeysIn(grid); }, 5)) << "the grid does not have the keyboard";
    ASSERT_TRUE(Key(XK_Down));
    EXPECT_EQ(grid->GetFocusCell(), CCellID(3, kind.col));
    EXPECT_EQ(grid->GetItemText(2, kind.col), shown);
    CloseAnyEditor();
  }
}

// In a drop-list a typed letter picks the next option starting with it,
// whatever its case, from the option after the one shown, round to the
// first; the list shows it highlighted and Return writes it. Case is
// folded by Unicode's rules whatever the program's locale: ä finds Äpfel,
// Ä then Ärger; д finds Да.
TEST_F(GridEditorKeys, DropListTypedLetterPicksTheNextOptionStartingWithIt) {
  struct Case {
    std::vector<std::string> options;
    std::string start, typed, written;
  };
  const std::vector<std::string> abg{"alpha", "beta", "gamma"}, abb{"alpha", "beta", "bravo"};
  const Case cases[] = {
      {abg, "beta", "g", "gamma"},
      {abg, "beta", "G", "gamma"},
      {abb, "alpha", "b", "beta"},
      {abb, "alpha", "bb", "bravo"},
      {abb, "alpha", "bbb", "beta"},
      {{"Alpha", "Beta", "Gamma"}, "Beta", "a", "Alpha"},
      {{"\u00C4rger", "apfel", "\u00C4pfel"}, "apfel", "\u00E4", "\u00C4pfel"},
      {{"\u00C4rger", "apfel", "\u00C4pfel"}, "apfel", "\u00E4\u00C4", "\u00C4rger"},
      {{"\u0414\u0430", "zz"}, "zz", "\u0434", "\u0414\u0430"},
      {{"stra\u00DFe", "\u03A3igma", "x"}, "x", "\u03C3", "\u03A3igma"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start + ", typed " + c.typed);
    CloseAnyEditor();
    MakeCombo(2, 2, CBS_DROPDOWNLIST, c.start, c.options);
    ASSERT_TRUE(FocusOn(2, 2));
    ASSERT_TRUE(Key(XK_F2));
    ASSERT_NE(List(), nullptr);
    ASSERT_TRUE(Type(c.typed));
    ASSERT_NE(List(), nullptr) << "the edit ended";
    EXPECT_EQ(Highlighted(), IndexOf(c.options, c.written));
    ASSERT_TRUE(Key(XK_Return));
    EXPECT_EQ(List(), nullptr);
    EXPECT_EQ(grid->GetItemText(2, 2), c.written);
  }
  CloseAnyEditor();
}

// The drop-down's field moves its caret and selection under Left, Right,
// Home and End, with or without Shift, as the text editor's does, with
// its list dropped or closed (by a click on its button).
TEST_F(GridEditorKeys, DropDownFieldKeysMoveTheCaretAsInTheTextEditor) {
  struct Case {
    const char* name;
    std::vector<Stroke> strokes;
    std::string typed, written;
  };
  const Case cases[] = {
      {"End, Left, Left", {{XK_End}, {XK_Left}, {XK_Left}}, "X", "abc dXef"},
      {"End, Left, Left, Right", {{XK_End}, {XK_Left}, {XK_Left}, {XK_Right}}, "X", "abc deXf"},
      {"Home", {{XK_Home}}, "X", "Xabc def"},
      {"End, Shift+Left twice", {{XK_End}, {XK_Left, kShift}, {XK_Left, kShift}}, "Z", "abc dZ"},
      {"End, Shift+Home", {{XK_End}, {XK_Home, kShift}}, "Q", "Q"},
      {"Home, Shift+End", {{XK_Home}, {XK_End, kShift}}, "R", "R"},
      {"Home, Shift+Right twice", {{XK_Home}, {XK_Right, kShift}, {XK_Right, kShift}}, "S", "Sc def"},
  };
  for (const bool dropped : {true, false})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (dropped ? ", list dropped" : ", list closed"));
      CloseAnyEditor();
      MakeCombo(2, 2, CBS_DROPDOWN, "abc def", {"one", "two", "three"});
      ASSERT_TRUE(FocusOn(2, 2));
      ASSERT_TRUE(Key(XK_F2));
      CInPlaceList* list = List();
      ASSERT_NE(list, nullptr);
      ASSERT_TRUE(list->IsPopupShown());
      if (!dropped) {
        const wxSize size = list->GetClientSize();
        ASSERT_TRUE(Click(list, wxPoint(size.x - 4, size.y / 2)));  // its button
        ASSERT_TRUE(SettleUntil([&] { return !list->IsPopupShown(); }, 5));
        ASSERT_EQ(List(), list);
        ASSERT_TRUE(KeysIn(list));
      }
      for (const Stroke& s : c.strokes) ASSERT_TRUE(Key(s.key, s.mods));
      ASSERT_TRUE(Type(c.typed));
      ASSERT_EQ(List(), list) << "the edit ended";
      EXPECT_EQ(list->IsPopupShown(), dropped);
      ASSERT_TRUE(Key(XK_Return));
      EXPECT_EQ(List(), nullptr);
      EXPECT_EQ(grid->GetItemText(2, 2), c.written);
    }
  CloseAnyEditor();
}

// In both combo styles the option the dropped list shows highlighted after
// a key is the one Return writes. In the drop-list Home, End, Page Up and
// Page Down go to the options; in the drop-down Home and End belong to
// the field, the arrows and page keys walk the options (Down from a text
// that is no option: the first).
TEST_F(GridEditorKeys, ListEditorHighlightsTheOptionReturnWrites) {
  struct Case {
    uint32_t style;
    const char* name;
    std::string start;
    KeySym key;
    std::string written;
  };
  const std::vector<std::string> options{"alpha", "beta", "gamma"};
  const Case cases[] = {
      {CBS_DROPDOWNLIST, "End", "beta", XK_End, "gamma"},
      {CBS_DROPDOWNLIST, "Home", "beta", XK_Home, "alpha"},
      {CBS_DROPDOWNLIST, "Page Down", "beta", XK_Page_Down, "gamma"},
      {CBS_DROPDOWNLIST, "Page Up", "beta", XK_Page_Up, "alpha"},
      {CBS_DROPDOWNLIST, "Up", "beta", XK_Up, "alpha"},
      {CBS_DROPDOWN, "Page Down", "beta", XK_Page_Down, "gamma"},
      {CBS_DROPDOWN, "Page Up", "beta", XK_Page_Up, "alpha"},
      {CBS_DROPDOWN, "Up", "beta", XK_Up, "alpha"},
      {CBS_DROPDOWN, "Down", "beta", XK_Down, "gamma"},
      {CBS_DROPDOWN, "Down from no option", "abc def", XK_Down, "alpha"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.style == CBS_DROPDOWN ? "drop-down, " : "drop-list, ") + c.start + ", " + c.name);
    CloseAnyEditor();
    MakeCombo(2, 2, c.style, c.start, options);
    ASSERT_TRUE(FocusOn(2, 2));
    ASSERT_TRUE(Key(XK_F2));
    ASSERT_NE(List(), nullptr);
    ASSERT_TRUE(List()->IsPopupShown());
    EXPECT_EQ(Highlighted(), IndexOf(options, c.start));
    ASSERT_TRUE(Key(c.key));
    ASSERT_NE(List(), nullptr) << "the edit ended";
    EXPECT_EQ(Highlighted(), IndexOf(options, c.written));
    ASSERT_TRUE(Key(XK_Return));
    EXPECT_EQ(List(), nullptr);
    EXPECT_EQ(grid->GetItemText(2, 2), c.written);
  }
  CloseAnyEditor();
}

// Alt or the Super key held with a letter belongs to the window (a
// dialog's mnemonics, the desktop's commands): on a cell it opens no
// edit, moves nothing and changes no text.
TEST_F(GridEditorKeys, AltOrSuperWithALetterOpensNoEdit) {
  for (const unsigned mods : {unsigned(kAlt), unsigned(kSuper)}) {
    SCOPED_TRACE(mods == kAlt ? "Alt+b" : "Super+b");
    ASSERT_TRUE(Ready(2, 2));
    ASSERT_TRUE(Key(XK_b, mods));
    EXPECT_EQ(grid->GetEditingCell(), CCellID()) << "an edit opened";
    EXPECT_EQ(Field(), nullptr);
    EXPECT_EQ(grid->GetFocusCell(), CCellID(2, 2));
    EXPECT_EQ(Changed(), "");
  }
  CloseAnyEditor();
}

// On a German layout the characters made with AltGr are text like any
// other: typed on a cell with a block selected around it, each opens the
// editor holding it, inside the edit each goes in, and Return writes
// them, in a drop-down's field as in the text editor; in a drop-list each
// picks the option it starts.
TEST_F(GridEditorKeysGerman, AltGrCharactersAreText) {
  struct Made {
    KeySym key;  // held with AltGr
    std::string ch;
  };
  const Made made[] = {{XK_q, "@"},       {XK_7, "{"},    {XK_8, "["},    {XK_9, "]"},
                       {XK_0, "}"},       {XK_ssharp, "\\"}, {XK_less, "|"}, {XK_plus, "~"},
                       {XK_e, "\u20AC"}, {XK_m, "\u00B5"}};
  for (const Made& m : made) {
    SCOPED_TRACE("AltGr for " + m.ch);
    ASSERT_TRUE(Ready(3, 3));
    ASSERT_TRUE(Key(m.key, kAltGr));
    EXPECT_EQ(Changed(), "");
    wxTextCtrl* field = Field();
    EXPECT_NE(field, nullptr) << "no editor opened";
    if (!field) continue;
    EXPECT_EQ(field->GetValue().utf8_string(), m.ch);
    ASSERT_TRUE(Type("a"));
    ASSERT_TRUE(Key(m.key, kAltGr));
    ASSERT_TRUE(Key(XK_Return));
    EXPECT_EQ(grid->GetItemText(2, 2), m.ch + "a" + m.ch);
    EXPECT_EQ(Changed(CCellID(2, 2)), "");
  }

  // In a drop-down's field too.
  CloseAnyEditor();
  MakeCombo(2, 2, CBS_DROPDOWN, "x", {"one", "two"});
  ASSERT_TRUE(FocusOn(2, 2));
  ASSERT_TRUE(Key(XK_F2));
  ASSERT_NE(List(), nullptr);
  ASSERT_TRUE(Key(XK_q, kAltGr));
  ASSERT_TRUE(Key(XK_e, kAltGr));
  ASSERT_TRUE(Key(XK_Return));
  EXPECT_EQ(grid->GetItemText(2, 2), "x@\u20AC");

  const std::vector<std::string> options{"alpha", "@home", "\u20ACuro", "{x}"};
  const std::pair<KeySym, std::string> picks[] = {{XK_q, options[1]}, {XK_e, options[2]}, {XK_7, options[3]}};
  for (const auto& [key, option] : picks) {
    SCOPED_TRACE("drop-list, typed the start of " + option);
    CloseAnyEditor();
    MakeCombo(2, 2, CBS_DROPDOWNLIST, "alpha", options);
    ASSERT_TRUE(FocusOn(2, 2));
    ASSERT_TRUE(Key(XK_F2));
    ASSERT_NE(List(), nullptr);
    ASSERT_TRUE(Key(key, kAltGr));
    EXPECT_EQ(Highlighted(), IndexOf(options, option));
    ASSERT_TRUE(Key(XK_Return));
    EXPECT_EQ(grid->GetItemText(2, 2), option);
  }
  CloseAnyEditor();
}

// AltGr with x, c, v or a types the character the layout gives it and
// runs no command: the block's cells, the clipboard and the selection
// stay as they were.
TEST_F(GridEditorKeysGerman, AltGrWithALetterRunsNoCommand) {
  PutOnClipboard("from the clipboard");
  for (const KeySym key : {XK_x, XK_c, XK_v, XK_a}) {
    const std::string ch = AltGrChar(key);
    SCOPED_TRACE("AltGr+" + std::string(1, static_cast<char>(key)) + " (" + ch + ")");
    ASSERT_TRUE(Ready(3, 3));
    ASSERT_TRUE(Key(key, kAltGr));
    EXPECT_EQ(Changed(), "");
    wxTextCtrl* field = Field();
    EXPECT_NE(field, nullptr) << "no editor opened";
    if (field) {
      EXPECT_EQ(field->GetValue().utf8_string(), ch);
    }
    ASSERT_TRUE(Key(XK_Escape));
    EXPECT_EQ(Changed(), "");
    EXPECT_EQ(grid->GetSelectedCount(), 4);
    std::string clipboard;
    ASSERT_TRUE(grid->GetClipboardText(&clipboard));
    EXPECT_EQ(clipboard, "from the clipboard");
  }
  CloseAnyEditor();
}
