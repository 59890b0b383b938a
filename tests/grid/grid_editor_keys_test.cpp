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

using namespace gridtest;

namespace {

// Every printable ASCII character but the space, one text each.
std::vector<std::string> PrintableAscii() {
  std::vector<std::string> all;
  for (char c = '!'; c <= '~'; ++c) all.emplace_back(1, c);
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
  // Ends whatever edit is still open, by Escape where the editor has the
  // keyboard, else from the grid: a case that went wrong leaves none for
  // the next.
  void CloseAnyEditor() {
    if (grid->GetEditingCell() == CCellID()) return;
    Key(XK_Escape);
    if (grid->GetEditingCell() != CCellID()) grid->CancelEditing();
    SettleUntil([this] { return grid->GetEditingCell() == CCellID(); }, 5);
  }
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
  // Makes (row, col) the focus cell by clicks (never one on the focus
  // cell, which would edit it), the grid holding the keyboard, scrolled
  // to its start.
  bool FocusOn(int row, int col) {
    grid->EnsureVisible(1, 1);  // a key that went to the grid may have scrolled it
    if (grid->GetFocusCell() == CCellID(row, col) && !Click(grid, Mid(row + 4, col))) return false;
    return Click(grid, Mid(row, col)) &&
           SettleUntil([&] { return grid->GetFocusCell() == CCellID(row, col) && KeysIn(grid); }, 5);
  }
  // The line the open list editor's dropped list shows highlighted.
  int Highlighted() const {
    CInPlaceList* list = List();
    auto* lines = list ? dynamic_cast<wxVListBox*>(list->GetPopupControl()->GetControl()) : nullptr;
    return lines ? lines->GetSelection() : -2;
  }
  static int IndexOf(const std::vector<std::string>& options, const std::string& option) {
    const auto at = std::find(options.begin(), options.end(), option);
    return at == options.end() ? wxNOT_FOUND : static_cast<int>(at - options.begin());
  }
  CInPlaceDateTime* Picker() const {
    for (wxWindow* child : grid->GetChildren())
      if (auto* picker = dynamic_cast<CInPlaceDateTime*>(child); picker && picker->IsShown()) return picker;
    return nullptr;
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
  typed.push_back("-5");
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

// An edit open when the user goes to another window of the program ends
// there, its text written; back in this window the grid has the keyboard,
// so the first key moves the focus cell.
TEST_F(GridEditorKeys, EditEndsWhenTheWindowIsLeftAndTheGridHasTheKeysOnReturn) {
  struct Kind {
    const char* name;
    int col;
    std::function<void()> make;
    std::function<bool()> change;       // in the open editor
    std::function<std::string()> shown;  // by the open editor
  };
  const Kind kinds[] = {
      {"text", 2, [this] { MakeCell(2, 2, CGridCell::GetThisClass(), "hello"); }, [] { return Type("7"); },
       [this] { return Field()->GetValue().utf8_string(); }},
      {"digits", 3, [this] { MakeCell(2, 3, CGridCellNumeric::GetThisClass(), "12"); }, [] { return Type("3"); },
       [this] { return Field()->GetValue().utf8_string(); }},
      {"date", 4,
       [this] {
         ASSERT_TRUE(grid->SetCellType(2, 4, CGridCellDateTime::GetThisClass()));
         auto* cell = static_cast<CGridCellDateTime*>(grid->GetCell(2, 4));
         cell->Init(DTS_SHORTDATEFORMAT);
         cell->SetTime(1700000000);
       },
       [] { return Key(XK_Up); }, [this] { return Picker()->GetDisplayText(); }},
  };
  struct Closer {
    void operator()(wxFrame* f) const {
      f->Destroy();
      Settle();
    }
  };
  std::unique_ptr<wxFrame, Closer> other(new wxFrame(nullptr, wxID_ANY, "other", wxPoint(760, 30), wxSize(200, 150)));
  new wxTextCtrl(other.get(), wxID_ANY);
  other->Show();
  Settle(100);
  for (const Kind& kind : kinds) {
    SCOPED_TRACE(kind.name);
    kind.make();
    ASSERT_TRUE(FocusOn(2, kind.col));
    ASSERT_TRUE(Key(XK_F2));
    ASSERT_TRUE(grid->IsCellBeingEdited(2, kind.col));
    ASSERT_TRUE(kind.change());
    const std::string shown = kind.shown();
    ASSERT_TRUE(FocusTopLevel(other.get()));
    EXPECT_TRUE(SettleUntil([this] { return grid->GetEditingCell() == CCellID(); }, 5)) << "the edit is still open";
    EXPECT_EQ(grid->GetItemText(2, kind.col), shown);
    ASSERT_TRUE(FocusTopLevel(frame));
    EXPECT_TRUE(SettleUntil([this] { return KeysIn(grid); }, 5)) << "the grid does not have the keyboard";
    ASSERT_TRUE(Key(XK_Down));
    EXPECT_EQ(grid->GetFocusCell(), CCellID(3, kind.col));
    CloseAnyEditor();
  }
}

// In a drop-list a typed letter picks the next option starting with it,
// whatever its case, from the option after the one shown, round to the
// first; the list shows it highlighted and Return writes it.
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
