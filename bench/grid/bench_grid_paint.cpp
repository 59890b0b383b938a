// Full repaint of a 1,000,000 x 20 virtual grid in a 1000 x 700 window, at
// the top and at the bottom, beside wxGrid with the same virtual table (the
// anchor program, run first in the same run). Prints the best of 20
// repaints, the ratios to wxGrid and the owner calls per paint.
#include <wx/app.h>
#include <wx/frame.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "gridctrl.h"

namespace {

struct Anchor {
  double top = -1, bottom = -1, scroll = -1;
};

Anchor RunAnchor() {
  Anchor a;
#ifdef ANCHOR_PATH
  FILE* p = popen(ANCHOR_PATH " 2>/dev/null", "r");
  if (!p) return a;
  char line[256];
  while (std::fgets(line, sizeof line, p)) {
    std::fputs(line, stdout);
    double v;
    if (std::sscanf(line, "wxGrid 1M x 20 virtual, full repaint top: best %lf", &v) == 1) a.top = v;
    if (std::sscanf(line, "wxGrid 1M x 20 virtual, full repaint bottom: best %lf", &v) == 1) a.bottom = v;
    if (std::sscanf(line, "wxGrid scroll to last cell: %lf", &v) == 1) a.scroll = v;
  }
  pclose(p);
#endif
  return a;
}

double Ms(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

class App : public wxApp {
 public:
  bool OnInit() override {
    anchor = RunAnchor();
    auto* frame = new wxFrame(nullptr, wxID_ANY, "grid", wxDefaultPosition, wxSize(1000, 700));
    grid = new CGridCtrl;
    grid->Create(wxRect(wxPoint(0, 0), frame->GetClientSize()), frame, 1);
    grid->SetVirtualMode(true);
    grid->SetRowCount(1000000);
    grid->SetColumnCount(20);
    grid->SetFixedRowCount(1);
    grid->SetFixedColumnCount(1);
    frame->Bind(EVT_GRID_NOTIFY, [this](CGridNotifyEvent& e) {
      if (CELL_INFO* item = e.GetCellInfo()) {
        ++ownerCalls;
        char buf[32];
        std::snprintf(buf, sizeof buf, "%d.%d", item->row, item->col);
        item->text = buf;
      }
    });
    frame->Show();
    CallAfter([this, frame] {
      const double top = Paint("top");
      auto t0 = std::chrono::steady_clock::now();
      grid->EnsureVisible(999999, 19);
      grid->Update();
      wxYield();
      const double scroll = Ms(t0);
      std::printf("CGridCtrl scroll to last cell: %.2f ms\n", scroll);
      const double bottom = Paint("bottom");
      if (anchor.top > 0 && anchor.bottom > 0) {
        std::printf("ratio to wxGrid: top %.2f (goal <= 0.50), bottom %.2f (goal <= 0.25), scroll %.2f\n",
                    top / anchor.top, bottom / anchor.bottom, anchor.scroll > 0 ? scroll / anchor.scroll : 0.0);
      } else {
        std::printf("wxGrid anchor not run: no ratios\n");
      }
      frame->Close();
    });
    return true;
  }

  double Paint(const char* where) {
    double best = 1e9;
    unsigned long calls = 0;
    std::vector<double> samples;
    for (int i = 0; i < 21; ++i) {
      const unsigned long paints = grid->GetPaintCount();
      ownerCalls = 0;
      auto t0 = std::chrono::steady_clock::now();
      grid->CGridCore::Refresh();
      grid->Update();
      wxYield();
      const double ms = Ms(t0);
      if (grid->GetPaintCount() == paints) continue;  // no paint happened
      best = std::min(best, ms);
      samples.push_back(ms);
      calls = ownerCalls / (grid->GetPaintCount() - paints);
    }
    const CCellArea vis = grid->GetVisibleScrollArea();
    const int cells = (vis.GetMaxRow() - vis.GetMinRow() + 2) * (vis.GetMaxCol() - vis.GetMinCol() + 2);
    std::vector<double> sorted = samples;
    std::sort(sorted.begin(), sorted.end());
    const double median = sorted.empty() ? 0 : sorted[sorted.size() / 2];
    std::printf("CGridCtrl 1M x 20 virtual, full repaint %s: median %.2f ms (best %.2f), %d cells, %.2f us/cell, "
                "owner calls per paint %lu, cells %d..%d x %d..%d\n",
                where, median, best, cells, cells ? median * 1000 / cells : 0.0, calls, vis.GetMinRow(),
                vis.GetMaxRow(), vis.GetMinCol(), vis.GetMaxCol());
    std::printf("  paints in order:");
    for (double ms : samples) std::printf(" %.1f", ms);
    std::printf("\n");
    return median;
  }

  CGridCtrl* grid = nullptr;
  Anchor anchor;
  unsigned long ownerCalls = 0;
};

}  // namespace

wxIMPLEMENT_APP(App);
