// The grid in a real window under X: painting into a bitmap, text measured
// by the toolkit, native scroll bars, notifications as events.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/settings.h>

#include <cstdlib>

#include "gridctrl.h"

namespace {

class GridWindow : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("HOME", GRID_TEST_DIR, 1);
    setenv("XDG_CONFIG_HOME", GRID_TEST_DIR, 1);
    wxApp::SetInstance(new wxApp);
    static int argc = 1;
    static char name[] = "grid_window_test";
    static char* argv[] = {name, nullptr};
    ASSERT_TRUE(wxEntryStart(argc, argv));
    wxTheApp->CallOnInit();
    wxInitAllImageHandlers();
    wxLog::SetActiveTarget(new wxLogStderr);
  }
  static void TearDownTestSuite() { wxEntryCleanup(); }

  void SetUp() override {
    frame = new wxFrame(nullptr, wxID_ANY, "grid", wxDefaultPosition, wxSize(700, 400));
    grid = new CGridCtrl(20, 8, 1, 1);
    ASSERT_TRUE(grid->Create(wxRect(0, 0, 680, 360), frame, 1234));
  }
  void TearDown() override { frame->Destroy(); wxYield(); }

  void Fill() {
    for (int c = 1; c < 8; ++c) grid->SetItemText(0, c, "Column " + std::to_string(c));
    for (int r = 1; r < 20; ++r) {
      grid->SetItemText(r, 0, "Row " + std::to_string(r));
      for (int c = 1; c < 8; ++c) grid->SetItemText(r, c, std::to_string(r * 100 + c));
    }
  }

  wxFrame* frame = nullptr;
  CGridCtrl* grid = nullptr;
};

wxColour Pixel(const wxImage& img, int x, int y) {
  return wxColour(img.GetRed(x, y), img.GetGreen(x, y), img.GetBlue(x, y));
}

}  // namespace

TEST_F(GridWindow, DefaultSizesComeFromRealTextMeasuring) {
  wxBitmap bmp(1, 1);
  wxMemoryDC dc(bmp);
  dc.SetFont(ToWxFont(CWxGridPlatform::Instance().MessageFont()));
  const wxSize text = dc.GetTextExtent(" XXXXXXXXXXXX ");
  CGridDefaultCell* body = grid->GetDefaultCell(false, false);
  EXPECT_EQ(body->GetWidth(), text.x);
  EXPECT_EQ(body->GetHeight(), text.y * 3 / 2);
  EXPECT_EQ(static_cast<int>(body->GetMargin()), dc.GetTextExtent(" ").x);
  // Created rows and columns take the default size.
  EXPECT_EQ(grid->GetRowHeight(5), body->GetHeight());
  EXPECT_EQ(grid->GetColumnWidth(3), body->GetWidth());
  // A row inserted with a heading is as high as the measured heading.
  const int row = grid->InsertRow("Heading");
  const int measured = dc.GetTextExtent("Heading").y + 2 * static_cast<int>(grid->GetDefaultCell(false, true)->GetMargin());
  EXPECT_EQ(grid->GetRowHeight(row), measured);
}

TEST_F(GridWindow, PaintsCellsHighlightAndLines) {
  Fill();
  for (int r = 0; r < 20; ++r) grid->SetRowHeight(r, 24);
  for (int c = 0; c < 8; ++c) grid->SetColumnWidth(c, 80);
  grid->SetItemState(3, 3, grid->GetItemState(3, 3) | CELL_STATE_SELECTED);
  grid->SetCellBackColour(5, 2, GridRGB(255, 200, 0));
  frame->Show();
  wxYield();
  wxBitmap shot;
  grid->RenderToBitmap(shot);
  ASSERT_TRUE(shot.IsOk());
  const wxImage img = shot.ConvertToImage();
  IGridPlatform& sys = CWxGridPlatform::Instance();

  // Body cell (2, 5) away from its text: the window colour.
  EXPECT_EQ(Pixel(img, 5 * 80 + 76, 2 * 24 + 3), ToWxColour(sys.SysColour(COLOR_WINDOW)));
  // Selected cell (3, 3): the highlight colour.
  EXPECT_EQ(Pixel(img, 3 * 80 + 76, 3 * 24 + 3), ToWxColour(sys.SysColour(COLOR_HIGHLIGHT)));
  // A cell with a colour of its own.
  EXPECT_EQ(Pixel(img, 2 * 80 + 76, 5 * 24 + 3), wxColour(255, 200, 0));
  // Grid line at the right edge of column 4, inside the body.
  EXPECT_EQ(Pixel(img, 5 * 80 - 1, 2 * 24 + 10), wxColour(0xC0, 0xC0, 0xC0));
  // Fixed cell face, inside its raised border.
  EXPECT_EQ(Pixel(img, 4 * 80 + 76, 3), ToWxColour(sys.SysColour(COLOR_BTNFACE)));
  // Text was drawn somewhere in cell (1, 1): some pixel differs from white.
  bool ink = false;
  for (int x = 80; x < 160 && !ink; ++x)
    for (int y = 24; y < 48 && !ink; ++y) ink = Pixel(img, x, y) != ToWxColour(sys.SysColour(COLOR_WINDOW));
  EXPECT_TRUE(ink);
}

TEST_F(GridWindow, ScreenshotOfATwentyByEightGrid) {
  Fill();
  grid->FitColumnsToContent(FIT_SCOPE_BOTH);
  grid->SetItemState(4, 2, grid->GetItemState(4, 2) | CELL_STATE_SELECTED);
  grid->SetFocusCell(6, 3);
  grid->SetSortColumn(2);
  grid->SetItemText(8, 4, "中文文本");
  frame->Show();
  wxYield();
  wxBitmap shot;
  grid->RenderToBitmap(shot);
  const wxString path = wxString(GRID_TEST_DIR) + "/grid_20x8.png";
  ASSERT_TRUE(shot.ConvertToImage().SaveFile(path, wxBITMAP_TYPE_PNG));
  wxImage back;
  ASSERT_TRUE(back.LoadFile(path, wxBITMAP_TYPE_PNG));
  EXPECT_EQ(back.GetWidth(), grid->GetClientSize().x);
}

TEST_F(GridWindow, NativeScrollBarsFollowTheCore) {
  grid->SetRowCount(200);
  frame->Show();
  wxYield();
  grid->OnSize();
  ASSERT_TRUE(grid->HasVertScrollBar());
  EXPECT_EQ(grid->GetScrollRange(wxVERTICAL), grid->GetScrollMax(SB_VERT) + 1);
  EXPECT_EQ(grid->GetScrollThumb(wxVERTICAL), grid->GetScrollPage(SB_VERT));
  grid->OnVScroll(SB_PAGEDOWN);
  EXPECT_GT(grid->ReadScrollPos(SB_VERT), 0);
  EXPECT_EQ(grid->GetScrollPos(wxVERTICAL), grid->ReadScrollPos(SB_VERT));
  // A native thumb drag arrives as a scroll event.
  wxScrollWinEvent drag(wxEVT_SCROLLWIN_THUMBTRACK, 500, wxVERTICAL);
  grid->GetEventHandler()->ProcessEvent(drag);
  EXPECT_EQ(grid->ReadScrollPos(SB_VERT), 500);
  // The wheel queues line scrolls that run on the next idle.
  const int before = grid->ReadScrollPos(SB_VERT);
  wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
  wheel.m_wheelRotation = -120;
  wheel.m_wheelDelta = 120;
  wheel.m_linesPerAction = 3;
  grid->GetEventHandler()->ProcessEvent(wheel);
  wxYield();
  EXPECT_EQ(grid->ReadScrollPos(SB_VERT), before + 3 * grid->GetRowHeight(30));
  // A real repaint goes through the paint handler.
  const unsigned long paints = grid->GetPaintCount();
  grid->CGridCore::Refresh();
  grid->Update();
  wxYield();
  EXPECT_GT(grid->GetPaintCount(), paints);
}

TEST_F(GridWindow, OwnerAnswersThroughEvents) {
  grid->SetVirtualMode(true);
  grid->SetRowCount(1000);
  grid->SetColumnCount(5);
  std::vector<int> codes;
  frame->Bind(EVT_GRID_NOTIFY, [&codes](CGridNotifyEvent& e) {
    codes.push_back(e.GetCode());
    if (CELL_INFO* item = e.GetCellInfo()) item->text = "owner " + std::to_string(item->row);
    if (e.GetCode() == GRID_EDIT_STARTING) e.SetResult(-1);
  });
  EXPECT_EQ(grid->GetItemText(42, 1), "owner 42");
  EXPECT_EQ(grid->NotifyParent(3, 4, GRID_EDIT_STARTING), -1);
  wxBitmap shot;
  grid->RenderToBitmap(shot);
  EXPECT_EQ(std::count(codes.begin(), codes.end(), GRID_CACHE_RANGE), 2);
}
