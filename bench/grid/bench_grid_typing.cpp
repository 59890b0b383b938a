// Keys in the grid's editors at the longest value each takes (the most a
// toolkit text field of an editor is given) against a value of 100
// characters of the same kind: Left, Shift+Left and a typed key, in the
// text editor and in the drop-down combo's field, each a median of
// interleaved rounds. The kinds: figures and Chinese words, plain ASCII,
// and tabs (of everything tried, the text whose caret moves slowest in
// the toolkit's field). A key is what the toolkit does for it (the key
// bindings' own signal for an arrow, the character written at the caret
// for a typed one), what the editor does on the change, the field's
// repaint and what the loop then has pending. Then the toolkit's field
// alone, Left at growing lengths: its cost grows with the square of the
// line, which is what bounds the editors' values.
// Run under X: xvfb-run -a bench/grid/bench_grid_typing [rounds]
#include <dlfcn.h>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "bench_support.h"
#include "gridcellcombo.h"
#include "gridctrl.h"
#include "inplaceedit.h"
#include "inplacelist.h"

namespace {

using namespace benchsupport;

struct Kind {
  const char* name;
  const char* unit;  // repeated
};
const Kind kKinds[] = {{"figures and words", "3.14159 \xE9\x95\xBF\xE6\x96\x87\xE6\x9C\xAC "},
                       {"ASCII", "3.14159 abc "},
                       {"tabs", "\t"}};

// unit repeated to at most bytes, or to chars characters.
std::string Repeated(const std::string& unit, size_t bytes) {
  std::string text;
  while (text.size() + unit.size() <= bytes) text += unit;
  return text;
}
std::string Characters(const std::string& unit, size_t chars) {
  const wxString wide = wxString::FromUTF8(Repeated(unit, 8 * chars));
  return wide.Left(chars).utf8_string();
}

// The key bindings' signal of the toolkit's text fields: Left, with Shift
// extending the selection. Looked up at run time: the toolkit is wx's.
void MoveLeft(wxWindow* field, bool extend) {
  using EmitFn = void (*)(void*, const char*, ...);
  static auto emit = reinterpret_cast<EmitFn>(dlsym(RTLD_DEFAULT, "g_signal_emit_by_name"));
  constexpr int kVisualPositions = 1;  // GTK_MOVEMENT_VISUAL_POSITIONS
  if (emit && field->GetHandle()) emit(field->GetHandle(), "move-cursor", kVisualPositions, -1, extend ? 1 : 0);
}

// ms of work, then of the repaint and the loop's pending events.
double KeyMs(wxWindow* field, const std::function<void()>& key) {
  const auto t0 = Clock::now();
  key();
  field->Update();
  wxYield();
  return Micros(Clock::now() - t0) / 1000;
}

enum Key { kLeft, kShiftLeft, kTyped, kKeys };
const char* const kKeyNames[kKeys] = {"Left", "Shift+Left", "typed key"};

class App : public wxApp {
 public:
  bool OnInit() override {
    if (argc > 1) rounds_ = std::max(1, std::atoi(argv[1].mb_str()));
    frame_ = new wxFrame(nullptr, wxID_ANY, "typing", wxPoint(0, 0), wxSize(1000, 300));
    // The cells as the settings dialog has them: a value column 300 pixels
    // wide, the text editor free to widen to the grid's right edge.
    grid_ = new CGridCtrl(4, 3, 1, 1);
    grid_->Create(wxRect(0, 0, 1000, 150), frame_, 1);
    grid_->SetColumnWidth(1, 300);
    grid_->SetColumnWidth(2, 300);
    grid_->SetCellType(1, 2, CGridCellCombo::GetThisClass());
    grid_->SetCellType(2, 2, CGridCellCombo::GetThisClass());
    for (int row : {1, 2}) static_cast<CGridCellCombo*>(grid_->GetCell(row, 2))->SetOptions({"a", "b"});
    plain_ = new wxTextCtrl(frame_, wxID_ANY, "", wxPoint(80, 200), wxSize(300, 25), wxBORDER_SIMPLE);
    frame_->Show();
    CallAfter([this] {
      RegisterInPlaceEdit();
      RegisterInPlaceList();
      RunEditors();
      RunPlainSizes();
      frame_->Close();
    });
    return true;
  }

 private:
  // ms of each key in the editor of the cell (col 1: text, col 2: the
  // combo's field) holding value, opened as F2 opens it (the caret at the
  // end): Left, then Shift+Left, then a digit typed over what that
  // selected. The edit is cancelled after; -1 when no editor opened.
  std::vector<double> EditorKeys(int row, int col, const std::string& value) {
    grid_->SetItemText(row, col, value);
    grid_->SetFocusCell(row, col);
    grid_->StartCellEdit(row, col, GridPoint{-1, -1}, VK_LBUTTON);
    IGridEditor* editor = grid_->GetCell(row, col)->GetEditorWindow();
    wxWindow* field = dynamic_cast<wxTextCtrl*>(editor);
    if (auto* list = dynamic_cast<CInPlaceList*>(editor)) field = list->GetTextCtrl();
    std::vector<double> ms(kKeys, -1);
    if (field) {
      field->Update();
      wxYield();
      ms[kLeft] = KeyMs(field, [field] { MoveLeft(field, false); });
      ms[kShiftLeft] = KeyMs(field, [field] { MoveLeft(field, true); });
      ms[kTyped] = KeyMs(field, [editor] { editor->SendChar('5'); });
    }
    grid_->CancelEditing();
    wxYield();
    return ms;
  }

  void RunEditors() {
    std::printf("keys in the editors, medians of %d interleaved rounds: at the longest value an editor takes (%zu "
                "bytes) against 100 characters\n",
                rounds_, kFieldMostBytes);
    for (const Kind& kind : kKinds) {
      const std::string longest = Repeated(kind.unit, kFieldMostBytes), hundred = Characters(kind.unit, 100);
      std::vector<double> samples[2][2][kKeys];  // [editor][long, hundred][key]
      // One unrecorded round first: fonts, caches and the first map.
      for (int round = -1; round < rounds_; ++round)
        for (int editor = 0; editor < 2; ++editor) {
          const std::vector<double> big = EditorKeys(1, editor + 1, longest);
          const std::vector<double> small = EditorKeys(2, editor + 1, hundred);
          if (round < 0) continue;
          for (int key = 0; key < kKeys; ++key) {
            if (big[key] >= 0) samples[editor][0][key].push_back(big[key]);
            if (small[key] >= 0) samples[editor][1][key].push_back(small[key]);
          }
        }
      std::printf(" %s (%zu bytes; 100 characters: %zu bytes)\n", kind.name, longest.size(), hundred.size());
      for (int editor = 0; editor < 2; ++editor)
        for (int key = 0; key < kKeys; ++key) {
          const double b = Median(samples[editor][0][key]), s = Median(samples[editor][1][key]);
          std::printf("  %-12s %-11s %8.2f ms against %6.2f ms, ratio %5.1f%s\n", editor ? "combo field" : "text editor",
                      kKeyNames[key], b, s, s > 0 ? b / s : 0.0, b > 100 ? ", goal <= 100 ms: over" : ", goal <= 100 ms: ok");
        }
    }
  }

  // ms of Left at the end of value in the plain field.
  double PlainLeft(const std::string& value) {
    plain_->ChangeValue(wxString::FromUTF8(value));
    plain_->SetInsertionPointEnd();
    plain_->Update();
    wxYield();
    return KeyMs(plain_, [this] { MoveLeft(plain_, false); });
  }

  // The toolkit's field alone: Left by the value's length.
  void RunPlainSizes() {
    const size_t sizes[] = {256, 512, 1024, 2048};
    const Kind* kinds[] = {&kKinds[1], &kKinds[2]};
    std::vector<double> samples[2][4];
    for (int round = -1; round < rounds_; ++round)
      for (int k = 0; k < 2; ++k)
        for (int i = 0; i < 4; ++i) {
          const double ms = PlainLeft(Repeated(kinds[k]->unit, sizes[i]));
          if (round >= 0) samples[k][i].push_back(ms);
        }
    std::printf("the toolkit's text field alone, Left at the end by the value's length, medians of %d interleaved "
                "rounds:\n",
                rounds_);
    for (int k = 0; k < 2; ++k)
      for (int i = 0; i < 4; ++i)
        std::printf("  %-6s %5zu bytes %8.2f ms\n", kinds[k]->name, sizes[i], Median(samples[k][i]));
  }

  wxFrame* frame_ = nullptr;
  CGridCtrl* grid_ = nullptr;
  wxTextCtrl* plain_ = nullptr;
  int rounds_ = 21;
};

}  // namespace

wxIMPLEMENT_APP(App);
