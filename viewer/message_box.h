// Every message the viewer shows goes through here, so tests can collect
// them instead of blocking on a modal box.
#pragma once

#include <functional>

#include <wx/string.h>

namespace orvanta {

// A plain modal box with an OK button (or the installed sink).
void ShowMessage(const wxString &text);

using MessageSink = std::function<void(const wxString &)>;
// Installs a sink that receives the texts instead; an empty one restores
// the modal box. Returns the previous sink.
MessageSink SetMessageSink(MessageSink sink);

}  // namespace orvanta
