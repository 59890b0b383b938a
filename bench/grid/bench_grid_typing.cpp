// Keys in the grid's editors at the longest value each takes (the most a
// toolkit text field of an editor is given) against a value of 100
// characters of the same kind: Home, End, Left, Shift+Left and a typed
// key, in the text editor and in the drop-down combo's field (its list
// dropped, as F2 opens it), each a median of interleaved rounds. The
// kinds: figures and Chinese words, plain ASCII, and tabs (of everything
// tried, the text whose caret moves slowest in the toolkit's field). A key
// is a key event handed to the toolkit for the editor's window, so it
// takes the way a user's key takes: the editor's and the combo's handlers,
// then the field's own key bindings (or its input method for a typed
// one); then what the editor does on a change, the field's repaint and
// what the loop has pending. Each line says whether the keys reached the
// field (the caret or the text moved as they move it). Then the toolkit's
// field alone, Left (its key bindings' own signal) at growing lengths: its
// cost grows with the square of the line, which is what bounds the
// editors' values.
// Run under X: xvfb-run -a bench/grid/bench_grid_typing [rounds]
#include <gtk/gtk.h>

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

// A key pressed in field's window, as the window system hands one over:
// the toolkit gives it to the window's focus, the field.
void PressKey(wxWindow* field, guint keyval, bool shift) {
  auto* widget = static_cast<GtkWidget*>(field->GetHandle());
  GdkWindow* top = gtk_widget_get_window(gtk_widget_get_toplevel(widget));
  GdkDisplay* display = gdk_window_get_display(top);
  GdkEvent* event = gdk_event_new(GDK_KEY_PRESS);
  event->key.window = GDK_WINDOW(g_object_ref(top));
  event->key.send_event = TRUE;
  event->key.time = GDK_CURRENT_TIME;
  event->key.state = shift ? GDK_SHIFT_MASK : 0;
  event->key.keyval = keyval;
  GdkKeymapKey* keys = nullptr;
  gint count = 0;
  if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(display), keyval, &keys, &count) && count > 0)
    event->key.hardware_keycode = static_cast<guint16>(keys[0].keycode);
  g_free(keys);
  gdk_event_set_device(event, gdk_seat_get_keyboard(gdk_display_get_default_seat(display)));
  gtk_main_do_event(event);
  event->type = GDK_KEY_RELEASE;
  gtk_main_do_event(event);
  gdk_event_free(event);
}

// ms of work, then of the repaint and the loop's pending events.
double KeyMs(wxWindow* field, const std::function<void()>& key) {
  const auto t0 = Clock::now();
  key();
  field->Update();
  wxYield();
  return Micros(Clock::now() - t0) / 1000;
}

struct KeyStroke {
  const char* name;
  guint keyval;
  bool shift;
};
// In this order from the caret at the end: each moves it, and the typed
// key replaces what Shift+Left selected.
const KeyStroke kStrokes[] = {{"Home", GDK_KEY_Home, false},
                              {"End", GDK_KEY_End, false},
                              {"Left", GDK_KEY_Left, false},
                              {"Shift+Left", GDK_KEY_Left, true},
                              {"typed key", GDK_KEY_5, false}};
constexpr int kKeys = sizeof kStrokes / sizeof kStrokes[0];

// Where the caret and the selection are, and how long the text is.
struct FieldState {
  long at, from, to;
  size_t length;
  bool operator==(const FieldState& o) const { return at == o.at && from == o.from && to == o.to && length == o.length; }
};
FieldState StateOf(wxTextCtrl* field) {
  FieldState s{field->GetInsertionPoint(), 0, 0, field->GetValue().length()};
  field->GetSelection(&s.from, &s.to);
  return s;
}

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
  // end, a combo's list dropped): the strokes in their order. The edit is cancelled after;
  // -1 when no editor opened. reached: each key moved the caret, the
  // selection or the text.
  std::vector<double> EditorKeys(int row, int col, const std::string& value, bool* reached) {
    grid_->SetItemText(row, col, value);
    grid_->SetFocusCell(row, col);
    grid_->StartCellEdit(row, col, GridPoint{-1, -1}, VK_LBUTTON);
    IGridEditor* editor = grid_->GetCell(row, col)->GetEditorWindow();
    wxTextCtrl* field = dynamic_cast<wxTextCtrl*>(editor);
    if (auto* list = dynamic_cast<CInPlaceList*>(editor)) field = list->GetTextCtrl();
    std::vector<double> ms(kKeys, -1);
    if (field) {
      field->Update();
      wxYield();
      for (int key = 0; key < kKeys; ++key) {
        const FieldState before = StateOf(field);
        ms[key] = KeyMs(field, [&] { PressKey(field, kStrokes[key].keyval, kStrokes[key].shift); });
        if (StateOf(field) == before) *reached = false;
      }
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
      bool reached[2] = {true, true};
      // One unrecorded round first: fonts, caches and the first map.
      for (int round = -1; round < rounds_; ++round)
        for (int editor = 0; editor < 2; ++editor) {
          const std::vector<double> big = EditorKeys(1, editor + 1, longest, &reached[editor]);
          const std::vector<double> small = EditorKeys(2, editor + 1, hundred, &reached[editor]);
          if (round < 0) continue;
          for (int key = 0; key < kKeys; ++key) {
            if (big[key] >= 0) samples[editor][0][key].push_back(big[key]);
            if (small[key] >= 0) samples[editor][1][key].push_back(small[key]);
          }
        }
      std::printf(" %s (%zu bytes; 100 characters: %zu bytes)\n", kind.name, longest.size(), hundred.size());
      for (int editor = 0; editor < 2; ++editor) {
        std::printf("  %s: the keys %s the field\n", editor ? "combo field, list dropped" : "text editor",
                    reached[editor] ? "reached" : "did NOT all reach");
        for (int key = 0; key < kKeys; ++key) {
          const double b = Median(samples[editor][0][key]), s = Median(samples[editor][1][key]);
          std::printf("  %-12s %-11s %8.2f ms against %6.2f ms, ratio %5.1f%s\n", editor ? "combo field" : "text editor",
                      kStrokes[key].name, b, s, s > 0 ? b / s : 0.0,
                      b > 100 ? ", goal <= 100 ms: over" : ", goal <= 100 ms: ok");
        }
      }
    }
  }

  // ms of Left at the end of value in the plain field.
  double PlainLeft(const std::string& value) {
    plain_->ChangeValue(wxString::FromUTF8(value));
    plain_->SetInsertionPointEnd();
    plain_->Update();
    wxYield();
    return KeyMs(plain_, [this] {
      g_signal_emit_by_name(plain_->GetHandle(), "move-cursor", GTK_MOVEMENT_VISUAL_POSITIONS, -1, FALSE);
    });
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
