// Full repaint of a 1,000,000 x 20 virtual grid in a 1000 x 700 window, at
// the top and at the bottom, and the scroll to the last cell, beside wxGrid
// with the same virtual table (the work of the shared anchor program, timed
// here so that both run in the same rounds). Each round paints ours and
// wxGrid's once at the top, scrolls both to the last cell, paints both once
// at the bottom and scrolls both back; the medians over the rounds and their
// ratios are printed, with the owner calls per paint. Then, in a window of
// its own, the full repaint of a small grid whose visible cell holds 1 MB
// of text against the same grid whose cell holds its first 100
// characters, left-aligned and centred, also as medians of interleaved
// rounds and their ratios; and the autosize of a column whose cell holds
// 50 KB of short lines. With "text" after the rounds, only these last.
// Run under X with room for both windows side by side:
//   xvfb-run -a -s '-screen 0 2048x768x24' bench/grid/bench_grid_paint [rounds] [text]
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/grid.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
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

// "3.14159 长文本 " repeated to at least bytes: a line millions of pixels
// wide.
std::string LongText(size_t bytes) {
  const std::string unit = "3.14159 \xE9\x95\xBF\xE6\x96\x87\xE6\x9C\xAC ";
  std::string text;
  text.reserve(bytes + unit.size());
  while (text.size() < bytes) text += unit;
  return text;
}

// The first count characters of text.
std::string FirstCharacters(const std::string& text, size_t count) {
  size_t end = 0, chars = 0;
  for (; end < text.size(); ++end)
    if ((static_cast<unsigned char>(text[end]) & 0xC0) != 0x80 && chars++ == count) break;
  return text.substr(0, end);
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
    const bool textOnly = argc > 2 && argv[2] == "text";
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
    ours_frame_ = ours_frame;
    anchor_frame_ = anchor_frame;
    anchor_ = new wxGrid(anchor_frame, wxID_ANY);
    anchor_->SetTable(new AnchorTable, true);
    ours_frame->Show();
    anchor_frame->Show();
    CallAfter([this, ours_frame, anchor_frame, textOnly] {
      if (!textOnly) Run();
      RunLongText();
      RunAutosize();
      ours_frame->Close();
      anchor_frame->Close();
    });
    return true;
  }

 private:
  // ms of one full repaint of grid, or -1 when nothing was painted.
  static double Repaint(CGridCtrl* grid) {
    const unsigned long paints = grid->GetPaintCount();
    const double ms = TimeMs([grid] {
      grid->CGridCore::Refresh();
      grid->Update();
      wxYield();
    });
    return grid->GetPaintCount() == paints ? -1 : ms;
  }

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

  // The grids of the first figures make way for four grids of 8 x 5 cells,
  // each with its text in cell (1, 1), 300 pixels wide: 1 MB and its first
  // 100 characters, left-aligned (the grid's default format) and centred
  // (placed by the width of the whole line).
  void RunLongText() {
    ours_frame_->Hide();
    anchor_frame_->Hide();
    auto* frame = new wxFrame(nullptr, wxID_ANY, "long text", wxPoint(0, 0), wxSize(1000, 560));
    const std::string text = LongText(1 << 20);
    const std::string texts[2] = {text, FirstCharacters(text, 100)};
    constexpr int kGrids = 4;
    CGridCtrl* grids[kGrids];
    for (int i = 0; i < kGrids; ++i) {
      grids[i] = new CGridCtrl(8, 5, 1, 1);
      grids[i]->Create(wxRect((i % 2) * 500, (i / 2) * 280, 480, 260), frame, 2 + i);
      grids[i]->SetColumnWidth(1, 300);
      grids[i]->SetItemText(1, 1, texts[i % 2]);
      if (i >= 2) grids[i]->SetItemFormat(1, 1, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    frame->Show();
    wxYield();
    std::vector<double> samples[kGrids];
    for (int round = -1; round < rounds_; ++round)
      for (int i = 0; i < kGrids; ++i) {
        const double ms = Repaint(grids[i]);
        if (round >= 0 && ms >= 0) samples[i].push_back(ms);
      }
    std::printf("cell text of 1 MB against 100 characters, full repaint, medians of %d interleaved rounds:\n", rounds_);
    const char* kinds[2] = {"left-aligned", "centred"};
    for (int k = 0; k < 2; ++k) {
      const double big = Median(samples[2 * k]), small = Median(samples[2 * k + 1]);
      std::printf("  %-12s %.2f ms against %.2f ms, ratio %.2f\n", kinds[k], big, small, small > 0 ? big / small : 0.0);
    }
    frame->Close();
  }

  // The column of a cell holding 50 KB of lines of 40 characters fitted to
  // its content: the whole text is one measure.
  void RunAutosize() {
    auto* frame = new wxFrame(nullptr, wxID_ANY, "autosize", wxPoint(0, 0), wxSize(500, 300));
    auto* grid = new CGridCtrl(3, 3, 1, 1);
    grid->Create(wxRect(0, 0, 480, 260), frame, 9);
    std::string text = "a line of forty characters, and a comma.";
    while (text.size() < 50000) text += "\na line of forty characters, and a comma.";
    grid->SetItemText(1, 1, text);
    frame->Show();
    wxYield();
    std::vector<double> samples;
    for (int round = -1; round < rounds_; ++round) {
      grid->SetColumnWidth(1, 50);
      const double ms = TimeMs([grid] { grid->FitColumnToContent(1, FIT_SCOPE_BOTH); });
      if (round >= 0) samples.push_back(ms);
    }
    std::printf("autosize of a column whose cell holds 50 KB of short lines, median of %d rounds: %.2f ms (%d px)\n",
                rounds_, Median(samples), grid->GetColumnWidth(1));
    frame->Close();
  }

  wxFrame* ours_frame_ = nullptr;
  wxFrame* anchor_frame_ = nullptr;
  CGridCtrl* grid_ = nullptr;
  wxGrid* anchor_ = nullptr;
  int rounds_ = 21;
  unsigned long owner_calls_ = 0;
  unsigned long calls_per_paint_ = 0;
};

}  // namespace

wxIMPLEMENT_APP(App);
