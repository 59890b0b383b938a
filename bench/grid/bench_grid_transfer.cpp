// Sorting, loading delimited files and copying the selection, each next to
// the floor of doing the same work with the standard library in the same
// run (rounds interleaved, medians):
//   sort 100,000 rows by text and by number vs std::stable_sort of the same
//     cells with the same comparison (goal: at most 2x);
//   load 10-column files of 10,000 and 100,000 lines vs std::getline and
//     splitting into one kept std::vector<std::string> (goal: at most 4x, and
//     100,000 lines at most 12x the cost of 10,000);
//   copy text of a 1000 x 50 selection vs appending the same texts to one
//     std::string (goal: at most 3x).
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "bench_support.h"
#include "gridcore.h"

namespace {

using namespace benchsupport;

// Measures text as 7 pixels a character, 13 a line: the work of fitting the
// columns stays in, without a display.
class CountingDC : public IGridDC {
 public:
  void SaveState() override {}
  void RestoreState() override {}
  // The clip box is a fixed 1000 x 1000 area, whatever the window, so a clip test against it does
  // not depend on a real display.
  bool GetClipBox(GridRect* box) override {
    *box = GridRect{0, 0, 1000, 1000};
    return true;
  }
  void FillSolidRect(const GridRect&, COLORREF) override {}
  void DrawLine(int, int, int, int, COLORREF) override {}
  void SetTextColour(COLORREF) override {}
  void SelectFont(const LOGFONT& f) override { m_font = f; }
  const LOGFONT* GetFont() const override { return &m_font; }
  // Width counts bytes, not characters: "key42" measures 35 x 13.
  GridSize GetTextExtent(const std::string& text) override { return GridSize{7 * static_cast<int>(text.size()), 13}; }
  int GetLineHeight() override { return 13; }
  void DrawString(const std::string&, int, int, const GridRect*) override {}

 private:
  LOGFONT m_font;
};

class Host : public IGridHost {
 public:
  bool WindowExists() override { return true; }
  GridRect ClientRect() override { return GridRect{0, 0, 1000, 700}; }
  // Only measuring gets a context: a request for drawing gets nullptr. Each CountingDC is
  // allocated here and freed by ReleaseDC, so every acquire must be paired with a release.
  IGridDC* AcquireDC(bool forDrawing) override { return forDrawing ? nullptr : new CountingDC; }
  void ReleaseDC(IGridDC* dc) override { delete dc; }
  void Invalidate(const GridRect*, bool) override {}
  void ShowScrollBar(int, bool) override {}
  void SetScrollBar(int, int, int, int, bool) override {}
  void PostScroll(int, int) override {}
};

// The ratio is printed as 0 when the floor's median is 0, rather than dividing by zero.
void Line(const char* what, const std::vector<double>& ours, const std::vector<double>& floor, double goal) {
  const double a = Median(ours), b = Median(floor);
  std::printf("%-44s %10.1f us   floor %10.1f us   ratio %5.2f (goal <= %g)\n", what, a, b, b > 0 ? a / b : 0.0,
              goal);
}

// The seed is fixed, so each call with the same arguments gives the same keys. A shape starting
// with 'r' draws values below 1,000,000. Any other shape rises and then falls: for n = 4, k is 0,
// 1, 2, 1.
std::vector<std::string> Keys(const char* shape, int n, bool numbers) {
  std::mt19937 rng(11);
  std::vector<std::string> keys(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const int k = shape[0] == 'r' ? static_cast<int>(rng() % 1000000) : (i < n / 2 ? i : n - i);
    keys[static_cast<size_t>(i)] = numbers ? std::to_string(k) : "key" + std::to_string(k * 7919 % 1000003);
  }
  return keys;
}

// Each round rewrites the texts, because the previous round's sort left the rows reordered.
void SortBench(int rounds) {
  const int n = 100000;
  for (bool numbers : {false, true}) {
    for (const char* shape : {"random", "organ pipe"}) {
      // Both comparers take two cell handles as intptr_t plus a third argument, and return a
      // negative value for "less than".
      const CGridCore::CompareFn compare = numbers ? CGridCore::CompareCellNumbers : CGridCore::CompareCellText;
      const std::vector<std::string> keys = Keys(shape, n, numbers);
      // There are n + 1 rows with one fixed row and one fixed column, so the keys fill rows 1 to n
      // of column 1.
      CGridCore grid(n + 1, 2, 1, 1);
      std::vector<double> ours, floor;
      for (int round = 0; round < rounds; ++round) {
        for (int i = 0; i < n; ++i) grid.SetItemText(i + 1, 1, keys[static_cast<size_t>(i)]);
        std::vector<intptr_t> cells(static_cast<size_t>(n));
        // The handles are gathered before the grid sorts, so the floor sorts the same unsorted
        // order the grid then sorts.
        for (int i = 0; i < n; ++i) cells[static_cast<size_t>(i)] = reinterpret_cast<intptr_t>(grid.GetCell(i + 1, 1));
        floor.push_back(TimeEach(1, [&] {
          std::stable_sort(cells.begin(), cells.end(), [&](intptr_t a, intptr_t b) { return compare(a, b, 0) < 0; });
        })[0]);
        ours.push_back(TimeEach(1, [&] { grid.SortItemsWithCompare(compare, 1, true); })[0]);
      }
      char what[96];
      std::snprintf(what, sizeof what, "sort 100,000 by %s, %s", numbers ? "number" : "text", shape);
      Line(what, ours, floor, 2);
    }
  }
}

// Binary mode keeps each "\r\n" as written. The file has a header row plus the given number of
// lines, each with 10 comma-separated fields.
std::string WriteFile(int lines) {
  const std::string path = "/tmp/bench_grid_transfer_" + std::to_string(lines) + ".txt";
  std::ofstream out(path, std::ios::binary);
  std::mt19937 rng(3);
  for (int c = 0; c < 10; ++c) out << "Column" << c << (c < 9 ? "," : "\r\n");
  for (int i = 0; i < lines; ++i)
    for (int c = 0; c < 10; ++c) out << "v" << (rng() % 100000) << (c < 9 ? "," : "\r\n");
  return path;
}

// Opening the file is inside the timing. Every field of every line goes into one vector kept to
// the end. "a,b" gives "a" and "b"; an empty line gives one empty field.
double SplitFile(const std::string& path) {
  const auto start = Clock::now();
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> fields;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t from = 0;
    for (;;) {
      const size_t comma = line.find(',', from);
      // When there is no further comma, npos as the count takes the rest of the line.
      fields.emplace_back(line, from, comma == std::string::npos ? std::string::npos : comma - from);
      if (comma == std::string::npos) break;
      from = comma + 1;
    }
  }
  const double us = Micros(Clock::now() - start);
  // Checking the vector keeps its contents in use.
  if (fields.empty()) std::printf("?");
  return us;
}

void LoadBench() {
  Host host;
  double medians[2] = {0, 0};
  int k = 0;
  for (int lines : {10000, 100000}) {
    const std::string path = WriteFile(lines);
    // The larger file gets 5 rounds instead of 15.
    const int rounds = lines > 10000 ? 5 : 15;
    std::vector<double> ours, floor;
    for (int round = 0; round < rounds; ++round) {
      floor.push_back(SplitFile(path));
      // A fresh grid each round, so every load starts empty.
      CGridCore grid;
      grid.SetHost(&host);
      ours.push_back(TimeEach(1, [&] { grid.Load(path, ','); })[0]);
      // The header row is loaded as a row too, so the count is lines + 1.
      if (grid.GetRowCount() != lines + 1) std::printf("? %d rows\n", grid.GetRowCount());
    }
    char what[96];
    std::snprintf(what, sizeof what, "load %d lines x 10 columns", lines);
    Line(what, ours, floor, 4);
    // medians[0] holds the 10,000-line load and medians[1] the 100,000-line load, for the scaling
    // line below.
    medians[k++] = Median(ours);
    std::remove(path.c_str());
  }
  std::printf("%-44s ratio %5.2f (goal <= 12)\n", "load 100,000 lines / 10,000 lines", medians[1] / medians[0]);
}

void CopyBench(int rounds) {
  CGridCore grid(1001, 51, 1, 1);
  for (int r = 1; r <= 1000; ++r)
    for (int c = 1; c <= 50; ++c) grid.SetItemText(r, c, "cell " + std::to_string(r * 100 + c));
  grid.SetSelectionArea(1, 1, 1000, 50);
  std::vector<double> ours, floor;
  for (int round = 0; round < rounds; ++round) {
    floor.push_back(TimeEach(1, [&] {
      std::string out;
      for (int r = 1; r <= 1000; ++r)
        for (int c = 1; c <= 50; ++c) out += grid.GetCell(r, c)->GetText();
      if (out.empty()) std::printf("?");
    })[0]);
    ours.push_back(TimeEach(1, [&] {
      std::string text;
      grid.CopySelectionText(&text);
    })[0]);
  }
  Line("copy text of 1000 x 50 selected cells", ours, floor, 3);
}

}  // namespace

int main() {
  // Sorting uses 9 rounds and copying 21; loading picks its own counts per file size.
  SortBench(9);
  LoadBench();
  CopyBench(21);
  return 0;
}
