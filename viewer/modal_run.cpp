#include "modal_run.h"

#include <wx/dialog.h>

namespace orvanta {
namespace {
ModalHook g_hook;
}

int RunModal(wxDialog &dlg) {
  if (!g_hook) return dlg.ShowModal();
  dlg.SetReturnCode(wxID_CANCEL);  // a hook that presses nothing cancels
  dlg.InitDialog();
  g_hook(dlg);
  return dlg.GetReturnCode();
}

void FinishDialog(wxDialog &dlg, int rc) {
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
