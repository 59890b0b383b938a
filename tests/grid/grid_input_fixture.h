// The fixture of the grid's input tests: a frame with a grid of 30 x 8
// cells (25 x 80 pixels) under a real display, notices from the grid,
// screen captures read back from the X server, and helpers for points and
// pixels. Shared by every file of the grid_input_test program, which sets
// up the toolkit once.
#pragma once

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/settings.h>
#include <wx/textctrl.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "celleditors.h"
#include "gridcellcombo.h"
#include "gridctrl.h"
#include "inplaceedit.h"
#include "inplacelist.h"
#include "x_input.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace gridtest {

using namespace testsupport::xinput;

inline constexpr int kRowH = 25, kColW = 80;

inline wxPoint Mid(int row, int col) { return wxPoint(col * kColW + kColW / 2, row * kRowH + kRowH / 2); }

struct Notice {
  int code, row, col;
  std::string text;  // of the cell after an end-of-edit notice
};

// The toolkit, once for the whole program (every fixture of it shares it).
class WxEnvironment : public testing::Environment {
 public:
  void SetUp() override {
    setenv("HOME", GRID_TEST_DIR, 1);
    setenv("XDG_CONFIG_HOME", GRID_TEST_DIR, 1);
    ASSERT_TRUE(testsupport::xinput::StartToolkit("grid_input_test"));
    RegisterNewCellEditors();
    wxInitAllImageHandlers();
  }
  void TearDown() override { wxEntryCleanup(); }
};
inline testing::Environment* const kWxEnvironment = testing::AddGlobalTestEnvironment(new WxEnvironment);

class GridInput : public testing::Test {
 protected:

  void SetUp() override {
    ASSERT_TRUE(Available());
    frame = new wxFrame(nullptr, wxID_ANY, "grid", wxPoint(40, 30), wxSize(700, 460));
    grid = MakeGrid(frame, 30, 8);
    Listen(frame);
    frame->Show();
    Settle(200);
    ASSERT_TRUE(FocusTopLevel(frame));
  }
  void TearDown() override {
    if (frame) frame->Destroy();
    Settle();
  }

  // made: a grid of a test's own class, constructed with rows x cols.
  CGridCtrl* MakeGrid(wxWindow* parent, int rows, int cols, CGridCtrl* made = nullptr) {
    auto* g = made ? made : new CGridCtrl(rows, cols, 1, 1);
    EXPECT_TRUE(g->Create(wxRect(0, 0, 650, 410), parent, 1234));
    for (int r = 0; r < rows; ++r) g->SetRowHeight(r, kRowH);
    for (int c = 0; c < cols; ++c) g->SetColumnWidth(c, kColW);
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < cols; ++c) g->SetItemText(r, c, std::to_string(r) + "-" + std::to_string(c));
    return g;
  }
  void Listen(wxWindow* owner) {
    owner->Bind(EVT_GRID_NOTIFY, [this](CGridNotifyEvent& e) {
      if (e.GetCode() == GRID_EDIT_ENDED) {
        auto* cell = reinterpret_cast<CELL_REQUEST*>(e.GetHeader());
        (void)cell;
      }
      auto* g = static_cast<CGridCtrl*>(e.GetEventObject());
      std::string text;
      if (e.GetRow() >= 0 && e.GetCol() >= 0 && g) text = g->GetItemText(e.GetRow(), e.GetCol());
      notices.push_back({e.GetCode(), e.GetRow(), e.GetCol(), text});
      e.SetResult(answer ? answer(e.GetCode()) : 0);
    });
  }
  int Count(int code) const {
    int n = 0;
    for (const Notice& x : notices) n += x.code == code;
    return n;
  }
  // The open text editor, if any.
  wxTextCtrl* Editor() const {
    for (wxWindow* child : grid->GetChildren())
      if (auto* text = dynamic_cast<wxTextCtrl*>(child); text && text->IsShown()) return text;
    return nullptr;
  }
  CInPlaceList* List() const {
    for (wxWindow* child : grid->GetChildren())
      if (auto* list = dynamic_cast<CInPlaceList*>(child); list && list->IsShown()) return list;
    return nullptr;
  }
  // What the screen shows of the grid's client area.
  wxImage Capture(wxWindow* w = nullptr) {
    if (!w) w = grid;
    // Paint what is pending now: the screen may otherwise still show what
    // was there before.
    Settle(60);
    w->Update();
    for (wxWindow* child : w->GetChildren()) child->Update();
    Settle(60);
    // Read back from the X server: what is on the screen, not what the
    // toolkit thinks it drew.
    const wxSize size = w->GetClientSize();
    const wxPoint at = w->ClientToScreen(wxPoint(0, 0));
    wxImage img(size.x, size.y);
    static Display* display = XOpenDisplay(nullptr);
    if (!display) return img;
    XImage* shot = XGetImage(display, DefaultRootWindow(display), at.x, at.y, size.x, size.y, AllPlanes, ZPixmap);
    if (!shot) return img;
    for (int y = 0; y < size.y; ++y)
      for (int x = 0; x < size.x; ++x) {
        const unsigned long p = XGetPixel(shot, x, y);
        img.SetRGB(x, y, (p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
      }
    XDestroyImage(shot);
    return img;
  }
  void Save(const wxImage& img, const char* name) {
    img.SaveFile(wxString(GRID_TEST_DIR) + "/" + name, wxBITMAP_TYPE_PNG);
  }
  // Clicks far enough apart in time never make a double click.
  void Pause() { Settle(600); }

  wxFrame* frame = nullptr;
  CGridCtrl* grid = nullptr;
  std::vector<Notice> notices;
  std::function<intptr_t(int)> answer;
};

// 0xRRGGBB, readable in failure messages.
inline unsigned Pixel(const wxImage& img, int x, int y) {
  return (unsigned(img.GetRed(x, y)) << 16) | (unsigned(img.GetGreen(x, y)) << 8) | img.GetBlue(x, y);
}
inline unsigned Rgb(const wxColour& c) { return (unsigned(c.Red()) << 16) | (unsigned(c.Green()) << 8) | c.Blue(); }

}  // namespace gridtest
