#include "modal_run.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <vector>

#include <wx/dialog.h>
#include <wx/modalhook.h>

namespace orvanta {
namespace {
ModalHook g_hook;

// The modal dialogs standing now, the innermost last, whoever shows them
// (the toolkit's message boxes too): a box shown while a dialog runs
// stands over it and belongs to it.
class OpenModals final : public wxModalDialogHook {
 public:
  // The modals standing over dlg, the innermost first.
  std::vector<wxDialog *> Over(const wxDialog &dlg) const {
    const auto at = std::find(m_stack.begin(), m_stack.end(), &dlg);
    if (at == m_stack.end()) return {};
    return std::vector<wxDialog *>(m_stack.rbegin(), std::make_reverse_iterator(at + 1));
  }

 protected:
  int Enter(wxDialog *dialog) override {
    m_stack.push_back(dialog);
    return wxID_NONE;  // shown as usual
  }
  void Exit(wxDialog *dialog) override {
    const auto at = std::find(m_stack.rbegin(), m_stack.rend(), dialog);
    if (at != m_stack.rend()) m_stack.erase(std::next(at).base());
  }

 private:
  std::vector<wxDialog *> m_stack;
};

// Registered before the first dialog of the viewer runs, which is before
// any box can stand over one; kept to the end of the process.
OpenModals &Modals() {
  static OpenModals *modals = [] {
    auto *hook = new OpenModals;
    hook->Register();
    return hook;
  }();
  return *modals;
}

// A toolkit dialog ends its loop on EndModal; a message box runs the
// system's own loop, which ends on a response (taken as a cancel), and
// stays on screen until that loop has unwound unless it is hidden now.
void EndAsCancelled(wxDialog &dlg) {
  if (dlg.IsModal()) {
    dlg.EndModal(wxID_CANCEL);
    return;
  }
  GtkWidget *widget = dlg.GetHandle();
  if (!widget || !GTK_IS_DIALOG(widget)) return;
  gtk_dialog_response(GTK_DIALOG(widget), GTK_RESPONSE_CANCEL);
  gtk_widget_hide(widget);
}

}  // namespace

int RunModal(wxDialog &dlg) {
  Modals();
  if (!g_hook) return dlg.ShowModal();
  dlg.SetReturnCode(wxID_CANCEL);  // a hook that presses nothing cancels
  dlg.InitDialog();
  g_hook(dlg);
  return dlg.GetReturnCode();
}

void FinishDialog(wxDialog &dlg, int rc) {
  for (wxDialog *over : Modals().Over(dlg)) EndAsCancelled(*over);
  dlg.SetReturnCode(rc);
  if (dlg.IsModal())
    dlg.EndModal(rc);
  else
    dlg.Hide();
}

ModalHook SetModalHook(ModalHook hook) {
  ModalHook previous = std::move(g_hook);
  g_hook = std::move(hook);
  return previous;
}

}  // namespace orvanta
