// The extra cell types against standard cells, in one run: a full 1000 x
// 700 screen of each type painted with CGridCtrl::RenderToBitmap (goal: at
// most 2 times the standard cells), and the link hit test on a
// 200-character text against one GetTextExtent of that text on the same
// context (goal: at most 3 times). Medians of interleaved rounds, printed
// as ratios. Run under X: xvfb-run -a bench/grid/bench_grid_celltypes
#include <wx/app.h>
#include <wx/frame.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "bench_support.h"
#include "gridcellcheck.h"
#include "gridcellcheckcombo.h"
#include "gridcelldatetime.h"
#include "gridcellnumeric.h"
#include "gridctrl.h"
#include "gridurlcell.h"

namespace {

using namespace benchsupport;

struct Screen {
  Screen(const char* n, const GridCellClass* c, std::string t) : name(n), cls(c), text(std::move(t)) {}
  const char* name;
  const GridCellClass* cls;
  std::string text;
  CGridCtrl* grid = nullptr;
  std::vector<double> samples;
};

// Every body cell of the type, all of them on the screen.
CGridCtrl* Fill(wxWindow* parent, const Screen& s) {
  const int rows = 30, cols = 14;
  auto* grid = new CGridCtrl(rows, cols, 1, 1);
  grid->Create(wxRect(0, 0, 1000, 700), parent, wxID_ANY);
  for (int r = 0; r < rows; ++r) grid->SetRowHeight(r, 25);
  for (int c = 0; c < cols; ++c) grid->SetColumnWidth(c, 75);
  for (int r = 1; r < rows; ++r)
    for (int c = 1; c < cols; ++c) {
      if (s.cls) grid->SetCellType(r, c, s.cls);
      if (auto* dated = dynamic_cast<CGridCellDateTime*>(grid->GetCell(r, c))) dated->Init(DTS_SHORTDATEFORMAT);
      if (auto* combo = dynamic_cast<CGridCellCheckCombo*>(grid->GetCell(r, c))) combo->SetOptions({"A", "B", "C"});
      if (auto* check = dynamic_cast<CGridCellCheck*>(grid->GetCell(r, c))) check->SetChecked((r + c) % 2);
      if (!s.text.empty()) grid->SetItemText(r, c, s.text);
    }
  return grid;
}

class App : public wxApp {
 public:
  bool OnInit() override {
    auto* frame = new wxFrame(nullptr, wxID_ANY, "cells", wxDefaultPosition, wxSize(1020, 740));
    screens = {{"standard", nullptr, "12.5 mm"},
               {"check box", CGridCellCheck::GetThisClass(), "on"},
               {"link", CGridURLCell::GetThisClass(), "www.host"},
               {"check combo", CGridCellCheckCombo::GetThisClass(), "A, B"},
               {"date-time", CGridCellDateTime::GetThisClass(), ""},
               {"numeric", CGridCellNumeric::GetThisClass(), "12345"}};
    for (Screen& s : screens) s.grid = Fill(frame, s);
    frame->Show();
    CallAfter([this, frame] {
      PaintScreens();
      HitTest();
      frame->Close();
    });
    return true;
  }

  void PaintScreens() {
    wxBitmap bitmap;
    for (Screen& s : screens) s.grid->RenderToBitmap(bitmap);  // warm fonts and caches
    for (int round = 0; round < 15; ++round)
      for (Screen& s : screens) {
        const auto t0 = Clock::now();
        s.grid->RenderToBitmap(bitmap);
        s.samples.push_back(Micros(Clock::now() - t0) / 1000);
      }
    const double anchor = Median(screens[0].samples);
    for (const Screen& s : screens)
      std::printf("full screen of %-11s: median %.2f ms, ratio to standard %.2f (goal <= 2)\n", s.name,
                  Median(s.samples), anchor > 0 ? Median(s.samples) / anchor : 0.0);
  }

  void HitTest() {
    CGridCtrl* grid = screens[2].grid;
    grid->SetColumnWidth(1, 2000);
    auto* cell = static_cast<CGridURLCell*>(grid->GetCell(1, 1));
    std::string text;
    while (text.size() < 200) text += "see www.host" + std::to_string(text.size()) + " ";
    text.resize(200);
    cell->SetText(text);
    wxBitmap bitmap;
    grid->RenderToBitmap(bitmap);  // the cell learns where it is
    CWxMeasureDC dc;
    dc.SelectFont(*cell->GetGdiFont());
    std::vector<double> hits, extents;
    std::string link;
    int found = 0;
    for (int round = 0; round < 31; ++round) {
      const GridPoint at{(round * 37) % 900, 10};
      hits.push_back(Median(TimeEach(20, [&] { found += cell->HitTestLink(dc, at, &link); })));
      extents.push_back(Median(TimeEach(20, [&] { found += dc.GetTextExtent(text).cx > 0; })));
    }
    const double hit = Median(hits), extent = Median(extents);
    std::printf("link hit test, 200 characters: median %.2f us; GetTextExtent %.2f us; ratio %.2f (goal <= 3)%s\n",
                hit, extent, extent > 0 ? hit / extent : 0.0, found ? "" : " (nothing found)");
  }

  std::vector<Screen> screens;
};

}  // namespace

wxIMPLEMENT_APP(App);
