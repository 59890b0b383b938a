/*
 * Answers the next toolkit dialog for a test without the toolkit's headers, by looking up toolkit
 * and GLib functions by name in the running process each time a Gtk is built. AnswerNextDialog
 * stores the callback in g_seen and starts a 20 ms timer only when every lookup succeeded. On each
 * tick LookForDialog searches the toplevel windows for a visible dialog and walks its widget tree,
 * collecting button labels with underscores removed. It then hands the labels to the stored
 * callback and responds OK. g_seen is the only state shared between the arming call and the timer
 * callback.
 */
#include "toolkit_dialogs.h"

#include <dlfcn.h>

#include <cstddef>
#include <utility>

namespace toolkitdialogs {
namespace {

// The few pieces of the C interface used here.
struct List {
  // Field order must match the library's list node, because nodes the library returns are read
  // through this struct; only next is followed here.
  void *data;
  List *next;
  List *prev;
};
using Type = size_t;
// The toolkit's OK response id, sent through respond so whoever runs the dialog sees it accepted.
constexpr int kResponseOk = -5;

template <typename Fn>
Fn Find(const char *name) {
  // RTLD_DEFAULT searches the objects already loaded, so a name that is not loaded gives null;
  // Ok() checks for that.
  return reinterpret_cast<Fn>(dlsym(RTLD_DEFAULT, name));
}

struct Gtk {
  List *(*listToplevels)() = Find<List *(*)()>("gtk_window_list_toplevels");
  List *(*children)(void *) = Find<List *(*)(void *)>("gtk_container_get_children");
  void (*freeList)(List *) = Find<void (*)(List *)>("g_list_free");
  int (*visible)(void *) = Find<int (*)(void *)>("gtk_widget_get_visible");
  int (*isA)(void *, Type) = Find<int (*)(void *, Type)>("g_type_check_instance_is_a");
  Type (*dialogType)() = Find<Type (*)()>("gtk_dialog_get_type");
  Type (*buttonType)() = Find<Type (*)()>("gtk_button_get_type");
  Type (*containerType)() = Find<Type (*)()>("gtk_container_get_type");
  const char *(*label)(void *) = Find<const char *(*)(void *)>("gtk_button_get_label");
  void (*respond)(void *, int) = Find<void (*)(void *, int)>("gtk_dialog_response");
  unsigned (*timeoutAdd)(unsigned, int (*)(void *), void *) =
      Find<unsigned (*)(unsigned, int (*)(void *), void *)>("g_timeout_add");
  bool Ok() const {
    return listToplevels && children && freeList && visible && isA && dialogType && buttonType && containerType &&
           label && respond && timeoutAdd;
  }
};

std::function<void(const std::vector<std::string> &)> g_seen;

std::string WithoutMnemonic(const char *text) {
  std::string out;
  for (const char *p = text; *p; ++p)
    if (*p != '_') out += *p;
  return out;
}

// Runs on the toolkit's loop until a dialog shows; 0 removes it.
int LookForDialog(void *) {
  // Rebuilt on every tick, which looks the names up again; AnswerNextDialog checked they resolve
  // before starting the timer.
  const Gtk gtk;
  void *dialog = nullptr;
  List *windows = gtk.listToplevels();
  for (List *w = windows; w; w = w->next)
    if (gtk.isA(w->data, gtk.dialogType()) && gtk.visible(w->data)) dialog = w->data;
  gtk.freeList(windows);
  // A nonzero return keeps the timeout, so polling goes on every 20 ms until a dialog appears.
  if (!dialog) return 1;
  std::vector<std::string> labels;
  // Used as a stack, so the walk is depth-first and each container's children are visited
  // last-first; labels come out in that order.
  std::vector<void *> todo{dialog};
  while (!todo.empty()) {
    void *widget = todo.back();
    todo.pop_back();
    if (gtk.isA(widget, gtk.buttonType()) && gtk.label(widget)) labels.push_back(WithoutMnemonic(gtk.label(widget)));
    if (gtk.isA(widget, gtk.containerType())) {
      List *children = gtk.children(widget);
      for (List *c = children; c; c = c->next) todo.push_back(c->data);
      gtk.freeList(children);
    }
  }
  // Taken out of g_seen before the call, so the stored callback runs only from this one answered
  // dialog.
  auto seen = std::move(g_seen);
  if (seen) seen(labels);
  gtk.respond(dialog, kResponseOk);
  return 0;
}

}  // namespace

bool AnswerNextDialog(std::function<void(const std::vector<std::string> &)> seen) {
  const Gtk gtk;
  if (!gtk.Ok()) return false;
  g_seen = std::move(seen);
  // The callback ignores its data argument, so nullptr is passed.
  gtk.timeoutAdd(20, &LookForDialog, nullptr);
  return true;
}

}  // namespace toolkitdialogs
