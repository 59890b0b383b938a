// One key typed into the grid's text editor while it holds a value of 64
// KB (the most a toolkit text field holds) against one holding a short
// value: the first key, which widens the editor over a long value, and the
// next; and the same key into a plain toolkit text field holding the same
// values, which is the field's own share of the key. A key is the
// character written at the caret, the change it sets off (the editor's
// widening), the field's repaint and what the loop then has pending.
// Medians of interleaved rounds; then the plain field's key at 8, 16, 32
// and 64 KB, to show how its own cost grows with the value (the field lays
// its whole text out again on every change).
// Run under X: xvfb-run -a bench/grid/bench_grid_typing [rounds]
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "bench_support.h"
#include "gridctrl.h"

namespace {

using namespace benchsupport;

// "3.14159 长文本 " repeated to at most bytes: Latin and CJK, as a pasted
// line of figures and words would be.
std::string LongValue(size_t bytes) {
  const std::string unit = "3.14159 \xE9\x95\xBF\xE6\x96\x87\xE6\x9C\xAC ";
  std::string text;
  while (text.size() + unit.size() <= bytes) text += unit;
  return text;
}

constexpr size_t kFieldMostBytes = 65534;
const char* const kShortValue = "3.14159";

// ms of work, then of the repaint and the loop's pending events.
double KeyMs(wxWindow* field, const std::function<void()>& key) {
  const auto t0 = Clock::now();
  key();
  field->Update();
  wxYield();
  return Micros(Clock::now() - t0) / 1000;
}

class App : public wxApp {
 public:
  bool OnInit() override {
    if (argc > 1) rounds_ = std::max(1, std::atoi(argv[1].mb_str()));
    frame_ = new wxFrame(nullptr, wxID_ANY, "typing", wxPoint(0, 0), wxSize(1000, 300));
    // The grid's cells as the settings dialog has them: a value column
    // 300 pixels wide, the editor free to widen to the grid's right edge.
    grid_ = new CGridCtrl(4, 3, 1, 1);
    grid_->Create(wxRect(0, 0, 1000, 150), frame_, 1);
    grid_->SetColumnWidth(1, 300);
    grid_->SetItemText(1, 1, LongValue(kFieldMostBytes));
    grid_->SetItemText(2, 1, kShortValue);
    plain_ = new wxTextCtrl(frame_, wxID_ANY, "", wxPoint(80, 200), wxSize(300, 25), wxBORDER_SIMPLE);
    frame_->Show();
    CallAfter([this] {
      RunEditor();
      RunPlainSizes();
      frame_->Close();
    });
    return true;
  }

 private:
  // ms of two keys into the grid's editor opened on row's value (as F2
  // opens it: the caret at the end): the first, which widens the editor
  // to the grid's edge when the value is long, and the next; the edit is
  // cancelled after.
  std::pair<double, double> EditorKeys(int row) {
    grid_->SetFocusCell(row, 1);
    grid_->StartCellEdit(row, 1, GridPoint{-1, -1}, VK_LBUTTON);
    IGridEditor* editor = grid_->GetCell(row, 1)->GetEditorWindow();
    auto* field = dynamic_cast<wxWindow*>(editor);
    if (!editor || !field) return {-1, -1};
    field->Update();
    wxYield();
    const double first = KeyMs(field, [editor] { editor->SendChar('5'); });
    const double next = KeyMs(field, [editor] { editor->SendChar('5'); });
    grid_->CancelEditing();
    wxYield();
    return {first, next};
  }

  // ms of one key at the end of value in the plain field.
  double PlainKey(const std::string& value) {
    plain_->ChangeValue(wxString::FromUTF8(value));
    plain_->SetInsertionPointEnd();
    plain_->Update();
    wxYield();
    return KeyMs(plain_, [this] { plain_->WriteText("5"); });
  }

  static void Keep(std::vector<double>& v, double ms) {
    if (ms >= 0) v.push_back(ms);
  }

  void RunEditor() {
    const std::string big = LongValue(kFieldMostBytes);
    std::vector<double> firstBig, firstShort, nextBig, nextShort, plainBig, plainShort;
    // One unrecorded round first: fonts, caches and the first map.
    for (int round = -1; round < rounds_; ++round) {
      const auto eb = EditorKeys(1), es = EditorKeys(2);
      const double pb = PlainKey(big), ps = PlainKey(kShortValue);
      if (round < 0) continue;
      Keep(firstBig, eb.first), Keep(firstShort, es.first), Keep(nextBig, eb.second), Keep(nextShort, es.second);
      Keep(plainBig, pb), Keep(plainShort, ps);
    }
    std::printf("one key, medians of %d interleaved rounds (value of %zu bytes against \"%s\"):\n", rounds_, big.size(),
                kShortValue);
    Print("editor, first key", firstBig, firstShort);
    Print("editor, next key", nextBig, nextShort);
    Print("plain text field", plainBig, plainShort);
  }

  static void Print(const char* what, const std::vector<double>& big, const std::vector<double>& small) {
    const double b = Median(big), s = Median(small);
    std::printf("  %-18s %8.2f ms against %6.2f ms, ratio %.1f\n", what, b, s, s > 0 ? b / s : 0.0);
  }

  // The plain field's key at growing values: its own cost against size.
  void RunPlainSizes() {
    const size_t sizes[] = {8 << 10, 16 << 10, 32 << 10, kFieldMostBytes};
    std::vector<double> samples[4];
    for (int round = -1; round < rounds_; ++round)
      for (int i = 0; i < 4; ++i) {
        const double ms = PlainKey(LongValue(sizes[i]));
        if (round >= 0) Keep(samples[i], ms);
      }
    std::printf("plain text field, one key by the value's size, medians of %d interleaved rounds:\n", rounds_);
    for (int i = 0; i < 4; ++i) std::printf("  %6zu bytes %8.2f ms\n", LongValue(sizes[i]).size(), Median(samples[i]));
  }

  wxFrame* frame_ = nullptr;
  CGridCtrl* grid_ = nullptr;
  wxTextCtrl* plain_ = nullptr;
  int rounds_ = 21;
};

}  // namespace

wxIMPLEMENT_APP(App);
