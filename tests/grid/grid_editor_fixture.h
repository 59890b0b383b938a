// The fixture of the tests of the in-place editors under the keyboard: the
// grid of grid_input_fixture.h, in a program that tells its user as a
// shipped program does (a logged error comes up as a modal box), with
// every box that comes up answered at once and kept for the test to see.
#pragma once

#include <gtk/gtk.h>

#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/log.h>
#include <wx/popupwin.h>
#include <wx/vlbox.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gridcellcheckcombo.h"
#include "gridcellnumeric.h"
#include "grid_input_fixture.h"
#include "inplacechecklist.h"
#include "titletip.h"
#include "x_windows.h"

// After the test headers: X's own names (None, Bool ...) are macros.
#include <X11/Xlib.h>
#include <gdk/gdkx.h>

namespace gridtest {

// The modal boxes the program shows, each given the keyboard as a window
// manager gives a new window it (there is none on the test display),
// answered with OK once it has been up for a while, as a user reads it
// first, and the keyboard then given back to the window it stood over: a
// timer of the toolkit's loop, which also runs inside the box's own loop,
// looks for them. texts: the text of each, in order.
class BoxWatcher {
 public:
  BoxWatcher() : m_nSource(g_timeout_add(40, &BoxWatcher::Tick, this)) {}
  ~BoxWatcher() { g_source_remove(m_nSource); }
  BoxWatcher(const BoxWatcher&) = delete;
  BoxWatcher& operator=(const BoxWatcher&) = delete;

  std::vector<std::string> texts;

 private:
  // Ticks a box stays up before it is answered.
  static constexpr int kReadTicks = 8;

  static gboolean Tick(gpointer data) {
    auto* self = static_cast<BoxWatcher*>(data);
    GList* all = gtk_window_list_toplevels();
    for (GList* at = all; at; at = at->next) {
      auto* window = static_cast<GtkWidget*>(at->data);
      if (!GTK_IS_MESSAGE_DIALOG(window) || !gtk_widget_get_visible(window)) continue;
      int& ticks = self->m_Seen[window];
      if (ticks++ == 0) {
        gchar* text = nullptr;
        gchar* more = nullptr;
        g_object_get(window, "text", &text, "secondary-text", &more, nullptr);
        self->texts.push_back(std::string(text ? text : "") + (more ? std::string("\n") + more : ""));
        g_free(text);
        g_free(more);
        if (GdkWindow* shown = gtk_widget_get_window(window)) gdk_window_focus(shown, GDK_CURRENT_TIME);
      }
      if (ticks > kReadTicks) {
        self->m_Seen.erase(window);
        GtkWindow* over = gtk_window_get_transient_for(GTK_WINDOW(window));
        gtk_dialog_response(GTK_DIALOG(window), GTK_RESPONSE_OK);
        if (over && gtk_widget_get_window(GTK_WIDGET(over)))
          gdk_window_focus(gtk_widget_get_window(GTK_WIDGET(over)), GDK_CURRENT_TIME);
      }
    }
    g_list_free(all);
    return G_SOURCE_CONTINUE;
  }

  guint m_nSource;
  std::map<GtkWidget*, int> m_Seen;
};

class GridEditorInput : public GridInput {
 protected:
  void SetUp() override {
    GridInput::SetUp();
    // A logged error is a box, as in a program that keeps the toolkit's
    // own log target.
    m_pLog = new wxLogGui;
    m_pPreviousLog = wxLog::SetActiveTarget(m_pLog);
    m_pBoxes = std::make_unique<BoxWatcher>();
  }
  void TearDown() override {
    wxLog::FlushActive();
    Settle(100);
    m_pBoxes.reset();
    delete wxLog::SetActiveTarget(m_pPreviousLog);
    GridInput::TearDown();
  }

  // The boxes shown since the test began.
  const std::vector<std::string>& Boxes() const { return m_pBoxes->texts; }

  // Turns (row, col) into a cell of kind with text; options for a list.
  void MakeCell(int row, int col, const GridCellClass* kind, const std::string& text,
                const std::vector<std::string>& options = {}) {
    ASSERT_TRUE(grid->SetCellType(row, col, kind));
    if (auto* combo = dynamic_cast<CGridCellCombo*>(grid->GetCell(row, col))) combo->SetOptions(options);
    if (auto* checks = dynamic_cast<CGridCellCheckCombo*>(grid->GetCell(row, col))) checks->SetOptions(options);
    grid->SetItemText(row, col, text);
    grid->SetModified(false);
    grid->CGridCore::Refresh();
  }
  // A combo cell of style (CBS_DROPDOWN, CBS_DROPDOWNLIST) holding text.
  void MakeCombo(int row, int col, uint32_t style, const std::string& text, const std::vector<std::string>& options) {
    MakeCell(row, col, CGridCellCombo::GetThisClass(), text, options);
    static_cast<CGridCellCombo*>(grid->GetCell(row, col))->SetStyle(style);
  }

  // The text field of the open editor: the text and numeric editors' own,
  // the drop-down combo's; null when none is open.
  wxTextCtrl* Field() const {
    if (wxTextCtrl* text = Editor()) return text;
    if (CInPlaceList* list = List()) return list->GetTextCtrl();
    return nullptr;
  }
  CInPlaceCheckList* CheckList() const {
    for (wxWindow* child : grid->GetChildren())
      if (auto* list = dynamic_cast<CInPlaceCheckList*>(child); list && list->IsShown()) return list;
    return nullptr;
  }
  // A note shown beside an editor: a pop-up of the grid's other than its
  // title tip, its text its label. Null when none is shown.
  wxWindow* Note() const {
    for (wxWindow* child : grid->GetChildren())
      if (auto* popup = dynamic_cast<wxPopupWindow*>(child);
          popup && popup->IsShown() && popup != static_cast<wxWindow*>(grid->GetTitleTip()))
        return popup;
    return nullptr;
  }
  // The window that has the keyboard is w, or one inside it.
  static bool KeysIn(const wxWindow* w) {
    for (const wxWindow* at = wxWindow::FindFocus(); at; at = at->GetParent())
      if (at == w) return true;
    return false;
  }
  // What Ctrl+V will paste.
  static void PutOnClipboard(const std::string& text) {
    wxClipboardLocker lock;
    ASSERT_TRUE(!!lock);
    wxTheClipboard->SetData(new wxTextDataObject(wxString::FromUTF8(text)));
  }
  // What a middle click will paste: the primary selection.
  static void PutOnPrimary(const std::string& text) {
    wxTheClipboard->UsePrimarySelection(true);
    {
      wxClipboardLocker lock;
      ASSERT_TRUE(!!lock);
      wxTheClipboard->SetData(new wxTextDataObject(wxString::FromUTF8(text)));
    }
    wxTheClipboard->UsePrimarySelection(false);
  }
  // The edit-ended notices the owner was sent.
  int Ended() const { return Count(GRID_EDIT_ENDED); }

  // Ends whatever edit is still open, by Escape where the editor has the
  // keyboard, else from the grid: a case that went wrong leaves none for
  // the next.
  void CloseAnyEditor() {
    if (grid->GetEditingCell() == CCellID()) return;
    Key(XK_Escape);
    if (grid->GetEditingCell() != CCellID()) grid->CancelEditing();
    SettleUntil([this] { return grid->GetEditingCell() == CCellID(); }, 5);
  }
  // Makes (row, col) the focus cell by clicks (never one on the focus
  // cell, which would edit it), the grid holding the keyboard, scrolled
  // to its start.
  bool FocusOn(int row, int col) {
    grid->EnsureVisible(1, 1);  // a key that went to the grid may have scrolled it
    if (grid->GetFocusCell() == CCellID(row, col) && !Click(grid, Mid(row + 4, col))) return false;
    return Click(grid, Mid(row, col)) &&
           SettleUntil([&] { return grid->GetFocusCell() == CCellID(row, col) && KeysIn(grid); }, 5);
  }
  // The line the open list editor's dropped list shows highlighted.
  int Highlighted() const {
    CInPlaceList* list = List();
    auto* lines = list ? dynamic_cast<wxVListBox*>(list->GetPopupControl()->GetControl()) : nullptr;
    return lines ? lines->GetSelection() : -2;
  }
  static int IndexOf(const std::vector<std::string>& options, const std::string& option) {
    const auto at = std::find(options.begin(), options.end(), option);
    return at == options.end() ? wxNOT_FOUND : static_cast<int>(at - options.begin());
  }

  // The X top-level window of a shown window, or 0.
  static unsigned long XTopLevel(wxWindow* w) {
    GdkWindow* shown = w && w->GetHandle() ? gtk_widget_get_window(w->GetHandle()) : nullptr;
    return shown ? GDK_WINDOW_XID(gdk_window_get_toplevel(shown)) : 0;
  }
  // Where a shown window's X top-level lies among the viewable top-levels,
  // bottom first; -1 when it is not among them.
  static int StackPlace(wxWindow* w) {
    const unsigned long id = XTopLevel(w);
    const std::vector<testsupport::xwindows::TopWindow> all = testsupport::xwindows::Viewable();
    for (size_t i = 0; i < all.size(); ++i)
      if (id && all[i].id == id) return static_cast<int>(i);
    return -1;
  }
  // The X server sends the keys to w's top-level window (the X focus is
  // on it or inside it).
  static bool HasXKeyboard(wxWindow* w) {
    return XTopLevel(w) != 0 && testsupport::xwindows::KeyboardTopLevel() == XTopLevel(w);
  }

 private:
  wxLog* m_pLog = nullptr;
  wxLog* m_pPreviousLog = nullptr;
  std::unique_ptr<BoxWatcher> m_pBoxes;
};

}  // namespace gridtest
