// The grid's title tip, clipboard, header sorting and moving and printing
// in real windows, driven by real input through the X server.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/display.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/print.h>
#include <wx/printdlg.h>
#include <wx/timer.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "child_process.h"
#include "grid_gui_fixture.h"
#include "titletip.h"

using namespace gridtest;

namespace {

testing::Environment* const kWxEnvironment =
    testing::AddGlobalTestEnvironment(new GridToolkit("grid_transfer_gui_test"));

// The clipboard peer runs while our loop runs: we may be the clipboard's
// owner it asks.
void Idle() { Settle(0); }

class GridTransfer : public GridGuiTest {
 protected:
  void SetUp() override { Open("transfer", wxSize(900, 460), 16, 6, wxSize(500, 410)); }
};

}  // namespace

TEST_F(GridTransfer, TitleTipShowsForwardsAndHides) {
  grid->SetItemText(2, 2, "a text that is far too long for its cell");
  grid->SetItemText(4, 4, "another text that does not fit at all");
  ASSERT_TRUE(Click(grid, Mid(6, 1)));  // the grid has the focus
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
  ASSERT_TRUE(Click(grid, Mid(4, 1)));
  ASSERT_TRUE(MoveTo(grid, wxPoint(Mid(2, 2).x + 1, Mid(2, 2).y)));
  ASSERT_TRUE(SettleUntil([&] { return tip->IsShown(); }));
  const int before = Count(NM_DBLCLK);
  ASSERT_TRUE(DoubleClick(grid, wxPoint(Mid(2, 2).x + 1, Mid(2, 2).y)));
  EXPECT_EQ(Count(NM_DBLCLK), before + 1);
  EXPECT_FALSE(tip->IsShown());
  ASSERT_TRUE(Key(XK_Escape));

  // A key hides it and reaches the grid.
  ASSERT_TRUE(MoveTo(grid, Mid(4, 4)));
  ASSERT_TRUE(SettleUntil([&] { return tip->IsShown(); }));
  const CCellID focus = grid->GetFocusCell();
  ASSERT_TRUE(Key(XK_Down));
  EXPECT_FALSE(tip->IsShown());
  EXPECT_EQ(grid->GetFocusCell(), CCellID(focus.row + 1, focus.col));
}

// The tip of a megabyte on one line (several million pixels) ends at the
// edge of the screen's work area, and shows the line's start as the tip of
// its first 96 characters shows it.
TEST_F(GridTransfer, TitleTipOfAMegabyteEndsAtTheScreensEdge) {
  const std::string unit = "3.14159 \xE9\x95\xBF\xE6\x96\x87\xE6\x9C\xAC ";  // 12 characters
  std::string start, line;
  for (int i = 0; i < 8; ++i) start += unit;
  while (line.size() < (size_t{1} << 20)) line += unit;
  grid->SetItemText(2, 2, start);
  grid->SetItemText(4, 2, line);
  ASSERT_TRUE(Click(grid, Mid(6, 1)));  // the grid has the focus
  CTitleTip* tip = grid->GetTitleTip();
  ASSERT_NE(tip, nullptr);

  ASSERT_TRUE(MoveTo(grid, Mid(2, 2)));
  ASSERT_TRUE(SettleUntil([&] { return tip->IsShown(); }));
  const wxRect shortTip = tip->GetScreenRect();
  const wxImage shortShown = Capture(tip);
  ASSERT_TRUE(MoveTo(grid, Mid(4, 2)));
  ASSERT_TRUE(SettleUntil([&] { return tip->IsShown() && tip->GetScreenRect().y > shortTip.y; }));
  const wxRect longTip = tip->GetScreenRect();
  const wxImage longShown = Capture(tip);

  const wxRect area = wxDisplay(static_cast<unsigned>(wxDisplay::GetFromPoint(longTip.GetTopLeft()))).GetClientArea();
  EXPECT_EQ(longTip.GetRight(), area.GetRight());
  ASSERT_GT(longTip.width, shortTip.width) << "the short text's tip reaches the screen's edge too";
  const wxRect left(0, 0, shortShown.GetWidth() - 20, std::min(shortShown.GetHeight(), longShown.GetHeight()));
  const wxImage a = shortShown.GetSubImage(left), b = longShown.GetSubImage(left);
  EXPECT_TRUE(std::equal(a.GetData(), a.GetData() + 3 * left.width * left.height, b.GetData()))
      << "the long text's tip does not start as the short one's";
}

TEST_F(GridTransfer, ClipboardBetweenTwoPrograms) {
  const std::string peer = std::string(GRID_TEST_DIR) + "/grid_transfer_peer";
  ASSERT_TRUE(Drag(grid, Mid(1, 1), Mid(2, 2)));
  ASSERT_TRUE(Key(XK_c, kControl));
  testsupport::ChildProcess get({peer, "get"});
  ASSERT_TRUE(get.Started());
  EXPECT_EQ(get.ReadUntil("", Idle), "1-1\t1-2\r\n2-1\t2-2");
  EXPECT_EQ(get.End(Idle), 0);

  testsupport::ChildProcess put({peer, "put", "A\tB\r\nC,1\tD"});
  ASSERT_EQ(put.ReadUntil("ready\n", Idle), "ready\n");
  ASSERT_TRUE(Click(grid, Mid(5, 2)));
  ASSERT_TRUE(Key(XK_v, kControl));
  EXPECT_EQ(grid->GetItemText(5, 2), "A");
  EXPECT_EQ(grid->GetItemText(5, 3), "B");
  EXPECT_EQ(grid->GetItemText(6, 2), "C,1");
  EXPECT_EQ(grid->GetItemText(6, 3), "D");
  EXPECT_TRUE(grid->IsCellSelected(6, 3));
  EXPECT_EQ(put.End(Idle), 0);

  // Cut empties after copying; Delete empties; Ctrl+A selects everything.
  // Each step waits for what it leads to: on a crowded machine the toolkit
  // may take its time.
  ASSERT_TRUE(Drag(grid, Mid(8, 1), Mid(8, 2)));
  ASSERT_TRUE(SettleUntil([&] { return grid->IsCellSelected(8, 2); })) << "the drag selected no block";
  ASSERT_TRUE(Key(XK_x, kControl));
  EXPECT_TRUE(SettleUntil([&] { return grid->GetItemText(8, 2).empty(); })) << grid->GetItemText(8, 2);
  EXPECT_EQ(grid->GetItemText(8, 1), "");
  std::string text;
  ASSERT_TRUE(grid->GetClipboardText(&text));
  EXPECT_EQ(text, "8-1\t8-2");
  ASSERT_TRUE(Drag(grid, Mid(9, 1), Mid(9, 2)));
  ASSERT_TRUE(SettleUntil([&] { return grid->IsCellSelected(9, 2); })) << "the drag selected no block";
  ASSERT_TRUE(Key(XK_Delete));
  EXPECT_TRUE(SettleUntil([&] { return grid->GetItemText(9, 2).empty(); })) << grid->GetItemText(9, 2);
  ASSERT_TRUE(Key(XK_a, kControl));
  EXPECT_EQ(grid->GetSelectedCount(), 15 * 5);
}

// A paste waits for the clipboard owner's answer whatever notices come in
// meanwhile: that this program lost the clipboard to the owner just before
// (its notice still unread, as when another program copies right before a
// Ctrl+V), or lost another selection while the owner takes its time. The
// paste brings the owner's text, and nothing of it is left to be written
// to later.
TEST_F(GridTransfer, PasteWaitsForTheOwnersAnswerWhateverNoticesComeMeanwhile) {
  const std::string peer = std::string(GRID_TEST_DIR) + "/grid_transfer_peer";
  struct Case {
    const char* name;
    bool ownPrimary;         // this program holds the primary selection, which the owner takes
    bool readNoticesFirst;   // the loop runs before the paste (else the notice is still unread)
  };
  const Case cases[] = {
      {"the clipboard taken just before the paste", false, false},
      {"a selection lost while the answer is awaited", true, true},
  };
  int row = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(Click(grid, Mid(row, 2)));  // where the paste goes
    ASSERT_TRUE(Key(XK_c, kControl));       // this program owns the clipboard
    if (c.ownPrimary) {
      wxTheClipboard->UsePrimarySelection(true);
      {
        wxClipboardLocker lock;
        ASSERT_TRUE(!!lock && wxTheClipboard->SetData(new wxTextDataObject("primary")));
      }
      wxTheClipboard->UsePrimarySelection(false);
    }
    Settle();
    const std::string text = "late " + std::to_string(row) + "\tanswer";
    testsupport::ChildProcess late({peer, "late", text, "300"});
    ASSERT_EQ(late.ReadUntil("ready\n", c.readNoticesFirst ? std::function<void()>(Idle) : nullptr), "ready\n");
    grid->OnEditPaste();
    EXPECT_EQ(grid->GetItemText(row, 2), "late " + std::to_string(row));
    EXPECT_EQ(grid->GetItemText(row, 3), "answer");
    Settle(500);  // whatever the owner still sends comes in now
    EXPECT_EQ(late.End(Idle), 0);
    row += 2;
  }
}

namespace {

// Plays the user's hand in a drag that a grid of ours runs: the toolkit
// runs the drag in a modal loop of its own until the button is released,
// so the rest of the drag is played from a timer inside that loop. Once
// the drag is under way it moves the pointer along the path, one point a
// tick (a drag goes on only with motion after its start), optionally
// holds Ctrl from the first step, and releases the button once `arrived`
// holds. Past a generous deadline it releases anyway (the test then
// fails on what it finds, instead of hanging in the loop).
class DragHand : public wxTimer {
 public:
  DragHand(std::function<bool()> started, std::vector<wxPoint> path, std::function<bool()> arrived, bool ctrl = false)
      : m_started(std::move(started)), m_path(std::move(path)), m_arrived(std::move(arrived)), m_ctrl(ctrl) {
    Start(15);
  }
  // A drag that never started leaves no button held for the next test.
  ~DragHand() override {
    if (!m_released) Release();
  }
  bool Released() const { return m_released; }
  bool Arrived() const { return m_bArrived; }

  void Notify() override {
    if (m_released) return;
    if (std::chrono::steady_clock::now() > m_deadline) return Release();
    if (!m_started()) return;
    if (m_next < m_path.size()) {
      if (m_next == 0 && m_ctrl) SendKey(XK_Control_L, true);
      SendMotion(m_path[m_next++]);
      return;
    }
    if (!m_arrived()) return;
    m_bArrived = true;
    Release();
  }

 private:
  void Release() {
    SendButton(Button::kLeft, false);
    if (m_ctrl) SendKey(XK_Control_L, false);
    m_released = true;
    Stop();
  }

  std::function<bool()> m_started;
  std::vector<wxPoint> m_path;
  std::function<bool()> m_arrived;
  bool m_ctrl;
  size_t m_next = 0;
  bool m_released = false;
  bool m_bArrived = false;
  std::chrono::steady_clock::time_point m_deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
};

// Screen points from a to b in n steps, a left out.
std::vector<wxPoint> Path(wxPoint a, wxPoint b, int n = 8) {
  std::vector<wxPoint> path;
  for (int i = 1; i <= n; ++i) path.push_back(a + (b - a) * i / n);
  return path;
}

int DropHighlights(CGridCtrl* g) {
  int n = 0;
  for (int r = 0; r < g->GetRowCount(); ++r)
    for (int c = 0; c < g->GetColumnCount(); ++c) n += (g->GetItemState(r, c) & CELL_STATE_DROPTARGET) != 0;
  return n;
}

}  // namespace

// The selection dragged by the real pointer: a press on a selected cell and
// a move past the drag threshold start the toolkit's drag; the drop target
// highlights the one cell under the pointer; the drop pastes there. Inside
// one grid the paste clears the selection first, so even a move leaves the
// dragged cells; onto another grid a move empties them, a copy (Ctrl held)
// does not.
TEST_F(GridTransfer, DragsTheSelectionWithinTheGridAndOntoAnotherGrid) {
  auto* other = new CGridCtrl(8, 4, 1, 1);
  ASSERT_TRUE(other->Create(wxRect(540, 0, 340, 230), frame, 1235));
  for (int r = 0; r < 8; ++r) other->SetRowHeight(r, kRowH);
  for (int c = 0; c < 4; ++c) other->SetColumnWidth(c, kColW);
  for (CGridCtrl* g : {grid, other}) g->SetDragDropOn(true);
  Settle(100);

  struct Case {
    const char* name;
    CGridCtrl* to;
    CCellID at;
    bool ctrl;
    bool emptied;
  };
  const Case cases[] = {
      {"within the grid", grid, {6, 3}, false, false},
      {"onto another grid, copied", other, {2, 1}, true, false},
      {"onto another grid, moved", other, {5, 2}, false, true},
  };
  int row = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Two cells of a row selected by the pointer (presses far apart, so
    // never a double click).
    ASSERT_TRUE(Drag(grid, Mid(row, 1), Mid(row, 2)));
    ASSERT_TRUE(grid->IsCellSelected(row, 2));
    const std::string left = grid->GetItemText(row, 1), right = grid->GetItemText(row, 2);
    // The press that drags is on the second cell: on the first it would
    // make a double click with the press that selected.
    const wxPoint start = grid->ClientToScreen(Mid(row, 2));
    const wxPoint end = c.to->ClientToScreen(Mid(c.at.row, c.at.col));
    int highlights = -1;
    DragHand hand([&] { return grid->GetPointerMode() == POINTER_DRAGGING; }, Path(start, end),
                  [&] {
                    if (c.to->GetDropTargetCell() != c.at) return false;
                    highlights = DropHighlights(c.to);
                    return true;
                  },
                  c.ctrl);
    ASSERT_TRUE(Press(grid, Mid(row, 2)));
    ASSERT_TRUE(MoveTo(grid, Mid(row, 2) + wxPoint(12, 3)));  // the drag starts and runs to its drop
    ASSERT_TRUE(SettleUntil([&] { return hand.Released(); }));
    EXPECT_TRUE(hand.Arrived()) << "the drop cell never lit";
    EXPECT_EQ(highlights, 1);
    // The drop's text comes through the X server after the release.
    EXPECT_TRUE(SettleUntil([&] {
      return c.to->GetItemText(c.at.row, c.at.col) == left && grid->GetPointerMode() == POINTER_IDLE &&
             (!c.emptied || grid->GetItemText(row, 1).empty());
    })) << "the drop did not arrive";
    EXPECT_EQ(c.to->GetItemText(c.at.row, c.at.col), left);
    EXPECT_EQ(c.to->GetItemText(c.at.row, c.at.col + 1), right);
    EXPECT_EQ(grid->GetItemText(row, 1), c.emptied ? "" : left);
    EXPECT_EQ(grid->GetItemText(row, 2), c.emptied ? "" : right);
    EXPECT_EQ(DropHighlights(c.to), 0);
    EXPECT_EQ(grid->GetPointerMode(), POINTER_IDLE);
    EXPECT_EQ(Count(GRID_DRAG_STARTING), row);
    ++row;
  }
}

// Text dragged from another program by the real pointer: the grid lights
// the cell under the pointer as it moves (none over a read-only cell, none
// once the pointer has left the grid) and the drop pastes the text's rows and columns from there; the other
// program learns it was a move. And the other way round: cells dragged
// into another program go there as text and, moved, leave the grid.
TEST_F(GridTransfer, DragsTextBetweenTheGridAndAnotherProgram) {
  const std::string peer = std::string(GRID_TEST_DIR) + "/grid_transfer_peer";
  grid->SetDragDropOn(true);
  grid->SetItemState(3, 4, grid->GetItemState(3, 4) | CELL_STATE_READONLY);
  const wxPoint at(960, 100);  // right of our frame
  {
    testsupport::ChildProcess source({peer, "drag", std::to_string(at.x), std::to_string(at.y), "A\tB\r\nC\tD"});
    ASSERT_EQ(source.ReadUntil("ready\n", Idle), "ready\n");
    const wxPoint from = at + wxPoint(100, 60);
    ASSERT_TRUE(MoveToScreen(from));
    ASSERT_TRUE(SendButton(Button::kLeft, true));
    ASSERT_TRUE(MoveToScreen(from + wxPoint(-15, 0)));
    ASSERT_NE(source.ReadUntil("dragging\n", Idle).find("dragging"), std::string::npos);
    // Over the read-only cell nothing lights; over an editable one it does.
    for (const wxPoint& p : Path(from, grid->ClientToScreen(Mid(3, 4)), 10)) ASSERT_TRUE(MoveToScreen(p));
    EXPECT_TRUE(SettleUntil([&] { return grid->GetDropTargetCell() == CCellID(); }));
    for (const wxPoint& p : Path(grid->ClientToScreen(Mid(3, 4)), grid->ClientToScreen(Mid(3, 2)), 4))
      ASSERT_TRUE(MoveToScreen(p));
    EXPECT_TRUE(SettleUntil([&] { return grid->GetDropTargetCell() == CCellID(3, 2); }));
    EXPECT_EQ(DropHighlights(grid), 1);
    // Out of the grid and back: the light goes and comes again.
    for (const wxPoint& p : Path(grid->ClientToScreen(Mid(3, 2)), from, 3)) ASSERT_TRUE(MoveToScreen(p));
    EXPECT_TRUE(SettleUntil([&] { return DropHighlights(grid) == 0; }));
    for (const wxPoint& p : Path(from, grid->ClientToScreen(Mid(3, 2)), 6)) ASSERT_TRUE(MoveToScreen(p));
    EXPECT_TRUE(SettleUntil([&] { return grid->GetDropTargetCell() == CCellID(3, 2); }));
    ASSERT_TRUE(SendButton(Button::kLeft, false));
    EXPECT_NE(source.ReadUntil("result", Idle).find("result move"), std::string::npos) << source.Output();
    EXPECT_EQ(grid->GetItemText(3, 2), "A");
    EXPECT_EQ(grid->GetItemText(3, 3), "B");
    EXPECT_EQ(grid->GetItemText(4, 2), "C");
    EXPECT_EQ(grid->GetItemText(4, 3), "D");
    EXPECT_EQ(DropHighlights(grid), 0);
    EXPECT_EQ(source.End(Idle), 0);
  }

  testsupport::ChildProcess target({peer, "drop", std::to_string(at.x), std::to_string(at.y)});
  ASSERT_EQ(target.ReadUntil("ready\n", Idle), "ready\n");
  ASSERT_TRUE(Drag(grid, Mid(6, 1), Mid(7, 2)));
  DragHand hand([&] { return grid->GetPointerMode() == POINTER_DRAGGING; },
                Path(grid->ClientToScreen(Mid(7, 2)), at + wxPoint(100, 60)),
                [&] { return target.Output().find("over\n") != std::string::npos; });
  ASSERT_TRUE(Press(grid, Mid(7, 2)));
  ASSERT_TRUE(MoveTo(grid, Mid(7, 2) + wxPoint(12, 3)));
  ASSERT_TRUE(SettleUntil([&] { return hand.Released(); }));
  EXPECT_TRUE(hand.Arrived());
  EXPECT_NE(target.ReadUntil("dropped", Idle).find("dropped 6-1\\t6-2\\r\\n7-1\\t7-2"), std::string::npos)
      << target.Output();
  EXPECT_EQ(grid->GetItemText(6, 1), "");
  EXPECT_EQ(grid->GetItemText(7, 2), "");
  EXPECT_EQ(target.End(Idle), 0);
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
  ASSERT_TRUE(Click(grid, Mid(0, 2)));
  for (int r = 2; r < 16; ++r) EXPECT_GT(grid->GetItemText(r - 1, 2), grid->GetItemText(r, 2));

  grid->SetSortOnHeaderClick(false);
  grid->SetColumnsMovable(true);
  // Onto itself and outside the headers: nothing.
  ASSERT_TRUE(Drag(grid, Mid(0, 1), wxPoint(Mid(0, 1).x + 10, Mid(0, 1).y)));
  ASSERT_TRUE(Drag(grid, Mid(0, 1), Mid(5, 3)));
  EXPECT_EQ(grid->GetColumnOrder(), (std::vector<int>{0, 1, 2, 3, 4, 5}));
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
  EXPECT_EQ(grid->GetPrintPageCount(), 3);  // kept after the printing returned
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
