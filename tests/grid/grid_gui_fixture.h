// The fixture of the grid's tests under a real display: the toolkit started
// once per test program, a frame with a grid of 25 x 80 pixel cells whose
// texts are "row-col", the notices the grid sends its owner, screen
// captures read back from the X server, and helpers for points and pixels.
#pragma once

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "gridctrl.h"
#include "x_input.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace gridtest {

using namespace testsupport::xinput;

inline constexpr int kRowH = 25, kColW = 80;

inline wxPoint Mid(int row, int col) { return wxPoint(col * kColW + kColW / 2, row * kRowH + kRowH / 2); }

struct Notice {
  int code, row, col;
  std::string text;  // of the cell named, when the notice came
};

// The toolkit for the whole program (every fixture of it shares it), and
// what the program sets up once it runs.
class GridToolkit : public testing::Environment {
 public:
  GridToolkit(const char* program, std::function<void()> started = nullptr)
      : m_Program(program), m_Started(std::move(started)) {}
  void SetUp() override {
    setenv("HOME", GRID_TEST_DIR, 1);
    setenv("XDG_CONFIG_HOME", GRID_TEST_DIR, 1);
    ASSERT_TRUE(StartToolkit(m_Program));
    if (m_Started) m_Started();
  }
  void TearDown() override { wxEntryCleanup(); }

 private:
  const char* m_Program;
  std::function<void()> m_Started;
};

class GridGuiTest : public testing::Test {
 protected:
  // A shown frame of frameSize with a grid of rows x cols (one fixed row
  // and column) of gridSize in it, which has the keyboard focus.
  void Open(const char* title, wxSize frameSize, int rows, int cols, wxSize gridSize) {
    ASSERT_TRUE(Available());
    frame = new wxFrame(nullptr, wxID_ANY, title, wxPoint(40, 30), frameSize);
    grid = MakeGrid(frame, rows, cols, nullptr, gridSize);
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
  CGridCtrl* MakeGrid(wxWindow* parent, int rows, int cols, CGridCtrl* made = nullptr,
                      wxSize size = wxSize(650, 410)) {
    auto* g = made ? made : new CGridCtrl(rows, cols, 1, 1);
    EXPECT_TRUE(g->Create(wxRect(wxPoint(0, 0), size), parent, 1234));
    for (int r = 0; r < rows; ++r) g->SetRowHeight(r, kRowH);
    for (int c = 0; c < cols; ++c) g->SetColumnWidth(c, kColW);
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < cols; ++c) g->SetItemText(r, c, std::to_string(r) + "-" + std::to_string(c));
    return g;
  }
  // Notices of every grid in owner, answered by `answer` (0 without one).
  void Listen(wxWindow* owner) {
    owner->Bind(EVT_GRID_NOTIFY, [this](CGridNotifyEvent& e) {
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
  // What the screen shows of the grid's client area (or w's).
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
  // Time for whatever an input sets off later (a timer), for a check that
  // nothing more came of it. (Clicks need no time between them: x_input
  // keeps a press meant as single from making a double click.)
  void LetLaterEffectsCome() { Settle(600); }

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
