#include "wxgridclipboard.h"

#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif
#include <poll.h>

#include <chrono>
#include <memory>

#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/evtloop.h>
#include <wx/log.h>

namespace {

constexpr char kTrace[] = "grid-clipboard";

// One read, held by the reader and by GTK's callback; the last to let go
// frees it, so an answer after the reader gave up finds it alive.
struct ClipboardAnswer {
  bool done = false;
  bool hasText = false;
  std::string text;
};
using AnswerRef = std::shared_ptr<ClipboardAnswer>;

void TakeText(GtkClipboard*, const gchar* text, gpointer data) {
  const std::unique_ptr<AnswerRef> ref(static_cast<AnswerRef*>(data));
  ClipboardAnswer& answer = **ref;
  answer.hasText = text != nullptr;
  if (text) answer.text = text;
  answer.done = true;
}

void TakeTargets(GtkClipboard*, GdkAtom* atoms, gint count, gpointer data) {
  const std::unique_ptr<AnswerRef> ref(static_cast<AnswerRef*>(data));
  ClipboardAnswer& answer = **ref;
  answer.hasText = atoms && count > 0 && gtk_targets_include_text(atoms, count);
  answer.done = true;
}

// The selection the toolkit's clipboard writes to.
GtkClipboard* Selection() {
  const bool primary = wxTheClipboard && wxTheClipboard->IsUsingPrimarySelection();
  return gtk_clipboard_get(primary ? GDK_SELECTION_PRIMARY : GDK_SELECTION_CLIPBOARD);
}

// Sleeps until the display's connection brings something, or a tenth of a
// second at most: GTK's timer that ends a request nobody answers runs only
// while the loop is let through. Events the yield held back wait in GDK's
// queue, so only the connection itself tells of new traffic.
void SleepOnDisplay() {
#ifdef GDK_WINDOWING_X11
  GdkDisplay* display = gdk_display_get_default();
  if (display && GDK_IS_X11_DISPLAY(display)) {
    Display* x = gdk_x11_display_get_xdisplay(display);
    if (XEventsQueued(x, QueuedAlready) > 0) return;
    pollfd connection{ConnectionNumber(x), POLLIN, 0};
    poll(&connection, 1, 100);
    return;
  }
#endif
  // Other displays give no connection to sleep on here.
  g_usleep(10 * 1000);
}

// Lets the clipboard's traffic through until the answer is in or the wait
// runs out.
bool Await(const ClipboardAnswer& answer) {
  if (answer.done) return true;  // an owner in this process answers at once
  wxEventLoopGuarantor loop;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(CWxGridClipboard::kAnswerWaitMs);
  for (;;) {
    wxEventLoopBase::GetActive()->YieldFor(wxEVT_CATEGORY_CLIPBOARD);
    if (answer.done) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    SleepOnDisplay();
  }
}

// Starts a read with `request` and waits for its answer.
template <typename Request, typename Callback>
AnswerRef Ask(Request request, Callback callback, const char* what) {
  AnswerRef answer = std::make_shared<ClipboardAnswer>();
  request(Selection(), callback, new AnswerRef(answer));
  if (!Await(*answer)) {
    wxLogTrace(kTrace, "the clipboard's owner gave no %s within %d ms", what, CWxGridClipboard::kAnswerWaitMs);
    return nullptr;
  }
  return answer;
}

}  // namespace

bool CWxGridClipboard::PutText(const std::string& text) {
  wxClipboardLocker lock;
  if (!lock) return false;
  return wxTheClipboard->SetData(new wxTextDataObject(wxString::FromUTF8(text)));
}

bool CWxGridClipboard::GetText(std::string* text) {
  const AnswerRef answer = Ask(gtk_clipboard_request_text, TakeText, "text");
  if (!answer || !answer->hasText) return false;
  *text = std::move(answer->text);
  return true;
}

bool CWxGridClipboard::HasText() {
  const AnswerRef answer = Ask(gtk_clipboard_request_targets, TakeTargets, "list of formats");
  return answer && answer->hasText;
}
