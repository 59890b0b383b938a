// The grid in a real window under X: painting into a bitmap, text measured
// by the toolkit, native scroll bars, notifications as events.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/settings.h>

#include <X11/Xlib.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "gridctrl.h"
#include "titletip.h"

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

namespace {

// Draws text at (5, 7) into a white 220 x 40 bitmap, through the grid's
// surface with layouts kept in layouts or through wx's own text drawing;
// origin: the context's device origin; clip: inclusive of left and top,
// exclusive of right and bottom.
wxImage DrawnText(CWxTextLayouts* layouts, const std::string& text, const LOGFONT& font, COLORREF colour,
                  wxPoint origin = wxPoint(0, 0), const GridRect* clip = nullptr) {
  wxBitmap bmp(220, 40);
  {
    wxMemoryDC mem(bmp);
    mem.SetBackground(*wxWHITE_BRUSH);
    mem.Clear();
    mem.SetDeviceOrigin(origin.x, origin.y);
    if (layouts) {
      CWxGridDC dc(mem, wxRect(-origin.x, -origin.y, 220, 40));
      dc.SetLayouts(layouts);
      dc.SelectFont(font);
      dc.SetTextColour(colour);
      dc.DrawString(text, 5, 7, clip);
    } else {
      std::unique_ptr<wxDCClipper> clipper;
      if (clip) clipper.reset(new wxDCClipper(mem, wxRect(clip->left, clip->top, clip->Width(), clip->Height())));
      mem.SetFont(ToWxFont(font));
      mem.SetTextForeground(ToWxColour(colour));
      mem.DrawText(wxString::FromUTF8(text), 5, 7);
    }
  }
  return bmp.ConvertToImage();
}

bool SameImage(const wxImage& a, const wxImage& b) {
  return a.GetWidth() == b.GetWidth() && a.GetHeight() == b.GetHeight() &&
         std::equal(a.GetData(), a.GetData() + 3 * a.GetWidth() * a.GetHeight(), b.GetData());
}

}  // namespace

namespace {

// unit repeated to at least bytes.
std::string Repeated(const std::string& unit, size_t bytes) {
  std::string text;
  while (text.size() < bytes) text += unit;
  return text;
}

// "3.14159 长文本 " to a megabyte: a line of several million pixels, past
// the two million where the toolkit's measures overflow.
std::string MegabyteLine() {
  std::string text;
  while (text.size() < (size_t{1} << 20)) text += "3.14159 \xE9\x95\xBF\xE6\x96\x87\xE6\x9C\xAC ";
  return text;
}

}  // namespace

// Cell texts are measured and drawn from layouts kept per font and text:
// the pixels and the extents are wx's own, for every font, colour, origin
// and clip, and drawing or measuring the same text again (from the kept
// layout) changes nothing.
TEST_F(GridWindow, KeptTextLayoutsDrawAndMeasureAsTheToolkitDoes) {
  const LOGFONT plain = CWxGridPlatform::Instance().MessageFont();
  LOGFONT bold = plain, italic = plain, serif = plain, big = plain;
  bold.lfWeight = 700;
  italic.lfItalic = 1;
  std::snprintf(serif.lfFaceName, sizeof serif.lfFaceName, "%s", "Serif");
  big.lfHeight = -23;
  const GridRect clip{20, 0, 60, 40};
  CWxTextLayouts layouts;
  struct Case {
    std::string text;
    const LOGFONT* font;
    COLORREF colour;
    wxPoint origin;
    const GridRect* clip;
  } cases[] = {
      {"Wq 123", &plain, 0, wxPoint(0, 0), nullptr},
      {"Wq 123", &bold, 0, wxPoint(0, 0), nullptr},
      {"Wq 123", &plain, GridRGB(200, 0, 0), wxPoint(0, 0), nullptr},
      {"Wq 124", &plain, 0, wxPoint(-13, -5), nullptr},
      {"gr\xC3\xBC\xC3\x9F \xE4\xB8\xAD", &plain, 0, wxPoint(0, 0), nullptr},
      {"a longer text cut by its clip", &plain, 0, wxPoint(0, 0), &clip},
      {"col1\tcol2\tend", &italic, 0, wxPoint(0, 0), nullptr},
      {"\xD8\xA7\xD9\x84\xD8\xB9\xD8\xB1\xD8\xA8\xD9\x8A\xD8\xA9 abc", &serif, 0, wxPoint(0, 0), nullptr},
      {"two\nlines", &big, 0, wxPoint(0, 0), nullptr},
      {"alpha\rbeta", &plain, 0, wxPoint(0, 0), nullptr},
      {"ends in a blank ", &bold, 0, wxPoint(0, 0), nullptr},
      // Lines of thousands of glyphs, far wider than what is drawn.
      {MegabyteLine().substr(0, 4094), &plain, 0, wxPoint(-13, -5), &clip},
      {MegabyteLine().substr(0, 4094), &italic, 0, wxPoint(0, 0), nullptr},
      {std::string(30, 'w') + Repeated("\xD8\xB9\xD8\xB1\xD8\xA8 ", 3000), &serif, 0, wxPoint(0, 0), &clip},
  };
  wxBitmap bmp(1, 1);
  wxMemoryDC mem(bmp);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const wxImage own = DrawnText(nullptr, c.text, *c.font, c.colour, c.origin, c.clip);
    EXPECT_TRUE(SameImage(DrawnText(&layouts, c.text, *c.font, c.colour, c.origin, c.clip), own));
    EXPECT_TRUE(SameImage(DrawnText(&layouts, c.text, *c.font, c.colour, c.origin, c.clip), own));
    mem.SetFont(ToWxFont(*c.font));
    wxCoord w = 0, h = 0;
    mem.GetTextExtent(wxString::FromUTF8(c.text), &w, &h);
    CWxGridDC measure(mem, wxRect(0, 0, 1, 1));
    measure.SetLayouts(&layouts);
    measure.SelectFont(*c.font);
    for (int again = 0; again < 2; ++again) EXPECT_EQ(measure.GetTextExtent(c.text), (GridSize{w, h}));
  }
}

// A cell whose text, font or colour changes is drawn as a grid that had
// them from the start draws it.
TEST_F(GridWindow, ChangedCellsNeverDrawAnEarlierText) {
  Fill();
  frame->Show();
  wxYield();
  wxBitmap before;
  grid->RenderToBitmap(before);
  LOGFONT bold = *grid->GetDefaultCell(false, false)->GetFont();
  bold.lfWeight = 700;
  auto change = [&bold](CGridCtrl* g) {
    g->SetItemText(2, 2, "changed");
    g->SetItemFont(3, 3, &bold);
    g->SetCellTextColour(4, 4, GridRGB(0, 0, 200));
  };
  change(grid);
  wxBitmap after;
  grid->RenderToBitmap(after);

  auto* fresh = new CGridCtrl(20, 8, 1, 1);
  ASSERT_TRUE(fresh->Create(wxRect(0, 0, 680, 360), frame, 1235));
  std::swap(grid, fresh);
  Fill();
  std::swap(grid, fresh);
  change(fresh);
  wxBitmap expected;
  fresh->RenderToBitmap(expected);
  EXPECT_FALSE(SameImage(before.ConvertToImage(), after.ConvertToImage()));
  // The frame sized the first grid to its client area: the cells both
  // show are compared.
  const wxRect common(0, 0, std::min(after.GetWidth(), expected.GetWidth()) - 20,
                      std::min(after.GetHeight(), expected.GetHeight()) - 20);
  EXPECT_TRUE(SameImage(after.ConvertToImage().GetSubImage(common), expected.ConvertToImage().GetSubImage(common)));
}


// A cell holding a megabyte on one line shows what the same cell shows of
// the line's first 4,094 bytes (the next character would end past the
// bound): its start, ended with the default format's ellipsis; right-
// aligned, the end of that start; centred, its middle.
TEST_F(GridWindow, CellOfAMegabyteShowsItsShownStart) {
  Fill();
  frame->Show();
  wxYield();
  const std::string line = MegabyteLine();
  const uint32_t formats[] = {grid->GetDefaultCell(false, false)->GetFormat(),
                              DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX,
                              DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX};
  GridRect cell;
  ASSERT_TRUE(grid->GetCellRect(2, 2, &cell));
  const wxRect area(cell.left, cell.top, cell.Width(), cell.Height());
  IGridPlatform& sys = CWxGridPlatform::Instance();
  for (uint32_t format : formats) {
    SCOPED_TRACE(format);
    grid->SetItemFormat(2, 2, format);
    wxImage shown[2];
    const std::string texts[2] = {line.substr(0, 4094), line};
    for (int i = 0; i < 2; ++i) {
      grid->SetItemText(2, 2, texts[i]);
      wxBitmap shot;
      grid->RenderToBitmap(shot);
      shown[i] = shot.ConvertToImage().GetSubImage(area);
    }
    bool ink = false;
    for (int x = 0; x < area.width && !ink; ++x)
      for (int y = 0; y < area.height && !ink; ++y)
        ink = Pixel(shown[0], x, y) != ToWxColour(sys.SysColour(COLOR_WINDOW));
    EXPECT_TRUE(ink) << "the shown start drew nothing";
    EXPECT_TRUE(SameImage(shown[1], shown[0]));
  }
}

// A cell may hold bytes that are no UTF-8 (a file loaded, a text set by
// code): each byte that starts no character is measured and drawn as a
// replacement character, never emptying the text nor failing the
// toolkit's conversion (a code point past U+10FFFF did, with an assert).
TEST_F(GridWindow, BytesThatAreNoUtf8DrawAsReplacementCharacters) {
  Fill();
  frame->Show();
  wxYield();
  GridRect cell;
  ASSERT_TRUE(grid->GetCellRect(2, 2, &cell));
  const wxRect area(cell.left, cell.top, cell.Width(), cell.Height());
  // The drawing and the width the column fits to.
  auto look = [&](const std::string& text, int* width) {
    grid->SetItemText(2, 2, text);
    EXPECT_TRUE(grid->FitColumnToContent(2, FIT_SCOPE_BOTH, TRUE));
    *width = grid->GetColumnWidth(2);
    grid->SetColumnWidth(2, area.width);
    wxBitmap shot;
    grid->RenderToBitmap(shot);
    return shot.ConvertToImage().GetSubImage(area);
  };
  for (const std::string bad : {"\xFF", "\xF4\x90\x80\x80", "\xED\xA0\x80", "\xC0\xAF"}) {
    SCOPED_TRACE(::testing::PrintToString(bad));
    std::string replaced = "ab";
    for (size_t i = 0; i < bad.size(); ++i) replaced += "\xEF\xBF\xBD";
    int badWidth = 0, replacedWidth = 0;
    const wxImage shown = look("ab" + bad + "cd", &badWidth);
    EXPECT_TRUE(SameImage(shown, look(replaced + "cd", &replacedWidth)));
    EXPECT_EQ(badWidth, replacedWidth);
  }
}
// Each title tip's window has the size asked of it, wider or narrower than
// the tip before, as the X server holds it: the toolkit keeps a pop-up at
// the size it first showed at unless the window itself is resized.
TEST_F(GridWindow, EachTitleTipHasItsOwnSize) {
  Fill();
  frame->Show();
  wxYield();
  CTitleTip* tip = grid->GetTitleTip();
  tip->SetFocusTest([] { return true; });
  static auto window = reinterpret_cast<void* (*)(void*)>(dlsym(RTLD_DEFAULT, "gtk_widget_get_window"));
  static auto xid = reinterpret_cast<unsigned long (*)(void*)>(dlsym(RTLD_DEFAULT, "gdk_x11_window_get_xid"));
  ASSERT_TRUE(window && xid);
  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
  for (int width : {549, 300, 700, 120}) {
    SCOPED_TRACE(width);
    GridTitleTip shown;
    shown.titleRect = GridRect{10, 10, 60, 30};
    shown.displayRect = GridRect{10, 10, 10 + width, 30};
    shown.hoverRect = shown.titleRect;
    shown.text = std::string(width / 8, 'x');
    ASSERT_TRUE(tip->ShowTip(shown));
    const unsigned wanted = static_cast<unsigned>(tip->GetSize().x);
    EXPECT_EQ(wanted, static_cast<unsigned>(width + 1 + tip->GetWindowBorderSize().x));
    unsigned got = 0;
    for (int i = 0; i < 200 && got != wanted; ++i) {
      wxYield();
      XSync(display, False);
      Window root;
      int x, y;
      unsigned w, h, border, depth;
      XGetGeometry(display, xid(window(tip->GetHandle())), &root, &x, &y, &w, &h, &border, &depth);
      got = w;
      if (got != wanted) wxMilliSleep(5);
    }
    EXPECT_EQ(got, wanted);
    tip->HideTip();
    wxYield();
  }
  XCloseDisplay(display);
}
