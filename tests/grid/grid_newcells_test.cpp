// The check box, link, check-combo, date-time and numeric cells without a
// window: placement, hit tests, texts, and how their edits reach the grid.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <ctime>
#include <memory>

#include "checkcombotext.h"
#include "fake_host.h"
#include "gridcellcheck.h"
#include "gridcellcheckcombo.h"
#include "gridcelldatetime.h"
#include "gridline.h"
#include "gridcellnumeric.h"
#include "gridurlcell.h"

namespace {

// A grid of 3 x 3 cells, no fixed ones; column 1 is `width` wide and
// row 1 `height` high.
struct Grid : TestGrid {
  Grid(int width = 200, int height = 30) : TestGrid(3, 3) {
    grid.SetColumnWidth(1, width);
    grid.SetRowHeight(1, height);
  }
  template <class Cell>
  Cell* Make() {
    EXPECT_TRUE(grid.SetCellType(1, 1, Cell::GetThisClass()));
    return static_cast<Cell*>(grid.GetCell(1, 1));
  }
  GridRect Rect() {
    GridRect r;
    EXPECT_TRUE(grid.GetCellRect(1, 1, &r));
    return r;
  }
  // Draws the cell as a paint would; the context's operations.
  std::vector<DrawOp> Draw() {
    FakeDC dc;
    grid.GetCell(1, 1)->Draw(&dc, 1, 1, Rect());
    return dc.ops;
  }
};

// Reports the way the toolkit's editors do: once, straight to the grid,
// with what else was picked. Reports only when told to.
struct DeferredEditor : IGridEditor {
  CGridCore* grid = nullptr;
  GridEditorRequest request;
  std::vector<unsigned> chars;
  void SendChar(unsigned ch) override { chars.push_back(ch); }
  void EndEdit() override {}
  void CancelEdit() override {}
  void EndWithoutReport() override {}
  bool IsTextField() const override { return false; }
  void Report(const std::string& text, unsigned key, CGridCore::GridEditApply apply = {}) {
    CELL_REQUEST r;
    r.hdr.code = GRID_EDIT_ENDED;
    r.item.mask = CELL_INFO_TEXT | CELL_INFO_DATA;
    r.item.row = request.row, r.item.col = request.col;
    r.item.text = text;
    r.item.data = static_cast<intptr_t>(key);
    grid->OnEditorClosed(r, 0, apply);
  }
};

struct DeferredEditors {
  std::vector<std::unique_ptr<DeferredEditor>> made;
  bool fail = false;
  void Install(CGridCore& g) {
    g.SetEditorCreator([this](CGridCore& grid, const GridEditorRequest& r) -> IGridEditor* {
      if (fail) return nullptr;
      made.push_back(std::make_unique<DeferredEditor>());
      made.back()->grid = &grid;
      made.back()->request = r;
      return made.back().get();
    });
  }
};

// What the date picker's report hands the grid for a picked time.
CGridCore::GridEditApply PickedTime(int64_t time) {
  return [time](CGridCellBase& cell) {
    if (auto* dated = dynamic_cast<CGridCellDateTime*>(&cell)) dated->TakePickedTime(time);
  };
}

class UtcClock : public testing::Test {
 protected:
  void SetUp() override {
    setenv("TZ", "UTC", 1);
    tzset();
    std::setlocale(LC_ALL, "C");
  }
};

}  // namespace

// ---- Check box -------------------------------------------------------------

TEST(GridCheckCell, BoxPlacementAndTextArea) {
  struct Case {
    const char* name;
    int width, height;
  };
  const Case cases[] = {{"tall", 120, 40}, {"low", 120, 15}, {"narrow", 10, 30}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Grid t(c.width, c.height);
    auto* cell = t.Make<CGridCellCheck>();
    cell->SetText("label");
    const GridRect r = t.Rect();
    const int s = 13, m = static_cast<int>(cell->GetMargin());
    ASSERT_GT(m, 0);
    const auto checks = [&] {
      std::vector<DrawOp> out;
      for (const DrawOp& op : t.Draw())
        if (op.kind == DrawOp::Check) out.push_back(op);
      return out;
    }();
    ASSERT_EQ(checks.size(), 1u);
    const int top = r.Height() < s + 2 * m ? r.top + (r.Height() - s) / 2 : r.top + m;
    EXPECT_EQ(checks[0].rect, (GridRect{r.left + m, top, r.left + m + s, top + s}));
    EXPECT_FALSE(checks[0].checked);
    GridRect text = r;
    ASSERT_TRUE(cell->GetTextArea(&text));
    EXPECT_EQ(text.left, std::min(r.left + s + 2 * m, r.right));
    EXPECT_GE(text.Width(), 0);
    const GridSize plain = static_cast<CGridCell*>(cell)->CGridCell::GetContentSize(nullptr);
    const GridSize size = cell->GetContentSize(nullptr);
    EXPECT_EQ(size.cx, plain.cx + s + 2 * m);
    EXPECT_EQ(size.cy, std::max(plain.cy, s + 2 * m));
  }
}

TEST(GridCheckCell, OnlyABoxClickOfAnEditableCellFlips) {
  struct Case {
    const char* name;
    bool onBox, readOnly, editable;
    bool flips;
  };
  const Case cases[] = {
      {"box", true, false, true, true},
      {"text", false, false, true, false},
      {"box of a read-only cell", true, true, true, false},
      {"box in a grid not editable", true, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Grid t;
    auto* cell = t.Make<CGridCellCheck>();
    cell->SetText("label");
    if (c.readOnly) t.grid.SetItemState(1, 1, CELL_STATE_READONLY);
    t.grid.SetEditable(c.editable);
    t.Draw();
    t.host.invalidated.clear();
    const GridRect r = t.Rect(), box = cell->GetBoxRect();
    const GridPoint at = c.onBox ? GridPoint{box.left + 2 - r.left, box.top + 2 - r.top}
                                 : GridPoint{box.right + 20 - r.left, box.top + 2 - r.top};
    cell->OnCellClick(at);
    EXPECT_EQ(cell->IsChecked(), c.flips);
    if (c.flips) {
      ASSERT_EQ(t.host.invalidated.size(), 1u);
      EXPECT_EQ(t.host.invalidated[0], (GridRect{r.left, r.top, r.right + 1, r.bottom + 1}));
      const auto ops = t.Draw();
      bool ticked = false;
      for (const DrawOp& op : ops) ticked |= op.kind == DrawOp::Check && op.checked;
      EXPECT_TRUE(ticked);
    } else {
      EXPECT_TRUE(t.host.invalidated.empty());
    }
  }
}

TEST(GridCheckCell, SetCheckedAndChangingTheClass) {
  Grid t;
  auto* cell = t.Make<CGridCellCheck>();
  t.host.invalidated.clear();
  EXPECT_FALSE(cell->SetChecked(true));  // never drawn: no repaint asked
  EXPECT_TRUE(t.host.invalidated.empty());
  EXPECT_TRUE(cell->SetChecked(true));
  t.Draw();
  t.host.invalidated.clear();
  EXPECT_TRUE(cell->SetChecked(false));
  EXPECT_EQ(t.host.invalidated.size(), 1u);
  cell->SetChecked(true);
  t.grid.SetItemText(1, 1, "kept");
  cell = t.Make<CGridCellCheck>();  // a new cell of the class, from the old one
  EXPECT_FALSE(cell->IsChecked());
  EXPECT_EQ(cell->GetText(), "kept");
}

// ---- Link ------------------------------------------------------------------

TEST(GridLinkCell, WordUnderThePoint) {
  // x: pixels from the start of the text (7 a character in the fixed
  // measurer), or a negative count of pixels from the cell's left edge.
  struct Case {
    const char* name;
    std::string text;
    uint32_t align;
    int x;
    std::string opened;
    bool proportional = false;
  };
  const int W = 7;
  const Case cases[] = {
      {"middle url: word", "see url:http://host now", DT_LEFT, 6 * W + 3, "http://host"},
      {"first word", "see url:http://host now", DT_LEFT, 1 * W + 3, ""},
      {"last word", "see url:http://host now", DT_LEFT, 21 * W + 3, ""},
      {"blank between words", "see url:http://host now", DT_LEFT, 3 * W + 3, ""},
      {"www.", "www.host", DT_LEFT, 2 * W, "http://www.host"},
      {"ftp.", "ftp.host", DT_LEFT, 2 * W, "ftp://ftp.host"},
      {"https:", "go https://h/p", DT_LEFT, 5 * W, "https://h/p"},
      {"file: is never a link", "file:run.sh", DT_LEFT, 2 * W, ""},
      {"scheme inside a word", "x.sh?file:", DT_LEFT, 2 * W, ""},
      {"scheme after a semicolon", "a;http://host", DT_LEFT, 5 * W, ""},
      {"capitals", "MAILTO:a", DT_LEFT, 2 * W, ""},
      {"mailto:", "mailto:a@b", DT_LEFT, 2 * W, "mailto:a@b"},
      {"right of the text", "www.host", DT_LEFT, 8 * W + 2, ""},
      {"left margin", "www.host", DT_LEFT, -1, ""},
      {"empty text", "", DT_LEFT, 3, ""},
      {"right-aligned", "www.host", DT_RIGHT, 1 * W, "http://www.host"},
      {"centred", "pre www.host", DT_CENTER, 6 * W, "http://www.host"},
      {"centred, on the first word", "pre www.host", DT_CENTER, 1 * W, ""},
      // 16 narrow characters, a blank, then the link: an average width
      // would put this point among the narrow ones.
      {"proportional", "iiiiiiiiiiiiiiii www.host", DT_LEFT, 16 * 3 + 3 + 5, "http://www.host", true},
      // Each stray byte is a character of its own, as it is drawn.
      {"on a stray byte", "x" + std::string(10, '\x80') + " www.example.com", DT_LEFT, 5 * W + 3, ""},
      {"after stray bytes", "x" + std::string(10, '\x80') + " www.example.com", DT_LEFT, 26 * W + 3,
       "http://www.example.com"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Grid t(300, 20);
    t.host.proportional = c.proportional;
    auto* cell = t.Make<CGridURLCell>();
    cell->SetText(c.text);
    cell->SetFormat(c.align | DT_VCENTER | DT_SINGLELINE);
    t.Draw();
    const GridRect r = t.Rect();
    const int m = static_cast<int>(cell->GetMargin());
    FakeDC measure(GridRect{0, 0, 10000, 10000}, c.proportional);
    const int textWidth = measure.GetTextExtent(c.text).cx;
    const int slack = r.Width() - textWidth - 2 * m;
    const int start = m + (c.align == DT_RIGHT ? slack : c.align == DT_CENTER ? slack / 2 : 0);
    const GridPoint at{c.x < 0 ? -c.x : start + c.x, 8};
    cell->OnCellClick(at);
    if (c.opened.empty()) {
      EXPECT_TRUE(t.host.opened.empty());
    } else {
      ASSERT_EQ(t.host.opened.size(), 1u);
      EXPECT_EQ(t.host.opened[0], c.opened);
    }
    // The hand shows exactly where a click opens.
    t.host.pointer = GridPoint{r.left + at.x, r.top + at.y};
    t.host.cursor = -1;
    EXPECT_TRUE(t.grid.OnSetCursor(t.host.pointer));
    EXPECT_EQ(t.host.cursor, c.opened.empty() ? GRID_CURSOR_ARROW : GRID_CURSOR_HAND);
  }
}

// On a long line, the point finds the word drawn under it where the
// drawing put the line as shown: its start at the left, its end at the
// right, and, centred, the part around its middle pixel (here the link:
// narrow characters before it, as wide in all as the wide ones after it,
// so no count of bytes finds it). Past the bound nothing is drawn, and
// nothing there is a link.
TEST(GridLinkCell, WordUnderThePointOfALongLine) {
  struct Case {
    const char* what;
    std::string text;
    uint32_t align;
    const char* word;  // the link word, under the point; null: none drawn
    std::string opened;
  } const cases[] = {
      {"left", "see www.start " + Repeated("pad ", 1 << 20), DT_LEFT, "www.start", "http://www.start"},
      {"right", Repeated("pad ", 4000) + "url:www.end now", DT_RIGHT, "url:www.end", "http://www.end"},
      {"centred", Repeated("iii ", 3000) + "www.middle" + Repeated(" mmm", 920), DT_CENTER, "www.middle",
       "http://www.middle"},
      {"right, past the bound", Repeated("pad ", 1 << 20) + "url:www.end now", DT_RIGHT, nullptr, ""},
      // A megabyte of continuation bytes after the link: each is a
      // character drawn, as far as the bound.
      {"stray bytes, right", "www.a " + std::string(1 << 20, '\x80'), DT_RIGHT, nullptr, ""},
      {"stray bytes, centred", "www.a " + std::string(1 << 20, '\xBF'), DT_CENTER, nullptr, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Grid t(300, 20);
    t.host.proportional = true;
    auto* cell = t.Make<CGridURLCell>();
    cell->SetText(c.text);
    cell->SetFormat(c.align | DT_VCENTER | DT_SINGLELINE);
    FakeDC dc(GridRect{0, 0, 10000, 10000}, true);
    ASSERT_TRUE(cell->Draw(&dc, 1, 1, t.Rect()));
    const std::vector<DrawOp> drawn = dc.Of(DrawOp::Text);
    ASSERT_EQ(drawn.size(), 1u);
    const GridRect r = t.Rect();
    t.host.longestAsked = 0;
    if (!c.word) {
      EXPECT_EQ(drawn[0].text.find("www.end"), std::string::npos);
      EXPECT_LE(drawn[0].text.size(), kGridLineMostBytes);
      for (int x = 0; x < r.Width(); x += 3) cell->OnCellClick(GridPoint{x, 8});
      EXPECT_TRUE(t.host.opened.empty());
      EXPECT_LE(t.host.longestAsked, kGridLineMostBytes);
      continue;
    }
    const size_t at = drawn[0].text.find(c.word);
    ASSERT_NE(at, std::string::npos) << "the word is not drawn";
    const int x = drawn[0].rect.left + dc.GetTextExtent(drawn[0].text.substr(0, at)).cx + 4;
    if (c.align == DT_CENTER) {
      EXPECT_NEAR(x, (r.left + r.right) / 2, 60);
    }
    cell->OnCellClick(GridPoint{x - r.left, 8});
    ASSERT_EQ(t.host.opened.size(), 1u);
    EXPECT_EQ(t.host.opened[0], c.opened);
    // Beside the word, the blank: nothing.
    t.host.pointer = GridPoint{x - 6, r.top + 8};
    EXPECT_TRUE(t.grid.OnSetCursor(t.host.pointer));
    EXPECT_EQ(t.host.cursor, GRID_CURSOR_ARROW);
    EXPECT_LE(t.host.longestAsked, kGridLineMostBytes);
  }
}

TEST(GridLinkCell, LinkColourIsLentNotStored) {
  Grid t;
  auto* cell = t.Make<CGridURLCell>();
  const COLORREF own = GridRGB(200, 0, 0);
  cell->SetTextColour(own);
  cell->SetText("see www.host");
  FakeDC dc;
  cell->Draw(&dc, 1, 1, t.Rect());
  ASSERT_NE(dc.TextOp("see www.host"), nullptr);
  EXPECT_EQ(dc.TextOp("see www.host")->colour, cell->GetLinkColour());
  EXPECT_EQ(cell->GetTextColour(), own);
  cell->SetText("plain");
  FakeDC again;
  cell->Draw(&again, 1, 1, t.Rect());
  ASSERT_NE(again.TextOp("plain"), nullptr);
  EXPECT_EQ(again.TextOp("plain")->colour, own);
  EXPECT_FALSE(cell->Edit(1, 1, t.Rect(), GridPoint{}, IDC_CELL_EDITOR, VK_LBUTTON));
  EXPECT_FALSE(cell->IsEditing());
}

// ---- Check combo -----------------------------------------------------------

TEST(GridCheckCombo, JoinedText) {
  const std::vector<std::string> options{"A", "B", "C", "D"};
  struct Case {
    std::string separator;
    std::vector<bool> ticks;
    std::string joined;
  };
  const Case cases[] = {
      {",", {false, true, false, true}, "B, D"},
      {"", {false, true, false, true}, "B; D"},
      {";  \t", {true, true}, "A; B"},
      {" -", {true, false, true}, "A - C"},
      {"  ", {true, true}, "A B"},
      {",", {true, true, true, true}, "A, B, C, D"},
      {",", {false, false, false, true}, "D"},
      {",", {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("separator '" + c.separator + "'");
    SetListSeparator(c.separator);
    EXPECT_EQ(JoinChecked(options, c.ticks), c.joined);
    // A joined text reads back as the ticks it came from.
    std::vector<bool> full = c.ticks;
    full.resize(options.size(), false);
    EXPECT_EQ(TicksFromText(options, c.joined), full);
  }
  SetListSeparator(",");
}

TEST(GridCheckCombo, TicksReadFromText) {
  const std::vector<std::string> options{"A", "B", "C", "D"};
  struct Case {
    std::string text;
    std::vector<bool> ticks;
  };
  const Case cases[] = {
      {"B, D", {false, true, false, true}},   {"X, B", {false, true, false, false}},
      {" D ,B,", {false, true, false, true}}, {"B,,D", {false, true, false, true}},
      {"", {false, false, false, false}},     {"B D", {false, false, false, false}},
      {"b", {false, false, false, false}},
  };
  for (const Case& c : cases) EXPECT_EQ(TicksFromText(options, c.text), c.ticks) << c.text;
}

TEST(GridCheckCombo, CellEditRequestAndSelection) {
  DeferredEditors editors;  // outlives the grid, which closes its editor
  Grid t;
  editors.Install(t.grid);
  auto* cell = t.Make<CGridCellCheckCombo>();
  cell->SetOptions({"A", "B", "C", "D"});
  cell->SetText("B, D");
  ASSERT_TRUE(cell->Edit(1, 1, t.Rect(), GridPoint{}, IDC_CELL_EDITOR, VK_LBUTTON));
  ASSERT_EQ(editors.made.size(), 1u);
  EXPECT_EQ(editors.made[0]->request.kind, GRID_EDITOR_CHECKLIST);
  EXPECT_EQ(editors.made[0]->request.text, "B, D");
  EXPECT_EQ(editors.made[0]->request.options, cell->GetOptions());
  EXPECT_EQ(cell->GetEditorWindow(), nullptr);
  cell->OnEditEnded();

  for (int bad : {-1, 4}) {
    EXPECT_EQ(cell->SetCurSel(bad), -1);
    EXPECT_EQ(cell->GetText(), "B, D");
  }
  EXPECT_EQ(cell->SetCurSel(2), 2);
  EXPECT_EQ(cell->GetText(), "C");

  FakeDC dc;
  EXPECT_EQ(CalcCheckDropWidth(dc, {}, 17, 19), 7);  // no options: a "0"
  EXPECT_EQ(CalcCheckDropWidth(dc, {"abc"}, 17, 19), 3 * 7 + 17 + 19 + 7);
  const GridSize plain = static_cast<CGridCell*>(cell)->CGridCell::GetContentSize(nullptr);
  const GridSize size = cell->GetContentSize(nullptr);
  EXPECT_EQ(size.cx, plain.cx + 17);
  EXPECT_EQ(size.cy, plain.cy + 17);
}

// ---- Editing contract shared by the new editable cells ---------------------

TEST(GridNewCells, EditorsOpenOnceAndFailCleanly) {
  struct Case {
    const char* name;
    const GridCellClass* cls;
    int kind;
  };
  const Case cases[] = {
      {"check combo", CGridCellCheckCombo::GetThisClass(), GRID_EDITOR_CHECKLIST},
      {"date", CGridCellDateTime::GetThisClass(), GRID_EDITOR_DATE},
      {"numeric", CGridCellNumeric::GetThisClass(), GRID_EDITOR_TEXT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DeferredEditors editors;  // outlives the grid, which closes its editor
    Grid t;
    editors.Install(t.grid);
    ASSERT_TRUE(t.grid.SetCellType(1, 1, c.cls));
    CGridCellBase* cell = t.grid.GetCell(1, 1);
    editors.fail = true;
    EXPECT_FALSE(cell->Edit(1, 1, t.Rect(), GridPoint{}, IDC_CELL_EDITOR, '5'));
    EXPECT_FALSE(cell->IsEditing());
    editors.fail = false;
    ASSERT_TRUE(cell->Edit(1, 1, t.Rect(), GridPoint{}, IDC_CELL_EDITOR, '5'));
    ASSERT_TRUE(cell->Edit(1, 1, t.Rect(), GridPoint{}, IDC_CELL_EDITOR, '6'));
    ASSERT_EQ(editors.made.size(), 1u);
    EXPECT_EQ(editors.made[0]->request.kind, c.kind);
    EXPECT_EQ(editors.made[0]->chars, (std::vector<unsigned>{'6'}));
    EXPECT_TRUE(cell->IsEditing());
  }
}

// ---- Date-time ---------------------------------------------------------------

TEST_F(UtcClock, DateTimeTextsByStyle) {
  struct Case {
    uint32_t style;
    int64_t time;
    std::string text;
  };
  const Case cases[] = {
      {DTS_SHORTDATEFORMAT, 0, "01/01/70"}, {DTS_TIMEFORMAT, 0, "00:00:00"},
      {DTS_SHORTDATEFORMAT, -1, "12/31/69"}, {DTS_TIMEFORMAT, -1, "23:59:59"},
      {DTS_TIMEFORMAT, 1700000000, "22:13:20"}, {DTS_LONGDATEFORMAT, 1700000000, "kept"},
      {DTS_SHORTDATEFORMAT, -2208988800, "01/01/00"},  // 1900
  };
  for (const Case& c : cases) {
    CGridCellDateTime cell(c.style);
    cell.SetText("kept");
    cell.SetTime(c.time);
    EXPECT_EQ(cell.GetTime(), c.time);
    EXPECT_EQ(cell.GetText(), c.text) << c.style << " " << c.time;
  }
  // Beyond any calendar: no text, no crash.
  EXPECT_EQ(FormatGridTime(INT64_MAX, "%x"), "");
  EXPECT_EQ(FormatGridTime(INT64_MIN, "%X"), "");
  EXPECT_EQ(CGridCellDateTime::PickedText(0, DTS_LONGDATEFORMAT), "01/01/70");
  // The date picker keeps the time of day, the time picker the date.
  EXPECT_EQ(WithLocalDate(3600 + 5, 1970, 1, 3), 2 * 86400 + 3600 + 5);
  EXPECT_EQ(WithLocalTimeOfDay(2 * 86400 + 7, 10, 0, 1), 2 * 86400 + 36001);
  EXPECT_EQ(WithLocalDate(INT64_MAX, 2000, 1, 1), INT64_MAX);
  EXPECT_EQ(WithLocalDate(5, INT32_MIN, 1, 1), 5);  // no field overflows
  EXPECT_EQ(WithLocalTimeOfDay(5, 24, 0, 0), 5);
}

TEST_F(UtcClock, DateTimeCellsMadeByClassAndInit) {
  Grid t;
  t.grid.SetItemText(1, 1, "before");
  const int64_t now = std::time(nullptr);
  auto* cell = t.Make<CGridCellDateTime>();
  EXPECT_EQ(cell->GetText(), "before");
  EXPECT_LE(std::abs(cell->GetTime() - now), 5);
  EXPECT_EQ(cell->GetStyle(), DTS_SHORTDATEFORMAT);
  cell->Init(DTS_TIMEFORMAT);
  EXPECT_EQ(cell->GetText(), FormatGridTime(cell->GetTime(), "%X"));
  EXPECT_EQ(cell->GetFormat(), DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
}

TEST_F(UtcClock, PickedTimeOnlyWithAnAcceptedText) {
  struct Case {
    const char* name;
    bool escape, veto;
    bool taken;
  };
  const Case cases[] = {{"accepted", false, false, true}, {"escape", true, false, false}, {"owner veto", false, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DeferredEditors editors;  // outlives the grid, which closes its editor
    Grid t;
    editors.Install(t.grid);
    auto* cell = t.Make<CGridCellDateTime>();
    cell->Init(DTS_SHORTDATEFORMAT);
    cell->SetTime(0);
    if (c.veto) t.owner.answer = [](int code, int, int) -> intptr_t { return code == GRID_EDIT_ENDED ? -1 : 0; };
    t.grid.StartCellEdit(1, 1, GridPoint{}, VK_LBUTTON);
    ASSERT_EQ(editors.made.size(), 1u);
    EXPECT_EQ(editors.made[0]->request.time, 0);
    EXPECT_EQ(editors.made[0]->request.style, DTS_SHORTDATEFORMAT | DTS_UPDOWN);
    const int64_t picked = 86400 * 3;
    if (c.escape)
      editors.made[0]->Report("01/01/70", VK_ESCAPE);  // what a picker reports on Escape
    else
      editors.made[0]->Report(CGridCellDateTime::PickedText(picked, DTS_SHORTDATEFORMAT), VK_RETURN, PickedTime(picked));
    cell = static_cast<CGridCellDateTime*>(t.grid.GetCell(1, 1));
    EXPECT_FALSE(cell->IsEditing());
    EXPECT_EQ(cell->GetTime(), c.taken ? picked : 0);
    EXPECT_EQ(cell->GetText(), c.taken ? "01/04/70" : "01/01/70");
  }
}

TEST_F(UtcClock, CellReplacedWhilePickerOpen) {
  // The report comes after the cell is gone: nothing reaches the old cell
  // (ASan would see it), and a plain cell in its place takes no time.
  for (int how = 0; how < 2; ++how) {
    SCOPED_TRACE(how == 0 ? "SetCellType" : "DeleteRow");
    DeferredEditors editors;  // outlives the grid, which closes its editor
    Grid t;
    editors.Install(t.grid);
    auto* cell = t.Make<CGridCellDateTime>();
    cell->SetTime(0);
    t.grid.StartCellEdit(1, 1, GridPoint{}, VK_LBUTTON);
    ASSERT_EQ(editors.made.size(), 1u);
    if (how == 0)
      ASSERT_TRUE(t.grid.SetCellType(1, 1, CGridCell::GetThisClass()));
    else
      ASSERT_TRUE(t.grid.DeleteRow(1));
    editors.made[0]->Report("01/04/70", VK_RETURN, PickedTime(86400 * 3));
    CGridCellBase* now = t.grid.GetCell(1, 1);
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(dynamic_cast<CGridCellDateTime*>(now), nullptr);
  }
}

// ---- Numeric -----------------------------------------------------------------

TEST(GridNumericCell, DigitsOnlyFromAnywhereButCode) {
  Grid t;
  auto* cell = t.Make<CGridCellNumeric>();
  cell->SetText("-1.5");  // code may set anything
  EXPECT_EQ(cell->GetText(), "-1.5");
  struct Case {
    std::string text;
    bool taken;
  };
  const Case cases[] = {{"12a", false}, {"", true}, {"0042", true}, {"-3", false}, {"1.5", false}, {"١٢", false}, {"7", true}};
  for (const Case& c : cases) {
    t.grid.SetItemText(1, 1, "9");
    t.grid.ModifyCellTextChecked(1, 1, c.text);
    EXPECT_EQ(t.grid.GetItemText(1, 1), c.taken ? c.text : "9") << c.text;
  }
}

// Its editor lets nothing but digits in; what a value set by code held
// besides digits may stay, gone or moved, and the edit is taken with it
// (refused at its end, it would have dropped the digits typed without a
// word). A character other than a digit that the value did not hold is
// still refused.
TEST(GridNumericCell, AnEditKeepsWhatTheValueHeldAndBringsInDigitsOnly) {
  DeferredEditors editors;  // outlives the grid, which closes its editor
  Grid t;
  editors.Install(t.grid);
  t.Make<CGridCellNumeric>();
  struct Case {
    const char* start;
    const char* edited;
    bool taken;
  };
  const Case cases[] = {
      {"-5", "-53", true},  {"-5", "5", true},     {"1.5", "1.25", true}, {"a-b", "b3-a", true}, {"12", "123", true},
      {"-5", "--5", false}, {"12", "1a2", false}, {"1.5", "-1.5", false}, {"", "-", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.start) + " -> " + c.edited);
    t.grid.SetItemText(1, 1, c.start);
    t.grid.StartCellEdit(1, 1, GridPoint{}, VK_LBUTTON);
    ASSERT_FALSE(editors.made.empty());
    editors.made.back()->Report(c.edited, VK_RETURN);
    EXPECT_EQ(t.grid.GetItemText(1, 1), c.taken ? c.edited : c.start);
    EXPECT_FALSE(t.grid.IsCellBeingEdited(1, 1));
  }
  // Outside an edit, digits only, whatever the value held.
  t.grid.SetItemText(1, 1, "-5");
  t.grid.ModifyCellTextChecked(1, 1, "-53");
  EXPECT_EQ(t.grid.GetItemText(1, 1), "-5");
}

TEST(GridNumericCell, EditsLeftAlignedWithTheDigitFilter) {
  DeferredEditors editors;  // outlives the grid, which closes its editor
  Grid t;
  editors.Install(t.grid);
  t.Make<CGridCellNumeric>();
  t.grid.SetItemFormat(1, 1, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
  t.grid.StartCellEdit(1, 1, GridPoint{}, 'a', GRID_START_TYPED);
  ASSERT_EQ(editors.made.size(), 1u);
  EXPECT_EQ(editors.made[0]->request.style, ES_NUMBER);
  EXPECT_EQ(editors.made[0]->request.ch, static_cast<unsigned>('a'));
}
