// The grid in real windows (a frame and a dialog) driven by real input
// through the X server: selection, resizing, editing, combo cells, and the
// faults of low rows and covered edges, checked on screen captures.
#include "grid_input_fixture.h"

#include <wx/clipbrd.h>
#include <wx/log.h>

#include "editornote.h"
#include "gridcellnumeric.h"

using namespace gridtest;

namespace {

// What the grid tells the user while it lives (its messages are logged
// errors).
class UserMessages : public wxLog {
 public:
  UserMessages() : m_pPrevious(wxLog::SetActiveTarget(this)) {}
  ~UserMessages() override { wxLog::SetActiveTarget(m_pPrevious); }
  std::vector<std::string> texts;

 protected:
  void DoLogTextAtLevel(wxLogLevel level, const wxString& text) override {
    if (level == wxLOG_Error) texts.push_back(text.utf8_string());
  }

 private:
  wxLog* m_pPrevious;
};

// "3.14159 长文本 " again and again, to at most bytes of whole characters.
std::string MixedText(size_t bytes) {
  std::string text;
  while (text.size() <= bytes) text += "3.14159 \xE9\x95\xBF\xE6\x96\x87\xE6\x9C\xAC ";
  while (bytes > 0 && (static_cast<unsigned char>(text[bytes]) & 0xC0) == 0x80) --bytes;
  return text.substr(0, bytes);
}

}  // namespace

TEST_F(GridInput, ClicksShiftCtrlAndDragsSelect) {
  ASSERT_TRUE(Click(grid, Mid(2, 2)));
  EXPECT_EQ(grid->GetFocusCell(), CCellID(2, 2));
  EXPECT_TRUE(grid->HasFocus());
  ASSERT_TRUE(Click(grid, Mid(4, 3), Button::kLeft, kShift));
  EXPECT_EQ(grid->GetSelectedCount(), 3 * 2);
  EXPECT_TRUE(grid->IsCellSelected(3, 3));
  ASSERT_TRUE(Click(grid, Mid(7, 5), Button::kLeft, kControl));
  EXPECT_EQ(grid->GetSelectedCount(), 7);
  EXPECT_TRUE(grid->IsCellSelected(2, 2) && grid->IsCellSelected(7, 5));
  ASSERT_TRUE(Drag(grid, Mid(1, 1), Mid(3, 4)));
  EXPECT_EQ(grid->GetSelectedCount(), 3 * 4);
  EXPECT_EQ(grid->GetFocusCell(), CCellID(3, 4));
  EXPECT_FALSE(grid->IsCellSelected(7, 5));
  EXPECT_GE(Count(NM_CLICK), 4);
  ASSERT_TRUE(Click(grid, Mid(5, 2), Button::kRight));
  ASSERT_FALSE(notices.empty());
  EXPECT_EQ(notices.back().code, NM_RCLICK);
  EXPECT_EQ(notices.back().row, 5);
  EXPECT_EQ(grid->GetFocusCell(), CCellID(5, 2));
}

TEST_F(GridInput, ButtonHeldBelowTheGridScrollsAndExtends) {
  ASSERT_TRUE(Press(grid, Mid(2, 2)));
  ASSERT_TRUE(MoveTo(grid, Mid(15, 2)));
  ASSERT_TRUE(MoveTo(grid, wxPoint(Mid(15, 2).x, grid->GetClientSize().y + 30)));
  // The held button scrolls on the grid's timer, as often as the machine
  // lets it run.
  EXPECT_TRUE(SettleUntil([&] {
    return grid->ReadScrollPos(SB_VERT) > 0 && grid->GetVisibleScrollArea().GetMaxRow() > 16;
  })) << "nothing scrolled";
  EXPECT_GT(grid->ReadScrollPos(SB_VERT), 0);
  const int last = grid->GetVisibleScrollArea().GetMaxRow();
  EXPECT_GT(last, 16);
  EXPECT_TRUE(grid->IsCellSelected(last - 1, 2));
  EXPECT_TRUE(grid->IsCellSelected(2, 2));
  ASSERT_TRUE(Release(grid, wxPoint(Mid(15, 2).x, grid->GetClientSize().y + 30)));
  EXPECT_EQ(grid->GetPointerMode(), POINTER_IDLE);
  const int pos = grid->ReadScrollPos(SB_VERT);
  Settle(200);
  EXPECT_EQ(grid->ReadScrollPos(SB_VERT), pos);  // the timer stopped
}

TEST_F(GridInput, HeaderBorderDragResizesWithAVisibleLine) {
  const wxPoint border(3 * kColW - 1, kRowH / 2);  // right edge of column 2
  ASSERT_TRUE(MoveTo(grid, border));
  ASSERT_TRUE(Press(grid, border));
  ASSERT_TRUE(MoveTo(grid, wxPoint(border.x + 25, 200)));
  ASSERT_TRUE(MoveTo(grid, wxPoint(border.x + 50, 200)));
  ASSERT_EQ(grid->GetPointerMode(), POINTER_SIZING_COLUMN);
  const wxImage mid = Capture();
  Save(mid, "grid_resize_line.png");
  // The line: 2 pixels wide down the whole client height, in the text colour.
  const unsigned ink = Rgb(ToWxColour(CWxGridPlatform::Instance().SysColour(COLOR_WINDOWTEXT)));
  for (int y : {5, 100, 300}) EXPECT_EQ(Pixel(mid, border.x + 50, y), ink) << y;
  ASSERT_TRUE(Release(grid, wxPoint(border.x + 50, 200)));
  const int resized = border.x + 50 - 2 * kColW;  // from the column's left edge to the release
  EXPECT_EQ(grid->GetColumnWidth(2), resized);
  EXPECT_NE(Pixel(Capture(), border.x + 50, 11 * kRowH + 22), ink);  // the line is gone, below the text

  grid->SetItemText(4, 3, "a considerably longer text than the column");
  const wxPoint next(grid->GetColumnWidth(2) + 3 * kColW - 1, kRowH / 2);  // right edge of column 3
  ASSERT_TRUE(MoveTo(grid, next));
  ASSERT_TRUE(DoubleClick(grid, next));
  const int fitted = grid->GetColumnWidth(3);
  EXPECT_GT(fitted, kColW);
  EXPECT_EQ(grid->GetPointerMode() == POINTER_SIZING_COLUMN, false);
  LetLaterEffectsCome();
  EXPECT_EQ(grid->GetColumnWidth(3), fitted);
  EXPECT_EQ(grid->GetColumnWidth(2), resized);
}

TEST_F(GridInput, EditingByClickTypingAndKeys) {
  // Click the focus cell's text: an editor; type; Return commits once.
  ASSERT_TRUE(Click(grid, Mid(2, 2)));
  ASSERT_TRUE(Press(grid, Mid(2, 2)));
  ASSERT_TRUE(Release(grid, Mid(2, 2)));
  ASSERT_NE(Editor(), nullptr);
  Save(Capture(), "grid_text_editor.png");
  EXPECT_LE(Editor()->GetSize().y, kRowH);
  ASSERT_TRUE(Type("xy"));
  ASSERT_TRUE(Key(XK_Return));
  EXPECT_EQ(grid->GetItemText(2, 2), "2-2xy");
  EXPECT_EQ(Count(GRID_EDIT_ENDED), 1);
  EXPECT_EQ(Editor(), nullptr);
  EXPECT_EQ(grid->GetFocusCell(), CCellID(2, 2));

  // Escape puts the text back and tells nobody.
  grid->SetModified(false);
  ASSERT_TRUE(Key(XK_F2));
  ASSERT_NE(Editor(), nullptr);
  ASSERT_TRUE(Type("zz"));
  ASSERT_TRUE(Key(XK_Escape));
  EXPECT_EQ(grid->GetItemText(2, 2), "2-2xy");
  EXPECT_EQ(Count(GRID_EDIT_ENDED), 1);
  EXPECT_FALSE(grid->GetModified(2, 2));

  // Tab opens the next cell with its text selected.
  ASSERT_TRUE(Key(XK_F2));
  ASSERT_TRUE(Key(XK_Tab));
  EXPECT_EQ(grid->GetFocusCell(), CCellID(2, 3));
  ASSERT_NE(Editor(), nullptr);
  EXPECT_EQ(Editor()->GetStringSelection(), "2-3");
  ASSERT_TRUE(Key(XK_Escape));

  // A typed start replaces the text and ends on an arrow, which moves.
  ASSERT_TRUE(Type("q"));
  ASSERT_NE(Editor(), nullptr);
  EXPECT_EQ(Editor()->GetValue(), "q");
  ASSERT_TRUE(Key(XK_Down));
  EXPECT_EQ(grid->GetItemText(2, 3), "q");
  EXPECT_EQ(grid->GetFocusCell(), CCellID(3, 3));
  ASSERT_NE(Editor(), nullptr);  // carried on below
  ASSERT_TRUE(Key(XK_Escape));

  // Started by F2, arrows stay inside; Ctrl+Down leaves.
  ASSERT_TRUE(Key(XK_F2));
  ASSERT_TRUE(Key(XK_Left));
  ASSERT_NE(Editor(), nullptr);
  EXPECT_EQ(grid->GetFocusCell(), CCellID(3, 3));
  ASSERT_TRUE(Key(XK_Down, kControl));
  EXPECT_EQ(grid->GetFocusCell(), CCellID(4, 3));
  ASSERT_TRUE(Key(XK_Escape));
  EXPECT_EQ(Editor(), nullptr);
  EXPECT_TRUE(grid->HasFocus());
}

TEST_F(GridInput, DialogStaysOpenAndOkReadsTheCommittedText) {
  frame->Destroy();
  frame = nullptr;
  auto* dialog = new wxDialog(nullptr, wxID_ANY, "settings", wxPoint(40, 30), wxSize(700, 500));
  grid = MakeGrid(dialog, 10, 3);
  auto* ok = new wxButton(dialog, wxID_OK, "OK", wxPoint(20, 420));
  ok->SetDefault();
  Listen(dialog);
  std::string read;
  int okClicks = 0;
  ok->Bind(wxEVT_BUTTON, [&](wxCommandEvent&) {
    grid->StopEditing();
    read = grid->GetItemText(1, 1);
    ++okClicks;
  });
  dialog->Show();
  Settle(200);
  ASSERT_TRUE(FocusTopLevel(dialog));
  ASSERT_TRUE(Click(grid, Mid(1, 1)));
  ASSERT_TRUE(Type("a"));
  ASSERT_TRUE(Key(XK_Escape));
  EXPECT_TRUE(dialog->IsShown());
  ASSERT_TRUE(Type("b"));
  ASSERT_TRUE(Key(XK_Return));
  EXPECT_TRUE(dialog->IsShown());
  EXPECT_EQ(okClicks, 0);
  EXPECT_EQ(grid->GetItemText(1, 1), "b");
  ASSERT_TRUE(Type("c"));
  ASSERT_TRUE(Click(ok, wxPoint(5, 5)));
  EXPECT_EQ(okClicks, 1);
  EXPECT_EQ(read, "c");
  EXPECT_EQ(Count(GRID_EDIT_ENDED), 2);
  dialog->Destroy();
  Settle();
}

TEST_F(GridInput, ComboCellsOfBothStyles) {
  for (uint32_t style : {CBS_DROPDOWN, CBS_DROPDOWNLIST}) {
    SCOPED_TRACE(style);
    notices.clear();
    const int row = style == CBS_DROPDOWN ? 2 : 4;
    ASSERT_TRUE(grid->SetCellType(row, 2, CGridCellCombo::GetThisClass()));
    auto* combo = static_cast<CGridCellCombo*>(grid->GetCell(row, 2));
    combo->SetOptions({"one", "two", "three"});
    combo->SetStyle(style);
    grid->SetItemText(row, 2, "elsewhere");
    grid->CGridCore::Refresh();

    // The button at the cell's right edge, none on a read-only combo.
    grid->SetCellType(row, 4, CGridCellCombo::GetThisClass());
    grid->SetItemState(row, 4, CELL_STATE_READONLY);
    const wxImage rest = Capture();
    const int h = wxSystemSettings::GetMetric(wxSYS_HSCROLL_Y, grid);
    const wxPoint inButton(3 * kColW - 5, row * kRowH + std::min(h, kRowH) / 2);
    const wxPoint inReadOnly(5 * kColW - 5, inButton.y);
    EXPECT_NE(Pixel(rest, inButton.x, inButton.y), Pixel(rest, inReadOnly.x, inReadOnly.y));

    // Open: the list over the cell; the value survives open and Escape.
    ASSERT_TRUE(Click(grid, Mid(row, 2)));
    ASSERT_TRUE(Click(grid, Mid(row, 2)));
    CInPlaceList* list = List();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->IsPopupShown());
    EXPECT_EQ(list->GetPosition(), wxPoint(2 * kColW, row * kRowH));
    EXPECT_EQ(list->GetValue(), "elsewhere");
    if (style == CBS_DROPDOWN) Save(Capture(frame), "grid_open_combo.png");
    ASSERT_TRUE(Key(XK_Escape));
    EXPECT_EQ(List(), nullptr);
    EXPECT_EQ(grid->GetItemText(row, 2), "elsewhere");
    EXPECT_EQ(Count(GRID_EDIT_ENDED), 0);

    // A click on an option reports it.
    ASSERT_TRUE(Click(grid, Mid(row, 2)));
    list = List();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->IsPopupShown());
    wxWindow* popup = list->GetPopupControl()->GetControl();
    ASSERT_TRUE(Click(popup, wxPoint(10, kRowH + kRowH / 2)));  // the second line
    EXPECT_EQ(List(), nullptr);
    EXPECT_EQ(grid->GetItemText(row, 2), "two");
    EXPECT_EQ(Count(GRID_EDIT_ENDED), 1);

    // Down then Return.
    ASSERT_TRUE(Click(grid, Mid(row, 2)));
    ASSERT_NE(List(), nullptr);
    ASSERT_TRUE(Key(XK_Down));
    ASSERT_TRUE(Key(XK_Return));
    EXPECT_EQ(grid->GetItemText(row, 2), "three");
    EXPECT_EQ(Count(GRID_EDIT_ENDED), 2);
    EXPECT_EQ(List(), nullptr);
  }
}

// The default combo style is a drop-down: its field keeps the keyboard
// while the list is dropped, so a word typed lands whole, whether a typed
// letter or a click opened it; Up and Down walk the list all the same. A
// drop-list takes no text: a letter typed in it goes to the next option
// that starts with it.
TEST_F(GridInput, DropDownComboFieldTakesTheTypedWords) {
  const std::vector<std::string> options{"Alpha", "Beta", "Gamma"};
  for (int row : {2, 3, 4}) {
    ASSERT_TRUE(grid->SetCellType(row, 2, CGridCellCombo::GetThisClass()));
    static_cast<CGridCellCombo*>(grid->GetCell(row, 2))->SetOptions(options);
  }
  static_cast<CGridCellCombo*>(grid->GetCell(4, 2))->SetStyle(CBS_DROPDOWNLIST);
  grid->SetItemText(2, 2, "");
  grid->SetItemText(3, 2, "");
  grid->SetItemText(4, 2, "Beta");
  // The keys are in the field, not in the dropped list.
  auto fieldHasKeys = [this] {
    CInPlaceList* list = List();
    return list && HoldsFocus(list) && !HoldsFocus(list->GetPopupControl()->GetControl());
  };

  ASSERT_TRUE(Click(grid, Mid(2, 2)));
  ASSERT_TRUE(Type("Zeta"));
  ASSERT_NE(List(), nullptr);
  EXPECT_TRUE(List()->IsPopupShown());
  EXPECT_TRUE(fieldHasKeys());
  EXPECT_EQ(List()->GetValue(), "Zeta");
  ASSERT_TRUE(Key(XK_Return));
  EXPECT_EQ(List(), nullptr);
  EXPECT_EQ(grid->GetItemText(2, 2), "Zeta");
  EXPECT_TRUE(grid->HasFocus());

  // Dropped by a click on the focus cell.
  ASSERT_TRUE(Click(grid, Mid(3, 2)));
  ASSERT_TRUE(Click(grid, Mid(3, 2)));
  ASSERT_NE(List(), nullptr);
  ASSERT_TRUE(List()->IsPopupShown());
  ASSERT_TRUE(Type("New"));
  EXPECT_TRUE(List()->IsPopupShown());
  EXPECT_TRUE(fieldHasKeys());
  ASSERT_TRUE(Key(XK_Return));
  EXPECT_EQ(grid->GetItemText(3, 2), "New");
  // Again, on a cell with a text: the caret after it, the typed word
  // added; the field still holds the keys after the list was walked.
  ASSERT_TRUE(Click(grid, Mid(3, 2)));
  ASSERT_NE(List(), nullptr);
  ASSERT_TRUE(Type("er"));
  EXPECT_EQ(List()->GetValue(), "Newer");
  ASSERT_TRUE(Key(XK_Down));
  EXPECT_EQ(List()->GetValue(), "Alpha");
  ASSERT_TRUE(Key(XK_Down));
  ASSERT_TRUE(Key(XK_Down));
  ASSERT_TRUE(Key(XK_Up));
  EXPECT_EQ(List()->GetValue(), "Beta");
  EXPECT_TRUE(List()->IsPopupShown());
  EXPECT_TRUE(fieldHasKeys());
  ASSERT_TRUE(Key(XK_Return));
  EXPECT_EQ(grid->GetItemText(3, 2), "Beta");

  // The drop-list: a letter starts the edit and changes nothing; letters
  // typed then pick an option (none starts with z).
  ASSERT_TRUE(Click(grid, Mid(4, 2)));
  ASSERT_TRUE(Type("Z"));
  ASSERT_NE(List(), nullptr);
  EXPECT_TRUE(List()->IsPopupShown());
  EXPECT_EQ(List()->GetValue(), "Beta");
  ASSERT_TRUE(Type("za"));
  EXPECT_EQ(List()->GetValue(), "Alpha");
  ASSERT_TRUE(Key(XK_Down));
  ASSERT_TRUE(Key(XK_Down));
  ASSERT_TRUE(Key(XK_Return));
  EXPECT_EQ(grid->GetItemText(4, 2), "Gamma");
  EXPECT_EQ(Count(GRID_EDIT_ENDED), 4);
}

// An edit that ends because the grid scrolls or changes size gives the
// keyboard back to the grid, as an edit ended by a key does: the next key
// moves the focus cell.
TEST_F(GridInput, EditEndedByTheWheelOrAResizeGivesTheGridTheKeys) {
  struct Way {
    const char* name;
    std::function<bool()> end;
  };
  const Way ways[] = {
      {"resize",
       [this] {
         // The frame lays its one child out over its whole client area.
         frame->SetClientSize(frame->GetClientSize() - wxSize(30, 30));
         Settle(100);
         return true;
       }},
      {"wheel", [this] { return Wheel(grid, Mid(6, 4), -1); }},
  };
  int col = 2;
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    ASSERT_TRUE(Click(grid, Mid(2, col)));
    ASSERT_TRUE(Type("wh"));
    ASSERT_NE(Editor(), nullptr);
    ASSERT_TRUE(way.end());
    EXPECT_EQ(Editor(), nullptr);
    EXPECT_EQ(grid->GetItemText(2, col), "wh");
    EXPECT_TRUE(grid->HasFocus());
    ASSERT_TRUE(Key(XK_Down));
    EXPECT_EQ(grid->GetFocusCell(), CCellID(3, col));
    ++col;
  }
}

TEST_F(GridInput, LowRowsShowNoTextOutsideThem) {
  // Low rows with text between high rows without: any ink in a high row
  // spilled from a low one.
  grid->SetColumnWidth(1, 200);
  for (int r = 1; r < 9; ++r) {
    const bool low = r % 2;
    grid->SetRowHeight(r, low ? (r % 4 == 1 ? 4 : 6) : 40);
    grid->SetItemText(r, 1, low ? "Spilling Text Wg" : "");
  }
  grid->SetDividers(DIVIDERS_NONE);
  grid->CGridCore::Refresh();
  const wxImage img = Capture();
  Save(img, "grid_low_rows.png");
  const unsigned back = Rgb(ToWxColour(grid->GetDefaultCell(false, false)->GetBackColour()));
  int y = kRowH;
  for (int r = 1; r < 9; ++r) {
    const int h = grid->GetRowHeight(r);
    if (h != 40) {
      y += h;
      continue;
    }
    for (int yy = y; yy < y + h; ++yy)
      for (int x = kColW; x < kColW + 200; ++x)
        ASSERT_EQ(Pixel(img, x, yy), back) << "row " << r << " at " << x << "," << yy;
    y += h;
  }
}

TEST_F(GridInput, CtrlEndShowsTheLastCellWhole) {
  grid->SetRowCount(60);
  grid->SetColumnCount(20);
  for (int r = 0; r < 60; ++r) grid->SetRowHeight(r, kRowH);
  for (int c = 0; c < 20; ++c) grid->SetColumnWidth(c, kColW);
  ASSERT_TRUE(grid->HasVertScrollBar() && grid->HasHorzScrollBar());
  ASSERT_TRUE(Click(grid, Mid(2, 2)));
  ASSERT_TRUE(Key(XK_End, kControl));
  EXPECT_EQ(grid->GetFocusCell(), CCellID(59, 19));
  GridRect last;
  ASSERT_TRUE(grid->GetCellRect(59, 19, &last));
  const GridRect client = grid->ClientRect();
  ASSERT_LT(last.right, client.right);
  ASSERT_LT(last.bottom, client.bottom);
  const wxImage img = Capture();
  Save(img, "grid_ctrl_end.png");
  // The focus frame and the grid lines of the last cell are on screen,
  // not under a bar.
  const unsigned line = 0xC0C0C0;
  EXPECT_EQ(Pixel(img, last.right, last.top + 5), line);
  EXPECT_EQ(Pixel(img, last.left + 5, last.bottom), line);
  EXPECT_LT(last.right, img.GetWidth());
  EXPECT_LT(last.bottom, img.GetHeight());
}

TEST_F(GridInput, DestroyingTheGridMidEdit) {
  ASSERT_TRUE(Click(grid, Mid(2, 2)));
  ASSERT_TRUE(Type("abc"));
  ASSERT_NE(Editor(), nullptr);
  frame->Destroy();
  frame = nullptr;
  Settle(100);
  EXPECT_EQ(Count(GRID_EDIT_ENDED), 0);
}

// A value is edited whole or not at all, in text and digits-only cells
// alike. A value the editor's field does not take (past the most it takes
// and keeps answering quickly, a NUL, bytes that are no well-formed UTF-8)
// opens no editor by any way in: the user is told, and the cell keeps
// every byte. A value it takes (control characters and line breaks are
// kept as they are) survives an edit ended untouched by every way out,
// byte for byte and unmodified, and takes a typed digit at its end (unless
// it is as long as the field allows: then the key is not taken, a note
// beside the editor tells the user, and nothing else is lost).
TEST_F(GridInput, EditorTakesAValueWholeOrDeclinesIt) {
  struct Value {
    const char* name;
    std::string text;
    bool holds;
    bool digitsToo;  // tried in a digits-only cell as well
  };
  const Value values[] = {
      {"175, 70,000 blanks, abc", "175" + std::string(70000, ' ') + "abc", false, true},
      {"one byte past the most", std::string(kFieldMostBytes + 1, 'x'), false, false},
      {"65,534 bytes, the toolkit field's own most", std::string(65534, '9'), false, true},
      {"not UTF-8", "12.5\xFF", false, true},
      {"an encoded surrogate", "1\xED\xA0\x80" "2", false, false},
      {"a NUL", std::string("12\0" "34", 5), false, false},
      {"the most the field holds", std::string(kFieldMostBytes, '9'), true, true},
      {"the most, not ASCII only", MixedText(kFieldMostBytes), true, false},
      {"control characters", "1\n2\r\n3\t4\x01\x1B\x7F" "5", true, false},
      {"NEL, separators, BOM, U+FFFF", "1\xC2\x85" "2\xE2\x80\xA8" "3\xEF\xBB\xBF" "4\xEF\xBF\xBF", true, false},
  };
  struct Way {
    const char* name;
    std::function<bool()> go;
  };
  const int row = 2, col = 2;
  const std::vector<Way> waysIn = {
      {"F2", [] { return Key(XK_F2); }},
      {"a typed digit", [] { return Type("5"); }},
      {"Return", [] { return Key(XK_Return); }},
      {"a click on the focus cell", [this] { return Click(grid, Mid(row, col)); }},
  };
  const std::vector<Way> waysOut = {
      {"Escape", [] { return Key(XK_Escape); }},
      {"Return", [] { return Key(XK_Return); }},
      {"Tab", [this] { return Key(XK_Tab) && Key(XK_Escape) && Click(grid, Mid(row, col)); }},
      {"Ctrl+Down", [this] { return Key(XK_Down, kControl) && Click(grid, Mid(row, col)); }},
      {"a click on another cell", [this] { return Click(grid, Mid(row + 3, col)) && Click(grid, Mid(row, col)); }},
  };
  UserMessages told;
  for (const GridCellClass* kind : {CGridCell::GetThisClass(), CGridCellNumeric::GetThisClass()})
    for (const Value& value : values) {
      if (kind == CGridCellNumeric::GetThisClass() && !value.digitsToo) continue;
      SCOPED_TRACE(std::string(kind->name) + ", " + value.name);
      ASSERT_TRUE(grid->SetCellType(row, col, kind));
      grid->SetItemText(row, col, value.text);
      grid->SetModified(false);
      notices.clear();
      told.texts.clear();
      // A click on the focus cell would edit it.
      ASSERT_TRUE(Click(grid, Mid(row + 3, col)));
      ASSERT_TRUE(Click(grid, Mid(row, col)));
      for (const Way& way : value.holds ? waysOut : waysIn) {
        SCOPED_TRACE(way.name);
        if (value.holds) {
          ASSERT_TRUE(Key(XK_F2));
          ASSERT_NE(Editor(), nullptr);
        }
        ASSERT_TRUE(way.go());
        EXPECT_EQ(Editor(), nullptr);
        EXPECT_FALSE(grid->IsCellBeingEdited(row, col));
        EXPECT_TRUE(grid->GetItemText(row, col) == value.text) << grid->GetItemText(row, col).size() << " bytes";
        EXPECT_FALSE(grid->GetModified(row, col));
        EXPECT_EQ(grid->GetFocusCell(), CCellID(row, col));
      }
      EXPECT_EQ(told.texts.size(), value.holds ? 0u : waysIn.size());
      EXPECT_EQ(Count(GRID_EDIT_ENDED), 0);
      if (!value.holds) continue;
      ASSERT_TRUE(Key(XK_F2));
      ASSERT_TRUE(Key(XK_End));
      ASSERT_TRUE(Type("7"));
      const bool noted = grid->GetEditorNote() && grid->GetEditorNote()->IsShown();
      ASSERT_TRUE(Key(XK_Return));
      // A digits-only cell takes no other text from its editor.
      const bool digitsOnly = kind == CGridCellNumeric::GetThisClass();
      const std::string longer = value.text + "7";
      const bool fits = longer.size() <= kFieldMostBytes;
      const bool taken = fits && (!digitsOnly || CGridCellNumeric::IsDigitsText(longer));
      const std::string typed = taken ? longer : value.text;
      EXPECT_TRUE(grid->GetItemText(row, col) == typed) << grid->GetItemText(row, col).size() << " bytes";
      EXPECT_EQ(noted, !fits);
      EXPECT_EQ(told.texts.size(), 0u);
    }
  grid->SetCellType(row, col, CGridCell::GetThisClass());
}

// The editor widens while typing to show its text and two blanks, from
// the cell's width up to the grid's right edge and never past it, however
// long the text is.
TEST_F(GridInput, EditorWidensWithItsTextUpToTheGridsEdge) {
  const int row = 3, col = 2;
  const std::string values[] = {"ab", "a text longer than its cell", std::string(200, 'w'),
                                MixedText(kFieldMostBytes - 1)};
  const int edge = grid->GetClientSize().x;
  ASSERT_TRUE(Click(grid, Mid(row, col)));
  for (const std::string& value : values) {
    SCOPED_TRACE(value.substr(0, 30));
    grid->SetItemText(row, col, value);
    ASSERT_TRUE(Key(XK_F2));
    wxTextCtrl* editor = Editor();
    ASSERT_NE(editor, nullptr);
    const wxRect opened = editor->GetRect();
    ASSERT_TRUE(Type("7"));
    const int wanted = editor->GetTextExtent(wxString::FromUTF8(value + "7  ")).x;
    const int right = wanted <= opened.width ? opened.GetRight() : std::min(opened.x + wanted, edge) - 1;
    EXPECT_EQ(editor->GetRect(), wxRect(opened.GetTopLeft(), wxPoint(right, opened.GetBottom())))
        << "wanted " << wanted << ", edge " << edge;
    ASSERT_TRUE(Key(XK_Escape));
  }
}

// A paste or typed text that would take an open editor's field past the
// most it takes is not put in, in the text, digits-only and drop-down
// combo editors alike: the field is left as it was, a note beside it tells
// the user, and Return ends the edit with the value as it stood. What fits
// goes in whole.
TEST_F(GridInput, PasteOrTypingPastTheFieldsMostLeavesItAndTells) {
  enum Kind { kText, kDigits, kCombo };
  struct Case {
    const char* name;
    Kind kind;
    std::string start;
    KeySym where;       // End, or A with Ctrl (the whole text)
    std::string paste;  // else typed
    std::string typed;
    bool taken;
  };
  const std::string most(kFieldMostBytes, '1'), nearly(kFieldMostBytes - 10, '1');
  std::string cjk;
  while (cjk.size() < 200000) cjk += "\xE9\x95\xBF";
  const Case cases[] = {
      {"a megabyte over all", kText, "100", XK_a, std::string(1 << 20, '2'), "", false},
      {"200,000 bytes of CJK over all", kText, "100", XK_a, cjk, "", false},
      {"one byte past the most over all", kText, "100", XK_a, std::string(kFieldMostBytes + 1, '2'), "", false},
      {"20 bytes at the end of the most less 10", kText, nearly, XK_End, std::string(20, '2'), "", false},
      {"10 bytes at the end of the most less 10", kText, nearly, XK_End, std::string(10, '2'), "", true},
      {"a digit typed at the end of the most", kText, most, XK_End, "", "7", false},
      {"digits, a megabyte over all", kDigits, "100", XK_a, std::string(1 << 20, '2'), "", false},
      {"combo, a megabyte over all", kCombo, "100", XK_a, std::string(1 << 20, '2'), "", false},
      {"combo, 200 at the end", kCombo, "100", XK_End, "200", "", true},
  };
  const int row = 2, col = 2;
  UserMessages told;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(grid->SetCellType(row, col,
                                  c.kind == kDigits  ? CGridCellNumeric::GetThisClass()
                                  : c.kind == kCombo ? CGridCellCombo::GetThisClass()
                                                     : CGridCell::GetThisClass()));
    if (c.kind == kCombo) static_cast<CGridCellCombo*>(grid->GetCell(row, col))->SetOptions({"a", "b"});
    grid->SetItemText(row, col, c.start);
    told.texts.clear();
    if (!c.paste.empty()) {
      ASSERT_TRUE(wxTheClipboard->Open());
      wxTheClipboard->SetData(new wxTextDataObject(wxString::FromUTF8(c.paste)));
      wxTheClipboard->Close();
    }
    ASSERT_TRUE(Click(grid, Mid(row + 3, col)));
    ASSERT_TRUE(Click(grid, Mid(row, col)));
    ASSERT_TRUE(Key(XK_F2));
    ASSERT_TRUE(grid->IsCellBeingEdited(row, col));
    ASSERT_TRUE(c.where == XK_a ? Key(XK_a, kControl) : Key(XK_End));
    ASSERT_TRUE(c.paste.empty() ? Type(c.typed) : Key(XK_v, kControl));
    EXPECT_EQ(grid->GetEditorNote() && grid->GetEditorNote()->IsShown(), !c.taken);
    EXPECT_TRUE(told.texts.empty());
    ASSERT_TRUE(Key(XK_Return));
    EXPECT_FALSE(grid->IsCellBeingEdited(row, col));
    const std::string want = c.taken ? (c.where == XK_a ? "" : c.start) + c.paste + c.typed : c.start;
    EXPECT_TRUE(grid->GetItemText(row, col) == want) << "the cell holds " << grid->GetItemText(row, col).size()
                                                      << " bytes";
  }
  grid->SetCellType(row, col, CGridCell::GetThisClass());
}
