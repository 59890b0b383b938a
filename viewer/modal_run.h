// Every modal dialog of the viewer runs through here, so tests can answer a
// dialog in place of a user instead of blocking on it.
#pragma once

#include <functional>

class wxDialog;

namespace orvanta {

// Runs dlg modally and returns its result. With a hook installed the dialog
// is initialised but not shown: the hook works its controls (and presses a
// button through FinishDialog's handlers) and the dialog's return code is
// the result.
int RunModal(wxDialog &dlg);

// Ends a dialog with rc whether it runs modally or under the hook. A box
// still standing over it (a message it showed, a validator's complaint) is
// ended first, as cancelled: no box outlives the dialog it belongs to.
void FinishDialog(wxDialog &dlg, int rc);

using ModalHook = std::function<void(wxDialog &)>;
// Installs a hook (an empty one restores the real modal run); returns the
// previous one.
ModalHook SetModalHook(ModalHook hook);

}  // namespace orvanta
