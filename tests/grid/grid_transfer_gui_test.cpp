// The grid's title tip, clipboard, header sorting and moving and printing
// in real windows, driven by real input through the X server.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/print.h>
#include <wx/printdlg.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "child_process.h"
#include "gridctrl.h"
#include "titletip.h"
#include "x_input.h"

namespace {

using namespace testsupport::xinput;

constexpr int kRowH = 25, kColW = 80;

wxPoint Mid(int row, int col) { return wxPoint(col * kColW + kColW / 2, row * kRowH + kRowH / 2); }

// The clipboard peer runs while our loop runs: we may be the clipboard's
// owner it asks.
void Idle() { Settle(0); }

class GridTransfer : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("HOME", GRID_TEST_DIR, 1);
    setenv("XDG_CONFIG_HOME", GRID_TEST_DIR, 1);
    wxApp::SetInstance(new wxApp);
    static int argc = 1;
    static char name[] = "grid_transfer_gui_test";
    static char* argv[] = {name, nullptr};
    ASSERT_TRUE(wxEntryStart(argc, argv));
    wxTheApp->CallOnInit();
    delete wxLog::SetActiveTarget(new wxLogStderr);
  }
  static void TearDownTestSuite() { wxEntryCleanup(); }

  void SetUp() override {
    ASSERT_TRUE(Available());
    frame = new wxFrame(nullptr, wxID_ANY, "transfer", wxPoint(40, 30), wxSize(900, 460));
    grid = new CGridCtrl(16, 6, 1, 1);
    ASSERT_TRUE(grid->Create(wxRect(0, 0, 500, 410), frame, 1234));
    for (int r = 0; r < 16; ++r) grid->SetRowHeight(r, kRowH);
    for (int c = 0; c < 6; ++c) grid->SetColumnWidth(c, kColW);
    for (int r = 0; r < 16; ++r)
      for (int c = 0; c < 6; ++c) grid->SetItemText(r, c, std::to_string(r) + "-" + std::to_string(c));
    frame->Bind(EVT_GRID_NOTIFY, [this](CGridNotifyEvent& e) {
      notices.push_back({e.GetCode(), e.GetRow(), e.GetCol()});
      e.Skip();
    });
    frame->Show();
    Settle(200);
    ASSERT_TRUE(FocusTopLevel(frame));
  }
  void TearDown() override {
    if (frame) frame->Destroy();
    Settle();
  }
  int Count(int code) const {
    int n = 0;
    for (const auto& x : notices) n += x.code == code;
    return n;
  }
  void Pause() { Settle(600); }

  struct Notice {
    int code, row, col;
  };
  wxFrame* frame = nullptr;
  CGridCtrl* grid = nullptr;
  std::vector<Notice> notices;
};

}  // namespace

TEST_F(GridTransfer, TitleTipShowsForwardsAndHides) {
  grid->SetItemText(2, 2, "a text that is far too long for its cell");
  grid->SetItemText(4, 4, "another text that does not fit at all");
  ASSERT_TRUE(Click(grid, Mid(6, 1)));  // the grid has the focus
  Pause();
  CTitleTip* tip = grid->GetTitleTip();
  ASSERT_NE(tip, nullptr);

  ASSERT_TRUE(MoveTo(grid, Mid(3, 3)));  // fits: no tip
  EXPECT_FALSE(tip->IsShown());
  ASSERT_TRUE(MoveTo(grid, Mid(2, 2)));
  ASSERT_TRUE(SettleUntil([&] { return tip->IsShown(); }));
  const wxPoint cellTopLeft = grid->ClientToScreen(wxPoint(2 * kColW, 2 * kRowH));
  const wxRect shown = tip->GetScreenRect();
  EXPECT_NEAR(shown.x, cellTopLeft.x, 3);
  EXPECT_NEAR(shown.y, cellTopLeft.y, 3);
  EXPECT_GT(shown.width, kColW);

  // Leaving the cell hides it, and the grid saw the move: it shows the
  // tip of the cell now under the pointer.
  ASSERT_TRUE(MoveTo(grid, Mid(4, 4)));
  ASSERT_TRUE(SettleUntil([&] { return tip->IsShown() && tip->GetScreenRect().x > shown.x; }));

  // A click on the tip reaches the grid at its point (a move onto the part
  // of the tip beyond the cell would have hidden it: that is outside).
  ASSERT_TRUE(MoveTo(grid, Mid(2, 2)));
  ASSERT_TRUE(SettleUntil([&] { return tip->IsShown() && tip->GetScreenRect().x == shown.x; }));
  const int clicks = Count(NM_CLICK);
  ASSERT_TRUE(Click(grid, wxPoint(2 * kColW + 5, 2 * kRowH + 8)));
  EXPECT_FALSE(tip->IsShown());
  EXPECT_EQ(grid->GetFocusCell(), CCellID(2, 2));
  EXPECT_EQ(Count(NM_CLICK), clicks + 1);
  EXPECT_EQ(notices.back().row, 2);

  // A double click on the tip is one on the cell (here one that is not the
  // focus cell, which the first click would open for editing).
  Pause();
  ASSERT_TRUE(Click(grid, Mid(4, 1)));
  Pause();
  ASSERT_TRUE(MoveTo(grid, wxPoint(Mid(2, 2).x + 1, Mid(2, 2).y)));
  ASSERT_TRUE(SettleUntil([&] { return tip->IsShown(); }));
  const int before = Count(NM_DBLCLK);
  ASSERT_TRUE(DoubleClick(grid, wxPoint(Mid(2, 2).x + 1, Mid(2, 2).y)));
  EXPECT_EQ(Count(NM_DBLCLK), before + 1);
  EXPECT_FALSE(tip->IsShown());
  ASSERT_TRUE(Key(XK_Escape));
  Pause();

  // A key hides it and reaches the grid.
  ASSERT_TRUE(MoveTo(grid, Mid(4, 4)));
  ASSERT_TRUE(SettleUntil([&] { return tip->IsShown(); }));
  const CCellID focus = grid->GetFocusCell();
  ASSERT_TRUE(Key(XK_Down));
  EXPECT_FALSE(tip->IsShown());
  EXPECT_EQ(grid->GetFocusCell(), CCellID(focus.row + 1, focus.col));
}

TEST_F(GridTransfer, ClipboardBetweenTwoPrograms) {
  const std::string peer = std::string(GRID_TEST_DIR) + "/grid_clip_peer";
  ASSERT_TRUE(Drag(grid, Mid(1, 1), Mid(2, 2)));
  ASSERT_TRUE(Key(XK_c, kControl));
  testsupport::ChildProcess get({peer, "get"});
  ASSERT_TRUE(get.Started());
  EXPECT_EQ(get.ReadUntil("", Idle), "1-1\t1-2\r\n2-1\t2-2");
  EXPECT_EQ(get.End(Idle), 0);

  testsupport::ChildProcess put({peer, "put", "A\tB\r\nC,1\tD"});
  ASSERT_EQ(put.ReadUntil("ready\n", Idle), "ready\n");
  Pause();
  ASSERT_TRUE(Click(grid, Mid(5, 2)));
  ASSERT_TRUE(Key(XK_v, kControl));
  EXPECT_EQ(grid->GetItemText(5, 2), "A");
  EXPECT_EQ(grid->GetItemText(5, 3), "B");
  EXPECT_EQ(grid->GetItemText(6, 2), "C,1");
  EXPECT_EQ(grid->GetItemText(6, 3), "D");
  EXPECT_TRUE(grid->IsCellSelected(6, 3));
  EXPECT_EQ(put.End(Idle), 0);

  // Cut empties after copying; Delete empties; Ctrl+A selects everything.
  Pause();
  ASSERT_TRUE(Drag(grid, Mid(8, 1), Mid(8, 2)));
  ASSERT_TRUE(Key(XK_x, kControl));
  EXPECT_EQ(grid->GetItemText(8, 1), "");
  EXPECT_EQ(grid->GetItemText(8, 2), "");
  std::string text;
  ASSERT_TRUE(grid->GetClipboardText(&text));
  EXPECT_EQ(text, "8-1\t8-2");
  Pause();
  ASSERT_TRUE(Drag(grid, Mid(9, 1), Mid(9, 2)));
  ASSERT_TRUE(Key(XK_Delete));
  EXPECT_EQ(grid->GetItemText(9, 2), "");
  ASSERT_TRUE(Key(XK_a, kControl));
  EXPECT_EQ(grid->GetSelectedCount(), 15 * 5);
}

TEST_F(GridTransfer, EditMenuFollowsTheEnableRules) {
  wxMenu menu;
  menu.Append(wxID_CUT);
  menu.Append(wxID_COPY);
  menu.Append(wxID_PASTE);
  menu.Append(wxID_SELECTALL);
  auto enabled = [&](int id) {
    menu.UpdateUI(grid);
    return menu.IsEnabled(id);
  };
  grid->SetItemText(3, 3, "3-3");
  grid->ClearSelection();
  EXPECT_FALSE(enabled(wxID_COPY));
  EXPECT_FALSE(enabled(wxID_CUT));
  EXPECT_FALSE(enabled(wxID_PASTE));  // no focus cell
  EXPECT_TRUE(enabled(wxID_SELECTALL));
  ASSERT_TRUE(Click(grid, Mid(3, 3)));
  ASSERT_TRUE(Key(XK_c, kControl));
  EXPECT_TRUE(enabled(wxID_COPY));
  EXPECT_TRUE(enabled(wxID_CUT));
  EXPECT_TRUE(enabled(wxID_PASTE));
  grid->SetEditable(false);
  EXPECT_FALSE(enabled(wxID_CUT));
  EXPECT_FALSE(enabled(wxID_PASTE));
  grid->EnableSelection(false);
  EXPECT_FALSE(enabled(wxID_SELECTALL));
  // A command from the menu reaches the grid.
  grid->SetEditable(true);
  grid->EnableSelection(true);
  wxCommandEvent all(wxEVT_MENU, wxID_SELECTALL);
  grid->GetEventHandler()->ProcessEvent(all);
  EXPECT_EQ(grid->GetSelectedCount(), 15 * 5);
}

TEST_F(GridTransfer, HeaderClicksSortAndMoveColumns) {
  for (int r = 1; r < 16; ++r) grid->SetItemText(r, 2, std::string(1, static_cast<char>('a' + (r * 7) % 15)));
  grid->SetSortOnHeaderClick(true);
  ASSERT_TRUE(Click(grid, Mid(0, 2)));
  for (int r = 2; r < 16; ++r) EXPECT_LT(grid->GetItemText(r - 1, 2), grid->GetItemText(r, 2));
  Pause();
  ASSERT_TRUE(Click(grid, Mid(0, 2)));
  for (int r = 2; r < 16; ++r) EXPECT_GT(grid->GetItemText(r - 1, 2), grid->GetItemText(r, 2));

  grid->SetSortOnHeaderClick(false);
  grid->SetColumnsMovable(true);
  // Onto itself and outside the headers: nothing.
  Pause();
  ASSERT_TRUE(Drag(grid, Mid(0, 1), wxPoint(Mid(0, 1).x + 10, Mid(0, 1).y)));
  ASSERT_TRUE(Drag(grid, Mid(0, 1), Mid(5, 3)));
  EXPECT_EQ(grid->GetColumnOrder(), (std::vector<int>{0, 1, 2, 3, 4, 5}));
  Pause();
  ASSERT_TRUE(Drag(grid, Mid(0, 1), Mid(0, 3)));
  EXPECT_EQ(grid->GetColumnOrder(), (std::vector<int>{0, 2, 3, 1, 4, 5}));
  EXPECT_EQ(grid->GetItemText(0, 3), "0-1");
  EXPECT_EQ(grid->GetDropTargetCell(), CCellID());
}

namespace {
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}
}  // namespace

TEST_F(GridTransfer, PrintsPagesToAPostScriptFile) {
  wxPrintFactory::SetPrintFactory(new wxNativePrintFactory);
  CGridCore::RegisterStringResource(GRID_STRING_APP_TITLE, "Grid Print Test");
  grid->SetRowCount(40);
  for (int r = 0; r < 40; ++r) {
    grid->SetRowHeight(r, kRowH);
    for (int c = 0; c < 6; ++c) grid->SetItemText(r, c, "R" + std::to_string(r) + "C" + std::to_string(c));
  }
  grid->SetRowHeight(20, 2000);  // taller than a page
  const std::string path = std::string(GRID_TEST_DIR) + "/grid_print.ps";
  std::remove(path.c_str());
  wxPrintDialogData data;
  data.GetPrintData().SetPrintMode(wxPRINT_MODE_FILE);
  data.GetPrintData().SetFilename(path);
  data.GetPrintData().SetPaperId(wxPAPER_A4);
  ASSERT_TRUE(grid->Print(&data));
  const std::string ps = ReadAll(path);
  std::vector<std::string> pages;
  for (size_t at = ps.find("%%Page:"); at != std::string::npos;) {
    const size_t next = ps.find("%%Page:", at + 1);
    pages.push_back(ps.substr(at, next == std::string::npos ? std::string::npos : next - at));
    at = next;
  }
  ASSERT_EQ(pages.size(), 3u) << "three pages: rows before, the tall row, rows after";
  auto on = [&](size_t p, const std::string& text) { return pages[p].find("(" + text + ")") != std::string::npos; };
  for (int r = 1; r < 40; ++r) {
    int count = 0;
    for (size_t p = 0; p < 3; ++p) count += on(p, "R" + std::to_string(r) + "C2");
    EXPECT_EQ(count, 1) << "row " << r;
  }
  EXPECT_TRUE(on(1, "R20C2"));
  EXPECT_FALSE(on(1, "R19C2"));
  EXPECT_FALSE(on(1, "R21C2"));
  for (size_t p = 0; p < 3; ++p) {
    EXPECT_TRUE(on(p, "R0C2")) << p;  // the headings on each page
    EXPECT_TRUE(on(p, "Grid Print Test")) << p;
  }
  EXPECT_TRUE(on(1, "Page 2 of 3"));
  // Page 2 as a picture, for a person to look at.
  if (std::system("command -v gs >/dev/null 2>&1") == 0) {
    const std::string png = std::string(GRID_TEST_DIR) + "/grid_print_page2.png";
    const std::string cmd = "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=png16m -r50 -dFirstPage=2 -dLastPage=2 -sOutputFile=" +
                            png + " " + path;
    EXPECT_EQ(std::system(cmd.c_str()), 0);
  }
}
