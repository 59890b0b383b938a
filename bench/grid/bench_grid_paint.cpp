// Full repaint of a 1,000,000 x 20 virtual grid in a 1000 x 700 window, at
// the top and at the bottom, and the scroll to the last cell, beside wxGrid
// with the same virtual table (the work of the shared anchor program, timed
// here so that both run in the same rounds). Each round paints ours and
// wxGrid's once at the top, scrolls both to the last cell, paints both once
// at the bottom and scrolls both back; the medians over the rounds and their
// ratios are printed, with the owner calls per paint.
// Run under X with room for both windows side by side:
//   xvfb-run -a -s '-screen 0 2048x768x24' bench/grid/bench_grid_paint [rounds]
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/grid.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "gridctrl.h"

namespace {

constexpr int kRows = 1000000, kCols = 20;

// The anchor's table: every cell's text made on demand.
class AnchorTable : public wxGridTableBase {
 public:
  int GetNumberRows() override { return kRows; }
  int GetNumberCols() override { return kCols; }
  wxString GetValue(int r, int c) override { return wxString::Format("%d.%d", r, c); }
  void SetValue(int, int, const wxString&) override {}
  bool IsEmptyCell(int, int) override { return false; }
};

double TimeMs(const std::function<void()>& work) {
  const auto t0 = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// One figure of both sides, a sample per round.
struct Pair {
  std::vector<double> ours, anchor;
  void Print(const char* what) const {
    const double o = Median(ours), a = Median(anchor);
    std::printf("%-22s CGridCtrl %7.2f ms  wxGrid %7.2f ms  ratio %.2f\n", what, o, a, a > 0 ? o / a : 0.0);
  }
  double Ratio() const {
    const double a = Median(anchor);
    return a > 0 ? Median(ours) / a : 0.0;
  }
};

class App : public wxApp {
 public:
  bool OnInit() override {
    if (argc > 1) rounds_ = std::max(1, std::atoi(argv[1].mb_str()));
    auto* ours_frame = new wxFrame(nullptr, wxID_ANY, "grid", wxPoint(0, 0), wxSize(1000, 700));
    grid_ = new CGridCtrl;
    grid_->Create(wxRect(wxPoint(0, 0), ours_frame->GetClientSize()), ours_frame, 1);
    grid_->SetVirtualMode(true);
    grid_->SetRowCount(kRows);
    grid_->SetColumnCount(kCols);
    grid_->SetFixedRowCount(1);
    grid_->SetFixedColumnCount(1);
    ours_frame->Bind(EVT_GRID_NOTIFY, [this](CGridNotifyEvent& e) {
      if (CELL_INFO* item = e.GetCellInfo()) {
        ++owner_calls_;
        char buf[32];
        std::snprintf(buf, sizeof buf, "%d.%d", item->row, item->col);
        item->text = buf;
      }
    });
    auto* anchor_frame = new wxFrame(nullptr, wxID_ANY, "anchor", wxPoint(1024, 0), wxSize(1000, 700));
    anchor_ = new wxGrid(anchor_frame, wxID_ANY);
    anchor_->SetTable(new AnchorTable, true);
    ours_frame->Show();
    anchor_frame->Show();
    CallAfter([this, ours_frame, anchor_frame] {
      Run();
      ours_frame->Close();
      anchor_frame->Close();
    });
    return true;
  }

 private:
  double PaintOurs() {
    const unsigned long paints = grid_->GetPaintCount();
    owner_calls_ = 0;
    const double ms = TimeMs([this] {
      grid_->CGridCore::Refresh();
      grid_->Update();
      wxYield();
    });
    if (grid_->GetPaintCount() == paints) return -1;  // nothing was painted: no sample
    calls_per_paint_ = owner_calls_ / (grid_->GetPaintCount() - paints);
    return ms;
  }

  double PaintAnchor() {
    return TimeMs([this] {
      anchor_->ForceRefresh();
      anchor_->Update();
      wxYield();
    });
  }

  static void Keep(std::vector<double>& v, double ms) {
    if (ms >= 0) v.push_back(ms);
  }

  void Run() {
    Pair top, bottom, scroll;
    // One unrecorded round first: fonts, caches and the first map.
    for (int round = -1; round < rounds_; ++round) {
      const bool keep = round >= 0;
      const double ot = PaintOurs(), at = PaintAnchor();
      const double os = TimeMs([this] {
        grid_->EnsureVisible(kRows - 1, kCols - 1);
        grid_->Update();
        wxYield();
      });
      const double as = TimeMs([this] {
        anchor_->GoToCell(kRows - 1, kCols - 1);
        anchor_->Update();
        wxYield();
      });
      const double ob = PaintOurs(), ab = PaintAnchor();
      grid_->EnsureVisible(0, 0);
      anchor_->GoToCell(0, 0);
      grid_->Update();
      anchor_->Update();
      wxYield();
      if (!keep) continue;
      Keep(top.ours, ot), Keep(top.anchor, at);
      Keep(scroll.ours, os), Keep(scroll.anchor, as);
      Keep(bottom.ours, ob), Keep(bottom.anchor, ab);
    }
    std::printf("1M x 20 virtual grid, medians of %d interleaved rounds (owner calls per paint %lu)\n", rounds_,
                calls_per_paint_);
    top.Print("full repaint, top");
    bottom.Print("full repaint, bottom");
    scroll.Print("scroll to last cell");
    std::printf("goals: top <= 0.50 (%.2f), bottom <= 0.25 (%.2f); each repaint <= 5 ms (%.2f, %.2f)\n",
                top.Ratio(), bottom.Ratio(), Median(top.ours), Median(bottom.ours));
  }

  CGridCtrl* grid_ = nullptr;
  wxGrid* anchor_ = nullptr;
  int rounds_ = 21;
  unsigned long owner_calls_ = 0;
  unsigned long calls_per_paint_ = 0;
};

}  // namespace

wxIMPLEMENT_APP(App);
