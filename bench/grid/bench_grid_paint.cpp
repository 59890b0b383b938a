// Full repaint of a 1,000,000 x 20 virtual grid in a 1000 x 700 window, at
// the top and at the bottom, and the scroll to the last cell, beside wxGrid
// with the same virtual table (the work of the shared anchor program, timed
// here so that both run in the same rounds). Each round paints ours and
// wxGrid's once at the top, scrolls both to the last cell, paints both once
// at the bottom and scrolls both back; the medians over the rounds and their
// ratios are printed, with the owner calls per paint.
// Then the rows of long lines, each in windows of its own, each line
// printing its figures, their ratio, the goal and "ok" or "over":
// - the resident size before two cells are set to distinct 32 MB centred
//   lines, once they are painted, and once they are set to "short" and
//   painted again (the allocator trimmed before each reading);
// - the full repaint of a small grid whose visible cell holds 1 MB of text
//   against the same grid whose cell holds its first 100 characters,
//   left-aligned, right-aligned and centred;
// - eight distinct 1 MB lines in sight in one grid, centred, against the
//   same eight left-aligned;
// - a line seen for the first time: a cell set to a new 1 MB line each
//   round and painted, against the same with new lines of 100 characters
//   (what the bound on a line's shown bytes costs, as no layout is kept
//   for a line yet: the bound is the largest that keeps this within 3x);
// - "x" and 1 MB of the byte 0x80 against "x" and 1 MB of "x", left-aligned,
//   and centred in a child process that a paint which never returns cannot
//   hold (it prints "over" after kHangSeconds and ends);
// - the autosize of a column whose cell holds 50 KB of short lines.
// Timings are medians of interleaved rounds, after one unrecorded round; a
// row with a repaint over a quarter of a second runs three rounds, and says so.
// With "text" after the rounds, only the rows of long lines.
// Run under X with room for both windows side by side:
//   xvfb-run -a -s '-screen 0 2048x768x24' bench/grid/bench_grid_paint [rounds] [text]
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/grid.h>

#include <malloc.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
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

constexpr uint32_t kRight = DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;
constexpr uint32_t kCentred = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;

// "x" and 1 MB of a byte that starts no UTF-8 character, and its anchor of
// the same length.
std::string BadBytesText() { return "x" + std::string(1 << 20, '\x80'); }
std::string GoodBytesText() { return "x" + std::string(1 << 20, 'x'); }

// A repaint slower than this ends its row after kSlowRounds rounds (or
// the rounds already run), so that a row that takes a second a paint still
// ends within seconds.
constexpr double kSlowMs = 250;
constexpr int kSlowRounds = 3;
// A paint of the centred pair longer than this does not return; its child
// process is killed if it has not ended after kChildSeconds.
constexpr int kHangSeconds = 10;
constexpr int kChildSeconds = 150;

// Samples of interleaved repaints, one list per repaint.
struct Rounds {
  std::vector<std::vector<double>> samples;
  int ran = 0;
  bool capped = false;
  double Median(size_t i) const { return samples[i].empty() ? -1 : ::Median(samples[i]); }
  std::string Note() const {
    std::string note = "medians of " + std::to_string(ran) + " interleaved rounds";
    if (capped) note += " (capped: a repaint took over 0.25 s)";
    return note;
  }
};

// Each repaint once a round, one unrecorded round first (fonts, caches).
Rounds RunRounds(const std::vector<std::function<double()>>& repaints, int rounds) {
  Rounds r;
  r.samples.resize(repaints.size());
  for (int round = -1; round < rounds; ++round) {
    bool slow = false;
    for (size_t i = 0; i < repaints.size(); ++i) {
      const double ms = repaints[i]();
      if (round < 0) continue;  // the first measure of a line may be slow once
      slow = slow || ms > kSlowMs;
      if (ms >= 0) r.samples[i].push_back(ms);
    }
    if (round >= 0) ++r.ran;
    if (slow && rounds > std::max(kSlowRounds, r.ran)) {
      rounds = std::max(kSlowRounds, r.ran);
      r.capped = true;
    }
  }
  return r;
}

// "  what  A ms against B ms, ratio R, goal <= G: ok" (a median below 0:
// nothing was painted to time).
void PrintRatio(const char* what, double ms, double anchorMs, double goal, const char* note = "") {
  if (ms < 0 || anchorMs <= 0) {
    std::printf("  %-30s nothing painted to time%s\n", what, note);
    return;
  }
  const double ratio = ms / anchorMs;
  std::printf("  %-30s %.2f ms against %.2f ms, ratio %.2f, goal <= %.1f: %s%s\n", what, ms, anchorMs, ratio, goal,
              ratio <= goal ? "ok" : "over", note);
}

// The resident size in MB once the allocator has given back what it holds
// free: what is left is what something still keeps.
double ResidentMb() {
  malloc_trim(0);
  long size = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &size, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Ends the process, its verdict printed, when a paint outlasts its limit:
// a paint that never returns would hold the run for ever.
class PaintWatch {
 public:
  PaintWatch(int seconds, std::string verdict)
      : seconds_(seconds), verdict_(std::move(verdict)), thread_([this] { Watch(); }) {}
  ~PaintWatch() {
    {
      std::lock_guard<std::mutex> lock(lock_);
      done_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }
  void Arm() {
    std::lock_guard<std::mutex> lock(lock_);
    armed_ = true;
    ++generation_;
    started_ = std::chrono::steady_clock::now();
    wake_.notify_all();
  }
  void Disarm() {
    std::lock_guard<std::mutex> lock(lock_);
    armed_ = false;
    wake_.notify_all();
  }

 private:
  void Watch() {
    std::unique_lock<std::mutex> lock(lock_);
    while (!done_) {
      if (!armed_) {
        wake_.wait(lock);
        continue;
      }
      const unsigned long generation = generation_;
      const auto deadline = started_ + std::chrono::seconds(seconds_);
      if (!wake_.wait_until(lock, deadline, [&] { return done_ || !armed_ || generation_ != generation; })) {
        std::fputs(verdict_.c_str(), stdout);
        std::fflush(stdout);
        std::_Exit(0);
      }
    }
  }

  const int seconds_;
  const std::string verdict_;
  std::mutex lock_;
  std::condition_variable wake_;
  bool done_ = false, armed_ = false;
  unsigned long generation_ = 0;
  std::chrono::steady_clock::time_point started_;
  std::thread thread_;
};

class App : public wxApp {
 public:
  bool OnInit() override {
    if (argc > 1) rounds_ = std::max(1, std::atoi(argv[1].mb_str()));
    const bool textOnly = argc > 2 && argv[2] == "text";
    if (argc > 2 && argv[2] == "text-bad-bytes-centred") {  // the child of SpawnBadBytesCentred
      CallAfter([this] { RunBadBytesCentred(); });
      return true;
    }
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
      // The grids of the first figures make way for the rows of long lines.
      ours_frame->Hide();
      anchor_frame->Hide();
      RunMemory();
      RunLongText();
      RunManyLong();
      RunNewLines();
      RunBadBytes();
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

  // A grid of 8 x 5 cells, 480 x 260 pixels, whose cell (1, 1), 300 pixels
  // wide, holds text in format (0: the grid's default, left-aligned).
  static CGridCtrl* TextGrid(wxFrame* frame, int x, int y, int id, const std::string& text, uint32_t format) {
    auto* grid = new CGridCtrl(8, 5, 1, 1);
    grid->Create(wxRect(x, y, 480, 260), frame, id);
    grid->SetColumnWidth(1, 300);
    grid->SetItemText(1, 1, text);
    if (format) grid->SetItemFormat(1, 1, format);
    return grid;
  }

  // The resident size as two 32 MB centred lines come and go: before two
  // cells are set to them (the cells first painted with a short line of the
  // same scripts, so that the fonts are loaded), once they are painted, and
  // once both are set to "short" and painted again. What is left then, over
  // the first figure, is what the grid, or anything the lines were measured
  // with, still keeps of them.
  void RunMemory() {
    auto* frame = new wxFrame(nullptr, wxID_ANY, "memory", wxPoint(0, 0), wxSize(500, 300));
    const std::string unit = LongText(64);
    CGridCtrl* grid = TextGrid(frame, 0, 0, 20, unit, kCentred);
    grid->SetItemText(2, 1, unit);
    grid->SetItemFormat(2, 1, kCentred);
    frame->Show();
    wxYield();
    Repaint(grid);
    Repaint(grid);
    const double before = ResidentMb();
    // Two different texts, so that nothing measured for one serves the
    // other; this program keeps no copy of either.
    for (int row = 1; row <= 2; ++row) grid->SetItemText(row, 1, std::to_string(row) + " " + LongText(32 << 20));
    const double paintMs = Repaint(grid);
    const double painted = ResidentMb();
    for (int row = 1; row <= 2; ++row) grid->SetItemText(row, 1, "short");
    Repaint(grid);
    const double after = ResidentMb();
    std::printf(
        "memory, two cells set to 32 MB centred lines, painted (%.0f ms), then set to \"short\" and painted: resident "
        "%.1f MB before, %.1f MB painted, %.1f MB after \"short\"; after - before %+.1f MB, goal <= +16 MB: %s\n",
        paintMs, before, painted, after, after - before, after - before <= 16 ? "ok" : "over");
    frame->Close();
  }

  // The grids of the first figures make way for six grids, each with its
  // text in cell (1, 1): 1 MB (in the left column) and its first 100
  // characters, left-aligned (the grid's default format), right-aligned and
  // centred (placed by the width of the whole line).
  void RunLongText() {
    auto* frame = new wxFrame(nullptr, wxID_ANY, "long text", wxPoint(0, 0), wxSize(1500, 560));
    const std::string text = LongText(1 << 20);
    const std::string texts[2] = {text, FirstCharacters(text, 100)};
    const uint32_t formats[3] = {0, kRight, kCentred};
    const char* kinds[3] = {"left-aligned", "right-aligned", "centred"};
    std::vector<std::function<double()>> repaints;
    for (int i = 0; i < 6; ++i) {
      CGridCtrl* grid = TextGrid(frame, (i / 2) * 500, (i % 2) * 280, 2 + i, texts[i % 2], formats[i / 2]);
      repaints.push_back([grid] { return Repaint(grid); });
    }
    frame->Show();
    wxYield();
    const Rounds r = RunRounds(repaints, rounds_);
    std::printf("cell text of 1 MB against its first 100 characters, full repaint, %s:\n", r.Note().c_str());
    for (int k = 0; k < 3; ++k) PrintRatio(kinds[k], r.Median(2 * k), r.Median(2 * k + 1), 2.0);
    frame->Close();
  }

  // Eight distinct lines of 1 MB in sight at once, in column 1 of one grid,
  // centred, against the same eight left-aligned in another: each line has
  // its own leading number, so that nothing measured for one serves another.
  void RunManyLong() {
    constexpr int kLines = 8;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "many long lines", wxPoint(0, 0), wxSize(1000, 440));
    std::vector<std::string> texts;
    for (int k = 0; k < kLines; ++k) texts.push_back(std::to_string(k + 1) + " " + LongText(1 << 20));
    CGridCtrl* grids[2];
    for (int g = 0; g < 2; ++g) {
      grids[g] = new CGridCtrl(kLines + 2, 3, 1, 1);
      grids[g]->Create(wxRect(g * 500, 0, 480, 400), frame, 10 + g);
      grids[g]->SetColumnWidth(1, 300);
      for (int k = 0; k < kLines; ++k) {
        grids[g]->SetItemText(k + 1, 1, texts[k]);
        if (g == 0) grids[g]->SetItemFormat(k + 1, 1, kCentred);
      }
    }
    texts.clear();
    frame->Show();
    wxYield();
    int height = 0;
    for (int row = 0; row <= kLines; ++row) height += grids[0]->GetRowHeight(row);
    const bool inSight = height <= grids[0]->GetClientSize().y;
    const Rounds r = RunRounds({[&] { return Repaint(grids[0]); }, [&] { return Repaint(grids[1]); }}, rounds_);
    std::printf("eight distinct 1 MB lines in sight%s, full repaint, %s:\n",
                inSight ? "" : " (NOT all in sight: the grid is too low)", r.Note().c_str());
    PrintRatio("centred against left-aligned", r.Median(0), r.Median(1), 1.5);
    frame->Close();
  }

  // A cell set to a line not seen before, each round, and painted: every
  // measure and layout of it is made anew. Each 1 MB line differs from the
  // others in its first characters; so does each short one.
  void RunNewLines() {
    auto* frame = new wxFrame(nullptr, wxID_ANY, "new lines", wxPoint(0, 0), wxSize(1000, 560));
    const std::string text = LongText(1 << 20);
    const uint32_t formats[3] = {0, kRight, kCentred};
    const char* kinds[3] = {"left-aligned", "right-aligned", "centred"};
    std::vector<std::function<double()>> repaints;
    int serial = 0;
    for (int i = 0; i < 6; ++i) {
      const bool big = i % 2 == 0;
      CGridCtrl* grid = TextGrid(frame, (i / 2) * 330, (i % 2) * 280, 20 + i, "", formats[i / 2]);
      repaints.push_back([grid, big, &text, &serial] {
        const std::string fresh = std::to_string(++serial) + " ";
        grid->SetItemText(1, 1, fresh + (big ? text : FirstCharacters(text, 100)));
        return Repaint(grid);
      });
    }
    frame->Show();
    wxYield();
    const Rounds r = RunRounds(repaints, rounds_);
    std::printf("a new line each round, 1 MB against 100 characters, first paint, %s:\n", r.Note().c_str());
    for (int k = 0; k < 3; ++k) PrintRatio(kinds[k], r.Median(2 * k), r.Median(2 * k + 1), 3.0);
    frame->Close();
  }

  // "x" and 1 MB of the byte 0x80 (each drawn as a replacement character)
  // against "x" and 1 MB of "x", in one cell, left-aligned; then the same
  // centred, in a process of its own (RunBadBytesCentred), since a paint of
  // it may never return.
  void RunBadBytes() {
    auto* frame = new wxFrame(nullptr, wxID_ANY, "bad bytes", wxPoint(0, 0), wxSize(1000, 300));
    CGridCtrl* bad = TextGrid(frame, 0, 0, 12, BadBytesText(), 0);
    CGridCtrl* good = TextGrid(frame, 500, 0, 13, GoodBytesText(), 0);
    frame->Show();
    wxYield();
    const Rounds r = RunRounds({[bad] { return Repaint(bad); }, [good] { return Repaint(good); }}, rounds_);
    std::printf("\"x\" + 1 MB of 0x80 against \"x\" + 1 MB of \"x\", full repaint, %s:\n", r.Note().c_str());
    PrintRatio("left-aligned", r.Median(0), r.Median(1), 3.0);
    frame->Close();
    wxYield();
    SpawnBadBytesCentred();
  }

  // Runs this program again for the centred pair and waits for it; a child
  // that outlives even its own watch is killed.
  void SpawnBadBytesCentred() {
    std::fflush(stdout);
    const std::string rounds = std::to_string(rounds_);
    char exe[] = "/proc/self/exe";
    char mode[] = "text-bad-bytes-centred";
    char* args[] = {exe, const_cast<char*>(rounds.c_str()), mode, nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, exe, nullptr, nullptr, args, environ) != 0) {
      std::printf("  %-30s its process did not start\n", "centred");
      return;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kChildSeconds);
    int status = 0;
    pid_t ended = 0;
    while ((ended = waitpid(pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (ended == 0) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      std::printf("  %-30s its process did not end within %d s, killed: over\n", "centred", kChildSeconds);
    } else if (ended < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      std::printf("  %-30s its process ended abnormally (status %#x): over\n", "centred", status);
    }
    std::fflush(stdout);
  }

  // The centred pair, in the child: a paint that does not return within
  // kHangSeconds ends the process with its verdict printed.
  void RunBadBytesCentred() {
    char verdict[128];
    std::snprintf(verdict, sizeof verdict, "  %-30s a paint did not return within %d s: over\n", "centred",
                  kHangSeconds);
    PaintWatch watch(kHangSeconds, verdict);
    auto* frame = new wxFrame(nullptr, wxID_ANY, "bad bytes centred", wxPoint(0, 0), wxSize(1000, 300));
    CGridCtrl* bad = TextGrid(frame, 0, 0, 14, BadBytesText(), kCentred);
    CGridCtrl* good = TextGrid(frame, 500, 0, 15, GoodBytesText(), kCentred);
    // The first paint, when the frame is shown, is watched too.
    watch.Arm();
    frame->Show();
    wxYield();
    watch.Disarm();
    auto watched = [&watch](CGridCtrl* grid) {
      watch.Arm();
      const double ms = Repaint(grid);
      watch.Disarm();
      return ms;
    };
    const Rounds r = RunRounds({[&] { return watched(bad); }, [&] { return watched(good); }}, rounds_);
    PrintRatio("centred", r.Median(0), r.Median(1), 3.0, (", " + r.Note()).c_str());
    std::fflush(stdout);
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
