// The check box, link, check-combo, date-time and numeric cells in a real
// window, driven by real input through the X server.
#include <wx/button.h>
#include <wx/clipbrd.h>

#include <dlfcn.h>

#include <algorithm>
#include <clocale>
#include <ctime>

#include "checkcombobox.h"
#include "editornote.h"
#include "checkcombotext.h"
#include "gridcellcheck.h"
#include "gridcellcheckcombo.h"
#include "gridcelldatetime.h"
#include "gridcellnumeric.h"
#include "gridurlcell.h"
#include "grid_input_fixture.h"
#include "inplacechecklist.h"
#include "inplacedatetime.h"
#include "titletip.h"
#include "x_windows.h"

using namespace gridtest;

namespace {

// A grid that opens no link and counts the edits that reach it.
class SpyGrid : public CGridCtrl {
 public:
  SpyGrid() : CGridCtrl(30, 8, 1, 1) {}
  void OpenLink(const std::string& url) override { opened.push_back(url); }
  void SetPointerCursor(int cursor) override {
    lastCursor = cursor;
    CGridCtrl::SetPointerCursor(cursor);
  }
  void CommitCellEdit(int row, int col, const std::string& text, const GridEditApply& apply) override {
    ++commits;
    CGridCtrl::CommitCellEdit(row, col, text, apply);
  }
  void ShowUserMessage(const std::string& text) override { told.push_back(text); }
  std::vector<std::string> opened;
  int lastCursor = -1;
  int commits = 0;
  std::vector<std::string> told;
};

// Where a cell's box, list or picker comes up: the grid's children.
template <class W>
W* Child(wxWindow* grid) {
  for (wxWindow* child : grid->GetChildren())
    if (auto* w = dynamic_cast<W*>(child); w && w->IsShown()) return w;
  return nullptr;
}

class GridNewCells : public GridInput {
 protected:
  void SetUp() override {
    GridInput::SetUp();
    setenv("TZ", "UTC", 1);
    tzset();
    std::setlocale(LC_TIME, "C");  // dates as 03/15/24, times as 01:00:00
    grid->Destroy();
    spy = new SpyGrid;
    grid = MakeGrid(frame, 30, 8, spy);
    other = new wxButton(frame, wxID_ANY, "x", wxPoint(655, 10), wxSize(40, 30));
    Settle(100);
  }
  // Clicks a cell twice, the way a user opens its editor.
  void OpenByClicks(int row, int col) {
    ASSERT_TRUE(Click(grid, Mid(row, col)));
    ASSERT_TRUE(Click(grid, Mid(row, col)));
  }
  SpyGrid* spy = nullptr;
  wxButton* other = nullptr;
};

}  // namespace

TEST_F(GridNewCells, CheckBoxTicksOnItsBoxOnly) {
  ASSERT_TRUE(grid->SetCellType(2, 2, CGridCellCheck::GetThisClass()));
  auto* cell = static_cast<CGridCellCheck*>(grid->GetCell(2, 2));
  grid->SetItemText(2, 2, "label");
  grid->CGridCore::Refresh();
  Capture();
  const GridRect box = cell->GetBoxRect();
  ASSERT_FALSE(box.IsEmpty());
  // The cell focused, as it is after every click on it.
  ASSERT_TRUE(Click(grid, wxPoint(box.right + 25, (box.top + box.bottom) / 2)));
  EXPECT_FALSE(cell->IsChecked());
  const wxImage unticked = Capture();
  const wxPoint inBox((box.left + box.right) / 2, (box.top + box.bottom) / 2);
  auto boxPixels = [&](const wxImage& img) {
    std::vector<unsigned> out;
    for (int y = box.top; y < box.bottom; ++y)
      for (int x = box.left; x < box.right; ++x) out.push_back(Pixel(img, x, y));
    return out;
  };

  ASSERT_TRUE(Click(grid, inBox));
  EXPECT_TRUE(cell->IsChecked());
  const wxImage ticked = Capture();
  Save(ticked, "grid_check_ticked.png");
  EXPECT_NE(boxPixels(ticked), boxPixels(unticked));
  // The text of the focused cell edits as in any standard cell.
  ASSERT_TRUE(Click(grid, wxPoint(box.right + 25, inBox.y)));
  EXPECT_TRUE(cell->IsChecked());
  ASSERT_NE(Editor(), nullptr);
  ASSERT_TRUE(Key(XK_Escape));
  ASSERT_TRUE(Click(grid, inBox));
  EXPECT_FALSE(cell->IsChecked());
  EXPECT_EQ(boxPixels(Capture()), boxPixels(unticked));
}

TEST_F(GridNewCells, LinkShowsTheHandAndOpensTheWordClicked) {
  grid->SetColumnWidth(2, 300);
  ASSERT_TRUE(grid->SetCellType(2, 2, CGridURLCell::GetThisClass()));
  grid->SetItemText(2, 2, "see www.host now");
  grid->CGridCore::Refresh();
  Capture();  // drawn once: the cell knows where it is
  CWxMeasureDC dc;
  dc.SelectFont(*grid->GetDefaultCell(false, false)->GetFont());
  const int m = static_cast<int>(grid->GetCell(2, 2)->GetMargin());
  const int x0 = kColW * 2 + m;
  const wxPoint onLink(x0 + dc.GetTextExtent("see www.").cx, Mid(2, 2).y);
  const wxPoint onPlain(x0 + dc.GetTextExtent("s").cx, Mid(2, 2).y);

  ASSERT_TRUE(MoveTo(grid, onPlain));
  ASSERT_TRUE(MoveTo(grid, onLink));
  EXPECT_EQ(spy->lastCursor, GRID_CURSOR_HAND);
  ASSERT_TRUE(MoveTo(grid, onPlain));
  EXPECT_EQ(spy->lastCursor, GRID_CURSOR_ARROW);
  ASSERT_TRUE(Click(grid, onPlain));
  EXPECT_TRUE(spy->opened.empty());
  // A click on the focused cell asks for an editor, which a link cell
  // has not; a click that moves the focus there opens.
  ASSERT_TRUE(Click(grid, Mid(4, 4)));
  ASSERT_TRUE(Click(grid, onLink));
  ASSERT_EQ(spy->opened.size(), 1u);
  EXPECT_EQ(spy->opened[0], "http://www.host");
  EXPECT_EQ(grid->GetEditingCell(), CCellID());
}

// A link in a cell too narrow for its text: while the pointer rests on it
// the title tip covers the cell, and every click on the link opens it, as
// every click does where no tip shows; the first click that focuses the
// cell and the ones after it alike.
TEST_F(GridNewCells, EveryClickOnALinkOpensItUnderItsTitleTip) {
  ASSERT_TRUE(grid->SetCellType(2, 2, CGridURLCell::GetThisClass()));
  ASSERT_TRUE(grid->SetCellType(2, 4, CGridURLCell::GetThisClass()));
  grid->SetColumnWidth(4, 400);
  grid->SetItemText(2, 2, "www.host.example/a/long/path");
  grid->SetItemText(2, 4, "www.host.example/a/long/path");
  grid->CGridCore::Refresh();
  Capture();  // drawn once: the cells know where they are
  ASSERT_TRUE(Click(grid, Mid(6, 1)));  // the grid has the focus: tips show
  CTitleTip* tip = grid->GetTitleTip();
  ASSERT_NE(tip, nullptr);
  struct Case {
    const char* name;
    int col;
    bool tip;
  };
  for (const Case& c : {Case{"clipped, under its tip", 2, true}, Case{"wide, no tip", 4, false}}) {
    SCOPED_TRACE(c.name);
    for (int round = 0; round < 6; ++round) {
      SCOPED_TRACE(round);
      // Where the cell is now (a click on a cell partly out of view
      // scrolls it in); each click 7 pixels from the last: never a
      // double click with it.
      GridRect cell;
      ASSERT_TRUE(grid->GetCellRect(2, c.col, &cell));
      const wxPoint onLink(cell.left + 12 + 7 * round, Mid(2, 2).y);
      ASSERT_TRUE(MoveTo(grid, Mid(6, 1)));
      ASSERT_TRUE(MoveTo(grid, onLink));
      if (c.tip) {
        ASSERT_TRUE(SettleUntil([&] { return tip->IsShown(); }));
      } else {
        EXPECT_FALSE(tip->IsShown());
      }
      const size_t opened = spy->opened.size();
      ASSERT_TRUE(Click(grid, onLink));
      ASSERT_TRUE(SettleUntil([&] { return spy->opened.size() > opened; })) << "the click opened nothing";
      EXPECT_EQ(spy->opened.back(), "http://www.host.example/a/long/path");
      EXPECT_EQ(spy->opened.size(), opened + 1);
      EXPECT_EQ(grid->GetFocusCell(), CCellID(2, c.col));
    }
  }
}

TEST_F(GridNewCells, CheckComboTicksWhileOpenAndReportsOnReturn) {
  ASSERT_TRUE(grid->SetCellType(3, 2, CGridCellCheckCombo::GetThisClass()));
  auto* cell = static_cast<CGridCellCheckCombo*>(grid->GetCell(3, 2));
  cell->SetOptions({"A", "B", "C", "D"});
  grid->SetItemText(3, 2, "B, D");

  OpenByClicks(3, 2);
  auto* list = Child<CInPlaceCheckList>(grid);
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(list->IsPopupShown());
  EXPECT_EQ(list->GetPosition(), wxPoint(2 * kColW, 3 * kRowH));
  EXPECT_EQ(list->GetCheck(0), 0);
  EXPECT_EQ(list->GetCheck(1), 1);
  EXPECT_EQ(list->GetCheck(3), 1);
  EXPECT_EQ(list->GetValue(), "B, D");
  Save(Capture(frame), "grid_open_check_combo.png");
  // Untick both by a click and by Space; the list stays open.
  wxWindow* popup = list->GetPopupControl()->GetControl();
  ASSERT_TRUE(Click(popup, wxPoint(20, kRowH + kRowH / 2)));  // B
  EXPECT_EQ(list->GetCheck(1), 0);
  EXPECT_TRUE(list->IsPopupShown());
  ASSERT_TRUE(Key(XK_Down));
  ASSERT_TRUE(Key(XK_Down));
  ASSERT_TRUE(Key(XK_space));  // D
  EXPECT_EQ(list->GetCheck(3), 0);
  ASSERT_TRUE(Click(popup, wxPoint(20, kRowH / 2)));  // A
  EXPECT_TRUE(list->IsPopupShown());
  EXPECT_EQ(list->GetValue(), "A");
  ASSERT_TRUE(Key(XK_Return));
  EXPECT_EQ(Child<CInPlaceCheckList>(grid), nullptr);
  EXPECT_EQ(grid->GetItemText(3, 2), "A");
  EXPECT_EQ(spy->commits, 1);
  EXPECT_TRUE(grid->HasFocus());

  // A text naming no option survives opening and closing; Escape reports
  // the initial text whatever was ticked.
  grid->SetItemText(3, 2, "X, B");
  ASSERT_TRUE(Click(grid, Mid(3, 2)));
  ASSERT_NE(list = Child<CInPlaceCheckList>(grid), nullptr);
  ASSERT_TRUE(Key(XK_Return));
  EXPECT_EQ(grid->GetItemText(3, 2), "X, B");
  ASSERT_TRUE(Click(grid, Mid(3, 2)));
  ASSERT_NE(list = Child<CInPlaceCheckList>(grid), nullptr);
  ASSERT_TRUE(Click(list->GetPopupControl()->GetControl(), wxPoint(20, kRowH / 2)));
  ASSERT_TRUE(Key(XK_Escape));
  EXPECT_EQ(grid->GetItemText(3, 2), "X, B");
  EXPECT_EQ(spy->commits, 3);
}

TEST_F(GridNewCells, CheckComboBoxOnItsOwn) {
  auto* box = new CCheckComboBox;
  ASSERT_TRUE(box->Create(frame, 77, wxPoint(10, 420), wxSize(150, 28)));
  for (const char* item : {"one", "two", "three"}) box->AddString(item);
  std::vector<int> events;
  frame->Bind(wxEVT_COMBOBOX, [&](wxCommandEvent& e) { events.push_back(e.GetInt()); });
  EXPECT_EQ(box->SetCheck(3, true), -1);
  EXPECT_EQ(box->SetCheck(-1, true), -1);
  EXPECT_EQ(box->GetCheck(3), -1);
  EXPECT_EQ(box->GetText(), "");
  EXPECT_EQ(box->SetCheck(2, true), 0);
  box->SetCheck(0, true);
  EXPECT_EQ(box->GetText(), "one, three");
  EXPECT_EQ(box->GetValue(), "one, three");
  box->CheckAll(false);
  EXPECT_EQ(box->GetValue(), "");
  EXPECT_TRUE(events.empty());  // only the user's ticks are events
  box->Popup();
  wxWindow* popup = box->GetPopupControl()->GetControl();
  ASSERT_TRUE(SettleUntil([&] { return popup->IsShownOnScreen(); })) << "the list did not drop";
  const int line = box->GetLineHeight();
  ASSERT_TRUE(Click(popup, wxPoint(20, line + line / 2)));
  EXPECT_EQ(events, (std::vector<int>{1}));
  EXPECT_EQ(box->GetText(), "two");
  // Below the last item: nothing.
  ASSERT_TRUE(Click(popup, wxPoint(20, 3 * line + line / 2)));
  EXPECT_EQ(events.size(), 1u);
  box->Dismiss();
  // Another list separator: a semicolon and a blank for an empty one.
  SetListSeparator("");
  box->SetCheck(0, true);
  EXPECT_EQ(box->GetText(), "one; two");
  SetListSeparator(",");
}

namespace {

int64_t Utc(int y, int mo, int d, int h, int mi, int s) {
  std::tm tm{};
  tm.tm_year = y - 1900, tm.tm_mon = mo - 1, tm.tm_mday = d, tm.tm_hour = h, tm.tm_min = mi, tm.tm_sec = s;
  return static_cast<int64_t>(timegm(&tm));
}

}  // namespace

// The pickers sit in a cell of the grid's default size and show their
// whole value: what the editor holds is readable, and the screen shows
// ink across all of it, left of the buttons.
class GridDateTime : public GridNewCells {
 protected:
  CGridCellDateTime* MakeCell(uint32_t style, int64_t time) {
    grid->SetColumnWidth(3, grid->GetDefaultCell(false, false)->GetWidth());
    grid->SetRowHeight(2, grid->GetDefaultCell(false, false)->GetHeight());
    EXPECT_TRUE(grid->SetCellType(2, 3, CGridCellDateTime::GetThisClass()));
    auto* cell = static_cast<CGridCellDateTime*>(grid->GetCell(2, 3));
    cell->Init(style);
    cell->SetTime(time);
    grid->CGridCore::Refresh();
    return cell;
  }
  wxPoint CellMiddle() {
    GridRect r;
    EXPECT_TRUE(grid->GetCellRect(2, 3, &r));
    return wxPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  void ExpectReadable(CInPlaceDateTime* picker, const char* name) {
    EXPECT_TRUE(picker->TextFits()) << picker->GetDisplayText();
    const wxImage shot = Capture(picker);
    Save(shot, name);
    const wxRect text = picker->GetTextRect();
    const unsigned back = Rgb(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW));
    int first = -1, last = -1;
    for (int x = text.x; x < text.GetRight() && x < shot.GetWidth(); ++x)
      for (int y = 0; y < shot.GetHeight(); ++y)
        if (Pixel(shot, x, y) != back) {
          if (first < 0) first = x;
          last = x;
          break;
        }
    const auto end = picker->FieldExtent(picker->GetFields().Count() - 1);
    EXPECT_LE(first, picker->FieldExtent(0).first + 2);
    EXPECT_GE(last, end.second - 3) << "ink ends at " << last << " of " << end.second;
  }
};

TEST_F(GridDateTime, DatePickerShowsTheDigitThatOpensItAndTakesItsKeys) {
  auto* cell = MakeCell(DTS_SHORTDATEFORMAT, Utc(2024, 3, 15, 1, 0, 0));
  ASSERT_TRUE(Click(grid, CellMiddle()));
  ASSERT_TRUE(Type("7"));  // no month 7x: the day is next
  auto* picker = Child<CInPlaceDateTime>(grid);
  ASSERT_NE(picker, nullptr);
  GridRect r;
  ASSERT_TRUE(grid->GetCellRect(2, 3, &r));
  EXPECT_EQ(picker->GetRect(), wxRect(r.left, r.top, r.Width() + 1, r.Height() + 1));  // the cell, no more
  EXPECT_EQ(picker->GetDisplayText(), "07/15/24");
  EXPECT_EQ(picker->GetFields().Current(), 1);
  ExpectReadable(picker, "grid_open_date.png");
  ASSERT_TRUE(Key(XK_Up));
  EXPECT_EQ(picker->GetDisplayText(), "07/16/24");
  ASSERT_TRUE(Key(XK_Right));
  ASSERT_TRUE(Key(XK_Down));
  EXPECT_EQ(picker->GetDisplayText(), "07/16/23");
  ASSERT_TRUE(Key(XK_Return));
  EXPECT_EQ(Child<CInPlaceDateTime>(grid), nullptr);
  EXPECT_EQ(cell->GetTime(), Utc(2023, 7, 16, 1, 0, 0));
  EXPECT_EQ(grid->GetItemText(2, 3), "07/16/23");

  // A whole date typed, separators and all.
  ASSERT_TRUE(Key(XK_F2));
  ASSERT_NE(picker = Child<CInPlaceDateTime>(grid), nullptr);
  ASSERT_TRUE(Type("12/25/2022"));
  EXPECT_EQ(picker->GetDisplayText(), "12/25/22");
  ASSERT_TRUE(Key(XK_Return));
  EXPECT_EQ(cell->GetTime(), Utc(2022, 12, 25, 1, 0, 0));
  EXPECT_EQ(grid->GetItemText(2, 3), "12/25/22");
  EXPECT_EQ(spy->commits, 2);
}

TEST_F(GridDateTime, TimePickerStepsByKeysAndButtonsAndEscapeKeepsAll) {
  const int64_t start = Utc(1970, 1, 11, 1, 0, 0);
  auto* cell = MakeCell(DTS_TIMEFORMAT, start);
  OpenByClicks(2, 3);
  auto* picker = Child<CInPlaceDateTime>(grid);
  ASSERT_NE(picker, nullptr);
  EXPECT_EQ(picker->GetDisplayText(), "01:00:00");
  ExpectReadable(picker, "grid_open_time.png");
  ASSERT_TRUE(Key(XK_Up));  // the hour
  EXPECT_EQ(picker->GetDisplayText(), "02:00:00");
  const wxRect spin = picker->GetSpinRect();
  ASSERT_TRUE(Click(picker, wxPoint(spin.x + spin.width / 2, spin.y + spin.height * 3 / 4)));
  EXPECT_EQ(picker->GetDisplayText(), "01:00:00");
  const auto minutes = picker->FieldExtent(1);
  ASSERT_TRUE(Click(picker, wxPoint((minutes.first + minutes.second) / 2, spin.height / 2)));
  EXPECT_EQ(picker->GetFields().Current(), 1);
  ASSERT_TRUE(Click(picker, wxPoint(spin.x + spin.width / 2, spin.y + spin.height / 4)));
  EXPECT_EQ(picker->GetDisplayText(), "01:01:00");
  ASSERT_TRUE(Type("30"));
  EXPECT_EQ(picker->GetDisplayText(), "01:30:00");
  EXPECT_EQ(picker->GetFields().Current(), 2);
  ASSERT_TRUE(Key(XK_Return));
  EXPECT_EQ(cell->GetTime(), start + 30 * 60);
  EXPECT_EQ(grid->GetItemText(2, 3), "01:30:00");

  // Escape: neither the text nor the time changes.
  ASSERT_TRUE(Key(XK_F2));
  ASSERT_NE(Child<CInPlaceDateTime>(grid), nullptr);
  ASSERT_TRUE(Key(XK_Up));
  ASSERT_TRUE(Key(XK_Escape));
  EXPECT_EQ(cell->GetTime(), start + 30 * 60);
  EXPECT_EQ(grid->GetItemText(2, 3), "01:30:00");
}

// A date or time cell whose text is its owner's own: an edit that leaves
// the picked time as it came (nothing done, or a step up and back down)
// keeps the text byte for byte and the time, however it ends; a changed
// time is written as the picker shows it.
TEST_F(GridDateTime, EditThatChangesNothingKeepsTheCellsText) {
  const std::string own = "due 2026-12-31, see notes";
  const int64_t start = Utc(2026, 12, 31, 9, 30, 0);
  struct Kind {
    const char* name;
    uint32_t style;
  };
  struct Way {
    const char* name;
    std::function<bool()> work;  // on the open picker
    std::function<bool()> end;
  };
  const std::function<bool()> nothing = [] { return true; };
  const std::function<bool()> byReturn = [] { return Key(XK_Return); };
  const Way ways[] = {
      {"Return", nothing, byReturn},
      // Tab carries the edit on to the next cell: closed there.
      {"Tab", nothing, [] { return Key(XK_Tab) && Key(XK_Escape); }},
      {"a click on another cell", nothing, [this] { return Click(grid, Mid(6, 1)); }},
      {"up and back down, Return", [] { return Key(XK_Up) && Key(XK_Down); }, byReturn},
  };
  for (const Kind kind : {Kind{"date", DTS_SHORTDATEFORMAT}, Kind{"time", DTS_TIMEFORMAT}}) {
    for (const Way& way : ways) {
      SCOPED_TRACE(std::string(kind.name) + ", " + way.name);
      auto* cell = MakeCell(kind.style, start);
      grid->SetItemText(2, 3, own);
      grid->SetModified(false);
      ASSERT_TRUE(Click(grid, CellMiddle()));
      ASSERT_TRUE(Key(XK_F2));
      ASSERT_NE(Child<CInPlaceDateTime>(grid), nullptr);
      ASSERT_TRUE(way.work());
      ASSERT_TRUE(way.end());
      EXPECT_EQ(Child<CInPlaceDateTime>(grid), nullptr);
      EXPECT_EQ(grid->GetItemText(2, 3), own);
      EXPECT_EQ(cell->GetTime(), start);
      EXPECT_FALSE(grid->GetModified(2, 3));
    }
    SCOPED_TRACE(std::string(kind.name) + ", changed");
    auto* cell = MakeCell(kind.style, start);
    grid->SetItemText(2, 3, own);
    ASSERT_TRUE(Click(grid, CellMiddle()));
    ASSERT_TRUE(Key(XK_F2));
    auto* picker = Child<CInPlaceDateTime>(grid);
    ASSERT_NE(picker, nullptr);
    ASSERT_TRUE(Key(XK_Up));
    const std::string shown = picker->GetDisplayText();
    ASSERT_TRUE(Key(XK_Return));
    EXPECT_EQ(grid->GetItemText(2, 3), shown);
    EXPECT_NE(cell->GetTime(), start);
  }
}

// The numeric cell's editor lets in digits and nothing else, typed or
// pasted: what it refuses leaves the field as it was, with a note beside
// it saying why.
TEST_F(GridNewCells, NumericEditorTakesDigitsOnly) {
  ASSERT_TRUE(grid->SetCellType(2, 4, CGridCellNumeric::GetThisClass()));
  grid->SetItemText(2, 4, "5");
  ASSERT_TRUE(Click(grid, Mid(2, 4)));
  ASSERT_TRUE(Type("a"));
  ASSERT_NE(Editor(), nullptr);
  ASSERT_TRUE(Type("1x2"));
  EXPECT_EQ(Editor()->GetValue(), "12");
  ASSERT_TRUE(Key(XK_Return));
  EXPECT_EQ(grid->GetItemText(2, 4), "12");

  ASSERT_TRUE(wxTheClipboard->Open());
  wxTheClipboard->SetData(new wxTextDataObject("12a"));
  wxTheClipboard->Close();
  ASSERT_TRUE(Key(XK_F2));
  ASSERT_NE(Editor(), nullptr);
  ASSERT_TRUE(Key(XK_a, kControl));
  ASSERT_TRUE(Key(XK_v, kControl));
  EXPECT_EQ(Editor()->GetValue(), "12");
  ASSERT_NE(grid->GetEditorNote(), nullptr);
  EXPECT_TRUE(grid->GetEditorNote()->IsShown());
  ASSERT_TRUE(Key(XK_Return));
  EXPECT_EQ(grid->GetItemText(2, 4), "12");
  EXPECT_EQ(spy->commits, 2);
}

TEST_F(GridNewCells, EachEditorEndsOnceOnEveryWayOut) {
  struct Kind {
    const char* name;
    int col;
    std::function<void()> setUp;
  };
  const std::vector<Kind> kinds = {
      {"check combo", 1,
       [&] {
         grid->SetCellType(3, 1, CGridCellCheckCombo::GetThisClass());
         static_cast<CGridCellCheckCombo*>(grid->GetCell(3, 1))->SetOptions({"A", "B"});
       }},
      {"date", 2,
       [&] {
         grid->SetCellType(3, 2, CGridCellDateTime::GetThisClass());
         static_cast<CGridCellDateTime*>(grid->GetCell(3, 2))->Init(DTS_SHORTDATEFORMAT);
       }},
      {"time", 3,
       [&] {
         grid->SetCellType(3, 3, CGridCellDateTime::GetThisClass());
         static_cast<CGridCellDateTime*>(grid->GetCell(3, 3))->Init(DTS_TIMEFORMAT);
       }},
      // Column 4: Tab moves to column 5, still in view (nothing scrolls).
      {"numeric", 4, [&] { grid->SetCellType(3, 4, CGridCellNumeric::GetThisClass()); }},
  };
  struct Way {
    const char* name;
    std::function<bool()> end;
  };
  const Way ways[] = {
      {"Return", [] { return Key(XK_Return); }},
      {"Tab", [] { return Key(XK_Tab); }},
      {"Escape", [] { return Key(XK_Escape); }},
      {"Ctrl+Down", [] { return Key(XK_Down, kControl); }},
      {"Ctrl+Left", [] { return Key(XK_Left, kControl); }},
      {"click on another control", [&] { return Click(other, wxPoint(5, 5)); }},
  };
  for (const Kind& kind : kinds) kind.setUp();
  for (const Kind& kind : kinds)
    for (const Way& way : ways) {
      SCOPED_TRACE(std::string(kind.name) + ", " + way.name);
      // Each step waits for the one before to have taken effect: on a busy
      // machine the toolkit may take its time over a focus change.
      ASSERT_TRUE(Click(grid, Mid(3, kind.col)));
      ASSERT_TRUE(SettleUntil([&] { return grid->GetFocusCell() == CCellID(3, kind.col); }))
          << grid->GetFocusCell().row << "," << grid->GetFocusCell().col << " first " << grid->GetFirstScrollCell().row
          << "," << grid->GetFirstScrollCell().col << " mode " << grid->GetPointerMode() << " editing "
          << grid->GetEditingCell().row << " client " << grid->GetClientSize().x << "x" << grid->GetClientSize().y
          << " focus " << (wxWindow::FindFocus() ? wxWindow::FindFocus()->GetClassInfo()->GetClassName() : L"none");
      ASSERT_TRUE(Key(XK_F2));
      ASSERT_TRUE(SettleUntil([&] { return grid->GetEditingCell() == CCellID(3, kind.col); }));
      const int before = spy->commits;
      ASSERT_TRUE(way.end());
      EXPECT_TRUE(SettleUntil([&] { return spy->commits > before; }));
      Settle(100);
      EXPECT_EQ(spy->commits, before + 1);
      // The key may carry an edit on (to the next cell, or this one when
      // there is none): closed here.
      if (grid->GetEditingCell() != CCellID()) grid->StopEditing();
      EXPECT_FALSE(grid->GetCell(3, kind.col)->IsEditing());
      Settle(100);
    }
}

TEST_F(GridNewCells, InADialogReturnEndsTheEditNotTheDialog) {
  frame->Destroy();
  frame = nullptr;
  auto* dialog = new wxDialog(nullptr, wxID_ANY, "settings", wxPoint(40, 30), wxSize(700, 500));
  spy = new SpyGrid;
  grid = MakeGrid(dialog, 10, 4, spy);
  auto* ok = new wxButton(dialog, wxID_OK, "OK", wxPoint(20, 420));
  ok->SetDefault();
  int okClicks = 0;
  ok->Bind(wxEVT_BUTTON, [&](wxCommandEvent&) { ++okClicks; });
  grid->SetCellType(1, 1, CGridCellCheckCombo::GetThisClass());
  static_cast<CGridCellCheckCombo*>(grid->GetCell(1, 1))->SetOptions({"A", "B"});
  grid->SetCellType(1, 2, CGridCellDateTime::GetThisClass());
  grid->SetCellType(1, 3, CGridCellNumeric::GetThisClass());
  dialog->Show();
  Settle(200);
  ASSERT_TRUE(FocusTopLevel(dialog));
  for (int col = 1; col <= 3; ++col) {
    SCOPED_TRACE(col);
    ASSERT_TRUE(Click(grid, Mid(1, col)));
    ASSERT_TRUE(Key(XK_F2));
    ASSERT_TRUE(grid->GetCell(1, col)->IsEditing());
    ASSERT_TRUE(Key(XK_Return));
    EXPECT_FALSE(grid->GetCell(1, col)->IsEditing());
    EXPECT_TRUE(dialog->IsShown());
    EXPECT_EQ(okClicks, 0);
  }
  EXPECT_EQ(spy->commits, 3);
  dialog->Destroy();
  Settle();
}

namespace {

namespace xw = testsupport::xwindows;

// The override-redirect windows (lists, tips) on the screen now.
std::vector<xw::WindowId> Popups() {
  std::vector<xw::WindowId> out;
  for (const xw::TopWindow& w : xw::Viewable())
    if (w.popup) out.push_back(w.id);
  return out;
}

}  // namespace

// An open editor, and what it dropped, goes as a Cancel when its dialog is
// hidden (as a modal end hides it) or closed, or when the grid is hidden:
// nothing of it is left on the screen, the cell keeps its text and nobody
// is told of an edit; the window shown next is on top and takes a click
// where the list was.
TEST_F(GridNewCells, EditorsGoAsACancelWithTheirDialog) {
  struct Kind {
    const char* name;
    std::function<void(CGridCtrl*)> setUp;  // the cell (1, 1), text "start"
    std::function<bool()> work;             // opens the editor and changes it
    bool drops;
  };
  auto combo = [](uint32_t style) {
    return [style](CGridCtrl* g) {
      g->SetCellType(1, 1, CGridCellCombo::GetThisClass());
      auto* cell = static_cast<CGridCellCombo*>(g->GetCell(1, 1));
      cell->SetOptions({"start", "other"});
      cell->SetStyle(style);
    };
  };
  const Kind kinds[] = {
      {"drop-list", combo(CBS_DROPDOWNLIST), [] { return Key(XK_F2) && Key(XK_Down); }, true},
      {"drop-down", combo(CBS_DROPDOWN), [] { return Type("typed"); }, true},
      {"check list",
       [](CGridCtrl* g) {
         g->SetCellType(1, 1, CGridCellCheckCombo::GetThisClass());
         static_cast<CGridCellCheckCombo*>(g->GetCell(1, 1))->SetOptions({"A", "B"});
       },
       [] { return Key(XK_F2) && Key(XK_Down) && Key(XK_space); }, true},
      {"date",
       [](CGridCtrl* g) {
         g->SetCellType(1, 1, CGridCellDateTime::GetThisClass());
         static_cast<CGridCellDateTime*>(g->GetCell(1, 1))->SetTime(Utc(2024, 3, 15, 1, 0, 0));
       },
       [] { return Key(XK_F2) && Key(XK_Up); }, false},
      {"text", [](CGridCtrl*) {}, [] { return Type("typed"); }, false},
  };
  struct Way {
    const char* name;
    std::function<void(wxDialog*, CGridCtrl*)> go;
  };
  const Way hidden{"dialog hidden", [](wxDialog* d, CGridCtrl*) { d->Hide(); }};
  const Way closed{"dialog closed", [](wxDialog* d, CGridCtrl*) { d->Close(); }};
  const Way gridHidden{"grid hidden", [](wxDialog*, CGridCtrl* g) { g->Hide(); }};
  struct Case {
    const Kind& kind;
    const Way& way;
  };
  // Every kind with its dialog hidden; the other ways with the list.
  const Case cases[] = {{kinds[0], hidden}, {kinds[1], hidden}, {kinds[2], hidden}, {kinds[3], hidden},
                        {kinds[4], hidden}, {kinds[0], closed}, {kinds[0], gridHidden}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind.name) + ", " + c.way.name);
    // Parent-less, as the viewer's settings dialog is, over the frame.
    auto* dialog = new wxDialog(nullptr, wxID_ANY, "settings", wxDefaultPosition, wxSize(500, 350));
    auto* g = new SpyGrid;
    MakeGrid(dialog, 10, 4, g);
    c.kind.setUp(g);
    g->SetItemText(1, 1, "start");
    notices.clear();
    Listen(dialog);
    dialog->Show();
    Settle(200);
    ASSERT_TRUE(FocusTopLevel(dialog));
    const std::vector<xw::WindowId> before = Popups();
    ASSERT_TRUE(Click(g, Mid(1, 1)));
    ASSERT_TRUE(c.kind.work());
    ASSERT_TRUE(g->GetCell(1, 1)->IsEditing());
    // Where the editor and its list are, on the screen.
    wxRect covered(g->ClientToScreen(Mid(1, 1)), wxSize(1, 1));
    std::vector<xw::WindowId> dropped;
    for (const xw::TopWindow& w : xw::Viewable())
      if (w.popup && std::find(before.begin(), before.end(), w.id) == before.end()) {
        dropped.push_back(w.id);
        covered.Union(wxRect(w.rect.x, w.rect.y, w.rect.width, w.rect.height));
      }
    ASSERT_EQ(dropped.size(), c.kind.drops ? 1u : 0u);

    c.way.go(dialog, g);
    EXPECT_TRUE(SettleUntil([&] {
      return std::none_of(dropped.begin(), dropped.end(), [](xw::WindowId id) { return xw::IsMapped(id); });
    })) << "the list stayed on the screen";
    EXPECT_FALSE(g->GetCell(1, 1)->IsEditing());
    EXPECT_EQ(g->GetEditingCell(), CCellID());
    EXPECT_EQ(g->GetItemText(1, 1), "start");
    EXPECT_EQ(Count(GRID_EDIT_ENDED), 0);

    // The next window, over all the editor covered (from the screen's
    // corner, where the toolkit puts a dialog without a window manager).
    auto* next = new wxDialog(nullptr, wxID_ANY, "next", wxPoint(0, 0),
                              wxSize(covered.GetRight() + 40, covered.GetBottom() + 40));
    auto* button = new wxButton(next, wxID_ANY, "ok", wxPoint(0, 0), next->GetClientSize());
    int clicks = 0;
    button->Bind(wxEVT_BUTTON, [&](wxCommandEvent&) { ++clicks; });
    next->Show();
    ASSERT_TRUE(SettleUntil([] {
      const std::vector<xw::TopWindow> all = xw::Viewable();
      return std::any_of(all.begin(), all.end(), [](const xw::TopWindow& w) { return w.title == "next"; });
    })) << "the next window never showed";
    const std::vector<xw::TopWindow> shown = xw::Viewable();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back().title, "next") << "another window over the next one";
    const wxPoint where = button->ScreenToClient(covered.GetTopLeft() + covered.GetSize() / 2);
    ASSERT_TRUE(Click(button, where));
    EXPECT_EQ(clicks, 1) << "the click did not reach the next window";
    next->Destroy();
    dialog->Destroy();
    Settle(100);
  }
}

TEST_F(GridNewCells, ScreenshotOfEachType) {
  grid->SetColumnWidth(2, 150);
  grid->SetCellType(1, 1, CGridCellCheck::GetThisClass());
  grid->SetItemText(1, 1, "check");
  static_cast<CGridCellCheck*>(grid->GetCell(1, 1))->SetChecked(true);
  grid->SetCellType(1, 2, CGridURLCell::GetThisClass());
  grid->SetItemText(1, 2, "see www.host");
  grid->SetCellType(1, 3, CGridCellCheckCombo::GetThisClass());
  static_cast<CGridCellCheckCombo*>(grid->GetCell(1, 3))->SetOptions({"A", "B"});
  grid->SetItemText(1, 3, "A, B");
  grid->SetCellType(1, 4, CGridCellDateTime::GetThisClass());
  static_cast<CGridCellDateTime*>(grid->GetCell(1, 4))->Init(DTS_SHORTDATEFORMAT);
  static_cast<CGridCellDateTime*>(grid->GetCell(1, 4))->SetTime(1700000000);
  grid->SetCellType(1, 5, CGridCellNumeric::GetThisClass());
  grid->SetItemText(1, 5, "1234");
  grid->CGridCore::Refresh();
  const wxImage img = Capture();
  Save(img, "grid_new_cells.png");
  // The link is drawn in the link colour, the plain cells are not.
  const unsigned link = Rgb(ToWxColour(static_cast<CGridURLCell*>(grid->GetCell(1, 2))->GetLinkColour()));
  int linkInk = 0;
  for (int y = kRowH; y < 2 * kRowH; ++y)
    for (int x = 2 * kColW; x < 2 * kColW + 150; ++x) linkInk += Pixel(img, x, y) == link;
  EXPECT_GT(linkInk, 5);
}

namespace {

// Values a toolkit text would not keep whole: longer than a text field
// holds, and bytes that are not UTF-8 (set by code; nobody types them).
struct AlteredValue {
  const char* name;
  std::string bytes;
};
const AlteredValue kAlteredValues[] = {{"longer than a field holds", std::string(70000, 'x') + "end"},
                                       {"not UTF-8", "ab\xff\xfe" "cd"}};

bool SamePixels(const wxImage& a, const wxImage& b) {
  return a.GetSize() == b.GetSize() &&
         std::equal(a.GetData(), a.GetData() + 3 * a.GetWidth() * a.GetHeight(), b.GetData());
}

// The colours of an image's left half: a border and a plain field make two.
size_t LeftHalfColours(const wxImage& img) {
  std::vector<unsigned> seen;
  for (int y = 0; y < img.GetHeight(); ++y)
    for (int x = 0; x < img.GetWidth() / 2; ++x) seen.push_back(Pixel(img, x, y));
  std::sort(seen.begin(), seen.end());
  return static_cast<size_t>(std::unique(seen.begin(), seen.end()) - seen.begin());
}

}  // namespace

// An edit of such a value ended by Escape, or with nothing chosen or
// ticked, leaves the cell's bytes as they were; a chosen option is written
// as its own bytes. A drop-down, whose field cannot hold the value,
// declines the edit where the user sees it and opens nothing.
TEST_F(GridNewCells, ListEditorsKeepEveryByteOfAValueTheToolkitWouldAlter) {
  auto combo = [this](int col, uint32_t style) {
    grid->SetCellType(3, col, CGridCellCombo::GetThisClass());
    auto* cell = static_cast<CGridCellCombo*>(grid->GetCell(3, col));
    cell->SetOptions({"plain", kAlteredValues[1].bytes});
    cell->SetStyle(style);
  };
  combo(1, CBS_DROPDOWNLIST);
  combo(2, CBS_DROPDOWN);
  grid->SetCellType(3, 3, CGridCellCheckCombo::GetThisClass());
  static_cast<CGridCellCheckCombo*>(grid->GetCell(3, 3))->SetOptions({"A", "B"});
  grid->SetCellType(3, 4, CGridCellDateTime::GetThisClass());
  static_cast<CGridCellDateTime*>(grid->GetCell(3, 4))->Init(DTS_SHORTDATEFORMAT);
  struct Way {
    const char* name;
    std::function<bool()> end;
  };
  const Way escape{"Escape", [] { return Key(XK_Escape); }};
  const Way ret{"Return", [] { return Key(XK_Return); }};
  struct Case {
    const char* kind;
    int col;
    const Way& way;
  };
  const Case cases[] = {{"drop-list", 1, escape}, {"drop-list", 1, ret}, {"check list", 3, escape},
                        {"check list", 3, ret},    {"date", 4, escape}};
  for (const AlteredValue& value : kAlteredValues)
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.kind) + ", " + value.name + ", " + c.way.name);
      grid->SetItemText(3, c.col, value.bytes);
      ASSERT_TRUE(Click(grid, Mid(3, c.col)));
      ASSERT_TRUE(Key(XK_F2));
      ASSERT_TRUE(SettleUntil([&] { return grid->GetEditingCell() == CCellID(3, c.col); }));
      const int before = spy->commits;
      ASSERT_TRUE(c.way.end());
      ASSERT_TRUE(SettleUntil([&] { return spy->commits > before; }));
      EXPECT_TRUE(grid->GetItemText(3, c.col) == value.bytes) << "the cell holds " << grid->GetItemText(3, c.col).size()
                                                              << " bytes";
      EXPECT_FALSE(grid->GetCell(3, c.col)->IsEditing());
    }

  // The drop-down: nothing opens, by a key or by a click, and the user is
  // told each time.
  for (const AlteredValue& value : kAlteredValues) {
    SCOPED_TRACE(std::string("drop-down, ") + value.name);
    grid->SetItemText(3, 2, value.bytes);
    ASSERT_TRUE(Click(grid, Mid(3, 2)));
    const size_t told = spy->told.size();
    const int commits = spy->commits;
    ASSERT_TRUE(Key(XK_F2));
    ASSERT_TRUE(Type("a"));
    ASSERT_TRUE(Click(grid, Mid(3, 2)));
    EXPECT_EQ(List(), nullptr);
    EXPECT_EQ(grid->GetEditingCell(), CCellID());
    EXPECT_EQ(spy->told.size(), told + 3);
    EXPECT_EQ(spy->commits, commits);
    EXPECT_TRUE(grid->GetItemText(3, 2) == value.bytes);
  }

  // The option that is not UTF-8, chosen in the drop-list.
  grid->SetItemText(3, 1, "plain");
  ASSERT_TRUE(Click(grid, Mid(3, 1)));
  ASSERT_TRUE(Key(XK_F2));
  ASSERT_NE(List(), nullptr);
  ASSERT_TRUE(Key(XK_Down));
  ASSERT_TRUE(Key(XK_Return));
  EXPECT_TRUE(grid->GetItemText(3, 1) == kAlteredValues[1].bytes) << grid->GetItemText(3, 1);
}

// A chosen option is written as its own bytes, in a drop-down (where the
// field shows what it can of it and takes no typing over it) and ticked
// in a check list alike: an option longer than a text field holds, one
// holding a NUL, one with a code point past U+10FFFF.
TEST_F(GridNewCells, ChosenOptionIsWrittenAsItsOwnBytes) {
  const std::string options[] = {std::string(70000, 'x') + "end", std::string("ab\0cd", 5), "ab\xF4\x90\x80\x80" "cd"};
  struct Way {
    const char* name;
    int col;
    std::function<void(const std::string&)> setUp;
    std::function<bool()> choose;  // the second option, on the open list
  };
  const Way ways[] = {
      {"drop-down", 2,
       [this](const std::string& option) {
         grid->SetCellType(3, 2, CGridCellCombo::GetThisClass());
         static_cast<CGridCellCombo*>(grid->GetCell(3, 2))->SetOptions({"plain", option});
         grid->SetItemText(3, 2, "plain");
       },
       [] { return Key(XK_Down); }},
      {"drop-down, typed over", 2, nullptr, [] { return Key(XK_Down) && Type("z") && Key(XK_BackSpace); }},
      {"check list", 3,
       [this](const std::string& option) {
         grid->SetCellType(3, 3, CGridCellCheckCombo::GetThisClass());
         static_cast<CGridCellCheckCombo*>(grid->GetCell(3, 3))->SetOptions({"plain", option});
         grid->SetItemText(3, 3, "");
       },
       [] { return Key(XK_Down) && Key(XK_Down) && Key(XK_space); }},
  };
  for (const std::string& option : options)
    for (const Way& way : ways) {
      SCOPED_TRACE(std::string(way.name) + ", " + std::to_string(option.size()) + " bytes");
      if (way.setUp) way.setUp(option);
      grid->SetItemText(3, way.col, way.col == 2 ? "plain" : "");
      ASSERT_TRUE(Click(grid, Mid(3, way.col)));
      ASSERT_TRUE(Key(XK_F2));
      ASSERT_TRUE(SettleUntil([&] { return grid->GetEditingCell() == CCellID(3, way.col); }));
      ASSERT_TRUE(way.choose());
      ASSERT_TRUE(Key(XK_Return));
      EXPECT_EQ(grid->GetEditingCell(), CCellID());
      EXPECT_TRUE(grid->GetItemText(3, way.col) == option) << "the cell holds " << grid->GetItemText(3, way.col).size()
                                                          << " bytes";
    }
}

// The field of a dropped list, the combo's and the check list's alike,
// shows a megabyte on one line as it shows the line's first hundred
// characters.
TEST_F(GridNewCells, ListFieldShowsAMegabyteAsItsFirstHundredCharacters) {
  const std::string unit = "3.14159 長文本 ";  // 12 characters
  std::string line;
  while (line.size() < (size_t{1} << 20)) line += unit;
  const std::string first = line.substr(0, 8 * unit.size()) + "3.14";
  grid->SetColumnWidth(2, 200);
  struct Kind {
    const char* name;
    std::function<void()> setUp;
  };
  const Kind kinds[] = {{"drop-list",
                         [&] {
                           grid->SetCellType(3, 2, CGridCellCombo::GetThisClass());
                           static_cast<CGridCellCombo*>(grid->GetCell(3, 2))->SetStyle(CBS_DROPDOWNLIST);
                         }},
                        {"check list", [&] { grid->SetCellType(3, 2, CGridCellCheckCombo::GetThisClass()); }}};
  for (const Kind& kind : kinds) {
    SCOPED_TRACE(kind.name);
    kind.setUp();
    auto field = [&](const std::string& value) {
      grid->SetItemText(3, 2, value);
      EXPECT_TRUE(Click(grid, Mid(3, 2)));
      EXPECT_TRUE(Key(XK_F2));
      auto* list = Child<wxComboCtrl>(grid);
      EXPECT_NE(list, nullptr);
      if (!list) return wxImage();
      EXPECT_TRUE(list->IsPopupShown());
      const wxImage shot = Capture(list);
      EXPECT_TRUE(Key(XK_Escape));
      EXPECT_TRUE(grid->GetItemText(3, 2) == value);
      return shot;
    };
    const wxImage short100 = field(first);
    EXPECT_GT(LeftHalfColours(short100), 2u) << "the field shows no text";
    const wxImage megabyte = field(line);
    const bool same = SamePixels(megabyte, short100);
    EXPECT_TRUE(same) << "the field does not show the megabyte as its first hundred characters";
    if (!same) {
      Save(short100, "grid_list_field_100.png");
      Save(megabyte, "grid_list_field_megabyte.png");
    }
  }
}

namespace {

// GTK's double-click time, raised for as long as it lives: a double click
// as a hand makes it (below) has its first click's effects awaited before
// its second press, which a loaded machine may take longer over than the
// usual 400 ms. Looked up at run time, as the toolkit is wx's to load.
class LongDoubleClickTime {
 public:
  LongDoubleClickTime() {
    if (!m_Settings) return;
    m_Get(m_Settings(), "gtk-double-click-time", &m_nWas, nullptr);
    m_Set(m_Settings(), "gtk-double-click-time", 3000, nullptr);
  }
  ~LongDoubleClickTime() {
    if (m_Settings) m_Set(m_Settings(), "gtk-double-click-time", m_nWas, nullptr);
  }
  bool Raised() const { return m_Settings && m_Get && m_Set; }

 private:
  using SettingsFn = void* (*)();
  using PropertyFn = void (*)(void*, const char*, ...);
  SettingsFn m_Settings = reinterpret_cast<SettingsFn>(dlsym(RTLD_DEFAULT, "gtk_settings_get_default"));
  PropertyFn m_Get = reinterpret_cast<PropertyFn>(dlsym(RTLD_DEFAULT, "g_object_get"));
  PropertyFn m_Set = reinterpret_cast<PropertyFn>(dlsym(RTLD_DEFAULT, "g_object_set"));
  int m_nWas = 400;
};

// A double click as a hand makes it: the first click, and once what it
// set off is done, the second, within the double-click time.
bool HandDoubleClick(wxWindow* window, wxPoint at) {
  if (!Press(window, at) || !Release(window, at)) return false;
  Settle();
  if (!SendButton(Button::kLeft, true) || !SendButton(Button::kLeft, false)) return false;
  Settle();
  return true;
}

}  // namespace

// A double click on a list cell drops its list whichever cell was the
// focus cell, the list cell itself (chosen with the keyboard) included:
// the second press, which falls on the list the first click dropped,
// neither closes it nor ends the edit. Escape then closes the list and
// leaves the grid the keyboard.
TEST_F(GridNewCells, DoubleClickOnAListCellDropsItsList) {
  const LongDoubleClickTime slow;
  ASSERT_TRUE(slow.Raised());
  struct Kind {
    const char* name;
    std::function<void()> setUp;  // the cell (3, 2), text "one"
  };
  auto combo = [this](uint32_t style) {
    return [this, style] {
      grid->SetCellType(3, 2, CGridCellCombo::GetThisClass());
      auto* cell = static_cast<CGridCellCombo*>(grid->GetCell(3, 2));
      cell->SetOptions({"one", "two"});
      cell->SetStyle(style);
    };
  };
  const Kind kinds[] = {
      {"drop-list", combo(CBS_DROPDOWNLIST)},
      {"drop-down", combo(CBS_DROPDOWN)},
      {"check list",
       [this] {
         grid->SetCellType(3, 2, CGridCellCheckCombo::GetThisClass());
         static_cast<CGridCellCheckCombo*>(grid->GetCell(3, 2))->SetOptions({"one", "two"});
       }},
  };
  for (const Kind& kind : kinds)
    for (const bool focused : {true, false}) {
      SCOPED_TRACE(std::string(kind.name) + (focused ? ", the focus cell" : ", another cell focused"));
      kind.setUp();
      grid->SetItemText(3, 2, "one");
      ASSERT_TRUE(Click(grid, Mid(4, 2)));
      if (focused) {
        ASSERT_TRUE(Key(XK_Up));
      }
      ASSERT_EQ(grid->GetFocusCell(), focused ? CCellID(3, 2) : CCellID(4, 2));
      ASSERT_TRUE(HandDoubleClick(grid, Mid(3, 2)));
      const auto* list = Child<wxComboCtrl>(grid);
      ASSERT_NE(list, nullptr) << "no edit open";
      EXPECT_TRUE(list->IsPopupShown()) << "no list dropped";
      EXPECT_EQ(grid->GetEditingCell(), CCellID(3, 2));
      ASSERT_TRUE(Key(XK_Escape));
      EXPECT_EQ(Child<wxComboCtrl>(grid), nullptr);
      EXPECT_EQ(grid->GetItemText(3, 2), "one");
      EXPECT_TRUE(grid->HasFocus());
    }
}
